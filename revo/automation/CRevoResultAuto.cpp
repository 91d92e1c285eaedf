/*
 * Exposes a solved result data set to automation clients: its vectors, single values per band,
 * contribution tables, update flags and contribution windows. Calls reach the data through
 * Result(), which raises an error when there is no result and, for a result standing outside the
 * document tree, first looks up its base model data again. Arguments are checked and subsystem
 * names completed here, and the result does the calculation. What comes back is wrapped according
 * to who owns it: tree elements through the document's object for them, new tables through Owned,
 * and vectors of a detached result as copies.
 */
#include "automation/CRevoResultAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"
#include "automation/CRevoContributionAuto.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoSubsystemTableAuto.h"

#include "automation/CAutoVariant.h"
#include "automation/CRevoFuncAuto.h"
#include "element/CZoVecFunc.h"
#include "model/CCavPowerCont.h"
#include "model/CDBFunc.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAResultData.h"
#include "model/CInputContribution.h"
#include "model/CSEAModelData.h"

#include <limits>
#include <type_traits>

namespace {

// Gives null for an element that is not a result data set, so the factory claims only its own
// kind.
CRevoElementAuto* MakeResultObject(CRevoDocAuto* owner, CMElement* element)
{
    auto* result = dynamic_cast<CHSEAResultData*>(element);
    return result ? new CRevoResultAuto(owner, result) : nullptr;
}
// The initialiser registers the factory during static initialisation, so no explicit setup call is
// needed; the value itself is only a handle for that side effect.
const bool g_registered = CRevoElementAuto::RegisterFactory(&MakeResultObject);

// Checks only that the name can be completed, not that a given result holds the subsystem. The
// error quotes the name as the client typed it, because the completed one is empty at that point.
QString Completed(const QString& name)
{
    const QString completed = CompleteSubsystemName(name);
    if (completed.isEmpty())
        CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, name);
    return completed;
}

/// The completed name of a subsystem the result holds, for the members that make an object: a
/// mistyped name would otherwise hand back an empty result, which a script cannot tell from a
/// failed calculation. The value members keep their documented no-data values.
QString Completed(const CHSEAResultData& result, const QString& name)
{
    const QString completed = Completed(name);
    // A negative index means the table lacks the name. A name that completes well but belongs to a
    // subsystem outside this result therefore raises the same code 10 as one that cannot be
    // completed.
    if (result.GetSubsystemTable().GetIndex(completed) < 0)
        CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, name);
    return completed;
}

/// A table made for the client: it belongs to the object handed out, never to the result. One
/// that stands in the tree after all stays the tree's.
template <class Auto, class T>
CRevoElementAuto* Owned(T* table, CRevoDocAuto* owner, const CMElement* source)
{
    if (!table)
        return nullptr;
    // The parent decides ownership and must be tested before any unique_ptr takes the table:
    // wrapping a table that hangs in the tree would delete it a second time when the client lets
    // go.
    if (table->GetParent())
        return owner ? owner->ElementObject(table) : nullptr;
    // Callers that want the plain element object cast their table to CMElement first, and
    // MakeOwned receives the source directly. The specialised objects are built from their own
    // table type, so the source has to be bound in a separate step before the object is handed
    // out.
    if constexpr (std::is_same_v<Auto, CRevoElementAuto>) {
        return CRevoElementAuto::MakeOwned(std::unique_ptr<CMElement>(table), source);
    } else {
        auto* object = new Auto(std::unique_ptr<T>(table));
        object->BindToLockedSource(source);
        return object;
    }
}

} // namespace

