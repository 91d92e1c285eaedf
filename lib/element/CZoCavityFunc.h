// A vector function of one cavity over the cavity's face table (one column per face).
#pragma once

#include "element/CZoVecFunc.h"

class CZoCavityFunc : public CZoVecFunc {
    DECLARE_SERIAL(CZoCavityFunc)
public:
    CZoCavityFunc() = default;
    CZoCavityFunc(const QString& name, const QString& cavity, const CZoSubsystemTable& faces, int pointCount,
                  CMElement* parent = nullptr, int typeId = 0);

    /// The cavity's name.
    const QString& Cavity() const { return m_cavity; }
    void SetCavity(const QString& cavity) { m_cavity = cavity; }

    CZoCavityFunc& operator=(const CZoCavityFunc& other);
    bool operator==(const CZoCavityFunc& other) const;

    void Serialize(CArchive& ar) override;

protected:
    /// The text form is the vector's with the cavity as further header fields.
    QStringList ExtraHeaderFields() const override;
    bool AcceptExtraHeaderFields(const QStringList& fields) override;

private:
    QString m_cavity;
};
