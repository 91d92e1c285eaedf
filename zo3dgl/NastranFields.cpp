#include "zo3dgl/NastranFields.h"

#include <algorithm>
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
/// |value| rounded to `precision` significant digits: the digits without trailing zeros and the
/// power of ten of the first, value = d1.d2d3... x 10^exponent.
void RoundDigits(double magnitude, int precision, std::string& digits, int& exponent)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
    const std::string_view s(buf, size_t(r.ptr - buf));
    const size_t e = s.find('e');
    digits.clear();
    for (char c : s.substr(0, e))
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string_view power = s.substr(e + 1);
    if (!power.empty() && power.front() == '+')
        power.remove_prefix(1);
    exponent = 0;
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    double back = 0.0;
    if (exponent >= 308 && std::from_chars(buf, r.ptr, back).ec == std::errc::result_out_of_range) {
        // Rounded up past the largest double: the digits below it read back, those above not.
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '0')
            digits[--i] = '9';
        if (i > 0)
            --digits[i - 1];
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
    }
}

/// The digits with the point after the first `k` (0 to all), unsigned.
std::string Mantissa(const std::string& digits, size_t k)
{
    return digits.substr(0, k) + '.' + digits.substr(k);
}

/// The plain form of d1.d2... x 10^exponent, unsigned, with a zero before a leading point when
/// `leadingZero`.
std::string Plain(const std::string& digits, int exponent, bool leadingZero)
{
    if (exponent < 0)
        return (leadingZero ? "0." : ".") + std::string(size_t(-exponent - 1), '0') + digits;
    const size_t whole = size_t(exponent) + 1;
    if (digits.size() <= whole)
        return digits + std::string(whole - digits.size(), '0') + '.';
    return Mantissa(digits, whole);
}

/// The forms of one rounded value, unsigned, in the order a reader finds them plainest: the
/// plain form and the "E" exponent with its sign (the shorter first: "0.5", "2.1E+11"), the plain
/// form without its leading zero, "E" without a plus, the exponent's sign alone; then the point
/// moved so the exponent takes fewer digits.
template <class Take>
bool EachForm(const std::string& digits, int exponent, Take&& take)
{
    const std::string exp = std::to_string(exponent < 0 ? -exponent : exponent);
    const char sign = exponent < 0 ? '-' : '+';
    const std::string standard = Mantissa(digits, 1);
    const std::string plain = Plain(digits, exponent, true);
    const std::string withE = standard + 'E' + sign + exp;
    const bool plainFirst = plain.size() <= withE.size();
    if (take(plainFirst ? plain : withE) || take(plainFirst ? withE : plain)
        || (exponent < 0 && take(Plain(digits, exponent, false))) || (exponent >= 0 && take(standard + 'E' + exp))
        || take(standard + sign + exp))
        return true;
    for (size_t k = 0; k <= digits.size(); ++k) {
        if (k == 1)
            continue;
        const int moved = exponent - int(k) + 1;
        if (moved != 0 && take(Mantissa(digits, k) + (moved < 0 ? '-' : '+') + std::to_string(moved < 0 ? -moved : moved)))
            return true;
    }
    return false;
}
} // namespace

std::string FormatReal(double value, int width, bool* exact)
{
    if (!std::isfinite(value))
        value = 0.0;
    const bool negative = std::signbit(value) && value != 0.0;
    const size_t room = size_t(std::max(width, 2)) - (negative ? 1 : 0);
    std::string best = "0.";
    if (value != 0.0) {
        // The nearest value that fits has the most significant digits that fit: fewer digits are
        // a subset of more. A point takes a column, so at most room - 1 digits.
        std::string digits;
        int exponent = 0;
        const int most = std::min(17, int(room) - 1);
        bool found = false;
        for (int precision = most; precision >= 1 && !found; --precision) {
            RoundDigits(std::fabs(value), precision, digits, exponent);
            found = EachForm(digits, exponent, [&](const std::string& form) {
                if (form.size() > room)
                    return false;
                best = (negative ? "-" : "") + form;
                return true;
            });
        }
    }
    if (exact) {
        double back = 0.0;
        *exact = ParseReal(best, back) && float(back) == float(value);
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
