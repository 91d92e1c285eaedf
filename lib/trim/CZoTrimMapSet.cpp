/*
 * Ties the two faces of a shell to its base layers and works out mass, bending stiffness and wave
 * data from them. The faces are child elements found by their order, while layers, spectra and
 * leaks are owned members. The per-band methods share one path: BandFrequency turns the index into
 * a frequency, the modulus and Ep spectra supply the plate's values, and CompositeBasePlate
 * combines the layers; wave numbers, modal densities and the equivalent modulus follow from its
 * results. Base layer 0 must be the plate, since Poisson's ratio and the damping layers are picked
 * by position.
 */
#include "trim/CZoTrimMapSet.h"

#include "element/CZoFuncElement.h"
#include "element/ElementTypes.h"
#include "trim/CZoAcousticConst.h"
#include "trim/CZoPlateWave.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/TrimFuncUtil.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CZoTrimMapSet, CMElement)

namespace {
constexpr uint16_t kSetSchema = 1;
constexpr size_t kMinLeakBytes = 16;
} // namespace

CZoTrimMapSet::CZoTrimMapSet(const QString& name, CMElement* parent)
    : CMElement(name, parent, kTypeId)
{
    // The pointers are not kept: GetTrimMap finds the faces again among the children by order, so
    // Face 1 has to be created first to be face 0.
    new CZoTrimMap(QStringLiteral("Face 1"), this);
    new CZoTrimMap(QStringLiteral("Face 2"), this);
}

CZoTrimMapSet::~CZoTrimMapSet() = default;

CZoTrimMapSet& CZoTrimMapSet::operator=(const CZoTrimMapSet& o)
{
    // Copying onto itself would clear the leaks before they are cloned.
    if (this == &o)
        return *this;
    for (int face = 0; face < 2; ++face) {
        CZoTrimMap* mine = GetTrimMap(face);
        const CZoTrimMap* theirs = o.GetTrimMap(face);
        if (mine && theirs) {
            // Assigning a map also copies its cavity, so this face's own is saved first and put
            // back. The modified mark does come across from the source.
            const QString cavity = mine->GetCavity();
            *mine = *theirs;
            mine->SetCavity(cavity);
        }
    }
    m_baseLayers = CopyTrimLayers(o.m_baseLayers);
    m_dArea = o.m_dArea;
    m_dPerimeter = o.m_dPerimeter;
    m_dExclude = o.m_dExclude;
    m_nLock = o.m_nLock;
    m_ep = TrimFunc::Clone(o.m_ep.get());
    m_eFunc = TrimFunc::Clone(o.m_eFunc.get());
    m_lossFunc = TrimFunc::Clone(o.m_lossFunc.get());
    m_leaks.clear();
    for (const auto& l : o.m_leaks)
        m_leaks.emplace_back(l->Clone());
    m_grid = o.m_grid;
    return *this;
}

bool CZoTrimMapSet::operator==(const CZoTrimMapSet& o) const
{
    if (GetName() != o.GetName() || m_dArea != o.m_dArea || m_dPerimeter != o.m_dPerimeter ||
        m_dExclude != o.m_dExclude || m_nLock != o.m_nLock || !EqualTrimLayers(m_baseLayers, o.m_baseLayers) ||
        !TrimFunc::Equal(m_ep.get(), o.m_ep.get()) || !TrimFunc::Equal(m_eFunc.get(), o.m_eFunc.get()) ||
        !TrimFunc::Equal(m_lossFunc.get(), o.m_lossFunc.get()) || !(m_grid == o.m_grid) ||
        m_leaks.size() != o.m_leaks.size())
        return false;
    for (size_t i = 0; i < m_leaks.size(); ++i) {
        if (*m_leaks[i] != *o.m_leaks[i])
            return false;
    }
    for (int face = 0; face < 2; ++face) {
        const CZoTrimMap* a = GetTrimMap(face);
        const CZoTrimMap* b = o.GetTrimMap(face);
        // The map's own comparison skips the modified mark, so it is compared here. A set lacking
        // a face is never equal to another.
        if (!a || !b || *a != *b || a->IsModified() != b->IsModified())
            return false;
    }
    return true;
}

