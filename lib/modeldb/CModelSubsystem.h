// The common part of a model's SEA subsystems (shells and cavities): a name that is unique
// among the model's subsystems, a kind and a centre point for the face-direction tests.
#pragma once

#include "element/CMElement.h"

#include <vector>

class CModelData;
class CModelFace;

class CModelSubsystem : public CMElement {
    DECLARE_SERIAL(CModelSubsystem)
public:
    explicit CModelSubsystem(const QString& name = QString(), CMElement* parent = nullptr, int typeId = 0);

    /// Kind (ModelSubsystemKind): 4 or lower structural, 5 or higher acoustic.
    int GetSubsystemType() const { return m_kind; }
    void SetSubsystemType(int kind) { m_kind = kind; }
    bool IsStructural() const { return m_kind <= 4; }

    /// Centre point in metres.
    void GetCenter(double& x, double& y, double& z) const { x = m_center[0]; y = m_center[1]; z = m_center[2]; }
    void SetCenter(double x, double y, double z) { m_center[0] = x; m_center[1] = y; m_center[2] = z; }

    /// The model this subsystem belongs to (through its subsystem set), or null.
    CModelData* GetModel() const;
    /// The faces that name this subsystem (as shell or as a side's cavity), by face number.
    std::vector<CModelFace*> GetFaces() const;

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    int m_kind = 0;
    double m_center[3] = {0.0, 0.0, 0.0};
};
