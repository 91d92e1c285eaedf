/*
 * Stores a plane and its switch, and copies both to the Coin node once makeCoin() has made one;
 * earlier settings wait in the fields.
 */
#include "opvex/csClipPlane.h"

#include "opvex/csCoin.h"

#include <Inventor/SbPlane.h>
#include <Inventor/nodes/SoClipPlane.h>

const csType* csClipPlane::getClassType()
{
    static const csType type("csClipPlane", csNode::getClassType());
    return &type;
}

csClipPlane::csClipPlane() = default;

void csClipPlane::setPlane(const csVec3f& normal, float distance)
{
    // updateCoin() divides by this length, so a zero normal must not be stored.
    if (normal.length() <= 0.0f)
        return;
    m_normal = normal;
    m_distance = distance;
    updateCoin();
}

void csClipPlane::setOn(bool on)
{
    m_on = on;
    updateCoin();
}

void csClipPlane::updateCoin() const
{
    if (!m_coinPlane)
        return;
    csVec3f n = m_normal;
    const float length = n.normalize();
    // Dividing both by the length leaves the plane in place: normal (0, 0, 2) with distance 4
    // becomes (0, 0, 1) with 2.
    m_coinPlane->plane = SbPlane(csCoin::toSb(n), m_distance / length);
    m_coinPlane->on = m_on;
}

SoNode* csClipPlane::makeCoin() const
{
    m_coinPlane = new SoClipPlane;
    updateCoin();
    return m_coinPlane;
}
