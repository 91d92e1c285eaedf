// Whether a modal dialog of this program is waiting for the user. Its event loop serves whatever
// else comes in meanwhile (an automation client's call above all), and a call that deleted the
// window the dialog runs on, or what that window holds, would free them under the dialog's stack
// frame. Every modal run enters a scope here (CZoModalDialogs does it for the windows), and each
// program's automation call gate answers a call that could delete or replace something busy while
// one is open; calls that only read still answer.
#pragma once

class CZoModalLoop {
public:
    /// Marks one modal run; runs nest (a dialog opened from a dialog).
    class CScope {
    public:
        CScope();
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
    };

    /// True while any modal run's scope is open.
    static bool IsRunning();
};
