/*
 * Works out how much sound passes through small openings in a panel and expresses it as
 * transmission loss and coupling loss factors. Tau in the base class combines the duct and end
 * impedances that each shape supplies into a transmission coefficient. BandTau prefers a usable
 * stored TL value to that model, and CalcLeakClf multiplies its result by the shape's open area.
 * SetParams has to come first, because the dimensions start at zero and the duct formulas divide
 * by the gap or diameter. The leak owns its spectra, clones them on copy and archives them after
 * the dimensions.
 */
#include "trim/CZoLeak.h"

#include "trim/CZoAcousticConst.h"
#include "trim/TrimFuncUtil.h"

#include <cmath>

using namespace ZoAcoustic;
using cd = std::complex<double>;

IMPLEMENT_DYNAMIC(CZoLeak, CObject)
IMPLEMENT_SERIAL(CZoSlitLeak, CZoLeak)
IMPLEMENT_SERIAL(CZoCircLeak, CZoLeak)
IMPLEMENT_SERIAL(CZoRectLeak, CZoLeak)

namespace {
constexpr uint16_t kLeakSchema = 1;
constexpr double kEuler = 0.5772156649015329;

/// Struve function H1, Aarts & Janssen (2003) approximation (error below 0.005).
double StruveH1(double z)
{
    // At z = 0 the full formula would divide zero by zero, so tiny arguments use the leading term
    // of the power series.
    if (z < 1e-6)
        return 2.0 * z * z / (3.0 * kPi);
    return 2.0 / kPi - std::cyl_bessel_j(0.0, z) + (16.0 / kPi - 5.0) * std::sin(z) / z +
           (12.0 - 36.0 / kPi) * (1.0 - std::cos(z)) / (z * z);
}

/// Baffled circular piston of radius a: specific radiation impedance.
cd PistonImpedance(double omega, double c, double a)
{
    const double ka = omega / c * a;
    // Both parts below divide by ka. They tend to zero with it, R as ka^2 / 2 and X as 8 ka / (3
    // pi), so zero is the limit.
    if (ka < 1e-9)
        return cd(0.0, 0.0);
    const double R = 1.0 - std::cyl_bessel_j(1.0, 2.0 * ka) / ka;
    const double X = StruveH1(2.0 * ka) / ka;
    return kRho0 * c * cd(R, X);
}

/// Duct between parallel walls a gap g apart, depth d: Poiseuille flow at low frequency, a
/// viscous boundary layer at high frequency (x is the gap over the boundary-layer thickness).
cd GapDuct(double omega, double g, double d)
{
    const double x = 0.5 * g * std::sqrt(omega * kRho0 / kViscosity);
    // s is 1 at low frequency, giving the Poiseuille resistance 12 mu d / g^2 and 1.2 times the
    // air mass. As s grows, the resistance rises with the square root of omega and the mass falls
    // towards rho d. A 1 mm gap 10 mm deep starts at about 2.2 Pa s/m.
    const double s = std::sqrt(1.0 + x * x / 18.0);
    const double r = 12.0 * kViscosity * d / (g * g) * s;
    const double mass = kRho0 * d * (1.0 + 0.2 / s);
    return cd(r, omega * mass);
}
} // namespace

CZoLeak::CZoLeak() = default;
// Defined here because the header only forward-declares the function classes, and unique_ptr needs
// the complete type to delete them.
CZoLeak::~CZoLeak() = default;

// The unique_ptr members rule out a default copy, so fields are listed by hand. A new field must
// also go into operator= and Serialize.
CZoLeak::CZoLeak(const CZoLeak& other)
    : CObject(), m_name(other.m_name), m_depth(other.m_depth), m_width(other.m_width),
      m_length(other.m_length), m_radius(other.m_radius), m_resistance(other.m_resistance),
      m_tl(TrimFunc::Clone(other.m_tl.get())), m_il(TrimFunc::Clone(other.m_il.get()))
{
}

CZoLeak& CZoLeak::operator=(const CZoLeak& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_depth = other.m_depth;
        m_width = other.m_width;
        m_length = other.m_length;
        m_radius = other.m_radius;
        m_resistance = other.m_resistance;
        m_tl = TrimFunc::Clone(other.m_tl.get());
        m_il = TrimFunc::Clone(other.m_il.get());
    }
    return *this;
}

bool CZoLeak::CheckDims(std::initializer_list<double> dims, double resistance)
{
    for (double d : dims) {
        // The negated comparison refuses NaN as well as zero and negative values; isfinite also
        // stops infinity.
        if (!std::isfinite(d) || !(d > 0.0))
            return false;
    }
    return std::isfinite(resistance) && resistance >= 0.0;
}

double CZoLeak::Tau(double f, double c) const
{
    if (!(f > 0.0) || !(c > 0.0))
        return 0.0;
    const double omega = kTwoPi * f;
    const cd zr = EndImpedance(omega, c);
    const cd zt = DuctImpedance(omega) + cd(m_resistance, 0.0);
    // Both ends carry the same radiation load, hence the factor 2. With no duct impedance and zr =
    // rho c, the result is 4 (rho c)^2 / (2 rho c)^2 = 1.
    const cd den = zt + 2.0 * zr;
    if (!(std::abs(den) > 0.0))
        return 0.0;
    // Blocked pressure 2p drives the duct loaded by both ends; the outer end radiates.
    const double tau = 4.0 * kRho0 * c * zr.real() / std::norm(den);
    return std::isfinite(tau) && tau > 0.0 ? tau : 0.0;
}

