// User locks on parts of a model project: lock numbers with their passwords (kept as salted
// hashes). The panel and trim-part protections differ only in what they guard.
#pragma once

#include "archive/CObject.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CHSEAProject;

class CModelProtection : public CObject {
    DECLARE_SERIAL(CModelProtection)
public:
    static constexpr uint16_t kSchema = 1;

    struct Lock {
        int32_t number = 0;
        QByteArray salt;
        QByteArray hash; ///< SHA-256 of salt + UTF-8 password
        bool operator==(const Lock&) const = default;
    };

    explicit CModelProtection(CHSEAProject* project = nullptr) : m_project(project) {}

    /// Copies lock numbers and passwords.
    void Copy(const CModelProtection& other) { m_locks = other.m_locks; }
    /// True when at least one lock is held.
    bool IsLocked() const { return !m_locks.empty(); }
    /// Binds to the owning project (after loading).
    void Bind(CHSEAProject* project) { m_project = project; }
    CHSEAProject* GetProject() const { return m_project; }

    /// Sets (or replaces) a lock with its password.
    void SetLock(int number, const QString& password);
    bool RemoveLock(int number);
    bool HasLock(int number) const;
    /// True when the password opens the lock.
    bool CheckPassword(int number, const QString& password) const;
    const std::vector<Lock>& GetLocks() const { return m_locks; }

    void Serialize(CArchive& ar) override;

private:
    CHSEAProject* m_project;
    std::vector<Lock> m_locks;
};

class CPanelProtection : public CModelProtection {
    DECLARE_SERIAL(CPanelProtection)
public:
    explicit CPanelProtection(CHSEAProject* project = nullptr) : CModelProtection(project) {}
};

class CTrimPartsProtection : public CModelProtection {
    DECLARE_SERIAL(CTrimPartsProtection)
public:
    explicit CTrimPartsProtection(CHSEAProject* project = nullptr) : CModelProtection(project) {}
};
