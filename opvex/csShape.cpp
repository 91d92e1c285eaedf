/*
 * Materials, appearances and shapes hold counted references to the parts they use, so one part can
 * serve several owners. Setters take the new reference before dropping the old one. A shape keeps
 * an ordered list of geometries without nulls; its list changes go through insertGeometry,
 * setGeometry and removeGeometry, which also refresh the mirror.
 */
#include "opvex/csShape.h"

#include "opvex/csGeometry.h"

#include <algorithm>

// --- material -----------------------------------------------------------------------------------

const csType* csMaterial::getClassType()
{
    static const csType type("csMaterial", csNode::getClassType());
    return &type;
}

csMaterial::csMaterial() = default;

// --- appearance ---------------------------------------------------------------------------------

const csType* csAppearance::getClassType()
{
    static const csType type("csAppearance", csNode::getClassType());
    return &type;
}

csAppearance::csAppearance() = default;

csAppearance::~csAppearance()
{
    if (m_material)
        m_material->unref();
    if (m_backMaterial)
        m_backMaterial->unref();
}

void csAppearance::setMaterial(csMaterial* m)
{
    // Setting the material already held must not delete it: its count goes from 1 to 2 and back to
    // 1, where dropping first would reach 0.
    if (m)
        m->ref();
    if (m_material)
        m_material->unref();
    m_material = m;
    updateCoin();
}

void csAppearance::setBackMaterial(csMaterial* m)
{
    if (m)
        m->ref();
    if (m_backMaterial)
        m_backMaterial->unref();
    m_backMaterial = m;
}

void csAppearance::setLightEnable(bool on)
{
    m_light = on;
    updateCoin();
}

void csAppearance::setPolyMode(int mode)
{
    m_polyMode = mode;
    updateCoin();
}

// --- shape --------------------------------------------------------------------------------------

const csType* csShape::getClassType()
{
    static const csType type("csShape", csNode::getClassType());
    return &type;
}

csShape::csShape() = default;

// Makes a shallow copy: the appearance and geometries are shared with the source and gain a
// reference each.
csShape::csShape(const csShape& o)
    : csNode(o)
{
    setAppearance(o.m_appearance);
    for (csGeometry* g : o.m_geometries)
        addGeometry(g);
}

csShape& csShape::operator=(const csShape& o)
{
    if (this != &o) {
        csNode::operator=(o);
        setAppearance(o.m_appearance);
        std::vector<csGeometry*> geometries = o.m_geometries;
        // Temporary references keep the geometries alive while the old list is emptied. One held
        // by both shapes goes from 2 to 3, back to 2 on removal, to 3 when added again, and ends
        // at 2.
        for (csGeometry* g : geometries)
            g->ref();
        removeAllGeometries();
        for (csGeometry* g : geometries) {
            addGeometry(g);
            g->unref();
        }
    }
    return *this;
}

csShape::~csShape()
{
    for (csGeometry* g : m_geometries)
        g->unref();
    if (m_appearance)
        m_appearance->unref();
}

void csShape::setAppearance(csAppearance* app)
{
    if (app)
        app->ref();
    if (m_appearance)
        m_appearance->unref();
    m_appearance = app;
    updateCoin();
}

void csShape::addGeometry(csGeometry* g)
{
    insertGeometry(getGeometryCount(), g);
}

void csShape::insertGeometry(int index, csGeometry* g)
{
    if (!g)
        return;
    // An index past either end inserts at that end, whereas setGeometry and removeGeometry ignore
    // a bad index.
    index = std::clamp(index, 0, getGeometryCount());
    g->ref();
    m_geometries.insert(m_geometries.begin() + index, g);
    updateCoin();
}

void csShape::setGeometry(int i, csGeometry* g)
{
    if (i < 0 || i >= getGeometryCount() || !g)
        return;
    g->ref();
    csGeometry* old = m_geometries[size_t(i)];
    m_geometries[size_t(i)] = g;
    // The mirror is refreshed while the old geometry still exists, because the unref after it may
    // delete that geometry.
    updateCoin();
    old->unref();
}

void csShape::removeGeometry(int i)
{
    if (i < 0 || i >= getGeometryCount())
        return;
    csGeometry* old = m_geometries[size_t(i)];
    m_geometries.erase(m_geometries.begin() + i);
    updateCoin();
    old->unref();
}

void csShape::removeAllGeometries()
{
    // Taking the last one each time moves no other entry, but the mirror is refreshed once per
    // geometry.
    while (!m_geometries.empty())
        removeGeometry(getGeometryCount() - 1);
}

void csShape::getSphereBound(csSphereBound& out) const
{
    out = csSphereBound();
    for (const csGeometry* g : m_geometries) {
        csSphereBound b;
        g->getSphereBound(b);
        // Geometries with an empty bound add nothing, so a shape without any extent stays empty.
        out.extendBy(b);
    }
}
