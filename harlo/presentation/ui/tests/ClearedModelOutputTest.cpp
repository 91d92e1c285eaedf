// The summary's workbooks of the sample calculated with real model-program processes (the base
// model and "Modified 2" to level 3, SYSTEMs "Dash", "Floor" and "Windscreen"). As calculated, the
// level workbook and the design sheets show one value for each quantity, a calculated 0 dB
// included. After "Modified 2 > Define SYSTEM > Edit Input Subsystems" deleted the engine bay:
// Level to Output with Check All and Model Investigation, read back cell by cell. The change
// clears the model's ETLs, which then have no value: its cells are empty in every table, never
// 0 dB. Its target SPLs come from the input-power files at the target cavity, which the change
// does not touch: they are written, and calculating them again after the change gives the same
// numbers to the bit.
#include "SummaryWinTestSupport.h"
#include "ui/tests/ModalTestSupport.h"

#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgSystemGroupingWnd.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloSheetView.h"
#include "ui/SummaryCommandIds.h"

#include "shell/HarloCommandIds.h"

#include "presentation/CHarloSheetAc.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CSummaryOutputSource.h"
#include "presentation/SummaryOutputHooks.h"

#include "automation/CDispatch.h"
#include "automation/IDesignSheetTable.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CDlgSelOutputLevel.h"
#include "gfx/CNumberText.h"
#include "gfx/COctaveManager.h"
#include "workbook/CWorkbook.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <cmath>
#include <map>

namespace {

const char* const kFiles[] = {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"};
const QStringList kSystems = {QStringLiteral("Dash"), QStringLiteral("Floor"), QStringLiteral("Windscreen")};
constexpr int kBaseModel = 1;

/// Answers every question Yes and every file dialog with one path.
class SavingUi : public IHarloUserInteraction {
public:
    explicit SavingUi(QString path) : m_path(std::move(path)) { m_previous = SetHarloUserInteraction(this); }
    ~SavingUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString&) override { return Answer::Yes; }
    QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return m_path; }
    QStringList messages;

private:
    QString m_path;
    IHarloUserInteraction* m_previous = nullptr;
};

/// Whether a cell read back shows `value` as the workbook writes it with `decimals` decimals
/// (kShortest: six significant digits): empty for a band without a value.
bool Shows(const QString& cell, double value, int decimals)
{
    if (!CNumberText::HasBandValue(value))
        return cell.isEmpty();
    bool ok = false;
    const double read = cell.toDouble(&ok);
    const double step = decimals >= 0 ? 0.5 * std::pow(10.0, -decimals) : 5e-6 * std::fabs(value);
    return ok && std::fabs(read - value) <= step * (1.0 + 1e-9);
}

class ClearedModelOutputTest : public SummaryWinTest {
protected:
    bool RegisterRealSheets() const override { return true; }
    static QTemporaryDir* s_calculated;
    static void TearDownTestSuite()
    {
        delete s_calculated;
        s_calculated = nullptr;
    }

    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not part of this build";
#else
        SummaryWinTest::SetUp();
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey)
                        .WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM)));
        CDispatch::SetStartTimeout(60000);
        RegisterSummaryWorkbookOutputs();
