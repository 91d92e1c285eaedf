// The user guide's walk through the design program, step by step as a newcomer follows it, against
// a real model program: File > New from the model program's document (its base model), a second
// model added later through "Add/Del. Model", the input cavities and two acoustic SYSTEMs given
// in "Define SYSTEM" (the later model through "Edit SYSTEM"), the name mapping confirmed, the
// levels and the target cavity chosen, "Calculate ETLs" on the summary, the design sheet of a
// SYSTEM for both models, its PDF and the level workbook, read back. On the way it writes the
// guide's images of the design program's windows.
#include "ui/tests/ModalTestSupport.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgMakeUserPartsWnd.h"
#include "ui/CDlgNewProject.h"
#include "ui/CDlgSetRevoProjectWnd.h"
#include "ui/CDlgWizardBarWnd.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloSheetView.h"
#include "ui/CHarloView.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"
#include "ui/CSummaryFrame.h"
#include "ui/CSummaryView.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryCommandIds.h"
#include "ui/SummaryWindows.h"

#include "etl/ui/CDlgSelOutputLevel.h"
#include "etl/ui/CDlgSelTargetCavityWnd.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "ui/CEtlGraphFrame.h"
#include "framework/ui/CColorButton.h"

#include "presentation/CHarloSheetDoc.h"
#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryOutputSource.h"

#include "shell/HarloCommandIds.h"

#include "automation/CDispatch.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoDocument.h"
#include "settings/CSettingsStore.h"
#include "workbook/CWorkbook.h"

#include "SeaGuideImages.h"
#include "SeaTestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

/// Answers the program's questions: the import's question about experimental data is answered
/// No (a newcomer's model has none to keep), every other Yes; a file to save goes where the walk
/// says for its kind.
class WalkUi : public IHarloUserInteraction {
public:
    WalkUi() { m_previous = SetHarloUserInteraction(this); }
    ~WalkUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        messages << text;
        asked << text;
        return text.contains(QLatin1String("experimental")) ? Answer::No : Answer::Yes;
    }
    Answer AskOkCancel(const QString& text) override
    {
        messages << text;
        asked << text;
        return Answer::Ok;
    }
    QString AskSaveFilePath(const QString&, const QString& filter, const QString&) override
    {
        return filter.contains(QLatin1String("pdf")) ? pdf : workbook;
    }
    QStringList messages;
    QStringList asked; ///< the questions among the messages
    QString pdf, workbook;

private:
    IHarloUserInteraction* m_previous = nullptr;
};

/// An acoustic SYSTEM as the walk defines it: the cavities it joins (the footwells are the dash's
/// middle targets, which its lower panels face) and the panels between them.
struct WalkSystem {
    const char* name;
    QStringList cavities;
    QStringList panels;
};

const WalkSystem kWalkSystems[] = {
    {"Dash", {"Engine bay", "Cabin front", "Footwell front-C-L", "Footwell front-C-R"},
     {"Dash upper", "Dash lower-L", "Dash lower-R"}},
    {"Floor", {"Underbody", "Cabin front"}, {"Floor seat-L", "Floor seat-R", "Tunnel"}},
};

const QStringList kWalkInputs = {"Engine bay", "Underbody"};

/// Sets the check of every row of a check list to whether its text is in `names`, as clicks do.
void TickExactly(QListWidget* list, const QStringList& names)
{
    QStringList offered;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        offered << item->text();
        const Qt::CheckState want = names.contains(item->text()) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != want) {
            list->setCurrentRow(i);
            item->setCheckState(want);
        }
    }
    for (const QString& name : names)
        EXPECT_TRUE(offered.contains(name)) << name.toStdString() << " not offered";
}

class HandMadeProjectWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not part of this build";
#else
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("config")));
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"),
                                                                         QStringLiteral(REVO_PROGRAM)));
        CDispatch::SetStartTimeout(60000);
        for (const char* name : {"sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))))
                << name;
        // The windows of the program a user starts.
        m_app = std::make_unique<CHarloWinApp>();
        RegisterSummaryWindows(*m_app);
        RegisterSheetWindows(*m_app);
        RegisterEtlWindows(*m_app);
        RegisterSummaryWorkbookOutputs();
        ASSERT_TRUE(m_app->CreateMainFrame());
        m_app->GetMainFrame()->resize(1000, 640);
        m_app->GetMainFrame()->show();
        m_ui = std::make_unique<WalkUi>();
        CZoDocument::SetSaveQuestion([](CZoDocument&) { return CZoDocument::kSaveNo; });
        CHarloFilePrompt::SetAnswer([this](const CHarloFilePrompt::Request& r) -> QStringList {
            if (r.kind == CHarloFilePrompt::Kind::OpenMany)
                return {m_dir.filePath(QStringLiteral("sample-car-input.txt"))};
            if (r.filter.contains(QLatin1String(".revo")))
                return {m_dir.filePath(QStringLiteral("sample-car.revo"))};
            return {};
        });
        // A dialog nobody answers would hang the run: name it and close it.
        m_watch.setInterval(120000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal && !ModalsInAction().contains(modal)) {
                ADD_FAILURE() << "unanswered dialog " << modal->metaObject()->className();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
            m_lastModal = modal;
        });
        m_watch.start();
#endif
    }
    void TearDown() override
    {
        m_watch.stop();
        CHarloFilePrompt::SetAnswer({});
        m_app.reset();
        m_ui.reset();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }

    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CHarloProject* Project() { return m_app->GetHarloDoc() ? m_app->GetHarloDoc()->GetProject() : nullptr; }
    CHarloView* View() { return Frame().ProjectFrames().front()->GetView(); }
    std::string Messages() const { return m_ui->messages.join(QLatin1Char('\n')).toStdString(); }
    void SelectModel(int m)
    {
        CHarloView* view = View();
        for (int row = 0; row < view->GridModel()->rowCount(); ++row) {
            const QStandardItem* id = view->GridModel()->item(row, CHarloView::kColId);
            if (id && id->text().trimmed() == QString::number(Project()->GetModel(m)->GetModelId())) {
                view->selectRow(row);
                Frame().UpdateCommandUi();
                return;
            }
        }
        ADD_FAILURE() << "no row of model " << m;
    }
    /// "Revo Project File Settings": the document, its model project `index`, the cabin's front
    /// as target and the input power file.
    void OnRevoSettings(int index)
    {
        OnModal<CDlgSetRevoProjectWnd>([index](CDlgSetRevoProjectWnd* dlg) {
            ButtonOf(dlg, 1105)->click();
            dlg->findChild<QComboBox*>(QStringLiteral("Combo1143"))->setEditText(QStringLiteral("Cabin front"));
            OnModal<CDlgSelRevoModelWnd>([index](CDlgSelRevoModelWnd* select) {
                select->findChild<QListWidget*>(QStringLiteral("List1331"))->setCurrentRow(index);
                ClickOk(select);
            });
            ButtonOf(dlg, 1032)->click();
            ButtonOf(dlg, 1102)->click();
            ClickOk(dlg);
        });
    }
    template <class T>
    T* Window() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<T*>(w))
                return f;
        return nullptr;
    }
    /// Shows `window` alone and maximised in the main frame and saves the frame as a guide image.
    void ShootInFrame(QMdiSubWindow* window, const QString& name)
    {
        window->showMaximized();
        Frame().GetMdiArea()->setActiveSubWindow(window);
        sea_guide::Shoot(&Frame(), name, m_dir.path());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<WalkUi> m_ui;
    QTimer m_watch;
    QWidget* m_lastModal = nullptr;
};

} // namespace

