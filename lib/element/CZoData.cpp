/*
 * Keeps the loss factors of a set of subsystems, band by band, in one matrix scaled by modal
 * density, and converts between its entries and single loss factors. In a source's column the
 * off-diagonal entries are minus density times coupling loss factor (CLF) and the diagonal is
 * density times total damping loss factor (DLF), so the column's sum gives the intrinsic DLF. The
 * Store functions rely on this to change one quantity while holding others; the Extract functions
 * look names up and copy spectra into child functions. Connections are derived from the same
 * matrix, and serial numbers come from a counter shared by all threads.
 */
#include "element/CZoData.h"

#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <mutex>

IMPLEMENT_SERIAL(CZoData, CMElement)

namespace {
constexpr uint16_t kZoDataSchema = 1;

// The last serial number given out; the next data set gets at least one more.
std::atomic<int> s_creationCount{0};
// The active read scope of this thread, or null. Being thread-local, it leaves data sets made on
// other threads to take their numbers straight from the shared counter.
thread_local CZoData::CCreationScope* t_creationScope = nullptr;


// Guards both hooks. They are copied under the lock and called after it is released, so a hook may
// itself load a text or set a hook without waiting on this mutex.
std::mutex s_hookMutex;
std::function<QString(int)> s_textLoader;
std::function<void(int, const QString&)> s_messageHandler;

QString BuiltInText(int id)
{
    switch (id) {
    case CZoData::kTextClfName:
        return QStringLiteral("CLF [%s <-> %s]");
    case CZoData::kTextIntrinsicDlfName:
        return QStringLiteral("Intrinsic DLF [%s]");
    case CZoData::kTextTotalDlfName:
        return QStringLiteral("Total DLF [%s]");
    case CZoData::kTextMissingSubsystem:
        return QStringLiteral("The subsystem [%s] is not in the loss factor matrix.");
    default:
        return QString();
    }
}

struct DomainKeyword {
    int domain;
    const char* keyword;
};
// Used both ways: Export finds the keyword of a domain, Import the domain of a keyword. A domain
// without a row here cannot be written or read as text.
constexpr DomainKeyword kDomainKeywords[] = {
    {COctaveManager::kThirdOctave, "THIRD_OCTAVE_FREQUENCY_DOMAIN"},
    {COctaveManager::kOctave, "OCTAVE_FREQUENCY_DOMAIN"},
    {COctaveManager::kConstantBandwidth, "CONSTANTBW_FREQUENCY_DOMAIN"},
};

bool ValidIndex(int i, int count)
{
    return i >= 0 && i < count;
}

// M and n fit the subsystem and band indices (same subsystem numbering in both).
bool Fits(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band)
{
    // The subsystem has to be a valid column, row and vector index, because callers use the
    // diagonal entry as well as the density. ValidIndex tests the lower bound once, so the other
    // comparisons need only the upper one.
    return M && n && ValidIndex(subsystem, M->GetColSubsystemCount()) && subsystem < M->GetRowSubsystemCount()
        && subsystem < n->GetSubsystemCount() && ValidIndex(band, M->GetDataCount()) && band < n->GetDataCount();
}

// The bands that can be worked on: the least of the count asked for and the two data counts. With
// 10 asked for, 8 in the matrix and 9 in the vector it is 8; a null pointer or a negative count
// gives 0.
int BandLimit(const CZoMatFunc* M, const CZoVecFunc* n, int count)
{
    return std::max(0, std::min({count, M ? M->GetDataCount() : 0, n ? n->GetDataCount() : 0}));
}
} // namespace

// --- program hooks -------------------------------------------------------------------------------

void CZoData::SetTextLoader(std::function<QString(int)> loader)
{
    std::lock_guard lock(s_hookMutex);
    s_textLoader = std::move(loader);
}

void CZoData::SetMessageHandler(std::function<void(int, const QString&)> handler)
{
    std::lock_guard lock(s_hookMutex);
    s_messageHandler = std::move(handler);
}

QString CZoData::LoadText(int id)
{
    std::function<QString(int)> loader;
    {
        std::lock_guard lock(s_hookMutex);
        loader = s_textLoader;
    }
    if (loader) {
        // An empty answer from the loader counts as no answer, and the built-in text is used
        // instead.
        const QString text = loader(id);
        if (!text.isEmpty())
            return text;
    }
    return BuiltInText(id);
}

QString CZoData::FormatText(int id, const QStringList& args)
{
    return FormatText(LoadText(id), args);
}

// Fills each "%s" with the next argument. A placeholder without an argument disappears and spare
// arguments are ignored: "CLF [%s <-> %s]" with only "A" gives "CLF [A <-> ]". Inserted text is
// not scanned again, so a name that contains "%s" comes through unchanged.
QString CZoData::FormatText(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size() + 32);
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')) {
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Without a handler the message is dropped; callers report the failure by their return value as
// well.
void CZoData::ShowMessage(int id, const QString& arg)
{
    std::function<void(int, const QString&)> handler;
    {
        std::lock_guard lock(s_hookMutex);
        handler = s_messageHandler;
    }
    if (handler)
        handler(id, FormatText(id, QStringList{arg}));
}

// --- construction and identity -----------------------------------------------------------------

CZoData::CZoData(const QString& name, CMElement* parent, int typeId, int domainType, double startFreq, double endFreq)
    : CMElement(name, parent, typeId),
      m_domainType(domainType),
      m_startFreq(startFreq),
      m_endFreq(endFreq),
      m_octave(domainType, startFreq, endFreq),
      m_serial(NextSerial())
{
}

