// Messages and questions of the design program's logic go through this interface, so the
// logic never includes a widget and tests can answer the questions themselves.
#pragma once

#include <QString>

#include "framework/CZoCommandGuard.h"

#include <exception>

class IHarloUserInteraction {
public:
    enum class Answer { Ok, Cancel, Yes, No };
    virtual ~IHarloUserInteraction() = default;
    /// An error or information message the user acknowledges.
    virtual void ShowMessage(const QString& text) = 0;
    /// A Yes/No question.
    virtual Answer AskYesNo(const QString& text) = 0;
    /// A Yes/No/Cancel question; without an answer of its own, the Yes/No question's answer.
    virtual Answer AskYesNoCancel(const QString& text) { return AskYesNo(text); }
    /// An OK/Cancel question; without an answer of its own, Yes counts as OK.
    virtual Answer AskOkCancel(const QString& text)
    {
        return AskYesNo(text) == Answer::Yes ? Answer::Ok : Answer::Cancel;
    }
    /// A file to write, chosen in a save-file dialog (`filter` in Qt's ";;" form, `proposed` a
    /// folder or file to start from); empty when cancelled. Without a dialog: cancelled.
    virtual QString AskSaveFilePath(const QString& title, const QString& filter, const QString& proposed)
    {
        return {};
    }
};

/// The interaction the logic uses: the calling thread's own when it set one, else the program's;
/// with none set, messages go to the log and questions get No.
IHarloUserInteraction& HarloUser();
/// Installs `ui` (not owned); null restores the silent default. Returns the previous one.
IHarloUserInteraction* SetHarloUserInteraction(IHarloUserInteraction* ui);
/// Installs `ui` (not owned) for the calling thread only; null removes it. Returns the previous
/// one. A worker thread sets one so that its messages never reach a window from off its thread.
IHarloUserInteraction* SetThreadHarloUserInteraction(IHarloUserInteraction* ui);

/// Ends the caller's operation after the user has been told why (the message is shown first).
class CHarloUserException : public CZoToldException {};