#endif
    }
    void TearDown() override
    {
        SummaryOutputHooks() = CSummaryOutputHooks();
        SetDesignSheetTable(nullptr);
        SummaryWinTest::TearDown();
    }

    /// The sample calculated once (the first test that needs it calculates it), open.
    void OpenCalculated()
    {
        const QString from = s_calculated ? s_calculated->path() : SeaSourceDir() + QStringLiteral("/examples");
        for (const char* name : kFiles) {
            QFile::remove(Path(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + QLatin1String(name), Path(QLatin1String(name)))) << name;
        }
        m_project = Path(QStringLiteral("sample-car.hlo"));
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        m_cleared = ModelNamed("Modified 2");
        ASSERT_GT(m_cleared, kBaseModel);
        if (s_calculated)
            return;
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m) {
            project->GetModel(m)->SetCalcCheck(m == kBaseModel || m == m_cleared);
            CHarloSystemGroup* group = project->GetModel(m)->GetSystemGroup(kHarloKindAcoustic);
            for (int s = 0; group && s < group->GetSystemCount(); ++s)
                group->GetSystem(s)->SetEnabled(kSystems.contains(group->GetSystem(s)->GetName()) ? 1 : 0);
        }
        CEtlCalcRequest request;
        request.kind = kHarloKindAcoustic;
        request.level = 3;
        request.middleTargetLevel = 0;
        request.threads = 2;
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
        ASSERT_TRUE(outcome.ok) << (outcome.message + QLatin1Char('\n') + outcome.failures.join(QLatin1Char('\n'))).toStdString();
        ASSERT_TRUE(m_app->GetHarloDoc()->AutoSave());
        auto kept = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(kept->isValid());
        for (const char* name : kFiles)
            ASSERT_TRUE(QFile::copy(Path(QLatin1String(name)), kept->filePath(QLatin1String(name)))) << name;
        s_calculated = kept.release();
    }

    int ModelNamed(const char* name)
    {
        for (int m = 0; m < Project()->GetModelCount(); ++m)
            if (Project()->GetModel(m)->GetName() == QLatin1String(name))
                return m;
        return -1;
    }

    /// Modified 2 > Define SYSTEM > Edit Input Subsystems > Engine bay > Delete > Yes > OK > Yes
    /// > OK > OK, as a user does it.
    void DeleteTheEngineBayInput()
    {
        bool deleted = false;
        OnModal<CDlgDefSystemComponentsWnd>([&deleted](CDlgDefSystemComponentsWnd* define) {
            OnModal<CDlgEditInputSubsystemsWnd>([&deleted](CDlgEditInputSubsystemsWnd* inputs) {
                const QList<QListWidgetItem*> found =
                    inputs->List()->findItems(QStringLiteral("Engine bay"), Qt::MatchExactly);
                if (found.size() == 1) {
                    found.front()->setSelected(true);
                    ButtonOf(inputs, 4538)->click();
                    deleted = inputs->List()->findItems(QStringLiteral("Engine bay"), Qt::MatchExactly).isEmpty();
                }
                ClickOk(inputs);
            });
            ButtonOf(define, 1366)->click();
            ClickOk(define);
        });
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        m_app->GetHarloDoc()->DefineSystem(m_cleared, kHarloKindAcoustic);
        ASSERT_TRUE(deleted) << "the engine bay was no input subsystem of Modified 2";
        for (const QString& name : kSystems) {
            const CHarloSystem* system = FindModelSystemMapped(name, m_cleared, kHarloKindAcoustic);
            ASSERT_NE(system, nullptr);
            EXPECT_LT(system->GetCalculatedLevel(), 1) << name.toStdString() << ": the change cleared no ETL";
        }
    }

    /// Every band value of every target-SPL function of the model.
    std::vector<std::vector<double>> TargetSpls(int model)
    {
        std::vector<std::vector<double>> out;
        CHarloModelData* data = Project()->GetModel(model);
        for (int i = 0; i < data->GetLink()->GetInputPowerFileCount(); ++i) {
            const CZoFunc* f = data->GetSplFunc(i);
            out.push_back(f ? f->GetValues() : std::vector<double>());
        }
        return out;
    }

    /// Summary > Level to Output with Check All, into `path`.
    void LevelToOutput(CSummaryFrame* frame, const QString& path)
    {
        SavingUi ui(path);
        {
            ModalAnswer<CDlgSelOutputLevel> checkAll([](CDlgSelOutputLevel* dialog) {
                dialog->GetCheckAll()->setChecked(true);
                dialog->accept();
            });
            QPushButton* button = frame->GetBar()->Button(SummaryCmd::LevelToOutput);
            ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
            button->click();
        }
        ASSERT_EQ(ui.messages, QStringList{CHarloDoc::kProcessComplete});
    }

    /// Level to Output, then the design sheet of each SYSTEM for the base model and Modified 2
    /// (Show results): each of its L3 rows against the band mean of the workbook's column of that
    /// row and model. `shown` gets each cell's text by "SYSTEM / row / model".
    void CompareLevelThree(const QString& path, std::map<QString, QString>& shown)
    {
        ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
        CSummaryFrame* frame = SummaryFrame();
        ASSERT_NE(frame, nullptr);
        LevelToOutput(frame, path);
        ASSERT_FALSE(HasFatalFailure());
        const std::unique_ptr<CWorkbook> book = CWorkbook::Open(path);
        ASSERT_TRUE(book);
        const CSummaryDoc& doc = frame->GetSummaryDoc();
        CSummaryView* view = frame->GetView();
        // The two models' columns marked (an earlier look left them so).
        for (int model : {kBaseModel, m_cleared}) {
            const int column = CSummaryView::kFirstModelColumn + doc.GetColumnOfModel(model);
            if (!view->GetMarkedColumns().contains(column))
                view->ToggleColumn(column);
        }
        for (int r = 0; r < doc.GetRowCount(); ++r) {
            const QString system = doc.GetRowSubsystem(r);
            if (!kSystems.contains(system))
                continue;
            SCOPED_TRACE(system.toStdString());
            view->SelectRow(CSummaryView::kFirstDataRow + r, false);
            frame->UpdateControls();
            QPushButton* results = frame->GetBar()->Button(SummaryCmd::ShowResults);
            ASSERT_TRUE(results->isEnabled()) << results->toolTip().toStdString();
            results->click();
            CHarloSheetFrame* opened = SheetFrame();
            ASSERT_NE(opened, nullptr);
            ASSERT_EQ(opened->GetSheetDoc().GetModelCount(), 2);
            const auto& sheet = static_cast<const CHarloSheetAc&>(opened->GetView()->GetSheet());
            const CHarloSheetAc::Block& l3 = sheet.GetBlock(CHarloSheetAc::L3);
            const CSheetGrid& grid = sheet.Grid();
            const CWorksheet* page = book->GetSheet(book->FindSheet(system));
            ASSERT_NE(page, nullptr);
            // The workbook's L3 tables: the row's label above "Freq.[Hz]", the models beside it.
            for (int hr = 3; hr <= page->GetLastRow(); ++hr)
                for (int hc = 1; hc <= page->GetLastColumn(); ++hc) {
                    if (page->GetText(hr, hc) != QLatin1String("Freq.[Hz]")
                        || !page->GetText(hr - 2, hc).startsWith(QLatin1String("L3 ETL")))
                        continue;
                    const QString label = page->GetText(hr - 1, hc);
                    // The sheet's row of the label; the ETL itself (no label) is its first row.
                    int row = label.isEmpty() ? 6 : -1;
                    for (int sr = 7; sr <= grid.GetRowCount() && row < 0; ++sr)
                        if (grid.At(sr, l3.firstLabel).text == label || grid.At(sr, l3.firstLabel + 1).text == label)
                            row = sr;
                    ASSERT_GE(row, 0) << label.toStdString();
                    for (int i = 0; i < 2; ++i) {
                        const CHarloModelData* model = Project()->GetModel(opened->GetSheetDoc().GetModelIndex(i));
                        int j = hc + 1;
                        while (!page->GetText(hr, j).isEmpty() && page->GetText(hr, j) != model->GetName())
                            ++j;
                        ASSERT_EQ(page->GetText(hr, j), model->GetName()) << label.toStdString();
                        double sum = 0.0;
                        int n = 0;
                        for (int b = model->GetFreqRangeStart(kHarloKindAcoustic);
                             b <= model->GetFreqRangeEnd(kHarloKindAcoustic) && b + hr + 1 <= page->GetLastRow(); ++b) {
                            const QString cell = page->GetText(hr + 1 + b, j);
                            if (!cell.isEmpty())
                                sum += cell.toDouble(), ++n;
                        }
                        const QString text = grid.At(row, l3.firstValue + i).text;
                        const QString where = QStringLiteral("%1 / %2 / %3")
                                                  .arg(system, label.isEmpty() ? QStringLiteral("ETL") : label, model->GetName());
                        shown[where] = text;
                        const std::string at = where.toStdString() + ": \"" + text.toStdString() + '"';
                        if (n == 0) {
                            EXPECT_EQ(text, QString()) << at;
                            continue;
                        }
                        bool number = false;
                        const double value = text.toDouble(&number);
                        EXPECT_TRUE(number) << at;
                        // The workbook rounds to 4 decimals, the sheet to 1.
                        EXPECT_NEAR(value, sum / n, 0.05 + 1e-4) << at;
                    }
                }
            opened->close();
        }
    }

    /// The open design sheet; one closed earlier may wait for its deletion, its document gone.
    CHarloSheetFrame* SheetFrame() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<CHarloSheetFrame*>(w); f && !f->isHidden())
                return f;
        return nullptr;
    }

    int m_cleared = -1;
};