CZoData::~CZoData() = default;

int CZoData::GetCreationCount()
{
    return s_creationCount.load();
}

void CZoData::SetCreationCount(int count)
{
    s_creationCount.store(count);
}

int CZoData::NextSerial()
{
    // Inside a read the number also stays above every serial number the read has met.
    CCreationScope* scope = t_creationScope;
    if (!scope)
        return ++s_creationCount;
    int current = s_creationCount.load();
    int next = 0;
    do {
        // With the counter at 5 and 9 met in the read, the new number is 10. If another thread
        // moves the counter first, the exchange fails and reloads `current`, and the number is
        // worked out again, so no two threads take the same step.
        next = std::max(current, scope->m_pending) + 1;
    } while (!s_creationCount.compare_exchange_weak(current, next));
    // Kept for the scope's destructor, which compares it with the counter to see whether numbers
    // were given out elsewhere since.
    scope->m_last = next;
    return next;
}

// Lifts the counter to at least `serial` and never lowers it. Inside a read scope the number is
// only noted; it reaches the counter with the next new data set or with Commit.
void CZoData::RaiseCreationCount(int serial)
{
    if (CCreationScope* scope = t_creationScope) {
        scope->m_pending = std::max(scope->m_pending, serial);
        return;
    }
    int current = s_creationCount.load();
    // The body is empty because a failed exchange already puts the counter's present value into
    // `current`. The loop ends once the counter has reached `serial`, whichever thread raised it.
    while (current < serial && !s_creationCount.compare_exchange_weak(current, serial)) {
    }
}

CZoData::CCreationScope::CCreationScope()
{
    // A scope opened inside another on the same thread stays inactive: its Commit and destructor
    // do nothing, and the outer scope decides for the whole read.
    if (t_creationScope)
        return;
    m_active = true;
    m_start = m_last = s_creationCount.load();
    t_creationScope = this;
}

CZoData::CCreationScope::~CCreationScope()
{
    if (!m_active)
        return;
    t_creationScope = nullptr;
    if (m_committed)
        return;
    // Back to where the read found it, unless another thread has made data sets since.
    int expected = m_last;
    // If the read began at 5 and made numbers 6 and 7, a counter still at 7 goes back to 5. If
    // another thread has taken 8, the exchange fails and the counter stays, since going back would
    // give 8 out twice.
    s_creationCount.compare_exchange_strong(expected, m_start);
}

void CZoData::CCreationScope::Commit()
{
    if (!m_active || m_committed)
        return;
    m_committed = true;
    // The scope has to be taken down first: while it is set, RaiseCreationCount would only note
    // the number in this scope again and leave the counter alone.
    t_creationScope = nullptr;
    RaiseCreationCount(m_pending);
}

void CZoData::SetFreqInfo(int domainType, double startFreq, double endFreq)
{
    m_domainType = domainType;
    m_startFreq = startFreq;
    m_endFreq = endFreq;
    m_octave.Set(domainType, startFreq, endFreq);
    // Connection bytes are per band; those of removed bands must not come back.
    m_connections.SetBands(size_t(GetFreqCount()));
}

void CZoData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kZoDataSchema);
        ar << int32_t(m_domainType) << m_startFreq << m_endFreq << int32_t(m_serial) << int32_t(m_mergeOrder);
        m_table.Serialize(ar);
        m_connTable.Serialize(ar);
        // In key order: the hash table's own order follows how the connections were made, so an
        // opened document would not save the bytes it was read from.
        const std::vector<size_t> order = m_connections.OrderByKey();
        ar.WriteCount(order.size());
        const uint64_t n = uint64_t(m_connTable.GetCount());
        const size_t bands = m_connections.Bands();
        for (const size_t at : order) {
            const uint64_t key = m_connections.KeyAt(at);
            // A key is i * n + j, with n the size of the connection table, so division gives the
            // pair back: with n = 10, key 37 is the pair (3, 7).
            ar << int32_t(key / n) << int32_t(key % n);
            ar.WriteCount(bands);
            ar.WriteBytes(m_connections.BytesAt(at), bands);
        }
        return;
    }

    ar.ReadSchema(kZoDataSchema, "CZoData");
    int32_t domain = 0;
    double start = 0.0;
    double end = 0.0;
    int32_t serial = 0;
    int32_t mergeOrder = 0;
    ar >> domain >> start >> end >> serial >> mergeOrder;
    if (serial < 0 || serial > kMaxSerial)
        ar.Fail(QStringLiteral("data set \"%1\": serial number %2").arg(GetName().left(64)).arg(serial));
    CZoSubsystemTable table;
    CZoSubsystemTable connTable;
    table.Serialize(ar);
    connTable.Serialize(ar);
    const COctaveManager octave(domain, start, end);
    // Each pair takes two indices and a byte count at least.
    const uint64_t pairs = ar.ReadCount(9);
    CZoConnectionBytes connections;
    const size_t freqCount = size_t(octave.GetFreqCount());
    // The width is set before any pair is added, because FindOrAdd gives a new pair as many bytes
    // as there are bands at that moment.
    connections.SetBands(freqCount);
    connections.Reserve(size_t(pairs));
    const int connCount = connTable.GetCount();
    for (uint64_t p = 0; p < pairs; ++p) {
        int32_t i = 0;
        int32_t j = 0;
        ar >> i >> j;
        // Both indices are tested before the key is formed, as a wrong one could pass for another
        // pair: with 4 names, (0, 5) would have key 5, which is (1, 1).
        if (!ValidIndex(i, connCount) || !ValidIndex(j, connCount))
            ar.Fail(QStringLiteral("data set \"%1\": connection (%2, %3) outside its table of %4")
                        .arg(GetName().left(64))
                        .arg(i)
                        .arg(j)
                        .arg(connCount));
        const uint64_t bands = ar.ReadCount(1);
        // A pair has room for one byte per band of the data set, so a longer run of bytes would
        // spill into the next pair's.
        if (bands > uint64_t(octave.GetFreqCount()))
            ar.Fail(QStringLiteral("data set \"%1\": connection bytes for %2 bands, the data set has %3")
                        .arg(GetName().left(64))
                        .arg(bands)
                        .arg(octave.GetFreqCount()));
        // A pair read twice keeps its last bytes; bands the file leaves out are 0.
        uint8_t* bytes = connections.FindOrAdd(uint64_t(uint32_t(i)) * uint64_t(connCount) + uint32_t(j));
        if (freqCount > 0)
            std::memset(bytes, 0, freqCount);
        ar.ReadBytes(bytes, size_t(bands));
    }

    // Everything was read into locals up to here, so the data set's own fields change together and
    // only after the last pair has been read.
    m_domainType = domain;
    m_startFreq = start;
    m_endFreq = end;
    m_octave = octave;
    m_serial = serial;
    m_mergeOrder = mergeOrder;
    m_table = std::move(table);
    m_connTable = std::move(connTable);
    m_connections = std::move(connections);
    // Data sets made after this load must not reuse its number.
    RaiseCreationCount(serial);
}

