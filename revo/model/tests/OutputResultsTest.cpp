// Result-definition runs on a small solved model project: the output table, the option that
// makes one-watt results, and the ways a definition file can be wrong.
#include "ModelCoreTestSupport.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/COutputResults.h"
#include "model/RevoStringIds.h"

#include "element/CZoPowerFunc.h"
#include "gfx/CGfxUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the three output tables (energy ratio, total DLF, two-plate CLF) on a project built afresh
// for each test and compares the text with values computed from the model. A test first prepares
// the one-watt results or input sets it needs, because a run looks for them in the project. Run
// then writes the definition to a new file, hands the paths to COutputResults and returns its
// answer, and OutputLines reads the table back. Messages gather in the shared context, so they are
// cleared before a comparison. The output path stays the same within a test, so checks for a
// missing file must come before a successful run.
class OutputResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.reset(MakeTestProject());
        context.projects = {project.get()};
        // The project is passed as parent, so this raw pointer is for access and goes stale once
        // the project deletes that child.
        hybrid = new CHSEAModelData(project->GetASEADataBase(), project.get());
        hybrid->SetName("Hybrid");
    }

    // Takes the full name, such as "A-F", where definition files say "A". The checks are EXPECT
    // because the ASSERT forms cannot be used in a function that returns a value.
    CHSEAResultData* OneWatt(const QString& marked)
    {
        auto* r = new CHSEAResultData(hybrid, "1W " + marked, project.get(), nullptr);
        EXPECT_TRUE(r->SetUnitInputPower(marked));
        EXPECT_EQ(r->Update(hybrid, 0, 0, 0), 1);
        return r;
    }

    // Puts the same power in every band of the 100 to 400 Hz range. The name matters as well as
    // the value, since the one-watt option picks its input set by name.
    CHSEAGeneralData* InputSet(const QString& name, const QString& marked, double watts)
    {
        auto* set = new CHSEAGeneralData(name, project.get(), 60, 0, 100.0, 400.0);
        set->SetKind(CHSEAGeneralData::kInputPowers);
        set->CreateInputPowerFunc(marked, CHSEAGeneralData::kInputPower)->SetAllValues(watts);
        return set;
    }

    QString Definition(const QString& text)
    {
        // The counter is raised before use, giving def1.txt, def2.txt and so on, so no call
        // overwrites an earlier definition. The QFile closes on return, which flushes the text
        // before a run opens it.
        const QString path = dir.filePath(QStringLiteral("def%1.txt").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    QString Output() const { return dir.filePath("out.txt"); }

    QStringList OutputLines() const
    {
        QFile f(Output());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // "a\r\nb\r\n" splits into "a", "b" and an empty string; dropping the last leaves the two
        // real lines. Tab-ended lines keep their empty final cell.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Kind 0 is the energy ratio, 1 the total DLF and any other value the two-plate CLF. The
    // COutputResults object is new each time, so nothing carries over between runs except through
    // the project and the files.
    bool Run(int kind, const QString& definition)
    {
        COutputResults run;
        run.SetModelProject(project.get());
        run.SetDefinitionPath(Definition(definition));
        run.SetOutputPath(Output());
        return kind == 0 ? run.RunEnergyRatio() : kind == 1 ? run.RunTotalDlf() : run.RunTwoPlateClf();
    }

    // Looks at direct children of the project, which is where both OneWatt and the option line put
    // their results.
    int ResultCount() const
    {
        int n = 0;
        for (CMElement* child : project->GetChildren())
            n += DynamicDowncast<CHSEAResultData>(child) ? 1 : 0;
        return n;
    }

    QString Msg(int id, const QStringList& args = {}) const { return context.FormatString(id, args); }

    // Members are destroyed in reverse order, so the project goes while the context that points to
    // it still exists. Keep the context declared first.
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project;
    CHSEAModelData* hybrid = nullptr;
    QTemporaryDir dir;
    int files = 0;
};

} // namespace

TEST(OutputResultsFields, TabFieldsAreTrimmedAndRunsCountAsOne)
{
    // Leading tabs make no empty field and a run of tabs separates once, so index 1 of
    // "\t\tA\t\t\tB " is "B". A space inside a field does not split it, and an index past the end
    // gives an empty string.
    struct Case {
        const char* line;
        int index;
        const char* field;
    } cases[] = {
        {"A\tB", 0, "A"},          {"A\tB", 1, "B"},       {"A\tB", 2, ""},
        {"\t\tA\t\t\tB ", 1, "B"}, {" A \t B\t", 0, "A"},  {"@1W RESULT IP\tSrc\t1W", 2, "1W"},
        {"", 0, ""},               {"A B\tC", 0, "A B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COutputResults::GetField(QString::fromLatin1(c.line), c.index), QString::fromLatin1(c.field))
            << c.line << " #" << c.index;
}

TEST_F(OutputResultsTest, EnergyRatioTableWithDuplicatesReverseAndFailedColumns)
{
    // Sources A and C get a one-watt result and B gets none, which is what later leaves the third
    // column without values.
    CHSEAResultData* fromA = OneWatt("A-F");
    OneWatt("C-");
    ASSERT_TRUE(Run(0, "# energy ratios\n\n  A\tC  \n@\n\nA\tC\nC\tA\nB\tC\nZ\tC\n") == false)
        << "an option line that is not the one-watt option stops the run";

    context.ui.messages.clear();
    // Five data lines give three columns: the second "A, C" repeats the first once blanks are
    // trimmed, and the Z line is dropped. Swapping the names makes a different quantity, so "C, A"
    // stays.
    ASSERT_TRUE(Run(0, "# energy ratios\n\n  A\tC  \nA\tC\nC\tA\nB\tC\nZ\tC\n"));
    EXPECT_EQ(context.ui.messages, QStringList{Msg(RevoStr::MsgUnknownSubsystem, {"Z"})})
        << "a line naming a missing subsystem is skipped after its message";
    const QStringList lines = OutputLines();
    ASSERT_EQ(lines.size(), 1 + hybrid->GetFreqCount());
    // The definition names the source first, but the label puts the receiver on top: "A, C"
    // becomes [C]/[A].
    EXPECT_EQ(lines[0], QStringLiteral("Energy Ratio\t[C]/[A]\t[A]/[C]\t[C]/[B]"));
    for (int b = 0; b < hybrid->GetFreqCount(); ++b) {
        const QStringList cells = lines[b + 1].split('\t');
        ASSERT_EQ(cells.size(), 4) << "the tab before an empty cell is written";
        EXPECT_EQ(cells[0], CGfxUtil::GetManipulatedFrequencyString(hybrid->GetFreq(b)));
        EXPECT_EQ(cells[1], CGfxUtil::SciFormat(fromA->CalcEnergyRatioValue("A-F", "C-", b, 0), 2));
        EXPECT_FALSE(cells[2].isEmpty());
        EXPECT_EQ(cells[3], QString()) << "no one-watt result of B: the column stays empty";
    }
    EXPECT_TRUE(fromA->FindOneChild(Msg(RevoStr::EnergyRatioName, {"C-", "A-F"}))) << "the spectrum stays in the result";
}

TEST_F(OutputResultsTest, DefinitionFilesThatProduceNoOutput)
{
    OneWatt("A-F");
    // Comments and blank lines leave no quantity to compute, so the run fails before it creates an
    // output file.
    EXPECT_FALSE(Run(0, "# only comments\n\n   \n"));
    EXPECT_FALSE(QFile::exists(Output()));
    EXPECT_FALSE(Run(1, "# nothing\n"));
    EXPECT_FALSE(Run(2, ""));
    EXPECT_FALSE(QFile::exists(Output()));

    // A definition file that cannot be opened.
    COutputResults run;
    run.SetModelProject(project.get());
    run.SetDefinitionPath(dir.filePath("missing.txt"));
    run.SetOutputPath(Output());
    context.ui.messages.clear();
    EXPECT_FALSE(run.RunTotalDlf());
    EXPECT_EQ(context.ui.messages, QStringList{Msg(RevoStr::MsgTextFileError, {dir.filePath("missing.txt")})});
    // The project's own entry point has to give the same answer as a COutputResults set up by
    // hand.
    EXPECT_FALSE(project->RunTotalDlfOutput(dir.filePath("missing.txt"), Output()));

    // An output file that cannot be created fails silently.
    run.SetDefinitionPath(Definition("A\n"));
    run.SetOutputPath(dir.filePath("no/such/folder/out.txt"));
    context.ui.messages.clear();
    EXPECT_FALSE(run.RunTotalDlf());
    EXPECT_TRUE(context.ui.messages.isEmpty());

    // Without hybrid data the DLF and CLF runs stop with their message.
    project->DeleteChild(hybrid);
    // The deleted child must not be reached through the old pointer.
    hybrid = nullptr;
    context.ui.messages.clear();
    EXPECT_FALSE(Run(1, "A\n"));
    EXPECT_FALSE(Run(2, "A\tB\n"));
    EXPECT_EQ(context.ui.messages, (QStringList{Msg(RevoStr::MsgNoHybridData), Msg(RevoStr::MsgNoHybridData)}));
    EXPECT_FALSE(QFile::exists(Output()));
}

TEST_F(OutputResultsTest, TotalDlfLeavesNonPositiveBandsEmpty)
{
    CZoMatFunc* M = hybrid->GetEtaMatrix();
    const int b = M->GetRowIndex("B-F");
    // Zeroes B's diagonal entry in band 1 before the run, so that one band has no positive total
    // DLF while the others keep theirs.
    M->DataValue(1, b, b) = 0.0;
    ASSERT_TRUE(project->RunTotalDlfOutput(Definition("A\nB\nA\n"), Output()));
    const QStringList lines = OutputLines();
    ASSERT_EQ(lines.size(), 1 + hybrid->GetFreqCount());
    EXPECT_EQ(lines[0], QStringLiteral("Total DLF\t[A]\t[B]"));
    for (int f = 0; f < hybrid->GetFreqCount(); ++f) {
        const QStringList cells = lines[f + 1].split('\t');
        ASSERT_EQ(cells.size(), 3);
        EXPECT_EQ(cells[1], CGfxUtil::SciFormat(hybrid->ExtractTotalDlf("A-F", f), 2));
        // The row for band 1 still has three cells: the tab is written and the value after it is
        // left out, so later columns would not shift.
        EXPECT_EQ(cells[2], f == 1 ? QString() : CGfxUtil::SciFormat(hybrid->ExtractTotalDlf("B-F", f), 2));
    }
}

TEST_F(OutputResultsTest, TwoPlateClfIsTotalDlfTimesEnergyRatioAndLeavesNothing)
{
    // Only A has a lasting one-watt result, yet the definition also asks for B to A. The counts
    // are taken after this result is made, so they show whether the run leaves anything extra.
    CHSEAResultData* fromA = OneWatt("A-F");
    const int children = project->GetChildCount();
    const int hybridChildren = hybrid->GetChildCount();
    ASSERT_TRUE(project->RunTwoPlateClfOutput(Definition("A\tB\nB\tA\n"), Output()));
    EXPECT_TRUE(context.ui.messages.isEmpty()) << context.ui.messages.join('|').toStdString();
    const QStringList lines = OutputLines();
    ASSERT_EQ(lines.size(), 1 + hybrid->GetFreqCount());
    EXPECT_EQ(lines[0], QStringLiteral("2 Plates CLF\t[A]->[B]\t[B]->[A]"));
    for (int f = 0; f < hybrid->GetFreqCount(); ++f) {
        // The DLF is that of the receiving plate B, and the ratio is B's energy over A's with A
        // driven. A DLF of 0.02 and a ratio of 0.5 would give a CLF of 0.01.
        const double clf = hybrid->ExtractTotalDlf("B-F", f) * fromA->CalcEnergyRatioValue("A-F", "B-F", f, 0);
        EXPECT_EQ(lines[f + 1].split('\t')[1], CGfxUtil::SciFormat(clf, 2));
    }
    EXPECT_EQ(project->GetChildCount(), children);
    EXPECT_EQ(hybrid->GetChildCount(), hybridChildren);
    EXPECT_FALSE(project->FindOne(QStringLiteral("tmp_func")));
    EXPECT_FALSE(project->FindOne(QStringLiteral("tmp_result")));
}

TEST_F(OutputResultsTest, OneWattOptionMakesTheResultOnceInAnyLetterCase)
{
    CHSEAGeneralData* inputs = InputSet("1W Unit A", "A-F", 1.0);
    // The third field need not be the whole name: "Unit A" finds the input set "1W Unit A". The
    // mixed case of the keyword must not matter.
    const QString definition = QStringLiteral("@1w Result ip\tA\tUnit A\nA\tC\n");
    ASSERT_EQ(ResultCount(), 0);
    ASSERT_TRUE(Run(0, definition)) << context.ui.messages.join('|').toStdString();
    ASSERT_EQ(ResultCount(), 1);
    // The made result takes its name from the input set, which is how it can be found here.
    auto* made = DynamicDowncast<CHSEAResultData>(project->FindOneChild(Msg(RevoStr::HybridResultName, {inputs->GetName()})));
    ASSERT_TRUE(made) << context.ui.messages.join('|').toStdString() << project->GetChild(project->GetChildCount() - 1)->GetName().toStdString();
    EXPECT_EQ(COutputResults::GetOneWattSource(made), QStringLiteral("A"));
    const QStringList lines = OutputLines();
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[1].split('\t')[1], CGfxUtil::SciFormat(made->CalcEnergyRatioValue("A-F", "C-", 0, 0), 2));

    ASSERT_TRUE(Run(0, definition));
    EXPECT_EQ(ResultCount(), 1) << "the second run finds the result the first one made";
}

TEST_F(OutputResultsTest, BadOptionLinesStopBeforeAnythingIsMade)
{
    CHSEAGeneralData* first = InputSet("1W Unit A", "A-F", 1.0);
    // Every definition ends with a valid "A, C" line, so the option line alone causes the failure.
    // In order: a wrong keyword, an unknown subsystem, a missing third field and a text that
    // matches no input set.
    struct Case {
        const char* definition;
        int message;
        QStringList args;
    } cases[] = {
        {"@1W RESULT XP\tA\tUnit\nA\tC\n", RevoStr::MsgInvalidOptionLine, {"@1W RESULT XP\tA\tUnit"}},
        {"@1W RESULT IP\tZ\tUnit\nA\tC\n", RevoStr::MsgInvalidOptionLine, {"@1W RESULT IP\tZ\tUnit"}},
        {"@1W RESULT IP\tA\nA\tC\n", RevoStr::MsgInvalidOptionLine, {"@1W RESULT IP\tA"}},
        {"@1W RESULT IP\tA\tNothing\nA\tC\n", RevoStr::MsgNoMatch, {"Nothing"}},
    };
    for (const Case& c : cases) {
        context.ui.messages.clear();
        EXPECT_FALSE(Run(0, QString::fromLatin1(c.definition))) << c.definition;
        ASSERT_FALSE(context.ui.messages.isEmpty()) << c.definition;
        // Compares the first message only, so a run may report more after it.
        EXPECT_EQ(context.ui.messages.front(), Msg(c.message, c.args)) << c.definition;
        EXPECT_EQ(ResultCount(), 0);
        EXPECT_FALSE(QFile::exists(Output()));
    }

    // A valid option after a bad one is not applied either.
    EXPECT_FALSE(Run(0, "@1W RESULT IP\tA\tUnit A\n@1W RESULT IQ\tA\tUnit A\nA\tC\n"));
    // The first option line is valid and would make a result by itself; the count of 0 shows that
    // the option lines are checked before one is carried out.
    EXPECT_EQ(ResultCount(), 0);

    // Two input sets that both match.
    CHSEAGeneralData* second = InputSet("1W Unit B", "B-F", 1.0);
    context.ui.messages.clear();
    EXPECT_FALSE(Run(0, "@1W RESULT IP\tA\t1W\nA\tC\n"));
    ASSERT_FALSE(context.ui.messages.isEmpty());
    // "1W" occurs in both set names, so the choice is ambiguous. The message lists the candidates
    // in the order they were made, with a line end after each.
    EXPECT_EQ(context.ui.messages.front().toStdString(),
              Msg(RevoStr::MsgSeveralMatches, {first->GetName() + "\n" + second->GetName() + "\n"}).toStdString());
    EXPECT_EQ(ResultCount(), 0);
}

TEST_F(OutputResultsTest, ResultListFindsTheSameQuantity)
{
    COutputResults::CResultList list;
    list.push_back(std::make_unique<COutputResults::CErResult>(project.get(), "A", "C"));
    list.push_back(std::make_unique<COutputResults::CTDlfResult>(project.get(), "A"));
    list.push_back(std::make_unique<COutputResults::C2PClfResult>(project.get(), "A", "B"));
    // FindSame gives the position in the list or -1. The kind of quantity, the names and their
    // order must agree, so "C, A" does not find "A, C", and the DLF of A is found at 1 although A
    // also appears at 0.
    EXPECT_EQ(list.FindSame(COutputResults::CErResult(project.get(), "A", "C")), 0);
    EXPECT_EQ(list.FindSame(COutputResults::CErResult(project.get(), "C", "A")), -1);
    EXPECT_EQ(list.FindSame(COutputResults::CErResult(project.get(), "a", "C")), -1) << "names are case-sensitive";
    EXPECT_EQ(list.FindSame(COutputResults::CTDlfResult(project.get(), "A")), 1);
    EXPECT_EQ(list.FindSame(COutputResults::C2PClfResult(project.get(), "A", "B")), 2);
    EXPECT_EQ(list.FindSame(COutputResults::C2PClfResult(project.get(), "A", "C")), -1);
    EXPECT_EQ(list[0]->GetLabel(), QStringLiteral("[C]/[A]"));
    EXPECT_EQ(list[2]->GetLabel(), QStringLiteral("[A]->[B]"));
    // Reading a value too early throws instead of returning a number that could pass for a result.
    EXPECT_THROW(list[1]->GetValue(0), COutputResults::CNoValue) << "no value before a calculation";
}
