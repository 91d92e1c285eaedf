// The document of the "L6 IL/Alpha Graph" window: a part's insertion loss and absorption
// coefficient per band of the project, for both models, taken from the part's results without
// the coverage effect (target side first, else source side). A model whose bands differ from
// the project's gives each project band its nearest band's value; a part a model lacks gives
// zeros, which the copy text leaves empty.
#pragma once

#include "analyses/CL6GraphDoc.h"

#include <QList>

class CL6IlAcGraphDoc : public CL6GraphDoc {
public:
    using CL6GraphDoc::CL6GraphDoc;

    /// Project band centres (Hz), the x of every point.
    const QList<double>& GetFreqs() const { return m_freqs; }
    const QList<double>& GetIl(int slot) const { return m_il[Slot(slot)]; }
    const QList<double>& GetAlpha(int slot) const { return m_alpha[Slot(slot)]; }

    /// Nothing without a row or either SYSTEM.
    void UpdateData() override;
    QString WriteText() const override;
    /// The header and band rows of the IL and absorption tables (the flat-sample graph shares them).
    QString WriteIlAlphaTable() const;

protected:
    /// Band centres of the project, values all 0 in both slots.
    void ResetCurves();

    QList<double> m_freqs;
    QList<double> m_il[2];
    QList<double> m_alpha[2];

private:
    /// Copies the result's values into `values` by each project band's nearest model band.
    void FillCurve(int slot, const CMirelData* result, QList<double>& values) const;
    static QString WriteIlAlphaRow(double freq, double a, double b);
};