TEST_F(HandMadeProjectWalkTest, ANewProjectSetUpByHandReachesItsFirstEtlsSheetAndOutputs)
{
    const QString path = m_dir.filePath(QStringLiteral("walk.hlo"));

    // File > New: where to save, then the model program's document and its base model.
    CHarloFilePrompt::Answer previous;
    previous = CHarloFilePrompt::SetAnswer([&](const CHarloFilePrompt::Request& r) {
        if (r.kind != CHarloFilePrompt::Kind::Save)
            return previous(r);
        OnModal<CDlgNewProject>([this](CDlgNewProject* kind) {
            OnRevoSettings(0);
            ClickOk(kind);
        });
        return QStringList{path};
    });
    Frame().OnCommand(HarloCmd::FileNew);
    CHarloFilePrompt::SetAnswer(previous);
    ASSERT_TRUE(Project()) << Messages();
    ASSERT_EQ(Project()->GetModelCount(), 2) << Messages();
    constexpr int base = 1;
    // Its name typed into the project window's Model Name cell.
    SelectModel(base);
    View()->GridModel()->item(View()->currentIndex().row(), CHarloView::kColName)->setText(QStringLiteral("Base model"));
    EXPECT_EQ(Project()->GetModel(base)->GetName(), QStringLiteral("Base model"));

    // No target model of its own: its bar is skipped.
    OnModal<CDlgWizardBarWnd>([](CDlgWizardBarWnd* bar) { bar->Step(2)->click(); });
    Frame().OnCommand(HarloCmd::SetTargetModel);

    // A model added later: the document's second model project.
    OnModal<CDlgWizardBarWnd>([this](CDlgWizardBarWnd* bar) {
        OnRevoSettings(1);
        bar->Step(1321)->click();
    });
    Frame().OnCommand(HarloCmd::AddDelModel);
    ASSERT_EQ(Project()->GetModelCount(), 3) << Messages();
    constexpr int later = 2;

    // Define SYSTEM on each model: the input cavities, then the SYSTEMs (made new on the first
    // model, given their parts with Edit SYSTEM on the later one), enabled.
    for (int m : {base, later}) {
        SCOPED_TRACE(m);
        SelectModel(m);
        OnModal<CDlgDefSystemComponentsWnd>([this, m](CDlgDefSystemComponentsWnd* def) {
            OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* inputs) {
                // The list starts with the document's source cavities: the sample names none.
                EXPECT_EQ(inputs->List()->count(), 0);
                inputs->List()->selectAll();
                if (inputs->List()->count() > 0)
                    ButtonOf(inputs, 4538)->click();
                ButtonOf(inputs, 4537)->click();
                CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
                ASSERT_TRUE(picker);
                // Among the cavities nothing is preset: an OK before a choice adds nothing.
                EXPECT_GT(picker->Combo()->count(), 1);
                EXPECT_EQ(picker->Combo()->currentText(), QString());
                picker->accept();
                EXPECT_EQ(inputs->List()->count(), 0);
                for (const QString& name : kWalkInputs) {
                    picker->Combo()->setCurrentText(name);
                    picker->accept();
                }
                ClickOk(inputs);
            });
            ButtonOf(def, 1366)->click();
            for (const WalkSystem& system : kWalkSystems) {
                SCOPED_TRACE(system.name);
                OnModal<CDlgMakeUserPartsWnd>([m, &system](CDlgMakeUserPartsWnd* make) {
                    if (m == base)
                        make->findChild<QLineEdit*>(QStringLiteral("Edit1311"))->setText(QLatin1String(system.name));
                    TickExactly(make->List(1331), system.cavities);
                    TickExactly(make->List(1332), system.panels);
                    ClickOk(make);
                    if (make->isVisible()) {
                        ADD_FAILURE() << "the SYSTEM was not stored";
                        make->reject();
                    }
                });
                if (m == base) {
                    ButtonOf(def, 1020)->click();
                } else {
                    const auto rows = def->List()->findItems(QLatin1String(system.name), Qt::MatchExactly);
                    ASSERT_EQ(rows.size(), 1);
                    def->List()->setCurrentCell(rows.front()->row(), 1);
                    ButtonOf(def, 1023)->click();
                }
            }
            def->findChild<QCheckBox*>(QStringLiteral("Check1003"))->setChecked(true);
            if (m == later)
                sea_guide::Shoot(def, QStringLiteral("harlo-define-system.png"), m_dir.path());
            ButtonOf(def, 1)->click();
        });
        Frame().OnCommand(HarloCmd::DefineSystem);
        EXPECT_GE(GetProgressLevel(Project()->GetModel(m)), 70) << Messages();
    }
    EXPECT_GE(GetProgressLevel(Project()), 70) << Messages();
    SelectModel(base);
    sea_guide::Shoot(&Frame(), QStringLiteral("harlo-project-window.png"), m_dir.path());

    // The name mapping, confirmed.
    OnModal<CDlgBenchmarkMappingTableWnd>([](CDlgBenchmarkMappingTableWnd* map) {
        // Target cavities: the sample's 14 cavities but the two inputs, as the guide counts them.
        map->SelectCategory(3);
        EXPECT_EQ(map->Grid()->rowCount(), 12);
        sea_guide::Shoot(map, QStringLiteral("harlo-name-mapping.png"));
        ButtonOf(map, 8)->click();
    });
    Frame().OnCommand(HarloCmd::NameMapping);
    ASSERT_EQ(GetProgressLevel(Project()), 80) << Messages();

    // Project > Show Summary: both models are columns, both SYSTEMs rows, still without values.
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* summary = Window<CSummaryFrame>();
    ASSERT_NE(summary, nullptr);
    CSummaryDoc& doc = summary->GetSummaryDoc();
    ASSERT_EQ(doc.GetRowCount(), 2);
    const int baseColumn = doc.GetColumnOfModel(base), laterColumn = doc.GetColumnOfModel(later);
    ASSERT_GE(baseColumn, 0);
    ASSERT_GE(laterColumn, 0);

    // Calculate ETLs: the levels dialog with the cabin's front as target; a short run asks nothing.
    OnModal<CDlgSetLevelToCalcWnd>([](CDlgSetLevelToCalcWnd* levels) {
        OnModal<CDlgSelTargetCavityWnd>([](CDlgSelTargetCavityWnd* targets) {
            targets->Targets()->setCurrentIndex(targets->Targets()->findText(QStringLiteral("Cabin front")));
            ClickOk(targets);
        });
        ButtonOf(levels, 1162)->click();
        ClickOk(levels);
    });
    m_ui->messages.clear();
    m_ui->asked.clear();
    summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    EXPECT_TRUE(m_ui->asked.isEmpty()) << m_ui->asked.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(m_ui->messages.isEmpty());
    ASSERT_TRUE(m_ui->messages.last().startsWith(QStringLiteral("Process is complete."))) << Messages();

    // The first ETLs: a number in every cell of both models.
    doc.UpdateEtlMatrix();
    summary->GetView()->viewport()->update();
    for (int r = 0; r < doc.GetRowCount(); ++r)
        for (int column : {baseColumn, laterColumn}) {
            bool ok = false;
            doc.CellText(r, column).toDouble(&ok);
            EXPECT_TRUE(ok) << doc.GetRowSubsystem(r).toStdString() << ": \"" << doc.CellText(r, column).toStdString() << '"';
        }
    ShootInFrame(summary, QStringLiteral("harlo-summary.png"));

    // Level to Output: the level workbook, one sheet per SYSTEM.
    m_ui->workbook = m_dir.filePath(QStringLiteral("levels.xlsx"));
    {
        ModalAnswer<CDlgSelOutputLevel> accept([](CDlgSelOutputLevel* dialog) { dialog->accept(); });
        summary->GetBar()->Button(SummaryCmd::LevelToOutput)->click();
    }
    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(m_ui->workbook);
    ASSERT_TRUE(book) << Messages();
    ASSERT_EQ(book->GetSheetCount(), doc.GetRowCount());
    for (int r = 0; r < doc.GetRowCount(); ++r)
        EXPECT_EQ(book->GetSheet(r + 1)->GetName(), doc.GetRowSubsystem(r));

    // Show results: the Dash's design sheet for both models, saved as PDF.
    const int dash = [&] {
        for (int r = 0; r < doc.GetRowCount(); ++r)
            if (doc.GetRowSubsystem(r) == QStringLiteral("Dash"))
                return r;
        return -1;
    }();
    ASSERT_GE(dash, 0);
    summary->GetView()->SelectRow(CSummaryView::kFirstDataRow + dash, false);
    summary->GetView()->ToggleColumn(CSummaryView::kFirstModelColumn + baseColumn);
    summary->GetView()->ToggleColumn(CSummaryView::kFirstModelColumn + laterColumn);
    summary->UpdateControls();
    QPushButton* results = summary->GetBar()->Button(SummaryCmd::ShowResults);
    ASSERT_TRUE(results->isEnabled()) << results->toolTip().toStdString();
    results->click();
    CHarloSheetFrame* sheet = Window<CHarloSheetFrame>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetSheetDoc().GetSystemName(), QStringLiteral("Dash"));
    ASSERT_EQ(sheet->GetSheetDoc().GetModelCount(), 2);
    ShootInFrame(sheet, QStringLiteral("harlo-design-sheet.png"));

    m_ui->pdf = m_dir.filePath(QStringLiteral("Dash.pdf"));
    sheet->Button(CHarloSheetFrame::SavePdf)->click();
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {m_ui->pdf, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(60000)) << "pdftotext did not end";
    // pdftotext writes the "fi" of a name as one ligature.
    const QString printed = QString::fromUtf8(reader.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
    // Read back page by page: no page holds a single row of values (a block's last row alone on
    // a page reads as forgotten).
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_ui->pdf, QStringLiteral("-")});
    ASSERT_TRUE(boxes.waitForFinished(60000)) << "pdftotext did not end";
    const QString xhtml = QString::fromUtf8(boxes.readAllStandardOutput());
    const QRegularExpression value(QStringLiteral("^-?[0-9]+\\.[0-9]$"));
    const QRegularExpression word(QStringLiteral("<word xMin=\"[-0-9.]+\" yMin=\"([-0-9.]+)\"[^>]*>([^<]*)</word>"));
    const QRegularExpression pageExp(QStringLiteral("<page [^>]*>(.*?)</page>"), QRegularExpression::DotMatchesEverythingOption);
    int pages = 0;
    for (auto p = pageExp.globalMatch(xhtml); p.hasNext();) {
        const QString words = p.next().captured(1);
        ++pages;
        std::set<long> rows; // the lines (by their top, in points) that hold a value
        for (auto w = word.globalMatch(words); w.hasNext();) {
            const QRegularExpressionMatch m = w.next();
            if (value.match(m.captured(2)).hasMatch())
                rows.insert(std::lround(m.captured(1).toDouble()));
        }
        EXPECT_NE(rows.size(), 1u) << "page " << pages << " holds one row of values";
    }
    EXPECT_GT(pages, 1);
    // The page names both models and shows the SYSTEM ETL each has in the summary.
    for (int column : {baseColumn, laterColumn}) {
        EXPECT_TRUE(printed.contains(doc.GetColumnNames().GetAt(column))) << doc.GetColumnNames().GetAt(column).toStdString();
        const QString etl = doc.CellText(dash, column);
        EXPECT_TRUE(printed.split(QRegularExpression(QStringLiteral("\\s+"))).contains(etl))
            << etl.toStdString() << " not printed:\n" << printed.toStdString();
    }

    // File > Save keeps the project and its ETLs.
    Frame().OnCommand(HarloCmd::FileSave);
    QString error;
    std::unique_ptr<CHarloProject> saved = CHarloDoc::ReadProjectFile(path, &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->GetModelCount(), 3);

    sea_guide::ExpectGuideImagesCurrent(QStringLiteral("harlo-"));
}
