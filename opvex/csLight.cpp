/*
 * Holds the settings of a directional light; each setter stores its value as given, without
 * normalizing or clamping, then calls updateCoin, which does nothing before a mirror exists.
 */
#include "opvex/csLight.h"


const csType* csDirectionalLight::getClassType()
{
    static const csType type("csDirectionalLight", csNode::getClassType());
    return &type;
}

csDirectionalLight::csDirectionalLight() = default;

void csDirectionalLight::setDirection(const csVec3f& d)
{
    m_direction = d;
    updateCoin();
}

void csDirectionalLight::setAmbientIntensity(float a)
{
    m_ambient = a;
    updateCoin();
}

void csDirectionalLight::setIntensity(float i)
{
    m_intensity = i;
    updateCoin();
}

void csDirectionalLight::setOn(bool on)
{
    m_on = on;
    updateCoin();
}
