/*
 * Carries out the calls a client makes on trims, their layers and leaks, none of which has an
 * identity of its own in the document. A call first has Holder() confirm the document and the
 * holding element, then a lookup (Trim, Layer or Leak) finds the stored item pointer among the
 * items the holder has now, and only then is the item used. Until that match the pointer serves as
 * an identity to compare and must not be dereferenced. Trim objects hand out layer objects tied to
 * the same face, and edits of a trim end by marking the document modified.
 */
#include "automation/CZoTrimAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoDoc.h"

#include "element/CZoFunc.h"
#include "gfx/CGfxCalc.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares addresses only and never reads through layer, so it may be called with a pointer to a
// layer that has been deleted.
bool Holds(const std::vector<std::unique_ptr<CZoTrimLayer>>& layers, const CZoTrimLayer* layer)
{
    return std::any_of(layers.begin(), layers.end(), [layer](const auto& l) { return l.get() == layer; });
}

/// Bands of the database a face belongs to; 0 when it is not in one.
int DatabaseBandCount(const CZoTrimMap* face)
{
    // The database is two levels up: face, set, database. A break at either step gives 0, which
    // makes the index check in IL refuse every band.
    const CMElement* set = face->GetParent();
    const auto* database = set ? dynamic_cast<const CZoTrimDatabase*>(set->GetParent()) : nullptr;
    return database ? database->GetBands().GetFreqCount() : 0;
}

} // namespace

// --- what the three share ------------------------------------------------------------------------

CZoTrimItemAuto::CZoTrimItemAuto(CRevoDocAuto* owner, CMElement* holder)
    : m_alive(owner ? owner->AliveToken() : nullptr), m_pOwner(owner), m_pHolder(holder),
      m_holderLife(holder ? holder->GetLifeId() : 0)
{
    // Layer and DampingLayer create a new object on every call and keep no pointer to it, so its
    // life has to rest with the client.
    SetClientOwned(true);
}

CMElement* CZoTrimItemAuto::Holder() const
{
    // The order matters. The shared token outlives the document object and must be read before
    // m_pOwner is used. The life id then tells the holder from another element that took its
    // address. An object made without an owner has no token and raises as well.
    if (!m_alive || !*m_alive || !m_pOwner->IsLiveElement(m_pHolder, m_holderLife))
        ThrowGone();
    return m_pHolder;
}

// Uses the owner without a check of its own, so call it only after a lookup in the same call has
// gone through Holder().
void CZoTrimItemAuto::MarkModified() const
{
    m_pOwner->GetDocument()->SetModifiedFlag(true);
}

// Does not return, which lets the lookups end with it instead of a return value.
void CZoTrimItemAuto::ThrowGone()
{
    CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
}

// --- a trim --------------------------------------------------------------------------------------

const CAutoClass& CZoTrimAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using T = CZoTrimAuto;
        // No base table is passed, so the ids start at 1 and follow the order of registration. Add
        // new members at the end to keep the existing ids.
        CAutoClass c(QStringLiteral("Revo.Trim"));
        c.Get(QStringLiteral("LayerCount"), &T::LayerCount)                    // 1
            .Get(QStringLiteral("Layer"), &T::Layer)                           // 2
            .WriteMethod(QStringLiteral("DeleteLayer"), &T::DeleteLayer)       // 3
            .WriteMethod(QStringLiteral("DeleteAllLayers"), &T::DeleteAllLayers)    // 4
            .Get(QStringLiteral("AppliedArea"), &T::AppliedArea)               // 5
            .Get(QStringLiteral("UserDefinedFlag"), &T::UserDefinedFlag)       // 6
            .Get(QStringLiteral("IL"), &T::IL)                                 // 7
            .Get(QStringLiteral("DampingLayerCount"), &T::DampingLayerCount)   // 8
            .Get(QStringLiteral("DampingLayer"), &T::DampingLayer)             // 9
            .WriteMethod(QStringLiteral("DeleteDampingLayer"), &T::DeleteDampingLayer); // 10
        return c;
    }();
    return cls;
}

CZoTrimAuto::CZoTrimAuto(CRevoDocAuto* owner, CZoTrimMap* face, CZoTrim* trim)
    : CZoTrimItemAuto(owner, face), m_pTrim(trim)
{
}

CZoTrimMap* CZoTrimAuto::Face() const
{
    auto* face = dynamic_cast<CZoTrimMap*>(Holder());
    // A holder that is not a face is reported in the same way as one that is gone.
    if (!face)
        ThrowGone();
    return face;
}

// Searches the trims of the face on each call. Take the pointer anew in every member and do not
// store it, as an edit between two calls can delete the trim.
CZoTrim* CZoTrimAuto::Trim() const
{
    const CZoTrimMap* face = Face();
    for (int i = 0; i < face->GetTrimCount(); ++i)
        if (face->GetTrim(i) == m_pTrim)
            return m_pTrim;
    ThrowGone();
}

int CZoTrimAuto::LayerCount() const
{
    return Trim()->GetLayerCount();
}

CAutoObject* CZoTrimAuto::Layer(int i)
{
    CZoTrim* trim = Trim();
    CRevoAutoArgs::CheckIndex(i, trim->GetLayerCount(), 1);
    // The new object gets the face and not the trim as its holder, because the trim is not an
    // element and has no life id to check.
    return new CZoTrimLayerAuto(Owner(), Face(), trim->GetLayer(i));
}

void CZoTrimAuto::DeleteLayer(int i)
{
    CZoTrim* trim = Trim();
    CRevoAutoArgs::CheckIndex(i, trim->GetLayerCount(), 1);
    // Layer objects a client still holds for this layer stay valid as objects, but their next call
    // no longer finds the layer and raises.
    trim->DeleteLayer(i);
    MarkModified();
}

