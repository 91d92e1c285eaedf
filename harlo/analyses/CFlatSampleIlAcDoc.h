// The document of the flat-sample IL/Alpha window: the L6 IL/Alpha graph of one output part with
// a flat-sample case as the source of its curves. The cases of both models' flat samples are
// listed once each (first model's order, then names only the second model has); the chosen
// case's IL and Alpha fill each model's curves, zeros where a model lacks the case. Like the
// other L6 documents it keeps names and values, and finds the flat samples again on every use.
#pragma once

#include "analyses/CL6IlAcGraphDoc.h"

#include <QStringList>

class CFlatSampleData;

class CFlatSampleIlAcDoc : public CL6IlAcGraphDoc {
public:
    using CL6IlAcGraphDoc::CL6IlAcGraphDoc;

    const QString& GetCaseName() const { return m_caseName; }
    /// The case the curves show (the caller recomputes).
    void SetCaseName(const QString& name) { m_caseName = name; }
    const QStringList& GetCaseNames() const { return m_caseNames; }
    /// Lists the case names of both models again and selects the first.
    void UpdateCaseNames();
    /// The flat sample of the part in the slot's model: its "All Trims" result of the target
    /// side, else of the source side; null when there is none.
    CFlatSampleData* GetFlatSampleData(int slot) const;

    void OnDataStored() override { UpdateCaseNames(); }
    void UpdateData() override;
    QString WriteText() const override;

private:
    QString m_caseName;     ///< empty when there is no case
    QStringList m_caseNames;
};
