/*
 * Keeps a bounded list of document paths in memory and mirrors it in the settings store, one
 * numbered value per entry. ReadList replaces the memory copy with the stored one; Add and Remove
 * change the memory copy and then write the whole list back, leaving the write's result
 * unreported. ReadList therefore has to run before the first change, or that write replaces the
 * stored entries.
 */
#include "framework/CRecentFileList.h"

#include "settings/CSettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString ValueName(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}
} // namespace

CRecentFileList::CRecentFileList(const QString& registryKey, const QString& appName, int size)
    : m_keyPath(QStringLiteral("Software\\%1\\%2\\%3").arg(registryKey, appName, kSection)),
      m_size(size < 1 ? 1 : size)
{
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    CSettingsStore store(m_keyPath);
    for (int i = 0; i < m_size; ++i) {
        // An empty or repeated value does not end the loop, so later entries move up: with File1
        // and File3 stored but no File2, they become entries 0 and 1.
        const QString path = store.ReadString(ValueName(i));
        if (!path.isEmpty() && !m_files.contains(path))
            m_files << path;
    }
}

bool CRecentFileList::WriteList() const
{
    CSettingsStore store(m_keyPath);
    bool ok = true;
    // Slots past the end are removed, so a shortened list leaves no stale value behind. The old
    // result stands last in the condition, so one failed write does not stop the others.
    for (int i = 0; i < m_size; ++i)
        ok = (i < m_files.size() ? store.WriteString(ValueName(i), m_files[i]) : store.Remove(ValueName(i))) && ok;
    return ok;
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_files.removeAll(absolute);
    m_files.prepend(absolute);
    while (m_files.size() > m_size)
        m_files.removeLast();
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    WriteList();
}

QString CRecentFileList::GetMenuText(int index) const
{
    const QString path = GetFile(index);
    if (path.isEmpty())
        return QString();
    // Two documents of one name would look alike: such entries also show their folder, or their
    // whole path when the folders' names match as well.
    const QFileInfo info(path);
    // The asked entry counts itself, so only a result above 1 means that another entry matches.
    const auto countLike = [this](auto key) {
        int n = 0;
        for (const QString& file : m_files)
            n += key(QFileInfo(file)) ? 1 : 0;
        return n;
    };
    const QString folderAndName = info.dir().dirName() + QLatin1Char('/') + info.fileName();
    QString name = info.fileName();
    if (countLike([&](const QFileInfo& f) { return f.fileName() == info.fileName(); }) > 1) {
        name = countLike([&](const QFileInfo& f) { return f.dir().dirName() + QLatin1Char('/') + f.fileName() == folderAndName; }) > 1
                   ? QDir::toNativeSeparators(path)
                   : QDir::toNativeSeparators(folderAndName);
    }
    // A '&' in the file name is doubled, so that it shows and does not make a mnemonic.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number goes in before the name, so a percent sign followed by digits in a file name is
    // not taken for a place marker.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}
