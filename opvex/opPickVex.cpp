/*
 * Splices highlight groups into the scene in place of picked nodes and takes them out again.
 * AddObject builds a highlight from a hit, hangs it wherever the node hung and records it as a
 * child of the picker. The removing functions look a highlight up among those children and give
 * the node back to the highlight's other parents. The child list is therefore the record of what
 * is picked, and both directions ask the owner, if there is one, for a redraw.
 */
#include "opvex/opPickVex.h"

#include "opvex/csCamera.h"
#include "opvex/csShape.h"
#include "opvex/opVex.h"

#include <vector>

// --- highlight node -------------------------------------------------------------------------------

const csType* opHighlight::getClassType()
{
    static const csType type("opHighlight", csGroup::getClassType());
    return &type;
}

opHighlight::opHighlight() = default;

opHighlight::~opHighlight()
{
    if (m_appearance)
        m_appearance->unref();
}

void opHighlight::setHighlightAppearance(csAppearance* app)
{
    // The new appearance is referenced before the old one is released, so setting the same one
    // again cannot drop its last reference in between.
    if (app)
        app->ref();
    if (m_appearance)
        m_appearance->unref();
    m_appearance = app;
    updateCoin();
}

const csType* opPickHl::getClassType()
{
    static const csType type("opPickHl", opHighlight::getClassType());
    return &type;
}

opPickHl::opPickHl(const csHit& hit, const csVec3f& colour)
{
    Init(hit);
    InitApp(colour);
}

void opPickHl::Init(const csHit& hit)
{
    m_pNode = hit.shape;
    // This makes the highlight a parent of the node too, which AddObject has to allow for when it
    // swaps parents.
    addChild(m_pNode);
    csSphereBound bound;
    if (m_pNode)
        m_pNode->getSphereBound(bound);
    m_center = hit.xform.transformPoint(bound.center);
}

void opPickHl::InitApp(const csVec3f& colour)
{
    auto* material = new csMaterial;
    material->setDiffuseColor(colour);
    auto* app = new csAppearance;
    app->setMaterial(material);
    app->setBackMaterial(material);
    app->setLightEnable(true);
    setHighlightAppearance(app);
}

// --- picker ---------------------------------------------------------------------------------------

const csType* opPickVex::getClassType()
{
    static const csType type("opPickVex", csGroup::getClassType());
    return &type;
}

opPickVex::opPickVex(opVex* owner)
    : m_pOwner(owner)
{
}

opPickVex::~opPickVex() = default;

void opPickVex::AddObject(const csHit& hit, float transparency)
{
    // A second pick of the same node changes nothing: the first highlight keeps its colour and
    // transparency.
    if (!hit.shape || GetHighlight(hit.shape))
        return;
    auto* hl = new opPickHl(hit, m_color);
    hl->ref();
    // InitApp uses one material for front and back, so this reaches both sides.
    if (csAppearance* app = hl->getHighlightAppearance())
        app->getMaterial()->setTransparency(transparency);
    csNode* node = hit.shape;
    // Copied first, because replaceChild changes the node's parent list during the loop.
    std::vector<csGroup*> parents;
    for (int i = 0; i < node->getParentCount(); ++i)
        parents.push_back(node->getParent(i));
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
        // Swapping inside the highlight itself would make it its own child.
        if (*it != hl)
            (*it)->replaceChild(node, hl);
    }
    // As a child of the picker the highlight outlives the local reference released next, even if
    // the node had no other parent.
    addChild(hl);
    hl->unref();
    // A wireframe switch not yet drawn stays pending (the next frame still applies it).
    if (m_pOwner)
        m_pOwner->SetRedrawNeeded();
}

void opPickVex::Remove(opPickHl* hl)
{
    // Keeps the highlight, and through it the node, alive while the parents let go of it.
    hl->ref();
    std::vector<csGroup*> parents;
    for (int i = 0; i < hl->getParentCount(); ++i)
        parents.push_back(hl->getParent(i));
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
        // The picker is a parent as well, but it drops the highlight below instead of receiving
        // the node.
        if (*it != this)
            (*it)->replaceChild(hl, hl->GetObject());
    }
    removeChild(hl);
    hl->unref();
    if (m_pOwner)
        m_pOwner->SetRedrawNeeded();
}

void opPickVex::RemoveObject(csNode* node)
{
    if (opPickHl* hl = GetHighlight(node))
        Remove(hl);
}

void opPickVex::RemoveObject(int index)
{
    if (opPickHl* hl = GetHighlight(index))
        Remove(hl);
}

void opPickVex::RemoveAll()
{
    // Remove takes its highlight out of the child list, so the count falls with each pass and the
    // loop ends.
    while (getChildCount() > 0)
        Remove(static_cast<opPickHl*>(getChild(getChildCount() - 1)));
}

opPickHl* opPickVex::GetHighlight(const csNode* node) const
{
    if (!node)
        return nullptr;
    const int n = getChildCount();
    for (int i = 0; i < n; ++i) {
        // The cast relies on the picker holding nothing but opPickHl children.
        auto* hl = static_cast<opPickHl*>(getChild(i));
        if (hl->GetObject() == node)
            return hl;
    }
    return nullptr;
}

opPickHl* opPickVex::GetHighlight(int index) const
{
    if (index < 0 || index >= getChildCount())
        return nullptr;
    return static_cast<opPickHl*>(getChild(index));
}

csNode* opPickVex::GetObject(int index) const
{
    opPickHl* hl = GetHighlight(index);
    return hl ? hl->GetObject() : nullptr;
}
