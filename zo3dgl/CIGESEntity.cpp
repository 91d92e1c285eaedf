/*
 * Turns a directory entry's two fixed-column lines and its parameter record into a parametric
 * curve placed under an entity node. ReadEntity has to succeed first, since it stores the
 * pointers, line count and form that ReadParams works from. The base ReadParams sets the scale and
 * applies the transformation. The derived one then walks a CIGESRecord through the parameters in
 * file order and leaves its result in m_curve, or in m_points for the polyline. AddCurves names
 * that result and hangs it below the node. Passing over an entity is reported by false, a broken
 * record by CZoFileException.
 */
#include "zo3dgl/CIGESEntity.h"

#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/NastranFields.h"

#include "opvex/opPCurve3d.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
/// How far, relative to the largest knot, a B-spline's knot may fall below the one before it
/// and still be read as equal to it: far above a double's rounding, far below any true step.
constexpr double kKnotSlack = 1e-9;

} // namespace

bool CIGESEntity::DirectoryField(std::string_view line, int field, int& out)
{
    // Fields are eight columns wide and counted from 1, so field 4 starts at column 1 + 3 * 8 =
    // 25. On failure `out` keeps its old value.
    long long v = 0;
    if (!NastranField::ParseInt(NastranField::Columns(line, 1 + (field - 1) * 8, 8), v))
        return false;
    out = int(v);
    return true;
}

// --- record ---------------------------------------------------------------------------------------

CIGESRecord::CIGESRecord(std::string_view text, const CIGESDelimiters& d, const QString& path, int line, int type)
    : m_pos(text.data()), m_end(text.data() + text.size()), m_param(d.param), m_record(d.record), m_ended(text.empty()),
      m_path(&path), m_line(line), m_type(type)
{
}

long long CIGESRecord::Remaining() const
{
    // Text may follow the record delimiter, so the flag and not the position decides whether
    // anything is left.
    if (m_ended)
        return 0;
    // There is one parameter more than there are delimiters ahead: with "2,3;" still unread the
    // count is 2. A delimiter directly before the end counts an empty last parameter, which can
    // still be read.
    long long count = 1;
    for (const char* p = m_pos; p < m_end && *p != m_record; ++p)
        count += *p == m_param;
    return count;
}

void CIGESRecord::Fail(const QString& what) const
{
    throw CZoFileException(*m_path, m_line, QStringLiteral("entity %1: %2").arg(m_type).arg(what));
}

void CIGESRecord::Require(long long count, const char* what) const
{
    // Callers pass the count as long long so that a huge number from the file cannot wrap, and
    // call this before they allocate.
    if (count < 0 || count > Remaining())
        Fail(QStringLiteral("the record is too short for its %1").arg(QLatin1String(what)));
}

std::string_view CIGESRecord::Next()
{
    // Returns the text up to the next delimiter and steps over it. Two delimiters in a row give an
    // empty field. Stopping at the record delimiter or at the text's end sets m_ended, so the
    // field just returned is the last one.
    const char* b = m_pos;
    while (m_pos < m_end && *m_pos != m_param && *m_pos != m_record)
        ++m_pos;
    std::string_view field(b, size_t(m_pos - b));
    if (m_pos >= m_end || *m_pos == m_record)
        m_ended = true;
    if (m_pos < m_end)
        ++m_pos;
    return field;
}

