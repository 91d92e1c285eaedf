/*
 * Converts the parts, SYSTEMs and input subsystems of one kind between the model, which links them
 * by list position, and tab-separated text, which links them by name. Write puts the stamp in
 * front of MakeText, and MakeText joins the section writers in the order Read expects. Read works
 * in three passes: it parses the lines into entries, checks their order, and only then changes the
 * model. Every refusal happens in the first two passes; in the last one, names that are not found
 * are skipped.
 */
#include "automation/CSystemDefFile.h"

#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "element/CZoTextFile.h"
#include "gfx/CGfxUtil.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <vector>

const QString CSystemDefFile::kFilter =
    QStringLiteral("Text file (*.txt; *.dat)|*.txt;*.dat|All files|*.*||");
const QString CSystemDefFile::kPartTag = QStringLiteral("#PART");
const QString CSystemDefFile::kSystemTag = QStringLiteral("#SYSTEM");
const QString CSystemDefFile::kInputTag = QStringLiteral("#EDIT INPUT SUBSYSTEM");
const QString CSystemDefFile::kEndTag = QStringLiteral("#END");

namespace {

constexpr QChar kTab = QLatin1Char('\t');

// Kind 1 is structural (plates, structural parts and SYSTEMs); every other kind acoustic.
int ListOf(int kind)
{
    return kind == 1 ? 1 : 2;
}

// Each name gets a tab in front of it, so plates A and B give "<TAB>A<TAB>B" and an empty list
// gives an empty string. The leading tab makes the line's first field empty, which Read relies on,
// and lets two results be joined without a separator.
QString NameLine(const CHarloModelData& model, int list, const CZoArray<int>& indexes)
{
    QString line;
    for (int i : indexes) {
        const TAG_SUBSYSTEM* s = model.GetSubsystemList(list).GetAt(i);
        if (s) // a stale index has no name to write
            line += kTab + s->strName;
    }
    return line;
}

// One recognised line (or "#PART" block) of a file, checked before anything is applied.
struct Entry {
    enum Kind { Part, System, Input } kind; // also the section order the writer keeps
    int line;             // of the tag, for messages
    // Field 0 is the tag itself. A part has its number in field 1 and its name in field 2; a
    // SYSTEM has its name in field 1 and its parts from field 2 on; an input has its name in field
    // 1.
    QStringList fields;   // the tag line's fields
    QStringList plates;   // Part: the plate line's fields after the first
    QStringList cavities; // Part: the cavity line's fields after the first
};

} // namespace

QString CSystemDefFile::ProposeFileName(const QString& modelName, int kind)
{
    const QString name = QStringLiteral("SystemDef[%1]_%2.txt")
                             .arg(modelName, kind == 1 ? QStringLiteral("St") : QStringLiteral("Ac"));
    return CGfxUtil::RemoveInvalidCharacters(name);
}

CZoArray<int> CSystemDefFile::CollectSystemParts(const CHarloModelData& model, int kind)
{
    CZoArray<int> parts;
    const CHarloSystemGroup* group = model.GetSystemGroup(kind);
    if (!group)
        return parts;
    // A part shared by several SYSTEMs is listed once, where it first occurs: SYSTEMs with panels
    // 4, 2 and 2, 7 give 4, 2, 7. Without the check its block would be written once per use.
    for (int s = 0; s < group->GetSystemCount(); ++s)
        for (int part : group->GetSystem(s)->GetPanels())
            if (parts.Find(part) < 0)
                parts.Add(part);
    return parts;
}

QString CSystemDefFile::WritePartBlocks(const CHarloModelData& model, int kind, const CZoArray<int>& parts)
{
    const TagPartsGroupList& list = model.GetPartsGroupList(ListOf(kind));
    QString text;
    for (int i : parts) {
        const TAG_PARTSGROUP* part = list.GetAt(i);
        // A position without a part is left out here and in WriteSystemLines alike, so no
        // "#SYSTEM" line names a part whose block was skipped.
        if (!part)
            continue;
        text += kPartTag + kTab + part->strNumber + kTab + part->strName + QLatin1Char('\n');
        // Both name lines are written even when they are empty, because Read takes the two lines
        // after "#PART" by position. Leaving out an empty plates line would turn the cavities into
        // plates.
        text += NameLine(model, 1, part->plates) + QLatin1Char('\n');
        text += NameLine(model, 2, part->cavities1) + NameLine(model, 2, part->cavities2) + QLatin1Char('\n');
    }
    return text;
}

