// A function of a cavity pair over the table of what lies between them (plates, leaks): one
// column each; GetTotal sums them.
#pragma once

#include "element/CZoUnfixVecFunc.h"

class CZoCavity2Func : public CZoUnfixVecFunc {
    DECLARE_SERIAL(CZoCavity2Func)
public:
    CZoCavity2Func() = default;
    CZoCavity2Func(const QString& name, const QString& cavity1, const QString& cavity2,
                   const CZoSubsystemTable& table, int pointCount, CMElement* parent = nullptr, int typeId = 0);

    const QString& Cavity1() const { return m_cavity[0]; }
    const QString& Cavity2() const { return m_cavity[1]; }
    void SetCavities(const QString& cavity1, const QString& cavity2);

    CZoCavity2Func& operator=(const CZoCavity2Func& other);
    bool operator==(const CZoCavity2Func& other) const;

    void Serialize(CArchive& ar) override;

protected:
    /// The text form is the vector's with the two cavities as further header fields.
    QStringList ExtraHeaderFields() const override;
    bool AcceptExtraHeaderFields(const QStringList& fields) override;

private:
    QString m_cavity[2];
};