QTemporaryDir* ClearedModelOutputTest::s_calculated = nullptr;

// Each level-3 row of a SYSTEM's design sheet shows the band mean of the level workbook's column
// of that model. As calculated, a 0 dB (no sound-proof material in the source cavities, none of
// damping, sound-proof material or leaks on the windscreen) is 0.0 in both, never a value in one
// and an empty cell in the other; once the change of inputs cleared Modified 2's ETLs, its rows
// are empty in both.
TEST_F(ClearedModelOutputTest, TheDesignSheetsLevelThreeRowsAreTheLevelWorkbooksValuesZerosIncluded)
{
    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    std::map<QString, QString> shown;
    CompareLevelThree(Path(QStringLiteral("levels.xlsx")), shown);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shown.size(), size_t(12 * 2 * kSystems.size())) << "every row of the L3 block, each SYSTEM and model";
    const QString models[2] = {Project()->GetModel(kBaseModel)->GetName(), Project()->GetModel(m_cleared)->GetName()};
    std::vector<QString> zeros;
    for (const QString& system : kSystems)
        zeros.push_back(QStringLiteral("%1 / 3-1) Sound Proof Material (Total)").arg(system));
    for (const char* label :
         {"2-2) Damping Material (Total)", "2-3) Sound Proof Material (Total)", "2-4) Leak (Total)"})
        zeros.push_back(QStringLiteral("Windscreen / %1").arg(QLatin1String(label)));
    for (const QString& row : zeros)
        for (const QString& model : models)
            EXPECT_EQ(shown[row + QStringLiteral(" / ") + model].toStdString(), "0.0") << row.toStdString();

    DeleteTheEngineBayInput();
    ASSERT_FALSE(HasFatalFailure());
    shown.clear();
    CompareLevelThree(Path(QStringLiteral("cleared.xlsx")), shown);
    ASSERT_FALSE(HasFatalFailure());
    int clearedEmpty = 0, baseEmpty = 0;
    for (const auto& [where, text] : shown)
        (where.endsWith(QStringLiteral(" / ") + models[1]) ? clearedEmpty : baseEmpty) += text.isEmpty() ? 1 : 0;
    EXPECT_EQ(clearedEmpty, 12 * kSystems.size()) << "every row of the cleared model is empty";
    EXPECT_EQ(baseEmpty, 0) << "the base model keeps its values";
}

