// A list of single loss-factor changes handed to a data set to apply in one go (user data merged
// into a model, control-point scaling, the loss-factor constraint step). The data set that applies
// a record writes the value it replaced into the record.
#pragma once

#include "archive/CObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CMElementList;
class CZoData;
class CZoMatFunc;

/// One requested change.
class CUpdateRecord {
public:
    /// Kinds of change.
    enum Kind {
        kDirectClf = 0,   ///< CLF from the first subsystem to the second
        kGlobalClf = 1,   ///< global CLF from the first subsystem to the second
        kTotalDlf = 2,    ///< total DLF of the first subsystem
        kDirectClf2 = 4,  ///< CLF from the first subsystem to the second (edit form)
        kMatrixEntry = 7, ///< one loss-factor matrix entry (row first, column second)
    };

    CUpdateRecord() = default;
    CUpdateRecord(const QString& first, const QString& second, int kind, int band, double newValue)
        : m_first(first), m_second(second), m_kind(kind), m_band(band), m_newValue(newValue)
    {
    }
    bool operator==(const CUpdateRecord&) const = default;

    QString m_first;   ///< first subsystem name, wave mark included
    QString m_second;  ///< second subsystem name (the subsystem again for a DLF)
    int32_t m_kind = 0;
    int32_t m_band = 0;
    double m_oldValue = 0.0; ///< written by the data set that applies the record
    double m_newValue = 0.0;
};
using tagUPDATE = CUpdateRecord;

class CUpdateLog : public CObject {
    DECLARE_SERIAL(CUpdateLog)
public:
    static constexpr uint16_t kSchema = 0;

    /// The log meant for `data` (not owned; null for a free-standing log). The time is now.
    explicit CUpdateLog(CZoData* data = nullptr);
    ~CUpdateLog() override;
    CUpdateLog(const CUpdateLog&) = delete;
    CUpdateLog& operator=(const CUpdateLog&) = delete;

    CZoData* GetDataSet() const { return m_data; }
    int64_t GetTime() const { return m_time; }
    int32_t GetReserved() const { return m_reserved; }
    const QString& GetText() const { return m_text; }

    int GetUpdateCount() const { return int(m_updates.size()); }
    /// The record at `i`, null outside the log.
    CUpdateRecord* GetUpdate(int i) const;
    /// Appends a record (owned) and returns it.
    CUpdateRecord* AddUpdate(const CUpdateRecord& record);
    /// Deletes the record at `i` and closes the gap; false (nothing done) outside the log.
    bool RemoveUpdate(int i);
    void RemoveAll() { m_updates.clear(); }

    /// The updates of every data set of the list from the second entry on (the first is the
    /// data set the log is for); false at the first entry that is no data set or gives none.
    bool AddUpdatesFromList(const CMElementList& list);
    /// The updates of one general data set by its kind: 1 its CLF/TDLF matrix, 2 its CLF
    /// functions, 3 its total DLF functions; false for anything else.
    bool AddUpdatesFrom(const CZoData& data);
    /// Row, then column, then band: every value above 0; the diagonal gives total DLFs.
    bool AddMatrixUpdates(const CZoMatFunc& matrix);
    /// Every CLF function child of `data`, both directions, as records of `kind`.
    bool AddClfUpdates(const CZoData& data, int kind);
    /// Every DLF function child of `data` as total-DLF records.
    bool AddDlfUpdates(const CZoData& data);

    /// Time, reserved number, text, then the records; loading appends the records read.
    void Serialize(CArchive& ar) override;

private:
    /// The owner's band of a function's point at `frequency` (-1 when the owner has no band of
    /// that frequency); the point itself without an owner.
    int BandOf(double frequency, int point) const;
    void Add(const QString& first, const QString& second, int kind, int band, double value);

    int32_t m_reserved = 0;
    int64_t m_time = 0;
    QString m_text;
    std::vector<std::unique_ptr<CUpdateRecord>> m_updates;
    CZoData* m_data;
};
