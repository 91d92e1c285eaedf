/*
 * Reads and writes the loss factor data of a model project by calling members of the model program
 * by name. Single values go through CallDouble or InvokeMethodByName, while whole spectra come
 * back through ReadArray, which accepts one array type only. Methods that hand out a sub-object
 * use Take to attach it to the caller's proxy. The analytical and hybrid classes add their own
 * members on top of the same base helpers. The two KeepTDlf methods depend on call order: read the
 * total, write the CLF, write the total back.
 */
#include "automation/CRevoSEAData.h"

#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "automation/CRevoGClfData.h"

namespace {

// Fills slots 0 and 1 and leaves the extra ones for the caller, who must set each of them. SetClf
// passes extra = 2, which gives four slots, and then sets the band in slot 2 and the value in slot
// 3. With extra = 0 the pair is the complete argument list.
CDispParams Pair(const QString& source, const QString& receiver, int extra)
{
    CDispParams params(2 + extra);
    params.SetString(0, source);
    params.SetString(1, receiver);
    return params;
}

// Attaches the object to the proxy and returns true only if there is one. With none, emptyOnNone
// decides what the proxy holds afterwards: true detaches it from what it had before, false leaves
// its old object in place. Callers must therefore go by the result, not by the proxy's content.
bool Take(CZoCOMObject* proxy, const CDispatch& object, bool emptyOnNone)
{
    if (!proxy)
        return false;
    if (!object.GetIDispatch()) {
        if (emptyOnNone)
            proxy->AttachDispatch(CDispatch());
        return false;
    }
    proxy->AttachDispatch(object);
    return true;
}

// Shared by the plate getters whose only argument is the plate name. It calls through a copy, as
// self is const.
double DoubleOfText(const CDispatch& self, const char* member, const QString& text)
{
    CDispParams params(1);
    params.SetString(0, text);
    return CDispatch(self).CallDouble(QLatin1String(member), &params);
}

} // namespace

// The type must match exactly: an empty answer, a single double or an array of another element
// type gives false before values is touched. A null values is allowed and turns the call into a
// test of whether the spectrum can be read.
bool CRevoSEAData::ReadArray(const QString& member, CDispParams* params, QList<double>* values) const
{
    const QVariant answer = GetDispatch().CallVariant(member, params);
    if (CAutoVariant::VarTypeOf(answer) != VARTYPE(VT_ARRAY | VT_R8))
        return false;
    if (values)
        *values = answer.value<QList<double>>();
    return true;
}

double CRevoSEAData::GetClf(const QString& source, const QString& receiver, long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params = Pair(source, receiver, 1);
    params.SetLong(2, band);
    return self.CallDouble(QStringLiteral("GetClf"), &params);
}

void CRevoSEAData::SetClf(const QString& source, const QString& receiver, long band, double value) const
{
    CDispatch self = GetDispatch();
    CDispParams params = Pair(source, receiver, 2);
    params.SetLong(2, band);
    params.SetDouble(3, value);
    self.InvokeMethodByName(QStringLiteral("SetClf"), &params);
}

bool CRevoSEAData::GetClfArray(const QString& source, const QString& receiver, QList<double>* values) const
{
    CDispParams params = Pair(source, receiver, 0);
    return ReadArray(QStringLiteral("GetClfArray"), &params, values);
}

// The whole spectrum travels as one array argument in slot 2, so there is one call however many
// bands it has.
void CRevoSEAData::SetClfArray(const QString& source, const QString& receiver,
                               const QList<double>& values) const
{
    CDispatch self = GetDispatch();
    CDispParams params = Pair(source, receiver, 1);
    params.SetDoubleArray(2, values);
    self.InvokeMethodByName(QStringLiteral("SetClfArray"), &params);
}

double CRevoSEAData::GetTDlf(const QString& subsystem, long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, subsystem);
    params.SetLong(1, band);
    return self.CallDouble(QStringLiteral("GetTDlf"), &params);
}

void CRevoSEAData::SetTDlf(const QString& subsystem, long band, double value) const
{
    CDispatch self = GetDispatch();
    CDispParams params(3);
    params.SetString(0, subsystem);
    params.SetLong(1, band);
    params.SetDouble(2, value);
    self.InvokeMethodByName(QStringLiteral("SetTDlf"), &params);
}

bool CRevoSEAData::GetTDlfArray(const QString& subsystem, QList<double>* values) const
{
    CDispParams params(1);
    params.SetString(0, subsystem);
    return ReadArray(QStringLiteral("GetTDlfArray"), &params, values);
}

void CRevoSEAData::SetTDlfArray(const QString& subsystem, const QList<double>& values) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, subsystem);
    params.SetDoubleArray(1, values);
    self.InvokeMethodByName(QStringLiteral("SetTDlfArray"), &params);
}

// The two arrays are sent as given, with no check here that their lengths fit. For two subsystems
// with three bands each, values holds six numbers: 0 to 2 belong to the first name, 3 to 5 to the
// second.
void CRevoSEAData::SetTDlfArrays(const QStringList& subsystems, const QList<double>& values) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetStringArray(0, subsystems);
    params.SetDoubleArray(1, values);
    self.InvokeMethodByName(QStringLiteral("SetTDlfArrays"), &params);
}

bool CRevoSEAData::GetModalDensityArray(const QString& subsystem, QList<double>* values) const
{
    CDispParams params(1);
    params.SetString(0, subsystem);
    return ReadArray(QStringLiteral("GetModalDensityArray"), &params, values);
}

bool CRevoSEAData::GetEtaMatrixData(CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    return Take(proxy, self.GetDispatch(QStringLiteral("EtaMatrixData")), false);
}

