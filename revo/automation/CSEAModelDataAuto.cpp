/*
 * Lets an automation client read and change the loss factors, modal densities and wave numbers of
 * an SEA data set, one band at a time or as whole spectra. Members fetch the data set anew through
 * Data(), resolve subsystem arguments to table indices and check the band before they touch any
 * values. Loss factors and writes of modal density go through CZoData with the matrix M and the
 * modal densities n together, because the matrix is scaled with n. Wave numbers have no such tie
 * and are read and written directly in their own function. The bulk writers resolve and check
 * their whole input first, so a rejected argument raises before the first write.
 */
#include "automation/CSEAModelDataAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"

#include "model/CSEAModelData.h"

#include "automation/CAutoVariant.h"
#include "element/CZoMatFunc.h"
#include "automation/CRevoFuncAuto.h"
#include "element/CZoVecFunc.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
constexpr int kBandPosition = 3; // a band index is always reported as argument 3
} // namespace

// Built once, on the first call, and shared from then on. The dispatch ids follow the order of
// registration, so inserting or moving an entry changes the ids of everything after it, including
// those in the tables that continue this one. The numbers at the right must agree with the header.
const CAutoClass& CSEAModelDataAuto::AutoClass()
{
    using D = CSEAModelDataAuto;
    static const CAutoClass cls = [] {
        // The base class table is passed in as the one to continue, so its members come before
        // those registered here.
        CAutoClass c(QStringLiteral("CSEAModelData"), &CRevoZoDataAuto::AutoClass());
        c.Get(QStringLiteral("EtaMatrixData"), &D::EtaMatrixData)                   // 1
            .Get(QStringLiteral("ModalDensityData"), &D::ModalDensityData)          // 2
            .Get(QStringLiteral("WaveNumberData"), &D::WaveNumberData)              // 3
            .WriteMethod(QStringLiteral("Disconnect"), &D::Disconnect)              // 4
            .WriteMethod(QStringLiteral("Clear1WModalEnergyData"), &D::Clear1WModalEnergyData) // 5
            .ReadMethod(QStringLiteral("GetClf"), &D::GetClf)                       // 6
            .WriteMethod(QStringLiteral("SetClf"), &D::SetClf)                      // 7
            .ReadMethod(QStringLiteral("GetClfArray"), &D::GetClfArray)             // 8
            .WriteMethod(QStringLiteral("SetClfArray"), &D::SetClfArray)            // 9
            .ReadMethod(QStringLiteral("GetIDlf"), &D::GetIDlf)                     // 10
            .WriteMethod(QStringLiteral("SetIDlf"), &D::SetIDlf)                    // 11
            .ReadMethod(QStringLiteral("GetIDlfArray"), &D::GetIDlfArray)           // 12
            .WriteMethod(QStringLiteral("SetIDlfArray"), &D::SetIDlfArray)          // 13
            .ReadMethod(QStringLiteral("GetTDlf"), &D::GetTDlf)                     // 14
            .WriteMethod(QStringLiteral("SetTDlf"), &D::SetTDlf)                    // 15
            .ReadMethod(QStringLiteral("GetTDlfArray"), &D::GetTDlfArray)           // 16
            .WriteMethod(QStringLiteral("SetTDlfArray"), &D::SetTDlfArray)          // 17
            .ReadMethod(QStringLiteral("GetModalDensity"), &D::GetModalDensity)     // 18
            .WriteMethod(QStringLiteral("SetModalDensity"), &D::SetModalDensity)    // 19
            .ReadMethod(QStringLiteral("GetModalDensityArray"), &D::GetModalDensityArray) // 20
            .WriteMethod(QStringLiteral("SetModalDensityArray"), &D::SetModalDensityArray) // 21
            .ReadMethod(QStringLiteral("GetWaveNumber"), &D::GetWaveNumber)         // 22
            .WriteMethod(QStringLiteral("SetWaveNumber"), &D::SetWaveNumber)        // 23
            .ReadMethod(QStringLiteral("GetWaveNumberArray"), &D::GetWaveNumberArray)   // 24
            .WriteMethod(QStringLiteral("SetWaveNumberArray"), &D::SetWaveNumberArray)   // 25
            .WriteMethod(QStringLiteral("SetClfArrays"), &D::SetClfArrays)          // 26
            .WriteMethod(QStringLiteral("SetTDlfArrays"), &D::SetTDlfArrays)        // 27
            .ReadMethod(QStringLiteral("GetModalDensityData"), &D::GetModalDensityData) // 28
            .ReadMethod(QStringLiteral("GetTDlfArrays"), &D::GetTDlfArrays);        // 29
        return c;
    }();
    return cls;
}

