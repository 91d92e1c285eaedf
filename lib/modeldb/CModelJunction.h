// Junctions of the model: which subsystems meet where. A line junction joins panels along an
// edge of a given length; a point junction joins them at a point; an area junction joins a
// panel to a cavity over an area; a user-defined junction (names starting "UD-" by custom)
// couples any subsystems, cavities included, and takes its coupling from the user.
#pragma once

#include "element/CMElement.h"
#include "element/CZoSubsystemTable.h"

class CModelJunction : public CMElement {
    DECLARE_SERIAL(CModelJunction)
public:
    enum Kind { kindLine = 0, kindPoint = 1, kindArea = 2, kindUserDefined = 3 };

    explicit CModelJunction(const QString& name = QString(), CMElement* parent = nullptr);

    virtual int GetJunctionKind() const { return kindPoint; }
    /// Names of the joined subsystems (without wave marks), in the model file's order.
    const CZoSubsystemTable& GetSubsystemTable() const { return m_subsystems; }
    CZoSubsystemTable& GetSubsystemTable() { return m_subsystems; }
    bool Contains(const QString& subsystem) const { return m_subsystems.GetIndex(subsystem) >= 0; }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    CZoSubsystemTable m_subsystems;
};

class CModelPointJunction : public CModelJunction {
    DECLARE_SERIAL(CModelPointJunction)
public:
    explicit CModelPointJunction(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelJunction(name, parent) {}
    int GetJunctionKind() const override { return kindPoint; }
};

class CModelLineJunction : public CModelJunction {
    DECLARE_SERIAL(CModelLineJunction)
public:
    explicit CModelLineJunction(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelJunction(name, parent) {}
    int GetJunctionKind() const override { return kindLine; }
    /// Length of the joint line in m.
    double GetLength() const { return m_length; }
    void SetLength(double length) { m_length = length; }
    void Serialize(CArchive& ar) override;

private:
    double m_length = 0.0;
};

class CModelAreaJunction : public CModelJunction {
    DECLARE_SERIAL(CModelAreaJunction)
public:
    explicit CModelAreaJunction(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelJunction(name, parent) {}
    int GetJunctionKind() const override { return kindArea; }
    /// Coupling area in m^2.
    double GetArea() const { return m_area; }
    void SetArea(double area) { m_area = area; }
    void Serialize(CArchive& ar) override;

private:
    double m_area = 0.0;
};

class CModelUserDefinedJunction : public CModelJunction {
    DECLARE_SERIAL(CModelUserDefinedJunction)
public:
    explicit CModelUserDefinedJunction(const QString& name = QString(), CMElement* parent = nullptr)
        : CModelJunction(name, parent) {}
    int GetJunctionKind() const override { return kindUserDefined; }
};

/// The junctions of a model, in model order.
class CModelJunctionSet : public CMElement {
    DECLARE_SERIAL(CModelJunctionSet)
public:
    explicit CModelJunctionSet(CMElement* parent = nullptr);
    int GetJunctionCount() const { return GetChildCount(); }
    /// The junction at `i` (model order), null outside.
    CModelJunction* GetJunction(int i) const;
    CModelJunction* GetJunction(const QString& name) const;
    CModelJunction* AddJunction(CModelJunction* junction);
    CClassAllowList AllowedChildClasses() const override;
};
