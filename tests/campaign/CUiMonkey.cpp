#include "CUiMonkey.h"

#include "CLongOperationRows.h"

#include "CadFixtures.h"
#include "SeaLongOperations.h"
#include "SeaKeyboardColumn.h"
#include "SeaStandInScripts.h"
#include "SeaXInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A tick every 40 ms: quick enough to open a dialog while a script's call is on its way, slow
// enough that a window has painted before the next step.
constexpr int kTickMs = 40;
// A call still unanswered after this many ticks (60 s) most likely waits for a dialog that was
// open when it went: the campaign then answers that dialog too, as a user would in the end.
constexpr int kPatientTicks = 1500;
// Steps nested in modal loops deeper than this only close what is open, so the loops unwind.
constexpr int kMaxDepth = 6;
// While the program works, the user or the script interrupts it at a tick with this chance:
// about once a second, so that some operations run to their end undisturbed.
constexpr double kWorkChance = 0.04;
// A call that waits for a dialog, a menu or a progress window goes in the main loop after this
// many ticks (30 s) without one.
constexpr int kArmedPatience = 750;
// At a step in the main loop, the user starts an operation of the table no run has interrupted
// yet with this chance, and pursues it (its file, its dialog's OK) for this many ticks (30 s).
constexpr double kStartChance = 0.05;
constexpr int kGoalTicks = 750;
// The dialogs answered for it: more means the start went astray (a dialog that answers an OK
// with an error, again and again).
constexpr int kGoalAnswers = 4;
// The design program's result windows open from its summary's marked models and chosen SYSTEM
// and from the design sheet, a path random clicks seldom take: at a step in the main loop the
// user takes it with this chance.
constexpr double kVisitChance = 0.06;
// The summary's colour of a marked model column.
const QColor kMarkedColumn(255, 204, 0);
// The script's call of the model program that waits for the 3D window to draw.
constexpr int kCopy3DModel = 12;
// The script's call of the design program that calculates the ETLs.
constexpr int kCalculate = 4;
// The share of the script's calls that read (every read of CCampaignReads, or a few).
constexpr double kReadChance = 0.3;
// At a step in the main loop, the script saves, reads and saves again with this chance.
constexpr double kRoundChance = 0.03;
// A round waits this many ticks for a save answered busy to be answered (a menu's run ends a
// turn after it closed) or for the Qt menu it opened, before it gives up.
constexpr int kRoundPatience = 250;

// One line: a button's text may hold line breaks, and the log and its summary are a step a line.
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&')).split(QLatin1Char('\t')).constFirst().simplified();
}

bool Usable(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

// The programs' settings of the run's own settings folder.
QString RegistryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Vornhal Works/registry.ini");
}

// A progress window: a dialog that shows a progress bar or says it is one.
bool IsProgress(const QWidget* w)
{
    if (!qobject_cast<const QDialog*>(w) || !w->isVisible())
        return false;
    if (QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("Progress")))
        return true;
    for (const QProgressBar* bar : w->findChildren<QProgressBar*>())
        if (bar->isVisible())
            return true;
    return false;
}

} // namespace

CUiMonkey::CUiMonkey(Options options) : m_options(std::move(options)), m_random(m_options.seed)
{
    m_program = m_options.className.startsWith(QLatin1String("Revo")) ? QStringLiteral("revo") : QStringLiteral("harlo");
    QStringList rows;
    for (const sea_long_operations::Row& row : sea_long_operations::RowsOf(m_program))
        rows << row.operation;
    m_coverage.SetRows(rows);
    // The reads that make what they answer where it is missing (a write then), as the member
    // tables of docs/automation.md declare them.
    QFile automation(QStringLiteral(SEA_TEST_SOURCE_DIR "/docs/automation.md"));
    const QString doc = automation.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(automation.readAll()) : QString();
    auto noteWritesWhen = [&](const QString& cls, const QString& member) {
        if (CCampaignReads::WritesWhen(CCampaignReads::DeclaredKind(doc, cls, member)))
            m_writesWhen.insert(cls + QLatin1Char('.') + member);
    };
    for (const CCampaignReads::Read& read : CCampaignReads::ReadsOf(m_program))
        if (const CCampaignReads::Object* object = CCampaignReads::ObjectOf(m_program, read.object))
            noteWritesWhen(object->cls, read.member);
    // The CAD files the 3D window's import offers: large enough that their reading shows its
    // progress for a while under the sanitizers.
    if (m_program == QLatin1String("revo") && !m_options.folder.isEmpty() && m_options.prepare.isEmpty()) {
        std::vector<CadFixtures::IgesEntity> lines;
        for (int i = 0; i < 6000; ++i)
            lines.push_back({110, 0, QStringLiteral("%1.,0.,0.,%1.,100.,50.;").arg(i).toStdString()});
        const std::pair<const char*, std::string> files[] = {{"campaign-plate.bdf", CadFixtures::MakePlate(150, 150)},
                                                             {"campaign-lines.igs", CadFixtures::MakeIges(lines)}};
        for (const auto& [name, text] : files) {
            QFile file(QDir(m_options.folder).filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(text.data(), qint64(text.size()));
        }
        OfferModeller();
        // A user who turned the trim optimisation on, as its disabled command tells how.
        QSettings settings(RegistryFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Software/Vornhal Works/Revo/HSEA Options/EnableTrimOptimization"), 1);
    }
    // The design program's L6 results read part materials from the post-processor, and the flat
    // sample's calculation runs on the flat-sample rig and the model program.
    if (m_program == QLatin1String("harlo") && !m_options.folder.isEmpty() && m_options.prepare.isEmpty()) {
        OfferPostProcessor();
        OfferFlatSampleRig();
    }
    // A run whose model program cannot start: every command that needs it must say so and go on.
    if (!m_options.modelProgram.isEmpty()) {
        Log(QStringLiteral("the model program is %1").arg(m_options.modelProgram));
        UseStandIn(QStringLiteral("Revo.Application"), false);
    }
    const QString service = QStringLiteral("com.vornhalworks.%1.p%2")
                                .arg(m_options.className).arg(QCoreApplication::applicationPid());
    m_script = std::make_unique<CScriptCaller>(service);
    // Every shown widget, for the run's coverage.
    QCoreApplication::instance()->installEventFilter(this);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { OnQuit(); });
    // The program opens its document first.
    QTimer::singleShot(3000, this, [this] {
        if (!m_options.prepare.isEmpty()) {
            Prepare();
            return;
        }
        Log(QStringLiteral("start, seed %1, %2 steps").arg(m_options.seed).arg(m_options.steps));
        Tick();
    });
}

CUiMonkey::~CUiMonkey() = default;

bool CUiMonkey::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show)
        m_coverage.WindowShown(w);
    if (!w->isWindow() || qobject_cast<QMenu*>(w))
        return false;
    // Now and then the user types on right as the window that ran the work closes: the keys land
    // on whatever the program shows next, read by whatever loop runs then.
    const bool ranWork = w->isModal() && (IsProgress(w) || std::any_of(m_runWindows.begin(), m_runWindows.end(),
                                                                         [w](const QPointer<QWidget>& p) { return p == w; }));
    if (event->type() == QEvent::Hide && ranWork && !m_ending && Chance(0.5)) {
        Log(QStringLiteral("user: Return, Space as \"%1\" closes").arg(w->windowTitle()));
        sea_x_input::Press(QKeyCombination(Qt::Key_Return));
        sea_x_input::Press(QKeyCombination(Qt::Key_Space));
    }
    // A window on the screen that a long operation makes modal for the whole program hides and
    // shows again, modal, with the program's busy cursor on: its run's.
    if (event->type() == QEvent::Hide && !w->isModal())
        m_hiddenModeless = w;
    else if (event->type() == QEvent::Show && w->isModal() && m_hiddenModeless == w && BusySign()) {
        m_runWindows.erase(std::remove_if(m_runWindows.begin(), m_runWindows.end(),
                                          [](const QPointer<QWidget>& p) { return !p || !p->isModal(); }),
                           m_runWindows.end());
        m_runWindows.emplace_back(w);
    }
    return false;
}

void CUiMonkey::Log(const QString& what)
{
    if (m_depth <= 1)
        m_history.clear();
    m_history << what;
    if (!m_actionAt.empty())
        m_actionAt.back() = what;
    std::fprintf(stderr, "campaign: step %d: %s\n", m_step, qPrintable(what));
    std::fflush(stderr);
}

int CUiMonkey::Pick(int count)
{
    return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(m_random);
}

bool CUiMonkey::Chance(double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p;
}

QString CUiMonkey::Describe(const QWidget* w) const
{
    if (!w)
        return QStringLiteral("(none)");
    QString title = w->window()->windowTitle();
    QString where = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->window()->metaObject()->className()), title);
    // Inside a child window of the main window: that window, by its class and its content's.
    for (const QWidget* p = w; p && p != w->window(); p = p->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(p)) {
            QString classes = QString::fromLatin1(sub->metaObject()->className());
            if (sub->widget())
                classes += QLatin1Char('/') + QString::fromLatin1(sub->widget()->metaObject()->className());
            where += QStringLiteral(" window %1 \"%2\"").arg(classes, sub->windowTitle());
            break;
        }
    return where;
}

void CUiMonkey::Tick()
{
    if (m_stopped)
        return;
    // Ticks come in every event loop, modal ones included: that is where a user acts as well. A
    // timer is not fired again while its own handler runs, so each tick is a timer of its own,
    // set before the step that may open a modal loop.
    QTimer::singleShot(kTickMs, this, [this] { Tick(); });
    if (!m_goal.isEmpty() && ++m_goalTicks > kGoalTicks)
        m_goal.clear();
    // A tick inside a step's own work, in no loop the step opened, is the program handling its
    // events while it works (a long operation's progress, a wait): a user acts there too, the
    // way the window system lets him. A dialog or menu the step opened runs a loop of its own; a
    // window that a long operation made modal for the whole program is that operation's. A tick
    // in the events the user's own delivery of input handles is work only where the program says
    // it works (its busy cursor): else the program is idle there, and the user waits.
    QWidget* loop = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    const bool delivering = !m_pumps.empty() && m_pumps.back() == m_depth;
    bool inWork = false;
    if (m_depth > 0) {
        const bool sameLoop = loop == m_loopAtStep.back();
        if (!QApplication::activePopupWidget() && IsRunWindow(loop))
            inWork = true;
        else if (sameLoop && delivering)
            inWork = BusySign();
        else
            inWork = sameLoop;
        if (delivering && sameLoop && !inWork)
            return;
    } else if (m_script && !m_script->Pending()) {
        // Work the main loop started itself (nothing the user's steps did runs below).
        inWork = !QApplication::activePopupWidget() && (IsRunWindow(loop) || (!loop && BusySign()));
    }
    const QString operation = inWork && m_depth > 0 ? m_actionAt.back() : QString();
    m_loopAtStep.emplace_back(loop);
    m_actionAt.emplace_back(operation);
    ++m_depth;
    CallDone();
    if (inWork)
        DuringWork(operation);
    else
        Step();
    --m_depth;
    m_actionAt.pop_back();
    m_loopAtStep.pop_back();
}

void CUiMonkey::CallDone()
{
    if (m_callLoop.isEmpty() || !m_script || m_script->Pending())
        return;
    m_coverage.CallMet(m_callLoop, m_script->BusyAnswers() > 0);
    if (m_callReads) {
        m_coverage.ReadsMade(m_callLoop, m_callRow, m_callReads->reads, m_callReads->busy);
        // A read is answered whatever runs: one answered busy is a fault of the program.
        if (!m_callReads->refused.isEmpty())
            std::fprintf(stderr, "campaign: fault: seed %u, step %d: reads answered busy under a %s: %s\n", m_options.seed,
                         m_step, qPrintable(m_callLoop), qPrintable(m_callReads->refused.join(QStringLiteral(", "))));
        m_callReads.reset();
    }
    m_callLoop.clear();
    m_callRow.clear();
}

bool CUiMonkey::BusySign() const
{
    const QWidget* main = MainWindow();
    return main && main->testAttribute(Qt::WA_SetCursor) && main->cursor().shape() == Qt::WaitCursor;
}

