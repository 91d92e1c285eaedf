/*
 * Holds a trim as two owned layer lists, the trim's own layers and the base plate's layers,
 * together with per-band curves. CompositeBasePlate reduces the base layers to mass, bending
 * stiffness and loss factor at one frequency; GetBasePlateProps feeds it the band's frequency and
 * loss value and can add the trim's mass. Copying duplicates layers and curves, so two trims share
 * neither. Getters lend pointers, while the Add methods and SetFunc take ownership.
 */
#include "trim/CZoTrim.h"

#include "archive/CArchive.h"
#include "trim/CZoDampingLayer.h"
#include "trim/TrimFuncUtil.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CZoTrim, CObject)

namespace {
constexpr uint16_t kTrimSchema = 1;
// A serialised layer takes at least its class name, schema and values.
constexpr size_t kMinLayerBytes = 16;
} // namespace

// --- layer lists ------------------------------------------------------------------------------

void WriteTrimLayerList(CArchive& ar, const std::vector<std::unique_ptr<CZoTrimLayer>>& list)
{
    // The count precedes the objects because the reader uses it to know how many to take.
    ar.WriteCount(list.size());
    for (const auto& l : list)
        ar.WriteObject(l.get());
}

void ReadTrimLayerList(CArchive& ar, std::vector<std::unique_ptr<CZoTrimLayer>>& list)
{
    // Entries are gathered here and moved into the caller's list only after the loop, so a read
    // left by an exception does not leave that list half filled.
    std::vector<std::unique_ptr<CZoTrimLayer>> read;
    const uint64_t n = ar.ReadCount(kMinLayerBytes);
    for (uint64_t i = 0; i < n; ++i) {
        std::unique_ptr<CZoTrimLayer> l(ar.ReadObjectAs<CZoTrimLayer>(CClassAllowList{RUNTIME_CLASS(CZoTrimLayer)}));
        if (!l)
            ar.Fail(QStringLiteral("trim layer list: empty entry"));
        read.push_back(std::move(l));
    }
    list = std::move(read);
}

std::vector<std::unique_ptr<CZoTrimLayer>> CopyTrimLayers(const std::vector<std::unique_ptr<CZoTrimLayer>>& list)
{
    std::vector<std::unique_ptr<CZoTrimLayer>> out;
    out.reserve(list.size());
    // Entries must not be null: each one is dereferenced here, as in the comparison below.
    // ReadTrimLayerList and the Add methods reject null for this reason.
    for (const auto& l : list)
        out.push_back(std::make_unique<CZoTrimLayer>(*l));
    return out;
}

bool EqualTrimLayers(const std::vector<std::unique_ptr<CZoTrimLayer>>& a,
                     const std::vector<std::unique_ptr<CZoTrimLayer>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Compares the layers themselves; the pointers of two copies always differ.
        if (*a[i] != *b[i])
            return false;
    }
    return true;
}

bool CompositeBasePlate(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers, double f, double plateE,
                        double plateEta, bool withDamping, CZoCompositePlate& out)
{
    out = CZoCompositePlate{};
    if (layers.empty())
        return false;
    std::vector<CZoDampingLayerProps> stack;
    // Layer 0 is the plate and the rest are its treatment, so without damping only the plate is
    // looked at. If that layer is a gap or porous, the stack stays empty and the result is false.
    const size_t n = withDamping ? layers.size() : 1;
    for (size_t i = 0; i < n; ++i) {
        const CZoTrimLayer& l = *layers[i];
        // For example, plate, gap and solid layer with damping on give a stack of two entries, the
        // first and the third.
        if (l.GetType() == CZoTrimLayer::gap || l.IsPorous())
            continue; // only bonded solid layers bend with the plate
        CZoDampingLayerProps p;
        // A positive plateE or plateEta replaces the material value for layer 0 alone; 0 means the
        // layer's own value at f is used.
        p.E = (i == 0 && plateE > 0.0) ? plateE : l.GetE(f);
        p.eta = (i == 0 && plateEta > 0.0) ? plateEta : l.GetEta(f);
        p.h = l.m_dThickness;
        p.rho = l.m_dDensity;
        // Isotropic elasticity requires -1 < nu < 0.5; values outside it, and NaN, fall back to
        // 0.3.
        p.nu = (l.m_dPoisson > -1.0 && l.m_dPoisson < 0.5) ? l.m_dPoisson : 0.3;
        // Written as negated comparisons so that NaN is rejected along with negative values.
        if (!(p.h >= 0.0) || !(p.rho >= 0.0) || !(p.E >= 0.0) || !(p.eta >= 0.0))
            return false;
        stack.push_back(p);
    }
    if (stack.empty())
        return false;
    out = CZoDampingLayer::Composite(stack);
    // A massless composite counts as failure, although `out` has already been filled.
    return out.m > 0.0;
}

