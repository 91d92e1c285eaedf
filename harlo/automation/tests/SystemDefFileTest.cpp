// SYSTEM definition texts: the exact text written for a model, reading it back into the same
// or another model, and files that must leave the model as it was.
#include "automation/CSystemDefFile.h"

#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each call makes a new heap object that BareModel passes straight to a model list and that
// nothing here deletes. The input argument becomes nInput, the flag that InputFlags reads back and
// that an "#EDIT INPUT SUBSYSTEM" line stands for.
TAG_SUBSYSTEM* Subsystem(const char* name, int input)
{
    auto* s = new TAG_SUBSYSTEM;
    s->strName = QString::fromUtf8(name);
    s->nInput = input;
    return s;
}

// The three arrays hold positions, not names: plates index subsystem list 1 and both cavity arrays
// index list 2. With the plates of BareModel, {1, 3} means Floor and Door. nIndex and nSourceFlag
// are not set here, so the checks on them below concern parts that a read created.
TAG_PARTSGROUP* Part(const char* number, const char* name, CZoArray<int> plates, CZoArray<int> front,
                     CZoArray<int> back)
{
    auto* p = new TAG_PARTSGROUP;
    p->strNumber = QString::fromUtf8(number);
    p->strName = QString::fromUtf8(name);
    p->plates = plates;
    p->cavities1 = front;
    p->cavities2 = back;
    return p;
}

// Plates Roof, Floor, Dash, Door; cavities Cabin, Trunk, Engine; no parts, no SYSTEMs.
std::unique_ptr<CHarloModelData> BareModel()
{
    auto model = std::make_unique<CHarloModelData>(QStringLiteral("Car"), nullptr, true);
    // The order of these calls fixes the positions every expectation below relies on: Roof 0,
    // Floor 1, Dash 2, Door 3, and Cabin 0, Trunk 1, Engine 2. The flags start as 1,0,1,0 for
    // plates and 0,1,0 for cavities. Inserting a subsystem in between would shift the numbers in
    // nearly all tests.
    model->GetSubsystemList(1).Add(Subsystem("Roof", 1));
    model->GetSubsystemList(1).Add(Subsystem("Floor", 0));
    model->GetSubsystemList(1).Add(Subsystem("Dash", 1));
    model->GetSubsystemList(1).Add(Subsystem("Door", 0));
    model->GetSubsystemList(2).Add(Subsystem("Cabin", 0));
    model->GetSubsystemList(2).Add(Subsystem("Trunk", 1));
    model->GetSubsystemList(2).Add(Subsystem("Engine", 0));
    // AddDefSystem and SystemNames use the result of GetSystemGroup without a check, so the groups
    // have to be there before the model is handed out.
    model->EnsureSystemGroups();
    return model;
}

// Panels are positions in the model's part list of the same kind, so the parts must be listed in
// the order the numbers assume. Their order is kept and shows in the text: {1, 0} on the
// structural parts of DefinedModel writes FloorPart before RoofPart.
CHarloSystem* AddDefSystem(CHarloModelData& model, int kind, const char* name, CZoArray<int> panels)
{
    auto* s = dynamic_cast<CHarloSystem*>(model.GetSystemGroup(kind)->AddSystem(QString::fromUtf8(name), kind));
    for (int p : panels)
        s->AddPanel(p);
    return s;
}

// The bare model with structural parts and SYSTEMs, and one acoustic part and SYSTEM.
std::unique_ptr<CHarloModelData> DefinedModel()
{
    auto model = BareModel();
    TagPartsGroupList& st = model->GetPartsGroupList(1);
    // RoofPart has one front cavity (Cabin) and one back cavity (Trunk), so that the tests can see
    // both end up on a single line of the text.
    st.Add(Part("100", "RoofPart", {0}, {0}, {1}));
    st.Add(Part("200", "FloorPart", {1, 3}, {}, {}));
    st.Add(Part("300", "Unused", {2}, {}, {}));
    // S1 names the second part first, which makes the written part order differ from the list
    // order. S2 uses RoofPart again, which must not give a second block, and no SYSTEM uses part
    // 2, which must not be written at all.
    AddDefSystem(*model, 1, "S1", {1, 0});
    AddDefSystem(*model, 1, "S2", {0});
    // A part without plates but with two cavities: its block must still have a plates line, an
    // empty one, or Cabin and Engine would be taken for plates.
    model->GetPartsGroupList(2).Add(Part("900", "Seal", {}, {0, 2}, {}));
    AddDefSystem(*model, 2, "A1", {0});
    return model;
}

