/*
 * Fill takes a snapshot of the project's unlocked items and recorded locks for the current mode
 * and turns it into tree items. LockableTexts, NewLockRefusal and Lock then work on that snapshot,
 * not on the project, so Fill has to run first and again after a change of mode, a Lock or an
 * Unlock. GetProtection picks the protection for the mode, which lets PositionOfLock and Unlock do
 * without a mode branch.
 */
#include "shell/CLockTree.h"

#include "shell/RevoShellStringIds.h"

#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"

namespace {
// Leaves lockNumber at 0, so an item counts as a lock only once Fill sets its number.
CLockTree::Item Leaf(const QString& text, int image)
{
    CLockTree::Item item;
    item.text = text;
    item.image = image;
    return item;
}
} // namespace

CModelProtection* CLockTree::GetProtection() const
{
    if (!m_project)
        return nullptr;
    if (m_mode == kTrimParts)
        return m_project->GetTrimPartsProtection();
    return m_project->GetPanelProtection();
}

// The returned reference is to m_items, which the next Fill overwrites. Without a project the
// result is a single "Unlocked" root with no children.
const std::vector<CLockTree::Item>& CLockTree::Fill()
{
    m_items.clear();
    // Both lists are emptied whatever the mode, so positions from the other mode cannot reach an
    // old entry.
    m_unlockedPanels.Clear();
    m_unlockedParts.RemoveAll();
    CPanelProtection* panels = m_project ? m_project->GetPanelProtection() : nullptr;
    CTrimPartsProtection* parts = m_project ? m_project->GetTrimPartsProtection() : nullptr;
    Item unlocked = Leaf(QStringLiteral("Unlocked"), kImageUnlocked);
    if (m_mode == kPanels) {
        if (panels)
            panels->GetUnlockedPanels(m_unlockedPanels);
        // Children follow the order of m_unlockedPanels, so a child's index is also the position
        // Lock expects.
        for (const QString& name : m_unlockedPanels.Names())
            unlocked.children.push_back(Leaf(name, kImagePanel));
        m_items.push_back(std::move(unlocked));
        for (int i = 0; panels && i < panels->GetLockCount(); ++i) {
            const int number = panels->GetLockNumber(i);
            CZoSubsystemTable locked;
            // A lock with nothing in it gets no root, so a root's index says nothing reliable
            // about the lock's position in the protection; PositionOfLock finds that from the
            // number.
            if (panels->GetLockedPanels(locked, number) < 1)
                continue;
            Item lock = Leaf(QStringLiteral("Lock #%1").arg(number), kImageLock);
            lock.lockNumber = number;
            for (const QString& name : locked.Names())
                lock.children.push_back(Leaf(name, kImagePanel));
            m_items.push_back(std::move(lock));
        }
        return m_items;
    }
    if (parts)
        parts->GetUnlockedParts(m_unlockedParts);
    for (int i = 0; i < m_unlockedParts.GetCount(); ++i)
        unlocked.children.push_back(Leaf(m_unlockedParts.GetTrimPart(i)->GetPartName(), kImagePart));
    m_items.push_back(std::move(unlocked));
    for (int i = 0; parts && i < parts->GetLockCount(); ++i) {
        // The index i is the lock's place in the protection, while number is what the lock is
        // known by; the two need not agree.
        const int number = parts->GetLockNumber(i);
        CZoTrimPartsList locked;
        if (parts->GetLockedParts(locked, number) < 1)
            continue;
        Item lock = Leaf(QStringLiteral("Lock #%1").arg(number), kImageLock);
        lock.lockNumber = number;
        for (int k = 0; k < locked.GetCount(); ++k)
            lock.children.push_back(Leaf(locked.GetTrimPart(k)->GetPartName(), kImagePart));
        m_items.push_back(std::move(lock));
    }
    return m_items;
}

QStringList CLockTree::LockableTexts() const
{
    QStringList texts;
    if (m_mode == kPanels) {
        for (const QString& name : m_unlockedPanels.Names())
            texts << name;
    } else {
        for (int i = 0; i < m_unlockedParts.GetCount(); ++i)
            texts << m_unlockedParts.GetTrimPart(i)->GetPartName();
    }
    return texts;
}

int CLockTree::NewLockRefusal() const
{
    if (m_mode == kPanels)
        return m_unlockedPanels.GetCount() == 0 ? RevoShellStr::MsgNoUnlockedPanel : 0;
    return m_unlockedParts.GetCount() == 0 ? RevoShellStr::MsgNoUnlockedPart : 0;
}

// The first failed check decides: with nothing checked and no password, the missing item is
// reported.
int CLockTree::CheckNewLock(const std::vector<int>& checked, const QString& password, const QString& repeated)
{
    if (checked.empty())
        return RevoShellStr::MsgNoItemChecked;
    if (password.isEmpty())
        return RevoShellStr::MsgWrongPassword;
    if (password != repeated)
        return RevoShellStr::MsgPasswordsDiffer;
    return 0;
}

int CLockTree::Lock(const std::vector<int>& positions, const QString& password)
{
    if (!m_project)
        return 0;
    if (m_mode == kPanels) {
        CZoSubsystemTable names;
        // Positions outside the snapshot are skipped silently: with 3 unlocked panels, {0, 5}
        // locks only the first.
        for (int p : positions)
            if (p >= 0 && p < m_unlockedPanels.GetCount())
                names.Add(m_unlockedPanels.GetAt(p));
        return m_project->GetPanelProtection()->LockPanels(password, &names);
    }
    QStringList numbers;
    // Parts are locked by part number although the tree shows their names, so the position has to
    // lead back to the part itself.
    for (int p : positions)
        if (p >= 0 && p < m_unlockedParts.GetCount())
            numbers << QString::number(m_unlockedParts.GetTrimPart(p)->GetPartNo());
    return m_project->GetTrimPartsProtection()->LockParts(password, numbers);
}

int CLockTree::PositionOfLock(int number) const
{
    const CModelProtection* protection = GetProtection();
    // Items that are not locks carry 0 and so give -1 here without a search.
    return number > 0 && protection ? protection->IndexOfLock(number) : -1;
}

// Takes a position as PositionOfLock returns it, not a lock number. The tree keeps showing the
// lock until Fill runs again.
void CLockTree::Unlock(int position)
{
    if (CModelProtection* protection = GetProtection())
        protection->Unlock(position);
}
