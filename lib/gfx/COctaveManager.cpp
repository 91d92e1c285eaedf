#include "gfx/COctaveManager.h"

#include "archive/CArchive.h"
#include "gfx/CGfxUtil.h"

#include <cmath>

IMPLEMENT_SERIAL(COctaveManager, CObject)
IMPLEMENT_SERIAL(COctaveManagerEx, COctaveManager)

namespace {

// Third-octave index k counts bands from 1 kHz (k = 0); an octave is every third one.
constexpr int kLowestThirdIndex = -30; // 1 Hz
constexpr int kHighestThirdIndex = 20; // 100 kHz

// Nominal mantissas of one decade in hundredths, so that 315 / 10 rounds to the double
// nearest 31.5 and the labels print as the nominal values.
constexpr int kNominalHundredths[10] = {100, 125, 160, 200, 250, 315, 400, 500, 630, 800};

int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

double NominalCentre(int k)
{
    const int decade = FloorDiv(k, 10);
    const int mantissa = kNominalHundredths[k - decade * 10];
    // 1 kHz is decade 0, mantissa 100: value = mantissa * 10^(decade + 1).
    const int exponent = decade + 1;
    double scale = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i)
        scale *= 10.0;
    return exponent >= 0 ? mantissa * scale : mantissa / scale;
}

// Edge between third-octave band k-1 and band k, from the exact base-10 series.
double ThirdOctaveEdge(int k) { return 1000.0 * std::pow(10.0, (2 * k - 1) / 20.0); }

// Index of the third-octave band that contains f, or a value outside the supported range.
int ThirdOctaveIndexOf(double f)
{
    if (!(f > 0.0) || !std::isfinite(f))
        return kLowestThirdIndex - 1;
    const double guess = 10.0 * std::log10(f / 1000.0);
    if (guess < kLowestThirdIndex - 2)
        return kLowestThirdIndex - 2;
    if (guess > kHighestThirdIndex + 2)
        return kHighestThirdIndex + 2;
    int k = int(std::lround(guess));
    // Settle on the band whose shared edges bracket f, whatever log10 rounded to.
    while (k >= kLowestThirdIndex - 1 && f < ThirdOctaveEdge(k))
        --k;
    while (k <= kHighestThirdIndex + 1 && f >= ThirdOctaveEdge(k + 1))
        ++k;
    return k;
}

} // namespace

COctaveManager::COctaveManager() = default;

COctaveManager::COctaveManager(int domainType, double firstCentre, double lastCentre, double bandWidth)
{
    Set(domainType, firstCentre, lastCentre, bandWidth);
}

void COctaveManager::Set(int domainType, double firstCentre, double lastCentre, double bandWidth)
{
    m_domainType = domainType;
    m_bandWidth = 0.0;
    m_bands.clear();

    if (domainType == kThirdOctave || domainType == kOctave) {
        int k1 = ThirdOctaveIndexOf(firstCentre);
        int k2 = ThirdOctaveIndexOf(lastCentre);
        const int step = domainType == kOctave ? 3 : 1;
        int lo = kLowestThirdIndex;
        int hi = kHighestThirdIndex;
        if (step == 3) {
            // Octave bands are the third-octave bands k = 3n; each spans k-1 .. k+1.
            k1 = FloorDiv(k1 + 1, 3) * 3;
            k2 = FloorDiv(k2 + 1, 3) * 3;
            lo = FloorDiv(kLowestThirdIndex + 2, 3) * 3;
            hi = FloorDiv(kHighestThirdIndex - 1, 3) * 3;
        }
        if (k1 < lo || k2 > hi || k1 > k2)
            return;
        const int half = step == 3 ? 1 : 0;
        for (int k = k1; k <= k2; k += step)
            m_bands.push_back({NominalCentre(k), ThirdOctaveEdge(k - half), ThirdOctaveEdge(k + half + 1)});
        return;
    }

    if (domainType == kConstantBandwidth) {
        const double width = bandWidth > 0.0 ? bandWidth : firstCentre;
        if (!(firstCentre > 0.0) || !(width > 0.0) || !std::isfinite(firstCentre) || !std::isfinite(lastCentre)
            || !std::isfinite(width) || lastCentre < firstCentre)
            return;
        // Tolerate a last centre written with a few digits less than the series holds.
        const double span = (lastCentre - firstCentre) / width;
        if (span + 1.0 > double(kMaxConstantBands))
            return;
        const int count = int(std::floor(span + 1e-6)) + 1;
        m_bandWidth = width;
        m_bands.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const double c = firstCentre + i * width;
            m_bands.push_back({c, c - 0.5 * width, c + 0.5 * width});
        }
        // Make neighbours share one edge value exactly.
        for (int i = 1; i < count; ++i)
            m_bands[size_t(i)].lower = m_bands[size_t(i) - 1].upper;
    }
}

