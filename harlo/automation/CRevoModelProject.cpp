/*
 * Forwards requests about a model project to the model program: arguments go by position into a
 * CDispParams, and the member is called by name on the project's dispatch object. Objects meant
 * for a caller's proxy pass through Take, which attaches them and turns a missing one into false;
 * other getters return the CDispatch unwrapped. The class adds no state of its own, so names,
 * types and values are asked for afresh on each call. SolveBy1WData and ReapplyUserDefinedData
 * fall back to single calls when the model program does not offer the combined ones.
 */
#include "automation/CRevoModelProject.h"

#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CRevoWrapper.h"
#include "automation/CZoCOM_TrimDB.h"

#include "element/CZoSubsystemTable.h"

namespace {

// The four geometry getters differ only in the member name they pass here. The number goes back as
// the model program gives it, with no unit conversion or range check.
double DoubleOf(const CDispatch& self, const char* member, const QString& name)
{
    CDispParams params = CDispParams::Texts({name});
    return CDispatch(self).CallDouble(QLatin1String(member), &params);
}

/// Fills `proxy` or, when `emptyOnNone`, empties it when no object came back.
bool Take(CZoCOMObject* proxy, const CDispatch& object, bool emptyOnNone)
{
    if (!object.GetIDispatch()) {
        // Without `emptyOnNone` the proxy still holds its earlier object, so after a false the
        // caller must not read it as the answer to this request.
        if (emptyOnNone)
            proxy->AttachDispatch(CDispatch());
        return false;
    }
    proxy->AttachDispatch(object);
    return true;
}

} // namespace

bool CRevoModelProject::GetASEAData(CRevoASEAData* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    return Take(proxy, self.GetDispatch(QStringLiteral("ASEAData")), true);
}

// Emptied when nothing comes back, so a proxy reused from another model project cannot go on
// showing that project's hybrid data.
bool CRevoModelProject::GetHSEAData(CRevoHSEAData* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    return Take(proxy, self.GetDispatch(QStringLiteral("HSEAData")), true);
}

bool CRevoModelProject::GetTrimDatabase(CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    return Take(proxy, self.GetDispatch(QStringLiteral("TrimDatabase")), false);
}

long CRevoModelProject::GetSubsystemList(long type, QStringList* names) const
{
    CDispatch self = GetDispatch();
    CDispatch list = self.GetDispatch(QStringLiteral("Subsystems"));
    if (!list.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("Revo_COM:GetSubsystemList"));
    // Names are gathered in a local list and handed over only at the end, so an exception from one
    // of the calls below leaves the caller's list as it was.
    QStringList out;
    const long n = list.GetLong(QStringLiteral("Count"));
    for (long i = 0; i < n; ++i) {
        CDispParams at(1);
        at.SetLong(0, i);
        const QString name = list.GetString(QStringLiteral("Item"), &at);
        // Type 0 short-circuits the test and saves one call per subsystem. With 5 subsystems of
        // which 2 have the wanted type, a filtered list costs 5 type queries and the method
        // returns 2, not the collection's 5.
        if (type == 0 || GetSubsystemType(name) == type)
            out.append(name);
    }
    // `names` may be null when only the count is wanted.
    if (names)
        *names = out;
    return long(out.size());
}

long CRevoModelProject::GetSubsystemTable(long type, CZoSubsystemTable* table) const
{
    CDispatch self = GetDispatch();
    if (!table)
        return 0;
    // GetSubsystemList makes the same test, but asking here first lets the exception carry this
    // method's name.
    if (!self.GetDispatch(QStringLiteral("Subsystems")).GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("Revo_COM:GetSubsystemTable"));
    QStringList names;
    // The names are fetched before the table is cleared: if the listing throws, the table keeps
    // its former content.
    GetSubsystemList(type, &names);
    table->Clear();
    for (const QString& name : names)
        table->Add(name);
    return table->GetCount();
}

long CRevoModelProject::GetSubsystemType(const QString& name) const
{
    CDispatch self = GetDispatch();
    CDispParams params = CDispParams::Texts({name});
    return self.CallLong(QStringLiteral("GetSubsystemType"), &params);
}

double CRevoModelProject::GetPlateMass(const QString& plate) const
{
    return DoubleOf(GetDispatch(), "GetPlateMass", plate);
}

double CRevoModelProject::GetPlateArea(const QString& plate) const
{
    return DoubleOf(GetDispatch(), "GetPlateArea", plate);
}

double CRevoModelProject::GetCavityVolume(const QString& cavity) const
{
    return DoubleOf(GetDispatch(), "GetCavityVolume", cavity);
}

