/*
 * Builds each wire as a coloured line curve that becomes a child of the set, and matches the set
 * to a picker's present picks. UpdateWire first drops the wires that lost a pick and then joins
 * neighbouring picks through AddWire, which asks HasWire before it creates anything. Nodes are
 * compared by address alone.
 */
#include "zo3dgl/CZo3DWireSet.h"

#include "opvex/csGeometry.h"
#include "opvex/opPickVex.h"

const csType* CZo3DWire::getClassType()
{
    static const csType type("CZo3DWire", opLine3d::getClassType());
    return &type;
}

CZo3DWire::CZo3DWire(csNode* node1, const csVec3f& point1, csNode* node2, const csVec3f& point2,
                     const csVec3f& colour, float width)
    : m_pNode1(node1), m_point1(point1), m_pNode2(node2), m_point2(point2), m_colour(colour), m_width(width)
{
    auto* material = new csMaterial;
    material->setEmissiveColor(colour);
    material->setDiffuseColor(colour);
    auto* app = new csAppearance;
    app->setMaterial(material);
    app->setBackMaterial(material);
    app->setLightEnable(true);
    setAppearance(app);
    setPoint1(opVec3(point1), 0.0);
    setPoint2(opVec3(point2), 1.0);
    // The width belongs to the tessellated line strip and not to the curve, so the curve is
    // tessellated here at once, after both end points are set.
    opTessCurve3dAction().apply(this);
    if (getGeometryCount() > 0 && getGeometry(0)->isOfType(csLineStripSet::getClassType()))
        static_cast<csLineStripSet*>(getGeometry(0))->setLineWidth(width);
}

const csType* CZo3DWireSet::getClassType()
{
    static const csType type("CZo3DWireSet", CZo3DGroup::getClassType());
    return &type;
}

CZo3DWireSet::CZo3DWireSet()
{
    Show(false);
}

bool CZo3DWireSet::HasWire(const csNode* a, const csNode* b) const
{
    for (int i = 0; i < getChildCount(); ++i) {
        if (GetWire(i)->Joins(a, b))
            return true;
    }
    return false;
}

void CZo3DWireSet::AddWire(csNode* node1, const csVec3f& point1, csNode* node2, const csVec3f& point2,
                           const csVec3f& colour, float width)
{
    if (HasWire(node1, node2))
        return;
    addChild(new CZo3DWire(node1, point1, node2, point2, colour, width));
}

void CZo3DWireSet::Remove(int index)
{
    removeChild(index);
}

void CZo3DWireSet::RemoveAll()
{
    for (int i = getChildCount() - 1; i >= 0; --i)
        removeChild(i);
}

void CZo3DWireSet::UpdateWire(opPickVex* picker)
{
    if (!picker)
        return;
    // Walking backwards keeps the indices still to come valid while children are removed.
    for (int i = getChildCount() - 1; i >= 0; --i) {
        const CZo3DWire* wire = GetWire(i);
        if (!picker->GetHighlight(wire->GetNode1()) || !picker->GetHighlight(wire->GetNode2()))
            removeChild(i);
    }
    const int n = picker->getChildCount();
    // Picks A, B, C give the wires A-B and B-C; fewer than two picks give none. A pair that is
    // joined already, in either order, keeps its old wire.
    for (int i = 1; i < n; ++i) {
        const opPickHl* a = picker->GetHighlight(i - 1);
        const opPickHl* b = picker->GetHighlight(i);
        if (!HasWire(a->GetObject(), b->GetObject()))
            AddWire(a->GetObject(), a->GetCenter(), b->GetObject(), b->GetCenter(), csVec3f(1, 0, 1), 5.0f);
    }
}