const CAutoClass& CRevoResultAuto::AutoClass()
{
    // Built once, on the first call, and chained to the data set's table, whose members a result
    // also answers. Since the position gives the id, a new member belongs at the end; inserting
    // one in the middle would shift the ids of those after it. Read and write kinds state whether
    // a call changes data, and WritesWhen qualifies the entry just before it, so a read member
    // that begins to store something needs its entry changed too.
    static const CAutoClass cls = [] {
        using R = CRevoResultAuto;
        CAutoClass c(QStringLiteral("Revo.ResultData"), &CRevoZoDataAuto::AutoClass());
        c.GetPut(QStringLiteral("Update1WModalEnergyFlag"), &R::GetUpdate1WModalEnergyFlag,
                 &R::SetUpdate1WModalEnergyFlag)                                             // 1
            .Get(QStringLiteral("BaseModelData"), &R::BaseModelData)                         // 2
            .Get(QStringLiteral("InputPower"), &R::InputPower)                               // 3
            .Get(QStringLiteral("ModalEnergy"), &R::ModalEnergy)                             // 4
            .Get(QStringLiteral("SourceSubsystems"), &R::SourceSubsystems)                   // 5
            .GetPut(QStringLiteral("GcNetPowerUpdateFlag"), &R::GetGcNetPowerUpdateFlag,
                    &R::SetGcNetPowerUpdateFlag)                                             // 6
            .WriteMethod(QStringLiteral("CalcSPLsFromPlates"), &R::CalcSPLsFromPlates)       // 7
            .WriteMethod(QStringLiteral("CalcSPLsFromSources"), &R::CalcSPLsFromSources)     // 8
            .ReadMethod(QStringLiteral("CalcSPL"), &R::CalcSPL)                              // 9
            .ReadMethod(QStringLiteral("CalcPowerContribution"), &R::CalcPowerContribution)  // 10
            .WritesWhen(&R::BuildsNetPowerMatrix,
                        QStringLiteral("when the result has no net-power matrix (it builds and keeps one)"))
            .WriteMethod(QStringLiteral("FindNegativeModalEnergy"), &R::FindNegativeModalEnergy)  // 11
            .ReadMethod(QStringLiteral("IsSourceSubsystem"), &R::IsSourceSubsystem)          // 12
            .ReadMethod(QStringLiteral("CalcEnergy"), &R::CalcEnergy)                        // 13
            .ReadMethod(QStringLiteral("CalcEnergyDB"), &R::CalcEnergyDB)                    // 14
            .ReadMethod(QStringLiteral("CalcEnergyRatio"), &R::CalcEnergyRatio)              // 15
            .ReadMethod(QStringLiteral("GetModalEnergy"), &R::GetModalEnergy)                // 16
            .WriteMethod(QStringLiteral("CalcCavityPowerContribution"), &R::CalcCavityPowerContribution) // 17
            .WriteMethod(QStringLiteral("Update"), &R::Update)                               // 18
            .WriteMethod(QStringLiteral("CalcPowerContOneFreq"), &R::CalcPowerContOneFreq)   // 19
            .WriteMethod(QStringLiteral("CalcInputContribution"), &R::CalcInputContribution) // 20
            .ReadMethod(QStringLiteral("CalcSPLAt"), &R::CalcSPLAt)                          // 21
            .WriteMethod(QStringLiteral("SetAllUpdateFreqFlag"), &R::SetAllUpdateFreqFlag)   // 22
            .GetPut(QStringLiteral("UpdateFreqFlag"), &R::GetUpdateFreqFlag, &R::SetUpdateFreqFlag) // 23
            .WriteMethod(QStringLiteral("ShowOutputContributionWindow"), &R::ShowOutputContributionWindow) // 24
            .WriteMethod(QStringLiteral("ShowInputContributionWindow"), &R::ShowInputContributionWindow)   // 25
            .ReadMethod(QStringLiteral("GetModalEnergyData"), &R::GetModalEnergyData);       // 26
        return c;
    }();
    return cls;
}

CRevoResultAuto::CRevoResultAuto(CRevoDocAuto* owner, CHSEAResultData* result)
    : CRevoZoDataAuto(owner, result)
{
    (void)g_registered;
}

// For a result outside the tree: the object takes over the element and the base gets no owner. The
// document is kept apart with its alive token, because the client may hold this object longer than
// the document exists.
CRevoResultAuto::CRevoResultAuto(CRevoDocAuto* document, std::unique_ptr<CHSEAResultData> result)
    : CRevoZoDataAuto(nullptr, std::unique_ptr<CMElement>(result.release()))
    , m_pBaseDocument(document)
    , m_documentAlive(document ? document->AliveToken() : nullptr)
{
}

