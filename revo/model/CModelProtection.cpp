/*
 * Keeps lists of numbered locks with their password records and puts the lock numbers on the trim
 * sets or parts of a trim database. The base class holds two parallel lists, numbers and records,
 * and a change to one goes with the same change to the other. To lock, the derived classes look up
 * the trim database through the project, add an entry and mark the objects that are still
 * unlocked. To unlock, they release the marked objects first and remove the entry last. Storing a
 * list also changes it, because entries of the old form are converted on the way out.
 */
#include "CModelProtection.h"

#include "CHSEAProject.h"
#include "CLockPassword.h"
#include "CSEAModelData.h"

#include "archive/CArchive.h"
#include "element/CZoSubsystemTable.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "trim/CZoTrimPartsList.h"

#include <algorithm>

IMPLEMENT_SERIAL(CModelProtection, CObject)
IMPLEMENT_SERIAL(CPanelProtection, CModelProtection)
IMPLEMENT_SERIAL(CTrimPartsProtection, CModelProtection)

namespace {
/// Bytes a stored lock takes at least: its number and an empty text.
constexpr size_t kMinLockBytes = 4 + 1;
} // namespace

// --- CModelProtection ------------------------------------------------------------------------------

void CModelProtection::Copy(const CModelProtection& other)
{
    if (&other == this)
        return;
    // The project pointer is not copied, so the numbers now refer to the trim database of this
    // object's own project.
    m_numbers = other.m_numbers;
    m_passwords = other.m_passwords;
}

CZoTrimDatabase* CModelProtection::Attach(CHSEAProject* project)
{
    // Only the pointer is kept; the project is not owned here and must outlive its use by this
    // object.
    m_project = project;
    return GetTrimDatabase();
}

CZoTrimDatabase* CModelProtection::GetTrimDatabase() const
{
    const CSEAModelData* data = m_project ? m_project->GetASEADataBase(false) : nullptr;
    return data ? data->GetTrimDatabase() : nullptr;
}

bool CModelProtection::IsLocked() const
{
    return !m_numbers.empty() && GetTrimDatabase() != nullptr;
}

int CModelProtection::GetLockNumber(int position) const
{
    // 0 stands for no lock: AddNewLock starts at 1 and Serialize refuses numbers below 1 on
    // reading.
    return position >= 0 && size_t(position) < m_numbers.size() ? m_numbers[size_t(position)] : 0;
}

int CModelProtection::GetMaxLockNumber() const
{
    // The 0 of an empty list makes the first lock added by AddNewLock number 1.
    return m_numbers.empty() ? 0 : *std::max_element(m_numbers.begin(), m_numbers.end());
}

int CModelProtection::IndexOfLock(int number) const
{
    const auto it = std::find(m_numbers.begin(), m_numbers.end(), number);
    return it == m_numbers.end() ? -1 : int(it - m_numbers.begin());
}

int CModelProtection::SetLock(int number, const QString& password)
{
    return SetLockRecord(number, CLockPassword::MakeRecord(password));
}

int CModelProtection::SetLockRecord(int number, const QString& record)
{
    // A known number keeps its position and only its record changes. With numbers 3 and 5, setting
    // 5 returns position 1, while setting 7 appends to both lists and returns 2.
    if (const int at = IndexOfLock(number); at >= 0) {
        m_passwords[at] = record;
        return at;
    }
    m_numbers.push_back(number);
    m_passwords.append(record);
    return int(m_numbers.size()) - 1;
}

bool CModelProtection::CheckPassword(int number, const QString& typed) const
{
    // An unknown number becomes position -1, which CheckPasswordAt refuses.
    return CheckPasswordAt(IndexOfLock(number), typed);
}

bool CModelProtection::CheckPasswordAt(int position, const QString& typed) const
{
    if (position < 0 || position >= m_passwords.size())
        return false;
    const QString& stored = m_passwords[position];
    // The prefix alone decides the branch, so a text that begins as a record goes to Verify and is
    // not compared as a typed password.
    if (CLockPassword::HasRecordPrefix(stored))
        return CLockPassword::Verify(stored, typed);
    // An entry of the old form not yet converted: the password as it was typed.
    return CLockPassword::ConstantTimeEquals(stored.toUtf8(), typed.toUtf8());
}

int CModelProtection::CountLegacyPasswords() const
{
    int count = 0;
    for (const QString& p : m_passwords)
        count += CLockPassword::HasRecordPrefix(p) ? 0 : 1;
    return count;
}

