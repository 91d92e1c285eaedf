/*
 * Shared helpers for project paths, name texts, keyed settings, archive records, SYSTEM lookup and
 * a few calculations. Path and SYSTEM helpers work on whichever document or project is current at
 * the moment of the call, so the same arguments can give another result after a switch. The
 * archive helpers use one routine for both directions: loading first checks the count against the
 * bytes left, then fills a temporary that replaces the target at the end. The lookups answer null,
 * false or -1 when something is absent, while a work folder that can't be made raises an
 * exception.
 */
#include "core/HarloSharedFunctions.h"

#include "archive/CArchive.h"
#include "archive/CAtomicFile.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "gfx/COctaveManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

/// Position just after the last folder separator (paths written on Windows use backslashes).
qsizetype FileNameStart(const QString& path)
{
    // i is the candidate start of the name, so the character tested is the one before it; a path
    // without separators ends at 0 and is all name.
    for (qsizetype i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return i;
    }
    return 0;
}

QString FileNameOf(const QString& path)
{
    return path.mid(FileNameStart(path));
}

} // namespace

// ---------------------------------------------------------------- folders and files

QString GetPathTitle(const QString& path)
{
    const QString name = FileNameOf(path);
    // The dot is searched in the name alone, so a dotted folder can't cut the path; only the last
    // extension goes, and "a.b.txt" gives "a.b".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetProjectFolder()
{
    const IHarloDocumentContext* doc = GetCurrentHarloDocument();
    if (!doc)
        return QString();
    const QString path = doc->GetPathName();
    const qsizetype start = FileNameStart(path);
    // A start of 0 means the document's path has no folder part, as with one that has not been
    // given a full path; below, start - 1 drops the separator itself.
    if (start == 0)
        return QString();
    return path.left(start - 1);
}

bool MakeSureFolder(const QString& path, bool showMessage)
{
    QString folder = path;
    if (folder.isEmpty() || !IsSeparator(folder.back()))
        folder += QLatin1Char('/');
    const QFileInfo info(folder);
    // mkpath also creates missing parent folders, so "Work" need not exist before "Work/Structure"
    // is asked for.
    if (info.isDir() || QDir().mkpath(folder))
        return true;
    if (showMessage)
        HarloUser().ShowMessage(QStringLiteral("Failed to create the directory.\n[%1]").arg(folder));
    return false;
}

QString GetWorkFolder(int kind)
{
    // Kind 1 gives Work/Structure, kind 2 Work/Acoustic and any other value plain Work.
    QString folder = GetProjectFolder() + QStringLiteral("/Work");
    if (kind == 1)
        folder += QStringLiteral("/Structure");
    else if (kind == 2)
        folder += QStringLiteral("/Acoustic");
    // The message has been shown by then, so the exception carries no text; callers never receive
    // a folder that could not be created.
    if (!MakeSureFolder(folder, true))
        throw CHarloUserException();
    return folder;
}

QString MakeProjectFilePath(const QString& path, int kind, int workKind)
{
    // Kinds 0 and 2 use the project folder and ignore workKind. Other kinds go through
    // GetWorkFolder, so merely asking for a path can create a folder or throw.
    const QString folder = (kind == 0 || kind == 2) ? GetProjectFolder() : GetWorkFolder(workKind);
    return folder + QLatin1Char('/') + FileNameOf(path);
}

bool CopyIntoProjectFolder(QString& path, int kind)
{
    const QString target = MakeProjectFilePath(QStringLiteral("[HLO]") + FileNameOf(path), kind, 0);
    const QFileInfo source(path);
    // Copying a file onto itself would first remove it.
    bool ok = source.exists() && source.canonicalFilePath() == QFileInfo(target).canonicalFilePath();
    // The copy replaces the target in one rename: at no moment is there no target, or half of one.
    if (!ok && source.isFile())
        ok = CAtomicFile::Copy(path, target).isEmpty();
    if (!ok) {
        HarloUser().ShowMessage(
            QStringLiteral("Failed to copy a file \n\nFrom:[%1]\nTo:[%2]").arg(path, target));
        return false;
    }
    // The caller's path is redirected to the copy only after success; on failure it keeps its old
    // value.
    path = target;
    return true;
}

QString GetModuleFolder()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return dir + QLatin1Char('/');
}