// Counts trim maps and passes over other children, so a result function between the faces does not
// shift them: with Face 1, a TL and Face 2 as children, index 1 still gives Face 2.
CZoTrimMap* CZoTrimMapSet::GetTrimMap(int face) const
{
    int seen = 0;
    for (CMElement* child : GetChildren()) {
        if (auto* map = DynamicDowncast<CZoTrimMap>(child)) {
            if (seen++ == face)
                return map;
        }
    }
    return nullptr;
}

int CZoTrimMapSet::GetFace(const QString& cavity) const
{
    for (int face = 0; face < 2; ++face) {
        const CZoTrimMap* map = GetTrimMap(face);
        // A new face has an empty cavity name, so an empty argument must not match. If both faces
        // look into the same cavity, face 0 is returned.
        if (map && !cavity.isEmpty() && map->GetCavity() == cavity)
            return face;
    }
    return -1;
}

QString CZoTrimMapSet::GetCavity(int face) const
{
    const CZoTrimMap* map = GetTrimMap(face);
    return map ? map->GetCavity() : QString();
}

int CZoTrimMapSet::IsModified(int face) const
{
    const CZoTrimMap* map = GetTrimMap(face);
    return map ? map->IsModified() : 0;
}

void CZoTrimMapSet::SetModifiedFlag(int face, int v)
{
    if (CZoTrimMap* map = GetTrimMap(face))
        map->SetModifiedFlag(v);
}

void CZoTrimMapSet::SetDummyTrimLayer(int face)
{
    CZoTrimMap* map = GetTrimMap(face);
    if (!map)
        return;
    if (map->GetTrimCount() == 0) {
        auto* trim = new CZoTrim;
        trim->CopyTrimLayerList(m_baseLayers);
        map->AddTrim(trim);
        double t = 0.0, share = 0.0;
        map->GetSpace(t, share);
        // The trim must be in the map before its share can be set by index. It takes what the air
        // space leaves, for example 0.75 beside a space of 0.25. The lower limit of 0 matters
        // because the tolerance lets the space share lie slightly above 1, and a negative share
        // would be refused.
        map->SetAppliedArea(0, std::max(0.0, 1.0 - share));
    }
    // Runs after the step above so that a trim just added is looked at too.
    for (int i = 0; i < map->GetTrimCount(); ++i) {
        CZoTrim* trim = map->GetTrim(i);
        if (trim->IsLayered() && trim->GetLayerCount() == 0) {
            auto* gap = new CZoTrimLayer(CZoTrimLayer::gap);
            CZoTrimLayer::SetNewLayerProperties(*gap);
            trim->AddLayer(gap);
        }
    }
    map->SetModifiedFlag(1);
}

CZoTrimLayer* CZoTrimMapSet::GetBaseLayer(int i) const
{
    return i >= 0 && i < GetBaseLayerCount() ? m_baseLayers[size_t(i)].get() : nullptr;
}

CZoTrimLayer* CZoTrimMapSet::AddBaseLayer(CZoTrimLayer* layer)
{
    if (!layer)
        return nullptr;
    m_baseLayers.emplace_back(layer);
    return layer;
}

bool CZoTrimMapSet::DeleteBaseLayer(int i)
{
    if (i < 0 || i >= GetBaseLayerCount())
        return false;
    m_baseLayers.erase(m_baseLayers.begin() + i);
    return true;
}

double CZoTrimMapSet::GetMass() const
{
    double mass[2];
    GetMass(mass);
    return mass[1];
}

