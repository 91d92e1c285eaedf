/*
 * Keeps a process-wide map from program file paths to version blocks, and converts between version
 * numbers and their texts. RegisterModule fills the map and Load copies the matching block into
 * the object; the text getters then work on that copy without taking the lock. A block must be
 * registered before Load can find it, and a later registration or removal shows in an object only
 * after its next Load.
 */
#include "framework/CVerRes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <mutex>

namespace {

// Guards the map behind Modules, which does not lock by itself: callers take this mutex first and
// hold it while they use the map or an iterator into it.
std::mutex g_mutex;
QHash<QString, ProgramVersionBlock>& Modules()
{
    // Built on the first call, so a registration made during static initialisation already finds a
    // usable map.
    static QHash<QString, ProgramVersionBlock> modules;
    return modules;
}

QString ModuleKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, hence the cleaned absolute path
    // instead. A symbolic link and its target share one key.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString FourWords(const char* format, uint32_t ms, uint32_t ls)
{
    return QString::asprintf(format, int(ms >> 16), int(ms & 0xFFFF), int(ls >> 16), int(ls & 0xFFFF));
}

int LeadingInt(const QString& text)
{
    // Like the C library's reading of a number: leading digits count, the rest is ignored.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && t[end].unicode() >= u'0' && t[end].unicode() <= u'9')
        ++end;
    bool ok = false;
    const int v = t.left(end).toInt(&ok);
    // "12abc" gives 12; a lone sign, no digits at all or a number beyond int give 0.
    return ok ? v : 0;
}

} // namespace

ProgramVersionBlock ProgramVersionBlock::Make(int major, int minor, int release, int build,
                                              const QString& description, const QString& copyright)
{
    ProgramVersionBlock b;
    // Each number keeps only its low 16 bits: 7 and 3 pack to 0x00070003, while 65537 would be
    // stored as 1.
    b.fileVersionMS = (uint32_t(major & 0xFFFF) << 16) | uint32_t(minor & 0xFFFF);
    b.fileVersionLS = (uint32_t(release & 0xFFFF) << 16) | uint32_t(build & 0xFFFF);
    b.productVersionMS = b.fileVersionMS;
    b.productVersionLS = b.fileVersionLS;
    b.description = description;
    b.copyright = copyright;
    return b;
}

CVerRes::~CVerRes() = default;

bool CVerRes::Load(const QString& path)
{
    // Dropped before any check, so a failed Load leaves the object empty and not with the block of
    // an earlier path.
    m_block.reset();
    if (path.isEmpty())
        return false;
    std::lock_guard lock(g_mutex);
    auto it = Modules().constFind(ModuleKey(path));
    if (it == Modules().constEnd())
        return false;
    m_block = std::make_unique<ProgramVersionBlock>(*it);
    return true;
}

QString CVerRes::GetFileVersionText() const
{
    return m_block ? FourWords("%d.%d.%d build(%d)", m_block->fileVersionMS, m_block->fileVersionLS) : QString();
}

QString CVerRes::GetBuildKey() const
{
    return m_block ? FourWords("%d%d%dB%d", m_block->fileVersionMS, m_block->fileVersionLS) : QString();
}

QString CVerRes::GetProductVersionText() const
{
    if (!m_block)
        return {};
    return QString::asprintf("%d.%d.%d", int(m_block->productVersionMS >> 16), int(m_block->productVersionMS & 0xFFFF),
                             int(m_block->productVersionLS >> 16));
}

QString CVerRes::GetFileDescription() const
{
    return m_block ? m_block->description : QString();
}

QString CVerRes::GetLegalCopyright() const
{
    return m_block ? m_block->copyright : QString();
}

void CVerRes::RegisterModule(const QString& path, const ProgramVersionBlock& block)
{
    std::lock_guard lock(g_mutex);
    Modules().insert(ModuleKey(path), block);
}

void CVerRes::UnregisterModule(const QString& path)
{
    std::lock_guard lock(g_mutex);
    Modules().remove(ModuleKey(path));
}

void ParseVersionString(const QString& text, int& major, int& minor, int& release, int& build)
{
    major = minor = release = build = 0;
    QString first = text;
    QString buildPart;
    const qsizetype at = text.indexOf(QLatin1String(" build("));
    if (at >= 0) {
        first = text.left(at);
        // The marker is 7 characters long: "5.2.1 build(34)" splits into "5.2.1" and "34)", and
        // the closing parenthesis is then cut off.
        buildPart = text.mid(at + 7);
        while (buildPart.endsWith(u')'))
            buildPart.chop(1);
    }
    const QStringList parts = first.trimmed().split(u'.');
    int* numbers[3] = {&major, &minor, &release};
    // Missing parts keep the 0 set above, and a fourth or later part is ignored.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        *numbers[i] = LeadingInt(parts[i]);
    build = LeadingInt(buildPart);
}

int ParseBuildNumber(const QString& text)
{
    int major, minor, release, build;
    ParseVersionString(text, major, minor, release, build);
    return build;
}

int GetBuildNumber(const QString& key)
{
    // "521B34" gives 34; without a B the key is read from its start.
    const qsizetype b = key.indexOf(u'B');
    return LeadingInt(b >= 0 ? key.mid(b + 1) : key);
}