// --- children ------------------------------------------------------------------------------------

CZoMatFunc* CZoData::FindMatrixChild(int typeId) const
{
    // Identifier and class must both match: a child that has the identifier but is no matrix
    // function is passed over and the search goes on. The first match wins.
    for (CMElement* child : GetChildren())
        if (child->GetID() == typeId)
            if (auto* m = DynamicDowncast<CZoMatFunc>(child))
                return m;
    return nullptr;
}

CZoVecFunc* CZoData::FindVectorChild(int typeId) const
{
    // The same rule as for matrices, with the vector class.
    for (CMElement* child : GetChildren())
        if (child->GetID() == typeId)
            if (auto* v = DynamicDowncast<CZoVecFunc>(child))
                return v;
    return nullptr;
}

CZoMatFunc* CZoData::GetEtaMatrix() const
{
    return FindMatrixChild(ElementType::EtaMatrix);
}

CZoVecFunc* CZoData::GetModalDensity() const
{
    return FindVectorChild(ElementType::ModalDensity);
}

CZoVecFunc* CZoData::GetWaveNumber() const
{
    return FindVectorChild(ElementType::WaveNumber);
}

// Coupling and damping loss factors share one matrix, off and on the diagonal, so this is the eta
// matrix again.
CZoMatFunc* CZoData::GetClfDlfMatrix() const
{
    return GetEtaMatrix();
}

// An exact match is returned at once, wherever it stands in the list; the first function stored
// for the opposite direction is used only when there is none and noReverse is false. A caller must
// therefore ask the result's GetIndex which column belongs to its source.
CZoClfFunc* CZoData::GetClf(const QString& source, const QString& receiver, bool noReverse) const
{
    CMElementList list;
    Find(RUNTIME_CLASS(CZoClfFunc), list, true);
    CZoClfFunc* reversed = nullptr;
    for (CMElement* e : list) {
        auto* f = static_cast<CZoClfFunc*>(e);
        if (f->GetSubsystem(0) == source && f->GetSubsystem(1) == receiver)
            return f;
        if (!reversed && !noReverse && f->GetSubsystem(0) == receiver && f->GetSubsystem(1) == source)
            reversed = f;
    }
    return reversed;
}

// The function is found by its formatted name, so the text loaded for kTextTotalDlfName has to
// stay the same between making a function and looking for it.
CZoDlfFunc* CZoData::GetTotalDlf(const QString& name) const
{
    return DynamicDowncast<CZoDlfFunc>(FindOne(FormatText(kTextTotalDlfName, QStringList{name}), -1, true));
}

CZoDlfFunc* CZoData::GetIntrinsicDlf(const QString& name) const
{
    return DynamicDowncast<CZoDlfFunc>(FindOne(FormatText(kTextIntrinsicDlfName, QStringList{name}), -1, true));
}

// --- loss-factor matrix operations --------------------------------------------------------------

double CZoData::GetClfValue(const CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, int band)
{
    if (!Fits(M, n, source, band) || !ValidIndex(receiver, M->GetRowSubsystemCount()))
        return kNoValue;
    const double density = n->DataValue(band, source);
    // A zero density cannot be divided by, and the entry then says nothing about a loss factor.
    if (density == 0.0)
        return kNoValue;
    // Undoes the scaling of the matrix: an entry of -0.06 with a source density of 3 is a CLF of
    // 0.02.
    return -M->DataValue(band, receiver, source) / density;
}

bool CZoData::StoreClfValue(CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, int band, double value,
                            bool force)
{
    if (!Fits(M, n, source, band) || !ValidIndex(receiver, M->GetRowSubsystemCount()) || receiver == source
        || !std::isfinite(value))
        return false;
    // Values of zero or less are refused unless forced; when forced, they are stored as kMinClf.
    if (!force && value <= 0.0)
        return false;
    const double newEntry = -n->DataValue(band, source) * std::max(value, kMinClf);
    // The old entry is read before it is overwritten, since the diagonal needs the difference
    // between the two. The const view makes this a plain read through the const overload.
    const double entry = std::as_const(*M).DataValue(band, receiver, source);
    M->DataValue(band, source, source) -= newEntry - entry;
    M->DataValue(band, receiver, source) = newEntry;
    return true;
}

