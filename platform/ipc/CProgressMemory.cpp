/*
 * Publishes progress as a short text in a named shared-memory object and lets other processes read
 * it by pid. Create sizes, maps and resets the object; AddRange, AddRangeAndStep and Step all pass
 * through Change, which rewrites the text using the pure functions Parse, Accumulate and Format.
 * Read opens another process's object only for the length of one call. Access to the text goes
 * through the process-wide named lock, which is not recursive, so code inside it must not call
 * another method that takes it.
 */
#include "ipc/CProgressMemory.h"

#include "ipc/CNamedMutex.h"

#include <QDir>
#include <QList>

#include <charconv>
#include <climits>
#include <cstring>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Adds in 64 bits, where two ints cannot overflow, then clamps: INT_MAX plus 1 stays INT_MAX.
int SaturatingAdd(int a, int b)
{
    const long long sum = (long long)a + (long long)b;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return int(sum);
}

QByteArray TextOfView(const char* view)
{
    // The length is bounded by the mapping, so a text without a terminating zero does not run past
    // the view.
    return QByteArray(view, int(::strnlen(view, CProgressMemory::kSize)));
}

bool ProcessEnded(qint64 pid)
{
    // EPERM: the process exists but is another user's.
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

/// Where the system lists its shared memory names (without their leading "/").
const char kShmFolder[] = "/dev/shm";

} // namespace

QByteArray CProgressMemory::SegmentName(qint64 pid)
{
    return "/Revo_SHARED_MEMOR_" + QByteArray::number(pid);
}

CProgressMemory::CProgressMemory() = default;

CProgressMemory::~CProgressMemory()
{
    Destroy();
}

bool CProgressMemory::Create(qint64 pid)
{
    // Gives up any memory this object already holds, because the fields below are about to be
    // overwritten.
    Destroy();
    RemoveStale();
    m_pid = pid > 0 ? pid : qint64(::getpid());
    // Set before the object is opened, so that Destroy can remove the name even when a later step
    // here fails.
    m_name = SegmentName(m_pid);
    m_fd = shm_open(m_name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    // A new object has size 0 and must be given its size before the view is used. An existing one
    // of this size keeps its old text until the reset below.
    if (::ftruncate(m_fd, kSize) != 0)
        return false;
    void* view = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED)
        return false;
    m_view = static_cast<char*>(view);
    return WriteText("0,0,0");
}

void CProgressMemory::CloseHandle()
{
    // A mapping does not depend on its descriptor, so m_view stays usable after this. The -1 makes
    // a second call harmless.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void CProgressMemory::Destroy()
{
    CloseHandle();
    if (m_view) {
        ::munmap(m_view, kSize);
        m_view = nullptr;
    }
    if (!m_name.isEmpty()) {
        // Only the name goes away: a process that still has the object mapped keeps its view.
        // Clearing m_name makes a repeated Destroy do nothing.
        shm_unlink(m_name.constData());
        m_name.clear();
    }
}

QByteArray CProgressMemory::ReadText() const
{
    if (!m_view)
        return {};
    CNamedMutexLocker lock(CNamedMutex::ProgressMutex());
    return TextOfView(m_view);
}

bool CProgressMemory::WriteText(const QByteArray& text)
{
    if (!m_view)
        return false;
    CNamedMutexLocker lock(CNamedMutex::ProgressMutex());
    // At most 1023 bytes are copied, leaving the last one for the terminating zero.
    const size_t n = std::min<size_t>(size_t(text.size()), kSize - 1);
    std::memcpy(m_view, text.constData(), n);
    m_view[n] = '\0';
    return true;
}

bool CProgressMemory::Change(int low, int high, int step)
{
    if (!m_view)
        return false;
    // One lock for read and write, so that two writers cannot lose each other's steps.
    CNamedMutexLocker lock(CNamedMutex::ProgressMutex());
    // Works on the view directly, since ReadText and WriteText would each take the lock that is
    // already held here. A text that does not parse is left as it stands.
    const auto next = Accumulate(TextOfView(m_view), low, high, step);
    if (!next)
        return false;
    const size_t n = std::min<size_t>(size_t(next->size()), kSize - 1);
    std::memcpy(m_view, next->constData(), n);
    m_view[n] = '\0';
    return true;
}

bool CProgressMemory::AddRange(int low, int high)
{
    return Change(low, high, 0);
}

bool CProgressMemory::AddRangeAndStep(int low, int high, int step)
{
    return Change(low, high, step);
}

bool CProgressMemory::Step()
{
    // Turns "0,100,4" into "0,100,5".
    return Change(0, 0, 1);
}

int CProgressMemory::RemoveStale()
{
    // Taken from SegmentName so that the scan follows the same naming: the "0" and the leading
    // slash are cut off, as folder entries have no slash.
    const QByteArray prefix = SegmentName(0).chopped(1).mid(1); // "Revo_SHARED_MEMOR_"
    int removed = 0;
    const QStringList names = QDir(QString::fromLatin1(kShmFolder)).entryList(QDir::Files | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(QString::fromLatin1(prefix)))
            continue;
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
        // The number must give back exactly the same name. "007" parses as 7, whose name ends in
        // "7", so that entry is skipped as not ours.
        if (!ok || pid <= 0 || SegmentName(pid) != "/" + name.toLatin1())
            continue;
        if (ProcessEnded(pid) && shm_unlink(SegmentName(pid).constData()) == 0)
            ++removed;
    }
    return removed;
}

