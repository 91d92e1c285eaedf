#include "framework/CZoMainThreadWatch.h"

#include "framework/CZoModalLoop.h"
#include "framework/CZoUserInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaEnum>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

// The sanitizers' symbolizer, there in the sanitizer build only: frames with file and line.
extern "C" __attribute__((weak)) void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out, size_t size);

namespace main_thread_watch {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEA_WATCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SEA_WATCH_SANITIZED 1
#endif

// The sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer at -O1) does the same
// main-thread work slower than the release build (-O2): measured on the kinds of work the stalls
// were made of, 3 times overall, 4 to 6 times for text and allocation (a file written or read,
// a scene's nodes), 2 to 2.5 for a name index and band arithmetic; Qt's own code is not
// sanitized. The stalls are mostly allocation-heavy steps: the measured upper end is taken.
#ifdef SEA_WATCH_SANITIZED
constexpr double kBuildPace = 6.0;
#else
constexpr double kBuildPace = 1.0;
#endif
constexpr double kMostBound = 2.0;
constexpr size_t kKept = 10;    ///< the longest gaps kept, over the bound and in all
constexpr int kFrames = 48;     ///< frames sampled of the main thread
constexpr int kSkipFrames = 2;  ///< the signal handler and the kernel's return into the thread
constexpr int kShownFrames = 24;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The event the main thread delivered last (it may still be in its handler), written at each
// event: its number, type and receiver's class (static text).
std::atomic<quint64> g_eventSerial{0};
std::atomic<int> g_eventType{0};
std::atomic<const char*> g_eventClass{nullptr};

// The sample: the main thread, stopped by the watch's signal, writes its frames here, and the
// event it was delivering.
void* g_frames[kFrames];
std::atomic<int> g_frameCount{-1};
std::atomic<quint64> g_sampledSerial{0};
std::atomic<int> g_sampledType{0};
std::atomic<const char*> g_sampledClass{nullptr};

// The main thread's scheduling figures (-1: the system keeps none).
std::atomic<int> g_schedstat{-1};

/// How long the main thread has waited for a processor since it started (nanoseconds; 0 where the
/// system does not say). Safe in a signal handler.
qint64 WaitedNs()
{
    const int fd = g_schedstat.load(std::memory_order_relaxed);
    if (fd < 0)
        return 0;
    char text[96];
    const ssize_t got = ::pread(fd, text, sizeof(text), 0);
    if (got <= 0)
        return 0;
    // "<time on a processor> <time waiting for one> <slices>", read by hand: the C library's
    // number readers are not among the calls a signal handler may make.
    ssize_t at = 0;
    for (int field = 0; field < 2; ++field) {
        while (at < got && text[at] == ' ')
            ++at;
        qint64 value = 0;
        const ssize_t first = at;
        for (; at < got && text[at] >= '0' && text[at] <= '9'; ++at)
            value = value * 10 + (text[at] - '0');
        if (at == first)
            return 0;
        if (field == 1)
            return value;
    }
    return 0;
}

// The sample's signal wakes a main thread that sleeps or blocks; its wait for a processor then
// lies within that sleep, not after it, and is no time the machine took from the program. The
// handler says how long it was, and for which stretch.
std::atomic<qint64> g_waitedAtSignal{0};
std::atomic<quint64> g_signalledStretch{0};
std::atomic<qint64> g_sampleWaited{0};
std::atomic<quint64> g_sampleWaitedStretch{0};

void OnSample(int)
{
    const int saved = errno;
    g_sampleWaited.store(std::max<qint64>(0, WaitedNs() - g_waitedAtSignal.load()));
    g_sampleWaitedStretch.store(g_signalledStretch.load());
    g_sampledSerial.store(g_eventSerial.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_sampledType.store(g_eventType.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_sampledClass.store(g_eventClass.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_frameCount.store(backtrace(g_frames, kFrames), std::memory_order_release);
    errno = saved;
}

int SampleSignal() { return SIGRTMIN + 5; }

QString EventName(QEvent::Type type)
{
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(int(type));
    return key ? QString::fromLatin1(key) : QStringLiteral("event %1").arg(int(type));
}

/// An object as a reader finds it: its class, name and text, and its window's title.
QString Describe(const QObject* object, const QString& name, const char* className)
{
    QString text = QString::fromLatin1(className);
    if (!name.isEmpty())
        text += QStringLiteral(" '%1'").arg(name);
    if (!object)
        return text + QStringLiteral(" (deleted since)");
    for (const char* property : {"text", "title"}) {
        const QVariant value = object->property(property);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
            text += QStringLiteral(" \"%1\"").arg(value.toString().remove(QLatin1Char('&')));
            break;
        }
    }
    const QObject* top = object;
    while (top->parent())
        top = top->parent();
    const QString title = top->property("windowTitle").toString();
    if (top != object && !title.isEmpty())
        text += QStringLiteral(" in \"%1\"").arg(title);
    return text;
}

QString Symbolize(void* pc)
{
    if (__sanitizer_symbolize_pc) {
        char text[512] = {};
        // The return address lies after the call: its line is the call's.
        __sanitizer_symbolize_pc(static_cast<char*>(pc) - 1, "%f %L", text, sizeof text);
        if (text[0] && std::string_view(text).find("<null>") != 0)
            return QString::fromLocal8Bit(text);
    }
    Dl_info info{};
    if (!dladdr(pc, &info) || !info.dli_fname)
        return QStringLiteral("%1").arg(quintptr(pc), 0, 16);
    const QString module = QString::fromLocal8Bit(info.dli_fname).section(QLatin1Char('/'), -1);
    if (!info.dli_sname)
        return QStringLiteral("%1+0x%2").arg(module).arg(quintptr(pc) - quintptr(info.dli_fbase), 0, 16);
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    const QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(info.dli_sname);
    std::free(demangled);
    return QStringLiteral("%1 (%2)").arg(name, module);
}

} // namespace main_thread_watch

using namespace main_thread_watch;

class CZoMainThreadWatch::CImpl : public QObject {
public:
    explicit CImpl(double bound) : m_bound(bound), m_mainThread(pthread_self())
    {
        // Installed once and left: a sample asked just before a watch ends may still arrive.
        static const bool installed = [] {
            backtrace(g_frames, 1); // the unwinder loaded now, not inside the signal
            struct sigaction action {};
            action.sa_handler = &OnSample;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            return sigaction(SampleSignal(), &action, nullptr) == 0;
        }();
        m_sampling = installed;

        // The main thread's own scheduling figures: the time it waited for a processor that the
        // machine gave to other programs is not the program's (tests run side by side).
        g_sampleWaited.store(0);
        g_sampleWaitedStretch.store(0);
        g_schedstat.store(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC));
        m_inRun.store(CZoModalLoop::IsRunning());
        Begin();
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                End();
                m_idle.store(true);
            });
            connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
                End();
                m_idle.store(false);
                Begin(); // the report's own time is not the program's
            });
        }
        m_watcher = std::thread([this] { Watch(); });
    }

    ~CImpl() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_watcher.join();
        const int schedstat = g_schedstat.exchange(-1);
        if (schedstat >= 0)
            ::close(schedstat);
    }

    // --- the main thread ---------------------------------------------------------------------------
    // The clock is read before the waiting time at a stretch's start and after it at its end: a
    // wait for a processor between the two readings then counts on the clock's side, never as
    // time taken off what the program itself took.
    void Begin()
    {
        const qint64 now = NowNs();
        m_input = {};
        m_beginSerial = g_eventSerial.load(std::memory_order_relaxed);
        m_startWaited = WaitedNs();
        m_start.store(now);
        m_stretch.fetch_add(1);
    }

    /// The stretch going on ends now: measured when it was outside a run and not waiting.
    void End()
    {
        if (m_inRun.load() || m_idle.load())
            return;
        // What the main thread itself took: the time it spent waiting for a processor is left out.
        const qint64 endWaited = WaitedNs();
        const qint64 now = NowNs();
        qint64 waitedNs = endWaited - m_startWaited;
        if (g_sampleWaitedStretch.load() == m_stretch.load())
            waitedNs -= g_sampleWaited.load();
        const double waited = double(std::max<qint64>(0, waitedNs)) * 1e-9;
        const double seconds = double(now - m_start.load()) * 1e-9 - waited;
        if (seconds < kMinimum || (seconds <= m_bound && m_longest.size() >= kKept && seconds <= m_longest.back().seconds))
            return;
        Gap gap{seconds, Where()};
        if (waited >= kMinimum)
            gap.where = QStringLiteral("(and %1 s waiting for a processor) ").arg(waited, 0, 'f', 3) + gap.where;
        Keep(m_longest, gap);
        if (seconds > m_bound) {
            ++m_overCount;
            Keep(m_over, gap);
            if (m_reportAtEnd) // a program's watch; a test reads Over()
                Print(QStringLiteral("main-thread watch: %1 s over the bound of %2 s: %3")
                          .arg(seconds, 0, 'f', 3)
                          .arg(m_bound, 0, 'f', 3)
                          .arg(gap.where));
        }
    }

    void Entered()
    {
        if (!m_inRun.load())
            End();
        m_inRun.store(true);
    }

    void Left()
    {
        if (CZoModalLoop::IsRunning())
            return;
        m_inRun.store(false);
        m_idle.store(false);
        Begin();
    }

    void Restart()
    {
        m_longest.clear();
        m_over.clear();
        m_overCount = 0;
        m_idle.store(false);
        Begin();
    }

    /// Ends the stretch going on now and starts another.
    void Now()
    {
        End();
        if (!m_inRun.load())
            Begin();
    }

    QString Report()
    {
        Now();
        QStringList lines{QStringLiteral("main-thread watch: bound %1 s; %2 gaps outside a run over it; the longest gaps:")
                              .arg(m_bound, 0, 'f', 3)
                              .arg(m_overCount)};
        for (const Gap& gap : m_longest)
            lines << QStringLiteral("main-thread watch: %1 s: %2").arg(gap.seconds, 0, 'f', 3).arg(gap.where);
        return lines.join(QLatin1Char('\n'));
    }

    void Print(const QString& text)
    {
        const QByteArray bytes = text.toLocal8Bit() + '\n';
        if (!m_reportPath.isEmpty()) {
            QFile file(m_reportPath);
            if (file.open(QIODevice::Append))
                file.write(bytes);
            return;
        }
        std::fputs(bytes.constData(), stderr);
        std::fflush(stderr);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_inRun.load(std::memory_order_relaxed))
            return false;
        if (m_idle.load(std::memory_order_relaxed)) {
            m_idle.store(false);
            Begin();
        }
        const QEvent::Type type = event->type();
        const char* className = watched->metaObject()->className();
        // The event the last sample was taken in goes on being described once the next one comes.
        const quint64 serial = g_eventSerial.load(std::memory_order_relaxed);
        if (g_sampledSerial.load(std::memory_order_relaxed) == serial && m_kept.serial != serial)
            m_kept = {serial, m_latest, m_latestName};
        m_latest = watched;
        m_latestName = watched->objectName();
        g_eventType.store(int(type), std::memory_order_relaxed);
        g_eventClass.store(className, std::memory_order_relaxed);
        g_eventSerial.store(serial + 1, std::memory_order_relaxed);
        if (!m_input.className && (ZoIsUserInput(type) || type == QEvent::Close))
            m_input = {type, watched, watched->objectName(), className};
        return false;
    }

    double m_bound;
    QString m_reportPath;
    bool m_reportAtEnd = false;
    std::vector<Gap> m_longest;
    std::vector<Gap> m_over;
    int m_overCount = 0;
    std::atomic<bool> m_inRun{false};

