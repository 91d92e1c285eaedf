// The model program's long operations of docs/long-operations.md, each interrupted once from its
// own progress (at the first pump after its first progress step) by each way a user or a script
// could get in: the close box of the window that runs it, the main window's close box, a toolbar
// button, a button of a modeless window, and a script's writes. The user acts through the window
// system as a user does (tests/support/SeaUserInput.h). Each case's run is compared with an
// undisturbed run of the same operation on the same sample.
#include "ScriptedWindowsSupport.h"

#include "ui/CDlgClfMag.h"
#include "ui/CDlgSolveWnd.h"

#include "shell/CRevoProject.h"

#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"

#include "SeaLongOperations.h"
#include "SeaUserInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace revo_win_test;
using namespace scripted_windows;
namespace lo = sea_long_operations;

namespace {

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

class LongOperationsTableTest : public ScriptedSampleFixture {
public: // the cases use these
    void TearDown() override
    {
        CDlgClfMag::DestroyInstance();
        if (CDlgSolveWnd* solve = GetSolveDialog())
            solve->close();
        Settle();
    }

    /// A fresh copy of the sample open (the base model's "Inputs" set and its result), the base
    /// model's tab active; false when it fails.
    bool FreshSample()
    {
        QFile::remove(m_env.Path(QStringLiteral("sample-car.revo")));
        if (!OpenFreshSample(0))
            return false;
        m_document = m_app.GetDocument()->GetPathName();
        return true;
    }

    /// Calls `interrupt` once, at the first pump after the running operation's first progress
    /// step (the program's progress, not a clock: a zero timer fires at every pump).
    void OnFirstStep(std::function<void()> interrupt)
    {
        m_interrupt = std::move(interrupt);
        m_interrupted = false;
        m_watch = std::make_unique<QTimer>();
        m_watch->setInterval(0);
        QObject::connect(m_watch.get(), &QTimer::timeout, [this] {
            const CMainFrameProgress& p = m_app.GetProgress();
            if (m_interrupted || !p.IsProgressShown() || p.GetPosition() <= p.GetRangeLow())
                return;
            m_interrupted = true;
            m_watch->stop();
            m_interrupt();
        });
        m_watch->start();
    }
    void StopWatching() { m_watch.reset(); }

    /// The base model's result of a solve of "Inputs": its name and modal energies, or "none".
    QString SolvedResult()
    {
        CHSEAProject* base = m_app.GetModelProject(0);
        CHSEAResultData* result = nullptr;
        for (int i = 0; base && i < base->GetChildCount(); ++i)
            if (base->GetChild(i)->GetName().startsWith(QLatin1String("ASEA Result [Inputs")))
                result = dynamic_cast<CHSEAResultData*>(base->GetChild(i));
        if (!result || !result->GetModalEnergyData())
            return QStringLiteral("none");
        QStringList values;
        for (double v : result->GetModalEnergyData()->GetValues())
            values << QString::number(v, 'g', 17);
        // The name without the element's id, which differs from copy to copy.
        return QString(result->GetName()).remove(QRegularExpression(QStringLiteral(" \\(\\d+\\)"))) + QLatin1Char(':') + values.join(QLatin1Char(' '));
    }

    /// The loss factors of a model project's analytical and hybrid data, as the solves read them.
    QString LossFactors(int model)
    {
        CHSEAProject* project = m_app.GetModelProject(model);
        QStringList values;
        for (const CZoData* data : {static_cast<const CZoData*>(project ? project->GetASEAData() : nullptr),
                                    static_cast<const CZoData*>(project ? project->GetHSEAData() : nullptr)}) {
            const CZoMatFunc* eta = data ? data->GetEtaMatrix() : nullptr;
            if (!eta) {
                values << QStringLiteral("none");
                continue;
            }
            for (double v : eta->GetValues())
                values << QString::number(v, 'g', 17);
        }
        return values.join(QLatin1Char(' '));
    }

