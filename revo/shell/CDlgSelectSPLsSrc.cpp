/*
 * Keeps the check state of each source in a list built from a subsystem table and reports user
 * changes through one callback. The viewer opens the single list, gives it a table and then asks
 * for states by table index, while the On... handlers change the entries first and send the
 * message afterwards, so a callback that asks back sees the new state.
 */
#include "shell/CDlgSelectSPLsSrc.h"

#include <memory>

namespace {
std::unique_ptr<CDlgSelectSPLsSrc>& OpenDialog()
{
    static std::unique_ptr<CDlgSelectSPLsSrc> dialog;
    return dialog;
}
} // namespace

CDlgSelectSPLsSrc* OpenSelectSPLsSrcDialog(CDlgSelectSPLsSrc::Notify notify)
{
    if (OpenDialog())
        return nullptr;
    OpenDialog() = std::make_unique<CDlgSelectSPLsSrc>(std::move(notify));
    return OpenDialog().get();
}

CDlgSelectSPLsSrc* GetSelectSPLsSrcDialog() { return OpenDialog().get(); }

// Pointers handed out by the open and get functions dangle after this.
void CloseSelectSPLsSrcDialog() { OpenDialog().reset(); }

CDlgSelectSPLsSrc::CDlgSelectSPLsSrc(Notify notify)
    : m_notify(std::move(notify))
{
}

// Just the pointer is kept, so the table must outlive its use here; passing null empties the list.
// No message is sent.
void CDlgSelectSPLsSrc::SetSubsystemTable(const CZoSubsystemTable* table)
{
    m_table = table;
    m_entries.clear();
    m_selection = -1;
    if (table)
        for (int i = 0; i < table->GetCount(); ++i)
            m_entries.push_back({table->GetAt(i), i, kChecked});
    m_allBox = true;
}

// Gives the first match in list order, and the comparison is case-sensitive.
int CDlgSelectSPLsSrc::FindPrefix(const QString& name) const
{
    for (size_t e = 0; e < m_entries.size(); ++e)
        if (m_entries[e].text.startsWith(name))
            return int(e);
    return -1;
}

int CDlgSelectSPLsSrc::IsSubsystemChecked(int i) const
{
    if (!m_table || i < 0 || i >= m_table->GetCount())
        return kUnchecked;
    const int e = FindPrefix(m_table->GetAt(i));
    return e < 0 ? kUnchecked : m_entries[size_t(e)].state;
}

// Changes the selection without sending a message, unlike OnSelectionChange.
bool CDlgSelectSPLsSrc::SelectSubsystem(int i)
{
    if (!m_table || i < 0 || i >= m_table->GetCount())
        return false;
    const int e = FindPrefix(m_table->GetAt(i));
    if (e < 0)
        return false;
    m_selection = e;
    return true;
}

void CDlgSelectSPLsSrc::Tell(int message, int wParam, int lParam) const
{
    if (m_notify)
        m_notify(message, wParam, lParam);
}

void CDlgSelectSPLsSrc::OnSelectionChange(int entry)
{
    if (entry < 0 || entry >= EntryCount()) {
        m_selection = -1;
        return;
    }
    m_selection = entry;
    m_thirdBox = m_entries[size_t(entry)].state == kThird;
    Tell(kMsgSelectionMoved, m_entries[size_t(entry)].data, 0);
}

// An entry in the third state becomes unchecked on a click, since whatever is not unchecked goes
// to unchecked.
void CDlgSelectSPLsSrc::OnEntryClicked(int entry)
{
    if (entry < 0 || entry >= EntryCount())
        return;
    Entry& e = m_entries[size_t(entry)];
    // The list cycles 0 -> 1 -> 2 -> 0; the third state is the box's alone.
    e.state = e.state == kUnchecked ? kChecked : kUnchecked;
    Tell(kMsgStateChanged, e.data, e.state);
}

// Without a selected entry just the box itself changes. Clearing the box sets the entry to
// checked, whatever state it had before the third one.
void CDlgSelectSPLsSrc::OnThirdStateBox(bool checked)
{
    m_thirdBox = checked;
    if (m_selection < 0 || m_selection >= EntryCount())
        return;
    Entry& e = m_entries[size_t(m_selection)];
    e.state = checked ? kThird : kChecked;
    Tell(kMsgStateChanged, e.data, e.state);
}

// Entries in the third state keep it. One message stands for the whole list, and its (0, 0) does
// not tell which entries changed.
void CDlgSelectSPLsSrc::OnAllBox(bool checked)
{
    m_allBox = checked;
    for (Entry& e : m_entries)
        if (e.state != kThird)
            e.state = checked ? kChecked : kUnchecked;
    Tell(kMsgStateChanged, 0, 0);
}

void CDlgSelectSPLsSrc::OnClearSelection()
{
    m_selection = -1;
    Tell(kMsgSelectionCleared, 0, 0);
}

QString CDlgSelectSPLsSrc::EntryText(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[size_t(entry)].text : QString();
}

int CDlgSelectSPLsSrc::EntryState(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[size_t(entry)].state : kUnchecked;
}

// -1 cannot be mistaken for an entry, as the stored table indices start at 0.
int CDlgSelectSPLsSrc::EntryData(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[size_t(entry)].data : -1;
}
