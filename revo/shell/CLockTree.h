// The content of the lock dialog of one model project, without its windows: the tree of
// unlocked and locked panels (or trim parts), what a new lock may take, the checks of a new
// lock's choices, and locking and unlocking through the project's two protections.
#pragma once

#include "element/CZoSubsystemTable.h"
#include "trim/CZoTrimPartsList.h"

#include <QString>
#include <QStringList>

#include <vector>

class CHSEAProject;
class CModelProtection;

class CLockTree {
public:
    enum Mode { kPanels = 0, kTrimParts = 1 };
    /// Images of the tree's items.
    enum Image { kImageLock = 0, kImageUnlocked = 1, kImagePanel = 2, kImagePart = 3 };

    /// One item: a lock item carries its lock number, every other item 0.
    struct Item {
        QString text;
        int image = 0;
        int lockNumber = 0;
        std::vector<Item> children;
    };

    explicit CLockTree(CHSEAProject* project) : m_project(project) {}

    CHSEAProject* GetProject() const { return m_project; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode == kTrimParts ? kTrimParts : kPanels; }

    /// Rebuilds the roots: "Unlocked" with the unlocked panels (or parts), then "Lock #n" for
    /// every recorded lock that holds at least one panel (or part), in lock order.
    const std::vector<Item>& Fill();
    const std::vector<Item>& Items() const { return m_items; }

    /// The texts a new lock offers: the unlocked panels' names or the unlocked parts' names.
    QStringList LockableTexts() const;
    /// The message that stops a new lock (nothing to lock in this mode), 0 when there is none.
    int NewLockRefusal() const;
    /// The message that refuses a new lock's choices (no item, password missing, the two typed
    /// passwords differ), 0 when they are accepted.
    static int CheckNewLock(const std::vector<int>& checked, const QString& password, const QString& repeated);
    /// Locks the items at the positions of LockableTexts with the password; the lock number
    /// (0 without trim database).
    int Lock(const std::vector<int>& positions, const QString& password);

    /// The protection of the current mode; null without project.
    CModelProtection* GetProtection() const;
    /// The position of the lock number in the current mode's protection, -1 when absent (and
    /// for 0, which is not a lock).
    int PositionOfLock(int number) const;
    /// Removes the lock at that position through the mode's protection (which unlocks its items).
    void Unlock(int position);

private:
    CHSEAProject* m_project;
    int m_mode = kPanels;
    std::vector<Item> m_items;
    CZoSubsystemTable m_unlockedPanels;
    CZoTrimPartsList m_unlockedParts;
};
