/*
 * Flattens IGES curves into plain records and draws them all through one shape. Add copies an
 * entity's numbers into a Curve record and a run of doubles in m_params; Tessellate turns records
 * into placed points and strip lengths in the line set; MakeCurve, FillNurbs and MakeEntity go the
 * other way and rebuild objects from the numbers. These methods share one unwritten format, the
 * order of the numbers per kind, so a change to it in Add must be repeated in the methods that
 * read it. A read runs BeginRead, optionally Reserve, then Add per entity, then EndRead, or
 * AbortRead to take it back.
 */
#include "zo3dgl/CIGESCurveSet.h"

#include "zo3dgl/CIGESEntity.h"
#include "zo3dgl/ICadProgress.h"
#include "zo3dgl/ZoMemory.h"

#include "opvex/csGeometry.h"
#include "opvex/csShape.h"
#include "opvex/opCurve3d.h"
#include "opvex/opPCurve3d.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

/// Curves between two looks at Cancel while tessellating.
constexpr size_t kCheckEvery = 4096;

/// The entity node of a type, made empty.
csRef<CIGESEntity> NewEntity(int type, int index)
{
    // A type not listed becomes a 126 node, so a new entity type needs its own case here.
    switch (type) {
    case 100: return new CIGES100(index);
    case 104: return new CIGES104(index);
    case 106: return new CIGES106(index);
    case 110: return new CIGES110(index);
    case 112: return new CIGES112(index);
    default: return new CIGES126(index);
    }
}

/// The placement as the scene applies an entity node's transform to its children.
csMatrix4f PlacementMatrix(const CIGESCurveSet::Placement& p)
{
    // Points are row vectors (Place reads the translation from row 3), so the leftmost factor acts
    // first: scale, then rotation, then translation. The translation is therefore not scaled and
    // must already be in metres.
    return csMatrix4f::scale(csVec3f(p.scale, p.scale, p.scale)) * csMatrix4f::rotation(p.axis, p.angle)
        * csMatrix4f::translation(p.translation);
}

/// A curve's point placed by its entity's matrix, carried in double and rounded to float once.
csVec3f Place(const csMatrix4f& m, const opVec3& p)
{
    // Column 3 of the matrix is not read: a placement is affine, so there is no division by a
    // fourth coordinate.
    const double x = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0];
    const double y = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1];
    const double z = p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2];
    return {float(x), float(y), float(z)};
}

/// opLine3d's point between two ends at 0 and 1, as it evaluates it.
opVec3 LinePoint(const double* p1, const double* p2, double u)
{
    // At u = 1 this gives a + (b - a), which rounding can keep from being exactly b: with a = 1e16
    // and b = 1 in one coordinate the result is 0. Returning b directly would change the drawn
    // points.
    const opVec3 a(p1[0], p1[1], p1[2]), b(p2[0], p2[1], p2[2]);
    return a + (b - a) * u;
}

} // namespace

const csType* CIGESCurveSet::getClassType()
{
    static const csType type("CIGESCurveSet", CZo3DCADEntity::getClassType());
    return &type;
}

CIGESCurveSet::CIGESCurveSet()
{
    // The set takes its own reference on each of the three objects, so the raw pointers stay valid
    // until the destructor gives those references back, whatever happens to the scene links made
    // below.
    m_pShape = new csShape;
    m_pShape->ref();
    m_pPoints = new csCoordSet3f;
    m_pPoints->ref();
    m_pLines = new csLineStripSet;
    m_pLines->ref();
    m_pLines->setCoordSet(m_pPoints);
    m_pShape->addGeometry(m_pLines);
    AddObject(m_pShape);
}

CIGESCurveSet::~CIGESCurveSet()
{
    m_pLines->unref();
    m_pPoints->unref();
    m_pShape->unref();
}

std::span<const csVec3f> CIGESCurveSet::GetPoints(int i) const
{
    // The index is not checked: it must lie in 0 to GetCurveCount() - 1. The span points into the
    // line set's array, so it is good only until the points are next changed.
    const Curve& c = m_curves[size_t(i)];
    // A record that has been added but not yet tessellated has pointCount 0 and gives an empty
    // span. The sum is made in size_t so that it cannot wrap at 32 bits.
    if (c.pointCount == 0 || size_t(c.firstPoint) + c.pointCount > m_pPoints->points().size())
        return {};
    return {m_pPoints->points().data() + c.firstPoint, c.pointCount};
}