QString CSystemDefFile::WriteSystemLines(const CHarloModelData& model, int kind)
{
    const CHarloSystemGroup* group = model.GetSystemGroup(kind);
    if (!group)
        return QString();
    const TagPartsGroupList& list = model.GetPartsGroupList(ListOf(kind));
    QString text;
    for (int s = 0; s < group->GetSystemCount(); ++s) {
        const CHarloSystem* system = group->GetSystem(s);
        text += kSystemTag + kTab + system->GetName();
        for (int i : system->GetPanels())
            if (const TAG_PARTSGROUP* part = list.GetAt(i))
                text += kTab + part->strName;
        text += QLatin1Char('\n');
    }
    return text;
}

QString CSystemDefFile::WriteInputSubsystemLines(const CHarloModelData& model, int kind)
{
    QString text;
    const TagSubsystemList& list = model.GetSubsystemList(ListOf(kind));
    // Any non-zero nInput counts as an input; Read sets the flag back as 1.
    for (int i = 0; i < list.GetSize(); ++i)
        if (list.GetAt(i)->nInput)
            text += kInputTag + kTab + list.GetAt(i)->strName + QLatin1Char('\n');
    return text;
}

QString CSystemDefFile::StampLine(const QDateTime& when, const QString& version)
{
    // The line begins with "#@", which matches none of the tags, so the parsing loop in Read
    // passes over it like a comment.
    return QStringLiteral("#@%1 Harlo %2 [SYSTEM Definition]\n")
        .arg(when.toString(QStringLiteral("yyyy/MM/dd HH:mm")), version);
}

QString CSystemDefFile::MakeText(const CHarloModelData& model, int kind)
{
    // The order is part of the format: Read refuses a SYSTEM that comes before the block of a part
    // it names, and parts or SYSTEMs that follow an input line.
    return WritePartBlocks(model, kind, CollectSystemParts(model, kind)) + WriteSystemLines(model, kind)
        + WriteInputSubsystemLines(model, kind) + kEndTag + QLatin1Char('\n');
}