void CRevoSEAData::Clear1WModalEnergyData() const
{
    GetDispatch().InvokeMethodByName(QStringLiteral("Clear1WModalEnergyData"));
}

void CRevoSEAData::SetClfKeepTDlf(const QString& source, const QString& receiver, long band,
                                  double value) const
{
    // The total has to be read before SetClf, since afterwards it could already include the new
    // CLF. Only this band of the source is read and written back.
    const double total = GetTDlf(source, band);
    SetClf(source, receiver, band, value);
    SetTDlf(source, band, total);
}

bool CRevoSEAData::SetClfArrayKeepTDlf(const QString& source, const QString& receiver,
                                       const QList<double>& values) const
{
    QList<double> total;
    // Passing the address of a local list means total is filled whenever this returns true, so the
    // write-back below has a spectrum to send.
    if (!GetTDlfArray(source, &total))
        return false;
    SetClfArray(source, receiver, values);
    SetTDlfArray(source, total);
    return true;
}

// A cavity without data empties the proxy, so it can't go on showing the data of a cavity asked
// for earlier.
bool CRevoASEAData::GetCavityIDlfData(const QString& cavity, CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetString(0, cavity);
    return Take(proxy, self.GetDispatch(QStringLiteral("CavityIDlfData"), &params), true);
}

bool CRevoASEAData::GetTrimDatabase(CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    return Take(proxy, self.GetDispatch(QStringLiteral("TrimDatabase")), false);
}

void CRevoASEAData::UpdateShellMass() const
{
    GetDispatch().InvokeMethodByName(QStringLiteral("UpdateShellMass"));
}

double CRevoASEAData::GetPlateThickness(const QString& plate) const
{
    return DoubleOfText(GetDispatch(), "GetPlateThickness", plate);
}

double CRevoASEAData::GetPlateDensity(const QString& plate) const
{
    return DoubleOfText(GetDispatch(), "GetPlateDensity", plate);
}

double CRevoASEAData::GetPlateYoungsModulus1(const QString& plate, long index) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, plate);
    params.SetLong(1, index);
    return self.CallDouble(QStringLiteral("GetPlateYoungsModulus1"), &params);
}

double CRevoASEAData::GetPlatePoissonsRatio(const QString& plate) const
{
    return DoubleOfText(GetDispatch(), "GetPlatePoissonsRatio", plate);
}

// Like the cavity data, this empties the proxy when nothing comes back; the other sub-object
// getters of this class leave it alone.
bool CRevoHSEAData::GetGlobalClfData(CRevoGClfData* proxy) const
{
    CDispatch self = GetDispatch();
    return Take(proxy, self.GetDispatch(QStringLiteral("GlobalClfData")), true);
}

bool CRevoHSEAData::CorrectEtaMatrix2(const QString& name) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetString(0, name);
    return self.CallBool(QStringLiteral("CorrectEtaMatrix2"), &params);
}

bool CRevoHSEAData::GetExpTDlfData(CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    return Take(proxy, self.GetDispatch(QStringLiteral("ExpTDlfData")), false);
}

bool CRevoHSEAData::GetExpTDlfArray(const QString& subsystem, QList<double>* values) const
{
    CDispParams params(1);
    params.SetString(0, subsystem);
    return ReadArray(QStringLiteral("GetExpTDlfArray"), &params, values);
}

// Separates data that is absent or unusable (Missing) from a call the server refused (Failed). The
// spectrum is read into a local list, so values changes only on Found.
CRevoHSEAData::ExpRead CRevoHSEAData::ReadPositiveExpTDlf(const QString& subsystem, QList<double>* values) const
{
    QList<double> exp;
    try {
        if (!GetExpTDlfArray(subsystem, &exp))
            return ExpRead::Missing;
    } catch (const COleDispatchException&) {
        // Only dispatch exceptions become Failed; an exception of an unrelated type goes on to the
        // caller.
        return ExpRead::Failed;
    }
    // One bad band rejects the whole spectrum: 0.01, 0, 0.02 gives Missing. Written as !(v > 0),
    // the test also rejects NaN, which v <= 0 would let through. An empty array has no band to
    // reject and counts as Found.
    for (double v : exp)
        if (!(v > 0))
            return ExpRead::Missing;
    if (values)
        *values = exp;
    return ExpRead::Found;
}

bool CRevoHSEAData::GetExpErData(CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    return Take(proxy, self.GetDispatch(QStringLiteral("ExpErData")), false);
}

double CRevoHSEAData::GetExpEr(const QString& source, const QString& receiver, long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params = Pair(source, receiver, 1);
    params.SetLong(2, band);
    return self.CallDouble(QStringLiteral("GetExpEr"), &params);
}

bool CRevoHSEAData::GetExpErArray(const QString& source, const QString& receiver,
                                  QList<double>* values) const
{
    CDispParams params = Pair(source, receiver, 0);
    return ReadArray(QStringLiteral("GetExpErArray"), &params, values);
}

// Band-wise calls use one extra slot for the band; the array version below sends the pair alone.
double CRevoHSEAData::GetExpCoherence(const QString& source, const QString& receiver, long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params = Pair(source, receiver, 1);
    params.SetLong(2, band);
    return self.CallDouble(QStringLiteral("GetExpCoherence"), &params);
}

bool CRevoHSEAData::GetExpCoherenceArray(const QString& source, const QString& receiver,
                                         QList<double>* values) const
{
    CDispParams params = Pair(source, receiver, 0);
    return ReadArray(QStringLiteral("GetExpCoherenceArray"), &params, values);
}