namespace {
/// Reads the common parameter, a plain decimal between blanks ("-12.5", " 1.25D-3 ") ending at a
/// delimiter or the text's end, in one pass where it stands: at most 19 significant digits whose
/// mantissa and power of ten are exact doubles, so one multiplication or division of them is
/// correctly rounded, the double NastranField::ParseReal gives for it. False for every other
/// parameter (blank, signs in other places, too many digits, other characters), which the full
/// way reads; `at` is then unchanged.
bool PlainDecimal(const char*& at, const char* end, char param, char record, double& out)
{
    // Works on a copy of the position; `at` moves only at the very end, so SlowReal can start the
    // same field afresh after any false.
    const char* p = at;
    while (p < end && *p == ' ')
        ++p;
    const char* const first = p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    // The digits gather into one integer and `scale` holds the power of ten: " 1.25D-3 " gives
    // mantissa 125 and scale -2, then -5 with the exponent, which is 0.00125. Nineteen digits are
    // the limit because 9999999999999999999 still fits 64 bits, while twenty digits may not.
    uint64_t mantissa = 0;
    int significant = 0, scale = 0;
    bool anyDigit = false, point = false;
    for (; p < end; ++p) {
        // Characters below '0' wrap round to large unsigned values, so the single comparison with
        // 9 rejects them as well.
        const unsigned digit = unsigned(*p) - unsigned('0');
        if (digit <= 9) {
            anyDigit = true;
            // Leading zeros use up none of the 19 digits, but those after the point still move the
            // scale: 0.05 ends as mantissa 5 with scale -2.
            if (mantissa == 0 && digit == 0) {
                scale -= point; // a leading zero after the point
                continue;
            }
            if (++significant > 19)
                return false;
            mantissa = mantissa * 10 + digit;
            scale -= point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
        ++p;
        const bool minus = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        const char* const digits = p;
        int exponent = 0;
        for (; p < end && unsigned(*p) - unsigned('0') <= 9; ++p) {
            // Tested before the multiplication, so the exponent never passes 10009 and cannot
            // overflow, however many digits follow.
            if (exponent > 1000)
                return false;
            exponent = exponent * 10 + (*p - '0');
        }
        // An exponent letter without digits is no plain decimal; the full parser decides about it.
        if (p == digits)
            return false;
        scale += minus ? -exponent : exponent;
    }
    if (p - first > 63)
        return false;
    while (p < end && *p == ' ')
        ++p;
    // After the blanks only a delimiter or the end may follow, so a field such as "1 2" is refused
    // here instead of being cut to 1.
    if (p < end && *p != param && *p != record)
        return false;
    if (!NastranField::ExactDecimal(mantissa, scale, negative, out))
        return false;
    at = p;
    return true;
}
} // namespace

double CIGESRecord::Real()
{
    // Counted before the checks, so that an error names the parameter that was asked for,
    // including one beyond the record's end.
    ++m_index;
    if (m_ended)
        Fail(QStringLiteral("the record ends before parameter %1").arg(m_index));
    double v = 0.0;
    if (PlainDecimal(m_pos, m_end, m_param, m_record, v)) {
        // The same bookkeeping as in Next(): note whether the record ends here, then step over the
        // delimiter. The flag has to be set first, while m_pos still stands on the delimiter.
        if (m_pos >= m_end || *m_pos == m_record)
            m_ended = true;
        if (m_pos < m_end)
            ++m_pos;
        return v;
    }
    return SlowReal();
}

double CIGESRecord::SlowReal()
{
    const std::string_view field = Next();
    double v = 0.0;
    // The finite test leaves out blank fields, for which ParseReal's answer alone counts. Text
    // that parses to infinity or NaN is an error like any other bad number. The message quotes at
    // most 40 characters of the field.
    if (!NastranField::ParseReal(field, v) || (!NastranField::Trim(field).empty() && !std::isfinite(v)))
        Fail(QStringLiteral("parameter %1 (\"%2\") is not a number")
                 .arg(m_index)
                 .arg(QString::fromLatin1(field.data(), qsizetype(std::min<size_t>(field.size(), 40))).trimmed()));
    return v;
}

int CIGESRecord::Int()
{
    const double v = Real();
    // Whole numbers go through Real(), so "5." and "5.0" are accepted as 5. The range is tested
    // before the cast, which would be undefined for a larger value; the negated comparison also
    // catches NaN. The bound is strict on both sides, so -2147483648 is refused too.
    if (!(std::fabs(v) < 2147483648.0) || v != std::floor(v))
        Fail(QStringLiteral("parameter %1 is not a whole number").arg(m_index));
    return int(v);
}

// --- entity ---------------------------------------------------------------------------------------

const csType* CIGESEntity::getClassType()
{
    // Built on the first call and kept, so the same address is returned each time. The base's type
    // is an argument, so it exists before this one.
    static const csType type("CIGESEntity", CZo3DCADEntity::getClassType());
    return &type;
}

CIGESEntity::CIGESEntity(int type, int index)
    : m_index(index), m_type(type)
{
}

void CIGESEntity::Restart(int index)
{
    m_index = index;
    m_curve = nullptr;
    // Rotation and translation are put back only if the previous entry named a transformation, so
    // the test must come before the pointer is cleared. The scale needs no reset because
    // ReadParams sets it again. The other directory fields are overwritten by the next successful
    // ReadEntity.
    if (m_matrixPointer > 0) {
        setRotation(csVec3f(0.0f, 0.0f, 0.0f), 0.0f);
        setTranslation(csVec3f());
    }
    m_matrixPointer = 0;
}

bool CIGESEntity::ReadEntity(std::string_view line1, std::string_view line2)
{
    int type = 0;
    // A false return here or further down can leave the fields partly filled, so the entity must
    // not go on to ReadParams after it.
    if (!DirectoryField(line1, 1, type) || type != m_type)
        return false;
    // Stored before the use flag is asked for, since GetUseFlag reads m_status. The size is kept
    // because a short line may yield fewer than eight characters.
    const std::string_view status = NastranField::Columns(line1, 65, 8);
    std::copy(status.begin(), status.end(), m_status.begin());
    m_statusSize = uint8_t(status.size());
    if (GetUseFlag() != 0)
        return false; // only geometry is drawn
    if (!DirectoryField(line1, 4, m_lineFont) || (m_lineFont != 0 && m_lineFont != 1))
        return false;
    if (!DirectoryField(line1, 2, m_paramPointer) || !DirectoryField(line1, 7, m_matrixPointer)
        || !DirectoryField(line2, 2, m_lineWeight) || !DirectoryField(line2, 3, m_colour)
        || !DirectoryField(line2, 4, m_paramLines) || !DirectoryField(line2, 5, m_form))
        return false;
    const std::string_view label = NastranField::Columns(line2, 57, 8);
    std::copy(label.begin(), label.end(), m_label.begin());
    m_labelSize = uint8_t(label.size());
    return true;
}

namespace {
/// Two columns of the status field as a number; 0 when blank or no number.
int StatusPart(const std::array<char, 8>& status, size_t size, size_t first)
{
    // `first` counts from 0 within the status field. The use flag at 4 is therefore the third
    // pair: "00010500" gives "05", a use flag of 5, and ReadEntity passes that entity over.
    if (first >= size)
        return 0;
    long long v = 0;
    const std::string_view part(status.data() + first, std::min<size_t>(2, size - first));
    return NastranField::ParseInt(part, v) ? int(v) : 0;
}
} // namespace

int CIGESEntity::GetBlankStatus() const
{
    return StatusPart(m_status, m_statusSize, 0);
}

int CIGESEntity::GetUseFlag() const
{
    return StatusPart(m_status, m_statusSize, 4);
}

CIGESRecord CIGESEntity::GetParamString(const CIGESContext& c) const
{
    const long long first = m_paramPointer, count = m_paramLines;
    if (first < 1 || count < 1 || first + count - 1 > (long long)c.parameters.size())
        throw CZoFileException(c.path, m_dirLine,
                               QStringLiteral("entity %1: its parameters (lines %2 to %3) lie outside the parameter section")
                                   .arg(m_type).arg(first).arg(first + count - 1));
    auto trimmed = [](std::string_view line) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        return line;
    };
    std::string_view text;
    if (count == 1) {
        // Most records fit one line: read where it stands in the file.
        text = trimmed(c.parameters[size_t(first - 1)].text);
    } else {
        // Lines are joined with nothing between them, so a parameter carried over a line end is
        // read as one. The buffer is shared: the next record of several lines overwrites it and
        // invalidates a CIGESRecord still pointing there. The transformation's record is therefore
        // read to its end before the entity asks for its own.
        c.joined.clear();
        for (long long i = first - 1; i < first + count - 1; ++i)
            c.joined.append(trimmed(c.parameters[size_t(i)].text));
        text = c.joined;
    }
    CIGESRecord record(text, c.delimiters, c.path, m_dirLine, m_type);
    // Reading the type checks that the pointer led to the right record and moves the cursor to
    // parameter 1, which is where the callers begin.
    if (record.Int() != m_type)
        record.Fail(QStringLiteral("its parameter record belongs to another entity"));
    return record;
}