bool CUiMonkey::IsRunWindow(const QWidget* w) const
{
    if (!w || !w->isVisible() || !w->isModal())
        return false;
    if (IsProgress(w))
        return true;
    return std::any_of(m_runWindows.begin(), m_runWindows.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

QString CUiMonkey::LoopKind(bool inWork) const
{
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return QStringLiteral("menu");
    if (QWidget* modal = QApplication::activeModalWidget())
        return IsRunWindow(modal) ? QStringLiteral("progress") : QStringLiteral("dialog");
    for (QWidget* top : QApplication::topLevelWidgets())
        if (IsProgress(top))
            return QStringLiteral("progress");
    return inWork || BusySign() ? QStringLiteral("work") : QStringLiteral("main");
}

void CUiMonkey::DuringWork(const QString& operation)
{
    if (!m_script || m_ending || m_depth > kMaxDepth || m_round != Round::None)
        return;
    QString what = operation.isEmpty() ? QStringLiteral("(work the program started)") : operation;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (IsProgress(top))
            what += QStringLiteral(" [progress \"%1\"]").arg(top->windowTitle());
    // An operation of the table that no run has interrupted yet is interrupted at once.
    const QString row = CLongOperationRows::RowOf(m_program, Scene(true));
    if (PostArmed(true, row)) {
        m_coverage.Interrupted(what);
        MetRow(row);
        // The call goes its way; the row's keys are not left for a tick the work may not give.
        if (KeysDue(row))
            PressRowKeys(row);
        return;
    }
    if (m_step >= m_options.steps || !((!row.isEmpty() && RowOpen(row)) || Chance(kWorkChance)))
        return;
    ++m_step;
    Log(QStringLiteral("while %1 works%2:").arg(what, row.isEmpty() ? QString() : QStringLiteral(" (row \"%1\")").arg(row)));
    m_coverage.Interrupted(what);
    MetRow(row);
    Interrupt(row, true);
}

void CUiMonkey::Interrupt(const QString& row, bool mayCloseMain)
{
    // The first time in a run that a row's operation is met, the user tries every shortcut.
    if (KeysDue(row)) {
        PressRowKeys(row);
        return;
    }
    if (!m_script->Pending() && Chance(0.4)) {
        ScriptCall(true, -1, row);
    } else {
        ActOutside(mayCloseMain, true);
    }
}

bool CUiMonkey::KeysDue(const QString& row) const
{
    return !row.isEmpty() && !m_rowKeys.contains(row) && BusySign();
}

void CUiMonkey::PressRowKeys(const QString& row)
{
    m_rowKeys.insert(row);
    PressKeys(row, -1);
}

void CUiMonkey::PressKeys(const QString& row, int count)
{
    auto* main = qobject_cast<QMainWindow*>(MainWindow());
    if (!main)
        return;
    std::vector<QKeyCombination> keys = sea_keyboard_column::Keys(main);
    const QKeyCombination escape(Qt::Key_Escape);
    keys.erase(std::remove(keys.begin(), keys.end(), escape), keys.end());
    std::shuffle(keys.begin(), keys.end(), m_random);
    if (count >= 0 && size_t(count) < keys.size())
        keys.resize(size_t(count));
    // Escape last: it is the running window's Cancel where that window has the keyboard.
    const bool escapeLast = count < 0 || Chance(0.3);
    QStringList pressed, said;
    for (const QKeyCombination& key : keys) {
        const QString text = QKeySequence(key).toString();
        const bool activated = Chance(0.5) && sea_x_input::Activate(main);
        bool done = false;
        if (key == QKeyCombination(Qt::AltModifier, Qt::Key_F4)) {
            // What a window manager makes of Alt+F4: the close of the window it activated last.
            QWidget* active = activated ? main : QApplication::activeWindow();
            done = sea_x_input::Close(active ? active : main);
        } else {
            done = sea_x_input::Press(key);
        }
        if (!done)
            continue;
        pressed << text;
        said << (activated ? QStringLiteral("%1 (after a click on the main window)").arg(text) : text);
    }
    // A user who clicked the main window types on into the window the program raised instead:
    // Return, Space, Alt+F and Return, Tab, each once the program has read the click.
    if (count < 0 || Chance(0.5)) {
        for (const std::vector<QKeyCombination>& group : sea_keyboard_column::KeysAfterTheRaise()) {
            if (!sea_x_input::Activate(main))
                break;
            Deliver();
            QStringList texts;
            for (const QKeyCombination& key : group)
                if (sea_x_input::Press(key))
                    texts << QKeySequence(key).toString();
            pressed << texts;
            said << QStringLiteral("%1 (typed on after a click on the main window)").arg(texts.join(QStringLiteral(", ")));
        }
    }
    if (escapeLast) {
        const bool activated = Chance(0.5) && sea_x_input::Activate(main);
        if (sea_x_input::Press(escape)) {
            const QString text = QKeySequence(escape).toString();
            pressed << text;
            said << (activated ? QStringLiteral("%1 (after a click on the main window)").arg(text) : text);
        }
    }
    Log(QStringLiteral("user: keys %1").arg(said.join(QStringLiteral(", "))));
    if (!row.isEmpty())
        m_coverage.KeysPressed(row, pressed);
    Deliver();
}

void CUiMonkey::ActOutside(bool mayCloseMain, bool inWork)
{
    QWidget* main = MainWindow();
    if (!main)
        return;
    const QRegularExpression skip(m_options.skip);
    auto skipped = [&](const QString& text) { return !m_options.skip.isEmpty() && skip.match(Plain(text)).hasMatch(); };
    // The windows besides the main window: its child windows and the top-level ones a dialog or
    // menu does not hold.
    std::vector<QWidget*> windows;
    std::vector<QMdiSubWindow*> children;
    for (QMdiArea* area : main->findChildren<QMdiArea*>())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible()) {
                windows.push_back(sub);
                if (!sub->isMaximized())
                    children.push_back(sub);
            }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && (!top->isModal() || IsRunWindow(top)) && !qobject_cast<QMenu*>(top) &&
            top->isWindow() && !top->windowTitle().isEmpty())
            windows.push_back(top);
    // The keys and a child window's system menu only while the program works: elsewhere nothing
    // keeps them from acting (a dialog's Escape closes it, and the next key reaches the windows).
    const int kind = Pick(inWork && BusySign() ? 6 : 4);
    if (kind == 0) {
        if (QApplication::activePopupWidget() || !mayCloseMain)
            return; // the menu holds the pointer: a click elsewhere only closes it
        Log(QStringLiteral("user: the main window's close box"));
        sea_x_input::ClickCloseBox(main);
        Deliver();
        Log(QStringLiteral("user: the main window's close box: %1").arg(main->isVisible() ? QStringLiteral("it stays") : QStringLiteral("closed")));
    } else if (kind == 1) {
        if (windows.empty())
            return;
        QPointer<QWidget> w = windows[size_t(Pick(int(windows.size())))];
        const QString name = QStringLiteral("\"%1\" (%2)").arg(w->windowTitle(), QString::fromLatin1(w->metaObject()->className()));
        Log(QStringLiteral("user: close box of %1%2").arg(name, sea_user_input::Blocked(w) ? QStringLiteral(" (blocked)") : QString()));
        if (!sea_x_input::ClickCloseBox(w))
            return;
        Deliver();
        Log(QStringLiteral("user: close box of %1: %2").arg(name, w && w->isVisible() ? QStringLiteral("it stays") : QStringLiteral("closed")));
    } else if (kind == 2) {
        std::vector<QWidget*> controls;
        for (QToolBar* bar : main->findChildren<QToolBar*>())
            for (QWidget* c : bar->findChildren<QWidget*>()) {
                if (!Usable(c) || !c->isVisibleTo(main))
                    continue;
                if (auto* b = qobject_cast<QToolButton*>(c)) {
                    if (!skipped(b->defaultAction() ? b->defaultAction()->text() : b->text()))
                        controls.push_back(b);
                } else if (auto* box = qobject_cast<QComboBox*>(c); box && box->count() > 1)
                    controls.push_back(box);
            }
        if (controls.empty())
            return;
        QWidget* c = controls[size_t(Pick(int(controls.size())))];
        if (auto* box = qobject_cast<QComboBox*>(c)) {
            const int steps = 1 + Pick(box->count() - 1);
            Log(QStringLiteral("user: toolbar list \"%1\", %2 down%3").arg(box->currentText()).arg(steps)
                    .arg(sea_user_input::Blocked(box) ? QStringLiteral(" (blocked)") : QString()));
            Choose(box, steps);
        } else {
            auto* b = static_cast<QToolButton*>(c);
            Log(QStringLiteral("user: toolbar button \"%1\"%2").arg(Plain(b->defaultAction() ? b->defaultAction()->text() : b->text()))
                    .arg(sea_user_input::Blocked(b) ? QStringLiteral(" (blocked)") : QString()));
            XClick(b);
        }
    } else if (kind == 3) {
        std::vector<QAbstractButton*> buttons;
        for (QWidget* w : windows)
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (Usable(b) && b->isVisibleTo(w) && !skipped(b->text()))
                    buttons.push_back(b);
        if (buttons.empty())
            return;
        QAbstractButton* b = buttons[size_t(Pick(int(buttons.size())))];
        Log(QStringLiteral("user: button \"%1\" of %2%3").arg(Plain(b->text()), Describe(b))
                .arg(sea_user_input::Blocked(b) ? QStringLiteral(" (blocked)") : QString()));
        XClick(b);
    } else if (kind == 4) {
        PressKeys(CLongOperationRows::RowOf(m_program, Scene(true)), 1 + Pick(3));
    } else {
        if (children.empty())
            return;
        QMdiSubWindow* sub = children[size_t(Pick(int(children.size())))];
        QStyleOptionTitleBar option;
        option.initFrom(sub);
        const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
        Log(QStringLiteral("user: right click on the title bar of \"%1\" (%2)").arg(sub->windowTitle(), QString::fromLatin1(sub->metaObject()->className())));
        XClick(sub, QPoint(sub->width() / 2, height / 2), Qt::RightButton);
    }
}

bool CUiMonkey::Deliver()
{
    // The events the program handles meanwhile are those of whatever loop runs below this tick:
    // the main loop's, a dialog's, a long operation's.
    m_pumps.push_back(m_depth);
    const bool read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    // The input read is handed to the windows in the turns after (a menu's run ends a turn later).
    for (int turn = 0; turn < 2; ++turn)
        QCoreApplication::processEvents();
    m_pumps.pop_back();
    if (!read)
        Log(QStringLiteral("the program did not read the user's input within a minute"));
    return read;
}

QString CUiMonkey::XClick(QWidget* w, QPoint at, Qt::MouseButton button)
{
    if (!w || !w->isVisible())
        return QStringLiteral("not shown");
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    // Where another window lies over the point, the click would be that window's.
    const QWidget* over = QApplication::widgetAt(w->mapToGlobal(at));
    if (!over || (over != w && !w->isAncestorOf(over))) {
        const QString said = over ? QStringLiteral("under %1 of %2").arg(QString::fromLatin1(over->metaObject()->className()),
                                                                          QString::fromLatin1(over->window()->metaObject()->className()))
                                  : QStringLiteral("off the screen");
        Log(QStringLiteral("user: not clicked, %1").arg(said));
        return said;
    }
    if (!sea_x_input::Click(w, at, button))
        return QStringLiteral("no display");
    Deliver();
    return {};
}

bool CUiMonkey::PostArmed(bool inWork, const QString& row)
{
    if (!m_armed || m_script->Pending())
        return false;
    const QString loop = LoopKind(inWork);
    if (loop == QLatin1String("main") && ++m_armedTicks < kArmedPatience)
        return false;
    Log(QStringLiteral("script, now under a %1: %2").arg(loop, m_armedWhat));
    CScriptCaller::Job job = std::move(m_armed);
    m_armed = nullptr;
    PostCall(std::move(job), m_armedWhat, loop, std::exchange(m_armedReads, nullptr), row);
    return true;
}

