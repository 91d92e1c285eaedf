/*
 * Builds and walks a scene tree of container, file root, transform, group and entity. Import reads
 * one file into a root that a reference holds and joins it to the container only once its reader
 * reports success. Picking goes the other way: a marker set as a shape joins its entity lets
 * HitTest accept the shape, take out the strip that was hit and give its nearest vertex. Colour is
 * shared state, because a group hands one appearance to the entities it is given. The type checks
 * before casts matter, since Nastran and IGES roots stand in one list.
 */
#include "zo3dgl/CZo3DCAD.h"

#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DMath.h"

#include "opvex/csCamera.h"
#include "opvex/csGeometry.h"
#include "opvex/csShape.h"
#include "opvex/opCurve3d.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// --- container ------------------------------------------------------------------------------------

const csType* CZo3DCAD::getClassType()
{
    static const csType type("CZo3DCAD", CZo3DGroup::getClassType());
    return &type;
}

CZo3DCAD::CZo3DCAD() = default;

CZo3DCADRoot* CZo3DCAD::GetCAD(int i) const
{
    // The cast is unchecked: it relies on the container's children being CAD roots, as AddCAD adds
    // them.
    return static_cast<CZo3DCADRoot*>(getChild(i));
}

void CZo3DCAD::AddCAD(CZo3DCADRoot* root)
{
    addChild(root);
}

CZo3DCADRoot* CZo3DCAD::Import(const QString& path, int type, int units, float scale, int groupByPID)
{
    const csRef<CZo3DCADRoot> root = Read(path, type, units, scale, groupByPID);
    if (!root)
        return nullptr;
    // From here the container's own reference keeps the root alive, so the plain pointer returned
    // stays valid after the local reference ends.
    AddCAD(root.get());
    return root.get();
}

csRef<CZo3DCADRoot> CZo3DCAD::Read(const QString& path, int type, int units, float scale, int groupByPID)
{
    const QString name = QFileInfo(path).fileName();
    // The names are compared before a root is made, so a duplicate costs no reading. The text
    // compared is each root's present name, which its constructor or its archive record set.
    for (int i = 0; i < getChildCount(); ++i) {
        const auto* child = dynamic_cast<const CZoObject*>(getChild(i));
        if (child && child->GetName() == name) {
            ZoShowMessage(QStringLiteral("The CAD file [%1] already imported.").arg(name));
            return nullptr;
        }
    }
    csRef<CZo3DCADRoot> root;
    switch (type) {
    case IGES:
        root = new CIGESRoot(name);
        root->SetID(ZoId::Make(0, ZoId::kIgesRoot));
        break;
    case NASTRAN:
        root = new CNastranRoot(name, units, scale, groupByPID);
        root->SetID(ZoId::Make(0, ZoId::kNastranRoot));
        break;
    default:
        return nullptr;
    }
    // An exception leaves through here with the root let go by its reference: the container
    // never sees a half-read file.
    if (!root->Read(path))
        return nullptr;
    return root;
}

bool CZo3DCAD::HitTest(const csHit& hit, csVec3f& point)
{
    if (!hit.shape || !CZo3DCADEntity::IsCADGeometry(hit.shape))
        return false;
    if (!hit.geometry || !hit.geometry->isOfType(csLineStripSet::getClassType()))
        return false;
    const auto* strips = static_cast<const csLineStripSet*>(hit.geometry);
    const csCoordSet3f* coords = strips->getCoordSet();
    if (!coords || coords->getCount() == 0)
        return false;
    // A set of many line strips (a Nastran group's outlines): the strip of the hit segment.
    size_t first = 0, count = size_t(coords->getCount());
    // Without a usable index, or with a single strip, the search runs over the whole point set.
    // The same holds when the walk below stops at a strip length that is not positive or runs past
    // the points.
    if (hit.coordIndex >= 0 && hit.coordIndex < coords->getCount() && strips->getPrimLengths().size() > 1) {
        size_t start = 0;
        for (const int length : strips->getPrimLengths()) {
            if (length <= 0 || start + size_t(length) > count)
                break;
            // Strips lie one after another in the point set. With lengths 5 and 4 and hit index 6,
            // the first strip ends before 5, so start becomes 5; 6 is below 9, and points 5 to 8
            // are searched.
            if (size_t(hit.coordIndex) < start + size_t(length)) {
                first = start;
                count = size_t(length);
                break;
            }
            start += size_t(length);
        }
    }
    // A copy, because the transform is applied in place and the shape's own coordinates must stay
    // as they are. The copy is moved by the hit's transform so that it can be measured against the
    // pick segment.
    std::vector<csVec3f> points(coords->points().begin() + qsizetype(first),
                                coords->points().begin() + qsizetype(first + count));
    CZo3DMath::GetXformPoints(points.data(), int(points.size()), hit.xform);
    int index = -1;
    if (!CZo3DMath::GetNearPoint(hit.seg, points.data(), int(points.size()), index))
        return false;
    point = points[size_t(index)];
    return true;
}

void CZo3DCAD::Rotation(int direction)
{
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->isOfType(CNastranRoot::getClassType()))
            static_cast<CNastranRoot*>(getChild(i))->Rotation(direction);
    }
}