double COctaveManager::GetFreq(int i) const
{
    return (i >= 0 && i < GetFreqCount()) ? m_bands[size_t(i)].centre : 0.0;
}

double COctaveManager::GetLowerFreq(int i) const
{
    return (i >= 0 && i < GetFreqCount()) ? m_bands[size_t(i)].lower : 0.0;
}

double COctaveManager::GetUpperFreq(int i) const
{
    return (i >= 0 && i < GetFreqCount()) ? m_bands[size_t(i)].upper : 0.0;
}

double COctaveManager::GetBandWidth(int i) const
{
    return (i >= 0 && i < GetFreqCount()) ? m_bands[size_t(i)].upper - m_bands[size_t(i)].lower : 0.0;
}

QString COctaveManager::GetFreqAsString(int i) const
{
    if (i < 0 || i >= GetFreqCount())
        return QString();
    return CGfxUtil::GetManipulatedFrequencyString(m_bands[size_t(i)].centre);
}

int COctaveManager::GetIndex(double freq) const
{
    if (m_bands.empty() || !std::isfinite(freq))
        return -1;
    // Bands ascend and share edges: binary search on the upper edges.
    size_t lo = 0;
    size_t hi = m_bands.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (m_bands[mid].upper <= freq)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == m_bands.size() || freq < m_bands[lo].lower)
        return -1;
    return int(lo);
}

bool COctaveManager::operator==(const COctaveManager& other) const
{
    if (m_domainType != other.m_domainType || m_bands.size() != other.m_bands.size())
        return false;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        if (m_bands[i].centre != other.m_bands[i].centre || m_bands[i].lower != other.m_bands[i].lower
            || m_bands[i].upper != other.m_bands[i].upper)
            return false;
    }
    return true;
}

COctaveManager* COctaveManager::Clone() const { return new COctaveManager(*this); }

void COctaveManager::Serialize(CArchive& ar)
{
    constexpr uint16_t kSchema = 1;
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << int32_t(m_domainType) << GetStartFreq() << GetEndFreq() << m_bandWidth;
        ar << int32_t(GetFreqCount());
        return;
    }
    ar.ReadSchema(kSchema, "COctaveManager");
    int32_t domain = 0;
    int32_t count = 0;
    double first = 0.0;
    double last = 0.0;
    double width = 0.0;
    ar >> domain >> first >> last >> width >> count;
    // Build aside and take it only when it matches what was written.
    COctaveManager table(domain, first, last, width);
    if (table.GetFreqCount() != count)
        ar.Fail(QStringLiteral("band table (domain %1, %2 to %3 Hz) does not give %4 bands")
                    .arg(domain)
                    .arg(first)
                    .arg(last)
                    .arg(count));
    m_domainType = table.m_domainType;
    m_bandWidth = table.m_bandWidth;
    m_bands = std::move(table.m_bands);
}

void COctaveManagerEx::Serialize(CArchive& ar)
{
    constexpr uint16_t kSchema = 1;
    if (ar.IsStoring())
        ar.WriteSchema(kSchema);
    else
        ar.ReadSchema(kSchema, "COctaveManagerEx");
    COctaveManager::Serialize(ar);
}
