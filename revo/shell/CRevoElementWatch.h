// The notice every window bound to an element needs before that element is freed: table
// windows, viewers and comparison windows subscribe, and whoever deletes an element (the project
// window's delete command, the document removing an element from its tree) announces it first.
// A listener checks whether its own element lies in the announced subtree and lets go of it.
// Elements are deleted on the user-interface thread only, so the watch takes no lock.
#pragma once

#include <functional>
#include <vector>

class CMElement;

class CRevoElementWatch {
public:
    using Listener = std::function<void(CMElement* dying)>;

    /// The program's one watch.
    static CRevoElementWatch& Instance();

    /// Registers a listener; returns its id (never 0).
    int Subscribe(Listener listener);
    /// Drops a listener; an unknown id is ignored. Safe from inside a notification.
    void Unsubscribe(int id);
    int GetListenerCount() const { return int(m_listeners.size()); }

    /// Tells every listener that `element` and its whole subtree are about to be deleted (or to
    /// leave the document). Listeners may unsubscribe, or subscribe others, while being told.
    void ElementDeleting(CMElement* element);

    /// True when `element` is `root` or one of its descendants.
    static bool IsInSubtree(const CMElement* element, const CMElement* root);

private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    int m_nextId = 1;
};