void CIGESEntity::ReadTransform(const CIGESContext& c)
{
    // The transformation entity: two directory lines at the pointer, both of type 124.
    const long long p = m_matrixPointer;
    auto fail = [&](const QString& what) {
        throw CZoFileException(c.path, m_dirLine, QStringLiteral("entity %1: its transformation %2").arg(m_type).arg(what));
    };
    // An entry takes two lines and starts on an odd one: pointer 7 means indexes 6 and 7. An even
    // pointer would land on the second line of some entry. The caller has made sure that p is
    // positive.
    if (p % 2 == 0 || p + 1 > (long long)c.directory.size())
        fail(QStringLiteral("pointer %1 is no directory entry").arg(p));
    const std::string_view line1 = c.directory[size_t(p - 1)].text, line2 = c.directory[size_t(p)].text;
    int type1 = 0, type2 = 0, pointer = 0, lines = 0;
    if (!DirectoryField(line1, 1, type1) || !DirectoryField(line2, 1, type2) || type1 != 124 || type2 != 124)
        fail(QStringLiteral("pointer %1 names no transformation entity").arg(p));
    if (!DirectoryField(line1, 2, pointer) || !DirectoryField(line2, 4, lines))
        fail(QStringLiteral("entry is broken"));
    // A temporary entity borrows GetParamString for its range check and type check. It carries the
    // transformation's own directory line, so errors in that record point there and not at the
    // entity using it.
    CIGESEntity transform(124, int(p - 1));
    transform.m_paramPointer = pointer;
    transform.m_paramLines = lines;
    transform.m_dirLine = c.directory[size_t(p - 1)].fileLine;
    CIGESRecord record = transform.GetParamString(c);
    double r[3][3], t[3];
    // The twelve numbers come row by row, three of the rotation followed by that row's
    // translation.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            r[row][col] = record.Real();
        t[row] = record.Real();
    }
    // Row vectors: the matrix holds R transposed.
    csMatrix4f m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.m[col][row] = float(r[row][col]);
    csVec3f axis;
    float angle = 0.0f;
    m.getRotation(axis, angle);
    setRotation(axis, angle);
    // The translation is in file units and is set separately from the node's scale, so it is
    // multiplied by the same factor: 25 units at a scale of 0.001 become 0.025. This is why
    // m_scale must be set before the transformation is read.
    setTranslation(csVec3f(float(t[0] * m_scale), float(t[1] * m_scale), float(t[2] * m_scale)));
}