    QString m_document;
    std::function<void()> m_interrupt;
    bool m_interrupted = false;
    std::unique_ptr<QTimer> m_watch;
};

/// One row of the table: how its operation starts as a user starts it, the window that runs it,
/// what its run leaves (compared with an undisturbed run's), and a modeless window of another
/// command open meanwhile (its Cancel is the button the user tries).
struct Case {
    QString key;
    std::function<bool(LongOperationsTableTest&)> run; ///< false when it could not be started
    std::function<QWidget*(LongOperationsTableTest&)> itsWindow;
    std::function<QString(LongOperationsTableTest&)> result;
    std::function<QWidget*(LongOperationsTableTest&)> openModeless;
    bool changes = true; ///< an undisturbed run changes what `result` reads
};

QWidget* OpenClfMagnification(LongOperationsTableTest& t)
{
    return t.Press(RevoCmd::ClfMagnification) ? GetClfMagDialog() : nullptr;
}

QWidget* OpenSolveWindow(LongOperationsTableTest& t)
{
    return t.Press(RevoCmd::Solve) ? GetSolveDialog() : nullptr;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {QStringLiteral("Solve"),
         [](LongOperationsTableTest& t) {
             if (!t.Press(RevoCmd::Solve) || !GetSolveDialog())
                 return false;
             CDlgSolveWnd* solve = GetSolveDialog();
             for (int i = 0; i < solve->GetDataSetList()->count(); ++i) {
                 QListWidgetItem* item = solve->GetDataSetList()->item(i);
                 item->setCheckState(item->text().startsWith(QLatin1String("Inputs (")) ? Qt::Checked : Qt::Unchecked);
             }
             solve->GetModelDataChoice()->button(CDlgSolve::kAnalyticalData)->click();
             solve->GetButton(QDialogButtonBox::Ok)->click(); // returns when the solve ended
             return true;
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetSolveDialog(); },
         [](LongOperationsTableTest& t) { return t.SolvedResult(); }, OpenClfMagnification},
        // On the first modified model, whose hybrid data the OK rebuilds with the CLFs.
        {QStringLiteral("CLF Magnification"),
         [](LongOperationsTableTest& t) {
             t.m_frame->GetProjectWindow()->SetActiveTab(1);
             QWidget* dialog = OpenClfMagnification(t);
             if (!dialog)
                 return false;
             static_cast<QDialog*>(dialog)->accept(); // returns when the update ended
             t.Settle();
             return true;
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetClfMagDialog(); },
         [](LongOperationsTableTest& t) { return t.LossFactors(1); }, OpenSolveWindow, false},
        // Menu commands whose progress is the status bar's: no window of their own.
        {QStringLiteral("Rebuild Hybrid Data"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             t.m_frame->GetProjectWindow()->SetActiveTab(1);
             return t.Press(RevoCmd::RebuildHybrid);
         },
         [](LongOperationsTableTest&) -> QWidget* { return nullptr; },
         [](LongOperationsTableTest& t) { return t.LossFactors(1); }, OpenClfMagnification, false},
        {QStringLiteral("Update All Models"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             return t.Press(RevoCmd::UpdateAllModels);
         },
         [](LongOperationsTableTest&) -> QWidget* { return nullptr; },
         [](LongOperationsTableTest& t) { return t.LossFactors(0) + QLatin1Char('|') + t.LossFactors(1); },
         OpenClfMagnification, false},
    };
    return cases;
}

TEST_F(LongOperationsTableTest, EveryTestedRowHasItsCase)
{
    const std::vector<lo::Row> rows = lo::RowsOf(QStringLiteral("revo"));
    ASSERT_FALSE(rows.empty()) << qPrintable(lo::TablePath());
    QSet<QString> keys;
    for (const Case& c : Cases())
        keys.insert(c.key);
    EXPECT_EQ(lo::Mismatch(rows, keys), QString());
}