int CIGESCurveSet::CurveAt(int point) const
{
    // Must come before the cast below, which would turn -1 into 4294967295. The search also needs
    // firstPoint to ascend, which holds once Tessellate has gone over the records; a freshly added
    // one still has 0.
    if (point < 0)
        return -1;
    // The curves' points follow one another in order: the last curve starting at or before the
    // point holds it unless it has fewer points (a path of one point holds none).
    const auto after = std::upper_bound(m_curves.begin(), m_curves.end(), uint32_t(point),
                                        [](uint32_t p, const Curve& c) { return p < c.firstPoint; });
    // Steps back over curves without points. With A at 0 holding 2 points, B at 2 holding none and
    // C at 2 holding 101, point 1 gives A, point 2 gives C, and point 103 lies past C's end and
    // gives -1.
    for (auto it = after; it != m_curves.begin();) {
        --it;
        if (it->pointCount > 0)
            return uint32_t(point) < it->firstPoint + it->pointCount ? int(it - m_curves.begin()) : -1;
    }
    return -1;
}

// --- records ----------------------------------------------------------------------------------------

void CIGESCurveSet::BeginRead(const QString& path, const QString& fileName, float scale)
{
    m_readPath = path;
    m_fileName = fileName;
    // The lengths of the arrays before the read are all that AbortRead needs, because a read only
    // appends.
    m_readFirst = m_curves.size();
    m_readParams = m_params.size();
    m_readPlacements = m_placements.size();
    m_readPoints = m_pPoints->points().size();
    m_readStrips = m_pLines->primLengths().size();
    m_readPlaced.clear();
    // The placement for entities without a transformation is pushed after m_readPlacements was
    // noted, so AbortRead drops it too. With 3 placements present, both marks are 3 and the new
    // one sits at index 3.
    m_readPlain = int(m_placements.size());
    m_placements.push_back(Placement{scale, csVec3f(0.0f, 0.0f, 0.0f), 0.0f, csVec3f()});
}

void CIGESCurveSet::Reserve(size_t entities, size_t lines)
{
    // The present sizes are added because the records of earlier reads stay in the arrays.
    ZoReserveLarge(m_curves, m_curves.size() + entities);
    // About eight numbers on a parameter line of 64 columns: a first guess that spares the
    // copies of growing.
    ZoReserveLarge(m_params, m_params.size() + lines * 8);
}

void CIGESCurveSet::AbortRead()
{
    // The minimum keeps resize from growing an array that is already shorter than its mark.
    m_curves.resize(std::min(m_curves.size(), m_readFirst));
    m_params.resize(std::min(m_params.size(), m_readParams));
    m_placements.resize(std::min(m_placements.size(), m_readPlacements));
    csPointArray& points = m_pPoints->points();
    points.resize(std::min(points.size(), m_readPoints));
    csLengthArray& lengths = m_pLines->primLengths();
    lengths.resize(std::min(lengths.size(), m_readStrips));
    // The line set's strip count must follow the lengths, or it would still count strips whose
    // points were just cut away.
    m_pLines->setPrimCount(int(lengths.size()));
    m_readPlaced.clear();
    m_readPath.clear();
}