QString GetQuillProjectPath(const CHarloModelData* model)
{
    if (!model)
        return QString();
    const QString file = model->GetQuillProjectFile();
    if (file.isEmpty())
        return QString();
    // Only the file name of the stored path is used, so the project is looked for beside the
    // current document even if it was linked from another folder.
    return MakeProjectFilePath(file, 0, 0);
}

QString InsertFileSuffix(const QString& path, const QString& suffix)
{
    const qsizetype start = FileNameStart(path);
    // The folder part keeps its trailing separator and its style: "C:\d\a.bin" with suffix "2"
    // becomes "C:\d\a(2).bin".
    const QString folder = path.left(start);
    QString name = path.mid(start);
    QString ext;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        ext = name.mid(dot);
        name.truncate(dot);
    }
    return folder + name + QLatin1Char('(') + suffix + QLatin1Char(')') + ext;
}

// ---------------------------------------------------------------- texts

QString LoadSeatName(int seatCode)
{
    switch (seatCode) {
    case 0: return QStringLiteral("All Seats");
    case 1: return QStringLiteral("Front Seat");
    case 2: return QStringLiteral("Rear Seat");
    case 3: return QStringLiteral("Driver's Seat");
    case 4: return QStringLiteral("Passenger's Seat");
    default: return QStringLiteral("N/A");
    }
}

QString GetSeatName(const CRevoProject& link)
{
    const int code = link.GetSeatCode();
    // This range must match the cases of LoadSeatName; a code outside it shows the link's own text
    // instead of "N/A".
    if (code >= 0 && code <= 4)
        return LoadSeatName(code);
    return link.GetSeatText();
}

bool IsCavityName(const QString& name)
{
    // The mark may stand anywhere in the name, and upper case is required.
    return name.contains(QStringLiteral("-C"));
}

bool SplitBracketName(const QString& text, QString& tag, QString& rest)
{
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = text.indexOf(QLatin1Char(']'), 1);
    if (close < 0)
        return false;
    // "[12]Door" has its bracket at 3, giving tag "12" and rest "Door". When the function returns
    // false, both outputs are left untouched.
    tag = text.mid(1, close - 1);
    rest = text.mid(close + 1);
    return true;
}

void StripBracketTag(QString& text)
{
    if (!text.startsWith(QLatin1Char('[')))
        return;
    const qsizetype close = text.indexOf(QLatin1Char(']'), 1);
    // Only the first tag goes, so "[A][B]x" becomes "[B]x"; text with an unclosed bracket stays as
    // it is.
    if (close >= 0)
        text.remove(0, close + 1);
}

bool SplitAngleName(const QString& text, QString& name, QString& inner)
{
    if (!text.endsWith(QLatin1Char('>')))
        return false;
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    if (open < 0)
        return false;
    name = text.left(open);
    // The 2 takes off the opening and the final bracket: "Door<Left>" has size 10 and open 4, so 4
    // characters, "Left", remain. As the first "<" is used, nested brackets stay inside inner.
    inner = text.mid(open + 1, text.size() - open - 2);
    return true;
}

bool HasAngleBrackets(const QString& text)
{
    // A looser test than SplitAngleName: the brackets may stand anywhere and in any order.
    return text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>'));
}

int CountFields(const QString& text, QChar separator)
{
    int count = 0;
    bool inField = false;
    for (QChar c : text) {
        // Counts runs of other characters, so repeated, leading or trailing separators add
        // nothing: "a,,b" has 2.
        if (c == separator) {
            inField = false;
        } else if (!inField) {
            inField = true;
            ++count;
        }
    }
    return count;
}