void CZoTrimMapSet::GetMass(double mass[2]) const
{
    double plate = 0.0;
    for (const auto& l : m_baseLayers)
        plate += l->GetSurfaceMass();
    mass[0] = plate * m_dArea;
    double trims = 0.0;
    for (int face = 0; face < 2; ++face) {
        const CZoTrimMap* map = GetTrimMap(face);
        for (int i = 0; map && i < map->GetTrimCount(); ++i) {
            const CZoTrim* t = map->GetTrim(i);
            // Base layers a trim has beyond the shell's own count as its damping treatment.
            double extra = 0.0;
            // Starting at the shell's own count keeps layers already in mass[0] from being counted
            // twice. With one shell layer and three in the trim, layers 1 and 2 are added.
            for (int b = GetBaseLayerCount(); b < t->GetBaseLayerCount(); ++b)
                extra += t->GetBaseLayer(b)->GetSurfaceMass();
            trims += t->GetAppliedArea() * (t->GetLayerMass() + extra);
        }
    }
    mass[1] = mass[0] + trims * m_dArea;
}

bool CZoTrimMapSet::SetExcludeTrimArea(double share)
{
    if (!std::isfinite(share) || share < 0.0 || share > 1.0)
        return false;
    m_dExclude = share;
    return true;
}

// Takes the frequency from the first spectrum long enough to hold the band, in the order Ep,
// modulus, loss factor, and then from the parent database's band table. The spectra therefore have
// to share one band numbering. Gives 0 when no spectrum holds the band and the parent is no trim
// database.
double CZoTrimMapSet::BandFrequency(int band) const
{
    for (const CZoFunc* f : {m_ep.get(), m_eFunc.get(), m_lossFunc.get()}) {
        if (f && band >= 0 && band < f->GetDataCount())
            return f->DataIndex(band);
    }
    if (const auto* db = DynamicDowncast<CZoTrimDatabase>(GetParent()))
        return db->GetBands().GetFreq(band);
    return 0.0;
}

bool CZoTrimMapSet::GetBasePlateProps(int band, double& m, double& eta) const
{
    double B = 0.0;
    return GetBasePlateProps(band, m, B, eta);
}

bool CZoTrimMapSet::GetBasePlateProps(int band, double& m, double& B, double& eta) const
{
    const double f = BandFrequency(band);
    const double plateE = TrimFunc::Value(m_eFunc.get(), band, 0.0);
    // The plate's loss factor comes from the Ep spectrum; the loss factor spectrum of the damped
    // shell serves just as a source of frequencies in BandFrequency.
    const double plateEta = TrimFunc::Value(m_ep.get(), band, 0.0);
    return CompositeBasePlate(m_baseLayers, f, plateE, plateEta, true, m, B, eta);
}

bool CZoTrimMapSet::GetSectionProps(int band, CZoCompositePlate& section) const
{
    const double f = BandFrequency(band);
    const double plateE = TrimFunc::Value(m_eFunc.get(), band, 0.0);
    const double plateEta = TrimFunc::Value(m_ep.get(), band, 0.0);
    return CompositeBasePlate(m_baseLayers, f, plateE, plateEta, true, section);
}

// Both arrays need room for count values. On a band without usable stiffness it returns false at
// once, leaving the earlier bands written and the later ones untouched.
bool CZoTrimMapSet::GetBendingWaveProps(double* k, double* n, int count) const
{
    if (!k || !n || count < 0 || !(m_dArea > 0.0))
        return false;
    for (int i = 0; i < count; ++i) {
        double m = 0.0, B = 0.0, eta = 0.0;
        if (!GetBasePlateProps(i, m, B, eta) || !(B > 0.0))
            return false;
        const double omega = ZoAcoustic::kTwoPi * BandFrequency(i);
        k[i] = CZoPlateWave::WaveNumber(omega, m, B);
        n[i] = CZoPlateWave::ModalDensity(m_dArea, m, B);
    }
    return true;
}