private:
    static constexpr double kMinimum = 0.02; ///< shorter stretches are not worth a line

    struct Sampled {
        quint64 serial = 0;
        int type = 0;
        const char* className = nullptr;
    };
    struct Delivered {
        QEvent::Type type = QEvent::None;
        QPointer<QObject> receiver;
        QString name;
        const char* className = nullptr; ///< static text of the receiver's class
    };

    static void Keep(std::vector<Gap>& gaps, const Gap& gap)
    {
        gaps.push_back(gap);
        std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.seconds > b.seconds; });
        if (gaps.size() > kKept)
            gaps.resize(kKept);
    }

    QString Where()
    {
        std::vector<void*> frames;
        Sampled event;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_sampleStretch == m_stretch.load()) {
                frames = m_sample;
                event = m_sampledEvent;
            }
        }
        QStringList lines;
        // The event delivered last when the frames were taken (without frames: at the end).
        if (frames.empty())
            event = {g_eventSerial.load(), g_eventType.load(), g_eventClass.load()};
        QString receiver = event.className ? QString::fromLatin1(event.className) : QString();
        if (event.serial == g_eventSerial.load())
            receiver = Describe(m_latest, m_latestName, event.className);
        else if (event.serial == m_kept.serial)
            receiver = Describe(m_kept.receiver, m_kept.name, event.className);
        const QString delivered = QStringLiteral("%1 to %2").arg(EventName(QEvent::Type(event.type)), receiver);
        if (event.serial > m_beginSerial)
            lines << QStringLiteral("in ") + delivered;
        else if (event.className)
            lines << QStringLiteral("no event delivered in it; the last before it: ") + delivered;
        else
            lines << QStringLiteral("no event delivered yet");
        if (m_input.className)
            lines << QStringLiteral("after the user's %1 to %2")
                         .arg(EventName(m_input.type), Describe(m_input.receiver, m_input.name, m_input.className));
        if (frames.empty())
            lines << QStringLiteral("(no frames sampled)");
        for (size_t i = kSkipFrames; i < frames.size() && int(i) < kSkipFrames + kShownFrames; ++i)
            lines << QStringLiteral("    #%1 %2").arg(i - kSkipFrames).arg(Symbolize(frames[i]));
        return lines.join(QStringLiteral("\n    "));
    }

    // --- the watch's thread --------------------------------------------------------------------------
    void Watch()
    {
        const qint64 half = qint64(m_bound * 0.5e9);
        quint64 sampled = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
            if (m_stop)
                break;
            const quint64 stretch = m_stretch.load();
            if (!m_sampling || stretch == sampled || m_inRun.load() || m_idle.load() || NowNs() - m_start.load() < half)
                continue;
            sampled = stretch;
            lock.unlock();
            g_frameCount.store(-1);
            g_waitedAtSignal.store(WaitedNs());
            g_signalledStretch.store(stretch);
            pthread_kill(m_mainThread, SampleSignal());
            int count = -1;
            for (int i = 0; i < 200 && (count = g_frameCount.load(std::memory_order_acquire)) < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
            // Kept only when the main thread was still in the same stretch when it answered.
            if (count > 0 && m_stretch.load() == stretch) {
                m_sample.assign(g_frames, g_frames + count);
                m_sampledEvent = {g_sampledSerial.load(), g_sampledType.load(), g_sampledClass.load()};
                m_sampleStretch = stretch;
            }
        }
    }

    pthread_t m_mainThread;
    qint64 m_startWaited = 0;  ///< its time waiting for a processor when the stretch began
    bool m_sampling = false;             ///< the signal that samples the main thread is there
    std::atomic<qint64> m_start{0};      ///< when the stretch going on began
    std::atomic<quint64> m_stretch{0};   ///< counts the stretches
    std::atomic<bool> m_idle{false};     ///< the dispatcher waits for events: no stretch runs
    QPointer<QObject> m_latest;          ///< the receiver of the event delivered last
    QString m_latestName;                ///< its name, for when it is gone
    struct Kept {
        quint64 serial = 0;
        QPointer<QObject> receiver;
        QString name;
    } m_kept;                            ///< the receiver of the last sample's event, kept past it
    quint64 m_beginSerial = 0;           ///< the events delivered before the stretch
    Delivered m_input;                   ///< the user's first input of the stretch
    std::mutex m_mutex;                  ///< guards what follows
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<void*> m_sample;
    Sampled m_sampledEvent;
    quint64 m_sampleStretch = 0;
    std::thread m_watcher;
};

