/*
 * Lists what a script may read from each of two programs, checks members against the
 * documentation's tables, and compares two saved files. An Object is reached from its parent
 * through a member, and a Read names the key of the object it is made on, so a read is resolved by
 * following parents up to "app". DeclaredKind() finds the text that documents a member's kind, and
 * IsRead() and WritesWhen() interpret that text. FirstChange() tells where two saves differ,
 * leaving out the time of saving.
 */
#include "CCampaignReads.h"

#include "SeaDocTable.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

using Object = CCampaignReads::Object;
using Read = CCampaignReads::Read;

// Names for the flag that tells a property get from a method call; IsRead() takes the same flag to
// choose the wording it expects.
constexpr bool kGet = true;
constexpr bool kMethod = false;

// Arguments whose value depends on the model. The tables store these strings unchanged, beside
// literal arguments such as 0 or 2.
const QString kPlate = QStringLiteral("$plate");
const QString kCavity = QStringLiteral("$cavity");
const QString kSource = QStringLiteral("$source");
const QString kModel = QStringLiteral("$model");
const QString kSystem = QStringLiteral("$system");

// Each parent stands before its children, so going through the list in order never meets an object
// whose parent is still to come. For example "face" is reached as app, doc, model, database,
// trims, and then TrimFace with argument 0.
std::vector<Object> RevoObjects()
{
    // Marks the object as fetched by a property get. The application has neither parent nor member
    // and is therefore written out in full below.
    const auto o = [](const char* key, const char* cls, const char* parent, const char* member, QVariantList args = {}) {
        return Object{QString::fromLatin1(key), QString::fromLatin1(cls), QString::fromLatin1(parent),
                      QString::fromLatin1(member), kGet, std::move(args)};
    };
    return {
        {QStringLiteral("app"), QStringLiteral("Revo.Application"), {}, {}, kGet, {}},
        o("doc", "Revo.Document", "app", "ProjectFile"),
        o("model", "Revo.ModelProject", "doc", "ModelProject", {kModel}),
        o("asea", "CASEAModelData", "model", "ASEAData"),
        o("hsea", "CHSEAModelData", "model", "HSEAData"),
        o("history", "Revo.ProjectHistory", "model", "ProjectHistory"),
        o("subsystems", "Revo.SubsystemTable", "model", "Subsystems"),
        o("database", "Revo.TrimDatabase", "model", "TrimDatabase"),
        o("trims", "Revo.Trims", "database", "Trims", {kPlate}),
        o("face", "Revo.TrimFace", "trims", "TrimFace", {0}),
        o("trim", "Revo.Trim", "face", "Trim", {0}),
        o("layer", "Revo.TrimLayer", "trim", "Layer", {0}),
        // A result of the model: its position among the model's children looked up at the run.
        o("result", "Revo.ResultData", "model", "Child", {QStringLiteral("$result")}),
    };
}

