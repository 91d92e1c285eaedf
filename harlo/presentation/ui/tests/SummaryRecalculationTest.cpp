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
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "element/CZoFunc.h"
#include "etl/CEtlCalc.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "etl/ui/EtlWindows.h"

#include "SeaChildProcesses.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>

#include <csignal>
#include <map>
#include <sys/wait.h>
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
    /// The open summary window of the kind (2 acoustic, 1 structural), null when none.
    CSummaryFrame* SummaryFrame(int kind = 2) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList()) {
            auto* f = qobject_cast<CSummaryFrame*>(w);
            if (f && f->GetSummaryDoc().GetKind() == kind)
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

    CSummaryFrame* ShowSummary(int kind = 2)
    {
        if (CSummaryFrame* open = SummaryFrame(kind))
            return open;
        EXPECT_TRUE(Frame().Commands().Execute(kind == 2 ? HarloCmd::ShowSummary : HarloCmd::ShowSummarySt));
        return SummaryFrame(kind);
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

    /// Every result of the model's SYSTEMs of the kind, enabled or not, by path: the band
    /// functions, the TL/IL/absorption results ("L5:") and each SYSTEM's level ("level:").
    std::map<QString, std::vector<double>> Results(int kind)
    {
        std::map<QString, std::vector<double>> out;
        std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
            for (const CMElement* child : e->GetChildren()) {
                const QString p = path + QLatin1Char('/') + child->GetName();
                if (const auto* f = DynamicDowncast<CZoFunc>(child))
                    out[p] = f->GetValues();
                if (const auto* m = dynamic_cast<const CMirelData*>(child)) {
                    std::vector<double>& values = out[QStringLiteral("L5:") + p];
                    for (int b = 0; b < m->GetBandCount(); ++b)
                        values.push_back(m->GetValue(b));
                }
                walk(child, p);
            }
        };
        const CHarloSystemGroup* group = Project()->GetModel(kModel)->GetSystemGroup(kind);
        for (int i = 0; group && i < group->GetSystemCount(); ++i) {
            const CHarloSystem* system = group->GetSystem(i);
            out[QStringLiteral("level:") + system->GetName()] = {double(system->GetCalculatedLevel())};
            walk(system, system->GetName());
        }
        return out;
    }

    /// Only the named SYSTEMs of the kind take part, and the file says so.
    void Narrow(int kind, const QStringList& names)
    {
        CHarloSystemGroup* group = Project()->GetModel(kModel)->GetSystemGroup(kind);
        ASSERT_NE(group, nullptr);
        int kept = 0;
        for (int i = 0; i < group->GetSystemCount(); ++i) {
            const bool keep = names.contains(group->GetSystem(i)->GetName());
            kept += keep ? 1 : 0;
            group->GetSystem(i)->SetEnabled(keep ? 1 : 0);
        }
        ASSERT_EQ(kept, names.size());
        ASSERT_TRUE(m_app->GetHarloDoc()->AutoSave());
    }

    /// Closes the project and opens it again, from the files of `folder` when one is given.
    void Reopen(const QString& folder)
    {
        for (int kind : {1, 2}) {
            if (CSummaryFrame* open = SummaryFrame(kind))
                open->close();
        }
        m_app->CloseMainDocument();
        if (!folder.isEmpty()) {
            for (const char* name : kFiles) {
                QFile::remove(Path(QLatin1String(name)));
                ASSERT_TRUE(QFile::copy(folder + QLatin1Char('/') + QLatin1String(name), Path(QLatin1String(name))))
                    << name;
            }
        }
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        for (int m = 0; m < Project()->GetModelCount(); ++m)
            Project()->GetModel(m)->SetCalcCheck(m == kModel);
    }

    QByteArray FileBytes() const
    {
        QFile file(m_project);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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


// A recalculation through the level dialog that fails gives back what the dialog's OK cleared
// and the run did not calculate again, in the project and in its file: one that committed
// nothing leaves the file as it was; one that committed part of its work keeps the SYSTEM that
// failed as it was. Every way a run fails, for each kind, under several sets of boxes.
TEST_F(SummaryRecalculationTest, AFailedRecalculationLosesNothingItDidNotReplace)
{
    enum class Fault { MissingInputFile, ProgramCannotStart, ProgramDies, RefusedItem };
    struct Kind {
        int kind;
        QStringList systems; ///< the SYSTEMs that take part; the last one fails where one item does
        int inputList;       ///< the subsystem list of the failing SYSTEM's source
        const char* source;  ///< that source, made no input of the model for a refused item
    };
    const Kind kinds[] = {
        {2, {QStringLiteral("Windscreen"), QStringLiteral("Roof")}, 2, "Exterior roof"},
        {1, {QStringLiteral("Dash"), QStringLiteral("Floor")}, 1, "Floor front-L"},
    };
    // Check All ticks every level box.
    const std::vector<std::vector<int>> boxSets = {
        {CDlgSetLevelToCalc::kL2}, {CDlgSetLevelToCalc::kL3}, {1003, CDlgSetLevelToCalc::kL2}};
    const Fault faults[] = {Fault::MissingInputFile, Fault::ProgramCannotStart, Fault::ProgramDies, Fault::RefusedItem};
    const char* const faultNames[] = {"missing input file", "model program cannot start", "model program dies",
                                      "refused item"};

    OpenCalculated();
    ASSERT_FALSE(HasFatalFailure());
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind == 2 ? "acoustic" : "structural");
        // The model calculated (to level 5 acoustic, 4 structural) on the SYSTEMs that take part.
        QTemporaryDir prepared;
        ASSERT_TRUE(prepared.isValid());
        Reopen(s_calculated->path());
        Narrow(k.kind, k.systems);
        ASSERT_FALSE(HasFatalFailure());
        if (k.kind == 1) {
            Calculate(ShowSummary(1), [](CDlgSetLevelToCalcWnd* dialog) {
                dialog->findChild<QCheckBox*>(QStringLiteral("Check1003"))->click();
                Tick(dialog, CDlgSetLevelToCalc::kL2);
            });
            ASSERT_EQ(m_ui->messages, QStringList{QStringLiteral("Process is complete.")});
        }
        for (const char* name : kFiles)
            ASSERT_TRUE(QFile::copy(Path(QLatin1String(name)), prepared.filePath(QLatin1String(name)))) << name;
        const QString failing = k.systems.last();

        for (size_t f = 0; f < std::size(faults); ++f) {
            for (const std::vector<int>& boxes : boxSets) {
                const Fault fault = faults[f];
                // Only the target SPLs read the input file: To L3 alone goes on from them.
                if (fault == Fault::MissingInputFile && boxes.back() != CDlgSetLevelToCalc::kL2)
                    continue;
                QString ticked;
                for (int b : boxes)
                    ticked += QLatin1Char(' ') + QString::number(b);
                SCOPED_TRACE(std::string(faultNames[f]) + ", boxes" + ticked.toStdString());
                Reopen(prepared.path());
                ASSERT_FALSE(HasFatalFailure());
                const std::map<QString, std::vector<double>> before = Results(k.kind);
                ASSERT_EQ(before.at(QStringLiteral("level:") + failing).front(), k.kind == 2 ? 5.0 : 4.0);
                const QByteArray file = FileBytes();

                switch (fault) {
                case Fault::MissingInputFile:
                    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("sample-car-input.txt"))));
                    break;
                case Fault::ProgramCannotStart:
                    UseRevo(Path(QStringLiteral("no-such-program")));
                    break;
                case Fault::ProgramDies:
                    CEtlCalc::SetItemStartedHook([failing](const QString& label, int64_t pid) {
                        if (pid <= 0 || !label.contains(QStringLiteral("SYSTEM [%1]").arg(failing)))
                            return;
                        ::kill(pid_t(pid), SIGKILL);
                        siginfo_t info{};
                        ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT); // ended, left to its owner
                    });
                    break;
                case Fault::RefusedItem: {
                    TagSubsystemList& list = Project()->GetModel(kModel)->GetSubsystemList(k.inputList);
                    bool found = false;
                    for (int i = 0; i < list.GetSize(); ++i) {
                        if (list.GetAt(i)->strName == QLatin1String(k.source)) {
                            list.GetAt(i)->nInput = 0;
                            found = true;
                        }
                    }
                    ASSERT_TRUE(found) << k.source;
                    break;
                }
                }
                Calculate(ShowSummary(k.kind), [&boxes](CDlgSetLevelToCalcWnd* dialog) {
                    for (int b : boxes) {
                        if (b == 1003)
                            dialog->findChild<QCheckBox*>(QStringLiteral("Check1003"))->click();
                        else
                            Tick(dialog, b);
                    }
                });
                CEtlCalc::SetItemStartedHook(nullptr);
                UseRevo(QStringLiteral(REVO_PROGRAM));
                QFile::copy(prepared.filePath(QStringLiteral("sample-car-input.txt")),
                            Path(QStringLiteral("sample-car-input.txt")));

                ASSERT_FALSE(m_ui->messages.isEmpty());
                const QString last = m_ui->messages.last();
                EXPECT_TRUE(last.startsWith(QStringLiteral("Process is failed."))) << last.toStdString();
                if (fault == Fault::ProgramCannotStart)
                    EXPECT_TRUE(last.contains(QStringLiteral("no-such-program"))) << last.toStdString();
                // What the failing SYSTEM had; all of it where the run failed as a whole.
                const bool whole = fault == Fault::MissingInputFile || fault == Fault::ProgramCannotStart;
                const auto expectKept = [&](const char* where) {
                    const std::map<QString, std::vector<double>> after = Results(k.kind);
                    for (const auto& [path, values] : before) {
                        const QString system = path.section(QLatin1Char('/'), 0, 0).section(QLatin1Char(':'), -1);
                        if (!whole && system != failing)
                            continue;
                        const auto it = after.find(path);
                        if (it == after.end())
                            ADD_FAILURE() << where << ": lost " << path.toStdString();
                        else
                            EXPECT_EQ(it->second, values) << where << ": " << path.toStdString();
                    }
                };
                expectKept("in the project");
                if (whole)
                    EXPECT_TRUE(FileBytes() == file) << "the file was written";
                // The file read back.
                Reopen(QString());
                ASSERT_FALSE(HasFatalFailure());
                expectKept("in the file");
            }
        }
    }
}

} // namespace
