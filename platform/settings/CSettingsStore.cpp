/*
 * Keeps typed values in one INI file and finds each by key path plus value name. A store turns its
 * key path into a QSettings group once, at construction. Reads then fetch a variant through
 * ValueKey and check its text before converting, while writes pass through Store, which syncs to
 * disk before it reports success. The root folder is process-wide state behind a mutex and is
 * consulted when a store is made, so SetRootPath has to run before the stores it should affect.
 */
#include "settings/CSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <mutex>

const QString CSettingsStore::kMakerKey = QStringLiteral("Software\\Vornhal Works");
const QString CSettingsStore::kLanguage = QStringLiteral("Language");
const QString CSettingsStore::kAutoCheckLastVer = QStringLiteral("AutoCheckLastVer");

namespace {

std::mutex& RootMutex()
{
    // A function-local static is built on first call, so its use does not depend on the order in
    // which static objects of different files are initialised.
    static std::mutex m;
    return m;
}

QString& RootOverride()
{
    static QString root;
    return root;
}

} // namespace

QString CSettingsStore::ProgramKey(const QString& registryKey, const QString& appName)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside registryKey stays as
    // it is.
    return QStringLiteral("Software\\%1\\%2\\Settings").arg(registryKey, appName);
}

QString CSettingsStore::RootPath()
{
    {
        // The lock covers both the test and the copy that is returned. The mutex is not recursive,
        // so neither RootPath nor FilePath may be called while it is held.
        std::lock_guard lock(RootMutex());
        if (!RootOverride().isEmpty())
            return RootOverride();
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Vornhal Works");
}

void CSettingsStore::SetRootPath(const QString& dir)
{
    std::lock_guard lock(RootMutex());
    RootOverride() = dir;
}

QString CSettingsStore::FilePath()
{
    return RootPath() + QStringLiteral("/registry.ini");
}

CSettingsStore::CSettingsStore(const QString& keyPath)
    : m_keyPath(keyPath)
{
    // Registry paths use backslashes; QSettings groups use slashes.
    QString group = keyPath;
    // QSettings would treat outer slashes as part of a different path, so they are trimmed:
    // "\Software\A\" becomes "Software/A".
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    m_group = group;
    // The file path is fixed here; a later SetRootPath does not move this store.
    m_settings = std::make_unique<QSettings>(FilePath(), QSettings::IniFormat);
}

CSettingsStore::~CSettingsStore() = default;

bool CSettingsStore::IsOpen() const
{
    if (m_settings->status() != QSettings::NoError)
        return false;
    const QFileInfo file(m_settings->fileName());
    if (file.exists())
        return file.isReadable() && m_settings->isWritable();
    // Not written yet: usable when its folder exists or can be made.
    return QDir().mkpath(file.absolutePath()) && QFileInfo(file.absolutePath()).isWritable();
}

QString CSettingsStore::ValueKey(const QString& name) const
{
    return m_group.isEmpty() ? name : m_group + QLatin1Char('/') + name;
}

bool CSettingsStore::Contains(const QString& name) const
{
    return m_settings->contains(ValueKey(name));
}

QString CSettingsStore::ReadString(const QString& name, const QString& def) const
{
    const QVariant v = m_settings->value(ValueKey(name));
    if (!v.isValid())
        return def;
    if (v.typeId() == QMetaType::QStringList) // a text with commas reads back as a list
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int CSettingsStore::ReadInt(const QString& name, int def) const
{
    const QVariant v = m_settings->value(ValueKey(name));
    // QSettings splits an unquoted "0,5" into the list {"0", "5"}, which counts as no number.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return def;
    bool ok = false;
    // QString::toLongLong reads the C locale's digits whatever the user's locale is.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    // The range is checked before narrowing: 99999999999 fits qlonglong but not int, so it gives
    // def.
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return def;
    return int(n);
}

double CSettingsStore::ReadDouble(const QString& name, double def) const
{
    const QVariant v = m_settings->value(ValueKey(name));
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return def;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : def;
}

QStringList CSettingsStore::ReadStringList(const QString& name, const QStringList& def) const
{
    const QString key = ValueKey(name);
    // An empty list and an absent value both read back as an invalid variant, so presence is asked
    // first and def is kept for absence.
    if (!m_settings->contains(key))
        return def;
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return {}; // an empty list is stored as an empty value
    return v.toStringList();
}

bool CSettingsStore::Store(const QString& name, const QVariant& value)
{
    // Checked before setValue, which would otherwise leave the refused value in memory for later
    // reads to find.
    if (!m_settings->isWritable())
        return false;
    m_settings->setValue(ValueKey(name), value);
    // setValue only changes memory; the status says something about the file once sync has run.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool CSettingsStore::WriteString(const QString& name, const QString& value)
{
    return Store(name, value);
}

bool CSettingsStore::WriteInt(const QString& name, int value)
{
    return Store(name, QString::number(value));
}

bool CSettingsStore::WriteDouble(const QString& name, double value)
{
    if (!std::isfinite(value))
        return false;
    // Seventeen significant digits identify any double: 0.1 is stored as 0.10000000000000001 and
    // reads back equal.
    return Store(name, QString::number(value, 'g', 17));
}

bool CSettingsStore::WriteStringList(const QString& name, const QStringList& value)
{
    return Store(name, value);
}

bool CSettingsStore::Remove(const QString& name)
{
    if (!m_settings->isWritable())
        return false;
    // QSettings also removes whatever lies below this key. Removing an absent name is no error.
    m_settings->remove(ValueKey(name));
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

// --- shared values ----------------------------------------------------------------------------

int GetLanguageOption()
{
    // The store lives for this one call, so it follows the current root folder.
    return CSettingsStore(CSettingsStore::kMakerKey)
        .ReadInt(CSettingsStore::kLanguage, CSettingsStore::kDefaultLanguage);
}

void SetLanguageOption(int lang)
{
    CSettingsStore(CSettingsStore::kMakerKey).WriteInt(CSettingsStore::kLanguage, lang);
}

int GetAutoCheckLastVer()
{
    return CSettingsStore(CSettingsStore::kMakerKey)
        .ReadInt(CSettingsStore::kAutoCheckLastVer, CSettingsStore::kDefaultAutoCheckLastVer);
}

void SetAutoCheckLastVer(int flag)
{
    CSettingsStore(CSettingsStore::kMakerKey).WriteInt(CSettingsStore::kAutoCheckLastVer, flag);
}
