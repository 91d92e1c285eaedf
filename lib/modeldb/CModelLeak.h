// Leaks of the model: small air paths through a panel between two cavities (door seals,
// pass-throughs). The kinds are the trim library's: a slit (length L, width W), a circular
// hole (radius R) and a rectangular hole (W x L); every kind has a depth D (the wall the path
// runs through). Dimensions in m.
#pragma once

#include "element/CMElement.h"

class CModelLeak : public CMElement {
    DECLARE_SERIAL(CModelLeak)
public:
    explicit CModelLeak(const QString& name = QString(), CMElement* parent = nullptr);

    /// ModelLeakKind: 0 slit, 1 circular, 2 rectangular.
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    /// The panel the leak goes through (its trim set carries the leak); may be empty.
    const QString& GetShell() const { return m_shell; }
    void SetShell(const QString& shell) { m_shell = shell; }
    /// The two cavities the leak joins.
    const QString& GetCavity1() const { return m_cavity1; }
    const QString& GetCavity2() const { return m_cavity2; }
    void SetCavities(const QString& c1, const QString& c2) { m_cavity1 = c1; m_cavity2 = c2; }
    double GetDepth() const { return m_depth; }
    void SetDepth(double d) { m_depth = d; }
    double GetWidth() const { return m_width; }
    void SetWidth(double w) { m_width = w; }
    double GetLength() const { return m_length; }
    void SetLength(double l) { m_length = l; }
    double GetRadius() const { return m_radius; }
    void SetRadius(double r) { m_radius = r; }
    /// Open area in m^2 of the kind's shape (0 for an unknown kind).
    double GetOpenArea() const;

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    int m_kind = 0;
    QString m_shell;
    QString m_cavity1;
    QString m_cavity2;
    double m_depth = 0.0;
    double m_width = 0.0;
    double m_length = 0.0;
    double m_radius = 0.0;
};

/// The leaks of a model, in model order; children found by name.
class CModelLeakSet : public CMElement {
    DECLARE_SERIAL(CModelLeakSet)
public:
    explicit CModelLeakSet(CMElement* parent = nullptr);
    CModelLeak* GetLeak(const QString& name) const;
    CModelLeak* AddLeak(CModelLeak* leak);
    CClassAllowList AllowedChildClasses() const override;
};