CSEAModelData* CRevoResultAuto::DetachedBase(const CHSEAResultData& result) const
{
    // The token has to be tested before the document pointer is used, since the pointer is not
    // reset when the document goes. The base is found by serial number rather than by a stored
    // address, which could be stale after the data set was deleted.
    if (!m_pBaseDocument || !m_documentAlive || !*m_documentAlive)
        return nullptr;
    return m_pBaseDocument->FindModelDataBySerial(result.GetBaseSerialNumber());
}

CHSEAResultData* CRevoResultAuto::Result() const
{
    auto* result = dynamic_cast<CHSEAResultData*>(Element());
    if (!result)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    // Repeated on every access because the document can close or the data set can go between two
    // calls. In the first case the base becomes null instead of staying a dangling pointer.
    // Members should therefore fetch the result through here and not keep it across calls.
    if (OwnsElement())
        result->SetDetachedBase(DetachedBase(*result));
    return result;
}

CRevoElementAuto* CRevoResultAuto::Wrap(CMElement* element) const
{
    if (!element)
        return nullptr;
    // A detached result has no owner to ask, so the kept document is used, and only after the
    // token and IsLiveElement confirm both ends. Anything not live in the tree gives null.
    if (OwnsElement()) {
        // Only the data set lies in the tree; the result's own vectors go with the result.
        const bool inTree = m_documentAlive && *m_documentAlive && m_pBaseDocument->IsLiveElement(element);
        return inTree ? m_pBaseDocument->ElementObject(element) : nullptr;
    }
    return Owner() ? Owner()->ElementObject(element) : nullptr;
}

int CRevoResultAuto::BandCount() const { return Result()->GetFreqCount(); }

bool CRevoResultAuto::GetUpdate1WModalEnergyFlag() const { return Result()->GetUpdate1WModalEnergyFlag() != 0; }
void CRevoResultAuto::SetUpdate1WModalEnergyFlag(bool flag) { Result()->SetUpdate1WModalEnergyFlag(flag); }

// The base data set lies in the tree and can be handed out by address, so it goes through Wrap;
// the two vectors below belong to the result and need WrapVector.
CRevoElementAuto* CRevoResultAuto::BaseModelData() { return Wrap(Result()->FindBaseModelData(0)); }
CRevoElementAuto* CRevoResultAuto::InputPower() { return WrapVector(Result()->GetInputPowerData(0)); }
CRevoElementAuto* CRevoResultAuto::ModalEnergy() { return WrapVector(Result()->GetModalEnergyData(0)); }

QVariant CRevoResultAuto::GetModalEnergyData()
{
    // Sends the whole function in one value without making an object, so no copy is needed even
    // for a detached result. A missing vector, or one that is not a function element, gives an
    // empty variant.
    const auto* energy = dynamic_cast<const CZoFuncElement*>(Result()->GetModalEnergyData(0));
    return energy ? QVariant(CRevoFuncElementAuto::FuncDataOf(*energy)) : QVariant();
}

CRevoElementAuto* CRevoResultAuto::WrapVector(CMElement* vector) const
{
    // A result in the tree takes this path as well: its vectors live as long as it does, so the
    // client gets the real element and not a copy.
    if (!vector || !OwnsElement())
        return Wrap(vector);
    // A one-watt result stands outside the tree and goes with its client's last reference, so
    // its vectors cannot be handed out by address: the caller gets a copy of its own, which
    // answers the same values in one call where the result answers a value per band.
    return CRevoElementAuto::MakeOwned(std::unique_ptr<CMElement>(vector->Duplicate(nullptr)), vector);
}

CAutoObject* CRevoResultAuto::SourceSubsystems()
{
    auto* table = new CRevoSubsystemTableAuto();
    Result()->GetSourceSubsystems(table->Table(), 1);
    return table;
}

bool CRevoResultAuto::GetGcNetPowerUpdateFlag() const { return Result()->GetGcNetPowerUpdateFlag() != 0; }
void CRevoResultAuto::SetGcNetPowerUpdateFlag(bool flag) { Result()->SetGcNetPowerUpdateFlag(flag); }

// Result() is called once and its pointer kept, so the name is checked against, the table made
// from and the returned object tied to the same result. The other members that make tables follow
// this pattern.
CRevoElementAuto* CRevoResultAuto::CalcSPLsFromPlates(const QString& cavity)
{
    CHSEAResultData* result = Result();
    return Owned<CRevoElementAuto>(static_cast<CMElement*>(result->MakeSPLsFromPlates(Completed(*result, cavity), 0)), Owner(), result);
}