void CUiMonkey::Step()
{
    if (!m_script)
        return;
    if (m_round != Round::None) {
        RoundStep();
        return;
    }
    if (m_script->Pending()) {
        // The call is served in whatever loop runs; a dialog it opens is answered, the ones that
        // were open when it went stay as they are until it returns. Meanwhile the user may try
        // the windows, as while any work runs.
        const bool held = QApplication::activePopupWidget() || (QApplication::activeModalWidget() && !IsRunWindow(QApplication::activeModalWidget()));
        const QString row = held ? QString() : CLongOperationRows::RowOf(m_program, Scene(false));
        // A row's keys before anything answers its progress window (its Cancel ends the work).
        if (KeysDue(row) && !m_ending && m_depth <= kMaxDepth) {
            ++m_step;
            Log(QStringLiteral("while the script's call (%1) runs (row \"%2\"):").arg(m_callWhat, row));
            m_coverage.Interrupted(QStringLiteral("script: %1").arg(m_callWhat));
            MetRow(row);
            PressRowKeys(row);
            return;
        }
        if (!AnswerOpen(++m_pendingTicks < kPatientTicks) && !m_ending && m_depth <= kMaxDepth &&
            m_step < m_options.steps && ((!row.isEmpty() && RowOpen(row)) || Chance(kWorkChance))) {
            ++m_step;
            Log(QStringLiteral("while the script's call (%1) runs%2:").arg(m_callWhat, row.isEmpty() ? QString() : QStringLiteral(" (row \"%1\")").arg(row)));
            if (!held) {
                m_coverage.Interrupted(QStringLiteral("script: %1").arg(m_callWhat));
                MetRow(row);
            }
            // The call may still be on its way, the program idle, where closing the main window
            // rightly ends it; the keys only where the program says it works.
            ActOutside(false, BusySign());
        }
        return;
    }
    m_pendingTicks = 0;
    if (m_ending) {
        m_armed = nullptr;
        m_armedReads.reset();
    }
    if (m_ending || m_depth > kMaxDepth) {
        if (!AnswerOpen(false) && m_ending && m_depth == 1)
            End();
        return;
    }
    if (m_step >= m_options.steps) {
        m_ending = true;
        Log(QStringLiteral("ending: closing what is open"));
        return;
    }
    if (PostArmed(false))
        return;
    ++m_step;
    // Past an open dialog or menu, now and then, as a user tries the windows behind it.
    if ((QApplication::activePopupWidget() || QApplication::activeModalWidget()) && Chance(0.1)) {
        ActOutside(true, false);
        return;
    }
    if (AnswerOpen(false))
        return;
    // A row whose window the last start opened goes on soon; others now and then.
    if (((!m_starting.isEmpty() && Chance(0.5)) || Chance(kStartChance)) && StartOpenRow())
        return;
    // The row being started runs from a window that is no modal dialog (the Solve window, the
    // Replace ETLs window, ...): the active one, else one shown.
    if (!m_goal.isEmpty() && Chance(0.8)) {
        auto modeless = [](QWidget* top) { return qobject_cast<QDialog*>(top) && Usable(top) && !top->isModal() && !IsProgress(top); };
        QWidget* top = QApplication::activeWindow();
        for (QWidget* other : QApplication::topLevelWidgets())
            if (!modeless(top) && modeless(other))
                top = other;
        if (modeless(top) && AnswerForGoal(top))
            return;
        if (SteerBar())
            return;
    }
    if (m_program == QLatin1String("harlo") && Chance(kVisitChance) && VisitDesignWindows())
        return;
    // The script's reads between two saves, in the main loop or under one of Qt's menus.
    if (m_depth == 1 && Chance(kRoundChance) && StartRound())
        return;
    const int roll = Pick(100);
    if (roll < 30)
        RunMenuCommand();
    else if (roll < 45)
        ScriptCall(false);
    else if (roll < 50) {
        if (!OpenQtMenu())
            RunMenuCommand();
    } else if (roll < 93) {
        // A window the user works in: the active one, else any shown.
        std::vector<QWidget*> windows;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (Usable(top))
                windows.push_back(top);
        for (QMdiArea* area : MainWindow() ? MainWindow()->findChildren<QMdiArea*>() : QList<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (Usable(sub))
                    windows.push_back(sub);
        if (windows.empty())
            return;
        QWidget* w = windows[Pick(int(windows.size()))];
        ActIn(w, Describe(w));
    } else
        CloseSomeWindow();
}

bool CUiMonkey::AnswerOpen(bool onlyNew)
{
    auto known = [&](QWidget* w) {
        if (!onlyNew)
            return false;
        for (const QPointer<QWidget>& p : m_openAtCall)
            if (p == w)
                return true;
        return false;
    };
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (known(menu))
            return false;
        AnswerPopup(menu);
        return true;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || known(modal))
        return false;
    AnswerModal(modal);
    return true;
}

void CUiMonkey::AnswerPopup(QMenu* menu)
{
    NoteQtMenu(menu);
    // A child window's Move and Size keep the keyboard until a key ends them: not chosen.
    static const QRegularExpression held(QStringLiteral("^(Move|Size)$"));
    // A main menu that opened late (after its click was given up) is found here: the commands the
    // campaign never chooses (the program's Exit) stay out as in the menus' walk.
    const QRegularExpression skip(m_options.skip);
    std::vector<QAction*> actions;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu() && !held.match(Plain(a->text())).hasMatch() &&
            (m_options.skip.isEmpty() || !skip.match(Plain(a->text())).hasMatch()) && menu->actionGeometry(a).isValid())
            actions.push_back(a);
    const bool qtMenu = m_qtMenu == menu;
    if (actions.empty() || m_ending || Chance(0.2)) {
        Log(QStringLiteral("%1 closed with Escape").arg(qtMenu ? m_qtMenuOpen : QStringLiteral("context menu")));
        if (!sea_x_input::Press(QKeyCombination(Qt::Key_Escape)) || !Deliver())
            menu->close();
        return;
    }
    QAction* a = actions[Pick(int(actions.size()))];
    Log(QStringLiteral("%1: %2").arg(qtMenu ? m_qtMenuOpen : QStringLiteral("context menu"), Plain(a->text())));
    if (qtMenu)
        m_coverage.QtMenuActed(m_qtMenuOpen);
    // As a user picks it: a click on it; the menu closes and its loop returns the command.
    const QPointer<QMenu> open(menu);
    XClick(menu, menu->actionGeometry(a).center());
    if (open && open->isVisible() && QApplication::activePopupWidget() == open) {
        // The click did not reach it (a menu off the screen's edge): its Escape.
        sea_x_input::Press(QKeyCombination(Qt::Key_Escape));
        Deliver();
    }
}

void CUiMonkey::NoteQtMenu(QMenu* menu)
{
    if (m_qtMenuKind.isEmpty() || !menu)
        return;
    m_qtMenu = menu;
    m_qtMenuOpen = std::exchange(m_qtMenuKind, QString());
    m_coverage.QtMenuOpened(m_qtMenuOpen);
}

bool CUiMonkey::OpenQtMenu(QWidget* dialog)
{
    QWidget* main = MainWindow();
    if (!main || QApplication::activePopupWidget() || (!dialog && QApplication::activeModalWidget()))
        return false;
    // What the windows offer: the title bars of the workspace's child windows, the spin boxes and
    // text boxes of the windows the user may use, the main window's tool bar; in a dialog its own
    // spin boxes and text boxes.
    std::vector<QMdiSubWindow*> children;
    for (QMdiArea* area : dialog ? QList<QMdiArea*>() : main->findChildren<QMdiArea*>())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (Usable(sub) && !sub->isMinimized())
                children.push_back(sub);
    std::vector<QWidget*> spins, edits;
    for (QWidget* top : dialog ? QWidgetList{dialog} : QApplication::topLevelWidgets()) {
        if (!Usable(top) || qobject_cast<QMenu*>(top))
            continue;
        for (QAbstractSpinBox* spin : top->findChildren<QAbstractSpinBox*>())
            if (Usable(spin) && spin->isVisibleTo(top))
                spins.push_back(spin);
        for (QLineEdit* edit : top->findChildren<QLineEdit*>())
            if (Usable(edit) && edit->isVisibleTo(top) && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) &&
                !qobject_cast<QComboBox*>(edit->parentWidget()))
                edits.push_back(edit);
    }
    auto* bar = dialog ? nullptr : main->findChild<QToolBar*>();
    std::vector<int> kinds;
    if (!children.empty())
        kinds.push_back(0);
    // Spin boxes are few in the programs' windows: twice the chance where there are some.
    if (!spins.empty())
        kinds.insert(kinds.end(), {1, 1});
    if (!edits.empty())
        kinds.push_back(2);
    if (bar && bar->isVisible())
        kinds.push_back(3);
    if (kinds.empty())
        return false;
    const int kind = kinds[size_t(Pick(int(kinds.size())))];
    if (kind == 0) {
        QMdiSubWindow* sub = children[size_t(Pick(int(children.size())))];
        // A maximized child window shows its system menu from the menu bar's corner: shown as
        // a window first, as the user restores it.
        if (sub->isMaximized()) {
            Log(QStringLiteral("user: restore \"%1\"").arg(sub->windowTitle()));
            sub->showNormal();
        }
        QStyleOptionTitleBar option;
        option.initFrom(sub);
        const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
        m_qtMenuKind = QStringLiteral("system menu");
        Log(QStringLiteral("user: right click on the title bar of \"%1\" (%2)").arg(sub->windowTitle(), QString::fromLatin1(sub->metaObject()->className())));
        XClick(sub, QPoint(sub->width() / 2, height / 2), Qt::RightButton);
    } else if (kind == 1 || kind == 2) {
        QWidget* box = kind == 1 ? spins[size_t(Pick(int(spins.size())))] : edits[size_t(Pick(int(edits.size())))];
        m_qtMenuKind = kind == 1 ? QStringLiteral("spin box menu") : QStringLiteral("text box menu");
        Log(QStringLiteral("user: right click on a %1 of %2").arg(kind == 1 ? QStringLiteral("spin box") : QStringLiteral("text box"), Describe(box)));
        XClick(box, QPoint(std::min(5, box->width() / 2), box->height() / 2), Qt::RightButton);
    } else {
        // The tool bar shows its extension where the main window is too narrow for it: narrowed
        // as a user drags its border, the extension clicked, the width given back.
        const QSize size = main->size();
        Log(QStringLiteral("user: the main window narrowed to its tool bar's extension"));
        sea_x_input::Resize(main, QSize(std::max(200, bar->sizeHint().width() / 3), size.height()));
        Deliver();
        auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        if (extension && extension->isVisible()) {
            m_qtMenuKind = QStringLiteral("tool bar extension");
            Log(QStringLiteral("user: the tool bar's extension"));
            std::vector<QPointer<QToolButton>> beyond; // the buttons that did not fit
            for (QToolButton* b : bar->findChildren<QToolButton*>())
                if (b != extension && !b->isVisible())
                    beyond.emplace_back(b);
            XClick(extension);
            // A main window's tool bar shows what did not fit in place, no menu: a button of it.
            if (!QApplication::activePopupWidget() && extension && extension->isChecked() && bar) {
                m_coverage.QtMenuOpened(std::exchange(m_qtMenuKind, QString()));
                const QRegularExpression skip(m_options.skip);
                std::vector<QToolButton*> hidden;
                for (const QPointer<QToolButton>& b : beyond)
                    if (Usable(b) && (m_options.skip.isEmpty() || !skip.match(Plain(b->defaultAction() ? b->defaultAction()->text() : b->text())).hasMatch()))
                        hidden.push_back(b);
                if (!hidden.empty() && Chance(0.5)) {
                    QToolButton* b = hidden[size_t(Pick(int(hidden.size())))];
                    Log(QStringLiteral("user: tool bar extension: \"%1\"").arg(Plain(b->defaultAction() ? b->defaultAction()->text() : b->text())));
                    m_coverage.QtMenuActed(QStringLiteral("tool bar extension"));
                    XClick(b);
                }
            }
        } else {
            Log(QStringLiteral("user: no extension: the main window %1 wide, its tool bar %2 of %3")
                    .arg(main->width()).arg(bar->width()).arg(bar->sizeHint().width()));
        }
        if (main && main->isVisible()) {
            sea_x_input::Resize(main, size);
            Deliver();
        }
    }
    // A menu Qt shows without a loop of its own is still open now.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        NoteQtMenu(menu);
    m_qtMenuKind.clear();
    return true;
}

void CUiMonkey::AnswerModal(QWidget* modal)
{
    if (qobject_cast<QFileDialog*>(modal)) {
        AnswerFileDialog(modal);
        return;
    }
    if (!m_goal.isEmpty() && !m_ending && m_depth <= kMaxDepth && Chance(0.8) && AnswerForGoal(modal))
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QList<QAbstractButton*> buttons = box->buttons();
        QAbstractButton* b = nullptr;
        if (m_ending || m_depth > kMaxDepth)
            b = box->escapeButton() ? box->escapeButton() : static_cast<QAbstractButton*>(box->defaultButton());
        if (!b && !buttons.isEmpty())
            b = buttons[Pick(int(buttons.size()))];
        Log(QStringLiteral("message \"%1\": %2").arg(box->text().left(120).simplified(), b ? Plain(b->text()) : QStringLiteral("closed")));
        if (b)
            b->click();
        else
            box->reject();
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog && (m_ending || m_depth > kMaxDepth || Chance(0.12))) {
        Log(QStringLiteral("%1 left with Escape").arg(Describe(modal)));
        dialog->reject();
        return;
    }
    if (!dialog && (m_ending || m_depth > kMaxDepth)) {
        Log(QStringLiteral("%1 closed").arg(Describe(modal)));
        modal->close();
        return;
    }
    // Now and then one of Qt's menus in it: a spin box's, a text box's.
    if (Chance(0.06) && OpenQtMenu(modal))
        return;
    ActIn(modal, Describe(modal));
}

