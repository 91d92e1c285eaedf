// The entities of an IGES file that become curves: the directory entry's fields and placement
// (unit scale and transformation entity) in the base, and one class per entity type that reads
// its parameter record into a parametric curve: circular arc (100), conic arc (104), copious
// data as a polyline (106), line (110), parametric spline (112), rational B-spline (126).
// Reading an entity only parses it: the reader keeps what it read as a record of the root's
// curve set (CIGESCurveSet), and an entity node with its curves as children is made again from
// that record only when someone asks for one.
#pragma once

#include "zo3dgl/CIGESRoot.h"

#include <array>
#include <string>
#include <vector>

class opCurve3d;
class opNurbCurve3d;

/// What an entity reads its parameters with.
struct CIGESContext {
    const CIGESLines& directory;
    const CIGESLines& parameters;
    const CIGESDelimiters& delimiters;
    int units;
    double modelScale;
    const QString& path;
    /// Where a record of several lines is joined (one buffer for the whole file; a record is
    /// read to its end before the next is asked for).
    std::string& joined;
};

/// The numbers of one parameter record, read in turn. A parameter that is no number, or one
/// asked for past the record's end, raises CZoFileException at the entity's directory line.
class CIGESRecord {
public:
    /// Neither the text nor the path is copied: both must outlive the record.
    CIGESRecord(std::string_view text, const CIGESDelimiters& d, const QString& path, int line, int type);
    double Real();
    int Int();
    /// Parameters not read yet (counted when asked: records are read far more often than this).
    long long Remaining() const;
    /// Raises unless `count` more parameters are there.
    void Require(long long count, const char* what) const;
    [[noreturn]] void Fail(const QString& what) const;

private:
    std::string_view Next();
    double SlowReal();

    const char* m_pos;
    const char* m_end;
    char m_param;
    char m_record;
    bool m_ended; // the record delimiter or the text's end was passed
    const QString* m_path;
    int m_line;
    int m_type;
    int m_index = -1; // of the last parameter read: the type is 0, the first after it 1, as the standard counts
};

class CIGESEntity : public CZo3DCADEntity {
    friend class CIGESCurveSet;

public:
    CIGESEntity(int type, int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// A directory field (8 columns, 1-based field number) read as a whole number; blank is 0.
    /// False when it is no whole number of 32 bits.
    static bool DirectoryField(std::string_view line, int field, int& out);
    /// Takes the directory entry's fields; false for another type, an entity that is not
    /// geometry (use flag) or a line font other than solid (0 or 1).
    virtual bool ReadEntity(std::string_view line1, std::string_view line2);
    /// Places the entity (unit scale, transformation entity) and reads its curve; false when the
    /// entity cannot be drawn (silently passed over), an exception when the file is broken.
    virtual bool ReadParams(const CIGESContext& context);
    /// Names the curve(s) read after the entity ("<name> (IGES<kind>)") and adds them as
    /// children, to be drawn or looked at as a node of their own.
    virtual void AddCurves();
    /// The curve read (null before, and for the polyline, whose lines are made by AddCurves).
    opCurve3d* GetCurve() const { return m_curve; }

    int GetType() const { return m_type; }
    int GetLinePattern() const { return m_lineFont; }
    int GetMatrixPointer() const { return m_matrixPointer; }
    int GetLineWeight() const { return m_lineWeight; }
    int GetColor() const { return m_colour; }
    int GetForm() const { return m_form; }
    QString GetLabel() const { return QString::fromLatin1(m_label.data(), qsizetype(m_labelSize)); }
    int GetBlankStatus() const;
    int GetUseFlag() const;
    float GetScale() const { return m_scale; }
    int GetDirectoryLine() const { return m_dirLine; }
    void SetDirectoryLine(int line) { m_dirLine = line; }
    /// Makes the entity ready to read the entry at another directory index (a reader reads a
    /// file's entities of its type one after another): no curve, no transformation.
    void Restart(int index);

protected:
    /// The entity's parameter record after its type.
    CIGESRecord GetParamString(const CIGESContext& context) const;
    /// Names the curve after the entity and adds it.
    void AddCurve(opCurve3d* curve);
    /// The kind in the curves' names: "IGES100", "IGES104-1" and so on.
    const char* KindName() const;

    int m_index;
    int m_type;
    int m_lineFont = 0;
    int m_matrixPointer = 0;
    int m_lineWeight = 0;
    int m_colour = 0;
    int m_form = 0;
    int m_paramPointer = 0;
    int m_paramLines = 0;
    // The directory's status and label fields as they stand (held in place: a file has hundreds
    // of thousands of entities).
    std::array<char, 8> m_status{};
    std::array<char, 8> m_label{};
    uint8_t m_statusSize = 0;
    uint8_t m_labelSize = 0;
    float m_scale = 1.0f;
    int m_dirLine = 0;
    csRef<opCurve3d> m_curve; // the curve read, null until read

private:
    void ReadTransform(const CIGESContext& context);
};

/// Circular arc: a circle about the centre, from start to end counter-clockwise (whole when they
/// meet).
class CIGES100 : public CIGESEntity {
public:
    explicit CIGES100(int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    bool ReadParams(const CIGESContext& context) override;

protected:
    bool SetParams(const opVec3& centre, const opVec3& start, const opVec3& end);
};

/// Conic arc in standard position: ellipse (form 1), hyperbola (2), parabola (3).
class CIGES104 : public CIGESEntity {
public:
    explicit CIGES104(int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    bool ReadParams(const CIGESContext& context) override;

protected:
    bool MakeEllipse(const double c[6], const opVec3& start, const opVec3& end);
    bool MakeHyperbola(const double c[6], const opVec3& start, const opVec3& end);
    bool MakeParabola(const double c[6], const opVec3& start, const opVec3& end);
};

/// Copious data of the linear-path forms (11, 12, 13) as a polyline of lines.
class CIGES106 : public CIGESEntity {
public:
    explicit CIGES106(int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    bool ReadEntity(std::string_view line1, std::string_view line2) override;
    bool ReadParams(const CIGESContext& context) override;
    /// One line per pair of consecutive points.
    void AddCurves() override;
    /// The points of the path, in file units.
    const std::vector<opVec3>& GetPoints() const { return m_points; }

private:
    friend class CIGESCurveSet;
    std::vector<opVec3> m_points;
};

class CIGES110 : public CIGESEntity {
public:
    explicit CIGES110(int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    bool ReadParams(const CIGESContext& context) override;
};

/// Parametric spline of cubic segments.
class CIGES112 : public CIGESEntity {
public:
    explicit CIGES112(int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    bool ReadParams(const CIGESContext& context) override;
};

/// Rational B-spline curve, weights included (so arcs and conics given this way are exact).
class CIGES126 : public CIGESEntity {
public:
    explicit CIGES126(int index);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }
    bool ReadEntity(std::string_view line1, std::string_view line2) override;
    bool ReadParams(const CIGESContext& context) override;

protected:
    bool CreateCurve(int k, int m, bool closed, CIGESRecord& record);
};
