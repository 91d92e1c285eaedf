// Scene groups: the plain group with its ordered, referenced children; the switch that shows
// all or none of them; the transform that places them; and the environment root that carries
// the lights. A group may be very large (every vertex of a model in one group): removing a child
// by pointer and appending one stay cheap, and positions are recounted only when a child is
// next asked for by index.
#pragma once

#include "opvex/csNode.h"

#include <unordered_map>
#include <vector>

class csDirectionalLight;

class csGroup : public csNode {
public:
    csGroup();
    ~csGroup() override;

    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Appends a child (the group references it); null is ignored.
    void addChild(csNode* child);
    /// Inserts a child before position `index` (clamped to the ends).
    void insertChild(int index, csNode* child);
    /// Removes the first occurrence of the child; false when it is not a child.
    bool removeChild(csNode* child);
    /// Removes the child at a position; false when out of range.
    bool removeChild(int index);
    /// Puts `replacement` in the place of the first occurrence of `old`; false when `old` is no
    /// child or either is null.
    bool replaceChild(csNode* old, csNode* replacement);
    /// Removes every child, from the last to the first.
    void removeAllChildren();

    int getChildCount() const { return int(m_children.size()) - m_holes; }
    /// The child at a position (the position must be valid).
    csNode* getChild(int index) const;
    /// Position of the first occurrence of the child, -1 when none.
    int findChild(const csNode* child) const;

    void getSphereBound(csSphereBound& out) const override;
    /// True for the children this group draws (a switch draws all or none).
    virtual bool isChildDrawn(int /*index*/) const { return true; }

private:
    void compact() const;
    void indexPositions() const;
    int positionOf(const csNode* child) const;
    void detachAt(size_t pos);
    void coinInsert(int liveIndex, csNode* child) const;
    void coinRemove(csNode* child) const;

    // May hold null holes left by removals until the next access by index.
    mutable std::vector<csNode*> m_children;
    mutable int m_holes = 0;
    // Child to position, kept only for large groups.
    mutable std::unordered_map<const csNode*, size_t> m_positions;
    mutable bool m_positionsValid = false;
};

/// Shows all of its children or none.
class csSwitch : public csGroup {
public:
    static constexpr int NO_CHILDREN = -1;
    static constexpr int ALL_CHILDREN = -2;

    csSwitch();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// NO_CHILDREN, ALL_CHILDREN or the position of the one child shown.
    void setWhichChild(int which);
    int getWhichChild() const { return m_which; }
    bool isChildDrawn(int index) const override { return m_which == ALL_CHILDREN || m_which == index; }

private:
    int m_which = NO_CHILDREN;
};

/// Places its children: scale, then rotation, then translation.
class csTransform : public csGroup {
public:
    csTransform();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setTranslation(const csVec3f& t);
    const csVec3f& getTranslation() const { return m_translation; }
    /// Rotation by `angle` radians about `axis`; a zero axis with angle 0 is no rotation.
    void setRotation(const csVec3f& axis, float angle);
    void getRotation(csVec3f& axis, float& angle) const { axis = m_axis; angle = m_angle; }
    void setScale(const csVec3f& s);
    const csVec3f& getScale() const { return m_scale; }
    /// The transformation of the children's coordinates into the group's.
    csMatrix4f getMatrix() const;

    void getSphereBound(csSphereBound& out) const override;

private:
    csVec3f m_translation;
    csVec3f m_axis{0.0f, 0.0f, 0.0f};
    float m_angle = 0.0f;
    csVec3f m_scale{1.0f, 1.0f, 1.0f};
};

/// The root of a drawn scene: its lights shine on its children.
class csEnvironment : public csGroup {
public:
    csEnvironment();
    ~csEnvironment() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void addLight(csDirectionalLight* light);
    int getLightCount() const { return int(m_lights.size()); }
    csDirectionalLight* getLight(int i) const { return m_lights[size_t(i)]; }

private:
    std::vector<csDirectionalLight*> m_lights;
};