void CUiMonkey::AnswerFileDialog(QWidget* w)
{
    auto* dialog = static_cast<QFileDialog*>(w);
    // The file the operation being started needs.
    const CLongOperationRows::Rule* goal = m_goal.isEmpty() ? nullptr : CLongOperationRows::RuleOf(m_program, m_goal);
    if (goal && !goal->file.isEmpty() && !m_ending && m_depth <= kMaxDepth && dialog->acceptMode() == QFileDialog::AcceptOpen) {
        const QStringList files = QDir(m_options.folder).entryList(QDir::Files, QDir::Name).filter(QRegularExpression(goal->file));
        if (!files.isEmpty()) {
            const QString file = QDir(m_options.folder).filePath(files.constFirst());
            Log(QStringLiteral("for a row not met: file dialog \"%1\": %2").arg(dialog->windowTitle(), file));
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
    }
    // An output being started writes where the user says.
    const bool output = goal && dialog->acceptMode() == QFileDialog::AcceptSave;
    if (m_ending || m_depth > kMaxDepth || (!output && Chance(0.7))) {
        Log(QStringLiteral("file dialog \"%1\": Cancel").arg(dialog->windowTitle()));
        dialog->reject();
        return;
    }
    QString file;
    if (dialog->acceptMode() == QFileDialog::AcceptSave) {
        file = QDir(m_options.folder).filePath(QStringLiteral("campaign-%1-%2").arg(m_options.seed).arg(m_step));
    } else {
        // What the dialog lists: the files its chosen filter shows, as a user sees them.
        QStringList patterns;
        const QRegularExpressionMatch inBrackets = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(dialog->selectedNameFilter());
        if (inBrackets.hasMatch())
            patterns = inBrackets.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList files = QDir(m_options.folder).entryList(patterns, QDir::Files, QDir::Name);
        if (!files.isEmpty())
            file = QDir(m_options.folder).filePath(files[Pick(int(files.size()))]);
    }
    Log(QStringLiteral("file dialog \"%1\": %2").arg(dialog->windowTitle(), file));
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
}

void CUiMonkey::ActIn(QWidget* root, const QString& where)
{
    std::vector<QAbstractButton*> buttons;
    std::vector<QAbstractItemView*> views;
    std::vector<QComboBox*> combos;
    std::vector<QWidget*> edits;
    std::vector<QTabBar*> tabs;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !w->isEnabled())
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            buttons.push_back(b);
        else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            if (v->model() && v->model()->rowCount() > 0)
                views.push_back(v);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->count() > 0)
                combos.push_back(c);
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            if (t->count() > 1)
                tabs.push_back(t);
        } else if (qobject_cast<QAbstractSpinBox*>(w))
            edits.push_back(w);
        else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) &&
                !qobject_cast<QComboBox*>(e->parentWidget()))
                edits.push_back(e);
        }
    }
    // Weights: what a user does most in these windows.
    const int weights[5] = {buttons.empty() ? 0 : 30, views.empty() ? 0 : 40, combos.empty() ? 0 : 12,
                            edits.empty() ? 0 : 10, tabs.empty() ? 0 : 8};
    const int total = weights[0] + weights[1] + weights[2] + weights[3] + weights[4];
    if (total == 0) {
        Log(QStringLiteral("nothing to do in %1").arg(where));
        return;
    }
    int roll = Pick(total);
    int kind = 0;
    while (roll >= weights[kind])
        roll -= weights[kind++];

    switch (kind) {
    case 0: {
        QAbstractButton* b = buttons[Pick(int(buttons.size()))];
        // Where the button itself is: a child window of the main window names its row.
        Log(QStringLiteral("click \"%1\" (%2) in %3").arg(Plain(b->text()), QString::fromLatin1(b->metaObject()->className()), Describe(b)));
        XClick(b);
        break;
    }
    case 1: {
        QAbstractItemView* v = views[Pick(int(views.size()))];
        QAbstractItemModel* model = v->model();
        QModelIndex index = model->index(Pick(model->rowCount()), 0);
        // Into a tree, a level or two, as a user opens its branches.
        auto* tree = qobject_cast<QTreeView*>(v);
        for (int level = 0; tree && level < 3 && model->rowCount(index) > 0 && Chance(0.6); ++level) {
            tree->expand(index);
            index = model->index(Pick(model->rowCount(index)), 0, index);
        }
        if (!tree && model->columnCount() > 1)
            index = model->index(index.row(), Pick(model->columnCount()));
        if (!index.isValid())
            return;
        v->scrollTo(index);
        const QRect rect = v->visualRect(index);
        if (!rect.isValid() || !v->viewport()->rect().contains(rect.center()))
            return;
        const QString item = index.data().toString().left(60);
        const QPointer<QWidget> viewport = v->viewport();
        const int act = Pick(10);
        if (act < 4) {
            Log(QStringLiteral("click item \"%1\" in %2").arg(item, where));
            XClick(viewport, rect.center());
        } else if (act < 8) {
            // Two clicks at once: the second one's press is the window system's double-click.
            Log(QStringLiteral("double-click item \"%1\" in %2").arg(item, where));
            if (sea_x_input::Click(viewport, rect.center()) && sea_x_input::Click(viewport, rect.center()))
                Deliver();
        } else {
            Log(QStringLiteral("context menu of item \"%1\" in %2").arg(item, where));
            XClick(viewport, rect.center(), Qt::RightButton);
        }
        break;
    }
    case 2: {
        QComboBox* c = combos[Pick(int(combos.size()))];
        const int steps = Pick(c->count());
        Log(QStringLiteral("choose %1 down from \"%2\" in a list of %3").arg(steps).arg(c->currentText(), where));
        Choose(c, steps);
        break;
    }
    case 3: {
        QWidget* e = edits[Pick(int(edits.size()))];
        static const char* const kTexts[] = {"0", "1", "2.5", "-1", "100000", "1e-9", "abc", ""};
        QString text = QString::fromLatin1(kTexts[Pick(int(std::size(kTexts)))]);
        if (auto* spin = qobject_cast<QSpinBox*>(e))
            text = QString::number(spin->minimum() + Pick(std::max(1, std::min(spin->maximum() - spin->minimum() + 1, 1000))));
        else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(e))
            text = QString::number(dspin->minimum() + (dspin->maximum() - dspin->minimum()) * Pick(1001) / 1000.0);
        // As a user types: a click into the box, all of it chosen, the text, Tab to the next.
        Log(QStringLiteral("type \"%1\" in a %2 of %3").arg(text, qobject_cast<QAbstractSpinBox*>(e) ? QStringLiteral("number box") : QStringLiteral("text box"), where));
        if (!XClick(e, QPoint(std::min(5, e->width() / 2), e->height() / 2)).isEmpty())
            break;
        sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_A));
        for (const QChar c : text)
            sea_x_input::Press(QKeyCombination(Qt::Key(c.toUpper().unicode())));
        if (text.isEmpty())
            sea_x_input::Press(QKeyCombination(Qt::Key_Delete));
        sea_x_input::Press(QKeyCombination(Qt::Key_Tab));
        Deliver();
        break;
    }
    default: {
        QTabBar* t = tabs[Pick(int(tabs.size()))];
        const int i = Pick(t->count());
        Log(QStringLiteral("tab \"%1\" in %2").arg(Plain(t->tabText(i)), where));
        XClick(t, t->tabRect(i).center());
        break;
    }
    }
}

void CUiMonkey::Choose(QComboBox* box, int steps)
{
    m_pumps.push_back(m_depth);
    sea_x_input::Choose(box, steps, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    m_pumps.pop_back();
}

std::vector<QAction*> CUiMonkey::Commands(QMenu* menu, int depth)
{
    std::vector<QAction*> found;
    // The programs fill and enable some menus as they open.
    QMetaObject::invokeMethod(menu, "aboutToShow", Qt::DirectConnection);
    const QRegularExpression skip(m_options.skip);
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        if (!m_options.skip.isEmpty() && skip.match(Plain(a->text())).hasMatch())
            continue;
        if (a->menu()) {
            if (depth < 3)
                for (QAction* sub : Commands(a->menu(), depth + 1))
                    found.push_back(sub);
        } else
            found.push_back(a);
    }
    QMetaObject::invokeMethod(menu, "aboutToHide", Qt::DirectConnection);
    return found;
}

QWidget* CUiMonkey::MainWindow() const
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible() && top->findChild<QMenuBar*>())
            return top;
    return nullptr;
}

void CUiMonkey::RunMenuCommand()
{
    QWidget* main = MainWindow();
    auto* bar = main ? main->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return;
    std::vector<QAction*> commands;
    for (QAction* top : bar->actions())
        if (top->menu() && top->isVisible() && top->isEnabled())
            for (QAction* a : Commands(top->menu(), 1))
                commands.push_back(a);
    if (commands.empty())
        return;
    QAction* a = commands[Pick(int(commands.size()))];
    QString path = Plain(a->text());
    for (QObject* p = a->parent(); qobject_cast<QMenu*>(p); p = p->parent())
        path = Plain(static_cast<QMenu*>(p)->title()) + QStringLiteral(" > ") + path;
    Log(QStringLiteral("menu %1").arg(path));
    ChooseFromMenuBar(a);
}

namespace {
/// The actions from a menu down to `target`: the submenus' own actions, then the target.
bool ChainTo(const QMenu* menu, const QAction* target, std::vector<QAction*>& chain, int depth)
{
    for (QAction* a : menu->actions()) {
        if (a == target) {
            chain.push_back(a);
            return true;
        }
        if (a->menu() && depth < 4) {
            chain.push_back(a);
            if (ChainTo(a->menu(), target, chain, depth + 1))
                return true;
            chain.pop_back();
        }
    }
    return false;
}
} // namespace

bool CUiMonkey::ChooseFromMenuBar(QAction* command)
{
    QWidget* main = MainWindow();
    auto* bar = main ? main->findChild<QMenuBar*>() : nullptr;
    if (!bar || !command)
        return false;
    // The texts of the way there: a menu may fill itself anew as it opens.
    QStringList texts;
    for (QAction* title : bar->actions()) {
        std::vector<QAction*> chain{title};
        if (title->menu() && ChainTo(title->menu(), command, chain, 1)) {
            for (QAction* a : chain)
                texts << Plain(a->text());
            break;
        }
    }
    if (texts.size() < 2)
        return false;
    const auto find = [](const QList<QAction*>& actions, const QString& text) -> QAction* {
        for (QAction* a : actions)
            if (a->isVisible() && !a->isSeparator() && Plain(a->text()) == text)
                return a;
        return nullptr;
    };
    const auto giveUp = [this](const QString& why) {
        Log(QStringLiteral("user: menu not chosen, %1").arg(why));
        // Whatever opened closes again, as a user leaves a menu.
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i) {
            sea_x_input::Press(QKeyCombination(Qt::Key_Escape));
            Deliver();
        }
        return false;
    };
    // The user clicks the menu's title in the menu bar, then each entry down to the command; a
    // submenu that a click leaves closed opens with the Right key.
    QAction* title = find(bar->actions(), texts[0]);
    if (!title || !title->menu() || !XClick(bar, bar->actionGeometry(title).center()).isEmpty())
        return giveUp(QStringLiteral("its title was not clicked"));
    QMenu* menu = title->menu();
    for (int i = 1; i < texts.size(); ++i) {
        if (!menu || !menu->isVisible())
            return giveUp(QStringLiteral("\"%1\" did not open").arg(texts[i - 1]));
        QAction* entry = find(menu->actions(), texts[i]);
        if (!entry || !entry->isEnabled())
            return giveUp(QStringLiteral("\"%1\" is not offered").arg(texts[i]));
        QMenu* sub = entry->menu();
        if (!XClick(menu, menu->actionGeometry(entry).center()).isEmpty())
            return giveUp(QStringLiteral("\"%1\" was not clicked").arg(texts[i]));
        if (i + 1 == texts.size())
            return true;
        if (sub && !sub->isVisible()) {
            sea_x_input::Press(QKeyCombination(Qt::Key_Right));
            Deliver();
        }
        menu = sub;
    }
    return true;
}

void CUiMonkey::CloseSomeWindow()
{
    std::vector<QWidget*> windows;
    QWidget* main = MainWindow();
    if (main)
        for (QMdiArea* area : main->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->isVisible())
                    windows.push_back(sub);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && !top->isModal() && !qobject_cast<QMenu*>(top) &&
            top->isWindow() && !top->windowTitle().isEmpty())
            windows.push_back(top);
    if (windows.empty())
        return;
    QWidget* w = windows[Pick(int(windows.size()))];
    Log(QStringLiteral("close window \"%1\" (%2)").arg(w->windowTitle(), QString::fromLatin1(w->metaObject()->className())));
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

int CUiMonkey::FollowOpenState(int kind)
{
    // Kinds 0, 1 and 2 are reopen, close and open in both programs' lists: with the document closed
    // by the script, only an open (or another close) makes sense.
    if (m_closed && kind != 1)
        kind = 2;
    m_closed = kind == 1 ? true : (kind == 0 || kind == 2 ? false : m_closed);
    return kind;
}

