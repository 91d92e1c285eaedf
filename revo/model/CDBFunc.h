// Level spectra in decibels as the data tables show them: one spectrum (CDBFunc), one per
// subsystem (CMultiDBFunc) or one per face of a cavity (CCavityDBFunc). -307 dB is "no data" and
// shows as "---".
#pragma once

#include "element/CZoCavityFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoUnfixVecFunc.h"

#include <QString>

/// The table text rules the three classes share.
namespace DBFuncTable {
inline constexpr double kNoData = -307.0;
inline constexpr const char* kNoDataText = "---";
/// The value with `decimals` decimals in scientific form, "---" at exactly -307.
QString FormatValue(double value, int decimals);
} // namespace DBFuncTable

class CDBFunc : public CZoFunc {
    DECLARE_SERIAL(CDBFunc)
public:
    static constexpr uint16_t kSchema = 101;

    CDBFunc() = default;
    CDBFunc(const QString& name, int bandCount, CMElement* parent = nullptr, int typeId = 0);

    /// Row 0 / column 0 headers, then one row per band; column 1 the values.
    virtual QString GetTableCellData(int row, int col, int page, int decimals) const;
    virtual int GetTableRowCount() const { return GetDataCount() + 1; }
    virtual int GetTableColCount() const { return 2; }

    void Serialize(CArchive& ar) override;
};

class CMultiDBFunc : public CZoUnfixVecFunc {
    DECLARE_SERIAL(CMultiDBFunc)
public:
    static constexpr uint16_t kSchema = 101;
    /// Keyed item: when a comparison of all results was taken (seconds since 1970).
    static constexpr int kItemSnapshotTime = 261;

    CMultiDBFunc() = default;
    /// All values -307.
    CMultiDBFunc(const QString& name, const CZoSubsystemTable& table, int bandCount, CMElement* parent = nullptr,
                 int typeId = 0);

    /// Row 0 the subsystem names, column 0 the band labels; values where page, row and column
    /// lie inside the table.
    virtual QString GetTableCellData(int row, int col, int page, int decimals) const;
    virtual int GetTableRowCount() const { return GetDataCount() + 1; }
    virtual int GetTableColCount() const { return GetSubsystemCount() + 1; }
    virtual int GetTableFreqCount() const { return 1; }

    /// A comparison of all results holds their values as they were when it was taken: it keeps
    /// that time (saved with it); 0 for a table that is no such snapshot.
    void SetSnapshotTime(int64_t seconds) { GetZoStdDataList().SetLong(kItemSnapshotTime, seconds); }
    int64_t GetSnapshotTime() const { return GetZoStdDataList().GetLong(kItemSnapshotTime, 0); }

    void Serialize(CArchive& ar) override;
};

class CCavityDBFunc : public CZoCavityFunc {
    DECLARE_SERIAL(CCavityDBFunc)
public:
    static constexpr uint16_t kSchema = 101;

    CCavityDBFunc() = default;
    /// All values -307.
    CCavityDBFunc(const QString& name, const QString& cavity, const CZoSubsystemTable& faces, int bandCount,
                  CMElement* parent = nullptr, int typeId = 0);

    virtual QString GetTableCellData(int row, int col, int page, int decimals) const;
    virtual int GetTableRowCount() const { return GetDataCount() + 1; }
    virtual int GetTableColCount() const { return GetSubsystemCount() + 1; }
    virtual int GetTableFreqCount() const { return 1; }

    void Serialize(CArchive& ar) override;
};