// The record is pushed last, and both the exception and the early returns come before any number
// is pushed, so an entity that is not kept leaves neither a record nor stray parameters.
void CIGESCurveSet::Add(const CIGESEntity& e)
{
    Curve c;
    c.index = e.m_index;
    c.dirLine = e.m_dirLine;
    c.type = e.m_type;
    c.form = e.m_form;
    c.matrixPointer = e.m_matrixPointer;
    c.lineWeight = e.m_lineWeight;
    c.colour = e.m_colour;
    c.status = e.m_status;
    c.statusSize = e.m_statusSize;
    c.label = e.m_label;
    c.labelSize = e.m_labelSize;
    c.lineFont = int8_t(e.m_lineFont);

    if (e.m_matrixPointer <= 0) {
        c.placement = m_readPlain;
    } else {
        // Files place many entities with one transformation entity: one placement for them all.
        const auto [at, fresh] = m_readPlaced.try_emplace(e.m_matrixPointer, int(m_placements.size()));
        // The map was given the array's size as index before the push, so the new placement lands
        // exactly there. If the plain placement is 0, pointer 7 gets 1, a second entity with
        // pointer 7 finds 1 and pushes nothing, and pointer 9 gets 2. The first entity's values
        // serve for all that share its pointer.
        if (fresh) {
            Placement p;
            p.scale = e.m_scale;
            e.getRotation(p.axis, p.angle);
            p.translation = e.getTranslation();
            m_placements.push_back(p);
        }
        c.placement = at->second;
    }

    // Only the start of a curve's numbers has to fit 32 bits: they are read through a pointer from
    // there, so the run itself may reach beyond. Curves are counted in an int, hence the other
    // limit.
    if (m_params.size() > size_t(UINT32_MAX) || m_curves.size() >= size_t(INT_MAX))
        throw CZoFileException(m_readPath, e.m_dirLine, QStringLiteral("the file holds more curves than can be drawn"));
    c.firstParam = uint32_t(m_params.size());
    const opCurve3d* curve = e.m_curve;
    // Tested before the curve pointer, since a path keeps its points in the entity itself. Stored
    // as the count, then x, y, z per point: 3 points take 10 numbers.
    if (e.m_type == 106) {
        c.kind = EKind::Polyline;
        const std::vector<opVec3>& points = static_cast<const CIGES106&>(e).m_points;
        Push(double(points.size()));
        for (const opVec3& p : points) {
            Push(p[0]);
            Push(p[1]);
            Push(p[2]);
        }
    } else if (!curve) {
        return; // an accepted entity always has its curve
    } else if (curve->isOfType(opLine3d::getClassType())) {
        c.kind = EKind::Line;
        const auto* line = static_cast<const opLine3d*>(curve);
        for (const opVec3& p : {line->getPoint1(), line->getPoint2()}) {
            Push(p[0]);
            Push(p[1]);
            Push(p[2]);
        }
    } else if (curve->isOfType(opCircle3d::getClassType())) {
        c.kind = EKind::Circle;
        const auto* circle = static_cast<const opCircle3d*>(curve);
        Push(circle->getRadius());
        for (int k = 0; k < 3; ++k)
            Push(circle->getCenter()[k]);
    } else if (curve->isOfType(opEllipse::getClassType())) {
        c.kind = EKind::Ellipse;
        const auto* ellipse = static_cast<const opEllipse*>(curve);
        Push(ellipse->a);
        Push(ellipse->b);
        Push(ellipse->z);
    } else if (curve->isOfType(opHyperbola::getClassType())) {
        c.kind = EKind::Hyperbola;
        const auto* hyperbola = static_cast<const opHyperbola*>(curve);
        Push(hyperbola->a);
        Push(hyperbola->b);
        Push(hyperbola->z);
        c.orientation = uint8_t(hyperbola->orientation);
    } else if (curve->isOfType(opParabola::getClassType())) {
        c.kind = EKind::Parabola;
        const auto* parabola = static_cast<const opParabola*>(curve);
        Push(parabola->a);
        Push(parabola->z);
        c.orientation = uint8_t(parabola->orientation);
    } else if (curve->isOfType(opSpline::getClassType())) {
        // Stored as the segment count n, n + 1 breakpoints, then 12 coefficients per segment (3
        // axes of 4 powers): n = 2 takes 1 + 3 + 24 = 28 numbers.
        c.kind = EKind::Spline;
        const auto* spline = static_cast<const opSpline*>(curve);
        const int n = spline->getSegmentCount();
        Push(double(n));
        for (int i = 0; i <= n; ++i)
            Push(spline->getBreakpoint(i));
        for (int i = 0; i < n; ++i)
            for (int axis = 0; axis < 3; ++axis)
                for (int power = 0; power < 4; ++power)
                    Push(spline->Polynomial(i, axis, power));
    } else if (curve->isOfType(opNurbCurve3d::getClassType())) {
        // Stored as the closed flag, hull size and knot count, then the knots, then x, y, z and
        // weight per control point: 4 control points and 8 knots take 3 + 8 + 16 = 27 numbers.
        c.kind = EKind::Nurbs;
        const auto* nurbs = static_cast<const opNurbCurve3d*>(curve);
        Push(nurbs->isClosed() ? 1.0 : 0.0);
        Push(double(nurbs->getControlHullSize()));
        Push(double(nurbs->getKnotCount()));
        for (int i = 0; i < nurbs->getKnotCount(); ++i)
            Push(nurbs->getKnot(i));
        for (int i = 0; i < nurbs->getControlHullSize(); ++i) {
            opVec3 p;
            double w = 1.0;
            nurbs->getControlHull(i, p, w);
            Push(p[0]);
            Push(p[1]);
            Push(p[2]);
            Push(w);
        }
    } else {
        return;
    }
    // The range is kept in the record and not among the numbers; a path without a curve gets 0 to
    // 1.
    c.begin = curve ? curve->getBeginT() : 0.0;
    c.end = curve ? curve->getEndT() : 1.0;
    m_curves.push_back(c);
}