void CUiMonkey::ScriptCall(bool inWork, int forced, const QString& row)
{
    using C = CScriptCaller;
    // Drawn here, on the program's thread, so a seed gives the same calls.
    const int r1 = int(m_random() % 1000), r2 = int(m_random() % 1000);
    const QString doc = m_options.document;
    const QString folder = m_options.folder;
    const int step = m_step;
    QString what;
    C::Job job;
    std::shared_ptr<ReadCounts> reads;
    if (forced < 0 && Chance(kReadChance)) {
        // Reads answer whatever runs; the ones that make what is missing are answered busy there.
        const bool all = Chance(0.3);
        reads = std::make_shared<ReadCounts>();
        what = all ? QStringLiteral("every read") : QStringLiteral("a few reads");
        job = ReadsJob(all, false, reads);
    } else if (m_options.className.startsWith(QLatin1String("Revo"))) {
        static const char* const kKinds[] = {"reopen", "close", "open", "remove a result", "remove a child",
                                             "remove a model project", "copy a model project", "clear CLF magnification",
                                             "junction adjustment", "update analytical data", "viewer", "save",
                                             "copy 3D model"};
        // The 3D window's copy only when the user pursues its row: it overwrites the clipboard.
        const int kind = forced >= 0 ? forced : FollowOpenState(Pick(int(std::size(kKinds)) - 1));
        what = QString::fromLatin1(kKinds[kind]);
        job = [=](C& s) -> QString {
            const QString app = QStringLiteral("/Application");
            const auto said = &C::Said;
            if (kind == 0)
                return what + QStringLiteral(": ") + said(s.Call(app, QStringLiteral("ReopenProjectDocument"), C::kMethod, {doc}));
            if (kind == 1)
                return what + QStringLiteral(": ") + said(s.Call(app, QStringLiteral("CloseProjectFile"), C::kMethod));
            if (kind == 2)
                return what + QStringLiteral(": ") + said(s.Call(app, QStringLiteral("OpenProjectDocument"), C::kMethod, {doc}));
            const QString document = C::PathOf(s.Call(app, QStringLiteral("ProjectFile"), C::kGet));
            const int count = s.Call(document, QStringLiteral("ModelProjectCount"), C::kGet).value.toInt();
            if (document.isEmpty() || count <= 0)
                return what + QStringLiteral(": no document");
            const int k = r1 % count;
            if (kind == 11)
                return what + QStringLiteral(": ") + said(s.Call(document, QStringLiteral("Save"), C::kMethod));
            if (kind == kCopy3DModel)
                return what + QStringLiteral(": ") + said(s.Call(document, QStringLiteral("Copy3Dmodel"), C::kMethod, {false, 20}));
            if (kind == 5)
                return what + QStringLiteral(" %1: ").arg(k) + said(s.Call(document, QStringLiteral("RemoveModelProject"), C::kMethod, {k}));
            if (kind == 6)
                return what + QStringLiteral(" %1: ").arg(k) +
                       said(s.Call(document, QStringLiteral("CopyModelProject"), C::kMethod, {k, QStringLiteral("Campaign %1").arg(step), true}));
            if (kind == 8) {
                const QString file = QDir(folder).filePath(QStringLiteral("junctions-%1.xml").arg(step));
                const C::Reply out = s.Call(document, QStringLiteral("ExportJunctionAdjustment"), C::kMethod, {k, file});
                return what + QStringLiteral(" %1: export ").arg(k) + said(out) + QStringLiteral(", import ") +
                       said(s.Call(document, QStringLiteral("ImportJunctionAdjustment"), C::kMethod, {k, file}));
            }
            if (kind == 9)
                return what + QStringLiteral(" %1: ").arg(k) + said(s.Call(document, QStringLiteral("UpdateASEAData"), C::kMethod, {k}));
            const QString model = C::PathOf(s.Call(document, QStringLiteral("ModelProject"), C::kGet, {k}));
            if (kind == 7) {
                const QString data = C::PathOf(s.Call(model, QStringLiteral("ASEAData"), C::kGet));
                return what + QStringLiteral(" %1: ").arg(k) + said(s.Call(data, QStringLiteral("ClearClfMagData"), C::kMethod));
            }
            const int children = s.Call(model, QStringLiteral("ChildCount"), C::kGet).value.toInt();
            std::vector<int> results;
            for (int i = 0; i < children; ++i)
                if (s.Call(C::PathOf(s.Call(model, QStringLiteral("Child"), C::kGet, {i})), QStringLiteral("ID"), C::kGet).value.toInt() == 51)
                    results.push_back(i);
            if (kind == 4) {
                if (children <= 0)
                    return what + QStringLiteral(": no child");
                const int i = r2 % children;
                return what + QStringLiteral(" %1 of model %2: ").arg(i).arg(k) +
                       said(s.Call(model, QStringLiteral("Remove"), C::kMethod, {i, true}));
            }
            if (results.empty())
                return what + QStringLiteral(": model %1 has no result").arg(k);
            const int i = results[size_t(r2) % results.size()];
            if (kind == 3)
                return what + QStringLiteral(" %1 of model %2: ").arg(i).arg(k) +
                       said(s.Call(model, QStringLiteral("Remove"), C::kMethod, {i, true}));
            const QString result = C::PathOf(s.Call(model, QStringLiteral("Child"), C::kGet, {i}));
            const QString target = s.Call(document, QStringLiteral("GetDefaultTargetSubsystem"), C::kMethod, {k}).value.toString();
            return what + QStringLiteral(" of result %1 of model %2 (%3): ").arg(i).arg(k).arg(target) +
                   said(s.Call(result, QStringLiteral("ShowOutputContributionWindow"), C::kMethod,
                               {target, QVariant::fromValue<short>(0)}));
        };
    } else {
        static const char* const kKinds[] = {"reopen", "close", "open", "save", "calculate"};
        // A calculation takes minutes: few of the calls start one.
        const int kind = forced >= 0 ? forced : FollowOpenState(Chance(0.06) ? kCalculate : Pick(4));
        what = QString::fromLatin1(kKinds[kind]);
        job = [=](C& s) -> QString {
            const QString app = QStringLiteral("/Application");
            const auto said = &C::Said;
            if (kind == 1)
                return what + QStringLiteral(": ") + said(s.Call(app, QStringLiteral("CloseProjectFile"), C::kMethod));
            if (kind == 0 || kind == 2)
                return what + QStringLiteral(": ") + said(s.Call(app, QStringLiteral("OpenProjectFile"), C::kMethod, {doc}));
            const QString document = C::PathOf(s.Call(app, QStringLiteral("ProjectFile"), C::kGet));
            if (kind == 3)
                return what + QStringLiteral(": ") + said(s.Call(document, QStringLiteral("Save"), C::kMethod));
            return what + QStringLiteral(": ") +
                   said(s.Call(document, QStringLiteral("CalculateEtls"), C::kMethod, {2, 2}, 1800000));
        };
    }
    // Half of the calls wait for a dialog, a menu or a progress window, where a write must be
    // answered busy.
    if (!inWork && forced < 0 && !m_armed && Chance(0.5)) {
        Log(QStringLiteral("script, once a dialog, a menu or a progress window is up: %1").arg(what));
        m_armed = std::move(job);
        m_armedWhat = what;
        m_armedReads = reads;
        m_armedTicks = 0;
        return;
    }
    Log(QStringLiteral("script: %1").arg(what));
    PostCall(std::move(job), what, LoopKind(inWork), reads, row);
}

void CUiMonkey::PostCall(CScriptCaller::Job job, const QString& what, const QString& loop,
                         std::shared_ptr<ReadCounts> reads, const QString& row)
{
    m_callReads = std::move(reads);
    m_callRow = row;
    m_callWhat = what;
    m_openAtCall.clear();
    if (QWidget* popup = QApplication::activePopupWidget())
        m_openAtCall.emplace_back(popup);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isModal())
            m_openAtCall.emplace_back(top);
    m_callLoop = loop;
    m_script->Post(std::move(job));
}

CScriptCaller::Job CUiMonkey::ReadsJob(bool all, bool skipWritesWhen, std::shared_ptr<ReadCounts> counts)
{
    using C = CScriptCaller;
    using R = CCampaignReads;
    // Chosen here, on the program's thread, so a seed gives the same reads.
    std::vector<R::Read> reads;
    for (const R::Read& read : R::ReadsOf(m_program)) {
        const R::Object* object = R::ObjectOf(m_program, read.object);
        if (skipWritesWhen && object && m_writesWhen.contains(object->cls + QLatin1Char('.') + read.member))
            continue;
        reads.push_back(read);
    }
    if (!all) {
        std::shuffle(reads.begin(), reads.end(), m_random);
        reads.resize(std::min<size_t>(reads.size(), 6));
    }
    const int r1 = int(m_random() % 1000), r2 = int(m_random() % 1000);
    const QString program = m_program;
    const QSet<QString> writesWhen = m_writesWhen;
    return [=](C& s) -> QString {
        std::map<QString, QString> paths = {{QStringLiteral("app"), QStringLiteral("/Application")}};
        std::map<QString, QVariant> values;
        int failed = 0, missing = 0;
        // Every call is a read, the look-ups of the objects and arguments too.
        auto call = [&](const QString& path, const QString& cls, const QString& member, bool get, const QVariantList& args) {
            const C::Reply reply = s.Call(path, member, get ? C::kGet : C::kMethod, args);
            ++counts->reads;
            if (reply.busy) {
                ++counts->busy;
                if (!writesWhen.contains(cls + QLatin1Char('.') + member))
                    counts->refused << cls + QLatin1Char('.') + member;
            } else if (!reply.ok) {
                ++failed;
            }
            return reply;
        };
        std::function<QString(const QString&)> pathOf;
        std::function<QVariant(const QVariant&)> value = [&](const QVariant& arg) -> QVariant {
            const QString name = arg.userType() == QMetaType::QString ? arg.toString() : QString();
            if (!name.startsWith(QLatin1Char('$')))
                return arg;
            if (const auto found = values.find(name); found != values.end())
                return found->second;
            QVariant v;
            const QString doc = pathOf(QStringLiteral("doc"));
            const QString docClass = R::ObjectOf(program, QStringLiteral("doc"))->cls;
            if (name == QLatin1String("$plate"))
                v = QStringLiteral("Dash upper");
            else if (name == QLatin1String("$cavity"))
                v = QStringLiteral("Cabin front");
            else if (name == QLatin1String("$source"))
                v = QStringLiteral("Engine bay");
            else if (name == QLatin1String("$model")) {
                const QString count = program == QLatin1String("revo") ? QStringLiteral("ModelProjectCount") : QStringLiteral("ModelDataCount");
                const int n = doc.isEmpty() ? 0 : call(doc, docClass, count, true, {}).value.toInt();
                v = n > 0 ? r1 % n : 0;
            } else if (name == QLatin1String("$system")) {
                v = doc.isEmpty() ? QString() : call(doc, docClass, QStringLiteral("EnabledSystemName"), false, {0, 2}).value.toString();
            } else if (name == QLatin1String("$result")) {
                // The model's children that are results (element id 51).
                const QString model = pathOf(QStringLiteral("model"));
                const QString modelClass = R::ObjectOf(program, QStringLiteral("model"))->cls;
                const int children = model.isEmpty() ? 0 : call(model, modelClass, QStringLiteral("ChildCount"), true, {}).value.toInt();
                std::vector<int> results;
                for (int i = 0; i < children; ++i) {
                    const QString child = C::PathOf(call(model, modelClass, QStringLiteral("Child"), true, {i}));
                    if (!child.isEmpty() && call(child, QStringLiteral("Revo.Element"), QStringLiteral("ID"), true, {}).value.toInt() == 51)
                        results.push_back(i);
                }
                v = results.empty() ? -1 : results[size_t(r2) % results.size()];
            }
            values[name] = v;
            return v;
        };
        auto valuesOf = [&](const QVariantList& args) {
            QVariantList out;
            for (const QVariant& arg : args)
                out << value(arg);
            return out;
        };
        pathOf = [&](const QString& key) -> QString {
            if (const auto found = paths.find(key); found != paths.end())
                return found->second;
            paths[key] = QString(); // a cycle or a failure reaches nothing
            const R::Object* object = R::ObjectOf(program, key);
            const R::Object* parent = object ? R::ObjectOf(program, object->parent) : nullptr;
            const QString from = parent ? pathOf(parent->key) : QString();
            if (from.isEmpty())
                return {};
            const QVariantList args = valuesOf(object->args);
            if (args.contains(QVariant(-1)))
                return {}; // no such child
            const QString path = C::PathOf(call(from, parent->cls, object->member, object->get, args));
            paths[key] = path;
            return path;
        };
        for (const R::Read& read : reads) {
            const QString path = pathOf(read.object);
            if (path.isEmpty()) {
                ++missing;
                continue;
            }
            call(path, R::ObjectOf(program, read.object)->cls, read.member, read.get, valuesOf(read.args));
        }
        return QStringLiteral("reads: %1 calls, %2 busy, %3 failed, %4 reads without their object%5")
            .arg(counts->reads).arg(counts->busy).arg(failed).arg(missing)
            .arg(counts->refused.isEmpty() ? QString() : QStringLiteral(", pure reads answered busy: ") + counts->refused.join(QStringLiteral(", ")));
    };
}