double CZoLeak::BandFrequency(int band) const
{
    // The TL function takes precedence; the IL function is asked only when TL is absent or does
    // not reach this band.
    if (m_tl && band >= 0 && band < m_tl->GetDataCount())
        return m_tl->DataIndex(band);
    if (m_il && band >= 0 && band < m_il->GetDataCount())
        return m_il->DataIndex(band);
    return 0.0;
}

double CZoLeak::BandTau(int band, double f, double c) const
{
    if (m_tl && band >= 0 && band < m_tl->GetDataCount()) {
        const double tl = m_tl->DataValue(band);
        // A value that is not finite, or is -307 or lower, counts as no data and the model answers
        // instead. A TL of 20 dB gives 0.01.
        if (std::isfinite(tl) && tl > -307.0)
            return std::pow(10.0, -0.1 * tl);
    }
    return Tau(f, c);
}

double CZoLeak::CalcLeakClf(int band, double omega, double c, double volume) const
{
    if (!(omega > 0.0) || !(c > 0.0) || !(volume > 0.0))
        return 0.0;
    const double area = Area(band);
    const double tau = BandTau(band, omega / kTwoPi, c);
    // With c = 343, 0.001 m^2 of opening, tau = 1, omega = 1000 and 1 m^3, this is 0.343 / 4000,
    // about 8.6e-5.
    const double eta = c * area * tau / (4.0 * omega * volume);
    return std::isfinite(eta) && eta > 0.0 ? eta : 0.0;
}

CZoFunc* CZoLeak::CreateTL(const COctaveManager& bands)
{
    m_tl = TrimFunc::MakeSpectrum(QStringLiteral("Leak TL"), bands, 0.0);
    for (int i = 0; i < bands.GetFreqCount(); ++i) {
        // The spectrum is fixed at kC0 and at the present dimensions, so a band served from it
        // ignores the c passed to BandTau. SetParams does not refresh it; call CreateTL again
        // after a change.
        const double tau = Tau(bands.GetFreq(i), kC0);
        m_tl->DataValue(i) = tau > 0.0 ? -10.0 * std::log10(tau) : 0.0;
    }
    return m_tl.get();
}

CZoVecFunc* CZoLeak::CreateIL(const COctaveManager& bands)
{
    CZoSubsystemTable table;
    table.Add(QStringLiteral("IL1"));
    table.Add(QStringLiteral("IL2"));
    m_il = std::make_unique<CZoVecFunc>(QStringLiteral("Leak IL"), table, bands.GetFreqCount());
    for (int i = 0; i < bands.GetFreqCount(); ++i)
        m_il->DataIndex(i) = bands.GetFreq(i);
    return m_il.get();
}

void CZoLeak::DeleteIL()
{
    m_il.reset();
}

bool CZoLeak::operator==(const CZoLeak& other) const
{
    return GetKind() == other.GetKind() && m_name == other.m_name && m_depth == other.m_depth &&
           m_width == other.m_width && m_length == other.m_length && m_radius == other.m_radius &&
           m_resistance == other.m_resistance && TrimFunc::Equal(m_tl.get(), other.m_tl.get()) &&
           TrimFunc::Equal(m_il.get(), other.m_il.get());
}

CZoLeak* CZoLeak::Clone() const
{
    return static_cast<CZoLeak*>(DuplicateSerializable(*this));
}

void CZoLeak::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kLeakSchema);
        ar << m_name << m_depth << m_width << m_length << m_radius << m_resistance;
        TrimFunc::Write(ar, m_tl);
        TrimFunc::Write(ar, m_il);
    } else {
        ar.ReadSchema(kLeakSchema, "CZoLeak");
        ar >> m_name >> m_depth >> m_width >> m_length >> m_radius >> m_resistance;
        // Zero is accepted here, unlike in SetParams, because each shape leaves some dimension
        // unused: a slit has no radius and a round hole sets no length.
        for (double v : {m_depth, m_width, m_length, m_radius, m_resistance}) {
            if (!std::isfinite(v) || v < 0.0)
                ar.Fail(QStringLiteral("leak \"%1\": dimension out of range").arg(m_name));
        }
        TrimFunc::Read(ar, m_tl);
        TrimFunc::Read(ar, m_il);
    }
}

// --- slit -------------------------------------------------------------------------------------

CZoSlitLeak::CZoSlitLeak() = default;
CZoSlitLeak::~CZoSlitLeak() = default;

CZoSlitLeak::CZoSlitLeak(const CZoSlitLeak& other)
    : CZoLeak(other), m_widthFunc(TrimFunc::Clone(other.m_widthFunc.get()))
{
}