// Names come in group order, so comparing the list also checks the order in which a read created
// the SYSTEMs.
QStringList SystemNames(const CHarloModelData& model, int kind)
{
    QStringList out;
    const CHarloSystemGroup* g = model.GetSystemGroup(kind);
    for (int i = 0; i < g->GetSystemCount(); ++i)
        out.append(g->GetSystem(i)->GetName());
    return out;
}

// The second argument is a subsystem list, 1 for plates and 2 for cavities. The result is in list
// order: a bare model gives 1,0,1,0 for list 1.
QList<int> InputFlags(const CHarloModelData& model, int list)
{
    QList<int> out;
    for (int i = 0; i < model.GetSubsystemList(list).GetSize(); ++i)
        out.append(model.GetSubsystemList(list).GetAt(i)->nInput);
    return out;
}

// A file that cannot be opened gives the same empty array as an empty file. Callers notice it
// because they compare against text that is not empty.
QByteArray ReadDefFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The file as written, its stamp line checked and taken off.
QByteArray ReadUnstamped(const QString& path)
{
    // The stamp holds the time of writing, so it can only be matched by its form, while the rest
    // can be compared byte for byte. The check is an EXPECT because a gtest ASSERT cannot be used
    // in a function that returns a value. The text begins two bytes after the stamp, past its CR
    // and LF.
    const QByteArray bytes = ReadDefFile(path);
    const int end = bytes.indexOf("\r\n");
    const QString stamp = QString::fromUtf8(bytes.left(end));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#@\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d Harlo .* \\[SYSTEM Definition\\]$"))
                    .match(stamp)
                    .hasMatch())
        << stamp.toStdString();
    return bytes.mid(end + 2);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Opened without the Text flag, so CR, LF and NUL bytes reach the disk exactly as given. The
    // QFile closes when the function returns, which puts the bytes in place before the caller
    // reads the file. A failed ASSERT leaves only this helper, not the test that called it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text of the structural half of DefinedModel without its stamp. Parts stand in order of first
// use: S1 names FloorPart, then RoofPart. Each block has exactly two lines of names, plates and
// then cavities, so the empty third line is FloorPart's missing cavities. Several tests count on
// these eleven lines: parts in 1 to 6, SYSTEMs in 7 and 8, inputs in 9 and 10, the end line in 11.
const QByteArray kStructuralText = "#PART\t200\tFloorPart\r\n"
                                   "\tFloor\tDoor\r\n"
                                   "\r\n"
                                   "#PART\t100\tRoofPart\r\n"
                                   "\tRoof\r\n"
                                   "\tCabin\tTrunk\r\n"
                                   "#SYSTEM\tS1\tFloorPart\tRoofPart\r\n"
                                   "#SYSTEM\tS2\tRoofPart\r\n"
                                   "#EDIT INPUT SUBSYSTEM\tRoof\r\n"
                                   "#EDIT INPUT SUBSYSTEM\tDash\r\n"
                                   "#END\r\n";

// gtest builds a new fixture for every test, so each has its own folder, removed with the fixture.
// Tests may therefore reuse names such as "cut.txt" without seeing each other's files.
class SystemDefFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir m_dir;
};