// Returns the number of bands written; `out` is left alone beyond them. A band whose density is 0
// is written as kNoValue and still counts.
int CZoData::GetClfSpectrum(const CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, double* out, int count)
{
    if (!out)
        return 0;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        out[b] = GetClfValue(M, n, source, receiver, b);
    return bands;
}

bool CZoData::StoreClfSpectrum(CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, const double* values,
                               int count, bool force)
{
    if (!values)
        return false;
    // Becomes true when at least one band was stored. A refused band is skipped while the others
    // still go in, so true does not mean that the whole spectrum was taken.
    bool changed = false;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        changed |= StoreClfValue(M, n, source, receiver, b, values[b], force);
    return changed;
}

// The CLFs are in the diagonal with a plus sign and in the rest of the column with a minus sign,
// so they cancel in the sum and the intrinsic part remains. With density 2, diagonal 0.14 and the
// others -0.06 and -0.04, the sum is 0.04 and the result 0.02.
double CZoData::GetIDlfValue(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band)
{
    if (!Fits(M, n, subsystem, band))
        return kNoValue;
    const double density = n->DataValue(band, subsystem);
    if (density == 0.0)
        return kNoValue;
    double sum = 0.0;
    // Only stored couplings are visited; an entry that is not stored counts as 0.
    for (int32_t k : M->GetColCouplings(subsystem))
        sum += M->GetCouplingValues(k)[band];
    return sum / density;
}

// Chooses the diagonal so that the column's sum becomes value times density. The CLFs stay, so the
// total DLF moves along: with off-diagonal entries adding up to -0.10, density 2 and a value of
// 0.03, the diagonal becomes 0.16.
bool CZoData::StoreIDlfValue(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band, double value, bool force)
{
    if (!Fits(M, n, subsystem, band) || !std::isfinite(value))
        return false;
    // With force, a value of zero or less is stored as it is; no minimum is applied here, unlike
    // in StoreClfValue.
    if (!force && value <= 0.0)
        return false;
    double offDiagonal = 0.0;
    // The diagonal is among the column's couplings and is left out, because it is the entry being
    // worked out.
    for (int32_t k : M->GetColCouplings(subsystem))
        if (M->GetCouplingRow(k) != subsystem)
            offDiagonal += M->GetCouplingValues(k)[band];
    M->DataValue(band, subsystem, subsystem) = -offDiagonal + value * n->DataValue(band, subsystem);
    return true;
}

int CZoData::GetIDlfSpectrum(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, double* out, int count)
{
    if (!out)
        return 0;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        out[b] = GetIDlfValue(M, n, subsystem, b);
    return bands;
}

bool CZoData::StoreIDlfSpectrum(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, const double* values, int count,
                                bool force)
{
    if (!values)
        return false;
    bool changed = false;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        changed |= StoreIDlfValue(M, n, subsystem, b, values[b], force);
    return changed;
}

double CZoData::GetTDlfValue(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band)
{
    if (!Fits(M, n, subsystem, band))
        return kNoValue;
    const double density = n->DataValue(band, subsystem);
    if (density == 0.0)
        return kNoValue;
    // The diagonal already contains the intrinsic part and all CLFs of the source, so no sum is
    // needed.
    return M->DataValue(band, subsystem, subsystem) / density;
}

bool CZoData::StoreTDlfValue(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band, double value)
{
    if (!Fits(M, n, subsystem, band) || !std::isfinite(value) || value <= 0.0)
        return false;
    M->DataValue(band, subsystem, subsystem) = value * n->DataValue(band, subsystem);
    return true;
}

int CZoData::GetTDlfSpectrum(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, double* out, int count)
{
    if (!out)
        return 0;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        out[b] = GetTDlfValue(M, n, subsystem, b);
    return bands;
}

bool CZoData::StoreTDlfSpectrum(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, const double* values, int count)
{
    if (!values)
        return false;
    // The |= below evaluates its right side even when `changed` is already true, so the loop goes
    // on storing after the first success.
    bool changed = false;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        changed |= StoreTDlfValue(M, n, subsystem, b, values[b]);
    return changed;
}

// Changes a density while keeping the subsystem's loss factors, by scaling its whole column with
// it. Going from 2 to 3 gives a factor of 1.5: an entry of -0.06 becomes -0.09, and the CLF is
// 0.03 both times. Other columns are scaled by their own subsystems' densities and are not
// touched.
bool CZoData::StoreModalDensityValue(CZoMatFunc* M, CZoVecFunc* n, int subsystem, int band, double value)
{
    if (!Fits(M, n, subsystem, band) || !std::isfinite(value) || value <= 0.0)
        return false;
    // A reference into the vector: the old density has to serve for the factor before the new one
    // is written through it.
    double& density = n->DataValue(band, subsystem);
    // With no modal density before, the column holds no loss factor that could be kept.
    if (density != 0.0) {
        const double factor = value / density;
        for (int32_t k : M->GetColCouplings(subsystem))
            M->GetCouplingValues(k)[band] *= factor;
    }
    density = value;
    return true;
}

