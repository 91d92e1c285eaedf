// The window campaign's user: at every tick it does one thing a user could do in the program's
// windows (a menu command, a click, a double-click or a context menu in a tree, a choice in a
// list, a value typed, a dialog answered or closed, one of Qt's own menus opened: a child
// window's system menu, a spin box's or text box's menu, the tool bar's extension), or has the
// script make one automation call that deletes, replaces, reopens or closes what the windows
// show, or reads. It acts while the program works too: in the events a long operation handles,
// and past an open dialog or menu, it uses the toolbar, a modeless window's button, a close box
// and the keyboard's shortcuts (the main menus' own, Ctrl+W, Ctrl+F4, Alt+F4 as a window manager
// delivers it, Escape, also after a click on the main window), and the script calls. Its mouse and
// keys go through the X server (tests/support/SeaXInput.h), so that the program's queue holds
// them as it holds a user's; the tick that gives them handles the program's events until the
// program has read them. Half of the script's calls wait until a dialog, a menu or a progress
// window is up. Now and then the script saves the document, makes every read of
// CCampaignReads (in the main loop or under one of Qt's menus) and saves again: a changed byte is
// a fault, printed as "campaign: fault: ..." with the seed. Every step is printed before it is
// done, so the steps before a sanitizer report can be read, the choices come from one seed, and
// what the run reached is printed at its end. Now and then the user starts an operation of
// docs/long-operations.md that no run has interrupted yet, and interrupts such an operation at
// once when it sees it run, pressing the shortcuts at its first interruption.
#pragma once

#include "CCampaignCoverage.h"
#include "CCampaignReads.h"
#include "CLongOperationRows.h"
#include "CScriptCaller.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <random>
#include <vector>

class QAction;
class QComboBox;
class QEvent;
class QMenu;
class QWidget;

class CUiMonkey : public QObject
{
public:
    struct Options
    {
        unsigned seed = 1;
        int steps = 300;
        QString className;   // the automation class the program serves ("Revo.Application", ...)
        QString document;    // the document the program runs on, reopened by the script
        QString folder;      // the campaign's folder: files offered to file dialogs
        QString skip;        // a pattern of command texts never chosen (leaving the program, ...)
        QString prepare;     // an input-power file: solve every model project on it, save and end
        QStringList rowsDone; // rows of docs/long-operations.md earlier runs interrupted, pressing their keys
        QString sibling;     // the siblings' stand-in (tests/fakes), or empty: scripts in SEA_FAKE_DIR
        QString modelProgram; // what serves "Revo.Application" when no stand-in does; empty: the one beside
    };

    explicit CUiMonkey(Options options);
    ~CUiMonkey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// What a job of reads met, filled on the script's thread and read once it has returned.
    struct ReadCounts
    {
        int reads = 0;
        int busy = 0;
        QStringList refused; // pure reads answered busy: a fault
    };
    /// The saved bytes of the document before and after a round's reads.
    struct RoundSaves
    {
        bool savedBefore = false;
        bool savedAfter = false;
        bool busy = false; // the last save was answered busy
        QByteArray before;
        QByteArray after;
    };

    void Tick();
    void Step();
    void DuringWork(const QString& operation);
    /// The user's input while a row's operation (or another piece of work) runs.
    void Interrupt(const QString& row, bool mayCloseMain);
    void ActOutside(bool mayCloseMain, bool inWork);
    QString LoopKind(bool inWork) const;

