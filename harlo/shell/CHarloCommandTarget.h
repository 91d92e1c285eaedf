// The design program's menu, bar and dialog commands: each checks its enable rule, then hands
// the work to the application (files, recent files, the latest-version check), the project
// document's operations (the project frame's and project window's buttons), the windows through
// IHarloCommandUi (the About box, the window and view commands), or the ETL calculation. It holds
// no windows, so a test drives the same commands the menus do. A long command runs inside a busy
// scope: while it pumps events every command is disabled and Execute refuses to start another.
#pragma once

#include "shell/CHarloCommandRules.h"

#include <functional>

#include <QString>
#include <QUrl>

class CHarloApp;
class QObject;

/// What the commands ask of the windows. Every member has a headless answer.
class IHarloCommandUi {
public:
    virtual ~IHarloCommandUi() = default;

    /// The windows' part of the state (frames, bars, the project window's selection).
    virtual void FillFrameState(CHarloCommandState& /*state*/) const {}
    /// The project window's selected model; with none selected it selects the default model's
    /// row and answers 1. -1 without a project window.
    virtual int GetSelectedModel() { return -1; }
    virtual void ShowAbout() {}
    virtual void ShowUserGuide() {}
    /// The open-file dialog of project files; empty when cancelled.
    virtual QString AskOpenDocument() { return {}; }
    /// The windows' own commands: edit copy, the bars, the MDI windows, panes, exit.
    virtual void RunFrameCommand(int /*id*/) {}
    /// The window that hears of the progress window's Cancel; null without windows.
    virtual QObject* ProgressParent() { return nullptr; }
    virtual void OpenUrl(const QUrl& /*url*/) {}
};

class CHarloCommandTarget {
public:
    CHarloCommandTarget(CHarloApp& app, IHarloCommandUi& ui);

    /// The state now (busy included). Asking for the selected model may select the default
    /// model's row, as the project window does when its commands update.
    CHarloCommandState State() const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    QString DisabledReason(int id) const;
    /// Runs the command when it is enabled; false when it was disabled (or the program busy).
    bool Execute(int id);

    /// True while a long operation runs.
    static bool IsBusy();
    /// `listener` is called whenever the program turns busy or idle again, so that a window's
    /// commands follow at once; the id takes it back.
    static int AddBusyListener(std::function<void()> listener);
    static void RemoveBusyListener(int id);
    /// Marks the program busy for its lifetime (nested scopes count).
    class CBusyScope {
    public:
        CBusyScope();
        ~CBusyScope();
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;
    };

private:
    bool RunFileCommand(int id);
    void RunProjectCommand(int id);
    void SetSortMode(int mode);
    /// "Calculate ETLs": the target check, the long-calculation question, the acoustic
    /// calculation with the progress window, and its outcome told.
    void RunCalculateEtls();

    CHarloApp& m_app;
    IHarloCommandUi& m_ui;
};