int CModelProtection::ConvertLegacyPasswords(QHash<QString, QString>* records)
{
    QHash<QString, QString> own;
    // Without a map from the caller, records are shared within this list only. The map's keys are
    // passwords as typed, so a caller's map holds them as long as it lives.
    QHash<QString, QString>& known = records ? *records : own;
    int converted = 0;
    for (QString& p : m_passwords) {
        if (CLockPassword::HasRecordPrefix(p))
            continue;
        // Each distinct password is hashed once: for the entries a, b, a MakeRecord runs twice and
        // 3 is returned.
        auto it = known.find(p);
        if (it == known.end())
            it = known.insert(p, CLockPassword::MakeRecord(p));
        p = it.value();
        ++converted;
    }
    return converted;
}

QString CModelProtection::GetPasswordRecord(int position) const
{
    return position >= 0 && position < m_passwords.size() ? m_passwords[position] : QString();
}

int CModelProtection::AddNewLock(const QString& record)
{
    // Gaps are not filled: after locks 1 and 4 comes 5. The largest number is used again once its
    // entry is removed, so objects still carrying it would fall under the new lock; the derived
    // Unlock methods therefore release them first.
    const int number = GetMaxLockNumber() + 1;
    SetLockRecord(number, record);
    return number;
}

void CModelProtection::RemoveEntry(int position)
{
    if (position < 0 || size_t(position) >= m_numbers.size())
        return;
    // Both lists lose the same position to stay parallel. Later entries move down by one, so
    // positions a caller has kept are then out of date.
    m_numbers.erase(m_numbers.begin() + position);
    m_passwords.removeAt(position);
}

void CModelProtection::Unlock(int position)
{
    RemoveEntry(position);
}

void CModelProtection::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The password as typed never reaches a file, whatever path loaded it.
        ConvertLegacyPasswords();
        ar.WriteSchema(kSchema);
        ar << int32_t(m_numbers.size());
        for (size_t i = 0; i < m_numbers.size(); ++i)
            ar << m_numbers[i] << m_passwords[int(i)];
        return;
    }
    ar.ReadSchema(kSchema, "CModelProtection");
    int32_t count = 0;
    ar >> count;
    // The count is tested before the loop, so a damaged one cannot drive it. At 5 bytes an entry
    // at least, 200 locks need 1000 remaining bytes.
    if (count < 0 || count > kMaxLocks || uint64_t(count) * kMinLockBytes > ar.Remaining())
        ar.Fail(QStringLiteral("a lock list of %1 entries").arg(count));
    // Entries are gathered in local lists and moved to the members after the last one has passed,
    // so a refused list leaves the present locks as they were.
    std::vector<int32_t> numbers;
    QStringList passwords;
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        QString password;
        ar >> number >> password;
        // Number 0 would mean any lock in the GetLocked methods, and of two equal numbers
        // IndexOfLock would find only the first.
        if (number <= 0 || std::find(numbers.begin(), numbers.end(), number) != numbers.end())
            ar.Fail(QStringLiteral("lock number %1 is not a new positive number").arg(number));
        // A text that begins as a record is one, and a damaged one is not a password of the old
        // form: hashing it would give a lock nobody can open.
        if (CLockPassword::HasRecordPrefix(password) && !CLockPassword::IsRecord(password))
            ar.Fail(QStringLiteral("the password record of lock %1 is damaged").arg(number));
        numbers.push_back(number);
        passwords.append(password);
    }
    // Entries of the old form stay as read (they still open their locks) and are hashed when the
    // list is next stored.
    m_numbers = std::move(numbers);
    m_passwords = std::move(passwords);
}

// --- CPanelProtection --------------------------------------------------------------------------------

int CPanelProtection::LockPanels(const QString& password, const CZoSubsystemTable* names)
{
    // Tested before MakeRecord so that the slow hash is not spent where no lock can be made.
    if (!GetTrimDatabase())
        return 0;
    return LockPanelsByRecord(CLockPassword::MakeRecord(password), names);
}

int CPanelProtection::LockPanelsByRecord(const QString& record, const CZoSubsystemTable* names)
{
    CZoTrimDatabase* db = GetTrimDatabase();
    if (!db)
        return 0;
    const int number = AddNewLock(record);
    for (int i = 0; i < db->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = db->GetTrimSet(i);
        // A set that already has a lock keeps it, even when it is named here; a set carries one
        // number at a time.
        if (set && !set->IsLocked() && (!names || names->GetIndex(set->GetName()) >= 0))
            set->SetLockNum(number);
    }
    return number;
}