bool CZoData::StoreModalDensitySpectrum(CZoMatFunc* M, CZoVecFunc* n, int subsystem, const double* values, int count)
{
    if (!values)
        return false;
    bool changed = false;
    const int bands = BandLimit(M, n, count);
    for (int b = 0; b < bands; ++b)
        changed |= StoreModalDensityValue(M, n, subsystem, b, values[b]);
    return changed;
}

// --- extraction ----------------------------------------------------------------------------------

double CZoData::ExtractClf(const QString& source, const QString& receiver, int band)
{
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n || band < 0 || band >= GetFreqCount())
        return kNoValue;
    // Sources are looked up among the columns and receivers among the rows. An unknown name is
    // reported through ShowMessage, while a missing matrix or a band out of range gives kNoValue
    // without a message.
    const int s = M->GetColIndex(source);
    if (s < 0) {
        ShowMessage(kTextMissingSubsystem, source);
        return kNoValue;
    }
    const int r = M->GetRowIndex(receiver);
    if (r < 0) {
        ShowMessage(kTextMissingSubsystem, receiver);
        return kNoValue;
    }
    return GetClfValue(M, n, s, r, band);
}

// On false nothing has been written to `out`. True can still come with kNoValue in some bands,
// where the density is 0 or the matrix or vector has fewer bands than the data set.
bool CZoData::ExtractClf(const QString& source, const QString& receiver, double* out, int count)
{
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n || !out || count < 0 || count > GetFreqCount())
        return false;
    const int s = M->GetColIndex(source);
    if (s < 0) {
        ShowMessage(kTextMissingSubsystem, source);
        return false;
    }
    const int r = M->GetRowIndex(receiver);
    if (r < 0) {
        ShowMessage(kTextMissingSubsystem, receiver);
        return false;
    }
    for (int b = 0; b < count; ++b)
        out[b] = GetClfValue(M, n, s, r, b);
    return true;
}

// Refreshes the pair's child function, or makes it when there is none. Both directions are
// extracted first, so an unknown name leaves the children as they were.
CZoClfFunc* CZoData::ExtractClf(const QString& name1, const QString& name2)
{
    const CZoMatFunc* M = GetEtaMatrix();
    if (name1 == name2 || !M)
        return nullptr;
    const int bands = GetFreqCount();
    std::vector<double> forward(static_cast<size_t>(bands));
    std::vector<double> backward(static_cast<size_t>(bands));
    if (!ExtractClf(name1, name2, forward.data(), bands) || !ExtractClf(name2, name1, backward.data(), bands))
        return nullptr;

    // This also finds a function stored as (name2, name1), so a pair does not get a second
    // function when it is asked for the other way round.
    CZoClfFunc* f = GetClf(name1, name2);
    if (!f) {
        f = new CZoClfFunc(FormatText(kTextClfName, QStringList{name1, name2}), name1, name2, bands, nullptr,
                           ElementType::ClfFunc);
        AddChild(f);
    }
    f->SetDataCount(bands);
    // The function found may hold the pair in the opposite order. Then i1 is 1 and i2 is 0, and
    // the forward values go to column 1, where that direction belongs.
    const int i1 = f->GetIndex(name1);
    const int i2 = f->GetIndex(name2);
    for (int b = 0; b < bands; ++b) {
        // Frequencies come from the matrix as far as it has bands, and from the data set's band
        // table after that.
        f->DataIndex(b) = b < M->GetDataCount() ? M->DataIndex(b) : GetFreq(b);
        f->DataValue(b, i1) = forward[size_t(b)];
        f->DataValue(b, i2) = backward[size_t(b)];
    }
    return f;
}

double CZoData::ExtractDlf(DlfKind kind, const QString& name, int band)
{
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    // A missing matrix reads as no total damping, but as no value for the intrinsic one.
    const double missing = kind == DlfKind::Total ? 0.0 : kNoValue;
    if (!M || !n || band < 0 || band >= GetFreqCount())
        return missing;
    const int s = M->GetColIndex(name);
    if (s < 0) {
        ShowMessage(kTextMissingSubsystem, name);
        // An unknown name gives kNoValue for both kinds, so it can be told apart from a total
        // damping of 0.
        return kNoValue;
    }
    if (kind == DlfKind::Intrinsic)
        return GetIDlfValue(M, n, s, band);
    const double value = GetTDlfValue(M, n, s, band);
    // A band without a value, such as one of zero density, reads as no total damping, in line with
    // `missing` above.
    return value == kNoValue ? 0.0 : value;
}

bool CZoData::ExtractDlf(DlfKind kind, const QString& name, double* out, int count)
{
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n || !out || count < 0 || count > GetFreqCount())
        return false;
    const int s = M->GetColIndex(name);
    if (s < 0) {
        ShowMessage(kTextMissingSubsystem, name);
        return false;
    }
    for (int b = 0; b < count; ++b) {
        if (kind == DlfKind::Intrinsic) {
            out[b] = GetIDlfValue(M, n, s, b);
        } else {
            // The same replacement as in the single-band form, so both forms give equal values for
            // a band.
            const double value = GetTDlfValue(M, n, s, b);
            out[b] = value == kNoValue ? 0.0 : value;
        }
    }
    return true;
}

