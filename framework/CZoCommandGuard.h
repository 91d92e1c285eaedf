// Where a failure that nothing else caught ends: with the command a user started, never with the
// program. Menu commands, buttons and other event handlers run through Run (and the programs'
// application object runs every event through it as a last stop), so a failure that reaches
// them, from a model program that cannot start to a file that cannot be read, is said through
// the program's message box (CZoWinApp::ShowMessage) and ends only that command.
#pragma once

#include <QString>

#include <exception>
#include <functional>

/// Ends an operation whose failure the user has been told already: the guard says nothing more.
class CZoToldException : public std::exception {
public:
    const char* what() const noexcept override { return "operation ended after a message"; }
};

class CZoCommandGuard {
public:
    /// Runs `command`. A failure it throws is said unless the user was told already, and ends
    /// only the command. False when it failed.
    static bool Run(const std::function<void()>& command);
    /// What the user reads of `failure`; empty for one already told.
    static QString TextOf(const std::exception_ptr& failure);
    /// Says `failure` to the user as Run does.
    static void Report(const std::exception_ptr& failure);
};