namespace {
std::unique_ptr<CZoMainThreadWatch>& TheWatch()
{
    static std::unique_ptr<CZoMainThreadWatch> watch;
    return watch;
}
} // namespace

CZoMainThreadWatch::CZoMainThreadWatch(double boundSeconds) : m_impl(std::make_unique<CImpl>(boundSeconds)) {}

CZoMainThreadWatch::~CZoMainThreadWatch() = default;

CZoMainThreadWatch& CZoMainThreadWatch::Start(double boundSeconds)
{
    TheWatch().reset();
    TheWatch().reset(new CZoMainThreadWatch(boundSeconds));
    return *TheWatch();
}

void CZoMainThreadWatch::StartFromEnvironment()
{
    bool ok = false;
    const double release = qEnvironmentVariable("SEA_MAIN_THREAD_WATCH").toDouble(&ok);
    if (!ok || release <= 0.0 || !QCoreApplication::instance())
        return;
    CImpl& impl = *Start(BuildBound(release)).m_impl;
    impl.m_reportPath = qEnvironmentVariable("SEA_MAIN_THREAD_WATCH_REPORT");
    impl.m_reportAtEnd = true;
    qAddPostRoutine(&CZoMainThreadWatch::Stop);
}

void CZoMainThreadWatch::Stop()
{
    if (TheWatch() && TheWatch()->m_impl->m_reportAtEnd)
        TheWatch()->m_impl->Print(TheWatch()->Report());
    TheWatch().reset();
}

CZoMainThreadWatch* CZoMainThreadWatch::Current()
{
    return TheWatch().get();
}

double CZoMainThreadWatch::BuildBound(double releaseSeconds)
{
    return std::min(kMostBound, releaseSeconds * kBuildPace);
}

double CZoMainThreadWatch::Bound() const
{
    return m_impl->m_bound;
}

void CZoMainThreadWatch::Restart()
{
    m_impl->Restart();
}

std::vector<CZoMainThreadWatch::Gap> CZoMainThreadWatch::Over()
{
    m_impl->Now();
    return m_impl->m_over;
}

std::vector<CZoMainThreadWatch::Gap> CZoMainThreadWatch::Longest()
{
    m_impl->Now();
    return m_impl->m_longest;
}

QString CZoMainThreadWatch::Report()
{
    return m_impl->Report();
}

void CZoMainThreadWatch::RunEntered()
{
    if (CZoMainThreadWatch* watch = Current(); watch && QThread::currentThread() == QCoreApplication::instance()->thread())
        watch->m_impl->Entered();
}

void CZoMainThreadWatch::RunLeft()
{
    if (CZoMainThreadWatch* watch = Current(); watch && QThread::currentThread() == QCoreApplication::instance()->thread())
        watch->m_impl->Left();
}
