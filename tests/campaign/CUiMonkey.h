// The window campaign's user: at every tick it does one thing a user could do in the program's
// windows (a menu command, a click, a double-click or a context menu in a tree, a choice in a
// list, a value typed, a dialog answered or closed), or has the script make one automation call
// that deletes, replaces, reopens or closes what the windows show. It acts while the program
// works too: in the events a long operation handles, and past an open dialog or menu, it uses
// the toolbar, a modeless window's button or a close box through the window system, and the
// script calls. Half of the script's calls wait until a dialog, a menu or a progress window is
// up. Every step is printed before it is done, so the steps before a sanitizer report can be
// read, the choices come from one seed, and what the run reached is printed at its end. Now and
// then the user starts an operation of docs/long-operations.md that no run has interrupted yet,
// and interrupts such an operation at once when it sees it run.
#pragma once

#include "CCampaignCoverage.h"
#include "CLongOperationRows.h"
#include "CScriptCaller.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <random>
#include <vector>

class QAction;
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
        QStringList rowsDone; // rows of docs/long-operations.md earlier runs interrupted
        QString sibling;     // the siblings' stand-in (tests/fakes), or empty: scripts in SEA_FAKE_DIR
    };

    explicit CUiMonkey(Options options);
    ~CUiMonkey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    void Step();
    void DuringWork(const QString& operation);
    void ActOutside(bool mayCloseMain);
    QString LoopKind(bool inWork) const;
    void PostCall(CScriptCaller::Job job, const QString& what, const QString& loop);
    bool PostArmed(bool inWork);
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
    void CloseSomeWindow();
    void ScriptCall(bool inWork, int forced = -1);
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
    bool VisitDesignWindows(bool structural = false, bool l6 = false);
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
    int m_armedTicks = 0;
    QString m_callLoop;           // the loop the running call met; empty when none runs
    QString m_callWhat;           // what the running call does
    QString m_program;            // "revo" or "harlo"
    QStringList m_history;        // what the steps since the last outermost one did
    QSet<QString> m_rowsMet;      // rows interrupted in this run
    QString m_goal;               // the row whose operation the user is starting, or empty
    QString m_starting;           // the row whose window the last start opened, or empty
    QString m_l6Sheet;            // the SYSTEM of the sheet the L6 results' path opened, or empty
    int m_goalTicks = 0;
    int m_goalAnswers = 0;
    CCampaignCoverage m_coverage;
    std::unique_ptr<CScriptCaller> m_script;
};
