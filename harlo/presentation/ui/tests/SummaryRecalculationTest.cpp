// "Calculate ETLs" of the summary on a calculated sample, with real model-program processes, as a
// user runs it: the level dialog's boxes ticked (Check All and L0/L1/L2) recalculate the model and
// the summary, also as the saved file reopens, shows what the first calculation showed; after a
// failed and after a cancelled run the open design sheet's commands are back, and the level
// dialog and the last message say what the run left.
#include "SummaryWinTestSupport.h"
#include "ui/tests/ModalTestSupport.h"

#include "ui/CDlgProgress.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryCommandIds.h"

#include "shell/CHarloCommandTarget.h"
#include "shell/HarloCommandIds.h"

#include "archive/CArchive.h"
#include "automation/CDispatch.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "etl/ui/EtlWindows.h"

#include "SeaChildProcesses.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>

#include <unistd.h>

namespace {

/// The base model: the one model calculated, so that the runs are about it alone.
constexpr int kModel = 1;
const char* const kFiles[] = {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"};

class SummaryRecalculationTest : public ::testing::Test {
protected:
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
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_app = std::make_unique<CHarloWinApp>();
        RegisterSummaryWindows(*m_app);
        RegisterEtlWindows(*m_app);
        RegisterSheetWindows(*m_app);
        ASSERT_TRUE(m_app->CreateMainFrame());
        m_ui = std::make_unique<RecordingUi>();
        CZoDocument::SetSaveQuestion([](CZoDocument&) { return CZoDocument::kSaveNo; });
        UseRevo(QStringLiteral(REVO_PROGRAM));
        CDispatch::SetStartTimeout(60000);
#endif
    }
    void TearDown() override
    {
        m_app.reset();
        m_ui.reset();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CHarloProject* Project() { return m_app->GetHarloDoc() ? m_app->GetHarloDoc()->GetProject() : nullptr; }
    /// The open acoustic summary window, null when none.
    CSummaryFrame* SummaryFrame() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList()) {
            auto* f = qobject_cast<CSummaryFrame*>(w);
            if (f && f->GetSummaryDoc().GetKind() == 2)
                return f;
        }
        return nullptr;
    }

    void UseRevo(const QString& program)
    {
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"), program));
    }

    /// The sample calculated once through the summary (the model to level 5), open: the first
    /// test that needs it calculates it, the others start from its files.
    void OpenCalculated()
    {
        const QString from = s_calculated ? s_calculated->path() : SeaSourceDir() + QStringLiteral("/examples");
        for (const char* name : kFiles) {
            QFile::remove(Path(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + QLatin1String(name), Path(QLatin1String(name)))) << name;
        }
        m_project = Path(QStringLiteral("sample-car.hlo"));
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        for (int m = 0; m < Project()->GetModelCount(); ++m)
            Project()->GetModel(m)->SetCalcCheck(m == kModel);
        if (s_calculated)
            return;
        CSummaryFrame* summary = ShowSummary();
        ASSERT_NE(summary, nullptr);
        // A model not calculated opens with L0/L1/L2 ticked; To L5 takes it all the way.
        Calculate(summary, [](CDlgSetLevelToCalcWnd* dialog) { Tick(dialog, CDlgSetLevelToCalc::kL5); });
        ASSERT_EQ(m_ui->messages, QStringList{QStringLiteral("Process is complete.")});
        auto kept = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(kept->isValid());
        for (const char* name : kFiles)
            ASSERT_TRUE(QFile::copy(Path(QLatin1String(name)), kept->filePath(QLatin1String(name)))) << name;
        s_calculated = kept.release();
    }

    CSummaryFrame* ShowSummary()
    {
        if (CSummaryFrame* open = SummaryFrame())
            return open;
        EXPECT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
        return SummaryFrame();
    }