bool CIGESEntity::ReadParams(const CIGESContext& c)
{
    m_scale = float(CZo3DMath::GetScaleInMeter(c.units, c.modelScale));
    setScale(csVec3f(m_scale, m_scale, m_scale));
    // The pointer is 0 when the entry names no transformation. Derived classes call this method
    // before they fetch their own record, which the shared join buffer requires.
    if (m_matrixPointer > 0)
        ReadTransform(c);
    return true;
}

void CIGESEntity::AddCurves()
{
    if (m_curve)
        AddCurve(m_curve);
}

const char* CIGESEntity::KindName() const
{
    switch (m_type) {
    case 100: return "IGES100";
    // ReadParams makes no curve for a conic of any form but 1, 2 or 3, so the last name stands for
    // form 3 alone.
    case 104: return m_form == 1 ? "IGES104-1" : m_form == 2 ? "IGES104-2" : "IGES104-3";
    case 106: return "IGES106";
    case 110: return "IGES110";
    case 112: return "IGES112";
    default: return "IGES126";
    }
}

void CIGESEntity::AddCurve(opCurve3d* curve)
{
    // Entities of one file all bear the file's name: the names of the last few kinds are kept
    // and shared rather than joined again for every curve.
    struct Named {
        QString base;
        const char* kind = nullptr;
        QString name;
    };
    // Eight slots per thread, replaced in turn, need no lock. The stored `kind` pointers stay
    // valid because KindName returns string literals.
    static thread_local Named recent[8];
    static thread_local size_t next = 0;
    const char* kind = KindName();
    const QString& base = getName();
    for (const Named& n : recent) {
        // isSharedWith compares only the strings' storage and usually settles the matter; the
        // character comparison serves equal names held separately.
        if (n.kind && std::strcmp(n.kind, kind) == 0 && (n.base.isSharedWith(base) || n.base == base)) {
            curve->setName(n.name);
            AddObject(curve);
            return;
        }
    }
    Named& n = recent[next++ % std::size(recent)];
    n = Named{base, kind, base + QLatin1String(" (") + QLatin1String(kind) + QLatin1Char(')')};
    curve->setName(n.name);
    AddObject(curve);
}