void CZoTrimAuto::DeleteAllLayers()
{
    CZoTrim* trim = Trim();
    // With nothing to delete the document is not marked as modified.
    if (trim->GetLayerCount() == 0)
        return;
    trim->DeleteAllLayers();
    MarkModified();
}

double CZoTrimAuto::AppliedArea() const
{
    return Trim()->GetAppliedArea();
}

bool CZoTrimAuto::UserDefinedFlag() const
{
    return !Trim()->IsLayered();
}

// The band range comes from the trim's own IL function, or from the database when there is none.
// In a database of 20 bands a trim without IL gives kNoData for bands 0 to 19 and raises for 20. A
// stored NaN or infinity is also answered with kNoData, so clients never receive a non-finite
// number.
double CZoTrimAuto::IL(int band) const
{
    const CZoTrim* trim = Trim();
    const CZoFunc* il = trim->GetIL();
    CRevoAutoArgs::CheckIndex(band, il ? il->GetDataCount() : DatabaseBandCount(Face()), 1);
    const double value = il ? il->DataValue(band) : CGfxCalc::kNoData;
    return std::isfinite(value) ? value : CGfxCalc::kNoData;
}

int CZoTrimAuto::DampingLayerCount() const
{
    // Base layer 0 is the plate and does not count: 3 base layers make 2 damping layers. The lower
    // bound turns an empty list, which would give -1, into 0.
    return std::max(0, Trim()->GetBaseLayerCount() - 1);
}

CAutoObject* CZoTrimAuto::DampingLayer(int i)
{
    CZoTrim* trim = Trim();
    CRevoAutoArgs::CheckIndex(i, DampingLayerCount(), 1);
    // Shifted by one to step over the plate, so damping layer 0 is base layer 1.
    return new CZoTrimLayerAuto(Owner(), Face(), trim->GetBaseLayer(i + 1));
}

void CZoTrimAuto::DeleteDampingLayer(int i)
{
    CZoTrim* trim = Trim();
    // Also protects the plate: an index of -1, which would become base layer 0 below, is refused
    // here.
    CRevoAutoArgs::CheckIndex(i, DampingLayerCount(), 1);
    trim->DeleteBaseLayer(i + 1);
    MarkModified();
}

// --- a layer -------------------------------------------------------------------------------------

const CAutoClass& CZoTrimLayerAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using T = CZoTrimLayerAuto;
        CAutoClass c(QStringLiteral("Revo.TrimLayer"));
        c.Get(QStringLiteral("TypeString"), &T::TypeString) // 1
            .Get(QStringLiteral("Thickness"), &T::Thickness); // 2
        return c;
    }();
    return cls;
}

CZoTrimLayerAuto::CZoTrimLayerAuto(CRevoDocAuto* owner, CMElement* holder, CZoTrimLayer* layer)
    : CZoTrimItemAuto(owner, holder), m_pLayer(layer)
{
}

// The kind of holder decides where to look. A shell is searched in its base layers only, a face in
// the layers and base layers of all its trims, since the object does not record which trim its
// layer came from.
CZoTrimLayer* CZoTrimLayerAuto::Layer() const
{
    CMElement* holder = Holder();
    if (const auto* set = dynamic_cast<const CZoTrimMapSet*>(holder)) {
        if (Holds(set->GetBaseLayers(), m_pLayer))
            return m_pLayer;
    } else if (const auto* face = dynamic_cast<const CZoTrimMap*>(holder)) {
        for (int t = 0; t < face->GetTrimCount(); ++t) {
            const CZoTrim* trim = face->GetTrim(t);
            if (Holds(trim->GetLayers(), m_pLayer) || Holds(trim->GetBaseLayers(), m_pLayer))
                return m_pLayer;
        }
    }
    ThrowGone();
}

QString CZoTrimLayerAuto::TypeString() const
{
    return Layer()->GetName();
}

double CZoTrimLayerAuto::Thickness() const
{
    return Layer()->m_dThickness;
}

// --- a leak --------------------------------------------------------------------------------------

const CAutoClass& CZoLeakAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using T = CZoLeakAuto;
        CAutoClass c(QStringLiteral("Revo.Leak"));
        c.Get(QStringLiteral("Name"), &T::Name) // 1
            .Get(QStringLiteral("Area"), &T::Area); // 2
        return c;
    }();
    return cls;
}

CZoLeakAuto::CZoLeakAuto(CRevoDocAuto* owner, CZoTrimMapSet* shell, CZoLeak* leak)
    : CZoTrimItemAuto(owner, shell), m_pLeak(leak)
{
}

CZoLeak* CZoLeakAuto::Leak() const
{
    const auto* shell = dynamic_cast<const CZoTrimMapSet*>(Holder());
    // The null test sits in the loop condition, so a holder that is no shell skips the loop and
    // ends in the same error as a deleted leak.
    for (int i = 0; shell && i < shell->GetLeakCount(); ++i)
        if (shell->GetLeak(i) == m_pLeak)
            return m_pLeak;
    ThrowGone();
}

QString CZoLeakAuto::Name() const
{
    return Leak()->GetName();
}

// For a slit, the product of width and length: 0.002 m by 0.5 m gives 0.001 square metres. Other
// kinds compute their own area.
double CZoLeakAuto::Area() const
{
    const CZoLeak* leak = Leak();
    // A slit's width may be given per band; its area here is that of its own width.
    if (leak->GetKind() == CZoLeak::slit)
        return leak->GetWidth() * leak->GetLength();
    return leak->Area(0);
}
