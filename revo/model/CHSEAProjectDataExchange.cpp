// The model project's exchange of single data elements with files: one element as an archive,
// as a tagged text file or through a workbook; experimental SEA data text into the hybrid and
// analytical data; the trim database and the geometry model (the model database) as archives. A
// read that fails keeps nothing.
#include "model/CHSEAProject.h"

#include "archive/CAtomicFile.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/IRevoWorkbookConverter.h"
#include "model/RevoStringIds.h"

#include "element/CZoData.h"
#include "element/ElementTypes.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystem.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kHeaderTextKey = 39;
const QLatin1String kExperimentalMarker("#Experimental SEA Data");
constexpr int kExpErsType = 57;
constexpr int kExpErFlagsType = 63;
constexpr int kExpCoherenceType = 85;

struct TagEntry {
    int type;
    const char* tag;
};
constexpr TagEntry kTags[] = {
    {1, "Analytical SEA Model"}, {48, "Hybrid SEA Model"}, {50, "CLFs/Total DLFs Data"}, {58, "CLFs Data"},
    {59, "Total DLFs Data"},     {67, "Intrinsic DLFs Data"}, {60, "Input Power Data"},
};

IRevoProjectContext& Ctx()
{
    return RevoContext();
}

bool IsExcelFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls");
}

QString Where(const CZoTextFile& file)
{
    return QStringLiteral("%1, line %2").arg(file.GetFileName()).arg(file.GetLineNumber());
}

/// Reads the optional three header lines and the tag line, from the first line that is not blank. `header` gets the text after "#@"
/// ("Unknown" without such a line), `tag` the tag line without its "#".
bool ReadHeaderLines(CZoTextFile& file, QString& header, QString& tag, QString& error)
{
    QString line;
    if (!file.ReadFirstLine(line)) {
        error = QStringLiteral("%1: the file is empty").arg(file.GetFileName());
        return false;
    }
    header = QStringLiteral("Unknown");
    if (CZoTextFile::IsStampLine(line)) {
        // A text the program wrote: cut short, its last value would read as another number.
        error = file.CheckStampedWhole();
        if (!error.isEmpty())
            return false;
        header = line.mid(2);
        for (int i = 0; i < 3; ++i)
            if (!file.ReadString(line)) {
                error = QStringLiteral("%1: the file ends inside its header").arg(Where(file));
                return false;
            }
    }
    if (line.isEmpty() || !line.startsWith(QLatin1Char('#'))) {
        error = QStringLiteral("%1: a \"#\" tag line expected").arg(Where(file));
        return false;
    }
    tag = line.mid(1);
    return true;
}

QString ReadError(const CZoTextFile& file, const QString& what)
{
    return file.HasError() ? file.GetError() : QStringLiteral("%1: %2").arg(Where(file), what);
}

} // namespace

QString CHSEAProject::DataTypeTag(int typeId)
{
    for (const TagEntry& e : kTags)
        if (e.type == typeId)
            return QString::fromLatin1(e.tag);
    return QString();
}

CZoData* CHSEAProject::MakeDataOfTag(const QString& tag)
{
    for (const TagEntry& e : kTags) {
        if (tag != QLatin1String(e.tag))
            continue;
        if (e.type == 1)
            return new CASEAModelData(nullptr);
        if (e.type == 48)
            return new CHSEAModelData();
        auto* data = new CHSEAGeneralData(QString(), nullptr, e.type, -1, 0.0, 0.0);
        data->SetKind(CHSEAGeneralData::KindOfType(e.type));
        return data;
    }
    return nullptr;
}

QString CHSEAProject::MakeUniqueName(const QString& name) const
{
    QString unique = name;
    for (int n = 1; FindOneChild(unique); ++n) {
        const int tilde = unique.lastIndexOf(QLatin1Char('~'));
        const QString base = tilde >= 0 ? unique.left(tilde) : unique;
        unique = QStringLiteral("%1~%2").arg(base).arg(n);
    }
    return unique;
}

bool CHSEAProject::CheckImportedSubsystems(CZoData* data)
{
    if (!data)
        return false;
    auto* general = DynamicDowncast<CHSEAGeneralData>(data);
    // Names are checked from a copy: a replacement renames entries of the live table.
    const CZoSubsystemTable names = data->GetSubsystemTable();
    for (int i = 0; i < names.GetCount(); ++i) {
        const QString entry = names.GetAt(i);
        QString plain = entry;
        const QString mark = CGfxUtil::RemoveWaveSign(plain);
        if (m_subsystems.GetIndex(plain) >= 0)
            continue;
        if (!general) {
            Ctx().Message(RevoStr::MsgUnknownSubsystem, {plain});
            return false;
        }
        QString chosen;
        if (!Ctx().UserInteraction().ChooseReplacementSubsystem(m_subsystems, plain, QString(), chosen)
            || chosen.isEmpty())
            return false;
        general->ReplaceSubsystemName(entry, chosen + mark);
    }
    return true;
}