CSEAModelDataAuto::CSEAModelDataAuto(CRevoDocAuto* owner, CSEAModelData* data)
    : CRevoZoDataAuto(owner, data)
{
}

CSEAModelData* CSEAModelDataAuto::Data() const
{
    // A null element and an element of another type both give null here, so the one check below
    // covers both.
    auto* data = dynamic_cast<CSEAModelData*>(Element());
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return data;
}

CAutoObject* CSEAModelDataAuto::Hand(CMElement* element) const
{
    // Without an owner there is no document object to ask, so the result is null and not an error.
    // Members that must report a missing function therefore test for it before they call this.
    if (!element || !Owner())
        return nullptr;
    return Owner()->ElementObject(element);
}

// --- argument checks -----------------------------------------------------------------------------

int CSEAModelDataAuto::SubsystemIndex(const QVariant& subsystem, int position) const
{
    return SubsystemIndexIn(Data(), subsystem, position);
}

// Turns an integer or a name into a table index. Both ways end in the same range check, so callers
// may use the result with the subsystem table without testing it again. They may not assume that n
// or k has a column for it; the members below compare it with the function's own subsystem count.
int CSEAModelDataAuto::SubsystemIndexIn(const CSEAModelData* data, const QVariant& subsystem, int position)
{
    if (CAutoVariant::IsEmpty(subsystem))
        CRevoAutoArgs::Throw(11, RevoAutoStr::ArgMissing, position);
    const VARTYPE vt = CAutoVariant::VarTypeOf(subsystem);
    int index = -1;
    // Only 16 and 32 bit integers count as an index. A floating-point 2.0 is not rounded or
    // converted but ends in the type error below.
    if (vt == VT_I2 || vt == VT_I4) {
        QVariant converted;
        if (CAutoVariant::ChangeType(subsystem, VT_I4, &converted) != S_OK)
            CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, position);
        index = converted.toInt();
    } else if (vt == VT_BSTR) {
        const QString given = subsystem.toString();
        const QString completed = CompleteSubsystemName(given);
        // An empty completion is raised with the text the client gave, before the table is
        // searched, so the message shows the client's own spelling.
        if (completed.isEmpty())
            CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, given);
        index = data->GetSubsystemTable().GetIndex(completed);
    } else {
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, position);
    }
    // Indices count from 0: with 5 subsystems 0 to 4 pass and 5 raises.
    CRevoAutoArgs::CheckIndex(index, data->GetSubsystemCount(), position);
    return index;
}

// The type must match exactly. A single double, or an array whose elements are of another type, is
// refused and not converted element by element.
QList<double> CSEAModelDataAuto::DoubleArray(const QVariant& values, int position)
{
    if (CAutoVariant::IsEmpty(values))
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, position);
    if (CAutoVariant::VarTypeOf(values) != (VT_ARRAY | VT_R8))
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, position);
    return values.value<QList<double>>();
}

// The index in the message counts from 0 through the whole flat list, not within one spectrum. For
// SetTDlfArrays with spectra of 3 values, "value 4" is the second band of the second subsystem.
void CSEAModelDataAuto::CheckFinite(const QList<double>& values, int position)
{
    // The single writes skip such a band without a word; a bulk write says so before any write.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i]))
            CRevoAutoArgs::ThrowOutOfRange(position, QStringLiteral("value %1 is not a finite number").arg(i));
}

