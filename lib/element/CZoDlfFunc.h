// The damping loss factor spectrum (total or intrinsic, told apart by the element type) of one
// subsystem.
#pragma once

#include "element/CZoFunc.h"

class CZoDlfFunc : public CZoFunc {
    DECLARE_SERIAL(CZoDlfFunc)
public:
    CZoDlfFunc(const QString& name = QString(), const QString& subsystem = QString(), int pointCount = 0,
               CMElement* parent = nullptr, int typeId = 0);

    const QString& GetSubsystem() const { return m_subsystem; }
    void SetSubsystem(const QString& name) { m_subsystem = name; }

    /// Copies subsystem, frequencies and values.
    CZoDlfFunc& operator=(const CZoDlfFunc& other);
    bool operator==(const CZoDlfFunc& other) const;

    void Serialize(CArchive& ar) override;

protected:
    QString LineLabel() const override { return m_subsystem; }
    void SetLineLabel(const QString& label) override { m_subsystem = label; }

private:
    QString m_subsystem;
};
