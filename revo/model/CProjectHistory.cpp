/*
 * Builds, copies and loads the tree of histories behind a model project. CopyFrom walks a remote
 * source recursively under two limits, a depth and a budget that the whole walk shares by
 * reference. Serialize writes the element form and reads either that or the old flat list, whose
 * records it turns into children. The remaining methods copy the keyed items of another history,
 * or derive a file name or a kind from stored text.
 */
#include "CProjectHistory.h"

#include "archive/CArchive.h"

#include <QFileInfo>

IMPLEMENT_SERIAL(CProjectHistory, CMElement)

namespace {
/// Schemas up to this one kept a flat list of records instead of the element.
constexpr uint16_t kSchemaRecords = 1;
/// Bytes an old record takes at least: three empty texts and two dates.
constexpr size_t kMinRecordBytes = 3 + 2 * 4;
} // namespace

CProjectHistory::CProjectHistory(const QString& name, int kind, CMElement* parent) : CMElement(name, parent, kind)
{
}

std::unique_ptr<CProjectHistory> CProjectHistory::CopyFrom(IProjectHistorySource* source)
{
    // The kind kUnknown holds just until CopyFromSource sets the ID the source reports. With a
    // null source it stays, and the caller gets an empty history instead of null.
    auto history = std::make_unique<CProjectHistory>(QString(), kUnknown);
    if (source) {
        int budget = kMaxCopyCount;
        history->CopyFromSource(*source, 0, budget);
    }
    return history;
}

void CProjectHistory::CopyFromSource(IProjectHistorySource& source, int depth, int& budget)
{
    // Each history pays for itself before its children are visited, so the root counts too and the
    // whole tree stops at kMaxCopyCount, however it branches.
    --budget;
    SetID(int(source.GetLong(QStringLiteral("ID"))));
    SetName(source.GetString(QStringLiteral("AppName")));
    SetAppVersion(source.GetString(QStringLiteral("AppVersion")));
    SetPathName(source.GetString(QStringLiteral("PathName")));
    SetCreationDate(source.GetDateSeconds(QStringLiteral("CreationDate")));
    SetModifiedDate(source.GetDateSeconds(QStringLiteral("ModifiedDate")));
    if (const QString name = source.GetString(QStringLiteral("RevoModelName")); !name.isEmpty())
        SetRevoModelName(name);
    if (const QString note = source.GetString(QStringLiteral("Note")); !note.isEmpty())
        SetNote(note);
    // A remote tree may be cyclic or absurdly large: cut it rather than recurse without end.
    if (depth + 1 >= kMaxCopyDepth)
        return;
    const long count = source.GetLong(QStringLiteral("ChildCount"));
    // ChildCount comes from the source and may be any number: a negative one skips the loop, and a
    // huge one ends at kMaxCopyCount or when the budget is used up.
    for (long i = 0; i < count && i < kMaxCopyCount && budget > 0; ++i) {
        std::unique_ptr<IProjectHistorySource> child = source.GetChild(i);
        if (!child)
            continue;
        auto* history = new CProjectHistory(QString(), kUnknown, this);
        history->CopyFromSource(*child, depth + 1, budget);
    }
}

void CProjectHistory::Assign(const CProjectHistory& other)
{
    // Without this test the DeleteAll below would empty the list that is about to be copied.
    if (&other == this)
        return;
    SetName(other.GetName());
    SetID(other.GetID());
    GetZoStdDataList().DeleteAll();
    GetZoStdDataList() = other.GetZoStdDataList();
}

QString CProjectHistory::GetFileName() const
{
    // Paths written on other systems may use either separator.
    QString path = GetPathName();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(path).fileName();
}

int CProjectHistory::KindFromName(const QString& appName)
{
    // The first match wins and case counts: a name holding both "Bex" and "Revo" gives kBex.
    if (appName.contains(QLatin1String("Bex")))
        return kBex;
    if (appName.contains(QLatin1String("Quill")))
        return kQuill;
    if (appName.contains(QLatin1String("Corvel")))
        return kCorvel;
    if (appName.contains(QLatin1String("Revo")))
        return kRevo;
    return kUnknown;
}

void CProjectHistory::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        CMElement::Serialize(ar);
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CProjectHistory");
    if (schema > kSchemaRecords) {
        CMElement::Serialize(ar);
        return;
    }

    // The old flat list: each record becomes a child; the history itself keeps no items.
    int32_t n = 0;
    ar >> n;
    // Checked before anything is built: 3 records need at least 3 * 11 = 33 bytes. The 64-bit
    // product cannot overflow, and a negative count is caught before the cast would make it huge.
    if (n < 0 || uint64_t(n) * kMinRecordBytes > ar.Remaining())
        ar.Fail(QStringLiteral("a project history of %1 records").arg(n));
    // Records wait here until the last one is read, so an exception on the way frees them and
    // leaves the present children and items as they were.
    std::vector<std::unique_ptr<CProjectHistory>> records;
    for (int32_t i = 0; i < n; ++i) {
        QString app;
        QString version;
        QString path;
        int32_t created = 0;
        int32_t modified = 0;
        ar >> app >> version >> path >> created >> modified;
        auto record = std::make_unique<CProjectHistory>(app, KindFromName(app));
        record->SetAppVersion(version);
        record->SetPathName(path);
        record->SetCreationDate(int64_t(created));
        record->SetModifiedDate(int64_t(modified));
        records.push_back(std::move(record));
    }
    RemoveAll();
    GetZoStdDataList().DeleteAll();
    for (auto& record : records)
        AddChild(record.release());
}

CClassAllowList CProjectHistory::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CProjectHistory)};
}