void CZo3DCAD::Flip(int axis)
{
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->isOfType(CNastranRoot::getClassType()))
            static_cast<CNastranRoot*>(getChild(i))->Flip(axis);
    }
}

void CZo3DCAD::Reset()
{
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->isOfType(CNastranRoot::getClassType()))
            static_cast<CNastranRoot*>(getChild(i))->Reset();
    }
}

// Stores or loads the list; both branches must keep the same order of fields. `added` counts as
// one more root after the last child and is used only when storing. Loading removes nothing here:
// it appends to the roots present.
void CZo3DCAD::SerializeRoots(CArchive& ar, bool full, CZo3DCADRoot* added)
{
    if (ar.IsStoring()) {
        const int count = getChildCount() + (added ? 1 : 0);
        ar.WriteCount(uint64_t(count));
        for (int i = 0; i < count; ++i) {
            csNode* child = i < getChildCount() ? getChild(i) : added;
            const bool nastran = child->isOfType(CNastranRoot::getClassType());
            // The kind is written for every root, but a record follows for Nastran alone. An IGES
            // root and a Nastran root give the count 2, then 0, then 1 and its record; loading
            // that brings back one root.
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
        // The root is appended after its record is read, so an exception in the record drops this
        // root while those loaded before it stay.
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

// Must write the same sequence as Serialize2, which reads it back. The archive has to be a storing
// one: with a loading one `added` would be ignored and roots appended.
void CZo3DCAD::Store2With(CArchive& ar, CZo3DCADRoot* added)
{
    CZo3DGroup::Serialize(ar);
    SerializeRoots(ar, true, added);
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
    // The root's own reference, beside the one it holds as parent. It keeps the member pointer
    // valid until the destructor gives it back.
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
    // Unchecked cast: only groups may be put under the transform, including by callers that reach
    // it through GetTransform.
    return static_cast<CZo3DCADGroup*>(m_pTransform->getChild(i));
}

void CZo3DCADRoot::SetTessellation(float tolerance, int segments)
{
    m_tolerance = tolerance;
    m_segments = segments;
    for (int g = 0; g < GetGroupCount(); ++g) {
        CZo3DCADGroup* group = GetGroup(g);
        for (int i = 0; i < group->getChildCount(); ++i) {
            csNode* child = group->getChild(i);
            if (child->isOfType(CZo3DCADEntity::getClassType()))
                static_cast<CZo3DCADEntity*>(child)->DoTess(tolerance, segments);
        }
    }
}

void CZo3DCADRoot::Serialize(CArchive& ar)
{
    CZo3DGroup::Serialize(ar);
    if (ar.IsStoring()) {
        // The segment count is stored as a 32-bit integer, whatever the width of int. Loading
        // reads the same three values in this order.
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
    // One material serves front and back, so a colour change shows on both sides.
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
    // SetApp reaches only the shapes the entity already holds, so they must be added to it before
    // this call. Since the appearance is shared and not copied, a later SetColor recolours
    // entities added earlier.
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
    // Reading the emissive colour is enough, because SetColor sets both colours alike.
    colour = m_pMaterial->getEmissiveColor();
}

// --- entity ---------------------------------------------------------------------------------------

namespace {
/// The marker every CAD shape carries: user data tagged with the transform's type.
csData* CadMarker()
{
    // One marker is shared by all CAD shapes, and the static reference keeps it alive when no
    // shape uses it.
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
    // The tag is compared and not the marker itself, so any user data tagged with the transform's
    // type counts.
    return data && data->getTag() == csTransform::getClassType();
}

void CZo3DCADEntity::DoTess(double tolerance, int segments)
{
    const opTessCurve3dAction action(tolerance, 0, segments);
    for (int i = 0; i < getChildCount(); ++i) {
        if (!getChild(i)->isOfType(opCurve3d::getClassType()))
            continue;
        auto* shape = static_cast<csShape*>(getChild(i));
        // Removal runs from the last geometry down, so the indexes still to be visited do not
        // shift.
        for (int g = shape->getGeometryCount() - 1; g >= 0; --g)
            shape->removeGeometry(g);
        action.apply(shape);
    }
}

double CZo3DCADEntity::GetT(const opVec3& p, double radius)
{
    // Rounding can put a point just off the circle: its cosine is kept in range, never NaN.
    const double ratio = radius > 0.0 ? std::clamp(p[0] / radius, -1.0, 1.0) : 0.0;
    const double t = std::acos(ratio);
    // The arc cosine covers only the upper half circle; points below it are mirrored. With radius
    // 2, (0, 2) gives pi/2, while (0, -2) has the same cosine and gives 2 pi - pi/2 = 3 pi/2. The
    // point (-2, 0) gives 2 pi - pi = pi, and the second test keeps (2, 0) at 0 instead of 2 pi.
    if (p[1] > 0.0 || (p[1] == 0.0 && p[0] > 0.0))
        return t;
    return 2.0 * std::numbers::pi - t;
}

void CZo3DCADEntity::SetApp(csAppearance* appearance)
{
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->isOfType(csShape::getClassType()))
            static_cast<csShape*>(getChild(i))->setAppearance(appearance);
    }
}