    /// "Calculate ETLs": `choose` ticks in the level dialog, OK, the long run confirmed.
    void Calculate(CSummaryFrame* summary, std::function<void(CDlgSetLevelToCalcWnd*)> choose)
    {
        OnModal<CDlgSetLevelToCalcWnd>([choose](CDlgSetLevelToCalcWnd* dialog) {
            choose(dialog);
            ClickOk(dialog);
        });
        m_ui->messages.clear();
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    }

    static int RowOf(CDlgSetLevelToCalcWnd* dialog)
    {
        const auto& rows = dialog->Rules().Rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].model == kModel)
                return int(r);
        ADD_FAILURE() << "the model is no row of the level dialog";
        return 0;
    }
    /// Ticks a box of the model's row, as a click does.
    static void Tick(CDlgSetLevelToCalcWnd* dialog, int column)
    {
        QTableWidgetItem* item = dialog->Grid()->item(CDlgSetLevelToCalcWnd::GridRow(RowOf(dialog)),
                                                      CDlgSetLevelToCalcWnd::GridColumn(column));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->flags() & Qt::ItemIsUserCheckable) << column;
        item->setCheckState(Qt::Checked);
    }
    /// What the level dialog says of the model: L0/L1/L2, L3, L4, L5.
    QStringList Statuses()
    {
        QStringList out;
        OnModal<CDlgSetLevelToCalcWnd>([&out](CDlgSetLevelToCalcWnd* dialog) {
            for (int c : {4, 6, 8, 10})
                out << dialog->Grid()
                           ->item(CDlgSetLevelToCalcWnd::GridRow(RowOf(dialog)), CDlgSetLevelToCalcWnd::GridColumn(c))
                           ->text();
            dialog->reject();
        });
        ShowSummary()->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
        return out;
    }

    /// The model's column of the summary table as it shows.
    QStringList Column()
    {
        CSummaryFrame* summary = ShowSummary();
        const int column = summary->GetSummaryDoc().GetColumnOfModel(kModel);
        EXPECT_GE(column, 0);
        QStandardItemModel* grid = summary->GetView()->GridModel();
        QStringList out;
        for (int r = 3; r < grid->rowCount(); ++r)
            out << grid->item(r, 1)->text() + QLatin1Char('=') + grid->item(r, column + 2)->text();
        return out;
    }

    QByteArray Snapshot()
    {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(Project());
        return bytes;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<RecordingUi> m_ui;
    QString m_project;
};

QTemporaryDir* SummaryRecalculationTest::s_calculated = nullptr;

/// A list as a failure shows it.
std::string Text(const QStringList& list)
{
    return list.join(QLatin1String(" | ")).toStdString();
}
const QStringList kAllCalculated(4, QStringLiteral("Calculated"));

/// Every value of the column is a number.
void ExpectFilled(const QStringList& column)
{
    ASSERT_FALSE(column.isEmpty());
    for (const QString& cell : column) {
        bool ok = false;
        cell.section(QLatin1Char('='), 1).toDouble(&ok);
        EXPECT_TRUE(ok) << cell.toStdString();
    }
}

TEST_F(SummaryRecalculationTest, RecalculatingWithEveryBoxTickedKeepsTheSummaryAndItsFile)
{
    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList first = Column();
    ExpectFilled(first);
    EXPECT_EQ(Text(Statuses()), Text(kAllCalculated));

    // Check All and L0/L1/L2: the model calculated anew from its start.
    Calculate(ShowSummary(), [](CDlgSetLevelToCalcWnd* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("Check1003"))->click();
        Tick(dialog, CDlgSetLevelToCalc::kL2);
        for (int c : {CDlgSetLevelToCalc::kL2, CDlgSetLevelToCalc::kL3, CDlgSetLevelToCalc::kL4, CDlgSetLevelToCalc::kL5})
            EXPECT_TRUE(dialog->Rules().Rows()[size_t(RowOf(dialog))].tick[c]) << c;
    });
    EXPECT_EQ(m_ui->messages, QStringList{QStringLiteral("Process is complete.")});
    EXPECT_EQ(Text(Column()), Text(first));
    EXPECT_EQ(Text(Statuses()), Text(kAllCalculated));

    // The saved project holds it.
    ShowSummary()->close();
    m_app->CloseMainDocument();
    ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
    EXPECT_EQ(Text(Column()), Text(first));
    EXPECT_EQ(Text(Statuses()), Text(kAllCalculated));
}

