/*
 * Holds the material data of one layer and supplies its modulus and loss factor at a frequency,
 * from a table when that is switched on and usable, otherwise from the constant. Properties left
 * open can be derived from the others, and a separate check reports the first physically
 * impossible value as text. Loading is laxer than that check, so a layer read from an archive can
 * still fail it.
 */
#include "trim/CZoTrimLayer.h"

#include "archive/CArchive.h"
#include "trim/CZoAcousticConst.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CZoTrimLayer, CObject)

namespace {
constexpr uint16_t kLayerSchema = 1;
}

bool CZoTrimLayer::operator==(const CZoTrimLayer& o) const
{
    return m_type == o.m_type && m_name == o.m_name && m_dThickness == o.m_dThickness &&
           m_dThickness2 == o.m_dThickness2 && m_dDensity == o.m_dDensity && m_dE == o.m_dE &&
           m_dG == o.m_dG && m_dPoisson == o.m_dPoisson && m_dEta == o.m_dEta &&
           m_dEtaMass == o.m_dEtaMass && m_dFlowRes == o.m_dFlowRes && m_dPorosity == o.m_dPorosity &&
           m_dTortuosity == o.m_dTortuosity && m_dVCL == o.m_dVCL && m_dTCL == o.m_dTCL &&
           m_dUnpeakOffset == o.m_dUnpeakOffset && m_bDR == o.m_bDR && m_bSwitch == o.m_bSwitch &&
           m_dA == o.m_dA && m_dB == o.m_dB && m_dC == o.m_dC && m_bEFreq == o.m_bEFreq &&
           m_eFreq == o.m_eFreq && m_eVal == o.m_eVal && m_bEtaFreq == o.m_bEtaFreq &&
           m_etaFreq == o.m_etaFreq && m_etaVal == o.m_etaVal;
}

QString CZoTrimLayer::GetNameLine(int i) const
{
    const QStringList lines = m_name.split(QLatin1Char('\n'));
    return i >= 0 && i < lines.size() ? lines[i] : QString();
}

void CZoTrimLayer::SetNameLine(int i, const QString& text)
{
    if (i < 0 || i >= kNameLines)
        return;
    QStringList lines = m_name.split(QLatin1Char('\n'));
    while (lines.size() <= i)
        lines.append(QString());
    // A newline within the text would make two lines of it and shift the index of all lines after
    // it.
    lines[i] = QString(text).remove(QLatin1Char('\n'));
    m_name = lines.join(QLatin1Char('\n'));
}

// Both tables change length together because Interpolate reads v at the indices of f. New entries
// are 0, and a frequency of 0 makes the whole table unusable, so the constant applies until it is
// filled in.
void CZoTrimLayer::SetEFreqCount(int n)
{
    n = std::max(0, n);
    m_eFreq.resize(size_t(n), 0.0);
    m_eVal.resize(size_t(n), 0.0);
}

void CZoTrimLayer::SetEtaFreqCount(int n)
{
    n = std::max(0, n);
    m_etaFreq.resize(size_t(n), 0.0);
    m_etaVal.resize(size_t(n), 0.0);
}

// Linear over the logarithm of frequency and constant beyond both ends. With 2 at 100 Hz and 4 at
// 400 Hz, 200 Hz gives t = ln 2 / ln 4 = 0.5 and the result 3. v must be at least as long as f.
double CZoTrimLayer::Interpolate(const std::vector<double>& f, const std::vector<double>& v, double at, double fallback)
{
    // Usable only with ascending positive frequencies; otherwise the constant stands.
    if (f.empty() || !(at > 0.0))
        return fallback;
    // The negated comparisons also reject NaN. Equal neighbours are refused because they would
    // make the divisor log(f[hi] / f[lo]) zero.
    for (size_t i = 0; i < f.size(); ++i) {
        if (!(f[i] > 0.0) || !std::isfinite(v[i]) || (i > 0 && !(f[i] > f[i - 1])))
            return fallback;
    }
    if (at <= f.front())
        return v.front();
    if (at >= f.back())
        return v.back();
    // The two returns above leave only frequencies strictly between the first and last entry, so
    // hi is at least 1 and still inside the table.
    const size_t hi = size_t(std::upper_bound(f.begin(), f.end(), at) - f.begin());
    const size_t lo = hi - 1;
    const double t = std::log(at / f[lo]) / std::log(f[hi] / f[lo]);
    return v[lo] + t * (v[hi] - v[lo]);
}

double CZoTrimLayer::GetE(double f) const
{
    return m_bEFreq ? Interpolate(m_eFreq, m_eVal, f, m_dE) : m_dE;
}

double CZoTrimLayer::GetEta(double f) const
{
    return m_bEtaFreq ? Interpolate(m_etaFreq, m_etaVal, f, m_dEta) : m_dEta;
}

