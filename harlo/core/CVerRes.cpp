/*
 * Keeps a process-wide table of version blocks by file path and compares a program's build number
 * with the one a replaceable downloader reports. A block must be registered before Load can find
 * it, and Load must succeed before the version texts are more than empty. The table is used only
 * with g_mutex held. CheckLatestVersion joins the two halves: it fetches a line, loads the
 * program's block and compares the builds.
 */
#include "core/CVerRes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

std::mutex g_mutex;
QHash<QString, HarloVersionBlock>& Modules()
{
    // Built on first use, so a registration made while other globals are still being set up finds
    // a ready table.
    static QHash<QString, HarloVersionBlock> modules;
    return modules;
}
HarloVersionDownloader g_downloader;

QString ModuleKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path then
    // serves as key, so such a module can still be registered.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

HarloVersionBlock HarloVersionBlock::Make(int major, int minor, int release, int build, const QString& description,
                                          const QString& copyright)
{
    HarloVersionBlock b;
    // Each number keeps its low 16 bits: 3 and 2 pack to 0x00030002, while 70000 would come back
    // as 4464.
    b.fileVersionMS = (uint32_t(major & 0xFFFF) << 16) | uint32_t(minor & 0xFFFF);
    b.fileVersionLS = (uint32_t(release & 0xFFFF) << 16) | uint32_t(build & 0xFFFF);
    b.description = description;
    b.copyright = copyright;
    return b;
}

CVerRes::~CVerRes() = default;

bool CVerRes::Load(const QString& path)
{
    m_block.reset();
    std::lock_guard lock(g_mutex);
    auto it = Modules().constFind(ModuleKey(path));
    if (it == Modules().constEnd())
        return false;
    // A copy, so unregistering the module later does not change this object.
    m_block = std::make_unique<HarloVersionBlock>(*it);
    return true;
}

QString CVerRes::GetFileVersionText() const
{
    if (!m_block)
        return {};
    return QString::asprintf("%d.%d.%d build(%d)", int(m_block->fileVersionMS >> 16), int(m_block->fileVersionMS & 0xFFFF),
                             int(m_block->fileVersionLS >> 16), int(m_block->fileVersionLS & 0xFFFF));
}

QString CVerRes::GetBuildKey() const
{
    if (!m_block)
        return {};
    // Version 3.2.1 build 7 gives 321B7; GetBuildNumber reads back the part after the B.
    return QString::asprintf("%d%d%dB%d", int(m_block->fileVersionMS >> 16), int(m_block->fileVersionMS & 0xFFFF),
                             int(m_block->fileVersionLS >> 16), int(m_block->fileVersionLS & 0xFFFF));
}

QString CVerRes::GetFileDescription() const
{
    return m_block ? m_block->description : QString();
}

QString CVerRes::GetLegalCopyright() const
{
    return m_block ? m_block->copyright : QString();
}

void CVerRes::RegisterModule(const QString& path, const HarloVersionBlock& block)
{
    std::lock_guard lock(g_mutex);
    Modules().insert(ModuleKey(path), block);
}

void CVerRes::UnregisterModule(const QString& path)
{
    std::lock_guard lock(g_mutex);
    Modules().remove(ModuleKey(path));
}

int GetBuildNumber(const QString& key)
{
    const qsizetype b = key.indexOf(u'B');
    const QString digits = b >= 0 ? key.mid(b + 1) : key;
    // Leading digits after optional blanks, as a C reader of an integer takes them.
    const QString trimmed = digits.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128)
        ++end;
    bool ok = false;
    // No digits, a lone sign or a number too large for int fails here and counts as 0.
    const int v = trimmed.left(end).toInt(&ok);
    return ok ? v : 0;
}

HarloVersionDownloader SetVersionDownloader(HarloVersionDownloader downloader)
{
    HarloVersionDownloader old = std::move(g_downloader);
    g_downloader = std::move(downloader);
    return old;
}

QString MakeVersionQuery(const QString& objectPath, int seconds, const QString& mode)
{
    return QStringLiteral("%1?%2&%3").arg(objectPath).arg(seconds).arg(mode);
}

int CompareWithLatestVersion(const QString& ownKey, bool downloaded, const QString& line)
{
    if (!downloaded || line.isEmpty())
        return -1;
    // Only the builds count: 321B7 against 321B9 compares 7 with 9 and gives 1, a newer build; -1
    // above means no answer.
    return GetBuildNumber(ownKey) < GetBuildNumber(line) ? 1 : 0;
}

int CheckLatestVersion(const QString& host, const QString& objectPath, const QString& mode,
                       const QString& programFile)
{
    QString line;
    const bool downloaded = g_downloader && g_downloader(host, objectPath, mode, line);
    CVerRes res;
    res.Load(programFile); // an unreadable version compares as build 0
    return CompareWithLatestVersion(res.GetBuildKey(), downloaded, line);
}