// --- export ------------------------------------------------------------------------------------------

namespace {

/// `shownPath` is the file the header names (empty: `path` itself).
bool WriteDataText(const QString& path, CZoData& data, QString* error, const QString& shownPath = QString())
{
    // Made in memory, then written whole through a temporary that replaces the target only when
    // complete: a full disk or a missing folder fails with the system's reason, never leaving a
    // cut file (a buffered save file would take a short write as a whole one).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CZoTextFile file(&buffer, path);
    const QString tag = CHSEAProject::DataTypeTag(data.GetID());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm"));
    const QString head = QStringLiteral("#@%1 %2 [%3]\n# %4\n#\n").arg(stamp, Ctx().GetVersionStamp(), tag,
                                                                        QFileInfo(shownPath.isEmpty() ? path : shownPath).absoluteFilePath());
    QString reason;
    if (!file.WriteString(head) || !file.WriteString(QStringLiteral("#%1\n").arg(tag)) || !data.Export(file))
        reason = QStringLiteral("%1: the data cannot be written as text").arg(path);
    else
        reason = CAtomicFile::Write(path, bytes);
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    return false;
}

} // namespace

int CHSEAProject::ExportDataFile(const QString& path, CMElement* element, bool archive, QString* error)
{
    if (!element)
        return 0;
    if (IsExcelFile(path)) {
        CMElementList list;
        list.Add(element);
        return ExportDataToWorkbook(path, list, error);
    }
    if (archive) {
        CRevoWaitCursor wait(Ctx().UserInteraction());
        const QString reason = SaveArchiveFile(path, QString::fromLatin1(kDataArchiveKind), *element);
        if (!reason.isEmpty()) {
            if (error)
                *error = reason;
            return 0;
        }
        return 1;
    }
    auto* data = DynamicDowncast<CZoData>(element);
    if (!data) {
        if (error)
            *error = QStringLiteral("%1: \"%2\" is not a data set").arg(path, element->GetName());
        return 0;
    }
    return WriteDataText(path, *data, error) ? 1 : 0;
}

int CHSEAProject::ExportDataToWorkbook(const QString& workbookPath, const CMElementList& elements, QString* error)
{
    CRevoWaitCursor wait(Ctx().UserInteraction());
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return 0;
    };
    IRevoWorkbookConverter* converter = RevoWorkbookConverter();
    if (!converter)
        return fail(QStringLiteral("%1: this program has no workbook converter").arg(workbookPath));
    const QFileInfo info(workbookPath);
    if (!info.absoluteDir().exists())
        return fail(QStringLiteral("%1: the folder does not exist").arg(workbookPath));
    // Only the user data sets have a sheet form; any other set is refused before a text is made,
    // so that the reason names the set rather than a step of the conversion.
    for (int i = 0; i < elements.GetSize(); ++i) {
        const auto* data = DynamicDowncast<CZoData>(elements[i]);
        const int type = data ? data->GetID() : 0;
        if (data && type != ElementType::UserClfData && type != ElementType::UserTdlfData
            && type != ElementType::UserOtherData && type != ElementType::InputPowerData)
            return fail(QStringLiteral("%1: \"%2\" has no sheet form: a workbook holds user CLFs, user total DLFs, "
                                       "intrinsic DLFs and input powers only (write this data set to a text file)")
                            .arg(workbookPath, data->GetName()));
    }
    // The texts are steps of the conversion, never results: they live in a folder of their own
    // that goes with this call, whatever its outcome. Their names give the sheets' names.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("%1: no folder for the workbook's texts (%2)").arg(workbookPath, work.errorString()));
    QStringList written;
    QString reason;
    for (int i = 0; i < elements.GetSize(); ++i) {
        auto* data = DynamicDowncast<CZoData>(elements[i]);
        if (!data)
            continue;
        const QString name = QStringLiteral("%1_%2.txt").arg(info.completeBaseName()).arg(i + 1);
        const QString text = work.filePath(name);
        // The header names a file beside the workbook, not this folder, which is gone when the
        // call returns.
        if (!WriteDataText(text, *data, &reason, info.absoluteDir().filePath(name)))
            return fail(reason);
        written << text;
    }
    if (written.isEmpty())
        return fail(QStringLiteral("%1: no data set to write").arg(workbookPath));
    // The converter shows why it stopped; the caller gets its words too (a client over
    // automation sees no message box).
    QString why;
    if (!converter->Text2Excel(written, workbookPath, &why) || !QFileInfo(workbookPath).isFile())
        return fail(why.isEmpty() ? QStringLiteral("%1: the workbook could not be written").arg(workbookPath) : why);
    return 1;
}