// The pointers are the data set's own functions, not copies, so a store through them changes the
// model. They are fetched for each call and should not be kept beyond it.
CSEAModelDataAuto::Matrix CSEAModelDataAuto::NeedMatrix() const
{
    CSEAModelData* data = Data();
    Matrix m{data->GetEtaMatrix(), data->GetModalDensity()};
    // Either one missing is an error, even for a plain read: a loss factor cannot be taken from M
    // without n.
    if (!m.M || !m.n)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound);
    return m;
}

// Used where modal densities are only read, which works without a matrix. A missing function
// raises ArgNotFound here, while ModalDensityData raises NotMade for the same state.
CZoVecFunc* CSEAModelDataAuto::NeedModalDensity() const
{
    CZoVecFunc* n = Data()->GetModalDensity();
    if (!n)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound);
    return n;
}

CZoVecFunc* CSEAModelDataAuto::NeedWaveNumber() const
{
    CZoVecFunc* k = Data()->GetWaveNumber();
    if (!k)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound);
    return k;
}

// The position in the error is fixed, so it names argument 3 also for members such as GetIDlf,
// where the band is the second argument.
void CSEAModelDataAuto::CheckBand(int band, int count)
{
    CRevoAutoArgs::CheckIndex(band, count, kBandPosition);
}

// --- 1 to 5 --------------------------------------------------------------------------------------

CAutoObject* CSEAModelDataAuto::EtaMatrixData()
{
    CZoMatFunc* M = Data()->GetEtaMatrix();
    // Raised here because Hand would pass a null on to the client as an empty object without any
    // error.
    if (!M)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return Hand(M);
}

CAutoObject* CSEAModelDataAuto::ModalDensityData()
{
    CZoVecFunc* n = Data()->GetModalDensity();
    if (!n)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return Hand(n);
}

// Reads the function directly, so no automation object has to be made for it and handed to the
// client first.
QVariantList CSEAModelDataAuto::GetModalDensityData()
{
    const CZoVecFunc* n = Data()->GetModalDensity();
    if (!n)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return CRevoFuncElementAuto::FuncDataOf(*n);
}

CAutoObject* CSEAModelDataAuto::WaveNumberData()
{
    CZoVecFunc* k = Data()->GetWaveNumber();
    if (!k)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return Hand(k);
}

// Both names are passed on as given. Unlike the members that take a subsystem argument, this one
// does no completion and no index lookup of its own.
bool CSEAModelDataAuto::Disconnect(const QString& subsystem1, const QString& subsystem2)
{
    return Data()->Disconnect(subsystem1, subsystem2);
}

// Forwards to ClearWorkFolder; what is removed is decided there and not by the name of this
// member.
void CSEAModelDataAuto::Clear1WModalEnergyData()
{
    Data()->ClearWorkFolder();
}

// --- CLFs ----------------------------------------------------------------------------------------

double CSEAModelDataAuto::GetClf(const QVariant& subsystem1, const QVariant& subsystem2, int band)
{
    const Matrix m = NeedMatrix();
    // The band is checked before the subsystems are resolved, so a call with both wrong reports
    // the band.
    CheckBand(band, m.M->GetDataCount());
    const int s = SubsystemIndex(subsystem1, 1);
    const int r = SubsystemIndex(subsystem2, 2);
    // The first subsystem is the source and the second the receiver. Swapping s and r addresses
    // the factor of the opposite direction.
    return CZoData::GetClfValue(m.M, m.n, s, r, band);
}

void CSEAModelDataAuto::SetClf(const QVariant& subsystem1, const QVariant& subsystem2, int band, double value)
{
    const Matrix m = NeedMatrix();
    CheckBand(band, m.M->GetDataCount());
    const int s = SubsystemIndex(subsystem1, 1);
    const int r = SubsystemIndex(subsystem2, 2);
    CZoData::StoreClfValue(m.M, m.n, s, r, band, value, true);
}

