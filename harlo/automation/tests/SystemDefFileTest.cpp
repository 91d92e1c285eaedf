// SYSTEM definition texts: the exact text written for a model, reading it back into the same
// or another model, and files that must leave the model as it was.
#include "automation/CSystemDefFile.h"

#include "core/CHarloModelData.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TAG_SUBSYSTEM* Subsystem(const char* name, int input)
{
    auto* s = new TAG_SUBSYSTEM;
    s->strName = QString::fromUtf8(name);
    s->nInput = input;
    return s;
}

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
    model->GetSubsystemList(1).Add(Subsystem("Roof", 1));
    model->GetSubsystemList(1).Add(Subsystem("Floor", 0));
    model->GetSubsystemList(1).Add(Subsystem("Dash", 1));
    model->GetSubsystemList(1).Add(Subsystem("Door", 0));
    model->GetSubsystemList(2).Add(Subsystem("Cabin", 0));
    model->GetSubsystemList(2).Add(Subsystem("Trunk", 1));
    model->GetSubsystemList(2).Add(Subsystem("Engine", 0));
    model->EnsureSystemGroups();
    return model;
}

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
    st.Add(Part("100", "RoofPart", {0}, {0}, {1}));
    st.Add(Part("200", "FloorPart", {1, 3}, {}, {}));
    st.Add(Part("300", "Unused", {2}, {}, {}));
    AddDefSystem(*model, 1, "S1", {1, 0});
    AddDefSystem(*model, 1, "S2", {0});
    model->GetPartsGroupList(2).Add(Part("900", "Seal", {}, {0, 2}, {}));
    AddDefSystem(*model, 2, "A1", {0});
    return model;
}

QStringList SystemNames(const CHarloModelData& model, int kind)
{
    QStringList out;
    const CHarloSystemGroup* g = model.GetSystemGroup(kind);
    for (int i = 0; i < g->GetSystemCount(); ++i)
        out.append(g->GetSystem(i)->GetName());
    return out;
}

QList<int> InputFlags(const CHarloModelData& model, int list)
{
    QList<int> out;
    for (int i = 0; i < model.GetSubsystemList(list).GetSize(); ++i)
        out.append(model.GetSubsystemList(list).GetAt(i)->nInput);
    return out;
}

QByteArray ReadDefFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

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

class SystemDefFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir m_dir;
};

TEST_F(SystemDefFileTest, ProposedNamesCarryTheModelAndKind)
{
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
    EXPECT_EQ(ReadDefFile(Path("st.txt")), kStructuralText);

    ASSERT_TRUE(CSystemDefFile::Write(*model, 2, Path("ac.txt"), &error));
    EXPECT_EQ(ReadDefFile(Path("ac.txt")), QByteArray("#PART\t900\tSeal\r\n"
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
    model->SetInputFlags(1, 1);
    QString error;
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("st.txt"), &error)) << qPrintable(error);

    const TagPartsGroupList& parts = model->GetPartsGroupList(1);
    ASSERT_EQ(parts.GetSize(), 2);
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
    EXPECT_EQ(model->GetSystemGroup(1)->GetSystem(0)->GetPanels(), (CZoArray<int>{0, 1}));
    EXPECT_TRUE(model->GetSystemGroup(1)->GetSystem(0)->IsStructural());
    EXPECT_EQ(InputFlags(*model, 1), (QList<int>{1, 0, 1, 0}));
    EXPECT_EQ(InputFlags(*model, 2), (QList<int>{0, 1, 0})); // the other kind is untouched

    // Written again, the model gives the same text.
    ASSERT_TRUE(CSystemDefFile::Write(*model, 1, Path("again.txt"), &error));
    EXPECT_EQ(ReadDefFile(Path("again.txt")), kStructuralText);
}