// --- import --------------------------------------------------------------------------------------------

namespace {

/// Reads a data text file into a new, unattached data set; null with `error` on failure.
std::unique_ptr<CZoData> ReadDataText(const QString& path, const QString& shownName, QString& header,
                                      QString& error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(shownName, in.errorString());
        return nullptr;
    }
    CZoTextFile file(&in, shownName);
    QString tag;
    if (!ReadHeaderLines(file, header, tag, error))
        return nullptr;
    std::unique_ptr<CZoData> data(CHSEAProject::MakeDataOfTag(tag));
    if (!data) {
        error = QStringLiteral("%1: unknown data tag \"%2\"").arg(Where(file), tag.left(64));
        return nullptr;
    }
    if (!data->Import(file)) {
        error = ReadError(file, QStringLiteral("the data could not be read"));
        return nullptr;
    }
    return data;
}

} // namespace

CMElement* CHSEAProject::ImportDataFile(const QString& path, bool archive)
{
    CMElement* element = nullptr;
    QString error;
    // Nothing read counts until the file is accepted, the serial numbers of data sets included.
    CZoData::CCreationScope scope;
    try {
        if (IsExcelFile(path)) {
            element = ImportDataFromWorkbook(path, 1, &error);
            if (element)
                scope.Commit();
        } else if (archive) {
            CRevoWaitCursor wait(Ctx().UserInteraction());
            const CClassAllowList allowed{RUNTIME_CLASS(CSEAModelData), RUNTIME_CLASS(CHSEAGeneralData)};
            std::unique_ptr<CObject> object(LoadArchiveFile(path, QString::fromLatin1(kDataArchiveKind), allowed, &error));
            if (auto* data = dynamic_cast<CZoData*>(object.get())) {
                data->SetName(MakeUniqueName(data->GetName()));
                data->SetMergeOrder(0);
                scope.Commit();
                object.release();
                // In the project first: the connection names take their wave marks from it.
                AddChild(data);
                data->CreateConnectionInfo(m_subsystems);
                element = data;
            }
        } else {
            element = ImportDataText(path, path, error);
            if (element)
                scope.Commit();
        }
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("%1: not enough memory to read the file").arg(path);
        element = nullptr;
    }
    if (!element)
        Ctx().Message(RevoStr::MsgNothingImported, {error.isEmpty() ? path : error});
    return element;
}

CMElement* CHSEAProject::ImportDataText(const QString& path, const QString& shownName, QString& error)
{
    QString header;
    std::unique_ptr<CZoData> data = ReadDataText(path, shownName, header, error);
    if (!data || !CheckImportedSubsystems(data.get()))
        return nullptr;
    data->SetName(Ctx().FormatString(RevoStr::UserDataName, {data->GetName(), QString::number(data->GetSerialNumber())}));
    data->GetZoStdDataList().SetString(kHeaderTextKey, header);
    CZoData* added = data.release();
    AddChild(added);
    added->CreateConnectionInfo(m_subsystems);
    return added;
}

CMElement* CHSEAProject::ImportDataFromWorkbook(const QString& workbookPath, int sheet, QString* error)
{
    CRevoWaitCursor wait(Ctx().UserInteraction());
    QString why;
    auto fail = [&](const QString& reason) -> CMElement* {
        if (error)
            *error = reason;
        return nullptr;
    };
    IRevoWorkbookConverter* converter = RevoWorkbookConverter();
    if (!converter)
        return fail(QStringLiteral("%1: this program has no workbook converter").arg(workbookPath));
    // The sheet's text is a step of the reading, not a file of the user's: it goes to a folder of
    // its own, gone with this call, so that a workbook on read-only media is read as any other.
    CZoData::CCreationScope scope;
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("%1: no folder for the workbook's text (%2)").arg(workbookPath, work.errorString()));
    QStringList texts;
    if (!converter->Excel2Text(workbookPath, sheet, GetModelData(false), work.path(), texts, &why))
        return fail(why.isEmpty() ? QStringLiteral("%1: the workbook could not be read").arg(workbookPath) : why);
    if (texts.isEmpty())
        return fail(QStringLiteral("%1: the workbook has no sheet %2").arg(workbookPath).arg(sheet));
    CMElement* element = ImportDataText(texts.front(), QStringLiteral("%1 (sheet %2)").arg(workbookPath).arg(sheet), why);
    if (!element)
        return fail(why.isEmpty() ? QStringLiteral("%1: nothing was read from sheet %2").arg(workbookPath).arg(sheet) : why);
    scope.Commit();
    return element;
}