TEST_F(SystemDefFileTest, ProposedNamesCarryTheModelAndKind)
{
    // Kind 1 gives the "_St" ending; 2 and also 0 give "_Ac". Characters a file name cannot carry
    // are dropped, not replaced: "a/b:c*?" becomes "abc".
    const struct {
        const char* model;
        int kind;
        const char* name;
    } cases[] = {{"Car A", 1, "SystemDef[Car A]_St.txt"},
                 {"Car A", 2, "SystemDef[Car A]_Ac.txt"},
                 {"Car A", 0, "SystemDef[Car A]_Ac.txt"},
                 {"a/b:c*?", 1, "SystemDef[abc]_St.txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSystemDefFile::ProposeFileName(QString::fromUtf8(c.model), c.kind), QString::fromUtf8(c.name));
}

TEST_F(SystemDefFileTest, WritesEachUsedPartOnceThenSystemsThenInputs)
{
    auto model = DefinedModel();
    QString error;
    ASSERT_TRUE(CSystemDefFile::Write(*model, 1, Path("st.txt"), &error)) << qPrintable(error);
    EXPECT_EQ(ReadUnstamped(Path("st.txt")), kStructuralText);

    // The same model written as kind 2 must hold nothing structural: no RoofPart, no S1, and as
    // input only Trunk, since Roof and Dash are plates.
    ASSERT_TRUE(CSystemDefFile::Write(*model, 2, Path("ac.txt"), &error));
    EXPECT_EQ(ReadUnstamped(Path("ac.txt")), QByteArray("#PART\t900\tSeal\r\n"
                                                  "\r\n"
                                                  "\tCabin\tEngine\r\n"
                                                  "#SYSTEM\tA1\tSeal\r\n"
                                                  "#EDIT INPUT SUBSYSTEM\tTrunk\r\n"
                                                  "#END\r\n"));
}

TEST_F(SystemDefFileTest, ReadingIntoABareModelRebuildsPartsSystemsAndInputs)
{
    WriteFile(Path("st.txt"), kStructuralText);
    auto model = BareModel();
    // The bare model already has the flags 1,0,1,0 that the text asks for. Setting every plate
    // first makes the later check prove that the read clears Floor and Door as well as setting
    // Roof and Dash.
    model->SetInputFlags(1, 1);
    QString error;
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("st.txt"), &error)) << qPrintable(error);

    const TagPartsGroupList& parts = model->GetPartsGroupList(1);
    ASSERT_EQ(parts.GetSize(), 2);
    // New parts are added in file order, so FloorPart is now at 0, though it was at 1 in the model
    // the text came from.
    const TAG_PARTSGROUP* floor = parts.GetAt(0);
    EXPECT_EQ(floor->strName, QStringLiteral("FloorPart"));
    EXPECT_EQ(floor->strNumber, QStringLiteral("200"));
    EXPECT_EQ(floor->nSourceFlag, 1);
    EXPECT_EQ(floor->nIndex, 0);
    EXPECT_EQ(floor->plates, (CZoArray<int>{1, 3}));
    const TAG_PARTSGROUP* roof = parts.GetAt(1);
    EXPECT_EQ(roof->nIndex, 1);
    // Front and back cavities come back as front cavities.
    EXPECT_EQ(roof->cavities1, (CZoArray<int>{0, 1}));
    EXPECT_TRUE(roof->cavities2.IsEmpty());

    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S1", "S2"}));
    // The line of S1 names FloorPart and then RoofPart. With the new positions that is {0, 1},
    // where DefinedModel had {1, 0}: panels are found by part name, and positions do not survive
    // the trip.
    EXPECT_EQ(model->GetSystemGroup(1)->GetSystem(0)->GetPanels(), (CZoArray<int>{0, 1}));
    EXPECT_TRUE(model->GetSystemGroup(1)->GetSystem(0)->IsStructural());
    EXPECT_EQ(InputFlags(*model, 1), (QList<int>{1, 0, 1, 0}));
    EXPECT_EQ(InputFlags(*model, 2), (QList<int>{0, 1, 0})); // the other kind is untouched

    // Written again, the model gives the same text.
    ASSERT_TRUE(CSystemDefFile::Write(*model, 1, Path("again.txt"), &error));
    // This holds although the back cavities became front ones, because the writer puts both on one
    // line, front first.
    EXPECT_EQ(ReadUnstamped(Path("again.txt")), kStructuralText);
}

