/*
 * Parses a thickness-distribution text into grid size, outlines and thickness points. Read loads
 * the bytes and hands them to Parse, which goes through the lines once in three stages, each
 * starting at the line where the one before stopped. Numbers are scanned without regard to the
 * locale, so a decimal point is expected whatever the user's settings. Results collect in a local
 * object that replaces this one only after the last line is accepted.
 */
#include "presentation/CTdistFile.h"

#include <QFile>
#include <QList>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QByteArray kGridSize = QByteArrayLiteral("GRIDSIZE\t");
const QByteArray kPoint = QByteArrayLiteral("POINT\t");
const QByteArray kSubsystem = QByteArrayLiteral("SUBSYSTEM");
const QByteArray kThickness = QByteArrayLiteral("THICKNESS");

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// A number at `pos` after white space; false when there is none or it is not finite.
bool ScanNumber(const QByteArray& text, int& pos, double& value)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    int start = pos;
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (start < text.size() && text[start] == '+')
        ++start;
    const char* first = text.constData() + start;
    const char* last = text.constData() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // std::from_chars accepts words such as "inf" and "nan" without an error, hence the separate
    // test for a finite value.
    if (ec != std::errc() || !std::isfinite(value))
        return false;
    pos = int(end - text.constData());
    return true;
}

/// "%f\t%f": two numbers, white space between them, anything after.
bool ScanPoint(const QByteArray& text, float& x, float& y)
{
    int pos = 0;
    double a = 0.0, b = 0.0;
    if (!ScanNumber(text, pos, a) || !ScanNumber(text, pos, b))
        return false;
    constexpr double kMax = std::numeric_limits<float>::max();
    // The range is tested before the casts because converting a double beyond the float range is
    // undefined. x and y are written only when both numbers are good.
    if (std::fabs(a) > kMax || std::fabs(b) > kMax)
        return false;
    x = float(a);
    y = float(b);
    return true;
}

/// Non-empty runs between tabs.
int CountFields(const QByteArray& line)
{
    int n = 0;
    bool in = false;
    for (char c : line) {
        // A field is counted at its first character after a tab, so adjacent tabs add no field and
        // an empty line gives 0.
        if (c == '\t') {
            in = false;
        } else if (!in) {
            in = true;
            ++n;
        }
    }
    return n;
}

} // namespace

double CTdistFile::LeadingNumber(const QByteArray& text, int* used)
{
    int pos = 0;
    double v = 0.0;
    // Returns a literal 0 because the scan may have stored an infinite or NaN value in v. In that
    // case `used` is left untouched. For "0.8mm" the result is 0.8 with 3 characters used.
    if (!ScanNumber(text, pos, v))
        return 0.0;
    if (used)
        *used = pos;
    return v;
}

bool CTdistFile::Read(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2 (%3)").arg(path, kImportError, file.errorString());
        return false;
    }
    return Parse(file.readAll(), path, error);
}

bool CTdistFile::Parse(const QByteArray& bytes, const QString& name, QString& error)
{
    QList<QByteArray> lines = bytes.split('\n');
    // A final line break ends the last line; it does not begin an empty one. Without one the
    // last line is a line like the others.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // Files with CRLF line ends leave a '\r' here. It has to go because "SUBSYSTEM" and
    // "THICKNESS" are compared with the whole line.
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // The line number for messages counts from 1. The lambda captures it by reference, so each
    // stage must set it before it can fail.
    int at = 0;
    const auto fail = [&](const QString& what) {
        error = QStringLiteral("%1:%2: %3 %4").arg(name).arg(at).arg(kImportError, what);
        return false;
    };

    CTdistFile read;
    // Grid size
    at = 1;
    if (lines.isEmpty())
        return fail(QStringLiteral("The file is empty."));
    QByteArray first = lines[0];
    if (!first.contains(kGridSize))
        return fail(QStringLiteral("The first line is not \"GRIDSIZE\"."));
    first.replace(kGridSize, QByteArray());
    const double grid = LeadingNumber(first);
    // LeadingNumber gives 0 when there is no number, so a missing size is refused together with
    // zero and negative ones.
    if (!(grid > 0.0) || grid > double(std::numeric_limits<float>::max()))
        return fail(QStringLiteral("The grid size is not a positive number."));
    read.gridSize = float(grid);

    // Outlines, up to the line that is neither an outline start nor a vertex
    int i = 1;
    bool sectionEnded = false;
    for (; i < lines.size(); ++i) {
        at = i + 1;
        QByteArray line = lines[i];
        if (line == kSubsystem) {
            read.outlines.emplace_back();
            continue;
        }
        if (!line.contains(kPoint)) {
            // The line that ends the outlines is consumed here, so the next loop starts behind it.
            // The flag is needed because i equals the line count both when this was the last line
            // and when the lines ran out without one.
            ++i;
            sectionEnded = true;
            break;
        }
        line.replace(kPoint, QByteArray());
        iPOINT p;
        if (!ScanPoint(line, p.x, p.y))
            return fail(QStringLiteral("A vertex does not have two numbers."));
        if (read.outlines.empty())
            return fail(QStringLiteral("A vertex comes before any \"SUBSYSTEM\"."));
        read.outlines.back().push_back(p);
    }

    if (!sectionEnded) {
        at = int(lines.size());
        return fail(QStringLiteral("The file ends before \"THICKNESS\"."));
    }

    // Thickness points with their layer lines
    for (; i < lines.size(); ++i) {
        at = i + 1;
        QByteArray line = lines[i];
        if (line == kThickness)
            continue;
        if (line.contains(kPoint)) {
            line.replace(kPoint, QByteArray());
            TDIST t;
            if (!ScanPoint(line, t.x, t.y))
                return fail(QStringLiteral("A thickness point does not have two numbers."));
            read.points.push_back(std::move(t));
            continue;
        }
        // This also refuses a blank line between thickness points, since it has 0 fields.
        if (CountFields(line) != 5)
            return fail(QStringLiteral("A layer line does not have five fields."));
        // Layers belong to the latest thickness point, so one must exist before back() is used.
        if (read.points.empty())
            return fail(QStringLiteral("A layer line comes before any thickness point."));
        const QString text = QString::fromUtf8(line);
        const QStringList fields = text.split(QLatin1Char('\t'));
        const auto field = [&fields](int k) { return k < fields.size() ? fields[k] : QString(); };
        read.points.back().layers.push_back({field(0), field(1), field(2), field(3), field(4)});
    }
    *this = std::move(read);
    return true;
}