// --- experimental data ------------------------------------------------------------------------------------

bool CHSEAProject::ImportExperimentalSEAData(const QString& path, bool recalculate, int option)
{
    CZoData::CCreationScope scope;
    try {
        if (!ReadExperimentalSEAData(path, recalculate, option))
            return false;
        scope.Commit();
        return true;
    } catch (const std::bad_alloc&) {
        Ctx().Message(RevoStr::MsgTextFileError, {QStringLiteral("%1: not enough memory to read the file").arg(path)});
        return false;
    }
}

bool CHSEAProject::ReadExperimentalSEAData(const QString& path, bool recalculate, int option)
{
    CASEAModelData* analytical = GetASEAData(true);
    if (!analytical)
        return false;
    CHSEAModelData* hybrid = GetHSEAData();
    if (!hybrid) {
        Ctx().Message(RevoStr::MsgNoHybridData);
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        Ctx().Message(RevoStr::MsgTextFileError, {path});
        return false;
    }
    CZoTextFile file(&in, path);
    QString header;
    QString tag;
    QString error;
    auto fail = [&](const QString& what) {
        Ctx().Message(RevoStr::MsgTextFileError, {error.isEmpty() ? ReadError(file, what) : error});
        return false;
    };
    if (!ReadHeaderLines(file, header, tag, error))
        return fail(QString());
    if (QLatin1Char('#') + tag != kExperimentalMarker) {
        error = QStringLiteral("%1: \"%2\" expected").arg(Where(file), kExperimentalMarker);
        return fail(QString());
    }
    // Everything is read before anything is applied, so a damaged file changes nothing.
    CZoData bands;
    if (!bands.Import(file))
        return fail(QStringLiteral("bands and subsystems expected"));
    const CZoSubsystemTable& table = bands.GetSubsystemTable();
    // Sized from the file's name list: checked before anything that size is made.
    const uint64_t names = uint64_t(table.GetCount());
    QString tooLarge;
    if (!CZoFuncElement::CheckSize(uint64_t(bands.GetFreqCount()), names * names,
                                   QStringLiteral("the experimental matrix of %1 subsystems").arg(names), tooLarge)) {
        error = QStringLiteral("%1: %2").arg(Where(file), tooLarge);
        return fail(QString());
    }
    CZoMatFunc matrix(QString(), table, table, bands.GetFreqCount());
    CZoVecFunc unused(QString(), table, bands.GetFreqCount());
    CZoVecFunc plateLossFactors(QString(), table, bands.GetFreqCount());
    if (!matrix.Import(file))
        return fail(QStringLiteral("the experimental matrix expected"));
    if (!unused.Import(file) || !plateLossFactors.Import(file))
        return fail(QStringLiteral("a vector function expected"));
    struct ExpMatrix {
        QString name;
        int type;
        bool perBand;
    };
    const ExpMatrix kinds[] = {{CHSEAModelData::kExpErsName, kExpErsType, true},
                               {QStringLiteral("Exp ER Flags"), kExpErFlagsType, false},
                               {CHSEAModelData::kExpCoherenceName, kExpCoherenceType, true}};
    std::vector<std::unique_ptr<CZoUnfixMatFunc>> matrices;
    for (const ExpMatrix& kind : kinds) {
        const int points = kind.perBand ? hybrid->GetFreqCount() : 1;
        auto m = std::make_unique<CZoUnfixMatFunc>(kind.name, m_subsystems, m_subsystems, points, nullptr, kind.type);
        if (!m->Import(file))
            return fail(QStringLiteral("the matrix \"%1\" expected").arg(kind.name));
        m->SetName(kind.name);
        m->SetID(kind.type);
        for (int b = 0; b < points; ++b)
            m->DataIndex(b) = hybrid->GetFreq(b);
        matrices.push_back(std::move(m));
    }

    hybrid->SetExpTDlfs(&matrix);
    hybrid->GetZoStdDataList().SetString(kHeaderTextKey, header);
    bool changed = false;
    analytical->ApplyPlateLossFactors(changed, plateLossFactors, option != 0);
    if (changed && recalculate)
        analytical->Recalculate(true);
    analytical->GetZoStdDataList().SetString(kHeaderTextKey, header);
    for (auto& m : matrices) {
        if (CMElement* old = hybrid->FindOneChild(m->GetName()))
            hybrid->DeleteChild(old);
        hybrid->AddChild(m.release());
    }
    return true;
}

