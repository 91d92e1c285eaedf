// A spectrum that belongs to one subsystem: the common part of the DLF and the input-power
// functions. It has no run-time class of its own, so files name only the concrete classes.
#pragma once

#include "element/CZoFunc.h"

class CZoSubsystemFunc : public CZoFunc {
public:
    const QString& GetSubsystem() const { return m_subsystem; }
    void SetSubsystem(const QString& name) { m_subsystem = name; }

    /// The spectrum, then the schema and the subsystem name.
    void Serialize(CArchive& ar) override;

protected:
    CZoSubsystemFunc(const QString& name, const QString& subsystem, int pointCount, CMElement* parent, int typeId);

    /// Copies subsystem, frequencies and values.
    void CopySubsystemFunc(const CZoSubsystemFunc& other);
    bool IsSameSubsystemFunc(const CZoSubsystemFunc& other) const;

    QString LineLabel() const override { return m_subsystem; }
    void SetLineLabel(const QString& label) override { m_subsystem = label; }

private:
    QString m_subsystem;
};
