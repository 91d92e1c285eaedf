#include "opvex/csLight.h"

#include "opvex/csCoin.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoEnvironment.h>
#include <Inventor/nodes/SoGroup.h>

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

void csDirectionalLight::updateCoin() const
{
    if (!m_coinLight)
        return;
    // A zero direction would make the toolkit's light undefined: keep the last usable one.
    if (m_direction.length() > 0.0f)
        m_coinLight->direction = csCoin::toSb(m_direction);
    m_coinLight->intensity = m_intensity;
    m_coinLight->on = m_on;
    // The ambient share lights every surface the same, as the environment's ambient light.
    m_coinAmbient->ambientIntensity = m_on ? m_ambient : 0.0f;
}

SoNode* csDirectionalLight::makeCoin() const
{
    auto* g = new SoGroup;
    m_coinAmbient = new SoEnvironment;
    m_coinLight = new SoDirectionalLight;
    g->addChild(m_coinAmbient);
    g->addChild(m_coinLight);
    updateCoin();
    return g;
}
