// An input spectrum of one subsystem: input power, or a target quantity from which input powers
// are derived (the element type tells which).
#pragma once

#include "element/CZoFunc.h"

class CZoPowerFunc : public CZoFunc {
    DECLARE_SERIAL(CZoPowerFunc)
public:
    CZoPowerFunc(const QString& name = QString(), const QString& subsystem = QString(), int pointCount = 0,
                 CMElement* parent = nullptr, int typeId = 0);

    const QString& GetSubsystem() const { return m_subsystem; }
    void SetSubsystem(const QString& name) { m_subsystem = name; }

    /// Copies subsystem, frequencies and values.
    CZoPowerFunc& operator=(const CZoPowerFunc& other);
    bool operator==(const CZoPowerFunc& other) const;

    void Serialize(CArchive& ar) override;

protected:
    QString LineLabel() const override { return m_subsystem; }
    void SetLineLabel(const QString& label) override { m_subsystem = label; }

private:
    QString m_subsystem;
};