    // Input through the X server: each gives it and handles the program's events until the
    // program has read it (false where it has not within a minute).
    bool Deliver();
    /// A click (or right click) at a point of a widget, where nothing covers it; what happened in
    /// words for the log ("" when it was clicked).
    QString XClick(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
    /// The keys of the main window's menus and the fixed ones, pressed while work of `row` runs:
    /// `count` of them at random (all where count < 0), each after a click's activation of the main
    /// window now and then, Alt+F4 as a window manager delivers it (the close of the active
    /// window), Escape last.
    void PressKeys(const QString& row, int count);
    /// Whether a row's operation runs, the program shows it works, and its keys were not pressed
    /// in this run yet; then all of them pressed.
    bool KeysDue(const QString& row) const;
    void PressRowKeys(const QString& row);
    /// One of Qt's own menus opened as a user opens it (a right click on a child window's title
    /// bar, a spin box or a text box; a click on the tool bar's extension), or in a modal `dialog`
    /// one of its spin boxes' or text boxes': true where one was tried.
    bool OpenQtMenu(QWidget* dialog = nullptr);
    /// Picks the entry `steps` below the current one of a list box: its list opened with a click,
    /// the arrow keys, Return.
    void Choose(QComboBox* box, int steps);
    void NoteQtMenu(QMenu* menu);
    /// The program shows it works: the main window's busy cursor (a long operation's run).
    bool BusySign() const;
    /// A window a long operation made modal for the whole program (its progress window, or the
    /// window that started it).
    bool IsRunWindow(const QWidget* w) const;

    // The script's reads and the comparison of the saves around them.
    CScriptCaller::Job ReadsJob(bool all, bool skipWritesWhen, std::shared_ptr<ReadCounts> counts);
    CScriptCaller::Job SaveJob(bool after);
    bool StartRound();
    void RoundStep();
    void EndRound(const QString& why);
    void PostCall(CScriptCaller::Job job, const QString& what, const QString& loop,
                  std::shared_ptr<ReadCounts> reads = nullptr, const QString& row = {});
    bool PostArmed(bool inWork, const QString& row = {});
    void CallDone();
    void Prepare();
    void OnQuit();
    void PrintCoverage();
    void Log(const QString& what);
    int Pick(int count);
    bool Chance(double p);

    bool AnswerOpen(bool onlyNew);
    void AnswerPopup(QMenu* menu);
    void AnswerModal(QWidget* modal);
    void AnswerFileDialog(QWidget* dialog);
    void ActIn(QWidget* root, const QString& where);
    void RunMenuCommand();
    /// Opens the menu bar's menu that holds `command` and chooses it as a user does, clicking
    /// through the X server; false (the menus closed again) where the way is not there.
    bool ChooseFromMenuBar(QAction* command);
    void CloseSomeWindow();
    void ScriptCall(bool inWork, int forced = -1, const QString& row = {});
    int FollowOpenState(int kind);
    void End();

    // The rows of docs/long-operations.md: what runs now, and starting one not met yet.
    QStringList Scene(bool withSteps) const;
    bool RowOpen(const QString& row) const;
    void MetRow(const QString& row);
    bool StartOpenRow();
    bool StartBy(const QString& how, const QString& window, QWidget* within = nullptr);
    bool IsL6Sheet(const QWidget* sub) const;
    bool AnswerForGoal(QWidget* modal);
    bool SteerReplaceEtls(QWidget* dialog);
    bool SteerCavityResults(QWidget* wizard);
    bool SteerFlatSample(QWidget* bar);
    bool SteerBar();
    void OfferModeller();
    void OfferPostProcessor();
    void OfferFlatSampleRig();
    // The stand-in's script and project files; registered for its class where `use`.
    void OfferStandIn(const QString& className, const QByteArray& script, const QStringList& projects, bool use = true);
    void UseStandIn(const QString& className, bool use);
    /// The base model's tab of the model program's project window chosen, where it is not.
    bool ChooseBaseModel();
    /// The subsystem window of a result command (the trim optimisation's target): a cavity
    /// chosen, then its Apply; false where none is shown.
    bool SteerSubsystemChooser();
    /// The lists of checkable items of a window: all checked where none is.
    void CheckAllWhereNone(QWidget* window);
    bool VisitDesignWindows(bool structural = false, bool l6 = false, const QString& finish = QStringLiteral("^Show results$"));
    static bool Structural(const CLongOperationRows::Rule& rule);
    static bool L6(const CLongOperationRows::Rule& rule);

    std::vector<QAction*> Commands(QMenu* menu, int depth);
    QWidget* MainWindow() const;
    QString Describe(const QWidget* w) const;

    Options m_options;
    std::mt19937 m_random;
    int m_step = 0;
    int m_depth = 0;
    std::vector<QPointer<QWidget>> m_loopAtStep; // the dialog or menu whose loop each running step began in
    std::vector<QString> m_actionAt;  // what each running step did last, by depth
    bool m_ending = false;
    bool m_stopped = false;
    bool m_closed = false;   // the script closed the document
    int m_pendingTicks = 0;
    std::vector<QPointer<QWidget>> m_openAtCall;  // dialogs and menus open when the call went
    CScriptCaller::Job m_armed;   // a call waiting for a dialog, a menu or a progress window
    QString m_armedWhat;
    std::shared_ptr<ReadCounts> m_armedReads;
    int m_armedTicks = 0;
    QString m_callLoop;           // the loop the running call met; empty when none runs
    QString m_callWhat;           // what the running call does
    QString m_program;            // "revo" or "harlo"
    QStringList m_history;        // what the steps since the last outermost one did
    QString m_goal;               // the row whose operation the user is starting, or empty
    QString m_starting;           // the row whose window the last start opened, or empty
    QString m_l6Sheet;            // the SYSTEM of the sheet the L6 results' path opened, or empty
    int m_goalTicks = 0;
    int m_goalAnswers = 0;
    CCampaignCoverage m_coverage;
    std::unique_ptr<CScriptCaller> m_script;

    std::vector<int> m_pumps;                   // the depths at which the user's input is delivered
    std::vector<QPointer<QWidget>> m_runWindows; // windows made modal by a long operation
    QPointer<QWidget> m_hiddenModeless;          // the modeless window hidden last
    QString m_openedBy;                          // the row whose window's opening ran last
    QSet<QString> m_rowKeys;                     // rows whose shortcuts were pressed in this run
    QString m_qtMenuKind;                        // the kind of Qt menu the user is opening
    QPointer<QMenu> m_qtMenu;                    // the Qt menu open, and its kind
    QString m_qtMenuOpen;
    QString m_callRow;                           // the row whose work the running call met
    std::shared_ptr<ReadCounts> m_callReads; // the running call's reads, where it reads
    QSet<QString> m_writesWhen;                  // "object.member" of the reads that may write
    // A comparison round: saved, read (in the main loop or under a Qt menu), saved again.
    enum class Round { None, SavingBefore, Opening, Reading, Closing, SavingAfter };
    Round m_round = Round::None;
    QString m_roundLoop;
    int m_roundTicks = 0;
    int m_roundSaves = 0;
    std::shared_ptr<RoundSaves> m_roundData;
};
