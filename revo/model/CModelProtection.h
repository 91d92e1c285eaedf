// User locks on parts of a model project: numbered locks, each with its own password. A locked
// panel (trim set) or trim part carries its lock number in the trim database; these objects keep
// the numbers and the password records. A password is never stored as typed: each lock keeps a
// salted slow hash record. Files that held the password itself are read as they are and their
// entries converted only when the list is next stored (ConvertLegacyPasswords): hashing costs a
// fraction of a second per entry, which neither a file that is refused later nor the opening of a
// document with hundreds of locks may cost.
#pragma once

#include "archive/CObject.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CHSEAProject;
class CZoSubsystemTable;
class CZoTrimDatabase;
class CZoTrimPartsList;

class CModelProtection : public CObject {
    DECLARE_SERIAL(CModelProtection)
public:
    static constexpr uint16_t kSchema = 1;
    /// More locks than this in one list cannot be a real model: such a list is refused.
    static constexpr int kMaxLocks = 1000;

    explicit CModelProtection(CHSEAProject* project = nullptr) : m_project(project) {}

    /// Replaces the locks by copies of the other's.
    void Copy(const CModelProtection& other);
    /// Sets the owner; the owner's trim database (null without one).
    CZoTrimDatabase* Attach(CHSEAProject* project);
    CHSEAProject* GetProject() const { return m_project; }
    /// The trim database of the owner's analytical data, looked up on every call so that a
    /// replaced data set is never used.
    CZoTrimDatabase* GetTrimDatabase() const;

    /// True when the owner has a trim database and at least one lock is recorded.
    bool IsLocked() const;
    int GetLockCount() const { return int(m_numbers.size()); }
    int GetLockNumber(int position) const;
    /// Largest recorded lock number, 0 when none.
    int GetMaxLockNumber() const;
    /// Position of the lock number, -1 when absent.
    int IndexOfLock(int number) const;
    bool HasLock(int number) const { return IndexOfLock(number) >= 0; }
    /// Replaces the password of a recorded lock, else appends the pair; the position.
    int SetLock(int number, const QString& password);
    /// True when the typed password opens the lock of that number (compared by hash).
    bool CheckPassword(int number, const QString& typed) const;
    /// True when the typed password opens the lock at that position.
    bool CheckPasswordAt(int position, const QString& typed) const;
    /// The stored record of the lock at that position (never the password itself).
    QString GetPasswordRecord(int position) const;
    /// Removes the entry at the position (nothing outside the list).
    virtual void Unlock(int position);

    /// Entries read from a file of the old form: the password as typed, not yet a record.
    int CountLegacyPasswords() const;
    /// Replaces every such entry by its record; the number converted. Entries with the same typed
    /// password share one record, so the work grows with the passwords, not the locks; `records`
    /// (typed password to record) may be shared between lists.
    int ConvertLegacyPasswords(QHash<QString, QString>* records = nullptr);

    void Serialize(CArchive& ar) override;

protected:
    /// Appends a new lock (largest number plus 1) with a password record; its number.
    int AddNewLock(const QString& record);
    /// SetLock with a ready record (CLockPassword::MakeRecord).
    int SetLockRecord(int number, const QString& record);
    void RemoveEntry(int position);

private:
    CHSEAProject* m_project;
    std::vector<int32_t> m_numbers;
    QStringList m_passwords; ///< password records, entry i belongs to m_numbers[i]
};

/// Locks on panels: the trim sets of the model's shells.
class CPanelProtection : public CModelProtection {
    DECLARE_SERIAL(CPanelProtection)
public:
    explicit CPanelProtection(CHSEAProject* project = nullptr) : CModelProtection(project) {}

    /// A new lock over every unlocked trim set named in `names` (every unlocked set when null);
    /// the lock is recorded even when no set takes it. Its number; 0 without trim database.
    int LockPanels(const QString& password, const CZoSubsystemTable* names);
    /// The same with a ready password record, so that one password locking many models is
    /// hashed once.
    int LockPanelsByRecord(const QString& record, const CZoSubsystemTable* names);
    /// Fills `out` with the locked trim sets of that lock (any lock when 0), in database order;
    /// the count.
    int GetLockedPanels(CZoSubsystemTable& out, int number) const;
    /// Fills `out` with the model's shells that no lock holds, in shell-list order; the count.
    int GetUnlockedPanels(CZoSubsystemTable& out) const;
    /// Unlocks the trim sets of the lock at that position, then removes it (nothing without
    /// trim database).
    void Unlock(int position) override;
};

/// Locks on the parts of the trim database's parts list.
class CTrimPartsProtection : public CModelProtection {
    DECLARE_SERIAL(CTrimPartsProtection)
public:
    explicit CTrimPartsProtection(CHSEAProject* project = nullptr) : CModelProtection(project) {}

    /// A new lock over every unlocked part whose number is in `partNumbers`; its number, 0
    /// without trim database.
    int LockParts(const QString& password, const QStringList& partNumbers);
    /// Fills `out` with (number, name) of the locked parts of that lock (any lock when 0).
    int GetLockedParts(CZoTrimPartsList& out, int number) const;
    /// Fills `out` with (number, name) of every unlocked part.
    int GetUnlockedParts(CZoTrimPartsList& out) const;
    void Unlock(int position) override;
};
