// Picking highlights. A highlight is spliced into the scene in place of the picked node: every
// parent of the node holds the highlight instead, and the node is the highlight's only child, so
// the node is drawn in the highlight's colour wherever it occurs. The picker keeps the highlights
// of one engine in pick order (as its children; it is not drawn itself) and takes each one out
// again, giving its parents the node back at the same places.
#pragma once

#include "opvex/csGroup.h"

class csAppearance;
class opVex;
struct csHit;

/// A group that draws its children with its own appearance in force.
class opHighlight : public csGroup {
public:
    opHighlight();
    ~opHighlight() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setHighlightAppearance(csAppearance* app);
    csAppearance* getHighlightAppearance() const { return m_appearance; }

private:
    csAppearance* m_appearance = nullptr;
};

class opPickHl : public opHighlight {
public:
    /// Highlights the hit shape in `colour`.
    opPickHl(const csHit& hit, const csVec3f& colour);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The node that was hit.
    csNode* GetObject() const { return m_pNode; }
    /// The world-space centre of the node's bounds when it was picked.
    const csVec3f& GetCenter() const { return m_center; }

private:
    void Init(const csHit& hit);
    void InitApp(const csVec3f& colour);

    csNode* m_pNode = nullptr;
    csVec3f m_center;
};

class opPickVex : public csGroup {
public:
    explicit opPickVex(opVex* owner);
    ~opPickVex() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Highlights the hit node unless it is highlighted already; `transparency` of the highlight.
    void AddObject(const csHit& hit, float transparency);
    void RemoveObject(csNode* node);
    void RemoveObject(int index);
    void RemoveAll();
    /// The highlight of a node, null when the node is not picked.
    opPickHl* GetHighlight(const csNode* node) const;
    /// The highlight at a position in pick order, null when out of range.
    opPickHl* GetHighlight(int index) const;
    /// The picked node at a position, null when out of range.
    csNode* GetObject(int index) const;
    void SetHighlightColor(const csVec3f& colour) { m_color = colour; }
    void GetHighlightColor(csVec3f& colour) const { colour = m_color; }

private:
    void Remove(opPickHl* hl);

    opVex* m_pOwner;
    csVec3f m_color{1.0f, 0.0f, 0.0f};
};
