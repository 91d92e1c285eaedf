// "Level to Output" from the summary on the sample design project, as a user runs it: the
// output-level dialog (accepted with every level ticked), the file dialog, the workbook written
// and read back: one sheet per summary row, the level tables of the summary's models.
#include "SummaryWinTestSupport.h"
#include "ui/tests/ModalTestSupport.h"

#include "ui/SummaryCommandIds.h"

#include "shell/CDlgEditInputSubsystems.h"
#include "shell/HarloCommandIds.h"

#include "presentation/CSummaryOutputSource.h"
#include "presentation/SummaryOutputHooks.h"

#include "automation/COutput.h"
#include "automation/IDesignSheetTable.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CDlgPostProcessing.h"
#include "etl/ui/CDlgSelOutputLevel.h"
#include "workbook/CWorkbook.h"
#include "gfx/COctaveManager.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace {

/// Messages recorded, the file dialog answered with one path.
class SavingUi : public IHarloUserInteraction {
public:
    explicit SavingUi(QString path) : m_path(std::move(path)) { m_previous = SetHarloUserInteraction(this); }
    ~SavingUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }
    QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return m_path; }
    QStringList messages;

private:
    QString m_path;
    IHarloUserInteraction* m_previous = nullptr;
};

/// The sample file keeps no ETLs: every acoustic SYSTEM of every model gets an L2 ETL with its
/// three components, different in each model, SYSTEM and band.
void FillL2Etls(CHarloProject* project)
{
    for (int m = 0; m < project->GetModelCount(); ++m) {
        CHarloModelData* model = project->GetModel(m);
        CHarloSystemGroup* group = model->GetSystemGroup(2);
        for (int i = 0; group && i < group->GetSystemCount(); ++i) {
            CZoFunc* plain = group->GetSystem(i)->GetOrAddSystemEtl(false, model->GetOctaveManager());
            if (!plain)
                continue;
            for (int b = 0; b < plain->GetDataCount(); ++b)
                plain->DataValue(b) = 30.0 + 1.3 * m + 0.7 * i + 0.11 * b;
            CZoFunc* insulation = GetOrAddEtlFunc(QLatin1String(EtlText::Insulation), EtlType::Insulation, plain,
                                                  model->GetOctaveManager());
            for (int b = 0; b < insulation->GetDataCount(); ++b)
                insulation->DataValue(b) = 20.0 + 1.3 * m + 0.7 * i + 0.11 * b;
        }
    }
}

class SummaryLevelOutputTest : public SummaryWinTest {
protected:
    void TearDown() override
    {
        SummaryOutputHooks() = CSummaryOutputHooks();
        SummaryWinTest::TearDown();
    }
};

TEST_F(SummaryLevelOutputTest, LevelToOutputWritesTheSampleProjectsLevelTables)
{
    RegisterSummaryWorkbookOutputs();
    OpenSample();
    CHarloProject* project = Project();
    FillL2Etls(project);
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    ASSERT_GT(doc.GetRowCount(), 0);
    const QList<int> models(doc.GetColumnModels().begin(), doc.GetColumnModels().end());
    ASSERT_GE(models.size(), 2);

    const QString path = Path(QStringLiteral("levels.xlsx"));
    SavingUi ui(path);
    bool levelDialogSeen = false;
    {
        ModalAnswer<CDlgSelOutputLevel> accept([&](CDlgSelOutputLevel* dialog) {
            levelDialogSeen = true;
            dialog->accept();
        });
        QPushButton* button = frame->GetBar()->Button(SummaryCmd::LevelToOutput);
        ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
        button->click();
    }
    EXPECT_TRUE(levelDialogSeen);
    EXPECT_EQ(ui.messages, QStringList{CHarloDoc::kProcessComplete});

    // One sheet per summary row, in row order; in each the L2 block (row 82 after L0, L1a and
    // L1b) holds the SYSTEM's ETL without flanking for every summary model, then its insulation.
    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(path);
    ASSERT_EQ(book->GetSheetCount(), doc.GetRowCount());
    for (int r = 0; r < doc.GetRowCount(); ++r) {
        const QString name = doc.GetRowSubsystem(r);
        const CWorksheet& sheet = *book->GetSheet(r + 1);
        EXPECT_EQ(sheet.GetName(), name);
        EXPECT_EQ(sheet.GetText(82, 2), QStringLiteral("L2 ETL [dB] - %1").arg(name));
        const int m = int(models.size());
        EXPECT_EQ(sheet.GetText(83, 2 * m + 8), QStringLiteral("2) Insulation"));
        for (int j = 0; j < m; ++j) {
            EXPECT_EQ(sheet.GetText(84, 3 + j), project->GetModel(models[j])->GetName());
            const CHarloSystem* system = FindModelSystemMapped(name, models[j], 2);
            const CZoFunc* plain = system ? system->GetSystemEtl(false) : nullptr;
            const CZoFunc* insulation = FindFuncOfType(EtlType::Insulation, const_cast<CZoFunc*>(plain));
            for (int b = 0; plain && b < plain->GetDataCount(); ++b) {
                EXPECT_NEAR(sheet.GetText(85 + b, 3 + j).toDouble(), plain->DataValue(b), 1e-4) << name.toStdString();
                EXPECT_NEAR(sheet.GetText(85 + b, 2 * m + 9 + j).toDouble(), insulation->DataValue(b), 1e-4);
            }
            if (!plain) {
                EXPECT_EQ(sheet.GetText(85, 3 + j), QString());
            }
        }
    }
}