bool CZoTrimMapSet::GetCombinedProps(double& density, double& thickness, double* E, int count) const
{
    density = thickness = 0.0;
    double mass = 0.0;
    for (const auto& l : m_baseLayers) {
        // Gaps and porous layers add neither thickness nor mass to the equivalent plate.
        if (l->GetType() == CZoTrimLayer::gap || l->IsPorous())
            continue;
        thickness += l->m_dThickness;
        mass += l->GetSurfaceMass();
    }
    if (!(thickness > 0.0))
        return false;
    // Averages by thickness: 1 mm at 7800 kg/m^3 with 2 mm at 1500 gives 10.8 kg/m^2 over 3 mm, so
    // 3600 kg/m^3.
    density = mass / thickness;
    const double nu = GetPoissonRatio();
    // E may be null when just density and thickness are wanted.
    for (int i = 0; E && i < count; ++i) {
        double m = 0.0, B = 0.0, eta = 0.0;
        GetBasePlateProps(i, m, B, eta);
        // Solves the plate formula B = E h^3 / (12 (1 - nu^2)) for E. A plate of 1 mm with B =
        // 19.23 N m and nu = 0.3 gives back about 210e9 Pa.
        E[i] = 12.0 * B * (1.0 - nu * nu) / (thickness * thickness * thickness);
    }
    return true;
}

double CZoTrimMapSet::GetPoissonRatio() const
{
    const CZoTrimLayer* p = GetBaseLayer(0);
    // The limits are exclusive and keep 1 - nu^2 above 0 for GetCombinedProps. A missing layer, a
    // NaN or a value outside them gives 0.3.
    return p && p->m_dPoisson > -1.0 && p->m_dPoisson < 0.5 ? p->m_dPoisson : 0.3;
}

int CZoTrimMapSet::GetSmearedDampingLayers(std::vector<const CZoTrimLayer*>& layers) const
{
    layers.clear();
    // Starts at 1 because layer 0 is the plate. The pointers are borrowed and dangle once the base
    // layers are deleted or replaced.
    for (size_t i = 1; i < m_baseLayers.size(); ++i)
        layers.push_back(m_baseLayers[i].get());
    return int(layers.size());
}

double CZoTrimMapSet::CalcSmearedBendingStiffness(int band, const std::vector<const CZoTrimLayer*>& layers) const
{
    if (m_baseLayers.empty())
        return 0.0;
    // CompositeBasePlate takes a list of owning pointers, so plate and layers are copied and the
    // caller's stay untouched. Given the layers from GetSmearedDampingLayers, this is the same
    // stack GetBasePlateProps uses; an empty list gives the plate alone.
    std::vector<std::unique_ptr<CZoTrimLayer>> stack;
    stack.push_back(std::make_unique<CZoTrimLayer>(*m_baseLayers.front()));
    for (const CZoTrimLayer* l : layers) {
        if (l)
            stack.push_back(std::make_unique<CZoTrimLayer>(*l));
    }
    double m = 0.0, B = 0.0, eta = 0.0;
    CompositeBasePlate(stack, BandFrequency(band), TrimFunc::Value(m_eFunc.get(), band, 0.0),
                       TrimFunc::Value(m_ep.get(), band, 0.0), true, m, B, eta);
    return B;
}

void CZoTrimMapSet::CopyEp(const CZoFunc* ep)
{
    m_ep = TrimFunc::Clone(ep);
}

void CZoTrimMapSet::CopyEFunc(const CZoFunc* f)
{
    m_eFunc = TrimFunc::Clone(f);
}

void CZoTrimMapSet::CopyLossFactorFunc(const CZoFunc* f)
{
    m_lossFunc = TrimFunc::Clone(f);
}

CMElement* CZoTrimMapSet::GetTL() const
{
    return FindOneChild(ElementType::ClfFunc);
}

CMElement* CZoTrimMapSet::AddTL(CMElement* tl)
{
    // A third trim map would upset the lookup of faces by order and fail the count of two on
    // loading. When null is returned, tl has not been taken over.
    if (!tl || DynamicDowncast<CZoTrimMap>(tl))
        return nullptr;
    // Removes former results with the same ID but stops at tl itself or at a face, which must not
    // be deleted here.
    for (CMElement* old = FindOneChild(tl->GetID()); old && old != tl && !DynamicDowncast<CZoTrimMap>(old);
         old = FindOneChild(tl->GetID()))
        DeleteChild(old);
    return AddChild(tl);
}