TEST_F(ClearedModelOutputTest, LevelToOutputLeavesEveryCellOfTheClearedModelEmptyButItsTargetSpls)
{
    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    // Calculated to level 3: the parts ETL holds the level-3 ETL and its split.
    const CHarloSystem* dash = FindModelSystemMapped(QStringLiteral("Dash"), m_cleared, kHarloKindAcoustic);
    ASSERT_TRUE(dash && dash->GetPartsEtl(0) && dash->GetPartsEtl(0)->GetChildCount() > 0);
    DeleteTheEngineBayInput();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    const QString path = Path(QStringLiteral("levels.xlsx"));
    LevelToOutput(frame, path);
    ASSERT_FALSE(HasFatalFailure());

    const QString cleared = Project()->GetModel(m_cleared)->GetName();
    const QString base = Project()->GetModel(kBaseModel)->GetName();
    const std::vector<std::vector<double>> spls = TargetSpls(m_cleared);
    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(path);
    const int bands = Project()->GetFreqBands()->GetFreqCount();
    std::map<QString, int> tables; // per block title: tables with the cleared model's column
    int baseL3Cells = 0;
    for (int s = 1; s <= book->GetSheetCount(); ++s) {
        const CWorksheet& sheet = *book->GetSheet(s);
        const CHarloSystem* baseSystem = FindModelSystemMapped(sheet.GetName(), kBaseModel, kHarloKindAcoustic);
        for (int r = 1; r <= sheet.GetLastRow(); ++r)
            for (int c = 1; c <= sheet.GetLastColumn(); ++c) {
                if (sheet.GetText(r, c) != QLatin1String("Freq.[Hz]"))
                    continue;
                const bool l0 = sheet.GetText(r - 2, 2) == QLatin1String("L0 Target SPL [dB]");
                const QString block = l0 ? sheet.GetText(r - 2, 2) : sheet.GetText(r - 2, c);
                const int input = l0 ? (c - 2) / (frame->GetSummaryDoc().GetColumnCount() + 2) : -1;
                for (int j = c + 1; !sheet.GetText(r, j).isEmpty(); ++j) {
                    const bool isCleared = sheet.GetText(r, j) == cleared;
                    tables[block] += isCleared ? 1 : 0;
                    for (int b = 0; b < bands; ++b) {
                        const QString cell = sheet.GetText(r + 1 + b, j);
                        const std::string at = sheet.GetName().toStdString() + " " + block.toStdString() + " row " +
                                               std::to_string(r + 1 + b) + " column " + std::to_string(j);
                        if (isCleared && l0) {
                            ASSERT_LT(size_t(input), spls.size());
                            EXPECT_TRUE(Shows(cell, spls[size_t(input)][size_t(b)], 4)) << at << ": " << cell.toStdString();
                        } else if (isCleared) {
                            EXPECT_EQ(cell, QString()) << at;
                        }
                    }
                    // The base model's level-3 ETL: the values of its parts ETL.
                    if (sheet.GetText(r, j) == base && block.startsWith(QLatin1String("L3 ETL")) &&
                        sheet.GetText(r - 1, c).isEmpty()) {
                        ASSERT_TRUE(baseSystem && baseSystem->GetPartsEtl(0)) << sheet.GetName().toStdString();
                        for (int b = 0; b < bands; ++b, ++baseL3Cells)
                            EXPECT_TRUE(Shows(sheet.GetText(r + 1 + b, j), baseSystem->GetPartsEtl(0)->DataValue(b), 4))
                                << sheet.GetName().toStdString() << " band " << b;
                    }
                }
            }
    }
    EXPECT_GT(tables[QStringLiteral("L0 Target SPL [dB]")], 0);
    EXPECT_GT(tables[QStringLiteral("L3 ETL [dB] - Dash")], 0);
    EXPECT_GT(tables[QStringLiteral("L1 ETL [dB] - Dash")], 0);
    EXPECT_EQ(baseL3Cells, bands * book->GetSheetCount()) << "the base model's level-3 ETL in every sheet";
    for (const auto& spl : spls)
        EXPECT_TRUE(std::any_of(spl.begin(), spl.end(), CNumberText::HasBandValue)) << "the target SPLs stay";
}