TEST_F(SystemDefFileTest, ReadingReplacesSystemsButKeepsPartNumbersAndListedDuplicates)
{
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
    EXPECT_EQ(roof->strNumber, QStringLiteral("100"));
    EXPECT_EQ(roof->plates, (CZoArray<int>{2, 2}));
    EXPECT_EQ(roof->cavities1, (CZoArray<int>{2}));
    EXPECT_EQ(model->GetPartsGroupList(1).GetSize(), 3);
    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S9"}));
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
    ASSERT_TRUE(CSystemDefFile::Read(*model, 1, Path("ac.txt"), &error)) << qPrintable(error);
    EXPECT_EQ(InputFlags(*model, 1), (QList<int>{0, 0, 0, 0})); // cleared, "Trunk" is no plate
    EXPECT_EQ(InputFlags(*model, 2), (QList<int>{0, 1, 0}));
}

TEST_F(SystemDefFileTest, AFileThatIsNoSystemDefinitionLeavesTheModelAsItWas)
{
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
        {"empty", "", ": no SYSTEM definition found in the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Path("bad.txt");
        WriteFile(path, c.bytes);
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

TEST_F(SystemDefFileTest, EveryCutOfAWrittenFileIsRefused)
{
    // The end line tells a whole file from one cut after a whole line, which would read as a
    // model with fewer SYSTEMs or input subsystems: every cut is refused and changes nothing.
    const QList<qsizetype> accepted = {kStructuralText.size()};

    const QString path = Path("cut.txt");
    for (qsizetype length = 0; length <= kStructuralText.size(); ++length) {
        SCOPED_TRACE(length);
        WriteFile(path, kStructuralText.left(length));
        auto model = DefinedModel();
        const QString before = ModelState(*model);
        QString error;
        const bool read = CSystemDefFile::Read(*model, 1, path, &error);
        EXPECT_EQ(read, accepted.contains(length)) << qPrintable(error);
        if (!read) {
            EXPECT_TRUE(error.startsWith(path)) << qPrintable(error);
            EXPECT_EQ(ModelState(*model), before);
        }
    }
}

TEST_F(SystemDefFileTest, TextsTheWriterNeverMakesAreRefusedWithTheirLine)
{
    const struct {
        const char* label;
        QByteArray bytes;
        const char* message; // after the file name
    } cases[] = {
        {"last line without its end", "#PART\t1\tP\n\tRoof\n\n#SYSTEM\tS\tP\r",
         ", line 4: the file ends inside this line: it is not complete"},
        {"part after the SYSTEMs", "#PART\t1\tP\n\tRoof\n\n#SYSTEM\tS\tP\tQ\n#PART\t2\tQ\n\n\n",
         ", line 5: \"#PART\" after the SYSTEMs or input subsystems"},
        {"SYSTEM after the inputs", "#EDIT INPUT SUBSYSTEM\tRoof\n#SYSTEM\tS\n",
         ", line 2: \"#SYSTEM\" after the input subsystems"},
        {"part no SYSTEM uses", "#PART\t1\tP\n\tRoof\n\n#PART\t2\tQ\n\n\n#SYSTEM\tS\tP\n",
         ", line 4: no SYSTEM uses part \"Q\": the file is not complete"},
        {"cut after an input subsystem", "#SYSTEM\tS\n#EDIT INPUT SUBSYSTEM\tRoof\n",
         ", line 2: the file ends here without its end line \"#END\": it is not complete"},
        {"cut after the SYSTEMs", "#SYSTEM\tS\n",
         ", line 1: the file ends here without its end line \"#END\": it is not complete"},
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
    EXPECT_FALSE(CSystemDefFile::Read(*model, 1, Path("missing.txt"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the file ") + Path("missing.txt")));
    EXPECT_FALSE(CSystemDefFile::Write(*model, 1, Path("no/such/folder/x.txt"), &error));
    EXPECT_TRUE(error.contains(Path("no/such/folder/x.txt")));
    EXPECT_EQ(SystemNames(*model, 1), (QStringList{"S1", "S2"}));
}

} // namespace