// --- 100: circular arc ----------------------------------------------------------------------------

const csType* CIGES100::getClassType()
{
    static const csType type("CIGES100", CIGESEntity::getClassType());
    return &type;
}

CIGES100::CIGES100(int index) : CIGESEntity(100, index) {}

bool CIGES100::SetParams(const opVec3& centre, const opVec3& start, const opVec3& end)
{
    const opVec3 s = start - centre, e = end - centre;
    const double r = s.length();
    // With the start on the centre there is no radius and no angle, so the arc is passed over.
    if (r == 0.0)
        return false;
    auto* circle = new opCircle3d(r, centre);
    m_curve = circle;
    // Ends closer than 0.001 file units in each coordinate count as one point, and the circle
    // keeps its full range. Otherwise the end must not lie before the start: angles of 4.71 and
    // 1.57 become 4.71 and 7.85, so the arc runs on through the zero angle.
    if (std::fabs(s[0] - e[0]) >= 0.001 || std::fabs(s[1] - e[1]) >= 0.001 || std::fabs(s[2] - e[2]) >= 0.001) {
        const double t0 = GetT(s, r);
        double t1 = GetT(e, r);
        if (t1 < t0)
            t1 += kTwoPi;
        circle->setBeginT(t0);
        circle->setEndT(t1);
    }
    return true;
}

bool CIGES100::ReadParams(const CIGESContext& c)
{
    if (!CIGESEntity::ReadParams(c))
        return false;
    CIGESRecord rec = GetParamString(c);
    // Separate declarators are evaluated from left to right. Real() calls written as arguments of
    // one function call would have no fixed order and could swap coordinates. The common z comes
    // first in the record, then centre, start and end.
    const double zt = rec.Real(), x1 = rec.Real(), y1 = rec.Real(), x2 = rec.Real(), y2 = rec.Real(), x3 = rec.Real(),
                 y3 = rec.Real();
    return SetParams(opVec3(x1, y1, zt), opVec3(x2, y2, zt), opVec3(x3, y3, zt));
}

// --- 104: conic arc -------------------------------------------------------------------------------

const csType* CIGES104::getClassType()
{
    static const csType type("CIGES104", CIGESEntity::getClassType());
    return &type;
}

CIGES104::CIGES104(int index) : CIGESEntity(104, index) {}

bool CIGES104::MakeEllipse(const double c[6], const opVec3& start, const opVec3& end)
{
    // From A x² + C y² + F = 0 the squared half axes are -F/A and -F/C: A = 1, C = 4, F = -4 gives
    // 4 and 1, so a = 2 and b = 1. A zero coefficient yields infinity or NaN, which the next test
    // refuses.
    const double p = -c[5] / c[0], q = -c[5] / c[2];
    if (!(p > 0.0) || !(q > 0.0) || !std::isfinite(p) || !std::isfinite(q))
        return false;
    const double a = std::sqrt(p), b = std::sqrt(q);
    const double t0 = GetT(start, a);
    double t1 = GetT(end, a);
    // Start and end at one point: the whole ellipse, as a circle is drawn whole.
    if (t1 <= t0)
        t1 += kTwoPi;
    m_curve = new opEllipse(a, b, start[2], t0, t1);
    return true;
}

