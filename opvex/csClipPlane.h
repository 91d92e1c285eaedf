// A clipping plane: what the scene draws after it, in the same group, is cut away on the side
// the plane faces away from. Only drawing is cut; picking is not.
#pragma once

#include "opvex/csNode.h"

class SoClipPlane;

class csClipPlane : public csNode {
public:
    csClipPlane();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Keeps the points p with normal . p >= distance; a zero normal keeps the last plane.
    void setPlane(const csVec3f& normal, float distance);
    const csVec3f& getNormal() const { return m_normal; }
    float getDistance() const { return m_distance; }
    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    SoNode* makeCoin() const override;

private:
    void updateCoin() const;

    csVec3f m_normal{1.0f, 0.0f, 0.0f};
    float m_distance = 0.0f;
    bool m_on = false;
    mutable SoClipPlane* m_coinPlane = nullptr;
};
