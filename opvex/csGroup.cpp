/*
 * Keeps an ordered list of referenced children and passes changes on to the toolkit mirror once
 * one exists. Removal leaves a null hole in m_children, counted by m_holes, so a slot number and a
 * child's position can differ until compact() closes the holes. Groups of 32 slots or more look a
 * child up in m_positions, which is built on demand and dropped when slots shift. The switch,
 * transform and environment add state of their own and call updateCoin after changing it.
 */
#include "opvex/csGroup.h"

#include "opvex/csLight.h"
#include "opvex/csToolkit.h"

#include <algorithm>

namespace {
// Below this many children a linear search beats keeping an index.
constexpr size_t kIndexedGroup = 32;
} // namespace

const csType* csGroup::getClassType()
{
    static const csType type("csGroup", csNode::getClassType());
    return &type;
}

csGroup::csGroup() = default;

csGroup::~csGroup()
{
    // Children are let go from the last to the first, as removeAllChildren does.
    std::vector<csNode*> children;
    // m_children is already empty while the children are released, so code run by their deletion
    // finds no released pointer in it.
    children.swap(m_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it) {
            (*it)->removeParent(this);
            (*it)->unref();
        }
    }
}

// Closes the holes and keeps the order of the children. Slots behind a hole move down, so stored
// positions are dropped: A, null, B becomes A, B, and B goes from slot 2 to slot 1.
void csGroup::compact() const
{
    if (m_holes == 0)
        return;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), nullptr), m_children.end());
    m_holes = 0;
    m_positions.clear();
    m_positionsValid = false;
}

void csGroup::indexPositions() const
{
    m_positions.clear();
    m_positions.reserve(m_children.size());
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i])
            m_positions.emplace(m_children[i], i); // keeps the first occurrence
    }
    m_positionsValid = true;
}

// Returns a slot of m_children with holes counted, which equals the child's position only after
// compact(). Null is refused first because it would match a hole in the linear search.
int csGroup::positionOf(const csNode* child) const
{
    if (!child)
        return -1;
    if (m_children.size() >= kIndexedGroup) {
        if (!m_positionsValid)
            indexPositions();
        auto it = m_positions.find(child);
        return it == m_positions.end() ? -1 : int(it->second);
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i] == child)
            return int(i);
    }
    return -1;
}

void csGroup::coinInsert(int liveIndex, csNode* child) const
{
    if (hasCoinNode())
        csToolkit::get()->insertChild(*this, liveIndex, child);
}

void csGroup::coinRemove(csNode* child) const
{
    if (hasCoinNode() && child->hasCoinNode())
        csToolkit::get()->removeChild(*this, child);
}

void csGroup::addChild(csNode* child)
{
    if (!child)
        return;
    child->ref();
    child->addParent(this);
    m_children.push_back(child);
    // emplace leaves an existing entry alone, so a child added a second time is still found at its
    // first slot.
    if (m_positionsValid)
        m_positions.emplace(child, m_children.size() - 1);
    // The mirror is given the position without holes: with 40 slots of which 2 are holes, the new
    // child takes slot 40 but position 38.
    coinInsert(getChildCount() - 1, child);
}

void csGroup::insertChild(int index, csNode* child)
{
    if (!child)
        return;
    // With the holes closed, the caller's index is also the slot. With 3 children, -5 is clamped
    // to 0 and 99 to 3.
    compact();
    const int count = getChildCount();
    index = std::clamp(index, 0, count);
    child->ref();
    child->addParent(this);
    m_children.insert(m_children.begin() + index, child);
    m_positionsValid = false;
    m_positions.clear();
    coinInsert(index, child);
}

// Takes a slot that must hold a child. The slot becomes a hole instead of being erased, so the
// other stored positions stay right.
void csGroup::detachAt(size_t pos)
{
    csNode* child = m_children[pos];
    coinRemove(child);
    m_children[pos] = nullptr;
    ++m_holes;
    child->removeParent(this);
    if (m_positionsValid) {
        m_positions.erase(child);
        // A child held twice: the index no longer knows where its next occurrence is.
        if (child->hasParent(this))
            m_positionsValid = false;
    }
    // Comes after the last use of child, since this may delete it.
    child->unref();
    // Holes in a small group are closed at once; a large one waits for the next index access.
    if (m_children.size() < kIndexedGroup)
        compact();
}

bool csGroup::removeChild(csNode* child)
{
    const int pos = positionOf(child);
    if (pos < 0)
        return false;
    detachAt(size_t(pos));
    return true;
}