TEST_F(LongOperationsTableTest, NothingGetsInWhileAnOperationRuns)
{
    const std::vector<lo::Row> rows = lo::RowsOf(QStringLiteral("revo"));
    for (const Case& c : Cases()) {
        const lo::Row* row = lo::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr) << qPrintable(c.key);
        SCOPED_TRACE(c.key.toStdString());

        // The undisturbed run, and what the sample holds before one.
        ASSERT_TRUE(FreshSample());
        const QString before = c.result(*this);
        ASSERT_TRUE(c.run(*this));
        const QString undisturbed = c.result(*this);
        if (c.changes)
            ASSERT_NE(undisturbed.toStdString(), before.toStdString()) << "the run changed nothing";
        TearDown();

        for (const QString& column : lo::Columns()) {
            const QString expect = row->expect.value(column);
            if (expect == QLatin1String("-"))
                continue;
            SCOPED_TRACE(column.toStdString() + ": " + expect.toStdString());
            ASSERT_TRUE(FreshSample());
            const QByteArray onDisk = FileHash(m_document);
            const int models = m_app.GetDocument()->GetProject().GetModelProjectCount();
            // A modeless window open before the run, and the toolbar button it may not take.
            QPointer<QWidget> modeless = c.openModeless(*this);
            ASSERT_FALSE(modeless.isNull());
            QPushButton* modelessButton = nullptr;
            for (QPushButton* b : modeless->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                    modelessButton = b;
            ASSERT_NE(modelessButton, nullptr);
            int modelessClicks = 0;
            const QMetaObject::Connection clicked =
                QObject::connect(modelessButton, &QPushButton::clicked, [&] { ++modelessClicks; });
            QAction* toggle = m_frame->FindAction(RevoCmd::ToggleProjectWindow);
            QToolButton* toolButton = nullptr;
            for (QToolBar* bar : m_frame->findChildren<QToolBar*>())
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(toggle)))
                    toolButton = b;
            ASSERT_NE(toolButton, nullptr);
            int toggles = 0;
            const QMetaObject::Connection triggered = QObject::connect(toggle, &QAction::triggered, [&] { ++toggles; });

            QString closeOutcome;
            QStringList scriptOutcomes;
            QPointer<QWidget> window;
            bool hadWindow = false, windowStayed = false;
            OnFirstStep([&] {
                window = c.itsWindow(*this);
                hadWindow = !window.isNull();
                if (column == QLatin1String("its window"))
                    closeOutcome = window ? sea_user_input::CloseBox(window) : QStringLiteral("no window");
                else if (column == QLatin1String("main window"))
                    closeOutcome = sea_user_input::CloseBox(m_frame);
                else if (column == QLatin1String("toolbar"))
                    sea_user_input::Click(toolButton);
                else if (column == QLatin1String("modeless"))
                    sea_user_input::Click(modelessButton);
                else {
                    scriptOutcomes << Outcome([&] { Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD); })
                                   << Outcome([&] { Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {m_document}); })
                                   << Outcome([&] { Call(DocPath(), "RemoveModelProject", DISPATCH_METHOD, {1}); })
                                   << Outcome([&] { Call(DocPath(), "Save", DISPATCH_METHOD); });
                }
                windowStayed = !window.isNull() && window->isVisible();

            });
            ASSERT_TRUE(c.run(*this));
            StopWatching();
            QObject::disconnect(triggered);
            QObject::disconnect(clicked);
            ASSERT_TRUE(m_interrupted) << "the operation showed no progress step";
            Settle();

            // The program and its document stay; nothing the user or the script tried happened.
            ASSERT_NE(m_app.GetDocument(), nullptr);
            EXPECT_TRUE(m_frame->isVisible());
            EXPECT_EQ(m_app.GetDocument()->GetPathName().toStdString(), m_document.toStdString());
            EXPECT_EQ(m_app.GetDocument()->GetProject().GetModelProjectCount(), models);
            EXPECT_EQ(FileHash(m_document), onDisk);
            EXPECT_EQ(toggles, 0) << "the toolbar took a click";
            EXPECT_EQ(modelessClicks, 0) << "the modeless window took a click";
            EXPECT_FALSE(modeless.isNull() || !modeless->isVisible()) << "the modeless window closed";
            if (expect == QLatin1String("busy")) {
                EXPECT_EQ(scriptOutcomes.join(QLatin1Char('\n')).toStdString(), QStringList(4, kBusy).join(QLatin1Char('\n')).toStdString());
            } else if (expect == QLatin1String("cancels")) {
                EXPECT_TRUE(closeOutcome == QLatin1String("refused") || closeOutcome == QLatin1String("closed")) << qPrintable(closeOutcome);
                // Stopped, or finished where its work was done before the Cancel came: never a mix.
                const QString left = c.result(*this);
                EXPECT_TRUE(left == before || left == undisturbed) << qPrintable(left);
            } else {
                if (column == QLatin1String("its window") || column == QLatin1String("main window")) {
                    EXPECT_NE(closeOutcome.toStdString(), "closed");
                    if (hadWindow)
                        EXPECT_TRUE(windowStayed) << "the window that runs it went";
                }
                EXPECT_EQ(c.result(*this).toStdString(), undisturbed.toStdString());
            }
            TearDown();
        }
    }
}

} // namespace