bool CompositeBasePlate(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers, double f, double plateE,
                        double plateEta, bool withDamping, double& m, double& B, double& eta)
{
    CZoCompositePlate c;
    const bool ok = CompositeBasePlate(layers, f, plateE, plateEta, withDamping, c);
    // Written whether or not the call succeeded, so callers must test the result before using
    // them.
    m = c.m;
    B = c.B;
    eta = c.eta;
    return ok;
}

// --- CZoTrim ----------------------------------------------------------------------------------

CZoTrim::CZoTrim() = default;
CZoTrim::~CZoTrim() = default;

CZoTrim::CZoTrim(const CZoTrim& other) : CObject()
{
    CopyFrom(other);
    // Only construction takes over the applied area. Assignment leaves the target's own, so after
    // a = b the two can still compare unequal, because operator== includes the area.
    m_dAppliedArea = other.m_dAppliedArea;
}

CZoTrim& CZoTrim::operator=(const CZoTrim& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CZoTrim::CopyFrom(const CZoTrim& o)
{
    // A new member has to be added here, in operator== and in both branches of Serialize, or it is
    // lost on copying or saving.
    m_nKind = o.m_nKind;
    m_layers = CopyTrimLayers(o.m_layers);
    m_baseLayers = CopyTrimLayers(o.m_baseLayers);
    m_dAreaDensity = o.m_dAreaDensity;
    m_dBaseLoss = o.m_dBaseLoss;
    m_bDampingCoat = o.m_bDampingCoat;
    m_dDampingPercent = o.m_dDampingPercent;
    m_nDampingMode = o.m_nDampingMode;
    m_bILFromLayers = o.m_bILFromLayers;
    m_ep = TrimFunc::Clone(o.m_ep.get());
    for (int i = 0; i < funcCount; ++i)
        m_funcs[i] = TrimFunc::Clone(o.m_funcs[i].get());
}

bool CZoTrim::operator==(const CZoTrim& o) const
{
    if (m_dAppliedArea != o.m_dAppliedArea || m_nKind != o.m_nKind || m_dAreaDensity != o.m_dAreaDensity ||
        m_dBaseLoss != o.m_dBaseLoss || m_bDampingCoat != o.m_bDampingCoat ||
        m_dDampingPercent != o.m_dDampingPercent || m_nDampingMode != o.m_nDampingMode ||
        m_bILFromLayers != o.m_bILFromLayers || !EqualTrimLayers(m_layers, o.m_layers) ||
        !EqualTrimLayers(m_baseLayers, o.m_baseLayers) || !TrimFunc::Equal(m_ep.get(), o.m_ep.get()))
        return false;
    for (int i = 0; i < funcCount; ++i) {
        if (!TrimFunc::Equal(m_funcs[i].get(), o.m_funcs[i].get()))
            return false;
    }
    return true;
}

CZoTrimLayer* CZoTrim::GetLayer(int i) const
{
    return i >= 0 && i < GetLayerCount() ? m_layers[size_t(i)].get() : nullptr;
}

CZoTrimLayer* CZoTrim::AddLayer(CZoTrimLayer* layer)
{
    if (!layer)
        return nullptr;
    // The list owns the layer from here on, so it must come from new and have no other owner. The
    // returned pointer is valid until the layer is deleted or the list is replaced.
    m_layers.emplace_back(layer);
    return layer;
}

bool CZoTrim::DeleteLayer(int i)
{
    if (i < 0 || i >= GetLayerCount())
        return false;
    m_layers.erase(m_layers.begin() + i);
    return true;
}

void CZoTrim::DeleteAllLayers()
{
    m_layers.clear();
}

bool CZoTrim::SwapLayer(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetLayerCount() || j >= GetLayerCount())
        return false;
    // Exchanges the owning pointers, not the layers, so pointers from GetLayer stay valid but
    // belong to the other index.
    std::swap(m_layers[size_t(i)], m_layers[size_t(j)]);
    return true;
}

double CZoTrim::GetThickness() const
{
    double t = 0.0;
    for (const auto& l : m_layers)
        t += l->m_dThickness;
    return t;
}

double CZoTrim::GetLayerMass() const
{
    // A trim that is not layered has its mass per area given directly, and its layer list is
    // ignored.
    if (!IsLayered())
        return m_dAreaDensity;
    double m = 0.0;
    for (const auto& l : m_layers)
        m += l->GetSurfaceMass();
    return m;
}

CZoTrimLayer* CZoTrim::GetBaseLayer(int i) const
{
    return i >= 0 && i < GetBaseLayerCount() ? m_baseLayers[size_t(i)].get() : nullptr;
}

CZoTrimLayer* CZoTrim::AddBaseLayer(CZoTrimLayer* layer)
{
    if (!layer)
        return nullptr;
    m_baseLayers.emplace_back(layer);
    return layer;
}