QVariant CSEAModelDataAuto::GetClfArray(const QVariant& subsystem1, const QVariant& subsystem2)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem1, 1);
    const int r = SubsystemIndex(subsystem2, 2);
    // Sized by the band count of the matrix and filled with zeros, so a band that the call below
    // leaves alone reads as 0.
    QList<double> out(m.M->GetDataCount(), 0.0);
    CZoData::GetClfSpectrum(m.M, m.n, s, r, out.data(), int(out.size()));
    return QVariant::fromValue(out);
}

void CSEAModelDataAuto::SetClfArray(const QVariant& subsystem1, const QVariant& subsystem2, const QVariant& values)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem1, 1);
    const int r = SubsystemIndex(subsystem2, 2);
    const QList<double> v = DoubleArray(values, 3);
    // The length passed is that of the client's array; it is not compared with the band count
    // here.
    CZoData::StoreClfSpectrum(m.M, m.n, s, r, v.data(), int(v.size()), true);
}

// The same spectrum goes to every pair. All names are resolved into a list first, so an unknown
// name in the last pair raises before the first pair is written. Empty lists write nothing, though
// the values are still checked.
void CSEAModelDataAuto::SetClfArrays(const QStringList& sources, const QStringList& receivers,
                                     const QList<double>& values)
{
    // One spectrum written for every pair, in the order given, as SetClfArray writes one pair.
    const Matrix m = NeedMatrix();
    // Must come before the loop, which reads receivers at each index of sources.
    if (receivers.size() != sources.size())
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(size_t(sources.size()));
    for (qsizetype i = 0; i < sources.size(); ++i)
        pairs.emplace_back(SubsystemIndex(QVariant(sources[i]), 1), SubsystemIndex(QVariant(receivers[i]), 2));
    CheckFinite(values, 3);
    for (const auto& [s, r] : pairs)
        CZoData::StoreClfSpectrum(m.M, m.n, s, r, values.data(), int(values.size()), true);
}

// --- intrinsic DLFs ------------------------------------------------------------------------------

double CSEAModelDataAuto::GetIDlf(const QVariant& subsystem, int band)
{
    const Matrix m = NeedMatrix();
    CheckBand(band, m.M->GetDataCount());
    // Takes a single subsystem, as a DLF belongs to one subsystem and not to a pair.
    return CZoData::GetIDlfValue(m.M, m.n, SubsystemIndex(subsystem, 1), band);
}

void CSEAModelDataAuto::SetIDlf(const QVariant& subsystem, int band, double value)
{
    const Matrix m = NeedMatrix();
    CheckBand(band, m.M->GetDataCount());
    CZoData::StoreIDlfValue(m.M, m.n, SubsystemIndex(subsystem, 1), band, value, true);
}

QVariant CSEAModelDataAuto::GetIDlfArray(const QVariant& subsystem)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem, 1);
    QList<double> out(m.M->GetDataCount(), 0.0);
    CZoData::GetIDlfSpectrum(m.M, m.n, s, out.data(), int(out.size()));
    return QVariant::fromValue(out);
}

void CSEAModelDataAuto::SetIDlfArray(const QVariant& subsystem, const QVariant& values)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem, 1);
    // The values are argument 2 here, since only one subsystem comes before them; SetClfArray
    // reports them as argument 3.
    const QList<double> v = DoubleArray(values, 2);
    CZoData::StoreIDlfSpectrum(m.M, m.n, s, v.data(), int(v.size()), true);
}

// --- total DLFs ----------------------------------------------------------------------------------

double CSEAModelDataAuto::GetTDlf(const QVariant& subsystem, int band)
{
    const Matrix m = NeedMatrix();
    CheckBand(band, m.M->GetDataCount());
    return CZoData::GetTDlfValue(m.M, m.n, SubsystemIndex(subsystem, 1), band);
}