// A model whose ETLs a change of its input subsystems cleared has no values: in every level
// table of every sheet its column stays empty below its name, while the other models' values
// are written.
TEST_F(SummaryLevelOutputTest, LevelToOutputLeavesTheColumnOfAClearedModelEmpty)
{
    RegisterSummaryWorkbookOutputs();
    OpenSample();
    CHarloProject* project = Project();
    FillL2Etls(project);
    // The ETLs with flanking too, as a calculation leaves them.
    for (int m = 0; m < project->GetModelCount(); ++m) {
        CHarloModelData* model = project->GetModel(m);
        CHarloSystemGroup* group = model->GetSystemGroup(2);
        for (int i = 0; group && i < group->GetSystemCount(); ++i) {
            CZoFunc* flanking = group->GetSystem(i)->GetOrAddSystemEtl(true, model->GetOctaveManager());
            for (int b = 0; flanking && b < flanking->GetDataCount(); ++b)
                flanking->DataValue(b) = 35.0 + 1.3 * m + 0.7 * i + 0.11 * b;
        }
    }
    int cleared = -1;
    for (int m = 0; m < project->GetModelCount(); ++m)
        cleared = project->GetModel(m)->GetName() == QLatin1String("Modified 2") ? m : cleared;
    ASSERT_GE(cleared, 0);
    const QString clearedName = project->GetModel(cleared)->GetName();
    CDlgEditInputSubsystems inputs(project, cleared, 2);
    ASSERT_TRUE(inputs.Delete({QStringLiteral("Engine bay")}));
    ASSERT_TRUE(inputs.Ok());
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_GE(frame->GetSummaryDoc().GetColumnOfModel(cleared), 0);

    const QString path = Path(QStringLiteral("levels.xlsx"));
    SavingUi ui(path);
    {
        ModalAnswer<CDlgSelOutputLevel> accept([](CDlgSelOutputLevel* dialog) { dialog->accept(); });
        QPushButton* button = frame->GetBar()->Button(SummaryCmd::LevelToOutput);
        ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
        button->click();
    }
    EXPECT_EQ(ui.messages, QStringList{CHarloDoc::kProcessComplete});

    // Every table: "Freq.[Hz]" heads the band column, the model names the columns beside it.
    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(path);
    ASSERT_GT(book->GetSheetCount(), 0);
    const int bands = project->GetFreqBands()->GetFreqCount();
    int clearedTables = 0, filledCells = 0;
    for (int s = 1; s <= book->GetSheetCount(); ++s) {
        const CWorksheet& sheet = *book->GetSheet(s);
        for (int r = 1; r <= sheet.GetLastRow(); ++r) {
            for (int c = 1; c <= sheet.GetLastColumn(); ++c) {
                if (sheet.GetText(r, c) != QLatin1String("Freq.[Hz]"))
                    continue;
                for (int j = c + 1; !sheet.GetText(r, j).isEmpty(); ++j) {
                    const bool isCleared = sheet.GetText(r, j) == clearedName;
                    clearedTables += isCleared ? 1 : 0;
                    for (int b = 1; b <= bands; ++b) {
                        const QString cell = sheet.GetText(r + b, j);
                        if (isCleared)
                            EXPECT_EQ(cell, QString()) << sheet.GetName().toStdString() << " row " << r + b;
                        else
                            filledCells += cell.isEmpty() ? 0 : 1;
                    }
                }
            }
        }
    }
    EXPECT_GT(clearedTables, 0);
    EXPECT_GT(filledCells, 0) << "the other models' values are written";
}