bool CZoTrim::DeleteBaseLayer(int i)
{
    if (i < 0 || i >= GetBaseLayerCount())
        return false;
    m_baseLayers.erase(m_baseLayers.begin() + i);
    return true;
}

void CZoTrim::DeleteAllBaseLayers()
{
    m_baseLayers.clear();
}

void CZoTrim::CopyTrimLayerList(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers)
{
    // Replaces the base layers, not the trim's own layers, with deep copies.
    m_baseLayers = CopyTrimLayers(layers);
}

void CZoTrim::CopyFunc(const CZoFunc* ep)
{
    m_ep = TrimFunc::Clone(ep);
}

CZoFunc* CZoTrim::GetFunc(int slot) const
{
    return slot >= 0 && slot < funcCount ? m_funcs[slot].get() : nullptr;
}

void CZoTrim::SetFunc(int slot, CZoFunc* func)
{
    // Ownership passes in every case: a valid slot frees its previous curve, and an invalid slot
    // deletes the one passed in, so the caller must not use it after a failed set.
    if (slot >= 0 && slot < funcCount)
        m_funcs[slot].reset(func);
    else
        delete func;
}

void CZoTrim::CreateFuncs(const COctaveManager& bands)
{
    // Only empty slots are filled, so calling this again keeps curves that already hold data.
    if (!m_funcs[funcIL])
        m_funcs[funcIL] = TrimFunc::MakeSpectrum(QStringLiteral("IL"), bands, 0.0);
    if (!m_funcs[funcAbsorption])
        m_funcs[funcAbsorption] = TrimFunc::MakeSpectrum(QStringLiteral("Absorption"), bands, 0.0);
}

double CZoTrim::BandFrequency(int band) const
{
    // The first curve that has this band supplies the frequency, with m_ep ahead of IL and
    // absorption. If none has it, the result is 0 and the layer values are then asked for at 0.
    for (const CZoFunc* f : {m_ep.get(), m_funcs[funcIL].get(), m_funcs[funcAbsorption].get()}) {
        if (f && band >= 0 && band < f->GetDataCount())
            return f->DataIndex(band);
    }
    return 0.0;
}

bool CZoTrim::GetBasePlateProps(int band, double& m, double& B, double& eta, bool withTrimMass, bool withDamping) const
{
    const double f = BandFrequency(band);
    const double ep = TrimFunc::Value(m_ep.get(), band, 0.0);
    // The 0.0 keeps the plate's own modulus, while ep overrides its loss factor only where the
    // curve is positive.
    if (!CompositeBasePlate(m_baseLayers, f, 0.0, ep, withDamping, m, B, eta))
        return false;
    // The trim adds mass alone; B and eta stay those of the base plate.
    if (withTrimMass)
        m += GetLayerMass();
    return true;
}

double CZoTrim::GetEd(int band, bool withDamping) const
{
    double m, B, eta;
    return GetBasePlateProps(band, m, B, eta, false, withDamping) ? eta : 0.0;
}

void CZoTrim::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kTrimSchema);
        // The reading branch must take the same values in the same order. Both enums travel as
        // 32-bit integers.
        ar << m_dAppliedArea << int32_t(m_nKind) << m_dAreaDensity << m_dBaseLoss << m_bDampingCoat
           << m_dDampingPercent << int32_t(m_nDampingMode) << m_bILFromLayers;
        WriteTrimLayerList(ar, m_layers);
        WriteTrimLayerList(ar, m_baseLayers);
        TrimFunc::Write(ar, m_ep);
        for (auto& f : m_funcs)
            TrimFunc::Write(ar, f);
    } else {
        ar.ReadSchema(kTrimSchema, "CZoTrim");
        int32_t kind = 0, mode = 0;
        ar >> m_dAppliedArea >> kind >> m_dAreaDensity >> m_dBaseLoss >> m_bDampingCoat >> m_dDampingPercent >>
            mode >> m_bILFromLayers;
        // Rejects infinity as well as NaN.
        if (!std::isfinite(m_dAppliedArea))
            ar.Fail(QStringLiteral("trim: applied area is not a number"));
        if (!std::isfinite(m_dAreaDensity) || !std::isfinite(m_dBaseLoss) || !std::isfinite(m_dDampingPercent))
            ar.Fail(QStringLiteral("trim: a value is not a number"));
        m_nKind = kind;
        m_nDampingMode = mode;
        ReadTrimLayerList(ar, m_layers);
        ReadTrimLayerList(ar, m_baseLayers);
        TrimFunc::Read(ar, m_ep);
        // No slot count is stored, so the size of m_funcs is part of the format and changing it
        // needs a new schema.
        for (auto& f : m_funcs)
            TrimFunc::Read(ar, f);
    }
}
