// The update log of one SEA data set: the ordered changes (CLFs, global CLFs, total DLFs, single
// matrix entries) that user data or edits ask of it. The data set that applies a record writes the
// value it replaced into the record, so a log can be shown and undone.
#pragma once

#include "archive/CObject.h"

#include <QString>

#include <memory>
#include <vector>

class CMElementList;
class CZoData;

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

    QString m_first;   ///< first subsystem name, wave mark included
    QString m_second;  ///< second subsystem name
    int m_kind = 0;
    int m_band = 0;
    double m_oldValue = 0.0; ///< written by the data set that applies the record
    double m_newValue = 0.0;
};

class CUpdateLog {
public:
    /// The log of `data` (not owned; may be null for a free-standing log).
    explicit CUpdateLog(CZoData* data = nullptr) : m_data(data) {}

    CZoData* GetDataSet() const { return m_data; }
    int GetUpdateCount() const { return int(m_updates.size()); }
    /// The record at `i`, null outside the log.
    CUpdateRecord* GetUpdate(int i) const;
    /// Appends a record (owned) and returns it.
    CUpdateRecord* AddUpdate(const CUpdateRecord& record);
    /// Deletes the record at `i` and closes the gap; false outside the log.
    bool RemoveUpdate(int i);
    void RemoveAll() { m_updates.clear(); }

    /// Adds, in list order from the second entry on, the updates of each general data set of kind
    /// 1 (its CLF/DLF matrix), 2 (its CLF functions) or 3 (its total DLF functions); stops with
    /// false at the first entry that is no general data set of those kinds. Only finite positive
    /// values become records.
    bool AddUserData(const CMElementList& list);
    /// The updates of one general data set; false when it is none of the kinds above.
    bool AddGeneralData(const CZoData& data);

private:
    CZoData* m_data;
    std::vector<std::unique_ptr<CUpdateRecord>> m_updates;
};