// Model Investigation of the base model and the cleared one: the cleared model's cells stay
// empty on every sheet, the base model's are its band means and band values.
TEST_F(ClearedModelOutputTest, ModelInvestigationLeavesTheCellsOfTheClearedModelEmpty)
{
    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    DeleteTheEngineBayInput();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    for (int model : {kBaseModel, m_cleared})
        frame->GetView()->ToggleColumn(frame->GetSummaryDoc().GetColumnOfModel(model) + 2);
    const QString path = Path(QStringLiteral("investigation.xlsx"));
    SavingUi ui(path);
    OnModal<CDlgSystemGroupingWnd>([](CDlgSystemGroupingWnd* grouping) { ClickOk(grouping); });
    QPushButton* button = frame->GetBar()->Button(SummaryCmd::ModelInvestigation);
    ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    button->click();
    ASSERT_EQ(ui.messages, QStringList{CHarloDoc::kProcessComplete});

    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(path);
    const QString names[2] = {Project()->GetModel(kBaseModel)->GetName(), Project()->GetModel(m_cleared)->GetName()};
    const CHarloModelData* baseModel = Project()->GetModel(kBaseModel);
    const int first = baseModel->GetFreqRangeStart(kHarloKindAcoustic);
    const int last = baseModel->GetFreqRangeEnd(kHarloKindAcoustic);
    const auto insulationOf = [&](const QString& system) {
        const CHarloSystem* s = FindModelSystemMapped(system, kBaseModel, kHarloKindAcoustic);
        return FindFuncOfType(EtlType::Insulation, s ? s->GetPartsEtl(0) : nullptr);
    };

    // L3: a block of five rows per SYSTEM, the models from column 4 in marking order.
    const CWorksheet* l3 = book->GetSheet(book->FindSheet(QStringLiteral("Insulation Components L3")));
    ASSERT_NE(l3, nullptr);
    int systems = 0;
    for (int r = 1; r <= l3->GetLastRow(); ++r) {
        if (l3->GetText(r, 3) != QLatin1String("Total"))
            continue;
        ++systems;
        CZoFunc* insulation = insulationOf(l3->GetText(r, 2));
        ASSERT_NE(insulation, nullptr) << l3->GetText(r, 2).toStdString();
        const int types[5] = {0, EtlType::Panel, EtlType::DampingTotal, EtlType::SoundProofTotal, EtlType::LeakTotal};
        for (int k = 0; k < 5; ++k) {
            const CZoFunc* f = k == 0 ? insulation : FindFuncOfType(types[k], insulation);
            double sum = 0.0;
            int n = 0;
            for (int b = first; f && b <= last && b < f->GetDataCount(); ++b)
                if (CNumberText::HasBandValue(f->DataValue(b)))
                    sum += f->DataValue(b), ++n;
            EXPECT_TRUE(Shows(l3->GetText(r + k, 4), n > 0 ? sum / n : -307.0, 1))
                << l3->GetText(r, 2).toStdString() << " " << l3->GetText(r + k, 3).toStdString() << ": "
                << l3->GetText(r + k, 4).toStdString();
            EXPECT_EQ(l3->GetText(r + k, 5), QString()) << l3->GetText(r + k, 3).toStdString();
        }
    }
    EXPECT_EQ(systems, kSystems.size());

    // Panel insulation: per SYSTEM a band table from column 40, the models beside the bands.
    const CWorksheet* panels = book->GetSheet(book->FindSheet(QStringLiteral("Panel Insulation L3")));
    ASSERT_NE(panels, nullptr);
    int tables = 0;
    for (int r = 1; r <= panels->GetLastRow(); ++r)
        for (int c = 40; c <= panels->GetLastColumn(); ++c) {
            if (panels->GetText(r, c) != QLatin1String("Freq[h]"))
                continue;
            ++tables;
            ASSERT_EQ(panels->GetText(r, c + 1), names[0]);
            ASSERT_EQ(panels->GetText(r, c + 2), names[1]);
            const CZoFunc* panel = FindFuncOfType(EtlType::Panel, insulationOf(panels->GetText(r - 1, c)));
            ASSERT_NE(panel, nullptr);
            for (int b = 0; b < Project()->GetFreqBands()->GetFreqCount(); ++b) {
                EXPECT_TRUE(Shows(panels->GetText(r + 1 + b, c + 1), panel->DataValue(b), CNumberText::kShortest))
                    << "band " << b << ": " << panels->GetText(r + 1 + b, c + 1).toStdString();
                EXPECT_EQ(panels->GetText(r + 1 + b, c + 2), QString()) << "band " << b;
            }
        }
    EXPECT_EQ(tables, kSystems.size());
}