TEST_F(SystemDefFileTest, ReadingReplacesSystemsButKeepsPartNumbersAndListedDuplicates)
{
    // This read meets a part the model already has, with another number, a doubled plate, and
    // names the model lacks. It also holds a SYSTEM without a name and a line of no known form,
    // which are passed over without failing the read. There is no stamp, and the lines end in LF
    // alone.
    WriteFile(Path("in.txt"), "#PART\t999\tRoofPart\n"
                              "\tDash\tDash\tNoSuchPlate\n"
                              "\tEngine\tNoSuchCavity\n"
                              "#SYSTEM\tS9\tRoofPart\tNoSuchPart\tRoofPart\n"
                              "#SYSTEM\t\tRoofPart\n"
                              "some other line\n"
                              "\n"
                              "#END\n");
    auto model = DefinedModel();
    model->SetInputFlags(1, 1);
    QString error;
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("in.txt"), &error)) << qPrintable(error);
    const TAG_PARTSGROUP* roof = model->GetPartsGroupList(1).GetAt(0);
    // Parts are matched by name. The existing RoofPart keeps its number 100 instead of taking 999,
    // but its plates and cavities are replaced.
    EXPECT_EQ(roof->strNumber, QStringLiteral("100"));
    // Dash, at position 2, is listed twice and stays twice; NoSuchPlate is dropped.
    EXPECT_EQ(roof->plates, (CZoArray<int>{2, 2}));
    EXPECT_EQ(roof->cavities1, (CZoArray<int>{2}));
    // Parts the file does not mention stay in the list, unlike the SYSTEMs of the kind, which are
    // all replaced.
    EXPECT_EQ(model->GetPartsGroupList(1).GetSize(), 3);
    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S9"}));
    // Unlike the plates of a part, a part repeated in a SYSTEM line counts once: RoofPart,
    // NoSuchPart, RoofPart gives {0}. The line with an empty SYSTEM name created nothing, so S9 is
    // alone.
    EXPECT_EQ(model->GetSystemGroup(1)->GetSystem(0)->GetPanels(), (CZoArray<int>{0}));
    EXPECT_EQ(SystemNames(*model, 2), (QStringList{"A1"}));
    // No input lines: the flags stay as they were.
    EXPECT_EQ(InputFlags(*model, 1), (QList<int>{1, 1, 1, 1}));
}

TEST_F(SystemDefFileTest, InputsOfAnAcousticTextAreLookedUpAmongPlatesWhenReadAsStructural)
{
    auto source = DefinedModel();
    QString error;
    ASSERT_TRUE(CSystemDefFile::Write(*source, 2, Path("ac.txt"), &error));
    auto model = BareModel();
    // The kind comes from the caller and the text is not refused for being of the other kind. So
    // "Trunk" is looked up in the plates, where it is not found, and the cavity flags are left
    // alone.
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("ac.txt"), &error)) << qPrintable(error);
    EXPECT_EQ(InputFlags(*model, 1), (QList<int>{0, 0, 0, 0})); // cleared, "Trunk" is no plate
    EXPECT_EQ(InputFlags(*model, 2), (QList<int>{0, 1, 0}));
}

