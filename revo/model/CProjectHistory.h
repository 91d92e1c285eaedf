// Who saved a model project, when and under which path: an element whose fields are keyed items,
// so that a saved project keeps them whatever later versions add. Older levels of the history
// hang below it as children (one per earlier file name).
#pragma once

#include "element/CMElement.h"

#include <QDateTime>

class CProjectHistory : public CMElement {
    DECLARE_SERIAL(CProjectHistory)
public:
    static constexpr uint16_t kSchema = 1;
    /// Keyed items.
    static constexpr int kItemAppVersion = 39;
    static constexpr int kItemPathName = 30;
    static constexpr int kItemCreationDate = 257;
    static constexpr int kItemModifiedDate = 258;
    static constexpr int kItemModelName = 259;
    static constexpr int kItemCopyNumber = 260;

    explicit CProjectHistory(const QString& name = QString(), int typeId = 2, CMElement* parent = nullptr);

    void SetAppVersion(const QString& text) { GetZoStdDataList().SetString(kItemAppVersion, text); }
    QString GetAppVersion() const { return GetZoStdDataList().GetString(kItemAppVersion); }
    void SetPathName(const QString& path) { GetZoStdDataList().SetString(kItemPathName, path); }
    QString GetPathName() const { return GetZoStdDataList().GetString(kItemPathName); }
    /// Dates are kept as seconds since the epoch (UTC).
    void SetCreationDate(const QDateTime& t) { GetZoStdDataList().SetLong(kItemCreationDate, t.toSecsSinceEpoch()); }
    QDateTime GetCreationDate() const;
    void SetModifiedDate(const QDateTime& t) { GetZoStdDataList().SetLong(kItemModifiedDate, t.toSecsSinceEpoch()); }
    QDateTime GetModifiedDate() const;
    void SetRevoModelName(const QString& name) { GetZoStdDataList().SetString(kItemModelName, name); }
    QString GetRevoModelName() const { return GetZoStdDataList().GetString(kItemModelName); }
    /// The copy number of a copied model project, -1 when absent.
    int64_t GetCopyNumber() const { return GetZoStdDataList().GetLong(kItemCopyNumber, -1); }
    void SetCopyNumber(int64_t n) { GetZoStdDataList().SetLong(kItemCopyNumber, n); }

    /// Takes over the other's name, type and items (its own items are replaced).
    void CopyData(const CProjectHistory& other);

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;
};
