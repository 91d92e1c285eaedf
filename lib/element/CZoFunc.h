// A band function with one real value per point: the plain spectrum of the element library.
#pragma once

#include "element/CZoFuncElement.h"

class CZoFunc : public CZoFuncElement {
    DECLARE_SERIAL(CZoFunc)
public:
    CZoFunc(const QString& name = QString(), int pointCount = 0, CMElement* parent = nullptr, int typeId = 0);

    double& DataValue(int i) { return m_values[size_t(i)]; }
    double DataValue(int i) const { return m_values[size_t(i)]; }

    /// Copies frequencies and values; name, type, parent and children stay.
    CZoFunc& operator=(const CZoFunc& other);
    bool operator==(const CZoFunc& other) const;

    /// "[name]\t<type>", then the line label (the name for a plain spectrum) and the values.
    bool Export(CZoTextFile& file) const override;
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

protected:
    /// The label of the value line; the subsystem for DLF and power functions.
    virtual QString LineLabel() const { return GetName(); }
    /// Takes the label read back; a plain spectrum ignores it.
    virtual void SetLineLabel(const QString&) {}
};

/// Reads a spectrum written with CArchive::WriteObject; the caller owns it (null stays null).
/// Any other class in that place is refused.
CArchive& operator>>(CArchive& ar, CZoFunc*& func);