CRevoElementAuto* CRevoResultAuto::CalcSPLsFromSources(const QString& cavity)
{
    CHSEAResultData* result = Result();
    return Owned<CRevoElementAuto>(static_cast<CMElement*>(result->MakeSPLsFromSources(Completed(*result, cavity), 0)), Owner(), result);
}

CRevoElementAuto* CRevoResultAuto::CalcSPL(const QString& cavity)
{
    CHSEAResultData* result = Result();
    return Owned<CRevoElementAuto>(static_cast<CMElement*>(result->GetSPLData(Completed(*result, cavity), 0)), Owner(), result);
}

// Tells the member table whether CalcPowerContribution would write this time: true while no matrix
// is stored, false once one is.
bool CRevoResultAuto::BuildsNetPowerMatrix() const
{
    // The table's flows through global CLFs come from that matrix; without it a one-watt pass
    // makes it and keeps it in the result (and its solutions in the data set's cache).
    return !Result()->FindNetPowerData();
}

CRevoElementAuto* CRevoResultAuto::CalcPowerContribution(const QString& subsystem)
{
    CHSEAResultData* result = Result();
    return Owned<CRevoPowerContributionAuto>(result->MakePowerContribution(Completed(*result, subsystem), 0), Owner(), result);
}

int CRevoResultAuto::FindNegativeModalEnergy(int band, CAutoObject* table)
{
    CHSEAResultData* result = Result();
    // The last argument is the position of the checked argument in the client's call, for the
    // error message: 1 here because band comes first, 2 or 3 in the members that take one or two
    // names before it.
    CRevoAutoArgs::CheckIndex(band, BandCount(), 1);
    if (!table)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 2);
    auto* names = dynamic_cast<CRevoSubsystemTableAuto*>(table);
    if (!names)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 2);
    // Cleared only after every check has passed, so a refused call leaves the client's table as it
    // was. Without clearing, a table reused for several bands could keep names from an earlier
    // one.
    names->Table().Clear();
    return result->FindNegativeModalEnergy(band, &names->Table());
}

// The name goes to the result as given, without completion, so an unknown name raises no error
// here.
bool CRevoResultAuto::IsSourceSubsystem(const QString& name) { return Result()->IsSource(name); }

double CRevoResultAuto::CalcEnergy(const QString& subsystem, int band)
{
    CRevoAutoArgs::CheckIndex(band, BandCount(), 2);
    // The last argument picks the form of the value: 0 here, 1 in CalcEnergyDB. The band is
    // checked before the name is completed, so a call with both wrong reports the band.
    return Result()->GetEnergyValue(Completed(subsystem), band, 0);
}

double CRevoResultAuto::CalcEnergyDB(const QString& subsystem, int band)
{
    CRevoAutoArgs::CheckIndex(band, BandCount(), 2);
    return Result()->GetEnergyValue(Completed(subsystem), band, 1);
}

double CRevoResultAuto::CalcEnergyRatio(const QString& first, const QString& second, int band)
{
    CRevoAutoArgs::CheckIndex(band, BandCount(), 3);
    const QString a = Completed(first);
    const QString b = Completed(second);
    return Result()->CalcEnergyRatioValue(a, b, band, 0);
}

double CRevoResultAuto::GetModalEnergy(const QString& subsystem, int band)
{
    CRevoAutoArgs::CheckIndex(band, BandCount(), 2);
    // The internal no-value marker is replaced by about 3.4028235e38, widened to double; the exact
    // comparison works because the marker is a fixed constant and not a computed number.
    const double value = Result()->GetModalEnergyValue(Completed(subsystem), band);
    // Clients test an unreadable value against the largest single-precision number.
    return value == CZoData::kNoValue ? double(std::numeric_limits<float>::max()) : value;
}

CRevoElementAuto* CRevoResultAuto::CalcCavityPowerContribution(const QString& cavity)
{
    CHSEAResultData* result = Result();
    return Owned<CRevoCavPowerContAuto>(result->MakeCavityPowerContribution(Completed(*result, cavity), 0), Owner(), result);
}