double CRevoModelProject::GetCavitySurfaceArea(const QString& cavity) const
{
    return DoubleOf(GetDispatch(), "GetCavitySurfaceArea", cavity);
}

bool CRevoModelProject::Solve(const QString& name, long number, bool flag1, bool flag2, bool flag3,
                              CRevoResultData* result) const
{
    CDispatch self = GetDispatch();
    if (!result)
        return false;
    CDispParams params(5);
    params.SetString(0, name);
    params.SetLong(1, number);
    params.SetBool(2, flag1);
    params.SetBool(3, flag2);
    params.SetBool(4, flag3);
    // False means that no result object came back; `result` then still holds whatever it was
    // attached to before the solve.
    return Take(result, self.CallDispatch(QStringLiteral("Solve"), &params), false);
}

bool CRevoModelProject::SolveBy1W(const QString& name, long number, CRevoResultData* result) const
{
    CDispatch self = GetDispatch();
    if (!result)
        return false;
    CDispParams params(2);
    params.SetString(0, name);
    params.SetLong(1, number);
    return Take(result, self.CallDispatch(QStringLiteral("SolveBy1W"), &params), false);
}

bool CRevoModelProject::SolveBy1WData(const QString& name, long number, CRevoResultData* result,
                                      QVariant* energies, QVariant* densities) const
{
    CDispatch self = GetDispatch();
    if (!result || !energies)
        return false;
    // Emptied before the fallback below, so densities from an earlier solve never pass for those
    // of this one.
    if (densities)
        *densities = QVariant();
    // A model program without the combined member gets the plain solve. The energies are emptied,
    // which tells the caller to fetch them from the result itself.
    if (self.GetIDOfName(QStringLiteral("SolveBy1WData")) == DISPID_UNKNOWN) {
        *energies = QVariant();
        return SolveBy1W(name, number, result);
    }
    // The third argument exists only when densities are wanted; otherwise the call goes out with
    // two.
    CDispParams params(densities ? 3 : 2);
    params.SetString(0, name);
    params.SetLong(1, number);
    if (densities)
        params.SetBool(2, true);
    // The reply is read by position: 0 the result object, 1 the energies, 2 the densities.
    // QVariantList::value gives an empty QVariant past the end, so a reply of two parts leaves the
    // densities empty instead of failing.
    const QVariantList parts = self.CallVariant(QStringLiteral("SolveBy1WData"), &params).toList();
    *energies = parts.value(1);
    if (densities)
        *densities = parts.value(2);
    return Take(result, parts.value(0).value<CDispatch>(), false);
}

bool CRevoModelProject::ApplyUserDefinedData(const QString& name, long kind) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, name);
    params.SetLong(1, kind);
    return self.CallBool(QStringLiteral("ApplyUserDefinedData"), &params);
}

// Children applied before a failure stay applied; nothing is rolled back. A model project without
// user-defined data gives true.
bool CRevoModelProject::ReapplyUserDefinedData(long kind) const
{
    // The children's kinds in one call where the model program gives them; only user data are
    // fetched then.
    QList<int> ids;
    // The position in `ids` is used as the child index, so both must follow the same order. With 5
    // children and user data at 1 and 3, this branch fetches 2 children where the walk below
    // fetches 5.
    if (CRevoManager::BulkWrites() && GetChildIDs(&ids)) {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!CRevoWrapper::IsUserDataId(ids[i]))
                continue;
            CZoCOM_MElement child;
            if (!GetChild(long(i), &child) || !ApplyUserDefinedData(child.GetName(), kind))
                return false;
        }
        return true;
    }
    const long n = GetChildCount();
    for (long i = 0; i < n; ++i) {
        CZoCOM_MElement child;
        if (!GetChild(i, &child))
            return false;
        if (CRevoWrapper::IsUserDataId(child.GetID()) && !ApplyUserDefinedData(child.GetName(), kind))
            return false;
    }
    return true;
}

bool CRevoModelProject::GetCavityACData(const QString& cavity, short kind, CZoCOMObject* proxy) const
{
    // The request is sent even when `proxy` is null; only the attaching depends on it.
    CDispatch object = GetCavityACDataDispatch(cavity, kind);
    return proxy && Take(proxy, object, false);
}

bool CRevoModelProject::GetCavityILData(const QString& cavity, short kind, CZoCOMObject* proxy) const
{
    CDispatch object = GetCavityILDataDispatch(cavity, kind);
    return proxy && Take(proxy, object, false);
}

