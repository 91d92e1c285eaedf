// The drawn curves of an IGES root as records in contiguous arrays: per curve its entity's
// directory fields, its kind and parameter range, where its numbers lie in one parameter array
// and where its tessellated points lie in one line set. The set is the one node of the root's
// geometry group; it draws every curve through one shape, so a file of hundreds of thousands
// of curves costs a few arrays instead of several scene objects per curve. An entity node with
// its curve as a child is made on request, for code that looks at one curve.
#pragma once

#include "zo3dgl/CZo3DCAD.h"

#include <array>
#include <span>
#include <unordered_map>
#include <vector>

class CCadReadProgress;
class CIGESEntity;
class csCoordSet3f;
class csLineStripSet;
class csShape;
class opCurve3d;
class opNurbCurve3d;

class CIGESCurveSet : public CZo3DCADEntity {
public:
    /// The parametric curve a record describes.
    enum class EKind : uint8_t { Line, Circle, Ellipse, Hyperbola, Parabola, Spline, Nurbs, Polyline };

    /// Where a curve lies in the scene: metres per file unit, then the transformation entity's
    /// rotation and translation (metres), as the entity node carries them.
    struct Placement {
        float scale = 1.0f;
        csVec3f axis{0.0f, 0.0f, 0.0f};
        float angle = 0.0f;
        csVec3f translation;
    };

    /// One drawn entity.
    struct Curve {
        int32_t index = 0;         ///< 0-based directory index of the entry's first line
        int32_t dirLine = 0;       ///< the entry's first line in the file
        int32_t type = 0;          ///< 100, 104, 106, 110, 112 or 126
        int32_t form = 0;
        int32_t matrixPointer = 0;
        int32_t lineWeight = 0;
        int32_t colour = 0;
        int32_t placement = 0;     ///< in the placements
        uint32_t firstParam = 0;   ///< the kind's numbers in the parameter array
        uint32_t firstPoint = 0;   ///< the tessellated points in the line set
        uint32_t pointCount = 0;   ///< 0 for a path of fewer than two points
        double begin = 0.0, end = 1.0; ///< the parameter range
        std::array<char, 8> status{};
        std::array<char, 8> label{};
        uint8_t statusSize = 0;
        uint8_t labelSize = 0;
        int8_t lineFont = 0;
        EKind kind = EKind::Line;
        uint8_t orientation = 0;   ///< of a hyperbola or parabola
    };

    CIGESCurveSet();
    ~CIGESCurveSet() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    int GetCurveCount() const { return int(m_curves.size()); }
    const Curve& GetCurve(int i) const { return m_curves[size_t(i)]; }
    const Placement& GetPlacement(int i) const { return m_placements[size_t(i)]; }
    /// The curve's tessellated points as drawn (metres, placed); empty for a path of fewer than
    /// two points.
    std::span<const csVec3f> GetPoints(int i) const;
    /// The curve whose drawn points hold point `point` of the line set; -1 when none does.
    int CurveAt(int point) const;
    /// The curve as the entity node it was read from: directory fields, name, scale and
    /// transformation, its curve (or a 106 path's lines) as children, tessellated as the set is.
    csRef<CIGESEntity> MakeEntity(int i) const;

    /// The one shape that draws every curve, and its line set (one line strip per curve, and
    /// per line of a 106 path).
    csShape* GetShape() const { return m_pShape; }
    csLineStripSet* GetLines() const { return m_pLines; }

    /// Tessellates every curve again with `segments` segments (a line keeps one).
    void DoTess(double tolerance, int segments) override;

    // Filled by the reader, one read at a time.
    /// Starts a read of the file at `path` (named in messages), whose global section names it
    /// `fileName` and whose curves are `scale` metres per file unit.
    void BeginRead(const QString& path, const QString& fileName, float scale);
    /// Keeps the entity's directory fields, placement and the curve it read; an exception when
    /// the arrays would outgrow their 32-bit positions.
    void Add(const CIGESEntity& entity);
    /// Room for the records of `entities` more entities whose parameter section has `lines`
    /// lines (what is never filled is never touched).
    void Reserve(size_t entities, size_t lines);
    /// Forgets what the read added (it failed or was cancelled): the set is as before it.
    void AbortRead();
    /// Tessellates the curves added since BeginRead with `segments` segments; the progress's
    /// Cancel is looked at now and then.
    void EndRead(int segments, CCadReadProgress* progress);

private:
    void Tessellate(size_t first, int segments, CCadReadProgress* progress);
    /// The parametric curve of a record, in file units (null for a path).
    csRef<opCurve3d> MakeCurve(const Curve& c) const;
    void FillNurbs(opNurbCurve3d& nurbs, const Curve& c) const;
    uint32_t PointCount(const Curve& c, int segments) const;
    void Push(double v) { m_params.push_back(v); }

    csShape* m_pShape;
    csLineStripSet* m_pLines;
    csCoordSet3f* m_pPoints;
    std::vector<Curve> m_curves;
    std::vector<double> m_params;
    std::vector<Placement> m_placements;
    QString m_fileName;
    int m_segments = 100;
    // While a file is read: the file, where the set stood before it (to take the read back), its
    // placement without transformation and the placements of the transformation entities met,
    // by their directory pointer.
    QString m_readPath;
    size_t m_readFirst = 0, m_readParams = 0, m_readPlacements = 0, m_readPoints = 0, m_readStrips = 0;
    int m_readPlain = 0;
    std::unordered_map<int, int> m_readPlaced;
};
