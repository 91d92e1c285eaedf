// The directional light of a scene's environment root.
#pragma once

#include "opvex/csNode.h"

class csDirectionalLight : public csNode {
public:
    csDirectionalLight();
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void setDirection(const csVec3f& d);
    const csVec3f& getDirection() const { return m_direction; }
    /// The share of the light that lights every surface alike.
    void setAmbientIntensity(float a);
    float getAmbientIntensity() const { return m_ambient; }
    void setIntensity(float i);
    float getIntensity() const { return m_intensity; }
    void setOn(bool on);
    bool isOn() const { return m_on; }

private:
    csVec3f m_direction{0.0f, 0.0f, -1.0f};
    float m_ambient = 0.0f;
    float m_intensity = 1.0f;
    bool m_on = true;
};
