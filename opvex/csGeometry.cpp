#include "opvex/csGeometry.h"

#include "opvex/csCoin.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/nodes/SoTriangleStripSet.h>

#include <algorithm>
#include <utility>

const csType* csCoordSet3f::getClassType()
{
    static const csType type("csCoordSet3f", csObject::getClassType());
    return &type;
}

const csType* csNormalSet3f::getClassType()
{
    static const csType type("csNormalSet3f", csCoordSet3f::getClassType());
    return &type;
}

// --- geometry -----------------------------------------------------------------------------------

const csType* csGeometry::getClassType()
{
    static const csType type("csGeometry", csNode::getClassType());
    return &type;
}

void csGeometry::changed() const
{
    if (!hasCoinNode())
        return;
    auto* sep = static_cast<SoSeparator*>(coinNode());
    sep->removeAllChildren();
    fillCoin(sep);
}

SoNode* csGeometry::makeCoin() const
{
    auto* sep = new SoSeparator;
    fillCoin(sep);
    return sep;
}

// --- point geometries ---------------------------------------------------------------------------

const csType* csPointGeometry::getClassType()
{
    static const csType type("csPointGeometry", csGeometry::getClassType());
    return &type;
}

csPointGeometry::~csPointGeometry()
{
    if (m_coords)
        m_coords->unref();
    if (m_normals)
        m_normals->unref();
}

void csPointGeometry::setCoordSet(csCoordSet3f* coords)
{
    if (coords)
        coords->ref();
    if (m_coords)
        m_coords->unref();
    m_coords = coords;
    changed();
}

void csPointGeometry::setNormalSet(csNormalSet3f* normals)
{
    if (normals)
        normals->ref();
    if (m_normals)
        m_normals->unref();
    m_normals = normals;
    changed();
}

void csPointGeometry::setPrimCount(int n)
{
    m_primCount = n > 0 ? n : 0;
    changed();
}

void csPointGeometry::setPrimLengths(const std::vector<int>& lengths)
{
    m_lengths = lengths;
    changed();
}

void csPointGeometry::setPrimLengths(std::vector<int>&& lengths)
{
    m_lengths = std::move(lengths);
    changed();
}

void csPointGeometry::getSphereBound(csSphereBound& out) const
{
    csBoxBound box;
    if (m_coords) {
        for (const csVec3f& p : m_coords->points())
            box.extendBy(p);
    }
    out = csSphereBound();
    if (box.isEmpty())
        return;
    out.center = (box.min + box.max) * 0.5f;
    float r = 0.0f;
    for (const csVec3f& p : m_coords->points())
        r = std::max(r, (p - out.center).length());
    out.radius = r;
}

void csPointGeometry::fillPoints(SoGroup* group) const
{
    auto* coords = new SoCoordinate3;
    const int n = m_coords ? m_coords->getCount() : 0;
    coords->point.setNum(n);
    SbVec3f* dst = coords->point.startEditing();
    for (int i = 0; i < n; ++i)
        dst[i] = csCoin::toSb((*m_coords)[i]);
    coords->point.finishEditing();
    group->addChild(coords);
    // Normals are drawn only when there is one per point; otherwise the toolkit makes them.
    if (m_normals && m_normals->getCount() == n && n > 0) {
        auto* normals = new SoNormal;
        normals->vector.setNum(n);
        SbVec3f* nd = normals->vector.startEditing();
        for (int i = 0; i < n; ++i)
            nd[i] = csCoin::toSb((*m_normals)[i]);
        normals->vector.finishEditing();
        group->addChild(normals);
        auto* binding = new SoNormalBinding;
        binding->value = SoNormalBinding::PER_VERTEX;
        group->addChild(binding);
    }
}

namespace {
/// Primitive lengths that fit in `available` points: lengths beyond the points are dropped,
/// so a damaged geometry draws less instead of reading past its points.
std::vector<int32_t> FittingLengths(const std::vector<int>& lengths, int primCount, int available, int minLength)
{
    std::vector<int32_t> out;
    int used = 0;
    const int count = std::min(primCount, int(lengths.size()));
    for (int i = 0; i < count; ++i) {
        const int len = lengths[size_t(i)];
        if (len < minLength || used + len > available)
            break;
        out.push_back(len);
        used += len;
    }
    return out;
}
} // namespace

const csType* csTriSet::getClassType()
{
    static const csType type("csTriSet", csPointGeometry::getClassType());
    return &type;
}

csTriSet::csTriSet() = default;

void csTriSet::fillCoin(SoGroup* group) const
{
    fillPoints(group);
    const int n = m_coords ? m_coords->getCount() : 0;
    const int tris = std::min(m_primCount, n / 3);
    auto* faces = new SoFaceSet;
    faces->numVertices.setNum(tris);
    int32_t* nv = faces->numVertices.startEditing();
    for (int i = 0; i < tris; ++i)
        nv[i] = 3;
    faces->numVertices.finishEditing();
    group->addChild(faces);
}

