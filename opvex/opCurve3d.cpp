#include "opvex/opCurve3d.h"

#include "opvex/csGeometry.h"

const csType* opCurve3d::getClassType()
{
    static const csType type("opCurve3d", csShape::getClassType());
    return &type;
}

opCurve3d::opCurve3d() = default;

const csType* opLine3d::getClassType()
{
    static const csType type("opLine3d", opCurve3d::getClassType());
    return &type;
}

opLine3d::opLine3d() = default;

void opLine3d::setPoint1(const csVec3f& p, double t)
{
    m_p1 = p;
    m_t1 = t;
    setBeginT(t);
}

void opLine3d::setPoint2(const csVec3f& p, double t)
{
    m_p2 = p;
    m_t2 = t;
    setEndT(t);
}

void opLine3d::evalPt(double t, csVec3f& out) const
{
    const double span = m_t2 - m_t1;
    const double u = span != 0.0 ? (t - m_t1) / span : 0.0;
    for (int i = 0; i < 3; ++i)
        out[i] = float(double(m_p1[i]) + u * (double(m_p2[i]) - double(m_p1[i])));
}

opTessCurve3dAction::opTessCurve3dAction(double tolerance, int, int segments)
    : m_tolerance(tolerance), m_segments(segments > 0 ? segments : 1)
{
}

void opTessCurve3dAction::apply(csShape* shape) const
{
    if (!shape || !shape->isOfType(opCurve3d::getClassType()))
        return;
    const auto* curve = static_cast<const opCurve3d*>(shape);
    auto* coords = new csCoordSet3f(m_segments + 1);
    const double t0 = curve->getBeginT(), t1 = curve->getEndT();
    for (int i = 0; i <= m_segments; ++i)
        curve->evalPt(t0 + (t1 - t0) * double(i) / double(m_segments), (*coords)[i]);
    auto* strip = new csLineStripSet;
    strip->setCoordSet(coords);
    strip->setPrimCount(1);
    strip->setPrimLengths({m_segments + 1});
    shape->removeAllGeometries();
    shape->addGeometry(strip);
}