// --- trim database ---------------------------------------------------------------------------------------

bool CHSEAProject::ExportTrimDatabaseFile(const QString& path)
{
    CASEAModelData* analytical = GetASEAData(true);
    CZoTrimDatabase* db = analytical ? analytical->GetTrimDatabase() : nullptr;
    if (!db)
        return false;
    const QString error = SaveArchiveFile(path, QString::fromLatin1(kTrimArchiveKind), *db);
    if (!error.isEmpty()) {
        Ctx().UserInteraction().ShowMessage(error, IRevoUserInteraction::kIconError);
        return false;
    }
    return true;
}

bool CHSEAProject::ImportTrimDatabaseFile(const QString& path)
{
    CASEAModelData* analytical = GetASEAData(true);
    CModelData* model = GetModelData(false);
    if (!analytical || !model)
        return false;
    QString error;
    const CClassAllowList allowed{RUNTIME_CLASS(CZoTrimDatabase)};
    std::unique_ptr<CObject> object(LoadArchiveFile(path, QString::fromLatin1(kTrimArchiveKind), allowed, &error));
    auto* db = dynamic_cast<CZoTrimDatabase*>(object.get());
    if (!db) {
        Ctx().UserInteraction().ShowMessage(error, IRevoUserInteraction::kIconError);
        return false;
    }
    analytical->SetTrimDatabase(db, model);
    analytical->Recalculate(true);
    return true;
}

// --- model database ------------------------------------------------------------------------------

namespace {

/// Why `fresh` cannot stand in for `current`: empty when both have the same bands and the same
/// subsystems (name and structural or acoustic kind, in any order).
QString ModelDatabaseMismatch(const CModelData& current, const CModelData& fresh)
{
    if (current.GetFreqDomainType() != fresh.GetFreqDomainType() || current.GetStartFreq() != fresh.GetStartFreq()
        || current.GetEndFreq() != fresh.GetEndFreq())
        return QStringLiteral("the model database has other frequency bands than the model");
    auto kinds = [](const CModelData& model) {
        QMap<QString, bool> out;
        if (const CModelSubsystemSet* set = model.GetSubsystemSet())
            for (const CMElement* e : set->GetAllSubsystemsList())
                if (const auto* s = dynamic_cast<const CModelSubsystem*>(e))
                    out.insert(s->GetName(), s->IsStructural());
        return out;
    };
    const QMap<QString, bool> have = kinds(current);
    const QMap<QString, bool> got = kinds(fresh);
    for (auto it = have.cbegin(); it != have.cend(); ++it) {
        if (!got.contains(it.key()))
            return QStringLiteral("the model database lacks the subsystem %1").arg(it.key());
        if (got.value(it.key()) != it.value())
            return QStringLiteral("the subsystem %1 is of another kind in the model database").arg(it.key());
    }
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        if (!have.contains(it.key()))
            return QStringLiteral("the model database has the subsystem %1, which the model lacks").arg(it.key());
    return {};
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool CHSEAProject::ExportModelDatabase(const QString& path, QString* error)
{
    const CModelData* model = GetModelData(false);
    if (!model)
        return Fail(error, QStringLiteral("the model project has no geometry model"));
    CRevoWaitCursor wait(Ctx().UserInteraction());
    const QString failure = SaveArchiveFile(path, QString::fromLatin1(kModelArchiveKind), *model);
    return failure.isEmpty() || Fail(error, failure);
}

bool CHSEAProject::ImportModelDatabase(const QString& path, QString* error)
{
    CASEAModelData* analytical = GetASEAData(false);
    CModelData* model = GetModelData(false);
    if (!analytical || !model)
        return Fail(error, QStringLiteral("the model project has no geometry model"));
    CRevoWaitCursor wait(Ctx().UserInteraction());
    QString failure;
    const CClassAllowList allowed{RUNTIME_CLASS(CModelData)};
    std::unique_ptr<CObject> object(LoadArchiveFile(path, QString::fromLatin1(kModelArchiveKind), allowed, &failure));
    auto* fresh = dynamic_cast<CModelData*>(object.get());
    if (!fresh)
        return Fail(error, failure);
    if (const QString mismatch = ModelDatabaseMismatch(*model, *fresh); !mismatch.isEmpty())
        return Fail(error, mismatch);
    model->CopyFrom(*fresh);
    UpdateSubsystemTables();
    // The loss factors follow the new geometry (areas, masses, volumes, materials).
    analytical->Recalculate(true);
    return true;
}