bool CIGES104::MakeHyperbola(const double c[6], const opVec3& start, const opVec3& end)
{
    // The signs of F/A and F/C tell which axis the curve opens along. A = 1, C = -1, F = -4 gives
    // u = -4 and v = 4, so it opens along x with a = b = 2. Equal signs, zero or NaN fit neither
    // case and are refused.
    const double u = c[5] / c[0], v = c[5] / c[2];
    double a = 0.0, b = 0.0, t0 = 0.0, t1 = 0.0;
    int orientation = 0;
    if (u < 0.0 && v > 0.0) {
        a = std::sqrt(-u);
        b = std::sqrt(v);
        t0 = std::atan(start[1] / b);
        t1 = std::atan(end[1] / b);
        orientation = 2;
    } else if (u > 0.0 && v < 0.0) {
        a = std::sqrt(u);
        b = std::sqrt(-v);
        t0 = std::atan(start[0] / a);
        t1 = std::atan(end[0] / a);
        orientation = 4;
    } else {
        return false;
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(t0) || !std::isfinite(t1) || t0 == t1)
        return false;
    // The curve wants a rising parameter range. A falling one is negated, so 0.5 to -0.2 becomes
    // -0.5 to 0.2, and the even orientation number records the reversal. A rising one takes the
    // odd number below it.
    if (t0 < t1) {
        --orientation;
    } else {
        t0 = -t0;
        t1 = -t1;
    }
    m_curve = new opHyperbola(a, b, start[2], t0, t1, orientation);
    return true;
}

bool CIGES104::MakeParabola(const double c[6], const opVec3& start, const opVec3& end)
{
    double a = 0.0, t0 = 0.0, t1 = 0.0;
    int orientation = 0;
    // With A and E present the curve is y = a x² with a = -A/E, and x is the parameter; with C and
    // D it is x = a y² with y as the parameter. A falling range is negated as for the hyperbola: x
    // from 3 to -1 gives orientation 2 and the range -3 to 1.
    if (c[0] != 0.0 && c[4] != 0.0) {
        a = -c[0] / c[4];
        if (start[0] == end[0])
            return false;
        orientation = start[0] < end[0] ? 1 : 2;
        t0 = orientation == 1 ? start[0] : -start[0];
        t1 = orientation == 1 ? end[0] : -end[0];
    } else if (c[2] != 0.0 && c[3] != 0.0) {
        a = -c[2] / c[3];
        if (start[1] == end[1])
            return false;
        orientation = start[1] < end[1] ? 3 : 4;
        t0 = orientation == 3 ? start[1] : -start[1];
        t1 = orientation == 3 ? end[1] : -end[1];
    } else {
        return false;
    }
    if (!std::isfinite(a))
        return false;
    m_curve = new opParabola(a, start[2], t0, t1, orientation);
    return true;
}

bool CIGES104::ReadParams(const CIGESContext& c)
{
    if (!CIGESEntity::ReadParams(c))
        return false;
    CIGESRecord rec = GetParamString(c);
    double k[6];
    for (double& v : k)
        v = rec.Real();
    const double zt = rec.Real(), x1 = rec.Real(), y1 = rec.Real(), x2 = rec.Real(), y2 = rec.Real();
    const opVec3 start(x1, y1, zt), end(x2, y2, zt);
    switch (m_form) {
    case 1: return MakeEllipse(k, start, end);
    case 2: return MakeHyperbola(k, start, end);
    case 3: return MakeParabola(k, start, end);
    default: return false;
    }
}

// --- 106: copious data ----------------------------------------------------------------------------

const csType* CIGES106::getClassType()
{
    static const csType type("CIGES106", CIGESEntity::getClassType());
    return &type;
}