CScriptCaller::Job CUiMonkey::SaveJob(bool after)
{
    using C = CScriptCaller;
    const QString file = m_options.document;
    const std::shared_ptr<RoundSaves> data = m_roundData;
    return [=](C& s) -> QString {
        const QString document = C::PathOf(s.Call(QStringLiteral("/Application"), QStringLiteral("ProjectFile"), C::kGet));
        const C::Reply reply = s.Call(document, QStringLiteral("Save"), C::kMethod);
        const bool saved = reply.ok && reply.value.toBool();
        QByteArray bytes;
        QFile f(file);
        if (saved && f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        data->busy = reply.busy;
        (after ? data->savedAfter : data->savedBefore) = saved && !bytes.isEmpty();
        (after ? data->after : data->before) = bytes;
        return QStringLiteral("save %1 the reads: %2 (%3 bytes)").arg(after ? QStringLiteral("after") : QStringLiteral("before"), C::Said(reply)).arg(bytes.size());
    };
}

bool CUiMonkey::StartRound()
{
    if (!m_script || m_script->Pending() || m_armed || m_closed || m_ending || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || BusySign())
        return false;
    m_roundLoop = Chance(0.5) ? QStringLiteral("menu") : QStringLiteral("main");
    m_roundData = std::make_shared<RoundSaves>();
    m_round = Round::SavingBefore;
    m_roundTicks = 0;
    Log(QStringLiteral("script: save, every read %1, save again").arg(m_roundLoop == QLatin1String("menu") ? QStringLiteral("under a menu of Qt's") : QStringLiteral("in the main loop")));
    PostCall(SaveJob(false), QStringLiteral("save before the reads"), LoopKind(false));
    return true;
}

void CUiMonkey::RoundStep()
{
    // The user waits for the script meanwhile: nothing but the round's own steps changes the
    // document, the menu it opens and closes included.
    ++m_roundTicks;
    if (m_script->Pending())
        return;
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    auto postReads = [&](const QString& loop) {
        auto reads = std::make_shared<ReadCounts>();
        Log(QStringLiteral("script, under a %1: every read").arg(loop));
        // In the main loop a read that makes what is missing makes it: left out there.
        PostCall(ReadsJob(true, loop == QLatin1String("main"), reads), QStringLiteral("every read"), loop, reads);
        m_round = Round::Reading;
        m_roundTicks = 0;
    };
    switch (m_round) {
    case Round::SavingBefore:
    case Round::SavingAfter: {
        const bool after = m_round == Round::SavingAfter;
        if (!(after ? m_roundData->savedAfter : m_roundData->savedBefore)) {
            // A menu's run ends a turn after it closed: a save answered busy goes again.
            if (m_roundData->busy && m_roundTicks < kRoundPatience && !QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
                PostCall(SaveJob(after), QStringLiteral("save %1 the reads, again").arg(after ? QStringLiteral("after") : QStringLiteral("before")), LoopKind(false));
                return;
            }
            if (!m_roundData->busy || m_roundTicks >= kRoundPatience)
                EndRound(QStringLiteral("the save %1 the reads did not save").arg(after ? QStringLiteral("after") : QStringLiteral("before")));
            return;
        }
        if (after) {
            const qsizetype at = CCampaignReads::FirstChange(m_program, m_roundData->before, m_roundData->after);
            m_coverage.Compared(m_roundLoop, at >= 0);
            if (at >= 0)
                std::fprintf(stderr, "campaign: fault: seed %u, step %d: the reads under a %s changed the saved document at byte %lld "
                             "(%lld bytes before, %lld after)\n", m_options.seed, m_step, qPrintable(m_roundLoop), (long long)at,
                             (long long)m_roundData->before.size(), (long long)m_roundData->after.size());
            EndRound(at >= 0 ? QStringLiteral("a byte changed") : QStringLiteral("the saves hold the same bytes"));
            return;
        }
        if (m_roundLoop == QLatin1String("main")) {
            postReads(m_roundLoop);
            return;
        }
        m_round = Round::Opening;
        m_roundTicks = 0;
        // Its loop runs inside the click, or the menu stays open after it: the next ticks read.
        if (!OpenQtMenu() || (m_round == Round::Opening && !QApplication::activePopupWidget())) {
            if (m_round == Round::Opening) {
                m_roundLoop = QStringLiteral("main");
                postReads(m_roundLoop);
            }
        }
        return;
    }
    case Round::Opening:
        if (popup) {
            NoteQtMenu(popup);
            postReads(QStringLiteral("menu"));
        }
        else if (m_roundTicks > kRoundPatience)
            EndRound(QStringLiteral("no menu came up"));
        return;
    case Round::Reading:
        if (m_roundLoop == QLatin1String("menu")) {
            m_round = Round::Closing;
            m_roundTicks = 0;
            if (popup) {
                Log(QStringLiteral("the menu closed with Escape"));
                sea_x_input::Press(QKeyCombination(Qt::Key_Escape));
                Deliver();
            }
            return;
        }
        m_round = Round::SavingAfter;
        m_roundTicks = 0;
        PostCall(SaveJob(true), QStringLiteral("save after the reads"), LoopKind(false));
        return;
    case Round::Closing:
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
            if (m_roundTicks > kRoundPatience)
                EndRound(QStringLiteral("the menu stayed open"));
            return;
        }
        m_round = Round::SavingAfter;
        m_roundTicks = 0;
        PostCall(SaveJob(true), QStringLiteral("save after the reads"), LoopKind(false));
        return;
    case Round::None:
        return;
    }
}

void CUiMonkey::EndRound(const QString& why)
{
    Log(QStringLiteral("reads between two saves: %1").arg(why));
    m_round = Round::None;
    m_roundData.reset();
}

void CUiMonkey::Prepare()
{
    // Solves every model project on the input powers of a file (each model imports its own copy
    // of the data set) in both kinds, so that results, their viewers and windows can be reached.
    Log(QStringLiteral("preparing: solving every model project on %1").arg(m_options.prepare));
    const QString input = m_options.prepare;
    auto ok = std::make_shared<std::atomic<bool>>(false);
    m_script->Post([input, ok](CScriptCaller& s) -> QString {
        using C = CScriptCaller;
        const QString document = C::PathOf(s.Call(QStringLiteral("/Application"), QStringLiteral("ProjectFile"), C::kGet));
        const int count = s.Call(document, QStringLiteral("ModelProjectCount"), C::kGet).value.toInt();
        if (document.isEmpty() || count <= 0)
            return QStringLiteral("prepare: no document");
        QStringList said;
        int results = 0;
        for (int k = 0; k < count; ++k) {
            const C::Reply name = s.Call(document, QStringLiteral("ImportInputPowerFile"), C::kMethod, {input, k});
            const QString model = C::PathOf(s.Call(document, QStringLiteral("ModelProject"), C::kGet, {k}));
            if (!name.ok || model.isEmpty()) {
                said << QStringLiteral("model %1: import %2").arg(k).arg(C::Said(name));
                continue;
            }
            for (const short kind : {short(0), short(1)}) {
                const C::Reply r = s.Call(model, QStringLiteral("Solve"), C::kMethod, {name.value.toString(), QVariant::fromValue(kind)});
                results += r.ok ? 1 : 0;
                said << QStringLiteral("model %1 kind %2: %3").arg(k).arg(kind).arg(C::Said(r));
            }
        }
        const C::Reply saved = s.Call(document, QStringLiteral("Save"), C::kMethod);
        ok->store(results > 0 && saved.ok && saved.value.toBool());
        return QStringLiteral("prepare: %1; save %2").arg(said.join(QStringLiteral("; ")), C::Said(saved));
    });
    auto* poll = new QTimer(this);
    QObject::connect(poll, &QTimer::timeout, this, [this, poll, ok] {
        if (m_script->Pending())
            return;
        poll->stop();
        Log(ok->load() ? QStringLiteral("prepared") : QStringLiteral("preparation failed"));
        m_stopped = true;
        m_script.reset();
        QCoreApplication::exit(ok->load() ? 0 : 1);
    });
    poll->start(200);
}

void CUiMonkey::PrintCoverage()
{
    for (const QString& line : m_coverage.Lines())
        std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void CUiMonkey::OnQuit()
{
    if (m_stopped)
        return;
    // Only the campaign ends the program (its commands that leave are never chosen): an end
    // before it is the program giving way to a close that it should have refused.
    Log(QStringLiteral("the program ended before the campaign did"));
    PrintCoverage();
    m_stopped = true;
    if (m_script && m_script->Pending()) {
        // The script waits for an answer the program will no longer give.
        std::fflush(stderr);
        std::_Exit(3);
    }
    m_script.reset();
}

void CUiMonkey::End()
{
    PrintCoverage();
    Log(QStringLiteral("end"));
    m_stopped = true;
    // The script's thread and bus connection go before the program's teardown starts.
    m_script.reset();
    QCoreApplication::exit(0);
}

QStringList CUiMonkey::Scene(bool withSteps) const
{
    QStringList scene;
    if (withSteps)
        for (const QString& step : m_history)
            scene << QStringLiteral("step: ") + step;
    else if (m_script && m_script->Pending())
        scene << QStringLiteral("script: ") + m_callWhat;
    auto window = [&](const QWidget* w) {
        QString classes = QString::fromLatin1(w->metaObject()->className());
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->widget())
            classes += QLatin1Char('/') + QString::fromLatin1(sub->widget()->metaObject()->className());
        scene << QStringLiteral("window: %1 \"%2\"").arg(classes, w->windowTitle());
        if (IsProgress(w))
            scene << QStringLiteral("progress: \"%1\"").arg(w->windowTitle());
    };
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QMenu*>(top))
            window(top);
    QWidget* main = MainWindow();
    if (!main)
        return scene;
    for (QMdiArea* area : main->findChildren<QMdiArea*>()) {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible())
                window(sub);
        // The child window a command of the main window (or a script's) works on.
        if (QMdiSubWindow* current = area->currentSubWindow(); current && current->isVisible())
            scene << QStringLiteral("active: %1%2").arg(QString::fromLatin1(current->metaObject()->className()),
                                                         current->widget() ? QLatin1Char('/') + QString::fromLatin1(current->widget()->metaObject()->className()) : QString());
    }
    // The status bar's progress (the model program's long menu commands) and its text.
    for (QStatusBar* bar : main->findChildren<QStatusBar*>()) {
        bool progress = false;
        for (QProgressBar* p : bar->findChildren<QProgressBar*>())
            progress = progress || p->isVisible();
        if (!progress)
            continue;
        // A line even where the text is empty: the progress alone tells a long command runs.
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->isVisible())
                scene << QStringLiteral("status: ") + label->text();
    }
    return scene;
}

bool CUiMonkey::RowOpen(const QString& row) const
{
    // Met without its keys (the work ended first, or showed no busy cursor yet): still open.
    return !m_options.rowsDone.contains(row) && !m_rowKeys.contains(row);
}

void CUiMonkey::MetRow(const QString& row)
{
    if (row.isEmpty())
        return;
    m_coverage.RowInterrupted(row);
    if (m_goal == row)
        m_goal.clear();
}

