// What the model program's two long-operation test programs share (docs/long-operations.md): the
// sample open behind the automation server, a case per row, and the run that interrupts each
// case's operation once per column from its own first progress step and compares what it leaves
// with an undisturbed run. The user acts through the X server (tests/support/SeaXInput.h,
// SeaKeyboardColumn.h), and the program's own pump reads the input before the interruption ends;
// nothing the user did may act then or after the run, and outside the operation's run the main
// thread never goes long without handling events (SeaLongOperationWatch.h). The rows are
// split between the programs: the operations of the 3D window need OpenGL
// (LongOperationsTableGLTest), every other row is run by LongOperationsTableTest; each checks that
// it has a case for each of its tested rows.
#pragma once

#include "ScriptedWindowsSupport.h"

#include "ui/CDlgClfMag.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CRevo3DModelFrame.h"

#include "shell/CRevoProject.h"

#include "framework/CZoModalLoop.h"

#include "SeaKeyboardColumn.h"
#include "SeaLongOperationWatch.h"
#include "SeaLongOperations.h"
#include "SeaXInput.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

namespace long_operations_test {

namespace lo = sea_long_operations;

/// The operations of the model program's table that run in the 3D window, which draws with
/// OpenGL: their cases run under a display.
inline const QSet<QString>& OperationsDrawnWithOpenGL()
{
    static const QSet<QString> keys = {QStringLiteral("Import CAD File (Nastran)"), QStringLiteral("Import CAD File (IGES)"),
                                       QStringLiteral("Copy3Dmodel's wait")};
    return keys;
}

/// The model program's rows one test program owns: those drawn with OpenGL, or all the others.
inline std::vector<lo::Row> RevoRows(bool drawnWithOpenGL)
{
    std::vector<lo::Row> rows;
    for (const lo::Row& row : lo::RowsOf(QStringLiteral("revo")))
        if (OperationsDrawnWithOpenGL().contains(row.operation) == drawnWithOpenGL)
            rows.push_back(row);
    return rows;
}

inline QByteArray FileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

/// The program's own handling of events where it stands (inside an operation: its run's pump),
/// which reads what the user gave through the X server.
inline void ProgramPump()
{
    CZoModalLoop::Pump(CZoModalLoop::RunningWindow());
}

/// The user's click on a window's close box through the X server, and what it did.
inline QString CloseBoxAsUser(QWidget* window)
{
    return sea_x_input::CloseBoxOutcome(window, ProgramPump);
}

/// A user quicker than the busy program: the window manager activates `window` (the user's click
/// on it), `click` sends the user's click there, and `key` follows at once; the program reads all
/// of it before it handles any (sea_x_input::InOneTurn). Whether the program read it.
inline bool ClickAndKeyInOneTurn(QWidget* window, const std::function<bool()>& click, QKeyCombination key)
{
    sea_x_input::Activate(window);
    if (!click())
        return false;
    sea_x_input::Press(key);
    return sea_x_input::InOneTurn(ProgramPump);
}

/// The user's click on a window's close box and then `key`, handled in one turn, and what the
/// close box did: "blocked" (a modal window keeps the user from it), "closed" or "refused".
inline QString CloseBoxAndKeyInOneTurn(QWidget* window, QKeyCombination key)
{
    if (!window)
        return QStringLiteral("no window");
    const QPointer<QWidget> guard(window);
    const bool blocked = sea_user_input::Blocked(window);
    if (!ClickAndKeyInOneTurn(window, [window] { return sea_x_input::ClickCloseBox(window); }, key))
        return QStringLiteral("close box not found or never read");
    if (blocked)
        return QStringLiteral("blocked");
    return guard && guard->isVisible() ? QStringLiteral("refused") : QStringLiteral("closed");
}

/// One row of the table: how its operation starts as a user (or a script) starts it, the window
/// that runs it, what its run leaves (compared with an undisturbed run's), and a modeless window
/// of another command open meanwhile (its Cancel is the button the user tries).
template <class Fixture>
struct Case {
    QString key;
    std::function<bool(Fixture&)> run; ///< false when it could not be started
    std::function<QWidget*(Fixture&)> itsWindow;
    std::function<QString(Fixture&)> result;
    /// Null where the row's modeless cell is "-" (the operation closes the document's windows).
    std::function<QWidget*(Fixture&)> openModeless;
    bool changes = true; ///< an undisturbed run changes what `result` reads
    /// Whether the operation has reported its first step; null: the status bar's progress moved.
    std::function<bool(Fixture&)> firstStep = nullptr;
    /// What has to be there before the run (a window it runs in, a file it reads); null: nothing.
    std::function<bool(Fixture&)> prepare = nullptr;
    /// A fresh copy of the document the case works on, open; null: the sample (FreshSample).
    std::function<bool(Fixture&)> open = nullptr;
};

class LongOperationsFixture : public scripted_windows::ScriptedSampleFixture {
public: // the cases use these
    void TearDown() override
    {
        CDlgClfMag::DestroyInstance();
        if (CDlgSolveWnd* solve = GetSolveDialog())
            solve->close();
        if (CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame())
            if (QWidget* sub = frame->parentWidget())
                sub->close();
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

    /// Whether the status bar's progress has made its first step.
    bool StatusBarStepped()
    {
        const CMainFrameProgress& p = m_app.GetProgress();
        return p.IsProgressShown() && p.GetPosition() > p.GetRangeLow();
    }

    /// Calls `interrupt` once, at the first pump after `reached` holds (the program's progress,
    /// not a clock: a zero timer fires at every pump).
    void OnFirstStep(std::function<bool()> reached, std::function<void()> interrupt)
    {
        m_interrupted = false;
        m_watch = std::make_unique<revo_win_test::FirstStepWatch>(std::move(reached), [this, interrupt = std::move(interrupt)] {
            m_interrupted = true;
            interrupt();
        });
    }
    void StopWatching() { m_watch.reset(); }

    /// Runs every case once undisturbed, then once per column of its row, interrupted as the
    /// column says, and checks what the row's cell expects.
    template <class Self>
    void RunEveryColumn(const std::vector<Case<Self>>& cases, const std::vector<lo::Row>& rows);

    QString m_document;
    bool m_interrupted = false;
    std::unique_ptr<revo_win_test::FirstStepWatch> m_watch;
};

template <class Self>
void LongOperationsFixture::RunEveryColumn(const std::vector<Case<Self>>& cases, const std::vector<lo::Row>& rows)
{
    using scripted_windows::kBusy;
    Self& self = static_cast<Self&>(*this);
    for (const Case<Self>& c : cases) {
        const lo::Row* row = lo::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr) << qPrintable(c.key);
        if (!row->tested)
            continue; // its case waits for the fix its row needs
        SCOPED_TRACE(c.key.toStdString());
        const auto fresh = [&] { return c.open ? c.open(self) : FreshSample(); };
        const std::function<bool()> firstStep = c.firstStep ? std::function<bool()>([&] { return c.firstStep(self); })
                                                            : std::function<bool()>([this] { return StatusBarStepped(); });

        // The undisturbed run, and what the document holds before one.
        ASSERT_TRUE(fresh());
        ASSERT_TRUE(!c.prepare || c.prepare(self));
        const QString before = c.result(self);
        lo::WatchedRun watched;
        ASSERT_TRUE(c.run(self));
        EXPECT_EQ(lo::StallFailure(c.key, watched.Stalls()).toStdString(), "");
        const QString undisturbed = c.result(self);
        if (c.changes)
            ASSERT_NE(undisturbed.toStdString(), before.toStdString()) << "the run changed nothing";
        // The document the program has once the run is over (a new or opened one for some rows).
        ASSERT_NE(m_app.GetDocument(), nullptr);
        const QString undisturbedPath = m_app.GetDocument()->GetPathName();
        const int undisturbedModels = m_app.GetDocument()->GetProject().GetModelProjectCount();
        TearDown();

        for (const QString& column : lo::Columns()) {
            const QString expect = row->expect.value(column);
            if (expect == QLatin1String("-"))
                continue;
            SCOPED_TRACE(column.toStdString() + ": " + expect.toStdString());
            ASSERT_TRUE(fresh());
            const QByteArray onDisk = FileHash(m_document);
            const int models = m_app.GetDocument()->GetProject().GetModelProjectCount();
            // A modeless window open before the run (unless the operation closes the document's
            // windows), and the toolbar button it may not take.
            const bool hasModeless = row->expect.value(QStringLiteral("modeless")) != QLatin1String("-");
            QPointer<QWidget> modeless = hasModeless ? c.openModeless(self) : nullptr;
            ASSERT_TRUE(!hasModeless || !modeless.isNull());
            ASSERT_TRUE(!c.prepare || c.prepare(self));
            // What a save would write of the document, and its mark, before the run.
            const QByteArray data = revo_win_test::SavedData(*m_app.GetDocument());
            const bool modified = m_app.GetDocument()->IsModified();
            // The user clicks its Cancel and presses Return there; none of its buttons may run.
            QPushButton* modelessButton = nullptr;
            int modelessClicks = 0;
            std::vector<QMetaObject::Connection> clicked;
            if (hasModeless) {
                for (QPushButton* b : modeless->findChildren<QPushButton*>()) {
                    if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                        modelessButton = b;
                    clicked.push_back(QObject::connect(b, &QPushButton::clicked, [&] { ++modelessClicks; }));
                }
                ASSERT_NE(modelessButton, nullptr);
            }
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
            QStringList keys;
            std::optional<sea_keyboard_column::CommandWatch> commands;
            std::optional<sea_keyboard_column::DialogWatch> dialogs;
            std::optional<sea_keyboard_column::PressAtClose> atClose;
            bool read = false;
            QPointer<QWidget> window;
            bool hadWindow = false, windowStayed = false;
            bool oneTurn = true; ///< the click and key of a column given in one turn were read
            OnFirstStep(firstStep, [&] {
                window = c.itsWindow(self);
                hadWindow = !window.isNull();
                if (column == QLatin1String("script")) {
                    scriptOutcomes << Outcome([&] { Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD); })
                                   << Outcome([&] { Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {m_document}); })
                                   << Outcome([&] { Call(DocPath(), "RemoveModelProject", DISPATCH_METHOD, {1}); })
                                   << Outcome([&] { Call(DocPath(), "Save", DISPATCH_METHOD); });
                } else {
                    commands.emplace(m_frame);
                    dialogs.emplace(QStringList());
                    // Each click comes with a key on the same window, both handled in one turn:
                    // a shortcut on the main window, Return on a window that has buttons.
                    const QKeyCombination ctrlO(Qt::ControlModifier, Qt::Key_O);
                    const QKeyCombination enter(Qt::Key_Return);
                    if (column == QLatin1String("its window")) {
                        closeOutcome = CloseBoxAndKeyInOneTurn(window, enter);
                        keys << QStringLiteral("its close box, Return in one turn");
                    } else if (column == QLatin1String("main window")) {
                        closeOutcome = CloseBoxAndKeyInOneTurn(m_frame, ctrlO);
                        keys << QStringLiteral("the main window's close box, Ctrl+O in one turn");
                    } else if (column == QLatin1String("toolbar")) {
                        oneTurn = ClickAndKeyInOneTurn(m_frame, [&] { return sea_x_input::Click(toolButton); }, ctrlO);
                        keys << QStringLiteral("the toolbar button, Ctrl+O in one turn");
                    } else if (column == QLatin1String("modeless")) {
                        oneTurn = ClickAndKeyInOneTurn(modeless, [&] { return sea_x_input::Click(modelessButton); }, enter);
                        keys << QStringLiteral("the modeless window's Cancel, Return in one turn");
                    } else {
                        keys = sea_keyboard_column::PressAll(m_frame, ProgramPump);
                        atClose.emplace(qobject_cast<QWidget*>(CZoModalLoop::RunningWindow()));
                    }
                    read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump);
                }
                windowStayed = !window.isNull() && window->isVisible();
            });
            lo::WatchedRun watchedRun;
            ASSERT_TRUE(c.run(self));
            EXPECT_EQ(lo::StallFailure(c.key, watchedRun.Stalls()).toStdString(), "");
            StopWatching();
            QObject::disconnect(triggered);
            for (const QMetaObject::Connection& connection : clicked)
                QObject::disconnect(connection);
            ASSERT_TRUE(m_interrupted) << "the operation showed no progress step";
            // What the program kept of the user's input acts now, if anything does.
            Settle();
            if (column == QLatin1String("its window"))
                EXPECT_TRUE(hadWindow) << "no window ran it";
            if (column != QLatin1String("script")) {
                EXPECT_TRUE(read && oneTurn) << "the program never read the user's input while it ran";
                EXPECT_FALSE(closeOutcome.contains(QLatin1String("never read")) || closeOutcome.contains(QLatin1String("not found")))
                    << qPrintable(closeOutcome);
                EXPECT_EQ(commands->ran.join(QStringLiteral(", ")).toStdString(), "")
                    << "commands ran of the input " << keys.join(QStringLiteral(", ")).toStdString();
                EXPECT_EQ(dialogs->unasked.join(QStringLiteral(", ")).toStdString(), "")
                    << "dialogs opened of the input " << keys.join(QStringLiteral(", ")).toStdString();
            }
            if (column == QLatin1String("keyboard")) {
                EXPECT_FALSE(keys.join(QStringLiteral(", ")).contains(QLatin1String("never moved")))
                    << "the click on the main window did not hand the keyboard to the window that runs it";
                if (atClose->watching)
                    EXPECT_TRUE(atClose->pressed) << "no keys as the window that runs it closed";
                if (hadWindow)
                    EXPECT_TRUE(windowStayed) << "the window that runs it went";
            }
            commands.reset();
            dialogs.reset();
            atClose.reset();