bool csGroup::removeChild(int index)
{
    // Must come before the range check, which compares against the slot count.
    compact();
    if (index < 0 || index >= int(m_children.size()))
        return false;
    detachAt(size_t(index));
    return true;
}

bool csGroup::replaceChild(csNode* old, csNode* replacement)
{
    if (!old || !replacement)
        return false;
    const int pos = positionOf(old);
    if (pos < 0)
        return false;
    // Tested only after the search, so a node that is no child gives false even when replaced by
    // itself.
    if (old == replacement)
        return true;
    replacement->ref();
    replacement->addParent(this);
    if (hasCoinNode() && old->hasCoinNode())
        csToolkit::get()->replaceChild(*this, old, replacement);
    m_children[size_t(pos)] = replacement;
    old->removeParent(this);
    // Either node may stand in the group more than once: the index is made again when needed.
    m_positions.clear();
    m_positionsValid = false;
    old->unref();
    return true;
}

void csGroup::removeAllChildren()
{
    compact();
    // In a large group the removed last child leaves a hole, and the next call merely closes it
    // and returns false. From 40 children, index 39 is removed, asked for again on 39 slots, then
    // 38 is removed, until the list is empty.
    while (!m_children.empty())
        removeChild(int(m_children.size()) - 1);
}

csNode* csGroup::getChild(int index) const
{
    compact();
    return m_children[size_t(index)];
}

int csGroup::findChild(const csNode* child) const
{
    compact();
    return positionOf(child);
}

void csGroup::getSphereBound(csSphereBound& out) const
{
    out = csSphereBound();
    int live = 0;
    for (csNode* child : m_children) {
        if (!child)
            continue;
        // Only live children advance the counter, so a switch compares its choice with a position
        // and not with a slot.
        if (isChildDrawn(live++)) {
            csSphereBound b;
            child->getSphereBound(b);
            out.extendBy(b);
        }
    }
}

// --- switch -------------------------------------------------------------------------------------

const csType* csSwitch::getClassType()
{
    static const csType type("csSwitch", csGroup::getClassType());
    return &type;
}

csSwitch::csSwitch() = default;

void csSwitch::setWhichChild(int which)
{
    // Stored unchecked: a position with no child draws nothing, and the number does not follow a
    // child that moves.
    m_which = which;
    updateCoin();
}

// --- transform ----------------------------------------------------------------------------------

const csType* csTransform::getClassType()
{
    static const csType type("csTransform", csGroup::getClassType());
    return &type;
}

csTransform::csTransform() = default;

void csTransform::setTranslation(const csVec3f& t)
{
    m_translation = t;
    updateCoin();
}

void csTransform::setRotation(const csVec3f& axis, float angle)
{
    m_axis = axis;
    m_angle = angle;
    updateCoin();
}

void csTransform::setScale(const csVec3f& s)
{
    m_scale = s;
    updateCoin();
}

csMatrix4f csTransform::getMatrix() const
{
    // Row vectors are multiplied from the left, so the leftmost factor, the scale, acts first.
    return csMatrix4f::scale(m_scale) * csMatrix4f::rotation(m_axis, m_angle) * csMatrix4f::translation(m_translation);
}

void csTransform::getSphereBound(csSphereBound& out) const
{
    csGroup::getSphereBound(out);
    if (out.isEmpty())
        return;
    out.center = getMatrix().transformPoint(out.center);
    // The largest scale factor keeps the sphere around everything under uneven scaling: radius 2
    // with scale (1, -3, 2) becomes 6. The sign is dropped because a mirrored sphere keeps its
    // size.
    const float s = std::max({std::fabs(m_scale[0]), std::fabs(m_scale[1]), std::fabs(m_scale[2])});
    out.radius *= s;
}

// --- environment --------------------------------------------------------------------------------

const csType* csEnvironment::getClassType()
{
    static const csType type("csEnvironment", csGroup::getClassType());
    return &type;
}

csEnvironment::csEnvironment() = default;

csEnvironment::~csEnvironment()
{
    for (csDirectionalLight* light : m_lights)
        light->unref();
}

void csEnvironment::addLight(csDirectionalLight* light)
{
    if (!light)
        return;
    // Lights are held apart from the children: they get no parent link and take no part in the
    // bounds. One added twice holds two references, and the destructor drops both.
    light->ref();
    m_lights.push_back(light);
    updateCoin();
}