csRef<opCurve3d> CIGESCurveSet::MakeCurve(const Curve& c) const
{
    // Points into m_params, so nothing may be added to that array while p is in use.
    const double* p = m_params.data() + c.firstParam;
    csRef<opCurve3d> curve;
    switch (c.kind) {
    case EKind::Line:
        curve = new opLine3d(p[0], p[1], p[2], c.begin, p[3], p[4], p[5], c.end);
        break;
    case EKind::Circle:
        curve = new opCircle3d(p[0], opVec3(p[1], p[2], p[3]));
        curve->setBeginT(c.begin);
        curve->setEndT(c.end);
        break;
    case EKind::Ellipse: curve = new opEllipse(p[0], p[1], p[2], c.begin, c.end); break;
    case EKind::Hyperbola: curve = new opHyperbola(p[0], p[1], p[2], c.begin, c.end, c.orientation); break;
    case EKind::Parabola: curve = new opParabola(p[0], p[1], c.begin, c.end, c.orientation); break;
    case EKind::Spline: {
        const int n = int(p[0]);
        auto* spline = new opSpline(n, p + 1);
        curve = spline;
        // Skips the count and the n + 1 breakpoints: for n = 2 the coefficients start at p[4]. The
        // loops must nest as in Add.
        const double* k = p + 1 + n + 1;
        for (int i = 0; i < n; ++i)
            for (int axis = 0; axis < 3; ++axis)
                for (int power = 0; power < 4; ++power)
                    spline->Polynomial(i, axis, power) = *k++;
        break;
    }
    case EKind::Nurbs: {
        auto* nurbs = new opNurbCurve3d;
        curve = nurbs;
        FillNurbs(*nurbs, c);
        break;
    }
    case EKind::Polyline: break;
    }
    return curve;
}

// Tessellate passes the same object for one curve after another, so everything that differs
// between curves has to be set here; a property left out would carry over from the previous one.
void CIGESCurveSet::FillNurbs(opNurbCurve3d& nurbs, const Curve& c) const
{
    const double* p = m_params.data() + c.firstParam;
    const int hull = int(p[1]), knots = int(p[2]);
    nurbs.setClosed(p[0] != 0.0);
    nurbs.setControlHullSize(hull);
    nurbs.setKnotCount(knots);
    // With 8 knots and 4 control points, the knots are p[3] to p[10] and the control points p[11]
    // to p[26].
    const double* k = p + 3;
    for (int i = 0; i < knots; ++i)
        nurbs.setKnot(i, *k++);
    for (int i = 0; i < hull; ++i, k += 4)
        nurbs.setControlHull(i, opVec3(k[0], k[1], k[2]), k[3]);
    nurbs.setBeginT(c.begin);
    nurbs.setEndT(c.end);
}

// Builds a new node at each call and keeps no reference to it, so changes to the node do not reach
// the set. The index must be in range.
csRef<CIGESEntity> CIGESCurveSet::MakeEntity(int i) const
{
    const Curve& c = m_curves[size_t(i)];
    csRef<CIGESEntity> e = NewEntity(c.type, c.index);
    e->setName(m_fileName);
    e->m_dirLine = c.dirLine;
    e->m_form = c.form;
    e->m_matrixPointer = c.matrixPointer;
    e->m_lineWeight = c.lineWeight;
    e->m_colour = c.colour;
    e->m_lineFont = c.lineFont;
    e->m_status = c.status;
    e->m_statusSize = c.statusSize;
    e->m_label = c.label;
    e->m_labelSize = c.labelSize;
    const Placement& place = m_placements[size_t(c.placement)];
    e->m_scale = place.scale;
    e->setScale(csVec3f(place.scale, place.scale, place.scale));
    // Without a transformation the placement has a zero axis, which is no direction to rotate
    // about, so the node keeps its own rotation and translation.
    if (c.matrixPointer > 0) {
        e->setRotation(place.axis, place.angle);
        e->setTranslation(place.translation);
    }
    if (c.kind == EKind::Polyline) {
        const double* p = m_params.data() + c.firstParam;
        const size_t n = size_t(p[0]);
        auto& points = static_cast<CIGES106&>(*e).m_points;
        points.resize(n);
        for (size_t k = 0; k < n; ++k)
            points[k] = opVec3(p[1 + 3 * k], p[2 + 3 * k], p[3 + 3 * k]);
    } else {
        e->m_curve = MakeCurve(c);
    }
    // The curve or the path's points must be in place by now, as the children are made from them
    // and then tessellated. The segment count is that of the set's last finished tessellation, or
    // 100 before the first.
    e->AddCurves();
    e->DoTess(0.0, m_segments);
    e->SetApp(m_pShape->getAppearance());
    return e;
}

