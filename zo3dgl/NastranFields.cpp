#include "zo3dgl/NastranFields.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

namespace NastranField {

std::string_view Columns(std::string_view line, int first, int width)
{
    const size_t start = size_t(first - 1);
    if (start >= line.size())
        return {};
    return line.substr(start, size_t(width));
}

std::string_view Trim(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

bool ParseInt(std::string_view field, long long& out)
{
    // The common field, at most nine digits between blanks with or without a sign, read in one
    // pass (CAD files hold millions); any other goes the full way.
    {
        const char* p = field.data();
        const char* const end = p + field.size();
        while (p < end && *p == ' ')
            ++p;
        if (p == end) {
            out = 0; // blank
            return true;
        }
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        const char* const digits = p;
        long long v = 0;
        for (; p < end && unsigned(*p) - unsigned('0') <= 9 && p - digits < 9; ++p)
            v = v * 10 + (*p - '0');
        const bool any = p > digits;
        while (p < end && *p == ' ')
            ++p;
        if (p == end && any) {
            out = negative ? -v : v;
            return true;
        }
    }
    const std::string_view t = Trim(field);
    out = 0;
    if (t.empty())
        return true;
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+' && ++b < e && *b == '-')
        return false; // one sign only
    long long v = 0;
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = v;
    return true;
}

namespace {
/// The value of a plain decimal ("-12.5", "1.25e-3") of at most 19 digits whose mantissa and
/// power of ten are both exact doubles: one multiplication or division of exact numbers is
/// correctly rounded, the same double the full conversion gives, at a fraction of its cost
/// (CAD files hold millions of such numbers). False for anything else, which the full
/// conversion decides.
bool ParseShortDecimal(const char* p, const char* end, double& out)
{
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int significant = 0, scale = 0;
    bool anyDigit = false;
    for (bool point = false; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            break;
        anyDigit = true;
        if (mantissa == 0 && *p == '0') {
            if (point)
                --scale; // a leading zero after the point
            continue;
        }
        if (++significant > 19)
            return false;
        mantissa = mantissa * 10 + uint64_t(*p - '0');
        if (point)
            --scale;
    }
    if (!anyDigit)
        return false;
    if (p < end) {
        if (*p != 'e' && *p != 'E')
            return false;
        ++p;
        const bool minus = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end)
            return false;
        int exponent = 0;
        for (; p < end; ++p) {
            if (*p < '0' || *p > '9' || exponent > 1000)
                return false;
            exponent = exponent * 10 + (*p - '0');
        }
        scale += minus ? -exponent : exponent;
    }
    return ExactDecimal(mantissa, scale, negative, out);
}
} // namespace

bool ParseReal(std::string_view field, double& out)
{
    const std::string_view t = Trim(field);
    out = 0.0;
    if (t.empty())
        return true;
    if (t.size() > kMaxRealField)
        return false;
    // Into the standard form, checked as it is copied: a mantissa of digits with at most one
    // point, then at most one exponent written with E, D or, as Nastran leaves the letter out,
    // a sign alone. One letter is put back at most, so the text never grows by more than one.
    char buf[kMaxRealField + 1];
    size_t n = 0, i = 0;
    const auto isDigit = [&](size_t k) { return k < t.size() && unsigned(t[k]) - unsigned('0') <= 9; };
    if (t[i] == '-')
        buf[n++] = t[i++];
    else if (t[i] == '+')
        ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(i))
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
        buf[n++] = t[i];
    }
    if (!digits)
        return false;
    if (i < t.size()) {
        const char c = t[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        buf[n++] = 'e';
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            buf[n++] = t[i++];
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            buf[n++] = t[i];
        if (i != t.size())
            return false;
    }
    const char* b = buf;
    const char* e = buf + n;
    double v = 0.0;
    if (ParseShortDecimal(b, e, v)) {
        out = v;
        return true;
    }
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

namespace {
/// One form of the value at a precision: "%.*g" without locale, with a point and the exponent
/// in shorthand ("1.5+6") or long ("1.5E+06") form.
std::string Form(double value, int precision, bool shorthand)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    std::string mantissa = s, exponent;
    if (const size_t e = s.find('e'); e != std::string::npos) {
        mantissa = s.substr(0, e);
        exponent = s.substr(e + 1);
    }
    if (mantissa.find('.') == std::string::npos)
        mantissa += '.';
    if (exponent.empty())
        return mantissa;
    const char sign = exponent[0] == '-' ? '-' : '+';
    size_t d = exponent[0] == '-' || exponent[0] == '+' ? 1 : 0;
    while (d + 1 < exponent.size() && exponent[d] == '0')
        ++d;
    const std::string digits = exponent.substr(d);
    return shorthand ? mantissa + sign + digits : mantissa + 'E' + sign + digits;
}
} // namespace

std::string FormatReal(double value, int width, bool* exact)
{
    if (!std::isfinite(value))
        value = 0.0;
    const float target = float(value);
    std::string best;
    for (int precision = 9; precision >= 1; --precision) {
        std::string s = Form(value, precision, width <= 8);
        if (int(s.size()) > width)
            continue;
        best = s;
        break;
    }
    if (best.empty())
        best = "0."; // not reached for finite values: one digit and an exponent always fit
    if (exact) {
        double back = 0.0;
        *exact = ParseReal(best, back) && float(back) == target;
    }
    return best;
}

std::string FitText(std::string_view text, int width)
{
    if (int(text.size()) <= width)
        return std::string(size_t(width) - text.size(), ' ') + std::string(text);
    double v = 0.0;
    if (ParseReal(text, v)) {
        const std::string s = FormatReal(v, width);
        return std::string(size_t(width) - s.size(), ' ') + s;
    }
    return std::string(text.substr(0, size_t(width)));
}

} // namespace NastranField