bool CUiMonkey::StartOpenRow()
{
    std::vector<const CLongOperationRows::Rule*> open;
    for (const CLongOperationRows::Rule& rule : CLongOperationRows::Rules())
        if (rule.program == m_program && !rule.start.isEmpty() && RowOpen(rule.operation) &&
            (m_starting.isEmpty() || rule.operation == m_starting))
            open.push_back(&rule);
    const QString starting = std::exchange(m_starting, QString());
    if (open.empty() || m_closed)
        return false;
    const CLongOperationRows::Rule& rule = *open[size_t(Pick(int(open.size())))];
    // Its bar open already (the FEM transfer's, the L6 results'): the row's button there, not
    // the bar opened anew.
    const QString pursued = m_goal;
    m_goal = rule.operation;
    if (SteerBar()) {
        m_goalTicks = 0;
        return true;
    }
    m_goal = pursued;
    // The window its start needs, shown first where it is not.
    bool shown = rule.window.isEmpty();
    const QRegularExpression needed(rule.window);
    QWidget* main = MainWindow();
    for (QMdiArea* area : main ? main->findChildren<QMdiArea*>() : QList<QMdiArea*>())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (!shown && sub->isVisible())
                shown = (needed.match(QString::fromLatin1(sub->metaObject()->className())).hasMatch() ||
                         (sub->widget() && needed.match(QString::fromLatin1(sub->widget()->metaObject()->className())).hasMatch())) &&
                        // The L6 results are those of one SYSTEM and two models: their sheet.
                        (!L6(rule) || IsL6Sheet(sub));
    // A window of its own (the post-processing window).
    for (QWidget* top : shown ? QWidgetList() : QApplication::topLevelWidgets())
        shown = shown || (top->isVisible() && top != main && needed.match(QString::fromLatin1(top->metaObject()->className())).hasMatch());
    std::fprintf(stderr, "campaign: step %d: starting the row \"%s\"%s\n", m_step, qPrintable(rule.operation),
                 shown ? "" : ", its window first");
    // The subsystem window the row's own opening showed (not another command's).
    if (!shown && starting == rule.operation && m_openedBy == rule.operation && SteerSubsystemChooser()) {
        m_starting = rule.operation;
        return true;
    }
    m_openedBy.clear();
    if (!shown) {
        // The design sheet opens from the summary in a few steps.
        bool opened = false;
        if (rule.open.isEmpty())
            opened = m_program == QLatin1String("harlo") && VisitDesignWindows(Structural(rule), L6(rule));
        else if (rule.open.startsWith(QLatin1String("summary:")))
            opened = VisitDesignWindows(false, false, rule.open.mid(8));
        else if (StartBy(rule.open, {})) {
            m_openedBy = rule.operation;
            opened = true;
        } else
            opened = ChooseBaseModel();
        if (opened)
            m_starting = rule.operation;
        return opened;
    }
    // Pursued from the start on: a click may open the file dialog it needs before it returns.
    const QString before = m_goal;
    m_goal = rule.operation;
    m_goalTicks = 0;
    m_goalAnswers = 0;
    // The L6 results' button in their own sheet, not another's.
    QWidget* within = nullptr;
    for (QMdiArea* area : main && L6(rule) ? main->findChildren<QMdiArea*>() : QList<QMdiArea*>())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (IsL6Sheet(sub))
                within = sub;
    if ((!L6(rule) || within) && StartBy(rule.start, rule.window, within))
        return true;
    m_goal = before;
    // A design sheet without the row's button (the FEM transfer's: a structural sheet over the
    // FEM model): another sheet.
    if (rule.open.isEmpty() && m_program == QLatin1String("harlo") && VisitDesignWindows(Structural(rule), L6(rule))) {
        m_starting = rule.operation;
        return true;
    }
    return false;
}

bool CUiMonkey::SteerSubsystemChooser()
{
    // The model program's result commands ask for their subsystem in a window of its own (the
    // trim optimisation for its target): a cavity of the sample chosen, then its Apply.
    if (m_program != QLatin1String("revo"))
        return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!Usable(top) || qstrcmp(top->metaObject()->className(), "CDlgSelectSubsystem") != 0)
            continue;
        auto* box = top->findChild<QComboBox*>();
        const int cavity = box ? box->findText(QStringLiteral("Cabin front")) : -1;
        if (cavity >= 0 && box->currentIndex() != cavity) {
            Log(QStringLiteral("for a row not met: choose \"Cabin front\" in %1").arg(Describe(top)));
            Choose(box, cavity - box->currentIndex());
            if (box && box->currentIndex() != cavity) {
                // Upwards, or the list did not open: as the program's own choice.
                box->setCurrentIndex(cavity);
                QMetaObject::invokeMethod(box, "activated", Q_ARG(int, cavity));
            }
            return true;
        }
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (Usable(b) && (Plain(b->text()) == QLatin1String("OK") || Plain(b->text()) == QLatin1String("Apply"))) {
                Log(QStringLiteral("for a row not met: click \"%1\" in %2").arg(Plain(b->text()), Describe(top)));
                if (!XClick(b).isEmpty() && b)
                    b->click(); // beyond the screen's edge: as the keyboard's Return would
                return true;
            }
    }
    return false;
}

bool CUiMonkey::ChooseBaseModel()
{
    // The model program offers some commands (the trim optimisation's) for the base model alone:
    // its tab of the project window, the first, chosen as a user does.
    QWidget* main = MainWindow();
    if (m_program != QLatin1String("revo") || !main)
        return false;
    for (QTabWidget* tabs : main->findChildren<QTabWidget*>()) {
        bool project = false;
        for (const QWidget* p = tabs; p && !project; p = p->parentWidget())
            project = QString::fromLatin1(p->metaObject()->className()) == QLatin1String("CDockTreeWnd");
        if (!project || !Usable(tabs) || tabs->count() == 0 || tabs->currentIndex() == 0)
            continue;
        Log(QStringLiteral("for a row not met: tab \"%1\" in %2").arg(Plain(tabs->tabText(0)), Describe(tabs)));
        // Where the window lies beyond the screen's edge, as the user scrolls the tabs to it.
        if (!XClick(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()).isEmpty())
            tabs->setCurrentIndex(0);
        return true;
    }
    return false;
}

bool CUiMonkey::IsL6Sheet(const QWidget* sub) const
{
    const QString title = sub->windowTitle();
    return sub->isVisible() && !m_l6Sheet.isEmpty() && title.contains(QLatin1String("(Acoustics)")) &&
           title.endsWith(QStringLiteral(" - ") + m_l6Sheet);
}

bool CUiMonkey::StartBy(const QString& how, const QString& window, QWidget* within)
{
    const int colon = how.indexOf(QLatin1Char(':'));
    const QString kind = how.left(colon);
    const QRegularExpression pattern(how.mid(colon + 1));
    QWidget* main = MainWindow();
    if (!main || colon < 0)
        return false;
    if (kind == QLatin1String("menu")) {
        auto* bar = main->findChild<QMenuBar*>();
        for (QAction* top : bar ? bar->actions() : QList<QAction*>()) {
            if (!top->menu() || !top->isVisible() || !top->isEnabled())
                continue;
            for (QAction* a : Commands(top->menu(), 1)) {
                QString path = Plain(a->text());
                for (QObject* p = a->parent(); qobject_cast<QMenu*>(p); p = p->parent())
                    path = Plain(static_cast<QMenu*>(p)->title()) + QStringLiteral(" > ") + path;
                if (!pattern.match(path).hasMatch())
                    continue;
                Log(QStringLiteral("for a row not met: menu %1").arg(path));
                return ChooseFromMenuBar(a);
            }
        }
        return false;
    }
    if (kind == QLatin1String("button")) {
        const QRegularExpression in(window);
        for (QWidget* top : within ? QList<QWidget*>{within} : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
                if (!Usable(b) || !b->isVisibleTo(top) || !pattern.match(Plain(b->text())).hasMatch())
                    continue;
                bool inside = window.isEmpty();
                for (const QWidget* p = b; p && !inside; p = p->parentWidget())
                    inside = in.match(QString::fromLatin1(p->metaObject()->className())).hasMatch();
                if (!inside)
                    continue;
                // A dialog that runs on the items checked in its lists: all of them where none is.
                if (auto* dialog = qobject_cast<QDialog*>(b->window()))
                    CheckAllWhereNone(dialog);
                Log(QStringLiteral("for a row not met: click \"%1\" (%2) in %3")
                        .arg(Plain(b->text()), QString::fromLatin1(b->metaObject()->className()), Describe(b)));
                b->click();
                return true;
            }
        }
        return false;
    }
    if (kind == QLatin1String("script") && m_program == QLatin1String("revo") && !m_script->Pending() && !m_armed) {
        ScriptCall(false, kCopy3DModel);
        return true;
    }
    if (kind == QLatin1String("script") && !m_script->Pending() && !m_armed) {
        // The calculation with the window it needs the active one, as the user leaves it.
        const QRegularExpression in(window);
        for (QMdiArea* area : main->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->isVisible() && in.match(QString::fromLatin1(sub->metaObject()->className())).hasMatch()) {
                    Log(QStringLiteral("for a row not met: activate %1").arg(Describe(sub->widget() ? sub->widget() : sub)));
                    area->setActiveSubWindow(sub);
                    ScriptCall(false, kCalculate);
                    return true;
                }
    }
    return false;
}

void CUiMonkey::OfferModeller()
{
    // The SEA modeller the cavity experimental results come from: its stand-in, started for its
    // class through the run's own settings, with a project of it in the folder. Its energy ratios
    // are 1, and 2 once it recalculated them, in as many bands as any model has; its version is
    // the oldest the model program accepts.
    OfferStandIn(QStringLiteral("Corvel.Application"),
                 SeaStandInScripts::CavityExperimentalModeller(64, QStringLiteral("2.21.14 build(15860)")),
                 {QStringLiteral("campaign.cvl")});
}

bool CUiMonkey::SteerBar()
{
    // The design program's bars are tool windows, no dialogs: the row's operation starts from a
    // button of the bar its start opened.
    struct Bar {
        const char* row;
        const char* window;
        const char* button;
    };
    static const Bar bars[] = {
        {"FEM transfer output", "CDlgWizTransferToFem", "Calculate Equivalent Stiffness"},
        {"L6 results", "CDlgShowL6Results", "Layer/Material Specification"},
        {"TL/IL/absorption analysis", "CDlgShowL6Results", "Flat Sample"},
    };
    // The L6 results bar sits in its sheet's window.
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    if (QWidget* main = MainWindow())
        windows += main->findChildren<QWidget*>();
    for (const Bar& bar : bars) {
        if (m_goal != QLatin1String(bar.row))
            continue;
        for (QWidget* top : windows) {
            if (!Usable(top) || qstrcmp(top->metaObject()->className(), bar.window) != 0)
                continue;
            // An L6 results bar over a sheet without the prepared results lists no part: closed,
            // and the sheet of the prepared SYSTEM and models opened from the summary.
            const auto* parts = top->findChild<QComboBox*>();
            if (parts && parts->count() == 0 && qstrcmp(bar.window, "CDlgShowL6Results") == 0) {
                for (QAbstractButton* close : top->findChildren<QAbstractButton*>())
                    if (Usable(close) && close->text() == QLatin1String("X")) {
                        Log(QStringLiteral("for a row not met: the L6 results bar lists no part: \"X\" in %1").arg(Describe(close)));
                        m_l6Sheet.clear();
                        close->click();
                        return true;
                    }
                continue;
            }
            if (m_goalAnswers >= kGoalAnswers)
                continue;
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (Usable(b) && b->text().simplified() == QLatin1String(bar.button)) {
                    Log(QStringLiteral("for a row not met: click \"%1\" in %2").arg(b->text().simplified(), Describe(b)));
                    ++m_goalAnswers;
                    b->click();
                    return true;
                }
        }
    }
    return false;
}

void CUiMonkey::OfferPostProcessor()
{
    // The post-processor the L6 results' part materials come from (the preparation set its
    // project on the first model of the results): its stand-in, with the worksheet of "Felt",
    // its two layers part 12's materials M1 and M2.
    OfferStandIn(QStringLiteral("Quill2.Application"), QByteArray(SeaStandInScripts::kFeltQuill), {QStringLiteral("felt.quill")});
}

void CUiMonkey::OfferFlatSampleRig()
{
    // The rig with its base files in a folder of the run's; the model program that runs its case
    // is scripted too, but started for its class only while the user's calculation runs: the
    // program's other work needs the real one.
    const QString rig = QDir(m_options.folder).filePath(QStringLiteral("jolt"));
    QDir().mkpath(rig);
    OfferStandIn(QStringLiteral("Jolt.Application"), SeaStandInScripts::JoltRig(rig),
                 {QStringLiteral("jolt/Jolt_BASE.revo"), QStringLiteral("jolt/Jolt_BASE.quill")});
    OfferStandIn(QStringLiteral("Revo.Application"), QByteArray(SeaStandInScripts::kFlatSampleRevo), {}, false);
}

void CUiMonkey::OfferStandIn(const QString& className, const QByteArray& script, const QStringList& projects, bool use)
{
    const QString dir = qEnvironmentVariable("SEA_FAKE_DIR");
    if (m_options.sibling.isEmpty() || dir.isEmpty() || m_options.folder.isEmpty())
        return;
    QDir().mkpath(dir);
    std::vector<std::pair<QString, QByteArray>> files = {{QDir(dir).filePath(className + QStringLiteral(".json")), script}};
    for (const QString& project : projects)
        files.emplace_back(QDir(m_options.folder).filePath(project), QByteArrayLiteral("the stand-in never reads it"));
    for (const auto& [name, text] : files) {
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }
    if (use)
        UseStandIn(className, true);
}

void CUiMonkey::UseStandIn(const QString& className, bool use)
{
    // Where the programs look up what to start for a class (the run's own settings folder); with
    // no entry, the program beside them.
    QSettings settings(RegistryFile(), QSettings::IniFormat);
    const QString key = QStringLiteral("Software/Vornhal Works/Automation/") + className;
    const bool model = className == QLatin1String("Revo.Application") && !m_options.modelProgram.isEmpty();
    if (use && !m_options.sibling.isEmpty())
        settings.setValue(key, m_options.sibling);
    else if (!use && model)
        settings.setValue(key, m_options.modelProgram);
    else if (!use && !m_options.sibling.isEmpty())
        settings.remove(key);
}