// The object key of a read has to be one of RevoObjects(), and its flag has to agree with the
// documented kind, or IsRead() refuses it.
std::vector<Read> RevoReads()
{
    const auto r = [](const char* object, const char* member, bool get, QVariantList args = {}) {
        return Read{QString::fromLatin1(object), QString::fromLatin1(member), get, std::move(args)};
    };
    // A get can take arguments too: Item with {0} reads an indexed property, while Count beside it
    // takes none.
    return {
        r("app", "ProjectFile", kGet), r("app", "IsVisible", kGet), r("app", "Version", kGet),
        r("app", "GetHwnd", kMethod), r("app", "GetProcessID", kMethod),
        r("doc", "FilePathName", kGet), r("doc", "AppVersion", kGet), r("doc", "ModelProjectCount", kGet),
        r("doc", "BaseModelProject", kGet), r("doc", "InputSubsystemTable", kGet),
        r("doc", "IsInputSubsystem", kMethod, {kSource}), r("doc", "GetDefaultTargetSubsystem", kMethod, {kModel}),
        r("doc", "ModelFileType", kGet, {kModel}), r("doc", "ForceDefaultAirgap", kGet),
        r("doc", "CavityTDlfLeftoverData", kGet), r("doc", "InitialCavityIDlfData", kGet),
        r("doc", "ResultMenuCount", kGet), r("doc", "GetCameraInfo", kMethod), r("doc", "OrthoCameraWidth", kGet),
        r("model", "Name", kGet), r("model", "ID", kGet), r("model", "ChildCount", kGet), r("model", "GetChildIDs", kMethod),
        r("model", "ModelData", kGet), r("model", "CalculationVersion", kGet),
        r("model", "GetSubsystemType", kMethod, {kPlate}), r("model", "GetPlateMass", kMethod, {kPlate}),
        r("model", "GetPlateArea", kMethod, {kPlate}), r("model", "GetCavityVolume", kMethod, {kCavity}),
        r("model", "GetCavitySurfaceArea", kMethod, {kCavity}),
        r("model", "GetPlatesConnectingWithCavity2", kMethod, {kSource, kCavity}),
        r("model", "GetPlatesConnectingWithCavity1", kMethod, {kCavity}), r("model", "GetTrimOutline", kMethod),
        r("asea", "AllowNegativeSEAParams", kGet), r("asea", "CavityIDlfData", kGet, {kCavity}),
        r("asea", "GetPlateDensity", kMethod, {kPlate}), r("asea", "GetPlateMass", kMethod, {kPlate}),
        r("asea", "GetCavityVolume", kMethod, {kCavity}), r("asea", "GetCavityDensity", kMethod, {kCavity}),
        r("asea", "GetPlateThickness", kMethod, {kPlate}), r("asea", "GetPlateYoungsModulus2", kMethod, {kPlate}),
        r("asea", "GetPlateXSectionName", kMethod, {kPlate}), r("asea", "GetPlatePoissonsRatio", kMethod, {kPlate}),
        r("asea", "EtaMatrixData", kGet), r("asea", "ModalDensityData", kGet),
        r("asea", "GetClf", kMethod, {0, 1, 2}), r("asea", "GetClfArray", kMethod, {0, 1}),
        r("asea", "GetIDlfArray", kMethod, {0}), r("asea", "GetTDlf", kMethod, {0, 2}),
        r("asea", "GetModalDensityArray", kMethod, {0}), r("asea", "GetWaveNumber", kMethod, {0, 2}),
        r("asea", "GetModalDensityData", kMethod), r("asea", "GetTDlfArrays", kMethod),
        r("asea", "GetFreqCount", kMethod), r("asea", "GetFreq", kMethod, {2}), r("asea", "GetFreqInfo", kMethod),
        r("asea", "SubsystemTable", kGet),
        r("hsea", "GlobalClfData", kGet), r("hsea", "ExpTDlfData", kGet), r("hsea", "GetExpTDlfArrays", kMethod),
        r("hsea", "GetExpErArray", kMethod, {kSource, kCavity}),
        r("history", "PathName", kGet), r("history", "ModifiedDate", kGet), r("history", "AppName", kGet),
        r("history", "RevoModelName", kGet),
        r("subsystems", "Count", kGet), r("subsystems", "Item", kGet, {0}), r("subsystems", "GetIndex", kMethod, {kPlate}),
        r("database", "PartsGroupCount", kGet), r("database", "PartsGroupName", kGet, {0}),
        r("database", "GetTrimOutline", kMethod),
        r("trims", "ShellArea", kGet), r("trims", "LeakCount", kGet), r("trims", "DampingLayerCount", kGet),
        r("face", "Cavity", kGet), r("face", "TrimCount", kGet), r("face", "GetTotalTrimArea", kMethod),
        r("trim", "LayerCount", kGet), r("trim", "AppliedArea", kGet), r("trim", "IL", kGet, {2}),
        r("layer", "TypeString", kGet), r("layer", "Thickness", kGet),
        r("result", "InputPower", kGet), r("result", "ModalEnergy", kGet), r("result", "IsSourceSubsystem", kMethod, {kSource}),
        r("result", "GetModalEnergy", kMethod, {kCavity, 2}), r("result", "UpdateFreqFlag", kGet, {2}),
        r("result", "GetModalEnergyData", kMethod), r("result", "CalcEnergy", kMethod, {kCavity, 2}),
        r("result", "CalcEnergyDB", kMethod, {kCavity, 2}), r("result", "CalcEnergyRatio", kMethod, {kSource, kCavity, 2}),
        r("result", "CalcSPLAt", kMethod, {kCavity, 2}), r("result", "CalcSPL", kMethod, {kCavity}),
        r("result", "CalcPowerContribution", kMethod, {kCavity}),
    };
}

