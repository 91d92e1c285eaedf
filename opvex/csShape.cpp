#include "opvex/csShape.h"

#include "opvex/csCoin.h"
#include "opvex/csGeometry.h"

#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>

#include <algorithm>

// --- material -----------------------------------------------------------------------------------

const csType* csMaterial::getClassType()
{
    static const csType type("csMaterial", csNode::getClassType());
    return &type;
}

csMaterial::csMaterial() = default;

void csMaterial::updateCoin() const
{
    if (!hasCoinNode())
        return;
    auto* m = static_cast<SoMaterial*>(coinNode());
    m->ambientColor = csCoin::toColor(m_ambient * m_ambientIntensity);
    m->diffuseColor = csCoin::toColor(m_diffuse);
    m->specularColor = csCoin::toColor(m_specular);
    m->emissiveColor = csCoin::toColor(m_emissive);
    m->shininess = m_shininess;
    m->transparency = m_transparency;
}

SoNode* csMaterial::makeCoin() const
{
    auto* m = new SoMaterial;
    m->ambientColor = csCoin::toColor(m_ambient * m_ambientIntensity);
    m->diffuseColor = csCoin::toColor(m_diffuse);
    m->specularColor = csCoin::toColor(m_specular);
    m->emissiveColor = csCoin::toColor(m_emissive);
    m->shininess = m_shininess;
    m->transparency = m_transparency;
    return m;
}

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
    if (m)
        m->ref();
    if (m_material)
        m_material->unref();
    m_material = m;
    if (m_coinGroup) {
        SoNode* replacement = m ? m->coinNode() : static_cast<SoNode*>(new SoMaterial);
        m_coinGroup->replaceChild(0, replacement);
    }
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

void csAppearance::updateCoin() const
{
    if (!m_coinGroup)
        return;
    m_coinLightModel->model = m_light ? SoLightModel::PHONG : SoLightModel::BASE_COLOR;
    if (m_polyMode == LINE_PMODE) {
        m_coinDrawStyle->style = SoDrawStyle::LINES;
        m_coinDrawStyle->style.setIgnored(FALSE);
    } else {
        m_coinDrawStyle->style = SoDrawStyle::FILLED;
        m_coinDrawStyle->style.setIgnored(TRUE);
    }
}

SoNode* csAppearance::makeCoin() const
{
    auto* g = new SoGroup;
    g->addChild(m_material ? m_material->coinNode() : static_cast<SoNode*>(new SoMaterial));
    m_coinLightModel = new SoLightModel;
    g->addChild(m_coinLightModel);
    m_coinDrawStyle = new SoDrawStyle;
    m_coinDrawStyle->lineWidth.setIgnored(TRUE);
    m_coinDrawStyle->pointSize.setIgnored(TRUE);
    m_coinDrawStyle->linePattern.setIgnored(TRUE);
    g->addChild(m_coinDrawStyle);
    // Both faces lit, none culled.
    auto* hints = new SoShapeHints;
    hints->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
    hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
    g->addChild(hints);
    m_coinGroup = g;
    updateCoin();
    return g;
}

// --- shape --------------------------------------------------------------------------------------

const csType* csShape::getClassType()
{
    static const csType type("csShape", csNode::getClassType());
    return &type;
}

csShape::csShape() = default;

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

SoSeparator* csShape::coinSeparator() const
{
    return hasCoinNode() ? static_cast<SoSeparator*>(coinNode()) : nullptr;
}

void csShape::setAppearance(csAppearance* app)
{
    if (app)
        app->ref();
    if (m_appearance)
        m_appearance->unref();
    m_appearance = app;
    if (SoSeparator* sep = coinSeparator())
        sep->replaceChild(0, app ? app->coinNode() : static_cast<SoNode*>(new SoGroup));
}

void csShape::addGeometry(csGeometry* g)
{
    insertGeometry(getGeometryCount(), g);
}

void csShape::insertGeometry(int index, csGeometry* g)
{
    if (!g)
        return;
    index = std::clamp(index, 0, getGeometryCount());
    g->ref();
    m_geometries.insert(m_geometries.begin() + index, g);
    if (SoSeparator* sep = coinSeparator())
        sep->insertChild(g->coinNode(), index + 1);
}

void csShape::setGeometry(int i, csGeometry* g)
{
    if (i < 0 || i >= getGeometryCount() || !g)
        return;
    g->ref();
    csGeometry* old = m_geometries[size_t(i)];
    m_geometries[size_t(i)] = g;
    if (SoSeparator* sep = coinSeparator())
        sep->replaceChild(i + 1, g->coinNode());
    old->unref();
}

void csShape::removeGeometry(int i)
{
    if (i < 0 || i >= getGeometryCount())
        return;
    csGeometry* old = m_geometries[size_t(i)];
    m_geometries.erase(m_geometries.begin() + i);
    if (SoSeparator* sep = coinSeparator())
        sep->removeChild(i + 1);
    old->unref();
}

void csShape::removeAllGeometries()
{
    while (!m_geometries.empty())
        removeGeometry(getGeometryCount() - 1);
}

void csShape::getSphereBound(csSphereBound& out) const
{
    out = csSphereBound();
    for (const csGeometry* g : m_geometries) {
        csSphereBound b;
        g->getSphereBound(b);
        out.extendBy(b);
    }
}

SoNode* csShape::makeCoin() const
{
    auto* sep = new SoSeparator;
    sep->addChild(m_appearance ? m_appearance->coinNode() : static_cast<SoNode*>(new SoGroup));
    for (const csGeometry* g : m_geometries)
        sep->addChild(g->coinNode());
    return sep;
}