// --- tessellation -----------------------------------------------------------------------------------

uint32_t CIGESCurveSet::PointCount(const Curve& c, int segments) const
{
    // Tessellate sizes its arrays and sets each record's pointCount from this, so it must match
    // the points pushed there for each kind.
    switch (c.kind) {
    case EKind::Line: return 2;
    case EKind::Polyline: {
        const size_t n = size_t(m_params[c.firstParam]);
        // Each of the n - 1 lines has its own two ends, so inner points appear twice: 4 points
        // give 6. The test comes first because n is unsigned and 0 - 1 would wrap.
        return n >= 2 ? uint32_t(2 * (n - 1)) : 0;
    }
    default: return uint32_t(segments) + 1;
    }
}

void CIGESCurveSet::EndRead(int segments, CCadReadProgress* progress)
{
    // If this throws, the path and the marks are still set, so AbortRead can take the read back.
    Tessellate(m_readFirst, segments, progress);
    m_readPlaced.clear();
    m_readPath.clear();
}

void CIGESCurveSet::DoTess(double, int segments)
{
    // The tolerance is ignored, and without a progress object the work cannot be cancelled.
    Tessellate(0, segments, nullptr);
}

void CIGESCurveSet::Tessellate(size_t first, int segments, CCadReadProgress* progress)
{
    // At least one segment, since the parameter steps below divide by this number.
    segments = std::max(segments, 1);
    csPointArray& points = m_pPoints->points();
    csLengthArray& lengths = m_pLines->primLengths();
    // The curves before `first` keep their points; the rest are made again.
    size_t base = 0, strips = 0;
    // The kept curves end where the last of them ends: first point 200 with 101 points gives base
    // 301. All present strips are kept, as the new curves have none yet.
    if (first > 0 && first <= m_curves.size()) {
        const Curve& last = m_curves[first - 1];
        base = size_t(last.firstPoint) + last.pointCount;
        strips = lengths.size();
        if (base > points.size())
            base = points.size();
    }
    // Counted first, so that the arrays are made once at their size.
    size_t total = base, newStrips = 0;
    // At 100 segments a line, a circle and a path of 4 points come to 2 + 101 + 6 = 109 points in
    // 1 + 1 + 3 = 5 strips.
    for (size_t i = first; i < m_curves.size(); ++i) {
        const Curve& c = m_curves[i];
        const uint32_t n = PointCount(c, segments);
        total += n;
        newStrips += c.kind == EKind::Polyline ? n / 2 : (n > 0 ? 1 : 0);
    }
    // Checked before the arrays are touched, so a refused segment count leaves the earlier points
    // as they were. Within this limit each firstPoint fits its 32 bits and each point number fits
    // CurveAt's int.
    if (total > size_t(INT_MAX)) {
        const QString what = QStringLiteral("the curves would need %1 points at %2 segments, more than can be drawn")
                                 .arg(qulonglong(total)).arg(segments);
        // The path is set only while a file is being read, so it tells which exception fits.
        if (!m_readPath.isEmpty())
            throw CZoFileException(m_readPath, 0, what);
        throw CZoException(0, CZoException::geometryFailed, what);
    }
    points.resize(base);
    lengths.resize(strips);
    if (first == 0) {
        // Fresh arrays of the exact size rather than the old ones' room.
        csPointArray().swap(points);
        csLengthArray().swap(lengths);
    }
    ZoReserveLarge(points, total);
    ZoReserveLarge(lengths, strips + newStrips);

    csMatrix4f matrix;
    // No placement has index -1, so the first curve builds its matrix; after that it is rebuilt
    // only when the placement changes from one curve to the next.
    int matrixOf = -1;
    opNurbCurve3d nurbs;
    // A curve's parameters and its points before placing, evaluated together (made at the
    // first curve that needs them).
    std::vector<double> ts;
    std::vector<opVec3> at;
    for (size_t i = first; i < m_curves.size(); ++i) {
        // Looks at the first curve, then at the 4096th after it, and so on, before the curve's
        // record is changed.
        if (progress && (i - first) % kCheckEvery == 0)
            progress->Check();
        Curve& c = m_curves[i];
        if (c.placement != matrixOf) {
            matrix = PlacementMatrix(m_placements[size_t(c.placement)]);
            matrixOf = c.placement;
        }
        const uint32_t n = PointCount(c, segments);
        // Set even for a curve without points, so that firstPoint keeps ascending for the search
        // in CurveAt.
        c.firstPoint = uint32_t(points.size());
        c.pointCount = n;
        if (n == 0)
            continue;
        const double* p = m_params.data() + c.firstParam;
        switch (c.kind) {
        case EKind::Line:
            // As opLine3d draws itself: its two ends, the second reached from the first.
            points.push_back(Place(matrix, LinePoint(p, p + 3, 0.0)));
            points.push_back(Place(matrix, LinePoint(p, p + 3, 1.0)));
            lengths.push_back(2);
            break;
        case EKind::Polyline:
            // One line per pair of consecutive points, each drawn as its own strip.
            for (uint32_t k = 0; k < n / 2; ++k) {
                // Point k starts at p[1 + 3k] and its successor three numbers on: a path A, B, C
                // gives the strips A-B and B-C.
                const double* a = p + 1 + 3 * k;
                points.push_back(Place(matrix, LinePoint(a, a + 3, 0.0)));
                points.push_back(Place(matrix, LinePoint(a, a + 3, 1.0)));
                lengths.push_back(2);
            }
            break;
        case EKind::Circle: {
            // As opCircle3d evaluates itself, without making one for every arc.
            const double t0 = c.begin, t1 = c.end;
            for (int k = 0; k <= segments; ++k) {
                // The last step takes t1 itself, so rounding cannot leave the arc short of its
                // end. From 0 to 2 in 4 segments the parameters are 0, 0.5, 1, 1.5 and 2.
                const double t = k == segments ? t1 : t0 + (t1 - t0) * double(k) / double(segments);
                points.push_back(Place(matrix, opVec3(p[1] + p[0] * std::cos(t), p[2] + p[0] * std::sin(t), p[3])));
            }
            lengths.push_back(segments + 1);
            break;
        }
        default: {
            // One rational B-spline is filled again for each (its arrays keep their room); the
            // rarer kinds are made each time.
            csRef<opCurve3d> made;
            // The pointer borrows either the shared object or the one held by made, which has to
            // live until the points are evaluated.
            const opCurve3d* curve = &nurbs;
            if (c.kind == EKind::Nurbs) {
                FillNurbs(nurbs, c);
            } else {
                made = MakeCurve(c);
                curve = made.get();
            }
            const double t0 = curve->getBeginT(), t1 = curve->getEndT();
            ts.resize(size_t(segments) + 1);
            at.resize(size_t(segments) + 1);
            for (int k = 0; k <= segments; ++k)
                ts[size_t(k)] = k == segments ? t1 : t0 + (t1 - t0) * double(k) / double(segments);
            if (c.kind == EKind::Nurbs) {
                nurbs.evalPts(ts.data(), segments + 1, at.data());
            } else {
                opVec3 last;
                for (int k = 0; k <= segments; ++k) {
                    curve->evalPt(ts[size_t(k)], last);
                    at[size_t(k)] = last;
                }
            }
            // The evaluated points are in file units; the matrix brings them to metres in the
            // scene.
            for (const opVec3& q : at)
                points.push_back(Place(matrix, q));
            lengths.push_back(segments + 1);
            break;
        }
        }
    }
    // Stored only once all curves are done, and after the lower limit was applied: a request for 0
    // segments is kept as 1.
    m_segments = segments;
    // The count is brought in line with the lengths before the line set is told of the change, so
    // that it finds points, lengths and count in agreement.
    m_pLines->setPrimCount(int(lengths.size()));
    m_pLines->pointsChanged();
}