CZoLeak* CZoTrimMapSet::GetLeak(int i) const
{
    return i >= 0 && i < GetLeakCount() ? m_leaks[size_t(i)].get() : nullptr;
}

CZoLeak* CZoTrimMapSet::GetLeak(const QString& name) const
{
    for (const auto& l : m_leaks) {
        if (l->GetName() == name)
            return l.get();
    }
    return nullptr;
}

CZoLeak* CZoTrimMapSet::AddLeak(CZoLeak* leak)
{
    if (!leak)
        return nullptr;
    m_leaks.emplace_back(leak);
    return leak;
}

CZoLeak* CZoTrimMapSet::RemoveLeak(int i, bool del)
{
    if (i < 0 || i >= GetLeakCount())
        return nullptr;
    // Released before the erase, which would otherwise destroy the leak. With del false the caller
    // must delete it; with del true null is returned, as the pointer no longer refers to anything.
    CZoLeak* leak = m_leaks[size_t(i)].release();
    m_leaks.erase(m_leaks.begin() + i);
    if (del) {
        delete leak;
        return nullptr;
    }
    return leak;
}

CClassAllowList CZoTrimMapSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CZoTrimMap), RUNTIME_CLASS(CZoFuncElement)};
}

void CZoTrimMapSet::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSetSchema);
        WriteTrimLayerList(ar, m_baseLayers);
        // Stored as int32_t so that the width in the archive does not depend on int.
        ar << m_dArea << m_dPerimeter << m_dExclude << int32_t(m_nLock);
        TrimFunc::Write(ar, m_ep);
        TrimFunc::Write(ar, m_eFunc);
        TrimFunc::Write(ar, m_lossFunc);
        ar.WriteCount(m_leaks.size());
        for (const auto& l : m_leaks)
            ar.WriteObject(l.get());
        m_grid.Serialize(ar);
        return;
    }
    // The base class has read the children by now, so the faces can be counted. Methods here loop
    // over faces 0 and 1, which needs exactly two maps.
    int maps = 0;
    for (CMElement* child : GetChildren())
        maps += DynamicDowncast<CZoTrimMap>(child) ? 1 : 0;
    if (maps != 2)
        ar.Fail(QStringLiteral("trim map set \"%1\": %2 faces instead of 2").arg(GetName().left(64)).arg(maps));
    ar.ReadSchema(kSetSchema, "CZoTrimMapSet");
    ReadTrimLayerList(ar, m_baseLayers);
    int32_t lock = 0;
    ar >> m_dArea >> m_dPerimeter >> m_dExclude >> lock;
    m_nLock = lock;
    if (!std::isfinite(m_dArea) || m_dArea < 0.0 || !std::isfinite(m_dPerimeter) || m_dPerimeter < 0.0 ||
        !std::isfinite(m_dExclude) || m_dExclude < 0.0 || m_dExclude > 1.0)
        ar.Fail(QStringLiteral("trim map set \"%1\": area, perimeter or excluded share out of range").arg(GetName().left(64)));
    TrimFunc::Read(ar, m_ep);
    TrimFunc::Read(ar, m_eFunc);
    TrimFunc::Read(ar, m_lossFunc);
    const uint64_t n = ar.ReadCount(kMinLeakBytes);
    std::vector<std::unique_ptr<CZoLeak>> leaks;
    for (uint64_t i = 0; i < n; ++i) {
        std::unique_ptr<CZoLeak> l(ar.ReadObjectAs<CZoLeak>(CClassAllowList{RUNTIME_CLASS(CZoLeak)}));
        // Null must not get into the list: copying, comparing and the lookup by name use each leak
        // without a test.
        if (!l)
            ar.Fail(QStringLiteral("trim map set \"%1\": empty leak entry").arg(GetName().left(64)));
        leaks.push_back(std::move(l));
    }
    m_leaks = std::move(leaks);
    m_grid.Serialize(ar);
}