bool CRevoResultAuto::Update(const QVariant& modelData)
{
    CHSEAResultData* result = Result();
    CSEAModelData* model = nullptr;
    // An empty argument is allowed and leaves the model null, which is passed on to the result.
    // Anything else must be an object wrapping model data: a number or string fails the first
    // test, an object of another kind the cast, and both raise code 5 for argument 1.
    if (!CAutoVariant::IsEmpty(modelData)) {
        if (!CAutoVariant::IsObject(modelData))
            CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
        auto* object = dynamic_cast<CRevoElementAuto*>(modelData.value<CAutoObject*>());
        model = object ? dynamic_cast<CSEAModelData*>(object->Element()) : nullptr;
        if (!model)
            CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
        // Solved on a locked model's data, the result carries that model's data.
        TakeDataOf(model, QStringLiteral("Update"));
    }
    return result->Update(model, 0, 0, 0) != 0;
}

CRevoElementAuto* CRevoResultAuto::CalcPowerContOneFreq(const QString& subsystem, int band)
{
    CHSEAResultData* result = Result();
    // Checked before the table is made, so a bad band costs no calculation and leaves nothing to
    // free.
    CRevoAutoArgs::CheckIndex(band, BandCount(), 2);
    return Owned<CRevoPowerContributionAuto>(result->MakePowerContOneFreq(Completed(*result, subsystem), band), Owner(), result);
}

CRevoElementAuto* CRevoResultAuto::CalcInputContribution(const QString& cavity)
{
    CHSEAResultData* result = Result();
    return Owned<CRevoInputContributionAuto>(result->MakeInputContribution(Completed(*result, cavity), 0, 0), Owner(), result);
}

double CRevoResultAuto::CalcSPLAt(const QString& cavity, int band)
{
    return Result()->GetSPLValue(Completed(cavity), band);
}

void CRevoResultAuto::SetAllUpdateFreqFlag(bool flag) { Result()->SetAllBandFlags(flag); }

bool CRevoResultAuto::GetUpdateFreqFlag(int band) const
{
    const auto& flags = Result()->GetBandFlags();
    // The limit is the size of the flag list and not BandCount(), because that list is what gets
    // indexed: with 20 flags, bands 0 to 19 may pass.
    CRevoAutoArgs::CheckIndex(band, int(flags.size()), 1);
    return flags[size_t(band)] != 0;
}

void CRevoResultAuto::SetUpdateFreqFlag(int band, bool flag)
{
    CHSEAResultData* result = Result();
    // Uses the same limit as the getter, so a band that can be read can also be set.
    CRevoAutoArgs::CheckIndex(band, int(result->GetBandFlags().size()), 1);
    result->SetBandFlag(band, flag);
}

CAutoObject* CRevoResultAuto::ShowOutputContributionWindow(const QString& subsystem, short view)
{
    CHSEAResultData* result = Result();
    // Completes the name directly instead of through Completed, so a bad name raises code 2 for
    // argument 1 here and not code 10. Whether the result holds the subsystem is not tested at
    // this point.
    const QString name = CompleteSubsystemName(subsystem);
    if (name.isEmpty())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    // Views 0, 1 and 2 each open a different window; 3 or -1 raises code 3 for argument 2. A new
    // view needs this limit raised as well as a branch of its own, since the last return takes
    // whatever is left.
    if (view < 0 || view > 2)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
    if (view == 0)
        return CRevoCavPcViewAuto::Open(result, name, Owner());
    if (view == 1)
        return CRevoPcViewAuto::Open(result, name, Owner());
    return CRevoCavPcPartViewAuto::Open(result, name, Owner());
}

CAutoObject* CRevoResultAuto::ShowInputContributionWindow(const QString& cavity, short view)
{
    CHSEAResultData* result = Result();
    const QString name = CompleteSubsystemName(cavity);
    if (name.isEmpty())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    // Only two views exist for inputs, so 2, which the output window accepts, is refused here.
    if (view < 0 || view > 1)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
    if (view == 0)
        return CRevoCavIcViewAuto::Open(result, name, Owner());
    return CRevoIcViewAuto::Open(result, name, Owner());
}