bool CSystemDefFile::Write(const CHarloModelData& model, int kind, const QString& path, QString* error)
{
    // QSaveFile collects the text in a temporary file and replaces the target only on commit, so
    // every return before that leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString());
        return false;
    }
    CZoTextFile text(&file, path);
    // The stamp tells a reader that the program wrote the file, and so that it must be whole.
    const QString stamp = StampLine(QDateTime::currentDateTime(), CHarloDoc::GetProgramVersionText());
    // The commit is reached only when the whole text was accepted; after a failed WriteString the
    // file object is destroyed uncommitted and its temporary file is discarded.
    if (!text.WriteString(stamp + MakeText(model, kind)) || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool CSystemDefFile::Read(CHarloModelData& model, int kind, const QString& path, QString* error)
{
    // Stores the message when the caller passed a place for it and gives false, so that a refusal
    // is a single return statement.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open the file %1: %2").arg(path, file.errorString()));
    CZoTextFile text(&file, path);
    // The result is itself the message for a stamped file that is cut short; an empty one lets the
    // parsing go on.
    if (const QString cut = text.CheckStampedWhole(kEndTag); !cut.isEmpty())
        return fail(cut);

    // Read everything first: the model is changed only by a file that reads completely.
    std::vector<Entry> entries;
    QString line;
    auto failAt = [&](int lineNo, const QString& what) {
        return fail(QStringLiteral("%1, line %2: %3").arg(path).arg(lineNo).arg(what));
    };
    // Reads one of the two name lines of a part. When no line comes, HasError tells a read failure
    // from the end of the file, and the latter is reported at the last line that was read.
    auto nameLine = [&](const QString& partName, const char* what, QStringList& out) {
        const int before = text.GetLineNumber();
        if (!text.ReadString(line))
            return text.HasError() ? fail(text.GetError())
                                   : failAt(before, QStringLiteral("the %1 of part \"%2\" are missing")
                                                        .arg(QLatin1String(what), partName));
        // A "#" here is the next tag or a comment, so the block is short of a line. Taking it as
        // names would lose the tag.
        if (line.startsWith(QLatin1Char('#')) || line.contains(QChar(0)))
            return failAt(text.GetLineNumber(), QStringLiteral("the %1 of part \"%2\" expected")
                                                    .arg(QLatin1String(what), partName));
        // Drops what stands before the first tab: "<TAB>P1<TAB>P2" splits into an empty field, P1
        // and P2, and leaves the two names. An empty line gives no names, which is a valid part
        // without plates or cavities.
        out = line.split(kTab).mid(1);
        return true;
    };
    int endLine = 0;   // of "#END", which the writer puts last; a file may end without it
    int lastPart = -1; // the entry of the "#PART" block just read, until another tag
    while (text.ReadString(line)) {
        const int lineNo = text.GetLineNumber();
        if (line.contains(QChar(0)))
            return failAt(lineNo, QStringLiteral("not a line of text"));
        if (endLine) {
            if (line.trimmed().isEmpty())
                continue; // blank lines an editor left at the end
            return failAt(lineNo, QStringLiteral("text after the end line \"#END\" of line %1").arg(endLine));
        }
        const QStringList fields = line.split(kTab);
        const QString& tag = fields.first();
        if (tag == kPartTag) {
            // The number may be empty but the name may not, since SYSTEM lines and the lookup in
            // the model find a part by its name alone.
            if (fields.size() < 3 || fields[2].isEmpty())
                return failAt(lineNo, QStringLiteral("\"#PART\" needs a number and a name"));
            Entry e{Entry::Part, lineNo, fields, {}, {}};
            // The order of the two calls matters, as each one consumes the next line of the file.
            // The error text is already set when one of them fails.
            if (!nameLine(fields[2], "plates", e.plates) || !nameLine(fields[2], "cavities", e.cavities))
                return false;
            entries.push_back(std::move(e));
            lastPart = int(entries.size()) - 1;
        } else if (tag == kSystemTag) {
            lastPart = -1;
            entries.push_back({Entry::System, lineNo, fields, {}, {}});
        } else if (tag == kInputTag) {
            lastPart = -1;
            // The whole line is compared, not just the tag, so "#END" followed by other text does
            // not end the definition and is passed over.
            entries.push_back({Entry::Input, lineNo, fields, {}, {}});
        } else if (line == kEndTag) {
            // An empty first field means that the line starts with a tab, as name lines do. Lines
            // holding nothing but white space are let through.
            endLine = lineNo;
        } else if (tag.isEmpty() && !line.trimmed().isEmpty()) {
            // A line of names belongs to the two lines after "#PART": one more (a doubled plates
            // line) would be read as the cavities and shift the block.
            if (lastPart >= 0)
                return failAt(lineNo, QStringLiteral("a line of names after part \"%1\" of line %2, which has its "
                                                     "plates and cavities lines already")
                                          .arg(entries[size_t(lastPart)].fields[2])
                                          .arg(entries[size_t(lastPart)].line));
            return failAt(lineNo, QStringLiteral("a line of names outside a \"#PART\" block"));
        }
        // Any other line (a comment, an empty line) is passed over.
    }
    // The loop also stops when reading fails, so this check keeps the entries gathered up to that
    // point from being applied as if they were the whole file.
    if (text.HasError())
        return fail(text.GetError());
    if (entries.empty())
        return fail(QStringLiteral("%1: no SYSTEM definition found in the file.").arg(path));

    // A file that defines no SYSTEM would only delete the SYSTEMs of the kind.
    if (std::none_of(entries.begin(), entries.end(),
                     [](const Entry& e) { return e.kind == Entry::System && !e.fields.value(1).isEmpty(); }))
        return fail(QStringLiteral("%1: the file defines no SYSTEM; reading it would delete every SYSTEM of the kind.")
                        .arg(path));

    // Parts and SYSTEMs may alternate, but a SYSTEM finds only the parts whose blocks come before
    // it, and the input subsystems come last, as the writer keeps them.
    QHash<QString, int> partLines; // part name -> line of its first block
    for (const Entry& e : entries)
        if (e.kind == Entry::Part && !partLines.contains(e.fields[2]))
            partLines.insert(e.fields[2], e.line);
    bool inputs = false;
    for (const Entry& e : entries) {
        if (e.kind != Entry::Input && inputs)
            return failAt(e.line, e.kind == Entry::Part
                                      ? QStringLiteral("\"#PART\" after the input subsystems")
                                      : QStringLiteral("\"#SYSTEM\" after the input subsystems"));
        if (e.kind == Entry::Input)
            inputs = true;
        if (e.kind != Entry::System)
            continue;
        for (int f = 2; f < e.fields.size(); ++f) {
            const int partLine = partLines.value(e.fields[f], 0);
            if (partLine > e.line)
                return failAt(e.line, QStringLiteral("SYSTEM \"%1\" names part \"%2\", whose \"#PART\" block comes "
                                                     "after it, on line %3")
                                          .arg(e.fields.value(1), e.fields[f])
                                          .arg(partLine));
        }
    }

    // Apply.
    const int list = ListOf(kind);
    // Nothing below returns false, so a refused file cannot leave the model half changed.
    if (!model.GetSystemGroup(kind))
        model.EnsureSystemGroups();
    CHarloSystemGroup* group = model.GetSystemGroup(kind);
    // Runs from the last child to the first so that a deletion does not shift the children still
    // to be visited. Children that are not SYSTEM elements stay.
    for (int i = group->GetChildCount() - 1; i >= 0; --i)
        if (IsSystemElement(group->GetChild(i)))
            group->DeleteChild(i);

    TagPartsGroupList& parts = model.GetPartsGroupList(list);
    bool inputsCleared = false;
    // File order is kept, so a part is in the list before a SYSTEM that names it looks it up.
    for (const Entry& e : entries) {
        switch (e.kind) {
        case Entry::Part: {
            const QString& name = e.fields[2];
            int index = model.FindPartsGroupByName(name, list);
            if (index < 0) {
                auto* part = new TAG_PARTSGROUP;
                part->nSourceFlag = 1;
                // The number is used only for a new part; one found by name keeps the number it
                // has in the model.
                part->strNumber = e.fields[1];
                part->strName = name;
                index = parts.Add(part);
                part->nIndex = index;
            }
            TAG_PARTSGROUP* part = parts.GetAt(index);
            // The lists are replaced, not extended, so reading the same file twice does not double
            // the entries.
            part->plates.RemoveAll();
            for (const QString& plate : e.plates) {
                // Plates are looked up in list 1 and cavities in list 2 whatever the kind, just as
                // WritePartBlocks writes them.
                const int p = model.FindSubsystem(plate, 1);
                if (p >= 0)
                    part->plates.Add(p);
            }
            // The file has one line for the cavities of both sides, so both lists are emptied and
            // the names go into cavities1. Old entries left in cavities2 would otherwise mix with
            // the file's.
            part->cavities1.RemoveAll();
            part->cavities2.RemoveAll();
            for (const QString& cavity : e.cavities) {
                const int c = model.FindSubsystem(cavity, 2);
                if (c >= 0)
                    part->cavities1.Add(c);
            }
            break;
        }
        case Entry::System: {
            const QString name = e.fields.value(1);
            // A "#SYSTEM" line without a name is skipped; the earlier check made sure that at
            // least one line has a name.
            if (name.isEmpty())
                break;
            auto* system = dynamic_cast<CHarloSystem*>(group->AddSystem(name, kind));
            if (!system)
                break;
            for (int f = 2; f < e.fields.size(); ++f) {
                const int p = model.FindPartsGroupByName(e.fields[f], list);
                if (p >= 0)
                    system->AddPanel(p);
            }
            break;
        }
        case Entry::Input: {
            // The flags are cleared once, at the first input line. Clearing at each line would
            // keep only the last input, and clearing without any input line would wipe the model's
            // own choice.
            if (!inputsCleared) {
                model.SetInputFlags(list, 0);
                inputsCleared = true;
            }
            const int s = model.FindSubsystem(e.fields.value(1), list);
            if (s >= 0)
                model.GetSubsystemList(list).GetAt(s)->nInput = 1;
            break;
        }
        }
    }
    return true;
}