TEST_F(SystemDefFileTest, AFileThatIsNoSystemDefinitionLeavesTheModelAsItWas)
{
    // The line number is that of the line where reading failed, or of the last line when the file
    // ends too early, as in the second case. The binary case gives its length, 10 bytes of the
    // SYSTEM line plus 3, because a NUL would otherwise end the array early. A file without a
    // named SYSTEM is refused since a read replaces all SYSTEMs of the kind.
    const struct {
        const char* label;
        QByteArray bytes;
        const char* message; // part of the error, after the file name
    } cases[] = {
        {"part without name", "#PART\t1\n\tRoof\n\tCabin\n", ", line 1: \"#PART\" needs a number and a name"},
        {"part without cavity line", "#SYSTEM\tS\n#PART\t1\tP\n\tRoof\n",
         ", line 3: the cavities of part \"P\" are missing"},
        {"part cut short", "#PART\t1\tP\n#SYSTEM\tS\tP\n", ", line 2: the plates of part \"P\" expected"},
        {"binary", QByteArray("#SYSTEM\tS\n\x01\x00\x02", 13), ", line 2: not a line of text"},
        {"foreign text", "hello\nworld\n", ": no SYSTEM definition found in the file."},
        {"parts only", "#PART\t1\tP\n\tRoof\n\tCabin\n",
         ": the file defines no SYSTEM; reading it would delete every SYSTEM of the kind."},
        {"inputs and a SYSTEM without a name", "#SYSTEM\t\tP\n#EDIT INPUT SUBSYSTEM\tRoof\n",
         ": the file defines no SYSTEM; reading it would delete every SYSTEM of the kind."},
        {"empty", "", ": no SYSTEM definition found in the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Path("bad.txt");
        WriteFile(path, c.bytes);
        // A new model for each case, so that a change made by one refused file could not hide in
        // the next.
        auto model = DefinedModel();
        QString error;
        EXPECT_FALSE(CSystemDefFile::Read(*model, 1, path, &error));
        EXPECT_EQ(error, path + QString::fromUtf8(c.message));
        EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S1", "S2"}));
        EXPECT_EQ(model->GetPartsGroupList(1).GetSize(), 3);
        EXPECT_EQ(InputFlags(*model, 1), (QList<int>{1, 0, 1, 0}));
    }
}

// Everything a model holds that a read may change: both kinds' texts, every part and the flags.
QString ModelState(const CHarloModelData& model)
{
    // The texts cover only parts that some SYSTEM uses, so the names of all parts are added after
    // them to reveal one that was added or lost. The flags follow as digits: for DefinedModel the
    // list 1 piece is "|parts 1:RoofPart,FloorPart,Unused,1010".
    QString state = CSystemDefFile::MakeText(model, 1) + CSystemDefFile::MakeText(model, 2);
    for (int list : {1, 2}) {
        state += QStringLiteral("|parts %1:").arg(list);
        const TagPartsGroupList& parts = model.GetPartsGroupList(list);
        for (int i = 0; i < parts.GetSize(); ++i)
            state += parts.GetAt(i)->strName + QLatin1Char(',');
        for (int flag : InputFlags(model, list))
            state += QString::number(flag);
    }
    return state;
}

TEST_F(SystemDefFileTest, FilesInTheLayoutWrittenByHandAreRead)
{
    // What a person or a script makes of an exported file: the end line deleted, the last line
    // end missing, LF line ends, blank lines after the end line. Each reads as the file itself.
    WriteFile(Path("whole.txt"), kStructuralText);
    // The expected state comes from reading the complete text into the same starting model, so
    // each case below is compared with a real read and not with a hand-made model.
    auto reference = DefinedModel();
    QString error;
    ASSERT_TRUE(CSystemDefFile::Read(*reference, 1, Path("whole.txt"), &error)) << qPrintable(error);
    const QString expected = ModelState(*reference);

    QByteArray withoutEnd = kStructuralText;
    withoutEnd.chop(int(qstrlen("#END\r\n")));
    QByteArray lf = kStructuralText;
    lf.replace("\r\n", "\n");
    // These variants are accepted only because the text has no stamp; the same cuts in a stamped
    // file are refused in AFileTheProgramWroteIsReadOnlyWhole. The last case holds a line with a
    // space and one with a tab: both count as blank, although a tab also begins a line of names.
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"without the end line", withoutEnd},
        {"without the end line and the last line end", withoutEnd.left(withoutEnd.size() - 2)},
        {"end line without its line end", kStructuralText.left(kStructuralText.size() - 2)},
        {"LF line ends", lf},
        {"blank lines after the end line", kStructuralText + "\r\n \r\n\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(Path("hand.txt"), c.bytes);
        auto model = DefinedModel();
        EXPECT_TRUE(CSystemDefFile::Read(*model, 1, Path("hand.txt"), &error)) << qPrintable(error);
        EXPECT_EQ(ModelState(*model), expected);
    }
}