CIGES106::CIGES106(int index) : CIGESEntity(106, index) {}

bool CIGES106::ReadEntity(std::string_view line1, std::string_view line2)
{
    // The base must run first, since it reads m_form.
    return CIGESEntity::ReadEntity(line1, line2) && m_form >= 11 && m_form <= 13;
}

bool CIGES106::ReadParams(const CIGESContext& c)
{
    if (!CIGESEntity::ReadParams(c))
        return false;
    CIGESRecord rec = GetParamString(c);
    const int ip = rec.Int();
    const int n = rec.Int();
    const int tuple = ip == 1 ? 2 : ip == 2 ? 3 : ip == 3 ? 6 : 0;
    if (tuple == 0)
        return false;
    if (n < 0)
        rec.Fail(QStringLiteral("a negative point count"));
    // Checked before the reserve, so a false count in the file cannot ask for huge memory. Three
    // points with a common z need 3 * 2 + 1 = 7 parameters.
    rec.Require((long long)n * tuple + (ip == 1 ? 1 : 0), "points");
    const double zt = ip == 1 ? rec.Real() : 0.0;
    m_points.clear();
    m_points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        opVec3 p;
        if (ip == 1) {
            const double x = rec.Real(), y = rec.Real();
            p = opVec3(x, y, zt);
        } else {
            const double x = rec.Real(), y = rec.Real(), z = rec.Real();
            p = opVec3(x, y, z);
            if (ip == 3) {
                const double i = rec.Real(), j = rec.Real(), kk = rec.Real();
                p = p + opVec3(i, j, kk);
            }
        }
        m_points.push_back(p);
    }
    return true;
}

void CIGES106::AddCurves()
{
    // Starting at 1 keeps the loop empty for no point or a single one; n points give n - 1 lines.
    for (size_t k = 1; k < m_points.size(); ++k) {
        const opVec3& a = m_points[k - 1];
        const opVec3& b = m_points[k];
        AddCurve(new opLine3d(a[0], a[1], a[2], 0.0, b[0], b[1], b[2], 1.0));
    }
}

// --- 110: line ------------------------------------------------------------------------------------

const csType* CIGES110::getClassType()
{
    static const csType type("CIGES110", CIGESEntity::getClassType());
    return &type;
}

CIGES110::CIGES110(int index) : CIGESEntity(110, index) {}

bool CIGES110::ReadParams(const CIGESContext& c)
{
    if (!CIGESEntity::ReadParams(c))
        return false;
    CIGESRecord rec = GetParamString(c);
    double v[6];
    for (double& x : v)
        x = rec.Real();
    m_curve = new opLine3d(v[0], v[1], v[2], 0.0, v[3], v[4], v[5], 1.0);
    return true;
}

// --- 112: parametric spline -----------------------------------------------------------------------

const csType* CIGES112::getClassType()
{
    static const csType type("CIGES112", CIGESEntity::getClassType());
    return &type;
}

CIGES112::CIGES112(int index) : CIGESEntity(112, index) {}

bool CIGES112::ReadParams(const CIGESContext& c)
{
    if (!CIGESEntity::ReadParams(c))
        return false;
    CIGESRecord rec = GetParamString(c);
    // The three values are not used but must be read to bring the cursor to the segment count.
    rec.Int(); // CTYPE
    rec.Int(); // H
    rec.Int(); // NDIM
    const int n = rec.Int();
    if (n < 1)
        rec.Fail(QStringLiteral("a spline of %1 segments").arg(n));
    // There are n + 1 breakpoints and twelve coefficients per segment, four for each of three
    // axes: two segments need 3 + 24 = 27.
    rec.Require((long long)n + 1 + 12LL * n, "segments");
    std::vector<double> breakpoints(size_t(n) + 1);
    for (double& t : breakpoints)
        t = rec.Real();
    auto* spline = new opSpline(n, breakpoints.data());
    // Handed to m_curve before the coefficients are read, so the spline is not leaked if Real()
    // raises.
    m_curve = spline;
    for (int i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis)
            for (int power = 0; power < 4; ++power)
                spline->Polynomial(i, axis, power) = rec.Real();
    return true;
}

