// Who made a model project, from which file, with which program version, when and under which
// model name: an element whose fields are keyed items, so that a saved project keeps them whatever
// later versions add. The histories a project came from (an earlier file, the model it was copied
// from, a sibling application's project) hang below it as children.
#pragma once

#include "element/CMElement.h"

#include <QDateTime>

#include <memory>

/// A history held elsewhere (another application's automation object) that a history copies.
/// Members a source does not know give an empty text or 0.
class IProjectHistorySource {
public:
    virtual ~IProjectHistorySource() = default;
    virtual long GetLong(const QString& member) = 0;
    virtual QString GetString(const QString& member) = 0;
    /// A date member converted to seconds since 1970.
    virtual int64_t GetDateSeconds(const QString& member) = 0;
    /// Child i ("Child" with the argument i); null when the source gives none.
    virtual std::unique_ptr<IProjectHistorySource> GetChild(long i) = 0;
};

class CProjectHistory : public CMElement {
    DECLARE_SERIAL(CProjectHistory)
public:
    static constexpr uint16_t kSchema = 2;
    /// Keyed items.
    static constexpr int kItemAppVersion = 39;
    static constexpr int kItemPathName = 30;
    static constexpr int kItemCreationDate = 257;
    static constexpr int kItemModifiedDate = 258;
    static constexpr int kItemModelName = 259;
    static constexpr int kItemNote = 36;
    static constexpr int kItemCopyIndex = 260;
    /// Kinds of application (the element type).
    enum Kind { kUnknown = -1, kBex = 0, kQuill = 1, kRevo = 2, kCorvel = 3 };
    /// A remote history deeper than this is cut there (a remote tree is not trusted).
    static constexpr int kMaxCopyDepth = 32;
    /// At most this many histories are copied from one remote tree.
    static constexpr int kMaxCopyCount = 4096;

    explicit CProjectHistory(const QString& name = QString(), int kind = kRevo, CMElement* parent = nullptr);
    /// A copy of a remote history and its children (nothing is read from a null source); the
    /// caller adds it where it belongs.
    static std::unique_ptr<CProjectHistory> CopyFrom(IProjectHistorySource* source);

    /// Takes the name, kind and a copy of every keyed item of `other` (children are not copied).
    void Assign(const CProjectHistory& other);

    void SetAppVersion(const QString& text) { GetZoStdDataList().SetString(kItemAppVersion, text); }
    QString GetAppVersion() const { return GetZoStdDataList().GetString(kItemAppVersion); }
    void SetPathName(const QString& path) { GetZoStdDataList().SetString(kItemPathName, path); }
    QString GetPathName() const { return GetZoStdDataList().GetString(kItemPathName); }
    /// File name and extension of the path name.
    QString GetFileName() const;
    /// Dates are kept as seconds since 1970 (0 when absent).
    void SetCreationDate(int64_t seconds) { GetZoStdDataList().SetLong(kItemCreationDate, seconds); }
    void SetCreationDate(const QDateTime& t) { SetCreationDate(int64_t(t.toSecsSinceEpoch())); }
    int64_t GetCreationDate() const { return GetZoStdDataList().GetLong(kItemCreationDate, 0); }
    void SetModifiedDate(int64_t seconds) { GetZoStdDataList().SetLong(kItemModifiedDate, seconds); }
    void SetModifiedDate(const QDateTime& t) { SetModifiedDate(int64_t(t.toSecsSinceEpoch())); }
    int64_t GetModifiedDate() const { return GetZoStdDataList().GetLong(kItemModifiedDate, 0); }
    void SetRevoModelName(const QString& name) { GetZoStdDataList().SetString(kItemModelName, name); }
    QString GetRevoModelName() const { return GetZoStdDataList().GetString(kItemModelName); }
    void SetNote(const QString& note) { GetZoStdDataList().SetString(kItemNote, note); }
    QString GetNote() const { return GetZoStdDataList().GetString(kItemNote); }
    /// The copy index of the owning model project, -1 when absent.
    int64_t GetCopyIndex() const { return GetZoStdDataList().GetLong(kItemCopyIndex, -1); }
    void SetCopyIndex(int64_t n) { GetZoStdDataList().SetLong(kItemCopyIndex, n); }
    bool HasCopyIndex() const { return GetZoStdDataList().Find(kItemCopyIndex) >= 0; }

    /// The kind an application of that name is (older files kept only the name).
    static int KindFromName(const QString& appName);

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    void CopyFromSource(IProjectHistorySource& source, int depth, int& budget);
};