CDispatch CRevoModelProject::GetCavityACDataDispatch(const QString& cavity, short kind) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, cavity);
    params.SetShort(1, kind);
    return self.CallDispatch(QStringLiteral("GetCavityACData"), &params);
}

CDispatch CRevoModelProject::GetCavityILDataDispatch(const QString& cavity, short kind) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, cavity);
    params.SetShort(1, kind);
    return self.CallDispatch(QStringLiteral("GetCavityILData"), &params);
}

CDispatch CRevoModelProject::GetPlateTLData(const QString& plate, const QString& cavity, short kind1,
                                            short kind2) const
{
    CDispatch self = GetDispatch();
    CDispParams params(4);
    params.SetString(0, plate);
    params.SetString(1, cavity);
    params.SetShort(2, kind1);
    params.SetShort(3, kind2);
    return self.CallDispatch(QStringLiteral("GetPlateTLData"), &params);
}

CDispatch CRevoModelProject::GetLeakTLData(const QString& leak, const QString& text2,
                                           const QString& text3, short kind) const
{
    CDispatch self = GetDispatch();
    CDispParams params(4);
    params.SetString(0, leak);
    params.SetString(1, text2);
    params.SetString(2, text3);
    params.SetShort(3, kind);
    return self.CallDispatch(QStringLiteral("GetLeakTLData"), &params);
}

CDispatch CRevoModelProject::GetPlateACData(const QString& plate, const QString& cavity, short kind) const
{
    CDispatch self = GetDispatch();
    if (kind != 1)
        throw CNotSupportedException();
    CDispParams params(3);
    params.SetString(0, plate);
    params.SetString(1, cavity);
    params.SetShort(2, kind);
    return self.CallDispatch(QStringLiteral("GetPlateACData"), &params);
}

bool CRevoModelProject::Update3ElementsClfs(const QString& name, short kind) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, name);
    params.SetShort(1, kind);
    return self.CallBool(QStringLiteral("Update3ElementsClfs"), &params);
}

// The update runs first, so that the user-defined data, kind 1 for the analytical set, are applied
// to the updated data.
void CRevoModelProject::UpdateASEAData(bool reapply) const
{
    GetDispatch().InvokeMethodByName(QStringLiteral("UpdateASEAData"));
    if (reapply)
        ReapplyUserDefinedData(1);
}

void CRevoModelProject::UpdateHSEAData(bool flag, bool reapply) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetBool(0, flag);
    self.InvokeMethodByName(QStringLiteral("UpdateHSEAData"), &params);
    // Kind 0 directs the reapply at the hybrid data, the set just updated.
    if (reapply)
        ReapplyUserDefinedData(0);
}

// The lists are matched by index and their lengths are not compared here, so the caller must keep
// each pair of lists equally long. Cuts are directed: cutting A and B both ways takes sources {A,
// B} with receivers {B, A}, while one entry in `firsts` and `seconds` covers both directions of a
// disconnect.
bool CRevoModelProject::IsolatePairs(const QList<int>& keptIds, const QStringList& sources,
                                     const QStringList& receivers, double cut, const QStringList& firsts,
                                     const QStringList& seconds) const
{
    CDispatch self = GetDispatch();
    CDispParams params(6);
    params.SetLongArray(0, keptIds);
    params.SetStringArray(1, sources);
    params.SetStringArray(2, receivers);
    params.SetDouble(3, cut);
    params.SetStringArray(4, firsts);
    params.SetStringArray(5, seconds);
    return self.CallBool(QStringLiteral("IsolatePairs"), &params);
}

// The model project serves its trim database's outline and edit members under the same names
// and arguments: the database's proxy speaks to it as well.
bool CRevoModelProject::GetTrimOutline(QStringList* tokens) const
{
    // The local database proxy only carries this call; no separate trim database object has to be
    // fetched first.
    CZoCOM_TrimDB db;
    db.AttachDispatch(GetDispatch());
    return db.GetTrimOutline(tokens);
}

void CRevoModelProject::EditTrims(const QStringList& shells, const QList<int>& edits) const
{
    CZoCOM_TrimDB db;
    db.AttachDispatch(GetDispatch());
    db.EditTrims(shells, edits);
}

// The returned object is passed on unchecked, so the caller has to test it before use.
CDispatch CRevoModelProject::EditTrimsAndUpdate(const QStringList& shells, const QList<int>& edits) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetStringArray(0, shells);
    params.SetLongArray(1, edits);
    return self.CallDispatch(QStringLiteral("EditTrimsAndUpdate"), &params);
}