CZoSlitLeak& CZoSlitLeak::operator=(const CZoSlitLeak& other)
{
    if (this != &other) {
        CZoLeak::operator=(other);
        m_widthFunc = TrimFunc::Clone(other.m_widthFunc.get());
    }
    return *this;
}

bool CZoSlitLeak::SetParams(double depth, double width, double length, double resistance)
{
    if (!CheckDims({depth, width, length}, resistance))
        return false;
    m_depth = depth;
    m_width = width;
    m_length = length;
    m_resistance = resistance;
    return true;
}

double CZoSlitLeak::Area(int band) const
{
    const double w = TrimFunc::Value(m_widthFunc.get(), band, m_width);
    // The clamp turns a negative or NaN width into zero area, for which CalcLeakClf returns 0.
    return std::max(0.0, w) * m_length;
}

CZoFunc* CZoSlitLeak::CreateWidthFunc(const COctaveManager& bands)
{
    m_widthFunc = TrimFunc::MakeSpectrum(QStringLiteral("Slit Width"), bands, m_width);
    return m_widthFunc.get();
}

cd CZoSlitLeak::DuctImpedance(double omega) const
{
    return GapDuct(omega, m_width, m_depth);
}

cd CZoSlitLeak::EndImpedance(double omega, double c) const
{
    // A narrow baffled strip: resistance k w / 2 at low frequency (2-D line source), rising
    // smoothly to rho c; the mass end correction w/pi (ln(8/(k w)) - Euler's constant).
    const double kw = omega / c * m_width;
    // For k w = 0.01 this is about 0.005, close to k w / 2; for wide strips it approaches 1.
    const double R = 1.0 - std::exp(-0.5 * kw);
    // The logarithm term turns negative once k w exceeds about 4.5, and the outer max then holds
    // the added mass at zero. The inner floor keeps the logarithm finite. At k w = 0.01 the
    // correction is about 1.94 widths.
    const double delta = std::max(0.0, m_width / kPi * (std::log(8.0 / std::max(kw, 1e-12)) - kEuler));
    return kRho0 * c * cd(R, omega / c * delta);
}

void CZoSlitLeak::Serialize(CArchive& ar)
{
    // The base fields come first in both directions, and the width function follows them without a
    // schema number of its own.
    CZoLeak::Serialize(ar);
    if (ar.IsStoring())
        TrimFunc::Write(ar, m_widthFunc);
    else
        TrimFunc::Read(ar, m_widthFunc);
}

// --- circular hole ----------------------------------------------------------------------------

bool CZoCircLeak::SetParams(double depth, double radius, double resistance)
{
    // Checking before the first assignment leaves the leak unchanged when the values are refused.
    if (!CheckDims({depth, radius}, resistance))
        return false;
    m_depth = depth;
    m_radius = radius;
    // The diameter is stored as the width, so GetWidth also answers for a round hole; the
    // impedances and the area use the radius.
    m_width = 2.0 * radius;
    m_resistance = resistance;
    return true;
}

double CZoCircLeak::Area(int) const
{
    return kPi * m_radius * m_radius;
}

cd CZoCircLeak::DuctImpedance(double omega) const
{
    // Maa's approximation of the round duct (Crandall's Bessel solution).
    const double d = 2.0 * m_radius;
    const double x = m_radius * std::sqrt(omega * kRho0 / kViscosity);
    const double r = 32.0 * kViscosity * m_depth / (d * d) * std::sqrt(1.0 + x * x / 32.0);
    // The mass factor runs from 1 + 1/3 at low frequency, where the flow profile is parabolic,
    // down to 1 at high frequency.
    const double mass = kRho0 * m_depth * (1.0 + 1.0 / std::sqrt(9.0 + x * x / 2.0));
    return cd(r, omega * mass);
}

cd CZoCircLeak::EndImpedance(double omega, double c) const
{
    return PistonImpedance(omega, c, m_radius);
}

void CZoCircLeak::Serialize(CArchive& ar)
{
    CZoLeak::Serialize(ar);
}

// --- rectangular hole -------------------------------------------------------------------------

bool CZoRectLeak::SetParams(double depth, double width, double length, double resistance)
{
    if (!CheckDims({depth, width, length}, resistance))
        return false;
    m_depth = depth;
    m_width = width;
    m_length = length;
    m_resistance = resistance;
    return true;
}

double CZoRectLeak::Area(int) const
{
    return m_width * m_length;
}

// Taking the smaller side makes the result independent of which side is called width. A 2 mm by 50
// mm hole acts as a 2 mm gap, without friction on its two short walls.
cd CZoRectLeak::DuctImpedance(double omega) const
{
    // The narrow side governs the viscous loss.
    return GapDuct(omega, std::min(m_width, m_length), m_depth);
}

// A 10 mm by 40 mm hole gets a radius of about 11.3 mm; the side ratio has no effect here.
cd CZoRectLeak::EndImpedance(double omega, double c) const
{
    // A piston of the same area.
    return PistonImpedance(omega, c, std::sqrt(m_width * m_length / kPi));
}

void CZoRectLeak::Serialize(CArchive& ar)
{
    CZoLeak::Serialize(ar);
}