void CSEAModelDataAuto::SetTDlf(const QVariant& subsystem, int band, double value)
{
    const Matrix m = NeedMatrix();
    CheckBand(band, m.M->GetDataCount());
    CZoData::StoreTDlfValue(m.M, m.n, SubsystemIndex(subsystem, 1), band, value);
}

QVariant CSEAModelDataAuto::GetTDlfArray(const QVariant& subsystem)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem, 1);
    QList<double> out(m.M->GetDataCount(), 0.0);
    CZoData::GetTDlfSpectrum(m.M, m.n, s, out.data(), int(out.size()));
    return QVariant::fromValue(out);
}

// The answer has two entries, the names and one flat list in which band b of subsystem s stands at
// s * bands + b. With 3 subsystems and 4 bands the list holds 12 values, and band 1 of subsystem 2
// is at 2 * 4 + 1 = 9. The band count is not sent along; it is the number of values divided by the
// number of names.
QVariantList CSEAModelDataAuto::GetTDlfArrays()
{
    const Matrix m = NeedMatrix();
    const int count = Data()->GetSubsystemCount();
    const int bands = m.M->GetDataCount();
    QStringList names;
    // Widened before the multiplication, so that a large product is not computed in int.
    QList<double> all(qsizetype(count) * bands, 0.0);
    for (int s = 0; s < count; ++s) {
        names.append(Data()->GetSubsystemTable().GetAt(s));
        // Each spectrum is written straight into its own stretch of the list. The offset must use
        // the same band count as the size above, or spectra would overlap or run past the end.
        CZoData::GetTDlfSpectrum(m.M, m.n, s, all.data() + qsizetype(s) * bands, bands);
    }
    return {QVariant(names), QVariant::fromValue(all)};
}

void CSEAModelDataAuto::SetTDlfArray(const QVariant& subsystem, const QVariant& values)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem, 1);
    const QList<double> v = DoubleArray(values, 2);
    CZoData::StoreTDlfSpectrum(m.M, m.n, s, v.data(), int(v.size()));
}

// The spectrum length is not given but derived: 2 names with 6 values make two spectra of 3, while
// 2 names with 7 values raise. Spectra are stored in the order of the names, so for a name given
// twice the later spectrum is stored last.
void CSEAModelDataAuto::SetTDlfArrays(const QStringList& subsystems, const QList<double>& values)
{
    // One spectrum per subsystem, one after the other, all of the same length.
    const Matrix m = NeedMatrix();
    // Has to stand before the remainder below, which would otherwise divide by zero.
    if (subsystems.isEmpty()) {
        // Values without a subsystem to take them are as ragged as a length that does not divide.
        if (!values.isEmpty())
            CRevoAutoArgs::ThrowOutOfRange(2, QStringLiteral("values are given without subsystem names"));
        return;
    }
    if (values.size() % subsystems.size() != 0)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
    // Names without values give a length of 0; the names are still resolved and each store then
    // receives an empty spectrum.
    const qsizetype length = values.size() / subsystems.size();
    std::vector<int> indices;
    indices.reserve(size_t(subsystems.size()));
    for (const QString& name : subsystems)
        indices.push_back(SubsystemIndex(QVariant(name), 1));
    // Checked after the names, so an unknown name is reported ahead of a bad value, and still
    // before any store.
    CheckFinite(values, 2);
    for (size_t i = 0; i < indices.size(); ++i)
        CZoData::StoreTDlfSpectrum(m.M, m.n, indices[i], values.data() + qsizetype(i) * length, int(length));
}

// --- modal densities -----------------------------------------------------------------------------

double CSEAModelDataAuto::GetModalDensity(const QVariant& subsystem, int band)
{
    const CZoVecFunc* n = NeedModalDensity();
    CheckBand(band, n->GetDataCount());
    const int s = SubsystemIndex(subsystem, 1);
    // The function can have fewer columns than the subsystem table has entries. With 6 subsystems
    // and 4 columns, index 5 is a valid argument and reads as 0.
    return s < n->GetSubsystemCount() ? n->DataValue(band, s) : 0.0;
}

