// A gap between trims on a face: a strip of given length whose width may vary by band. Its
// applied area follows from length and width over the base (shell) area.
#pragma once

#include "trim/CZoTrim.h"

#include <QString>

class CZoTrimGap : public CZoTrim {
    DECLARE_SERIAL(CZoTrimGap)
public:
    CZoTrimGap();
    ~CZoTrimGap() override;
    CZoTrimGap(const CZoTrimGap& other);
    CZoTrimGap& operator=(const CZoTrimGap& other);
    bool operator==(const CZoTrimGap& other) const;

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    /// Length in m.
    double GetLength() const { return m_dLength; }
    void SetLength(double length);
    /// Width per band (m), null until created.
    CZoFunc* GetWidthFunc() const { return m_width.get(); }
    /// Width per band on `bands`, filled with `width` (replacing any former one).
    CZoFunc* CreateWidthFunc(const COctaveManager& bands, double width);
    /// Mean width over the bands (m), 0 without a width function.
    double GetMeanWidth() const;
    /// Sets the area the applied share refers to (m^2) and recomputes the share (0 for an
    /// area that is not above 0).
    void SetBaseArea(double area);
    double GetBaseArea() const { return m_dBaseArea; }

    void Serialize(CArchive& ar) override;

private:
    void UpdateShare();

    QString m_name;
    double m_dLength = 0.0;
    double m_dBaseArea = 0.0;
    std::unique_ptr<CZoFunc> m_width;
};