// The target SPLs a deletion of an input subsystem keeps are what the calculation gives after
// it: "Calculate ETLs" of the model from L0 calculates them anew, to the same bits.
TEST_F(ClearedModelOutputTest, TheTargetSplsTheChangeKeepsAreWhatANewCalculationGives)
{
    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    DeleteTheEngineBayInput();
    ASSERT_FALSE(HasFatalFailure());
    CHarloModelData* model = Project()->GetModel(m_cleared);
    EXPECT_GE(model->GetPairLevel(), 1) << "the change keeps the target SPLs of the pair";
    const std::vector<std::vector<double>> kept = TargetSpls(m_cleared);
    ASSERT_FALSE(kept.empty());

    for (int m = 0; m < Project()->GetModelCount(); ++m)
        Project()->GetModel(m)->SetCalcCheck(m == m_cleared);
    // Only the floor: the dash, whose source the engine bay is, is no SYSTEM of the model now.
    CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
    for (int s = 0; s < group->GetSystemCount(); ++s)
        group->GetSystem(s)->SetEnabled(group->GetSystem(s)->GetName() == QLatin1String("Floor") ? 1 : 0);
    model->SetPairLevel(-1);
    CEtlCalcRequest request;
    request.kind = kHarloKindAcoustic;
    request.level = 2;
    request.middleTargetLevel = 0;
    request.threads = 2;
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    ASSERT_TRUE(outcome.ok) << (outcome.message + QLatin1Char('\n') + outcome.failures.join(QLatin1Char('\n'))).toStdString();
    EXPECT_GE(model->GetPairLevel(), 1);
    EXPECT_EQ(TargetSpls(m_cleared), kept);
}

} // namespace