// Written out in full because "etl" comes from a method call, which the helper in RevoObjects()
// cannot express. Its last argument is false, whereas the read of the same member in HarloReads()
// passes true.
std::vector<Object> HarloObjects()
{
    return {
        {QStringLiteral("app"), QStringLiteral("Harlo2.Application"), {}, {}, kGet, {}},
        {QStringLiteral("doc"), QStringLiteral("Harlo2.Document"), QStringLiteral("app"), QStringLiteral("ProjectFile"), kGet, {}},
        // A copy of an ETL that belongs to the script.
        {QStringLiteral("etl"), QStringLiteral("Harlo.Function"), QStringLiteral("doc"), QStringLiteral("L1EtlFuncData"), kMethod,
         {kSystem, kModel, 2, false}},
    };
}

std::vector<Read> HarloReads()
{
    const auto r = [](const char* object, const char* member, bool get, QVariantList args = {}) {
        return Read{QString::fromLatin1(object), QString::fromLatin1(member), get, std::move(args)};
    };
    // A member may appear more than once with other arguments, as EnabledSystemCount does with 2
    // and with 1, so a member's name alone does not identify a read.
    return {
        r("app", "ProjectFile", kGet), r("app", "IsVisible", kGet), r("app", "Version", kGet), r("app", "ClientHWnd", kGet),
        r("app", "ProjectFilePath", kGet), r("app", "GetHwnd", kMethod), r("app", "GetProcessID", kMethod),
        r("app", "CloseWindows", kMethod),
        r("doc", "FilePathName", kGet), r("doc", "AppVersion", kGet), r("doc", "EnabledSystemCount", kMethod, {2}),
        r("doc", "EnabledSystemCount", kMethod, {1}), r("doc", "EnabledSystemName", kMethod, {0, 2}),
        r("doc", "ModelDataCount", kGet), r("doc", "ModelDataName", kMethod, {kModel}), r("doc", "FreqCount", kGet),
        r("doc", "Freq", kGet, {2}), r("doc", "L1EtlFuncData", kMethod, {kSystem, kModel, 2, true}),
        r("doc", "L1EtlData", kMethod, {kSystem, kModel, 2, 2, false}), r("doc", "L2EtlFuncData", kMethod, {kSystem, kModel, 2, 2}),
        r("doc", "L2EtlData", kMethod, {kSystem, kModel, 2, 2, 1}), r("doc", "LastCalculationResult", kGet),
        r("etl", "Name", kGet), r("etl", "GetDataCount", kMethod), r("etl", "DataIndex", kGet, {2}),
        r("etl", "GetDataIndexArray", kMethod), r("etl", "GetValue", kMethod, {2}), r("etl", "GetValueArray", kMethod),
    };
}

/// A class's section of the member tables: its table lines, and the classes it continues in.
struct Section
{
    // Raw lines, so a table's header and separator lines are among them.
    QStringList rows;
    QStringList continues;
};

// Takes the first section headed with exactly this class name and stops at its end; a class
// without a section gives two empty lists.
Section SectionOf(const QString& doc, const QString& cls)
{
    Section section;
    const QStringList lines = doc.split(QLatin1Char('\n'));
    // Matches a heading of level three or four that holds nothing but a name in backticks.
    // Trailing white space is allowed, which also covers the carriage return left when a file with
    // CRLF line ends is split at the line feed.
    const QRegularExpression heading(QStringLiteral("^#{3,4} `([^`]+)`\\s*$"));
    bool inside = false;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = heading.match(line);
        if (m.hasMatch()) {
            // The next class heading ends the section even when it is one level deeper, so a
            // class's rows have to come before any other class heading.
            if (inside)
                break;
            inside = m.captured(1) == cls;
            continue;
        }
        if (!inside)
            continue;
        // Every name in backticks on this line is taken, in the order written, and that order
        // decides which class DeclaredKind() searches first.
        if (line.startsWith(QLatin1String("Then the members of "))) {
            const QRegularExpression named(QStringLiteral("`([^`]+)`"));
            for (auto it = named.globalMatch(line); it.hasNext();)
                section.continues << it.next().captured(1);
        } else if (line.startsWith(QLatin1Char('|'))) {
            section.rows << line;
        } else if (line.startsWith(QLatin1String("## ")) || line.startsWith(QLatin1String("<!-- end generated"))) {
            break;
        }
    }
    return section;
}

} // namespace

