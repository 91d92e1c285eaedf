// The coupling loss factors of one subsystem pair, one spectrum per direction: column 0 is the
// CLF from the first subsystem to the second, column 1 the reverse, so a direction is addressed
// by its source's index (GetIndex).
#pragma once

#include "element/CZoFuncElement.h"

class CZoClfFunc : public CZoFuncElement {
    DECLARE_SERIAL(CZoClfFunc)
public:
    CZoClfFunc(const QString& name = QString(), const QString& subsystem1 = QString(),
               const QString& subsystem2 = QString(), int pointCount = 0, CMElement* parent = nullptr,
               int typeId = 0);

    /// Value of point i in the direction whose source has index `side` (0 or 1).
    double& DataValue(int i, int side) { return m_values[size_t(i) * 2 + size_t(side)]; }
    double DataValue(int i, int side) const { return m_values[size_t(i) * 2 + size_t(side)]; }

    /// 0 for the first subsystem, 1 for the second, -1 for another name.
    int GetIndex(const QString& name) const;
    int GetSubsystemCount() const { return 2; }
    /// The subsystem at 0 or 1; an empty text otherwise.
    QString GetSubsystem(int i) const;
    void SetSubsystems(const QString& subsystem1, const QString& subsystem2);

    /// Copies subsystems, frequencies and values.
    CZoClfFunc& operator=(const CZoClfFunc& other);
    bool operator==(const CZoClfFunc& other) const;

    /// "[name]\t<type>", then "first\tsecond" and column 0, "second\tfirst" and column 1.
    bool Export(CZoTextFile& file) const override;
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

private:
    QString m_subsystem[2];
};