// --- 126: rational B-spline -----------------------------------------------------------------------

const csType* CIGES126::getClassType()
{
    static const csType type("CIGES126", CIGESEntity::getClassType());
    return &type;
}

CIGES126::CIGES126(int index) : CIGESEntity(126, index) {}

bool CIGES126::ReadEntity(std::string_view line1, std::string_view line2)
{
    return CIGESEntity::ReadEntity(line1, line2);
}

bool CIGES126::CreateCurve(int k, int m, bool closed, CIGESRecord& rec)
{
    // The knot count is k + m + 2: with k = 3 and degree 3 there are 8 knots for 4 control points.
    // The degree reaches the curve only through these two sizes.
    const int a = k + m + 1;
    auto* curve = new opNurbCurve3d;
    m_curve = curve; // released with the entity whether or not the curve is drawn
    curve->setClosed(closed);
    curve->setControlHullSize(k + 1);
    curve->setKnotCount(a + 1);
    std::vector<double> knots(size_t(a) + 1);
    double magnitude = 0.0;
    for (double& t : knots) {
        t = rec.Real();
        magnitude = std::max(magnitude, std::fabs(t));
    }
    // Writers round knots they computed ("1.0000000000000002, 1."): a knot that falls back by
    // less than the rounding of the knots' size takes the one before it.
    const double slack = kKnotSlack * magnitude;
    // Each knot is compared with its already corrected neighbour, so a run of slightly falling
    // knots settles on one value. A larger fall is left as it stands for isValid() to judge.
    for (size_t i = 1; i < knots.size(); ++i)
        if (knots[i] < knots[i - 1] && knots[i - 1] - knots[i] <= slack)
            knots[i] = knots[i - 1];
    for (int i = 0; i <= a; ++i)
        curve->setKnot(i, knots[size_t(i)]);
    // The record lists the weights before the points, while setControlHull takes both together, so
    // the weights wait here.
    std::vector<double> weights(size_t(k) + 1);
    for (double& w : weights)
        w = rec.Real();
    for (int i = 0; i <= k; ++i) {
        const double x = rec.Real(), y = rec.Real(), z = rec.Real();
        curve->setControlHull(i, opVec3(x, y, z), weights[size_t(i)]);
    }
    double v0 = rec.Real(), v1 = rec.Real();
    // Tested before the knot range is asked for. Bad knots or weights mean a broken file and
    // raise, whereas a range outside the knots further down only passes the entity over.
    if (!curve->isValid())
        rec.Fail(QStringLiteral("its knots or weights make no curve"));
    double t0 = 0.0, t1 = 0.0;
    curve->getKnotRange(t0, t1);
    // The range rounded as the knots are.
    if (v0 < t0 && t0 - v0 <= slack)
        v0 = t0;
    if (v1 > t1 && v1 - t1 <= slack)
        v1 = t1;
    if (!(t0 <= v0 && t1 >= v1))
        return false;
    curve->setBeginT(v0);
    curve->setEndT(v1);
    return true;
}

bool CIGES126::ReadParams(const CIGESContext& c)
{
    if (!CIGESEntity::ReadParams(c))
        return false;
    CIGESRecord rec = GetParamString(c);
    const int k = rec.Int(), m = rec.Int();
    // The unused properties are still read, because skipping one would shift the parameters after
    // it.
    rec.Int(); // PROP1
    const int closed = rec.Int();
    rec.Int(); // PROP3
    rec.Int(); // PROP4
    if (k < 1 || m < 1 || m > k)
        rec.Fail(QStringLiteral("upper index %1 and degree %2 make no curve").arg(k).arg(m));
    // Knots, weights, control points and the range, checked before anything is allocated.
    rec.Require((long long)k + m + 2 + (long long)(k + 1) * 4 + 2, "knots and control points");
    return CreateCurve(k, m, closed != 0, rec);
}
