// Geometry operations of the 3D model library on scene vectors and point sets: unit factors,
// polygon normals and per-point normals, ear-clipping triangulation, areas, lengths and volumes,
// mirror planes, colour packing and the segment / plane / triangle tests behind ray crossing
// counts. All static; intermediate sums in double precision.
#pragma once

#include "zo3dgl/ZoTypes.h"

#include "opvex/csGeometry.h"

#include <vector>

using csVec3fArray = std::vector<csVec3f>;

/// Unit code of a model or CAD file, numbered as the IGES units flag.
enum EZoModelUnits {
    ZO_UNIT_INCH = 1,
    ZO_UNIT_MILLIMETER = 2,
    ZO_UNIT_NAMED = 3,
    ZO_UNIT_FOOT = 4,
    ZO_UNIT_MILE = 5,
    ZO_UNIT_METER = 6,
    ZO_UNIT_KILOMETER = 7,
    ZO_UNIT_MIL = 8,
    ZO_UNIT_MICRON = 9,
    ZO_UNIT_CENTIMETER = 10,
    ZO_UNIT_MICROINCH = 11,
};

/// A mirror plane through the origin and the side kept.
enum EZoMirrorSymmetry {
    ZO_SYM_NONE = 0,
    ZO_SYM_XY_POSITIVE = 1, ///< plane z = 0, positive side
    ZO_SYM_YZ_POSITIVE = 2, ///< plane x = 0
    ZO_SYM_ZX_POSITIVE = 3, ///< plane y = 0
    ZO_SYM_XY_NEGATIVE = 4,
    ZO_SYM_YZ_NEGATIVE = 5,
    ZO_SYM_ZX_NEGATIVE = 6,
};

/// Result of a side test.
enum EZoSide {
    ZO_SIDE_INVALID = 0, ///< no valid plane
    ZO_SIDE_OTHER = 1,   ///< all points on the other side
    ZO_SIDE_THIS = 2,    ///< all points on this side
    ZO_SIDE_BOTH = 3,    ///< both sides, or all on the plane
};

class CZo3DMath {
public:
    /// Result of the segment, plane and triangle tests.
    enum IntersectionCode {
        DEGENERATE = -1,
        NONE = 0,
        INSIDE = 1,
        VERTEX = 2,
        EDGE = 3,
        IN_PLANE = 4,
        FIRST_END = 5,
        SECOND_END = 6,
        CROSSES = 7,
    };
    /// Tolerance of the sign tests and of point equality: the single-precision epsilon.
    static constexpr double kEpsilon = 1.1920929e-07;

    /// Metres that one model unit stands for when the file's model scale is `scale`; a zero
    /// scale counts as 1.
    static double GetScaleInMeter(int units, double scale);

    /// Unit normal of a point chain: the normalised sum of the cross products of consecutive
    /// triples (no wrap-around).
    static void CalcNormal(const csCoordSet3f& points, csVec3f& out);
    /// (b - a) x (c - b), not normalised.
    static void CalcNormal(const csVec3f& a, const csVec3f& b, const csVec3f& c, csVec3f& out);
    /// Ear clipping of a chain (a closed chain repeats its first point last); appends the
    /// triangles, three points each. True when the last pass cut a corner and three or fewer
    /// positions remain.
    static bool Triangulate(const csCoordSet3f& points, const csVec3f& normal, csVec3fArray& triangles);
    /// Per-point normals of a triangle list, averaged over points that coincide within 0.001.
    /// `normals` must hold as many entries as `triangles`.
    static void SetNorms(const csCoordSet3f& triangles, csNormalSet3f& normals);
    static double CalcArea(const csCoordSet3f& triangles);
    /// Length of an open polyline.
    static double CalcLength(const csCoordSet3f& points);
    static void GetXformPoints(csVec3f* points, int count, const csMatrix4f& matrix);
    /// The point seen from the ray's start at the smallest angle to its direction (only points
    /// in front count; ties keep the earlier); false with index -1 when none.
    static bool GetNearPoint(const csSeg& ray, const csVec3f* points, int count, int& index);
    /// Mirrors the point in a valid plane unless it lies within 0.005 of it.
    static bool GetSymPoint(csVec3f& point, int plane);
    static int WhichSide(const csCoordSet3f& points, int plane);
    /// r | g << 8 | b << 16 of the colour times 255.
    static DWORD Vec2Color(const csVec3f& colour);
    static void Color2Vec(DWORD colour, csVec3f& out);
    static double CalcTetrahedronVolume(const csVec3f triangle[3], const csVec3f& apex);
    /// Volume enclosed by a closed triangle surface, whatever the triangles' winding.
    static double CalcVolume(const csVec3fArray& triangles);
    static int SegPlaneInt(const csVec3f triangle[3], const csVec3f& q, const csVec3f& r, csVec3f& point, int& dropAxis);
    static int InTri2D(const csVec2f triangle[3], const csVec2f& point);
    static int InTri3D(const csVec3f triangle[3], int dropAxis, const csVec3f& point);
    static int SegTriCross(const csVec3f triangle[3], const csVec3f& q, const csVec3f& r);
    /// Distinct points where segment p0-p1 crosses the triangles, leaving out the triangle that
    /// starts at list index `skipIndex`.
    static int FindIntersections(int skipIndex, const csVec3fArray& triangles, const csVec3f& p0, const csVec3f& p1);
    /// a, b, c, d of the plane through the first three points; false for fewer than three.
    static bool GetPlaneEquation(const csCoordSet3f& points, double abcd[4]);
    static double CalcPoint2PlaneDistance(const csVec3f& point, const double abcd[4]);
};