// Works like the function form of ExtractClf: the spectrum is extracted first, and only then is a
// child reused or made. It returns null when there is no matrix or the name is unknown.
CZoDlfFunc* CZoData::ExtractDlfFunc(DlfKind kind, const QString& name)
{
    const CZoMatFunc* M = GetEtaMatrix();
    if (!M)
        return nullptr;
    const int bands = GetFreqCount();
    std::vector<double> values(static_cast<size_t>(bands));
    if (!ExtractDlf(kind, name, values.data(), bands))
        return nullptr;
    CZoDlfFunc* f = kind == DlfKind::Total ? GetTotalDlf(name) : GetIntrinsicDlf(name);
    if (!f) {
        const bool total = kind == DlfKind::Total;
        // The name has to be formatted exactly as GetTotalDlf and GetIntrinsicDlf do it; otherwise
        // they would not find the function again and each call would add another.
        f = new CZoDlfFunc(FormatText(total ? kTextTotalDlfName : kTextIntrinsicDlfName, QStringList{name}), name,
                           bands, nullptr, total ? ElementType::TotalDlf : ElementType::IntrinsicDlf);
        AddChild(f);
    }
    f->SetDataCount(bands);
    for (int b = 0; b < bands; ++b) {
        f->DataIndex(b) = b < M->GetDataCount() ? M->DataIndex(b) : GetFreq(b);
        f->DataValue(b) = values[size_t(b)];
    }
    return f;
}

double CZoData::ExtractIntrinsicDlf(const QString& name, int band)
{
    return ExtractDlf(DlfKind::Intrinsic, name, band);
}

bool CZoData::ExtractIntrinsicDlf(const QString& name, double* out, int count)
{
    return ExtractDlf(DlfKind::Intrinsic, name, out, count);
}

CZoDlfFunc* CZoData::ExtractIntrinsicDlf(const QString& name)
{
    return ExtractDlfFunc(DlfKind::Intrinsic, name);
}

double CZoData::ExtractTotalDlf(const QString& name, int band)
{
    return ExtractDlf(DlfKind::Total, name, band);
}

bool CZoData::ExtractTotalDlf(const QString& name, double* out, int count)
{
    return ExtractDlf(DlfKind::Total, name, out, count);
}

CZoDlfFunc* CZoData::ExtractTotalDlf(const QString& name)
{
    return ExtractDlfFunc(DlfKind::Total, name);
}

double CZoData::ExtractVectorValue(const CZoVecFunc* v, const QString& name, int band) const
{
    if (!v || band < 0 || band >= GetFreqCount() || band >= v->GetDataCount())
        return kNoValue;
    // An unknown name gives kNoValue without a message, unlike in the loss factor functions.
    const int s = v->GetIndex(name);
    return s < 0 ? kNoValue : v->DataValue(band, s);
}

bool CZoData::ExtractVectorValues(const CZoVecFunc* v, const QString& name, double* out, int count) const
{
    // A vector with fewer bands than asked for is a failure here, whereas the CLF form fills such
    // bands with kNoValue.
    if (!v || !out || count < 0 || count > GetFreqCount() || count > v->GetDataCount())
        return false;
    const int s = v->GetIndex(name);
    if (s < 0)
        return false;
    for (int b = 0; b < count; ++b)
        out[b] = v->DataValue(b, s);
    return true;
}

double CZoData::ExtractModalDensity(const QString& name, int band)
{
    return ExtractVectorValue(GetModalDensity(), name, band);
}

bool CZoData::ExtractModalDensity(const QString& name, double* out, int count)
{
    return ExtractVectorValues(GetModalDensity(), name, out, count);
}

double CZoData::ExtractWaveNumber(const QString& name, int band)
{
    return ExtractVectorValue(GetWaveNumber(), name, band);
}

bool CZoData::ExtractWaveNumber(const QString& name, double* out, int count)
{
    return ExtractVectorValues(GetWaveNumber(), name, out, count);
}

// --- connections ---------------------------------------------------------------------------------

uint8_t CZoData::GetConnection(int i, int j, int band) const
{
    const int n = m_connTable.GetCount();
    // Negative indices end here with 0, so a caller may pass on the result of a failed name
    // look-up, as IsConnected does.
    if (!ValidIndex(i, n) || !ValidIndex(j, n) || band < 0)
        return 0;
    const uint8_t* bytes = m_connections.Find(ConnectionKey(i, j));
    if (!bytes || size_t(band) >= m_connections.Bands())
        return 0;
    return bytes[size_t(band)];
}

void CZoData::SetConnection(int i, int j, int band, uint8_t code)
{
    const int n = m_connTable.GetCount();
    if (!ValidIndex(i, n) || !ValidIndex(j, n) || !ValidIndex(band, GetFreqCount()))
        return;
    const uint64_t key = ConnectionKey(i, j);
    // This comes before the look-up because a change of the band count moves the bytes to a new
    // array, and a pointer taken earlier would be left dangling.
    m_connections.SetBands(size_t(GetFreqCount()));
    uint8_t* bytes = m_connections.Find(key);
    if (!bytes) {
        // Writing 0 to a pair that is not held changes nothing, so no all-zero pair is made.
        if (code == 0)
            return;
        bytes = m_connections.FindOrAdd(key);
    }
    bytes[size_t(band)] = code;
    // When the last nonzero byte goes, the pair goes too, which keeps the table to pairs connected
    // in some band. The pointer `bytes` must not be used after Erase.
    if (code == 0 && std::all_of(bytes, bytes + m_connections.Bands(), [](uint8_t b) { return b == 0; }))
        m_connections.Erase(key);
}

// Returns the stored code, not just 0 or 1, and looks at the pair in the order given: (name1,
// name2) may be connected where (name2, name1) is not.
int CZoData::IsConnected(const QString& name1, const QString& name2, int band)
{
    return GetConnection(m_connTable.GetIndex(name1), m_connTable.GetIndex(name2), band);
}