TEST_F(SystemDefFileTest, PartsAndSystemsMayAlternate)
{
    // A SYSTEM may name any part whose block came earlier, here Q and P for S2, which gives {1,
    // 0}. Q has an empty cavities line, and the file simply stops after its input line. That
    // single line clears Roof's flag and sets Dash's.
    WriteFile(Path("mixed.txt"), "#PART\t1\tP\n\tRoof\n\tCabin\n"
                                 "#SYSTEM\tS1\tP\n"
                                 "#PART\t2\tQ\n\tFloor\tDoor\n\n"
                                 "#SYSTEM\tS2\tQ\tP\n"
                                 "#EDIT INPUT SUBSYSTEM\tDash\n");
    auto model = BareModel();
    QString error;
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("mixed.txt"), &error)) << qPrintable(error);
    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S1", "S2"}));
    EXPECT_EQ(model->GetSystemGroup(1)->GetSystem(0)->GetPanels(), (CZoArray<int>{0}));
    EXPECT_EQ(model->GetSystemGroup(1)->GetSystem(1)->GetPanels(), (CZoArray<int>{1, 0}));
    EXPECT_EQ(model->GetPartsGroupList(1).GetAt(1)->plates, (CZoArray<int>{1, 3}));
    EXPECT_EQ(InputFlags(*model, 1), (QList<int>{0, 0, 1, 0}));
}

TEST_F(SystemDefFileTest, AFileTheProgramWroteIsReadOnlyWhole)
{
    // The acoustic and the structural text of the model, as the program writes them: whole, with
    // either line end, they read; cut anywhere they are refused and the model stays as it was.
    auto source = DefinedModel();
    for (const int kind : {1, 2}) {
        QString error;
        ASSERT_TRUE(CSystemDefFile::Write(*source, kind, Path("written.txt"), &error)) << qPrintable(error);
        const QByteArray whole = ReadDefFile(Path("written.txt"));
        // Reading a model's own text back into an equal model must change nothing that ModelState
        // shows, so the source itself supplies the expected state.
        const QString expected = ModelState(*source);
        // replace() changes the array it is called on, so it works on a copy and leaves whole as
        // it is for the cuts below.
        for (const QByteArray& bytes : {whole, QByteArray(whole).replace("\r\n", "\n")}) {
            WriteFile(Path("read.txt"), bytes);
            auto model = DefinedModel();
            EXPECT_TRUE(CSystemDefFile::Read(*model, kind, Path("read.txt"), &error)) << qPrintable(error);
            EXPECT_EQ(ModelState(*model), expected);
        }
        // This one model takes every cut file of the kind and is not renewed in between. It has no
        // parts or SYSTEMs and all plate flags set, so even a partly applied file would show in
        // its state.
        auto model = BareModel();
        model->SetInputFlags(1, 1);
        const QString before = ModelState(*model);
        // Also after what the reader passes over before the stamp: an editor's byte order mark,
        // blank lines.
        for (const QByteArray& lead : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\r\n \r\n"),
                                       QByteArray("\xEF\xBB\xBF\n\n")}) {
            const QByteArray led = lead + whole;
            WriteFile(Path("read.txt"), led);
            auto again = DefinedModel();
            EXPECT_TRUE(CSystemDefFile::Read(*again, kind, Path("read.txt"), &error)) << qPrintable(error);
            EXPECT_EQ(ModelState(*again), expected);
            // Tries every length from the lead alone, with nothing of the stamp, up to one byte
            // short of the full file. That includes cuts inside the stamp, between CR and LF, and
            // right after a complete line, where the rest looks like a well-formed shorter text.
            for (qsizetype size = lead.size(); size < led.size(); ++size) {
                SCOPED_TRACE(QStringLiteral("kind %1, %2 bytes before the stamp, cut to %3 of %4 bytes")
                                 .arg(kind)
                                 .arg(lead.size())
                                 .arg(size)
                                 .arg(led.size())
                                 .toStdString());
                WriteFile(Path("cut.txt"), led.left(size));
                EXPECT_FALSE(CSystemDefFile::Read(*model, kind, Path("cut.txt"), &error));
                EXPECT_TRUE(error.startsWith(Path("cut.txt"))) << qPrintable(error);
                // ASSERT, not EXPECT: once the shared model has changed, every later comparison
                // with the old state would fail too and bury the cut that caused it.
                ASSERT_EQ(ModelState(*model), before);
            }
        }
        // What it says, and how to mend a hand edit.
        WriteFile(Path("cut.txt"), whole.chopped(1));
        EXPECT_FALSE(CSystemDefFile::Read(*model, kind, Path("cut.txt"), &error));
        EXPECT_EQ(error, Path("cut.txt") + QStringLiteral(": the file ends inside its last line. The program wrote this "
                                                           "file, so it was cut short; if you edited it by hand, end its "
                                                           "last line with a line end and read it again."));
        // This cut falls on a line boundary, so no line is broken and it is the missing end line
        // that gives the file away. Only the start of the message is compared.
        WriteFile(Path("cut.txt"), whole.left(whole.indexOf("#END")));
        EXPECT_FALSE(CSystemDefFile::Read(*model, kind, Path("cut.txt"), &error));
        EXPECT_TRUE(error.startsWith(Path("cut.txt") + QStringLiteral(": the file ends before its end line \"#END\"."))) << qPrintable(error);
    }
}