TEST_F(SummaryLevelOutputTest, OutputToExcelPastesTheDesignSheetsOfTheChosenSystems)
{
    RegisterSummaryWorkbookOutputs();
    OpenSample();
    CHarloProject* project = Project();
    FillL2Etls(project);
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    ASSERT_GT(doc.GetRowCount(), 1);
    const QList<int> models(doc.GetColumnModels().begin(), doc.GetColumnModels().end());
    // Only the first row is chosen for output.
    CZoArray<int>& flags = doc.GetOutputRows();
    flags.RemoveAll();
    for (int r = 0; r < doc.GetRowCount(); ++r)
        flags.Add(r == 0 ? 1 : 0);

    // One registered average range: all the sample's bands, as the summary's own range.
    project->GetAverageFreqRanges().RemoveAll();
    project->GetAverageFreqRanges().Add(AVEIFREQ{0, project->GetModel(0)->GetOctaveManager()->GetFreqCount() - 1});

    const QString path = Path(QStringLiteral("systems.xlsx"));
    SavingUi ui(path);
    CSummaryOutputSource source(doc);
    ASSERT_TRUE(COutput().ExportSystemEtls(models, source));

    // The chosen SYSTEM's sheet holds its design sheet's table as the sheet copies it.
    const QString system = doc.GetRowSubsystem(0);
    QString expected;
    int rows = 0;
    int columns = 0;
    ASSERT_TRUE(DesignSheetTable()->CopyTable(doc.GetKind(), system, models, expected, rows, columns));
    ASSERT_GT(rows, 0);
    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(path);
    ASSERT_NE(book, nullptr);
    const CWorksheet* sheet = nullptr;
    for (int i = 1; i <= book->GetSheetCount(); ++i)
        if (book->GetSheet(i)->GetName() == system)
            sheet = book->GetSheet(i);
    ASSERT_NE(sheet, nullptr) << system.toStdString();
    EXPECT_EQ(sheet->GetText(2, 2), QStringLiteral("%1 SYSTEM").arg(system));
    const QStringList first = expected.split(QLatin1Char('\n')).value(0).split(QLatin1Char('\t'));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(sheet->GetText(3, 2), first.value(0));
}

} // namespace

// The user cancels the file dialog of either output: nothing was started, so nothing is said,
// least of all that the process failed; no file is written.
TEST_F(SummaryLevelOutputTest, ACancelledFileDialogIsNoFailure)
{
    RegisterSummaryWorkbookOutputs();
    OpenSample();
    FillL2Etls(Project());
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    ASSERT_GE(doc.GetColumnModels().GetSize(), 2);
    // What Output to Excel checks before its file dialog: a SYSTEM chosen, a range registered.
    CZoArray<int>& flags = doc.GetOutputRows();
    flags.RemoveAll();
    for (int r = 0; r < doc.GetRowCount(); ++r)
        flags.Add(r == 0 ? 1 : 0);
    Project()->GetAverageFreqRanges().RemoveAll();
    Project()->GetAverageFreqRanges().Add(AVEIFREQ{0, Project()->GetModel(0)->GetOctaveManager()->GetFreqCount() - 1});
    for (const char* output : {"Level to Output", "Output to Excel"}) {
        SCOPED_TRACE(output);
        SavingUi ui{QString()}; // the file dialog's Cancel
        if (QLatin1String(output) == QLatin1String("Level to Output")) {
            ModalAnswer<CDlgSelOutputLevel> accept([](CDlgSelOutputLevel* dialog) { dialog->accept(); });
            frame->GetBar()->Button(SummaryCmd::LevelToOutput)->click();
        } else {
            frame->GetView()->ToggleColumn(CSummaryView::kFirstModelColumn);
            frame->GetView()->ToggleColumn(CSummaryView::kFirstModelColumn + 1);
            frame->GetBar()->Button(SummaryCmd::OutputToExcel)->click();
            CDlgPostProcessing* dialog = GetPostProcessingDialog();
            ASSERT_NE(dialog, nullptr);
            dialog->GetOutputButton()->click();
        }
        EXPECT_EQ(ui.messages, QStringList()) << ui.messages.join('\n').toStdString();
    }
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());
}