// Collects the subsystems connected with `name` in either direction, in at least one band whose
// code shares a bit with `mask`. The return value is the size of `out`, including names it held
// before when `append` is set.
int CZoData::GetConnections(const QString& name, CZoSubsystemTable& out, int append, int mask)
{
    if (!append)
        out.Clear();
    const int i = m_connTable.GetIndex(name);
    if (i < 0)
        return out.GetCount();
    auto connected = [&](int a, int b) {
        const uint8_t* bytes = m_connections.Find(ConnectionKey(a, b));
        return bytes
            && std::any_of(bytes, bytes + m_connections.Bands(), [mask](uint8_t v) { return (v & mask) != 0; });
    };
    for (int j = 0; j < m_connTable.GetCount(); ++j) {
        if (j == i)
            continue;
        const QString& other = m_connTable.GetAt(j);
        // The test against `out` matters when appending: a name already there is not added again.
        if ((connected(i, j) || connected(j, i)) && out.GetIndex(other) < 0)
            out.Add(other);
    }
    return out.GetCount();
}

// Gives the partners of every subsystem as ascending indices into the connection table. One walk
// over the held pairs serves all lists, where GetConnections would look up each other subsystem
// for every name.
std::vector<std::vector<int>> CZoData::GetConnectionPartners(int mask) const
{
    const int count = m_connTable.GetCount();
    std::vector<std::vector<int>> partners(static_cast<size_t>(count));
    // This also keeps the divisions by `count` below from dividing by zero.
    if (count == 0)
        return partners;
    for (size_t at = 0; at < m_connections.Size(); ++at) {
        const uint64_t key = m_connections.KeyAt(at);
        const int i = int(key / uint64_t(count));
        const int j = int(key % uint64_t(count));
        const uint8_t* bytes = m_connections.BytesAt(at);
        const bool any = std::any_of(bytes, bytes + m_connections.Bands(), [mask](uint8_t v) { return (v & mask) != 0; });
        if (i == j || i >= count || !any)
            continue;
        // Each pair is entered on both sides, so two subsystems connected both ways appear twice
        // in each other's lists. With (2, 5) and (5, 2) held, list 2 is 5, 5 until the duplicates
        // are removed below.
        partners[size_t(i)].push_back(j);
        partners[size_t(j)].push_back(i);
    }
    for (std::vector<int>& list : partners) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return partners;
}

void CZoData::CopyConnectionInfo(const CZoData& source)
{
    if (&source == this)
        return;
    // Table and bytes are copied together because the keys have a meaning only with the table they
    // were made from. The bytes are then cut, or filled up with zeros, to this data set's own
    // bands.
    m_connTable = source.m_connTable;
    m_connections = source.m_connections;
    m_connections.SetBands(size_t(GetFreqCount()));
}

bool CZoData::CreateConnectionInfo(const CZoSubsystemTable& plainNames)
{
    m_connTable = plainNames;
    // Old keys would point to other pairs under the new table: key 6 is (1, 2) with 4 names but
    // (1, 1) with 5.
    m_connections.Clear();
    return true;
}

// Rebuilds the connections from the matrix: a pair is connected in a band when its entry, divided
// by the source's density, reaches kConnectionLimit in size. Codes set earlier through
// SetConnection are lost, and each band that passes gets code 1.
bool CZoData::UpdateConnectionInfo()
{
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n)
        return false;
    const int count = m_connTable.GetCount();
    std::vector<int> rows(static_cast<size_t>(count));
    std::vector<int> cols(static_cast<size_t>(count));
    std::vector<int> densities(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const QString field = ConnectionFieldName(m_connTable.GetAt(k));
        rows[size_t(k)] = M->GetRowIndex(field);
        cols[size_t(k)] = M->GetColIndex(field);
        densities[size_t(k)] = n->GetIndex(field);
        // All names are resolved before the old connections are cleared, so a missing subsystem
        // leaves them as they were.
        if (rows[size_t(k)] < 0 || cols[size_t(k)] < 0 || densities[size_t(k)] < 0) {
            ShowMessage(kTextMissingSubsystem, field);
            return false;
        }
    }
    m_connections.Clear();
    const int bands = std::min({GetFreqCount(), M->GetDataCount(), n->GetDataCount()});
    // Only stored couplings can pass the limit (an entry not stored is 0): walk them rather than
    // every pair, which took longer than the rest of the model's update on large models.
    std::vector<std::vector<int>> byRow(static_cast<size_t>(std::max(M->GetRowSubsystemCount(), 0)));
    std::vector<std::vector<int>> byCol(static_cast<size_t>(std::max(M->GetColSubsystemCount(), 0)));
    // Turns the look-up round, from matrix row or column to connection table index. Each place
    // holds a list: it is empty for a subsystem outside the connection table, and names that share
    // a field are all entered.
    for (int k = 0; k < count; ++k) {
        byRow[size_t(rows[size_t(k)])].push_back(k);
        byCol[size_t(cols[size_t(k)])].push_back(k);
    }
    // Each source's densities side by side: read band by band from the vector, they lie a whole
    // table apart, and on a large model every band of every pair missed the cache.
    const size_t stride = size_t(std::max(bands, 0));
    std::vector<double> sourceDensity(size_t(count) * stride);
    for (int f = 0; f < bands; ++f)
        for (int k = 0; k < count; ++k)
            sourceDensity[size_t(k) * stride + size_t(f)] = n->DataValue(f, densities[size_t(k)]);
    // The couplings in the order they are stored, each pair's bands found first and entered in one
    // look-up. The order connections are made in no longer shows: they are saved in key order.
    std::vector<uint8_t> passed(stride);
    // The width has to be set before Reserve, which multiplies the number of pairs by it. It may
    // exceed `bands` when the matrix or vector is shorter; the bands beyond stay 0.
    m_connections.SetBands(size_t(GetFreqCount()));
    // A pair per stored coupling, about: the index is made once rather than grown.
    m_connections.Reserve(size_t(M->GetCouplingCount()));
    for (int e = 0; e < M->GetCouplingCount(); ++e) {
        const double* values = M->GetCouplingValues(e);
        for (const int k : byCol[size_t(M->GetCouplingCol(e))]) {
            const double* density = sourceDensity.data() + size_t(k) * stride;
            bool any = false;
            for (int f = 0; f < bands; ++f) {
                // The density is tested first so that the division is never by zero. The sign is
                // dropped because couplings are stored as negative entries.
                const bool pass = density[f] != 0.0 && std::fabs(values[f] / density[f]) >= kConnectionLimit;
                passed[size_t(f)] = pass ? 1 : 0;
                any = any || pass;
            }
            if (!any)
                continue;
            // The key is (row, column), that is receiver before source. Stored diagonal entries
            // come through here too and make pairs of a subsystem with itself, which
            // GetConnections and GetConnectionPartners skip.
            for (const int j : byRow[size_t(M->GetCouplingRow(e))]) {
                uint8_t* bytes = m_connections.FindOrAdd(ConnectionKey(j, k));
                for (int f = 0; f < bands; ++f)
                    if (passed[size_t(f)])
                        bytes[size_t(f)] = 1;
            }
        }
    }
    return true;
}