// Both tables are built on the first call, whichever program is asked for, and then live until the
// program ends, so references and pointers into them stay valid. Any name other than "revo" gets
// the second table.
const std::vector<Object>& CCampaignReads::ObjectsOf(const QString& program)
{
    static const std::vector<Object> revo = RevoObjects();
    static const std::vector<Object> harlo = HarloObjects();
    return program == QLatin1String("revo") ? revo : harlo;
}

// Keys have a meaning only within one program: "doc" is a Revo.Document in one table and a
// Harlo2.Document in the other. Use the same program name here and in ObjectOf().
const std::vector<Read>& CCampaignReads::ReadsOf(const QString& program)
{
    static const std::vector<Read> revo = RevoReads();
    static const std::vector<Read> harlo = HarloReads();
    return program == QLatin1String("revo") ? revo : harlo;
}

// The pointer leads into the static table and must not be deleted; it is null for an unknown key.
// Keys are compared with regard to case.
const CCampaignReads::Object* CCampaignReads::ObjectOf(const QString& program, const QString& key)
{
    for (const Object& object : ObjectsOf(program))
        if (object.key == key)
            return &object;
    return nullptr;
}

// Searches the class's own section before those it continues in, so the class's own entry for a
// member wins over an inherited one. A member found nowhere gives an empty string, for which
// IsRead() and WritesWhen() both return false.
QString CCampaignReads::DeclaredKind(const QString& doc, const QString& cls, const QString& member)
{
    QStringList pending = {cls};
    // Classes already searched are not remembered, so the limit of 16 sections is what ends the
    // search if two classes continue in each other.
    for (int visited = 0; !pending.isEmpty() && visited < 16; ++visited) {
        const Section section = SectionOf(doc, pending.takeFirst());
        for (const QString& row : section.rows) {
            const QStringList cells = sea_doc_table::SplitCells(row);
            // The name must match whole, backticks included, so Count does not find LayerCount.
            // The size test comes first because a shorter row has no third cell to return.
            if (cells.size() >= 3 && cells[1] == QLatin1Char('`') + member + QLatin1Char('`'))
                return cells[2];
        }
        // Putting the new classes in front makes the search depth first. If A continues in B and
        // C, and B in D, the order is A, B, D, C.
        pending = section.continues + pending;
    }
    return {};
}

// Only the start of the text is compared, so a method documented as reading but also writing under
// some condition still passes. WritesWhen() has to be asked separately to find those.
bool CCampaignReads::IsRead(const QString& kind, bool get)
{
    return get ? kind.startsWith(QLatin1String("get")) : kind.startsWith(QLatin1String("method, reads"));
}

bool CCampaignReads::WritesWhen(const QString& kind)
{
    return kind.contains(QLatin1String("writes when"));
}

// Returns the index of the first differing byte, or -1 when there is none. Index 0 is a real
// change, so compare the result with -1 rather than testing it for zero.
qsizetype CCampaignReads::FirstChange(const QString& program, const QByteArray& before, const QByteArray& after)
{
    // The model program writes each model project's history with the time of the save, an item
    // of its keyed data: type 2 (a long), schema 1, key 258, then the seconds as eight bytes.
    static const QByteArray kSaveTime = QByteArray::fromHex("02010002010000");
    constexpr qsizetype kTimeBytes = 8;
    // Tells whether the byte at this position belongs to a save time, by looking for the marker
    // shortly before it. For the other program it is always false, so there every difference
    // counts.
    auto stamped = [&](const QByteArray& bytes, qsizetype at) {
        if (program != QLatin1String("revo"))
            return false;
        // The marker is 7 bytes long and the time follows it directly, so it can start from 14 to
        // 7 bytes before the position. For position 20 that is 6 to 13: a marker at 6 has its time
        // in bytes 13 to 20. Below position 7 the upper bound is negative and the loop does not
        // run.
        for (qsizetype start = std::max<qsizetype>(0, at - kSaveTime.size() - kTimeBytes + 1); start <= at - kSaveTime.size(); ++start)
            if (bytes.mid(start, kSaveTime.size()) == kSaveTime)
                return true;
        return false;
    };
    const qsizetype common = std::min(before.size(), after.size());
    // A difference is passed over only if the byte lies in a save time in both files; a time in
    // one against other data in the other is a change.
    for (qsizetype i = 0; i < common; ++i)
        if (before[i] != after[i] && !(stamped(before, i) && stamped(after, i)))
            return i;
    // If one file is the beginning of the other, the change is reported where the shorter one
    // ends: 100 bytes against 104 with the same first 100 gives 100.
    return before.size() == after.size() ? -1 : common;
}
