// The rule every automation call of the design program passes while it runs with its windows:
// while a nested loop of the program runs (a modal dialog, a context menu, a long operation's
// progress), a member that would change, close, replace or save what it works on raises the busy
// error at once, in words for what holds the program, so nothing is freed under it. Members that
// only read still answer.
#pragma once

#include <QVariant>

#include <functional>

class CAutoServer;
struct CAutoMember;

class CHarloCallGate {
public:
    /// Makes `server` pass each call through Run.
    static void Install(CAutoServer& server);
    /// Runs `run` for `member` (a put when `put`), or raises the busy error.
    static QVariant Run(const CAutoMember& member, bool put, const std::function<QVariant()>& run);
};
