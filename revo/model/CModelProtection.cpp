#include "CModelProtection.h"

#include "archive/CArchive.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

IMPLEMENT_SERIAL(CModelProtection, CObject)
IMPLEMENT_SERIAL(CPanelProtection, CModelProtection)
IMPLEMENT_SERIAL(CTrimPartsProtection, CModelProtection)

namespace {
QByteArray HashPassword(const QByteArray& salt, const QString& password)
{
    return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
}
} // namespace

void CModelProtection::SetLock(int number, const QString& password)
{
    Lock lock;
    lock.number = number;
    lock.salt.resize(16);
    for (char& c : lock.salt)
        c = char(QRandomGenerator::system()->bounded(256));
    lock.hash = HashPassword(lock.salt, password);
    auto it = std::find_if(m_locks.begin(), m_locks.end(), [number](const Lock& l) { return l.number == number; });
    if (it != m_locks.end())
        *it = lock;
    else
        m_locks.push_back(lock);
}

bool CModelProtection::RemoveLock(int number)
{
    auto it = std::find_if(m_locks.begin(), m_locks.end(), [number](const Lock& l) { return l.number == number; });
    if (it == m_locks.end())
        return false;
    m_locks.erase(it);
    return true;
}

bool CModelProtection::HasLock(int number) const
{
    return std::any_of(m_locks.begin(), m_locks.end(), [number](const Lock& l) { return l.number == number; });
}

bool CModelProtection::CheckPassword(int number, const QString& password) const
{
    for (const Lock& l : m_locks)
        if (l.number == number)
            return HashPassword(l.salt, password) == l.hash;
    return false;
}

void CModelProtection::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar.WriteCount(m_locks.size());
        for (const Lock& l : m_locks) {
            ar << l.number << uint32_t(l.salt.size());
            ar.WriteBytes(l.salt.constData(), size_t(l.salt.size()));
            ar << uint32_t(l.hash.size());
            ar.WriteBytes(l.hash.constData(), size_t(l.hash.size()));
        }
        return;
    }
    ar.ReadSchema(kSchema, "CModelProtection");
    // A lock takes its number and two lengths at least.
    const uint64_t count = ar.ReadCount(12);
    std::vector<Lock> locks;
    auto readBytes = [&ar](QByteArray& out) {
        uint32_t size = 0;
        ar >> size;
        if (size > ar.Remaining() || size > 1024)
            ar.Fail(QStringLiteral("a lock's password field of %1 bytes").arg(size));
        out.resize(int(size));
        ar.ReadBytes(out.data(), size);
    };
    for (uint64_t i = 0; i < count; ++i) {
        Lock l;
        ar >> l.number;
        readBytes(l.salt);
        readBytes(l.hash);
        locks.push_back(std::move(l));
    }
    m_locks = std::move(locks);
}
