// The source check list of the cavity input-contribution viewer, without its widgets: which
// sources take part in the SPL view (checked, unchecked, or the third state the viewer gives its
// own meaning), what the viewer is told when the user changes them, and the one open list.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <functional>
#include <vector>

class CDlgSelectSPLsSrc {
public:
    static constexpr int kTemplate = 5087;
    // Messages to the notify window: (index, state), (index, 0), (0, 0).
    static constexpr int kMsgStateChanged = 1234;
    static constexpr int kMsgSelectionMoved = 1235;
    static constexpr int kMsgSelectionCleared = 1236;
    enum State { kUnchecked = 0, kChecked = 1, kThird = 2 };

    /// The viewer's window: receives (message, wParam, lParam).
    using Notify = std::function<void(int message, int wParam, int lParam)>;

    explicit CDlgSelectSPLsSrc(Notify notify);

    /// Keeps the table (owned by the caller) and refills the list: every entry checked, and the
    /// "all" box checked.
    void SetSubsystemTable(const CZoSubsystemTable* table);
    /// The state of the entry found by a prefix search for the i-th name; 0 outside the table.
    int IsSubsystemChecked(int i) const;
    /// Selects the entry found by a prefix search for the i-th name; false outside or no match.
    bool SelectSubsystem(int i);

    // --- the user ---------------------------------------------------------------------------------
    /// The list's selection moved to an entry (-1: none).
    void OnSelectionChange(int entry);
    /// The user clicked an entry's box: a click toggles between unchecked and checked only.
    void OnEntryClicked(int entry);
    /// The third-state box (1012) was clicked into `checked`.
    void OnThirdStateBox(bool checked);
    /// The "all" box (1007) was clicked into `checked`.
    void OnAllBox(bool checked);
    /// Command 1029: the selection is cleared.
    void OnClearSelection();
    /// The window's close box only hides it.
    void OnClose() { m_visible = false; }

    // --- what the widgets show ---------------------------------------------------------------------
    int EntryCount() const { return int(m_entries.size()); }
    QString EntryText(int entry) const;
    int EntryState(int entry) const;
    int EntryData(int entry) const;
    int Selection() const { return m_selection; }
    bool ThirdStateBox() const { return m_thirdBox; }
    bool AllBox() const { return m_allBox; }
    bool IsVisible() const { return m_visible; }

private:
    struct Entry {
        QString text;
        int data = 0;
        int state = kChecked;
    };
    int FindPrefix(const QString& name) const;
    void Tell(int message, int wParam, int lParam) const;

    Notify m_notify;
    const CZoSubsystemTable* m_table = nullptr;
    std::vector<Entry> m_entries;
    int m_selection = -1;
    bool m_thirdBox = false;
    bool m_allBox = false;
    bool m_visible = true;
};

/// Opens the one list for a viewer; null while one is open.
CDlgSelectSPLsSrc* OpenSelectSPLsSrcDialog(CDlgSelectSPLsSrc::Notify notify);
/// The open list, null when none.
CDlgSelectSPLsSrc* GetSelectSPLsSrcDialog();
/// Destroys the open list; nothing when none is open.
void CloseSelectSPLsSrcDialog();