bool CProgressMemory::Read(qint64 pid, Values* out, QString* error)
{
    const QByteArray name = SegmentName(pid);
    if (ProcessEnded(pid)) {
        // Its writer is gone: whatever the memory says will never change again.
        shm_unlink(name.constData());
        if (error)
            *error = QStringLiteral("Process %1 has ended; its progress memory %2 was removed.")
                         .arg(pid)
                         .arg(QString::fromLatin1(name));
        return false;
    }
    const int fd = shm_open(name.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Process %1 has no progress memory (%2).")
                         .arg(pid)
                         .arg(QString::fromLatin1(name));
        return false;
    }
    struct stat st {};
    void* view = MAP_FAILED;
    // The size is checked first because touching a mapping beyond the end of its object raises
    // SIGBUS. A reader can arrive between shm_open and ftruncate in Create, when the size is still
    // 0.
    if (::fstat(fd, &st) == 0 && st.st_size >= kSize)
        view = ::mmap(nullptr, kSize, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        if (error)
            *error = QStringLiteral("The progress memory %1 cannot be read.")
                         .arg(QString::fromLatin1(name));
        return false;
    }
    QByteArray text;
    {
        // The lock covers just the copy; parsing and building messages happen after it is
        // released, so writers wait as little as possible.
        CNamedMutexLocker lock(CNamedMutex::ProgressMutex());
        text = TextOfView(static_cast<const char*>(view));
    }
    ::munmap(view, kSize);
    const auto values = Parse(text);
    if (!values) {
        if (error)
            *error = QStringLiteral("The progress memory %1 holds \"%2\", not three numbers.")
                         .arg(QString::fromLatin1(name), QString::fromLatin1(text));
        return false;
    }
    if (out)
        *out = *values;
    return true;
}

std::optional<CProgressMemory::Values> CProgressMemory::Parse(const QByteArray& text)
{
    const QList<QByteArray> fields = text.split(',');
    // Fields after the third are ignored: "1,2,3,4" parses as 1, 2, 3, and Accumulate then writes
    // back three fields.
    if (fields.size() < 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QByteArray f = fields[i].trimmed();
        const char* end = f.constData() + f.size();
        const auto [ptr, ec] = std::from_chars(f.constData(), end, numbers[i]);
        // Spaces around a number are allowed, but an empty field, trailing characters such as
        // "12x" or a value beyond int reject the whole text.
        if (ec != std::errc() || ptr != end || f.isEmpty())
            return std::nullopt;
    }
    return Values{numbers[0], numbers[1], numbers[2]};
}

QByteArray CProgressMemory::Format(const Values& v)
{
    return QByteArray::number(v.low) + ',' + QByteArray::number(v.high) + ','
        + QByteArray::number(v.position);
}

std::optional<QByteArray> CProgressMemory::Accumulate(const QByteArray& text, int low, int high,
                                                      int step)
{
    auto v = Parse(text);
    if (!v)
        return std::nullopt;
    // Adding (0, 50, 1) to "0,100,4" gives "0,150,5".
    v->low = SaturatingAdd(v->low, low);
    v->high = SaturatingAdd(v->high, high);
    v->position = SaturatingAdd(v->position, step);
    return Format(*v);
}
