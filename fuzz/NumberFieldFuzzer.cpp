// The number readers of the CAD files, fed fields of every length made of the characters numbers
// are written with (digits, signs, points, exponent letters, blanks): the Nastran real and
// whole-number fields against a reading made here from the documented forms and the C library,
// and the IGES reader's parameters, whose short way must give what its full way (the Nastran real
// reader) gives, to the bit, and stop at the same delimiter.
#include "zo3dgl/CIGESEntity.h"
#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/NastranFields.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kAlphabet = "0123456789+-.EeDd \t";

[[noreturn]] void Fail(const std::string& field, const char* what)
{
    std::fprintf(stderr, "field \"%s\" (%zu characters): %s\n", field.c_str(), field.size(), what);
    std::abort();
}

/// The field of the input: a byte of the alphabet stands for itself, any other for one of it.
std::string FieldOf(const uint8_t* data, size_t size)
{
    std::string field;
    field.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        field += kAlphabet.find(c) != std::string_view::npos ? c : kAlphabet[data[i] % kAlphabet.size()];
    }
    return field;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// What a real field reads as by Nastran's forms: blank is 0; else an optional sign, digits with
/// at most one point, then at most one exponent written with E or D or as a sign alone, of at
/// most 64 characters, finite. Empty when refused; `unsure` when the C library's reading lies
/// where conversions may differ in refusing (underflow to a subnormal or to zero).
std::optional<double> ReferenceReal(std::string_view field, bool& unsure)
{
    unsure = false;
    const std::string_view t = Trimmed(field);
    if (t.empty())
        return 0.0;
    if (t.size() > 64)
        return std::nullopt;
    std::string standard;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') {
        if (t[i] == '-')
            standard += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < t.size() && (IsDigit(t[i]) || (t[i] == '.' && !point)); ++i) {
        digits = digits || IsDigit(t[i]);
        point = point || t[i] == '.';
        standard += t[i];
    }
    if (!digits)
        return std::nullopt;
    if (i < t.size()) {
        if (std::strchr("EeDd", t[i]))
            ++i;
        else if (t[i] != '+' && t[i] != '-')
            return std::nullopt;
        standard += 'e';
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            standard += t[i++];
        if (i == t.size() || !IsDigit(t[i]))
            return std::nullopt;
        for (; i < t.size() && IsDigit(t[i]); ++i)
            standard += t[i];
        if (i != t.size())
            return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(standard.c_str(), &end);
    if (end != standard.c_str() + standard.size())
        Fail(std::string(field), "the C library stops inside a number of the documented forms");
    if (!std::isfinite(v))
        return std::nullopt;
    unsure = errno == ERANGE || (v != 0.0 && std::fabs(v) < DBL_MIN)
        || (v == 0.0 && standard.find_first_of("123456789") < standard.find('e'));
    return v;
}

/// What a whole-number field reads as: blank is 0; else an optional sign and digits, of 32 bits.
std::optional<long long> ReferenceInt(std::string_view field)
{
    const std::string_view t = Trimmed(field);
    if (t.empty())
        return 0;
    size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (!IsDigit(t[k]))
            return std::nullopt;
    errno = 0;
    const long long v = std::strtoll(std::string(t).c_str(), nullptr, 10);
    if (errno == ERANGE || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return v;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The field as an IGES parameter followed by another, or last in its record: read or refused.
std::optional<double> IgesParameter(const std::string& field, const char* after, double* next)
{
    const std::string text = field + after;
    const QString path = QStringLiteral("input.igs");
    CIGESRecord record(text, CIGESDelimiters(), path, 1, 110);
    double v = 0.0;
    try {
        v = record.Real();
    } catch (const CZoFileException&) {
        return std::nullopt;
    }
    if (next) {
        try {
            *next = record.Real();
        } catch (const CZoFileException&) {
            Fail(field, "the IGES parameter after it was lost");
        }
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string field = FieldOf(data, size);

    double real = 0.0;
    const bool accepted = NastranField::ParseReal(field, real);
    bool unsure = false;
    const std::optional<double> expected = ReferenceReal(field, unsure);
    if (!unsure && accepted != expected.has_value())
        Fail(field, accepted ? "the Nastran real reader takes what no form allows" : "the Nastran real reader refuses a number");
    if (accepted && expected && !SameBits(real, *expected))
        Fail(field, "the Nastran real reader gives another double than the C library");

    long long whole = 0;
    const bool wholeAccepted = NastranField::ParseInt(field, whole);
    const std::optional<long long> wholeExpected = ReferenceInt(field);
    if (wholeAccepted != wholeExpected.has_value())
        Fail(field, wholeAccepted ? "the Nastran whole-number reader takes what is none" : "the Nastran whole-number reader refuses one");
    if (wholeAccepted && whole != *wholeExpected)
        Fail(field, "the Nastran whole-number reader gives another value");

    // The IGES reader's short way, where it applies, against its full way: the same reading of
    // the parameter, and the next parameter found after the delimiter.
    for (const char* after : {",7.;", ";", ""}) {
        if (field.empty() && *after == '\0')
            continue; // an empty record holds no parameter at all
        double next = 0.0;
        const bool following = std::strcmp(after, ",7.;") == 0;
        const std::optional<double> iges = IgesParameter(field, after, following ? &next : nullptr);
        if (iges.has_value() != accepted)
            Fail(field, accepted ? "the IGES reader refuses a number the full way reads" : "the IGES reader takes what the full way refuses");
        if (iges && !SameBits(*iges, real))
            Fail(field, "the IGES reader's short way gives another double than its full way");
        if (iges && following && next != 7.0)
            Fail(field, "the IGES reader does not stop at the delimiter");
    }

    // The global section's leading-number readers take any text.
    const std::string text = field + ",";
    CIGESText t{text.data(), text.data() + text.size()};
    CIGESRoot::NextReal(t, CIGESDelimiters());
    t = CIGESText{text.data(), text.data() + text.size()};
    CIGESRoot::NextInt(t, CIGESDelimiters());
    return 0;
}