bool CUiMonkey::SteerReplaceEtls(QWidget* dialog)
{
    if (qstrcmp(dialog->metaObject()->className(), "CDlgExchangeEtl") != 0)
        return false;
    // Its choices in the order the user makes them: the model to replace, "from another model"
    // and that model, a SYSTEM, all its plates; then its OK.
    const QList<QComboBox*> combos = dialog->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly);
    auto choose = [&](QComboBox* box, const QString& what) {
        if (!box || !Usable(box) || box->currentIndex() >= 0 || box->count() == 0)
            return false;
        const int i = Pick(box->count());
        Log(QStringLiteral("for a row not met: choose \"%1\" as %2 in %3").arg(box->itemText(i), what, Describe(dialog)));
        box->setCurrentIndex(i);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, i));
        return true;
    };
    if (choose(combos.value(0), QStringLiteral("the model to replace")))
        return true;
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
        if (Usable(radio) && radio->text().contains(QLatin1String("another model")) && !radio->isChecked()) {
            Log(QStringLiteral("for a row not met: click \"%1\" in %2").arg(Plain(radio->text()), Describe(dialog)));
            radio->click();
            return true;
        }
    if (choose(combos.value(1), QStringLiteral("the model of the ETLs")))
        return true;
    if (auto* list = dialog->findChild<QListWidget*>(); list && Usable(list) && list->count() > 0) {
        bool any = false;
        for (int i = 0; i < list->count(); ++i)
            any = any || list->item(i)->checkState() == Qt::Checked;
        if (!any) {
            const int i = Pick(list->count());
            Log(QStringLiteral("for a row not met: tick SYSTEM \"%1\" in %2").arg(list->item(i)->text(), Describe(dialog)));
            list->item(i)->setCheckState(Qt::Checked);
            list->setCurrentRow(i);
            return true;
        }
    }
    for (QCheckBox* all : dialog->findChildren<QCheckBox*>())
        if (Usable(all) && Plain(all->text()) == QLatin1String("Check All") && !all->isChecked()) {
            Log(QStringLiteral("for a row not met: click \"Check All\" in %1").arg(Describe(dialog)));
            all->click();
            return true;
        }
    return false;
}

bool CUiMonkey::SteerFlatSample(QWidget* bar)
{
    if (qstrcmp(bar->metaObject()->className(), "CDlgWizL6FlatSample") != 0 || m_goal != QLatin1String("TL/IL/absorption analysis"))
        return false;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (Usable(b) && b->text().simplified() == QLatin1String("Calculate IL/Alpha")) {
            Log(QStringLiteral("for a row not met: click \"Calculate IL/Alpha\" in %1").arg(Describe(bar)));
            ++m_goalAnswers;
            // The click returns once the calculation ended: the model program it started was the
            // stand-in that knows the case.
            UseStandIn(QStringLiteral("Revo.Application"), true);
            b->click();
            UseStandIn(QStringLiteral("Revo.Application"), false);
            return true;
        }
    return false;
}

bool CUiMonkey::SteerCavityResults(QWidget* wizard)
{
    if (qstrcmp(wizard->metaObject()->className(), "CPSheetSelectCavExpResWnd") != 0)
        return false;
    // The modeller's project in the campaign's folder and a cavity, before its Next.
    for (QLineEdit* path : wizard->findChildren<QLineEdit*>())
        if (Usable(path) && path->isVisibleTo(wizard) && !path->isReadOnly() && path->text().trimmed().isEmpty() &&
            !qobject_cast<QComboBox*>(path->parentWidget())) {
            const QString file = QDir(m_options.folder).filePath(QStringLiteral("campaign.cvl"));
            Log(QStringLiteral("for a row not met: type \"%1\" in %2").arg(file, Describe(wizard)));
            path->setText(file);
            return true;
        }
    for (QComboBox* box : wizard->findChildren<QComboBox*>())
        if (Usable(box) && box->isVisibleTo(wizard) && box->currentIndex() < 0 && box->count() > 0) {
            const int i = Pick(box->count());
            Log(QStringLiteral("for a row not met: choose cavity \"%1\" in %2").arg(box->itemText(i), Describe(wizard)));
            box->setCurrentIndex(i);
            return true;
        }
    return false;
}

void CUiMonkey::CheckAllWhereNone(QWidget* window)
{
    // A choice of items to run on (the data sets of a solve, ...): all of them where none is.
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        bool any = false;
        for (int i = 0; i < list->count(); ++i)
            any = any || (list->item(i)->flags().testFlag(Qt::ItemIsUserCheckable) && list->item(i)->checkState() == Qt::Checked);
        for (int i = 0; !any && i < list->count(); ++i)
            if (list->item(i)->flags().testFlag(Qt::ItemIsUserCheckable))
                list->item(i)->setCheckState(Qt::Checked);
    }
}

bool CUiMonkey::AnswerForGoal(QWidget* modal)
{
    if (m_goalAnswers >= kGoalAnswers) {
        m_goal.clear();
        return false;
    }
    static const QRegularExpression go(QStringLiteral("^(OK|Yes|Calculate|Import|Start|Run|Execute|Finish|Next.*|Apply)$"));
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        for (QAbstractButton* b : box->buttons())
            if (go.match(Plain(b->text())).hasMatch()) {
                Log(QStringLiteral("for a row not met: message \"%1\": %2").arg(box->text().left(120).simplified(), Plain(b->text())));
                ++m_goalAnswers;
                b->click();
                return true;
            }
        return false;
    }
    if (SteerReplaceEtls(modal) || SteerCavityResults(modal) || SteerFlatSample(modal))
        return true;
    // A dialog whose OK applies what changed in it (the trims' options, ...): now and then a
    // value changed first.
    if (Chance(0.4)) {
        std::vector<QAbstractSpinBox*> boxes;
        for (QAbstractSpinBox* box : modal->findChildren<QAbstractSpinBox*>())
            if (Usable(box) && box->isVisibleTo(modal))
                boxes.push_back(box);
        if (!boxes.empty()) {
            QAbstractSpinBox* box = boxes[size_t(Pick(int(boxes.size())))];
            Log(QStringLiteral("for a row not met: a step up in a number box of %1").arg(Describe(modal)));
            box->stepUp();
            return true;
        }
    }
    // A grid of check boxes (the levels to calculate, ...): one of them where none is checked.
    for (QTableWidget* table : modal->findChildren<QTableWidget*>()) {
        std::vector<QTableWidgetItem*> boxes;
        bool any = false;
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* item = table->item(r, c); item && item->flags().testFlag(Qt::ItemIsUserCheckable) &&
                                                              item->flags().testFlag(Qt::ItemIsEnabled)) {
                    boxes.push_back(item);
                    any = any || item->checkState() == Qt::Checked;
                }
        if (!any && !boxes.empty()) {
            QTableWidgetItem* item = boxes[size_t(Pick(int(boxes.size())))];
            Log(QStringLiteral("for a row not met: check cell %1, %2 in %3").arg(item->row()).arg(item->column()).arg(Describe(modal)));
            item->setCheckState(Qt::Checked);
        }
    }
    CheckAllWhereNone(modal);
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
        if (Usable(b) && b->isVisibleTo(modal) && go.match(Plain(b->text())).hasMatch()) {
            Log(QStringLiteral("for a row not met: click \"%1\" (%2) in %3")
                    .arg(Plain(b->text()), QString::fromLatin1(b->metaObject()->className()), Describe(modal)));
            ++m_goalAnswers;
            b->click();
            return true;
        }
    return false;
}

bool CUiMonkey::Structural(const CLongOperationRows::Rule& rule)
{
    return rule.operation == QLatin1String("FEM transfer output");
}

bool CUiMonkey::L6(const CLongOperationRows::Rule& rule)
{
    return rule.operation == QLatin1String("L6 results") || rule.operation == QLatin1String("TL/IL/absorption analysis");
}

bool CUiMonkey::VisitDesignWindows(bool structural, bool l6, const QString& finish)
{
    QPointer<QAbstractItemView> summary;
    bool sheet = false;
    QWidget* main = MainWindow();
    for (QMdiArea* area : main ? main->findChildren<QMdiArea*>() : QList<QMdiArea*>())
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (!sub->isVisible())
                continue;
            sheet = sheet || QString::fromLatin1(sub->metaObject()->className()) == QLatin1String("CHarloSheetFrame");
            for (QAbstractItemView* v : sub->findChildren<QAbstractItemView*>())
                if (v->objectName() == QLatin1String("CSummaryView") && Usable(v) &&
                    (!structural || sub->windowTitle().contains(QLatin1String("Structural"))))
                    summary = v;
        }
    if (!summary && structural)
        return StartBy(QStringLiteral("menu: > Show Structural Summary$"), {});
    if (!summary)
        return StartBy(QStringLiteral("button:^Show Summary$"), {});
    const bool results = finish == QLatin1String("^Show results$");
    if (sheet && !structural && !l6 && results && Chance(0.7)) {
        // A command of the design sheet's bar: its detail, L6 and FEM windows.
        std::vector<QAbstractButton*> buttons;
        for (QMdiArea* area : main->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->isVisible() && QString::fromLatin1(sub->metaObject()->className()) == QLatin1String("CHarloSheetFrame"))
                    for (QAbstractButton* b : sub->findChildren<QAbstractButton*>())
                        if (Usable(b) && b->isVisibleTo(sub) && qobject_cast<QPushButton*>(b) && Plain(b->text()) != QLatin1String("X"))
                            buttons.push_back(b);
        if (buttons.empty())
            return false;
        QAbstractButton* b = buttons[size_t(Pick(int(buttons.size())))];
        Log(QStringLiteral("for the result windows: click \"%1\" (%2) in %3").arg(Plain(b->text()), QString::fromLatin1(b->metaObject()->className()), Describe(b)));
        b->click();
        return true;
    }
    // Two model columns marked (their header cell), a SYSTEM's row chosen, then Show results.
    QAbstractItemModel* model = summary->model();
    auto click = [&](int row, int column, const QString& what) {
        const QModelIndex index = model->index(row, column);
        summary->scrollTo(index);
        const QRect rect = summary->visualRect(index);
        if (!index.isValid() || !rect.isValid())
            return false;
        Log(QStringLiteral("for the result windows: %1 (cell %2, %3) in %4").arg(what).arg(row).arg(column).arg(Describe(summary)));
        return XClick(summary->viewport(), rect.center()).isEmpty();
    };
    std::vector<int> unmarked, markedColumns;
    int marked = 0;
    for (int c = 2; c < model->columnCount(); ++c) {
        const bool on = model->index(1, c).data(Qt::BackgroundRole).value<QBrush>().color() == kMarkedColumn;
        marked += on ? 1 : 0;
        if (on)
            markedColumns.push_back(c);
        if (!on && model->index(1, c).data().isValid())
            unmarked.push_back(c);
    }
    // The FEM transfer needs the FEM model among the sheet's (the preparation marks the base
    // model as one): that column marked (its name in the header's third row), another one
    // unmarked now and then.
    auto base = [&](int c) { return model->index(2, c).data().toString().contains(QLatin1String("Base"), Qt::CaseInsensitive); };
    if (structural) {
        for (int c : unmarked)
            if (base(c))
                return click(1, c, QStringLiteral("mark the FEM model"));
        std::vector<int> others;
        for (int c : markedColumns)
            if (!base(c))
                others.push_back(c);
        if (marked >= 2 && !others.empty() && Chance(0.3))
            return click(1, others[size_t(Pick(int(others.size())))], QStringLiteral("unmark a model"));
    }
    // The L6 results the preparation made are those of models 1 and 2 (columns 3 and 4), their
    // first acoustic SYSTEM.
    if (l6) {
        for (int c : unmarked)
            if (c == 3 || c == 4)
                return click(1, c, QStringLiteral("mark a model of the L6 results"));
        for (int c : markedColumns)
            if (c != 3 && c != 4)
                return click(1, c, QStringLiteral("unmark a model"));
        if (model->rowCount() <= 3 || !click(3, 0, QStringLiteral("choose the SYSTEM of the L6 results")))
            return false;
        m_l6Sheet = model->index(3, 1).data().toString();
        if (summary)
            StartBy(QStringLiteral("button:^Show results$"), QStringLiteral("CSummaryFrame"));
        return true;
    }
    if (marked < 2)
        return !unmarked.empty() && click(1, unmarked[size_t(Pick(int(unmarked.size())))], QStringLiteral("mark a model"));
    if (model->rowCount() <= 3 || !click(3 + Pick(model->rowCount() - 3), 0, QStringLiteral("choose a SYSTEM")))
        return false;
    // The click may have opened the sheet already (it follows the chosen SYSTEM once open).
    if (summary)
        StartBy(QStringLiteral("button:") + finish, QStringLiteral("CSummaryFrame"));
    return true;
}
