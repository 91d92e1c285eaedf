/*
 * Flattens loss factors held as a matrix, as CLF functions or as DLF functions into one list of
 * single-value records. AddUpdatesFromList passes each data set to AddUpdatesFrom, which picks a
 * reader by the data set's kind; the readers translate points to the owner's bands through BandOf
 * and hand each value to Add, which filters out what is no usable loss factor. The log owns its
 * records but not the data set it is meant for, which must outlive the calls that look up bands.
 * Serialize stores the records without that data set.
 */
#include "CUpdateLog.h"

#include "CHSEAGeneralData.h"

#include "archive/CArchive.h"
#include "element/CMElement.h"
#include "element/CZoClfFunc.h"
#include "element/CZoData.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"

#include <QDateTime>

#include <cmath>

IMPLEMENT_SERIAL(CUpdateLog, CObject)

namespace {
/// Bytes a stored record takes at least: two empty names, kind, band and two values.
constexpr size_t kMinRecordBytes = 2 + 2 * 4 + 2 * 8;
} // namespace

CUpdateLog::CUpdateLog(CZoData* data) : m_time(QDateTime::currentSecsSinceEpoch()), m_data(data)
{
}

CUpdateLog::~CUpdateLog() = default;

CUpdateRecord* CUpdateLog::GetUpdate(int i) const
{
    return i >= 0 && size_t(i) < m_updates.size() ? m_updates[size_t(i)].get() : nullptr;
}

// Records are held by pointer, so the returned address stays valid while the log grows, until that
// record is removed.
CUpdateRecord* CUpdateLog::AddUpdate(const CUpdateRecord& record)
{
    m_updates.push_back(std::make_unique<CUpdateRecord>(record));
    return m_updates.back().get();
}

bool CUpdateLog::RemoveUpdate(int i)
{
    if (i < 0 || size_t(i) >= m_updates.size())
        return false;
    // Later records move down one index, so a loop that removes several should run from the end.
    m_updates.erase(m_updates.begin() + i);
    return true;
}

int CUpdateLog::BandOf(double frequency, int point) const
{
    // User data may have other bands than the data set: a value goes to the band of the same
    // frequency, and one at a frequency the data set lacks is dropped.
    if (!m_data)
        return point;
    return m_data->GetOctaveManager().GetIndex(frequency);
}

// Filters for all the readers: a negative band is how BandOf reports a frequency the owner lacks.
// The value goes in as the new one; the old value stays 0 until the record is applied.
void CUpdateLog::Add(const QString& first, const QString& second, int kind, int band, double value)
{
    // 0 and below is no data; a value that is not finite is no loss factor either.
    if (band >= 0 && std::isfinite(value) && value > 0.0)
        AddUpdate(CUpdateRecord(first, second, kind, band, value));
}

bool CUpdateLog::AddUpdatesFromList(const CMElementList& list)
{
    // A list with one entry or none succeeds and adds nothing. When an entry fails, the records of
    // the entries before it stay in the log.
    for (int i = 1; i < list.GetSize(); ++i) {
        const auto* data = DynamicDowncast<CZoData>(list[i]);
        if (!data || !AddUpdatesFrom(*data))
            return false;
    }
    return true;
}

bool CUpdateLog::AddUpdatesFrom(const CZoData& data)
{
    const auto* general = DynamicDowncast<CHSEAGeneralData>(&data);
    if (!general)
        return false;
    switch (general->GetKind()) {
    case CHSEAGeneralData::kClfDlfMatrix: {
        const CZoMatFunc* m = general->GetClfDlfMatrix();
        // A data set of this kind without a matrix counts as success with nothing to add.
        return m ? AddMatrixUpdates(*m) : true;
    }
    case CHSEAGeneralData::kClfs:
        return AddClfUpdates(data, CUpdateRecord::kDirectClf);
    case CHSEAGeneralData::kTotalDlfs:
        return AddDlfUpdates(data);
    default:
        return false;
    }
}

bool CUpdateLog::AddMatrixUpdates(const CZoMatFunc& m)
{
    // Entries without a coupling hold 0, which logs nothing.
    for (int r = 0; r < m.GetRowSubsystemCount(); ++r) {
        const QString& row = m.GetRowSubsystem(r);
        for (int32_t k : m.GetRowCouplings(r)) {
            const QString& col = m.GetColSubsystem(m.GetCouplingCol(k));
            // Equal row and column names mark the diagonal, which holds a total DLF; other entries
            // are CLFs from the row subsystem to the column subsystem.
            const int kind = row == col ? CUpdateRecord::kTotalDlf : CUpdateRecord::kDirectClf;
            const double* values = m.GetCouplingValues(k);
            for (int p = 0; p < m.GetDataCount(); ++p)
                Add(row, col, kind, BandOf(m.DataIndex(p), p), values[p]);
        }
    }
    return true;
}

bool CUpdateLog::AddClfUpdates(const CZoData& data, int kind)
{
    for (const CMElement* child : data.GetChildren()) {
        const auto* f = DynamicDowncast<CZoClfFunc>(child);
        if (!f)
            continue;
        // One function holds both directions of a pair: direction 0 logs subsystem 0 to 1,
        // direction 1 logs 1 to 0, each with its own values.
        for (int direction = 0; direction < 2; ++direction) {
            const QString& first = f->GetSubsystem(direction);
            const QString& second = f->GetSubsystem(1 - direction);
            for (int p = 0; p < f->GetDataCount(); ++p)
                Add(first, second, kind, BandOf(f->DataIndex(p), p), f->DataValue(p, direction));
        }
    }
    return true;
}

bool CUpdateLog::AddDlfUpdates(const CZoData& data)
{
    for (const CMElement* child : data.GetChildren()) {
        const auto* f = DynamicDowncast<CZoDlfFunc>(child);
        if (!f)
            continue;
        // A DLF concerns one subsystem, so its name fills both name fields, as on the matrix
        // diagonal.
        for (int p = 0; p < f->GetDataCount(); ++p)
            Add(f->GetSubsystem(), f->GetSubsystem(), CUpdateRecord::kTotalDlf, BandOf(f->DataIndex(p), p),
                f->DataValue(p));
    }
    return true;
}

void CUpdateLog::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_time << m_reserved << m_text;
        ar.WriteCount(m_updates.size());
        // The order of the fields is the file format: the loading branch must read them in the
        // same order, and a change on one side needs the same change on the other.
        for (const auto& u : m_updates)
            ar << u->m_first << u->m_second << u->m_kind << u->m_band << u->m_oldValue << u->m_newValue;
        return;
    }
    ar.ReadSchema(kSchema, "CUpdateLog");
    int64_t time = 0;
    int32_t reserved = 0;
    QString text;
    ar >> time >> reserved >> text;
    // Passes the least size of a record, 2 + 8 + 16 = 26 bytes, along with the request for the
    // count.
    const uint64_t count = ar.ReadCount(kMinRecordBytes);
    std::vector<std::unique_ptr<CUpdateRecord>> read;
    for (uint64_t i = 0; i < count; ++i) {
        auto u = std::make_unique<CUpdateRecord>();
        ar >> u->m_first >> u->m_second >> u->m_kind >> u->m_band >> u->m_oldValue >> u->m_newValue;
        read.push_back(std::move(u));
    }
    // Only a complete read changes the log.
    m_time = time;
    m_reserved = reserved;
    m_text = text;
    // The records join those already in the log, while time, reserved number and text above are
    // replaced.
    for (auto& u : read)
        m_updates.push_back(std::move(u));
}