QString GetField(const QString& text, QChar separator, int index)
{
    if (index < 0)
        return QString();
    // Empty fields keep their position here: in "a,,b" index 1 is empty and "b" is index 2. An
    // index past the end gives an empty text.
    const QStringList fields = text.split(separator, Qt::KeepEmptyParts);
    return index < fields.size() ? fields[index] : QString();
}

QString JoinWithSeparator(const QString& first, const QString& second, QChar separator)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + separator + second;
}

int GetEditDistance(const QString& a, const QString& b)
{
    // The distance is counted in UTF-8 bytes, not characters, so replacing "e" by "é" costs 2.
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    std::vector<int> row(size_t(y.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        // One row of the table is enough: diagonal saves the previous row's left neighbour before
        // it is overwritten. For "ab" against "b" the row goes from 0,1 to 1,1 and then 2,1, so
        // the distance is 1.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

// ---------------------------------------------------------------- keyed standard data

int GetStdIntData(const IZoStdDataAccessor* accessor, int key, int def)
{
    // A null accessor reads as the default and swallows writes, here and in the other typed pairs,
    // so callers may pass an absent owner.
    return accessor ? accessor->GetZoStdDataList().GetInt(key, def) : def;
}

void SetStdIntData(int value, IZoStdDataAccessor* accessor, int key)
{
    if (accessor)
        accessor->GetZoStdDataList().SetInt(key, value);
}

double GetStdDoubleData(const IZoStdDataAccessor* accessor, int key, double def)
{
    return accessor ? accessor->GetZoStdDataList().GetDouble(key, def) : def;
}

void SetStdDoubleData(double value, IZoStdDataAccessor* accessor, int key)
{
    if (accessor)
        accessor->GetZoStdDataList().SetDouble(key, value);
}

QString GetStdStringData(const IZoStdDataAccessor* accessor, int key, const QString& def)
{
    return accessor ? accessor->GetZoStdDataList().GetString(key, def) : def;
}

void SetStdStringData(const QString& value, IZoStdDataAccessor* accessor, int key)
{
    if (accessor)
        accessor->GetZoStdDataList().SetString(key, value);
}

void RemoveStdData(IZoStdDataAccessor* accessor, int key)
{
    if (!accessor)
        return;
    CZoStdDataList& list = accessor->GetZoStdDataList();
    // Deleting the entry, rather than storing a neutral value, makes later reads fall back to the
    // default their caller passes.
    const int at = list.Find(key);
    if (at >= 0)
        list.DeleteAt(at);
}

// ---------------------------------------------------------------- archive forms

int ReadHarloCount(CArchive& ar, size_t minBytesPerItem, const char* what)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        ar.Fail(QStringLiteral("negative count %1 of %2").arg(count).arg(QLatin1String(what)));
    // Tests the count before anything is allocated for it. The product is formed in 64 bits so
    // that it can't wrap, and a minimum of 0 is raised to 1. With 100 bytes left and 4 per item,
    // 25 passes and 26 is refused.
    if (uint64_t(count) * std::max<size_t>(minBytesPerItem, 1) > ar.Remaining()
        || uint64_t(count) > CArchive::kMaxCount) {
        ar.Fail(QStringLiteral("count %1 of %2 exceeds the data left").arg(count).arg(QLatin1String(what)));
    }
    return count;
}

void SerializeIntArray(CArchive& ar, CZoArray<int>& array)
{
    if (ar.IsStoring()) {
        ar << int32_t(array.GetSize());
        for (int v : array)
            ar << int32_t(v);
        return;
    }
    const int n = ReadHarloCount(ar, 4, "an int array");
    // Filled apart from the target, which therefore keeps its old content if reading is broken off
    // by an exception.
    CZoArray<int> values;
    values.SetSize(n);
    for (int i = 0; i < n; ++i) {
        int32_t v = 0;
        ar >> v;
        values[i] = v;
    }
    array = std::move(values);
}

namespace {

// Each record list is read into a fresh list and swapped in only when complete.
template <class T, class Fn>
void SerializeRecordList(CArchive& ar, CZoPtrArray<T>& list, size_t minBytes, const char* what, Fn&& record)
{
    if (ar.IsStoring()) {
        ar << int32_t(list.GetSize());
        for (int i = 0; i < list.GetSize(); ++i)
            record(*list.GetAt(i));
        return;
    }
    const int n = ReadHarloCount(ar, minBytes, what);
    CZoPtrArray<T> read;
    for (int i = 0; i < n; ++i) {
        auto* item = new T;
        // Added before its fields are read, so the list already owns the item if reading throws
        // halfway.
        read.Add(item);
        record(*item);
    }
    list = std::move(read);
}

void SerializeInt(CArchive& ar, int& v)
{
    if (ar.IsStoring()) {
        // The fixed 32-bit type keeps the stored width at 4 bytes whatever the platform's int is.
        ar << int32_t(v);
    } else {
        int32_t x = 0;
        ar >> x;
        v = x;
    }
}

void SerializeText(CArchive& ar, QString& s)
{
    if (ar.IsStoring())
        ar << s;
    else
        ar >> s;
}

void SerializeReal(CArchive& ar, double& v)
{
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

} // namespace

void SerializeEtlPartsList(CArchive& ar, TagEtlPartsList& list)
{
    // The callback's order is the file layout for both directions. The minimum counts 1 byte for
    // each empty text and 4 for each empty array's count: 2 + 16 = 18. Setting it too high would
    // refuse valid files, so adjust it with the fields.
    SerializeRecordList(ar, list, 2 + 16, "ETL part records", [&ar](TAG_ETLPARTS& r) {
        SerializeText(ar, r.strText1);
        SerializeText(ar, r.strText2);
        for (CZoArray<int>& a : r.arrays)
            SerializeIntArray(ar, a);
    });
}

void SerializePartsGroupList(CArchive& ar, TagPartsGroupList& list)
{
    // At least 22 bytes: source flag 4, two texts 2, index 4 and three array counts 12.
    SerializeRecordList(ar, list, 4 + 2 + 4 + 12, "parts groups", [&ar](TAG_PARTSGROUP& r) {
        SerializeInt(ar, r.nSourceFlag);
        SerializeText(ar, r.strNumber);
        SerializeText(ar, r.strName);
        SerializeInt(ar, r.nIndex);
        SerializeIntArray(ar, r.plates);
        SerializeIntArray(ar, r.cavities1);
        SerializeIntArray(ar, r.cavities2);
    });
}

void SerializeSystemCavityFaces(CArchive& ar, TagCavityFaceList& list)
{
    SerializeRecordList(ar, list, 12, "cavity faces", [&ar](TAG_CAVITYFACE& r) {
        SerializeInt(ar, r.nFaceIndex);
        SerializeInt(ar, r.nCavity1);
        SerializeInt(ar, r.nCavity2);
        // The flag isn't stored in this form, so loading sets it to 0 explicitly.
        if (ar.IsLoading())
            r.nFlag = 0;
    });
}

void SerializeCavityFaces(CArchive& ar, TagCavityFaceList& list, bool withFlag)
{
    // The record is 16 bytes with the flag and 12 without. Nothing in the data tells which, so the
    // caller must pass the same withFlag that was used when storing.
    SerializeRecordList(ar, list, withFlag ? 16 : 12, "cavity faces", [&ar, withFlag](TAG_CAVITYFACE& r) {
        SerializeInt(ar, r.nFaceIndex);
        SerializeInt(ar, r.nCavity1);
        SerializeInt(ar, r.nCavity2);
        if (withFlag)
            SerializeInt(ar, r.nFlag);
        else if (ar.IsLoading())
            r.nFlag = 0;
    });
}

void SerializeSubsystemList(CArchive& ar, TagSubsystemList& list)
{
    // The 1 is the shortest possible name and the 16 the two reals, 29 bytes in all.
    SerializeRecordList(ar, list, 4 + 4 + 1 + 4 + 16, "subsystems", [&ar](TAG_SUBSYSTEM& r) {
        SerializeInt(ar, r.nReserved);
        SerializeInt(ar, r.nInput);
        SerializeText(ar, r.strName);
        SerializeInt(ar, r.nTableIndex);
        SerializeReal(ar, r.dMassOrVolume);
        SerializeReal(ar, r.dArea);
    });
}

void SerializePartRefAreaList(CArchive& ar, TagPartRefAreaList& list)
{
    SerializeRecordList(ar, list, 2 + 4, "part reference areas", [&ar](TAG_PARTREFAREA& r) {
        SerializeText(ar, r.strPartName);
        SerializeText(ar, r.strText2);
        SerializeIntArray(ar, r.subsystems);
    });
}

void SerializeLevelMatrix(CArchive& ar, LevelMatrix& matrix)
{
    if (ar.IsStoring()) {
        const int n = matrix.GetSize();
        ar << int32_t(n);
        for (int r = 0; r < n; ++r) {
            // Writes a full square whatever the row lengths: a short row is filled up with -1,
            // "not calculated", and columns beyond n are dropped. The loader relies on exactly n x
            // n values following the size, 36 bytes for n = 3.
            for (int c = 0; c < n; ++c)
                ar << int32_t(c < matrix[r].GetSize() ? matrix[r][c] : -1);
        }
        return;
    }
    int32_t n = 0;
    ar >> n;
    // n x n computed in 64 bits, so a hostile n cannot wrap around the check.
    if (n < 0 || uint64_t(n) * uint64_t(n) * 4 > ar.Remaining())
        ar.Fail(QStringLiteral("level matrix of size %1 exceeds the data left").arg(n));
    LevelMatrix read;
    read.SetSize(n);
    for (int r = 0; r < n; ++r) {
        read[r].SetSize(n);
        for (int c = 0; c < n; ++c) {
            int32_t v = 0;
            ar >> v;
            read[r][c] = v;
        }
    }
    matrix = std::move(read);
}

// ---------------------------------------------------------------- models and SYSTEMs

CHarloSystem* FindModelSystem(int model, const QString& commonName, bool lr, int kind)
{
    const CHarloProject* project = GetCurrentHarloProject();
    if (!project)
        return nullptr;
    const CHarloSystemGroup* group = project->GetSystemGroup(kind, model);
    if (!group)
        return nullptr;
    QString name;
    if (lr) {
        // Combined left/right SYSTEMs bypass the name mapping: "Dash" is looked up as "Dash-LR".
        name = commonName + QStringLiteral("-LR");
    } else if (!project->MapName(name, model, IsStructuralKind(kind) ? 5 : 0, commonName)) {
        return nullptr;
    }
    return group->FindSystem(name);
}

CHarloSystem* FindModelSystemMapped(const QString& commonName, int model, int kind)
{
    const CHarloProject* project = GetCurrentHarloProject();
    if (!project)
        return nullptr;
    QString mapped;
    const bool canMap = project->MapName(mapped, model, IsStructuralKind(kind) ? 5 : 0, commonName);
    // Only the success of the mapping is used here; FindModelSystem maps again for the name
    // itself. A common name with no mapping is thus tried as its "-LR" form.
    return FindModelSystem(model, commonName, !canMap, kind);
}

bool IsModelSystemOnTarget(const QString& commonName, int model)
{
    const CHarloProject* project = GetCurrentHarloProject();
    if (!project)
        return false;
    const CHarloModelData* data = project->GetModel(model);
    const CHarloSystemGroup* group = project->GetSystemGroup(kHarloKindAcoustic, model);
    QString name;
    // Mapping list 0 goes with the acoustic group fetched above; the structural side uses 5.
    if (!data || !group || !project->MapName(name, model, 0, commonName))
        return false;
    // The index counts SYSTEMs only, as IsSystemIndexOnTarget expects.
    for (int i = 0; i < group->GetSystemCount(); ++i) {
        if (group->GetSystem(i)->GetName() == name)
            return data->IsSystemIndexOnTarget(i, kHarloKindAcoustic);
    }
    return false;
}

bool HasModelProjectData(int model)
{
    const CHarloProject* project = GetCurrentHarloProject();
    const CHarloModelData* data = project ? project->GetModel(model) : nullptr;
    const CRevoProject* link = data ? data->GetLink() : nullptr;
    // Both are required: a linked project file and at least one input power file. A missing
    // project, model or link ends as false through the null checks above.
    return link && !link->GetProjectFile().isEmpty() && link->GetInputPowerFileCount() > 0;
}

TAG_CAVITYFACE* FindCavityFace(int key, const TagCavityFaceList& list)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        // The key is the plate's position in subsystem list 1, not a position in this list. The
        // first match wins, and the returned record still belongs to the list, so don't delete it.
        if (list.GetAt(i)->nFaceIndex == key)
            return list.GetAt(i);
    }
    return nullptr;
}

int FindSubsystemIndex(const QString& name, const TagSubsystemList& list)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        // The comparison is exact, including case, and the first of equal names wins.
        if (list.GetAt(i)->strName == name)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- numbers

int FindNearestBand(double frequency, const COctaveManager* bands)
{
    if (!bands)
        return -1;
    // Looks for the pair of neighbouring bands enclosing the frequency, so fewer than two bands,
    // or a value outside their range, gives -1.
    for (int i = 0; i + 1 < bands->GetFreqCount(); ++i) {
        const double lo = bands->GetFreq(i);
        const double hi = bands->GetFreq(i + 1);
        if (frequency >= lo && frequency <= hi)
            return (frequency - lo < hi - frequency) ? i : i + 1;
    }
    return -1;
}

bool IsBelowAll(double value, const CZoArray<double>& array)
{
    for (double v : array) {
        // Written as a negated "less than" so that NaN on either side fails, as does an equal
        // value. An empty array gives true.
        if (!(value < v))
            return false;
    }
    return true;
}

double CalcPanelResponse(double a, double b, double c, double d, double e)
{
    // The constants are kept as the original wrote them, so results match it to the last digit.
    const double omega = 6.28318530717959 * a;
    const double k0 = omega / 343;
    const double kb = std::pow(c / d, 0.25) * std::sqrt(omega);
    // kb grows with the root of the frequency and k0 with the frequency itself, so L falls as 1/a:
    // doubling a halves L and quarters M.
    const double L = (kb / k0) * (kb / k0);
    const double M = L * L;
    // At L = 1 the squared (L - 1) factor vanishes, and only the first term under the root keeps
    // t1 finite.
    const double t1 = 1.0
        / std::sqrt(4 * 3.14159265358979 * M * M * M / std::sqrt(kb * e)
                    + (L - 1) * (L - 1) * (3.14159265358979 * M + 1) * (3.14159265358979 * M + 1));
    const double t2 = 2 * (2 * k0 * k0 * e / 3.14159265358979 / b / (kb * kb * kb))
        / (3.14159265358979 * 0.5 / L + 1);
    // With a = 0, both wave numbers are 0 and kb / k0 is NaN, which carries through to this line
    // and is turned into 0 below.
    const double result = (t1 + t2) * 1.21 * 343 / omega / c;
    // A zero frequency, mass or stiffness has no response; never hand on inf or NaN.
    return std::isfinite(result) ? result : 0.0;
}