// Uses E = 2 G (1 + nu) to find whichever of G and nu is open: E = 2.6 with nu = 0.3 gives G = 1,
// and E = 2.6 with G = 1 gives nu = 0.3. A G above 0 together with a nu between 0 and 0.5 is kept,
// even if the three disagree.
void CZoTrimLayer::SetNewLayerProperties(CZoTrimLayer& l)
{
    if (l.m_type == gap) {
        if (l.m_dDensity <= 0.0)
            l.m_dDensity = ZoAcoustic::kRho0;
        return;
    }
    if (l.m_dE > 0.0) {
        if (l.m_dG <= 0.0 && l.m_dPoisson > -1.0 && l.m_dPoisson < 0.5)
            l.m_dG = l.m_dE / (2.0 * (1.0 + l.m_dPoisson));
        else if (l.m_dG > 0.0 && (l.m_dPoisson <= 0.0 || l.m_dPoisson >= 0.5)) {
            const double nu = l.m_dE / (2.0 * l.m_dG) - 1.0;
            if (nu > -1.0 && nu < 0.5)
                l.m_dPoisson = nu;
        }
    }
    // A porosity of 0 counts as not given and becomes 1, although Validate would accept it.
    if (l.IsPorous()) {
        if (l.m_dPorosity <= 0.0 || l.m_dPorosity > 1.0)
            l.m_dPorosity = 1.0;
        if (l.m_dTortuosity < 1.0)
            l.m_dTortuosity = 1.0;
    }
}

// An empty string means the layer passed; otherwise the text names the first failed test.
QString CZoTrimLayer::Validate() const
{
    auto bad = [&](const char* what) {
        return QStringLiteral("Trim layer \"%1\": %2.").arg(GetNameLine(1).isEmpty() ? GetNameLine(0) : GetNameLine(1),
                                                            QLatin1String(what));
    };
    const double values[] = {m_dThickness, m_dThickness2, m_dDensity, m_dE, m_dG, m_dPoisson, m_dEta,
                             m_dFlowRes, m_dPorosity, m_dTortuosity, m_dVCL, m_dTCL};
    // Has to precede the range tests: comparisons with NaN are false, so NaN would pass them all.
    for (double v : values) {
        if (!std::isfinite(v))
            return bad("a value is not a number");
    }
    if (m_type < gap || m_type > fibre)
        return bad("unknown layer type");
    if (m_dThickness < 0.0 || m_dThickness2 < 0.0)
        return bad("the thickness is negative");
    if (m_dDensity < 0.0)
        return bad("the density is negative");
    if (m_dE < 0.0 || m_dG < 0.0)
        return bad("a modulus is negative");
    if (m_dEta < 0.0)
        return bad("the loss factor is negative");
    if (m_dFlowRes < 0.0 || m_dVCL < 0.0 || m_dTCL < 0.0)
        return bad("a porous parameter is negative");
    if (m_dPorosity < 0.0 || m_dPorosity > 1.0)
        return bad("the porosity is outside 0 to 1");
    // A density of 0 is accepted while the thickness is 0 as well.
    if (m_type == plate || m_type == septum) {
        if (m_dThickness > 0.0 && m_dDensity <= 0.0)
            return bad("a plate layer needs a density above 0");
        if (m_dPoisson <= -1.0 || m_dPoisson >= 0.5)
            return bad("Poisson's ratio is outside -1 to 0.5");
    }
    return QString();
}

void CZoTrimLayer::Serialize(CArchive& ar)
{
    // Both branches must list the fields in the same order, and the type travels as a 32-bit
    // integer.
    if (ar.IsStoring()) {
        ar.WriteSchema(kLayerSchema);
        ar << int32_t(m_type) << m_name << m_dThickness << m_dThickness2 << m_dDensity << m_dE << m_dG
           << m_dPoisson << m_dEta << m_dEtaMass << m_dFlowRes << m_dPorosity << m_dTortuosity << m_dVCL
           << m_dTCL << m_dUnpeakOffset << m_bDR << m_bSwitch << m_dA << m_dB << m_dC;
        ar << m_bEFreq;
        ar.WriteDoubles(m_eFreq);
        ar.WriteDoubles(m_eVal);
        ar << m_bEtaFreq;
        ar.WriteDoubles(m_etaFreq);
        ar.WriteDoubles(m_etaVal);
    } else {
        ar.ReadSchema(kLayerSchema, "CZoTrimLayer");
        int32_t type = 0;
        ar >> type >> m_name >> m_dThickness >> m_dThickness2 >> m_dDensity >> m_dE >> m_dG >> m_dPoisson >>
            m_dEta >> m_dEtaMass >> m_dFlowRes >> m_dPorosity >> m_dTortuosity >> m_dVCL >> m_dTCL >>
            m_dUnpeakOffset >> m_bDR >> m_bSwitch >> m_dA >> m_dB >> m_dC;
        m_type = type;
        ar >> m_bEFreq;
        ar.ReadDoubles(m_eFreq);
        ar.ReadDoubles(m_eVal);
        ar >> m_bEtaFreq;
        ar.ReadDoubles(m_etaFreq);
        ar.ReadDoubles(m_etaVal);
        // Interpolate runs over the frequencies and indexes the values alike, so a shorter value
        // table would be read past its end.
        if (m_eFreq.size() != m_eVal.size() || m_etaFreq.size() != m_etaVal.size())
            ar.Fail(QStringLiteral("trim layer: frequency and value tables differ in length"));
        // Only what makes the file unreadable is refused here; physically odd values load and
        // are reported when a calculation uses them.
        if (m_type < gap || m_type > fibre)
            ar.Fail(QStringLiteral("trim layer: unknown type %1").arg(m_type));
        for (double v : {m_dThickness, m_dThickness2, m_dDensity, m_dE, m_dG, m_dPoisson, m_dEta, m_dEtaMass,
                         m_dFlowRes, m_dPorosity, m_dTortuosity, m_dVCL, m_dTCL, m_dUnpeakOffset, m_dA, m_dB, m_dC}) {
            if (!std::isfinite(v))
                ar.Fail(QStringLiteral("trim layer: a value is not a number"));
        }
    }
}