            // The program lives on with the document the run leaves (the undisturbed run's, or the
            // one before a cancelled run); nothing the user or the script tried happened.
            const bool cancelled = expect == QLatin1String("cancels");
            ASSERT_NE(m_app.GetDocument(), nullptr);
            EXPECT_TRUE(m_frame->isVisible());
            EXPECT_EQ(m_app.GetDocument()->GetPathName().toStdString(), (cancelled ? m_document : undisturbedPath).toStdString());
            EXPECT_EQ(m_app.GetDocument()->GetProject().GetModelProjectCount(), cancelled ? models : undisturbedModels);
            EXPECT_EQ(FileHash(m_document), onDisk);
            EXPECT_EQ(toggles, 0) << "the toolbar took a click";
            EXPECT_EQ(modelessClicks, 0) << "the modeless window took a click or a key";
            if (hasModeless)
                EXPECT_FALSE(modeless.isNull() || !modeless->isVisible()) << "the modeless window closed";
            if (expect == QLatin1String("busy")) {
                EXPECT_EQ(scriptOutcomes.join(QLatin1Char('\n')).toStdString(), QStringList(4, kBusy).join(QLatin1Char('\n')).toStdString());
            } else if (expect == QLatin1String("cancels")) {
                EXPECT_TRUE(closeOutcome == QLatin1String("refused") || closeOutcome == QLatin1String("closed")) << qPrintable(closeOutcome);
                // Stopped at its first step, long before its work is done: the document as before,
                // to the bytes a save would write of it, and no more changed than it was.
                EXPECT_EQ(c.result(self).toStdString(), before.toStdString()) << "the run did not stop";
                EXPECT_TRUE(revo_win_test::SavedData(*m_app.GetDocument()) == data) << "the stopped run changed the document";
                EXPECT_EQ(m_app.GetDocument()->IsModified(), modified);
            } else {
                if (column == QLatin1String("its window") || column == QLatin1String("main window")) {
                    EXPECT_NE(closeOutcome.toStdString(), "closed");
                    if (hadWindow)
                        EXPECT_TRUE(windowStayed) << "the window that runs it went";
                }
                EXPECT_EQ(c.result(self).toStdString(), undisturbed.toStdString());
            }
            TearDown();
        }
    }
}

} // namespace long_operations_test
