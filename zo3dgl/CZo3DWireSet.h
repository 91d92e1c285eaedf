// Pick wires: straight lines joining each picked node to the one picked before it, kept in step
// with a viewer's picker. A wire joins an unordered pair of nodes; the set never holds two wires
// for one pair.
#pragma once

#include "zo3dgl/CZo3DGroup.h"

#include "opvex/opCurve3d.h"

class opPickVex;

class CZo3DWire : public opLine3d {
public:
    CZo3DWire(csNode* node1, const csVec3f& point1, csNode* node2, const csVec3f& point2, const csVec3f& colour,
              float width);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    csNode* GetNode1() const { return m_pNode1; }
    csNode* GetNode2() const { return m_pNode2; }
    const csVec3f& GetColour() const { return m_colour; }
    float GetWidth() const { return m_width; }
    /// True when the wire joins the two nodes, in either order.
    bool Joins(const csNode* a, const csNode* b) const
    {
        return (m_pNode1 == a && m_pNode2 == b) || (m_pNode1 == b && m_pNode2 == a);
    }

private:
    csNode* m_pNode1;
    csVec3f m_point1;
    csNode* m_pNode2;
    csVec3f m_point2;
    csVec3f m_colour;
    float m_width;
};

class CZo3DWireSet : public CZo3DGroup {
public:
    CZo3DWireSet();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Removes the wires whose nodes are not both picked, then joins consecutive picks.
    void UpdateWire(opPickVex* picker);
    /// Adds a wire unless one joins the two nodes already.
    void AddWire(csNode* node1, const csVec3f& point1, csNode* node2, const csVec3f& point2, const csVec3f& colour,
                 float width);
    void Remove(int index);
    void RemoveAll();
    int GetWireCount() const { return getChildCount(); }
    CZo3DWire* GetWire(int index) const { return static_cast<CZo3DWire*>(getChild(index)); }

private:
    bool HasWire(const csNode* a, const csNode* b) const;
};