// --- text form -----------------------------------------------------------------------------------

bool CZoData::Export(CZoTextFile& file)
{
    const char* keyword = nullptr;
    for (const DomainKeyword& k : kDomainKeywords)
        if (k.domain == m_domainType)
            keyword = k.keyword;
    if (!keyword) {
        file.SetError(QStringLiteral("%1: data set \"%2\" has no band table to write").arg(file.GetFileName(), GetName()));
        return false;
    }
    // The frequencies written are those of the first and last band; the limits the data set was
    // given serve only when it has no bands.
    QString text = QLatin1Char('[') + GetName() + QStringLiteral("]\n") + QLatin1String(keyword) + QLatin1Char('\n')
        + CZoTextFile::FormatG(GetFreqCount() ? GetFreq(0) : m_startFreq) + QLatin1Char('\n')
        + CZoTextFile::FormatG(GetFreqCount() ? GetFreq(GetFreqCount() - 1) : m_endFreq) + QLatin1Char('\n');
    for (const QString& name : m_table.Names())
        text += name + QLatin1Char('\n');
    text += QLatin1Char('\n');
    return file.WriteString(text);
}

bool CZoData::Import(CZoTextFile& file)
{
    // Returns false so that each failed check can set the message and leave Import in one
    // statement.
    auto fail = [&](const QString& what) {
        file.SetError(QStringLiteral("%1, line %2: %3").arg(file.GetFileName()).arg(file.GetLineNumber()).arg(what));
        return false;
    };
    QString line;
    if (!file.ReadString(line) || line.size() < 2 || !line.startsWith(QLatin1Char('['))
        || !line.endsWith(QLatin1Char(']')))
        return fail(QStringLiteral("the data name in brackets expected"));
    // Only the outer brackets are taken off, so "[Run [1]]" names the data set "Run [1]".
    const QString name = line.mid(1, line.size() - 2);

    if (!file.ReadString(line))
        return fail(QStringLiteral("the frequency domain expected"));
    int domain = COctaveManager::kNoDomain;
    // Blanks around the keyword are ignored, but its spelling and case must match.
    for (const DomainKeyword& k : kDomainKeywords)
        if (line.trimmed() == QLatin1String(k.keyword))
            domain = k.domain;
    if (domain == COctaveManager::kNoDomain)
        return fail(QStringLiteral("unknown frequency domain \"%1\"").arg(line.left(60)));

    double start = 0.0;
    double end = 0.0;
    if (!file.ReadString(line) || !CZoTextFile::ParseDouble(line, start))
        return fail(QStringLiteral("the first band frequency expected"));
    if (!file.ReadString(line) || !CZoTextFile::ParseDouble(line, end))
        return fail(QStringLiteral("the last band frequency expected"));
    const COctaveManager octave(domain, start, end);
    if (octave.IsEmpty())
        return fail(QStringLiteral("no bands run from %1 Hz to %2 Hz").arg(start).arg(end));

    // The names run to an empty line (or the end of the file).
    CZoSubsystemTable table;
    while (file.ReadString(line) && !line.isEmpty())
        table.Add(line);
    // A read error ends the loop just as the end of the file does; this check tells them apart
    // before anything is taken over.
    if (file.HasError())
        return false;

    SetName(name);
    m_domainType = domain;
    m_startFreq = start;
    m_endFreq = end;
    m_octave = octave;
    m_table = std::move(table);
    // The text holds no connections, so those the data set has stay and are only fitted to the new
    // number of bands.
    m_connections.SetBands(size_t(GetFreqCount()));
    return true;
}

bool CZoData::UpdateAllData(CZoData* data, int number, CObject* object)
{
    return false;
}