int CPanelProtection::GetLockedPanels(CZoSubsystemTable& out, int number) const
{
    // Cleared before the database is looked up, so the caller gets an empty table and not old
    // names when there is none.
    out.Clear();
    const CZoTrimDatabase* db = GetTrimDatabase();
    if (!db)
        return 0;
    for (int i = 0; i < db->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = db->GetTrimSet(i);
        if (set && set->IsLocked() && (number == 0 || set->GetLockNum() == number))
            out.Add(set->GetName());
    }
    return out.GetCount();
}

int CPanelProtection::GetUnlockedPanels(CZoSubsystemTable& out) const
{
    out.Clear();
    const CModelSubsystemSet* subsystems = GetProject() ? GetProject()->GetSubsystemSet() : nullptr;
    if (!subsystems)
        return 0;
    CZoSubsystemTable locked;
    // With 0 the sets of all locks are gathered. A shell without a trim set cannot be among them
    // and therefore counts as unlocked.
    GetLockedPanels(locked, 0);
    const CMElementList shells = subsystems->GetShellsList();
    for (int i = 0; i < shells.GetSize(); ++i)
        if (locked.GetIndex(shells[i]->GetName()) < 0)
            out.Add(shells[i]->GetName());
    return out.GetCount();
}

void CPanelProtection::Unlock(int position)
{
    CZoTrimDatabase* db = GetTrimDatabase();
    if (!db || position < 0 || position >= GetLockCount())
        return;
    // Read before RemoveEntry, after which the position belongs to the next lock or to none.
    const int number = GetLockNumber(position);
    for (int i = 0; i < db->GetTrimSetCount(); ++i)
        if (CZoTrimMapSet* set = db->GetTrimSet(i); set && set->GetLockNum() == number)
            set->Unlock();
    RemoveEntry(position);
}

// --- CTrimPartsProtection ----------------------------------------------------------------------------

int CTrimPartsProtection::LockParts(const QString& password, const QStringList& partNumbers)
{
    CZoTrimDatabase* db = GetTrimDatabase();
    if (!db)
        return 0;
    const int number = AddNewLock(CLockPassword::MakeRecord(password));
    CZoTrimPartsList& parts = db->GetTrimPartsList();
    for (int i = 0; i < parts.GetCount(); ++i) {
        CZoTrimPart* part = parts.GetTrimPart(i);
        // Part numbers are compared as plain decimal text: part 12 is matched by "12" but not by
        // "012" or " 12".
        if (part && !part->IsLocked() && partNumbers.contains(QString::number(part->GetPartNo())))
            part->SetLockNum(number);
    }
    return number;
}

int CTrimPartsProtection::GetLockedParts(CZoTrimPartsList& out, int number) const
{
    out.RemoveAll();
    const CZoTrimDatabase* db = GetTrimDatabase();
    if (!db)
        return 0;
    const CZoTrimPartsList& parts = db->GetTrimPartsList();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const CZoTrimPart* part = parts.GetTrimPart(i);
        if (part && part->IsLocked() && (number == 0 || part->GetLockNum() == number))
            out.AddPart(part->GetPartNo(), part->GetPartName());
    }
    return out.GetCount();
}

int CTrimPartsProtection::GetUnlockedParts(CZoTrimPartsList& out) const
{
    out.RemoveAll();
    const CZoTrimDatabase* db = GetTrimDatabase();
    if (!db)
        return 0;
    const CZoTrimPartsList& parts = db->GetTrimPartsList();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const CZoTrimPart* part = parts.GetTrimPart(i);
        // The lock number on the part decides, not the list of locks held here.
        if (part && !part->IsLocked())
            out.AddPart(part->GetPartNo(), part->GetPartName());
    }
    return out.GetCount();
}

void CTrimPartsProtection::Unlock(int position)
{
    CZoTrimDatabase* db = GetTrimDatabase();
    if (!db || position < 0 || position >= GetLockCount())
        return;
    // Same order as for panels: take the number, release the parts that carry it, then drop the
    // entry.
    const int number = GetLockNumber(position);
    CZoTrimPartsList& parts = db->GetTrimPartsList();
    for (int i = 0; i < parts.GetCount(); ++i)
        if (CZoTrimPart* part = parts.GetTrimPart(i); part && part->GetLockNum() == number)
            part->Unlock();
    RemoveEntry(position);
}
