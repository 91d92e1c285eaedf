#include "zo3dgl/CZo3DCAD.h"

#include "zo3dgl/CNastranRoot.h"

#include "opvex/csShape.h"

// --- container ------------------------------------------------------------------------------------

const csType* CZo3DCAD::getClassType()
{
    static const csType type("CZo3DCAD", CZo3DGroup::getClassType());
    return &type;
}

CZo3DCAD::CZo3DCAD() = default;

CZo3DCADRoot* CZo3DCAD::GetCAD(int i) const
{
    return static_cast<CZo3DCADRoot*>(getChild(i));
}

void CZo3DCAD::AddCAD(CZo3DCADRoot* root)
{
    addChild(root);
}

void CZo3DCAD::SerializeRoots(CArchive& ar, bool full)
{
    if (ar.IsStoring()) {
        ar.WriteCount(uint64_t(getChildCount()));
        for (int i = 0; i < getChildCount(); ++i) {
            csNode* child = getChild(i);
            const bool nastran = child->isOfType(CNastranRoot::getClassType());
            ar << int32_t(nastran ? CZo3DCAD::NASTRAN : CZo3DCAD::IGES);
            if (!nastran)
                continue;
            auto* root = static_cast<CNastranRoot*>(child);
            if (full)
                root->Serialize2(ar);
            else
                root->Serialize(ar);
        }
        return;
    }
    const uint64_t n = ar.ReadCount(sizeof(int32_t));
    for (uint64_t i = 0; i < n; ++i) {
        int32_t kind = 0;
        ar >> kind;
        if (kind != CZo3DCAD::NASTRAN)
            continue; // other roots are not stored: nothing follows their kind
        csRef<CNastranRoot> root = new CNastranRoot;
        root->SetID(ZoId::Make(0, ZoId::kNastranRoot));
        if (full)
            root->Serialize2(ar);
        else
            root->Serialize(ar);
        AddCAD(root);
    }
}

void CZo3DCAD::Serialize(CArchive& ar)
{
    SerializeRoots(ar, false);
}

void CZo3DCAD::Serialize2(CArchive& ar)
{
    CZo3DGroup::Serialize(ar);
    SerializeRoots(ar, true);
}

// --- root -----------------------------------------------------------------------------------------

const csType* CZo3DCADRoot::getClassType()
{
    static const csType type("CZo3DCADRoot", CZo3DGroup::getClassType());
    return &type;
}

CZo3DCADRoot::CZo3DCADRoot(const QString& name)
{
    SetName(name);
    m_pTransform = new csTransform;
    m_pTransform->ref();
    addChild(m_pTransform);
}

CZo3DCADRoot::~CZo3DCADRoot()
{
    m_pTransform->unref();
}

void CZo3DCADRoot::AddGroup(CZo3DCADGroup* group)
{
    m_pTransform->addChild(group);
}

int CZo3DCADRoot::GetGroupCount() const
{
    return m_pTransform->getChildCount();
}

CZo3DCADGroup* CZo3DCADRoot::GetGroup(int i) const
{
    return static_cast<CZo3DCADGroup*>(m_pTransform->getChild(i));
}

void CZo3DCADRoot::Serialize(CArchive& ar)
{
    CZo3DGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << GetName() << m_tolerance << int32_t(m_segments);
        return;
    }
    QString name;
    int32_t segments = 0;
    ar >> name >> m_tolerance >> segments;
    SetName(name);
    m_segments = segments;
}

// --- group ----------------------------------------------------------------------------------------

const csType* CZo3DCADGroup::getClassType()
{
    static const csType type("CZo3DCADGroup", CZo3DGroup::getClassType());
    return &type;
}

CZo3DCADGroup::CZo3DCADGroup(const QString& name)
{
    SetName(name);
    m_pMaterial = new csMaterial;
    m_pMaterial->ref();
    m_pAppearance = new csAppearance;
    m_pAppearance->ref();
    m_pAppearance->setMaterial(m_pMaterial);
    m_pAppearance->setBackMaterial(m_pMaterial);
    m_pAppearance->setLightEnable(true);
    CZo3DCADGroup::SetColor(csVec3f(0, 0, 0));
}

CZo3DCADGroup::~CZo3DCADGroup()
{
    m_pAppearance->unref();
    m_pMaterial->unref();
}

void CZo3DCADGroup::AddEntity(CZo3DCADEntity* entity)
{
    if (!entity)
        return;
    entity->SetApp(m_pAppearance);
    addChild(entity);
}

void CZo3DCADGroup::SetColor(const csVec3f& colour)
{
    m_pMaterial->setEmissiveColor(colour);
    m_pMaterial->setDiffuseColor(colour);
}

void CZo3DCADGroup::GetColor(csVec3f& colour) const
{
    colour = m_pMaterial->getEmissiveColor();
}

// --- entity ---------------------------------------------------------------------------------------

namespace {
/// The marker every CAD shape carries: user data tagged with the transform's type.
csData* CadMarker()
{
    static csRef<csData> marker = new csData(csTransform::getClassType());
    return marker;
}
} // namespace

const csType* CZo3DCADEntity::getClassType()
{
    static const csType type("CZo3DCADEntity", csTransform::getClassType());
    return &type;
}

CZo3DCADEntity::CZo3DCADEntity() = default;

void CZo3DCADEntity::AddObject(csNode* node)
{
    if (!node)
        return;
    node->setUserData(CadMarker());
    addChild(node);
}

bool CZo3DCADEntity::IsCADGeometry(const csNode* node)
{
    const csData* data = node ? node->getUserData() : nullptr;
    return data && data->getTag() == csTransform::getClassType();
}

void CZo3DCADEntity::SetApp(csAppearance* appearance)
{
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->isOfType(csShape::getClassType()))
            static_cast<csShape*>(getChild(i))->setAppearance(appearance);
    }
}