TEST_F(SystemDefFileTest, APartNoSystemUsesIsAddedWithItsPlatesAndCavities)
{
    // The SYSTEM line names no part, which is allowed and gives a SYSTEM without panels. It has to
    // be there, because a file with parts alone is refused.
    WriteFile(Path("parts.txt"), "#PART\t7\tSpare\n\tDoor\tDash\n\tEngine\n#SYSTEM\tS\n");
    auto model = BareModel();
    QString error;
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("parts.txt"), &error)) << qPrintable(error);
    ASSERT_EQ(model->GetPartsGroupList(1).GetSize(), 1);
    const TAG_PARTSGROUP* spare = model->GetPartsGroupList(1).GetAt(0);
    EXPECT_EQ(spare->strName, QStringLiteral("Spare"));
    EXPECT_EQ(spare->strNumber, QStringLiteral("7"));
    // Door is 3 and Dash is 2: the order of the line is kept, not sorted.
    EXPECT_EQ(spare->plates, (CZoArray<int>{3, 2}));
    EXPECT_EQ(spare->cavities1, (CZoArray<int>{2}));
    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S"}));
    EXPECT_TRUE(model->GetSystemGroup(1)->GetSystem(0)->GetPanels().IsEmpty());
}

TEST_F(SystemDefFileTest, AFileThatEndsAfterAnyWholeLineReadsTheLinesItHolds)
{
    // Without the stamp and the end mark a file ends after any of its lines; with or without the
    // last line end it reads what it holds. Refused: a part block without its two lines of names,
    // and a file without a SYSTEM.
    const QList<QByteArray> lines = kStructuralText.split('\n');
    const struct {
        int lines;               // whole lines kept
        bool read, readUnended;  // with and without the last line end
        QStringList systems;
        QList<int> inputs;       // of the plates, all set before the read
    } cases[] = {
        {1, false, false, {}, {}},
        {2, false, false, {}, {}},
        {3, false, false, {}, {}}, // a part alone defines no SYSTEM
        {4, false, false, {}, {}},
        {5, false, false, {}, {}},
        {6, false, false, {}, {}},
        {7, true, true, {"S1"}, {1, 1, 1, 1}},
        {8, true, true, {"S1", "S2"}, {1, 1, 1, 1}},
        {9, true, true, {"S1", "S2"}, {1, 0, 0, 0}},
        {10, true, true, {"S1", "S2"}, {1, 0, 1, 0}},
        {11, true, true, {"S1", "S2"}, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        QByteArray text;
        for (int i = 0; i < c.lines; ++i)
            text += lines[i] + '\n';
        for (const bool unended : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 lines%2").arg(c.lines).arg(unended ? " without the last line end" : "").toStdString());
            // Two bytes come off because each kept line ends in CR and LF. With 3 lines kept, this
            // drops the line end of FloorPart's empty cavities line.
            WriteFile(Path("cut.txt"), unended ? text.left(text.size() - 2) : text);
            auto model = DefinedModel();
            model->SetInputFlags(1, 1); // every plate an input: a file with input lines clears them
            const QString before = ModelState(*model);
            QString error;
            const bool read = CSystemDefFile::Read(*model, 1, Path("cut.txt"), &error);
            ASSERT_EQ(read, unended ? c.readUnended : c.read) << qPrintable(error);
            if (!read) {
                EXPECT_TRUE(error.startsWith(Path("cut.txt"))) << qPrintable(error);
                EXPECT_EQ(ModelState(*model), before);
                continue;
            }
            EXPECT_EQ(SystemNames(*model, 1), c.systems);
            EXPECT_EQ(InputFlags(*model, 1), c.inputs);
        }
    }
}

TEST_F(SystemDefFileTest, TextsOutOfTheLayoutAreRefusedWithTheirLine)
{
    // The order is parts and SYSTEMs mixed, then inputs, then the end line. A part name that no
    // block of the file defines is merely skipped, as NoSuchPart is above, but one defined further
    // down is an error. In the case with the empty lines, 2 and 3 are P's plates and cavities, 4
    // is blank and passes, and the names on 5 are refused.
    const struct {
        const char* label;
        QByteArray bytes;
        const char* message; // after the file name
    } cases[] = {
        {"SYSTEM naming a part that comes after it", "#PART\t1\tP\n\tRoof\n\n#SYSTEM\tS\tP\tQ\n#PART\t2\tQ\n\n\n",
         ", line 4: SYSTEM \"S\" names part \"Q\", whose \"#PART\" block comes after it, on line 5"},
        {"part after the inputs", "#SYSTEM\tS\n#EDIT INPUT SUBSYSTEM\tRoof\n#PART\t2\tQ\n\n\n",
         ", line 3: \"#PART\" after the input subsystems"},
        {"SYSTEM after the inputs", "#EDIT INPUT SUBSYSTEM\tRoof\n#SYSTEM\tS\n",
         ", line 2: \"#SYSTEM\" after the input subsystems"},
        {"doubled plates line", "#PART\t1\tP\n\tRoof\n\tRoof\n\tCabin\n#SYSTEM\tS\tP\n",
         ", line 4: a line of names after part \"P\" of line 1, which has its plates and cavities lines already"},
        {"doubled line after an empty one", "#PART\t1\tP\n\n\n\n\tCabin\n#SYSTEM\tS\tP\n",
         ", line 5: a line of names after part \"P\" of line 1, which has its plates and cavities lines already"},
        {"names without a part", "#SYSTEM\tS\n\tRoof\n", ", line 2: a line of names outside a \"#PART\" block"},
        {"text after the end", "#SYSTEM\tS\n#END\n#SYSTEM\tT\n",
         ", line 3: text after the end line \"#END\" of line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Path("odd.txt");
        WriteFile(path, c.bytes);
        auto model = DefinedModel();
        const QString before = ModelState(*model);
        QString error;
        EXPECT_FALSE(CSystemDefFile::Read(*model, 1, path, &error));
        EXPECT_EQ(error, path + QString::fromUtf8(c.message));
        EXPECT_EQ(ModelState(*model), before);
    }
}

TEST_F(SystemDefFileTest, FilesThatCannotBeOpenedOrWrittenAreNamed)
{
    auto model = DefinedModel();
    QString error;
    // The path is compared as part of the message and the text after it is left open, since the
    // test does not fix the reason given there.
    EXPECT_FALSE(CSystemDefFile::Read(*model, 1, Path("missing.txt"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the file ") + Path("missing.txt")));
    // Write does not create missing folders; it fails and names the path it was given.
    EXPECT_FALSE(CSystemDefFile::Write(*model, 1, Path("no/such/folder/x.txt"), &error));
    EXPECT_TRUE(error.contains(Path("no/such/folder/x.txt")));
    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S1", "S2"}));
}

} // namespace
