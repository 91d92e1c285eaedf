// The rule every automation call of the model program passes: a member runs inside the program's
// busy state, so the windows' commands wait for it; while anything runs (another member that
// pumps events, or a long operation of the windows), only members that read answer, and every
// member that would change, replace, close or save the document raises the busy error at once.
// The same holds while any nested loop of the windows runs (CZoModalLoop: a modal dialog, a
// context menu, a progress): no call deletes a window, or what it shows, under its own loop.
// Which members read is part of each class's member table. While a member runs, the program's
// windows show no message box or dialog (CAutomationCallScope): the client gets the message.
#pragma once

#include <QVariant>

#include <functional>

class CAutoServer;
struct CAutoMember;

class CRevoCallGate {
public:
    /// Makes `server` pass each call through Run.
    static void Install(CAutoServer& server);
    /// Runs `run` for `member` (a put when `put`), or raises the busy error.
    static QVariant Run(const CAutoMember& member, bool put, const std::function<QVariant()>& run);
};
