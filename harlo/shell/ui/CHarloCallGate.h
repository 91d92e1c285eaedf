// The rule every automation call of the design program passes while it runs with its windows:
// while a modal dialog of the program is open (a set-up dialog, a question, a choice), a member
// that would change, close, replace or save what the dialog works on raises the busy error at
// once, so the dialog never finds its project freed under it when it ends. Members that only
// read still answer.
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