const csType* csTriStripSet::getClassType()
{
    static const csType type("csTriStripSet", csPointGeometry::getClassType());
    return &type;
}

csTriStripSet::csTriStripSet() = default;

void csTriStripSet::fillCoin(SoGroup* group) const
{
    fillPoints(group);
    const std::vector<int32_t> lengths = FittingLengths(m_lengths, m_primCount, m_coords ? m_coords->getCount() : 0, 3);
    auto* strips = new SoTriangleStripSet;
    strips->numVertices.setValues(0, int(lengths.size()), lengths.data());
    strips->numVertices.setNum(int(lengths.size()));
    group->addChild(strips);
}

const csType* csTriFanSet::getClassType()
{
    static const csType type("csTriFanSet", csPointGeometry::getClassType());
    return &type;
}

csTriFanSet::csTriFanSet() = default;

void csTriFanSet::fillCoin(SoGroup* group) const
{
    // The toolkit has no fan: each fan becomes its triangles (first point, k, k + 1).
    fillPoints(group);
    const std::vector<int32_t> lengths = FittingLengths(m_lengths, m_primCount, m_coords ? m_coords->getCount() : 0, 3);
    std::vector<int32_t> index;
    int start = 0;
    for (int32_t len : lengths) {
        for (int k = 1; k + 1 < len; ++k) {
            index.push_back(start);
            index.push_back(start + k);
            index.push_back(start + k + 1);
            index.push_back(SO_END_FACE_INDEX);
        }
        start += len;
    }
    auto* faces = new SoIndexedFaceSet;
    faces->coordIndex.setValues(0, int(index.size()), index.data());
    faces->coordIndex.setNum(int(index.size()));
    group->addChild(faces);
}

const csType* csLineStripSet::getClassType()
{
    static const csType type("csLineStripSet", csPointGeometry::getClassType());
    return &type;
}

csLineStripSet::csLineStripSet() = default;

void csLineStripSet::setLineWidth(float w)
{
    m_width = w;
    changed();
}

void csLineStripSet::fillCoin(SoGroup* group) const
{
    auto* style = new SoDrawStyle;
    style->style.setIgnored(TRUE);
    style->pointSize.setIgnored(TRUE);
    style->linePattern.setIgnored(TRUE);
    style->lineWidth = m_width;
    group->addChild(style);
    fillPoints(group);
    const std::vector<int32_t> lengths = FittingLengths(m_lengths, m_primCount, m_coords ? m_coords->getCount() : 0, 2);
    auto* lines = new SoLineSet;
    lines->numVertices.setValues(0, int(lengths.size()), lengths.data());
    lines->numVertices.setNum(int(lengths.size()));
    group->addChild(lines);
}

// --- primitives ---------------------------------------------------------------------------------

const csType* csBox::getClassType()
{
    static const csType type("csBox", csGeometry::getClassType());
    return &type;
}

csBox::csBox() = default;

void csBox::getSphereBound(csSphereBound& out) const
{
    out.center = m_center;
    out.radius = (m_size * 0.5f).length();
}

void csBox::fillCoin(SoGroup* group) const
{
    auto* move = new SoTranslation;
    move->translation = csCoin::toSb(m_center);
    group->addChild(move);
    auto* cube = new SoCube;
    cube->width = m_size[0];
    cube->height = m_size[1];
    cube->depth = m_size[2];
    group->addChild(cube);
}

const csType* csSphere::getClassType()
{
    static const csType type("csSphere", csGeometry::getClassType());
    return &type;
}

csSphere::csSphere() = default;

void csSphere::getSphereBound(csSphereBound& out) const
{
    out.center = m_center;
    out.radius = m_radius;
}

void csSphere::fillCoin(SoGroup* group) const
{
    auto* move = new SoTranslation;
    move->translation = csCoin::toSb(m_center);
    group->addChild(move);
    auto* sphere = new SoSphere;
    sphere->radius = m_radius;
    group->addChild(sphere);
}

const csType* csScreenAlignedText::getClassType()
{
    static const csType type("csScreenAlignedText", csGeometry::getClassType());
    return &type;
}

csScreenAlignedText::csScreenAlignedText() = default;

void csScreenAlignedText::fillCoin(SoGroup* group) const
{
    auto* move = new SoTranslation;
    move->translation = csCoin::toSb(m_position);
    group->addChild(move);
    auto* font = new SoFont;
    font->size = m_size;
    group->addChild(font);
    auto* text = new SoText2;
    text->string = m_text.toUtf8().constData();
    group->addChild(text);
}