TEST_F(SummaryRecalculationTest, AfterAFailedOrCancelledRunTheSheetWorksAndTheWindowsTellWhatIsKept)
{
    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = Column();
    ExpectFilled(before);

    // The design sheet of the first SYSTEM for the model and the target model.
    CSummaryFrame* summary = ShowSummary();
    CSummaryView* view = summary->GetView();
    const int column = summary->GetSummaryDoc().GetColumnOfModel(kModel);
    view->OnCellClicked(1, column + 2);
    view->OnCellClicked(1, summary->GetSummaryDoc().GetColumnOfModel(0) + 2);
    view->OnCellClicked(3, 0);
    // The summary opens the sheet anew whenever it refreshes: the sheet open at each moment.
    const auto sheet = [this]() -> CHarloSheetFrame* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : Frame().GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<CHarloSheetFrame*>(w))
                return f;
        return nullptr;
    };
    const auto expectCommands = [&](const char* when) {
        CHarloSheetFrame* open = sheet();
        ASSERT_NE(open, nullptr) << when;
        for (int id : {CHarloSheetFrame::CopyTable, CHarloSheetFrame::SavePdf, CHarloSheetFrame::SaveImage}) {
            QPushButton* button = open->Button(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_TRUE(button->isEnabled()) << when << ": " << id << " " << button->toolTip().toStdString();
        }
    };
    expectCommands("opened");

    // A run whose model program cannot start fails; the sheet's commands come back with it.
    UseRevo(Path(QStringLiteral("no-such-program")));
    Calculate(summary, [](CDlgSetLevelToCalcWnd* dialog) { Tick(dialog, CDlgSetLevelToCalc::kL5); });
    ASSERT_FALSE(m_ui->messages.isEmpty());
    EXPECT_TRUE(m_ui->messages.last().startsWith(QStringLiteral("Process is failed."))) << m_ui->messages.join('\n').toStdString();
    expectCommands("after a failed run");
    // "To L5" kept the results: nothing replaced them, so they are level 5 still.
    EXPECT_EQ(Text(Statuses()), Text(kAllCalculated));
    EXPECT_EQ(Text(Column()), Text(before));

    // "To L5" again, cancelled once its model programs run.
    UseRevo(QStringLiteral(REVO_PROGRAM));
    const QByteArray tree = Snapshot();
    bool clicked = false;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<CDlgProgress*>(w);
            if (progress && progress->isVisible() && !clicked && !LiveChildren(::getpid(), "revo").empty()) {
                clicked = true;
                progress->CancelButton()->click();
            }
        }
    });
    poll.start();
    Calculate(summary, [](CDlgSetLevelToCalcWnd* dialog) { Tick(dialog, CDlgSetLevelToCalc::kL5); });
    poll.stop();
    ASSERT_TRUE(clicked) << "the run ended before it could be cancelled";
    ASSERT_FALSE(m_ui->messages.isEmpty());
    const QString last = m_ui->messages.last();
    // Cancelled before its ETLs were committed the project is as it was; in the analysis after
    // them, the results it had stay. Either way the dialog and the table say so.
    if (last == CEtlCalcCommand::kProcessCancelled)
        EXPECT_EQ(Snapshot(), tree);
    else
        EXPECT_EQ(last, CEtlCalcCommand::kAnalysisCancelled);
    expectCommands("after a cancelled run");
    EXPECT_EQ(Text(Statuses()), Text(kAllCalculated));
    EXPECT_EQ(Text(Column()), Text(before));
}

} // namespace