void CSEAModelDataAuto::SetModalDensity(const QVariant& subsystem, int band, double value)
{
    // The matrix comes first: its column is rescaled with n.
    const Matrix m = NeedMatrix();
    // The band is checked against n, the function being edited, and not against the matrix as for
    // the loss factors.
    CheckBand(band, m.n->GetDataCount());
    CZoData::StoreModalDensityValue(m.M, m.n, SubsystemIndex(subsystem, 1), band, value);
}

QVariant CSEAModelDataAuto::GetModalDensityArray(const QVariant& subsystem)
{
    const CZoVecFunc* n = NeedModalDensity();
    const int s = SubsystemIndex(subsystem, 1);
    QList<double> out(n->GetDataCount(), 0.0);
    // A subsystem without a column keeps the zeros from above, so the array agrees with what
    // GetModalDensity returns band by band.
    if (s < n->GetSubsystemCount())
        for (int b = 0; b < n->GetDataCount(); ++b)
            out[b] = n->DataValue(b, s);
    return QVariant::fromValue(out);
}

// Goes through CZoData and not directly into n. Writing n alone would leave the matrix column
// scaled with the old modal densities.
void CSEAModelDataAuto::SetModalDensityArray(const QVariant& subsystem, const QVariant& values)
{
    const Matrix m = NeedMatrix();
    const int s = SubsystemIndex(subsystem, 1);
    const QList<double> v = DoubleArray(values, 2);
    CZoData::StoreModalDensitySpectrum(m.M, m.n, s, v.data(), int(v.size()));
}

// --- wave numbers --------------------------------------------------------------------------------

double CSEAModelDataAuto::GetWaveNumber(const QVariant& subsystem, int band)
{
    const CZoVecFunc* k = NeedWaveNumber();
    CheckBand(band, k->GetDataCount());
    const int s = SubsystemIndex(subsystem, 1);
    // DataValue takes the band first and the subsystem second, the reverse of the order in which
    // clients pass them.
    return s < k->GetSubsystemCount() ? k->DataValue(band, s) : 0.0;
}

// Needs no matrix, because nothing in M is rescaled when a wave number changes.
void CSEAModelDataAuto::SetWaveNumber(const QVariant& subsystem, int band, double value)
{
    CZoVecFunc* k = NeedWaveNumber();
    CheckBand(band, k->GetDataCount());
    const int s = SubsystemIndex(subsystem, 1);
    // A subsystem without a column is skipped without an error, so a later read still gives 0.
    if (s < k->GetSubsystemCount())
        k->DataValue(band, s) = value;
}

QVariant CSEAModelDataAuto::GetWaveNumberArray(const QVariant& subsystem)
{
    const CZoVecFunc* k = NeedWaveNumber();
    const int s = SubsystemIndex(subsystem, 1);
    QList<double> out(k->GetDataCount(), 0.0);
    if (s < k->GetSubsystemCount())
        for (int b = 0; b < k->GetDataCount(); ++b)
            out[b] = k->DataValue(b, s);
    return QVariant::fromValue(out);
}

// Lengths need not match. With 5 bands, 3 values set bands 0 to 2 and leave 3 and 4 as they were,
// while 7 values have their last two ignored.
void CSEAModelDataAuto::SetWaveNumberArray(const QVariant& subsystem, const QVariant& values)
{
    CZoVecFunc* k = NeedWaveNumber();
    const int s = SubsystemIndex(subsystem, 1);
    const QList<double> v = DoubleArray(values, 2);
    // Tested after the array is converted, so an argument of the wrong type raises even for a
    // subsystem that has no column to write.
    if (s >= k->GetSubsystemCount())
        return;
    const int count = std::min(int(v.size()), k->GetDataCount());
    for (int b = 0; b < count; ++b)
        k->DataValue(b, s) = v[b];
}
