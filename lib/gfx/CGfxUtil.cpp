/*
 * Reads and rewrites the marks that end subsystem names, formats numbers, and sends warnings to
 * replaceable hooks. Name parsing rests on one scan of the last characters, which the wave mark
 * functions share; side marks are looked for only after the wave mark has been cut off. Number
 * texts go through a single formatter that does not depend on the locale. The warning handler and
 * string resolver are the only mutable state shared between calls; one mutex guards both, and each
 * is copied out under the lock and called after its release.
 */
#include "gfx/CGfxUtil.h"

#include "archive/CArchive.h"

#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

namespace {

std::mutex& HookMutex()
{
    static std::mutex m;
    return m;
}

// Callers must hold HookMutex() while they read or assign the returned reference; the same goes
// for Resolver().
CGfxUtil::WarningBoxHandler& Handler()
{
    static CGfxUtil::WarningBoxHandler h;
    return h;
}

CGfxUtil::StringResolver& Resolver()
{
    static CGfxUtil::StringResolver r;
    return r;
}

// Length of the wave mark at the end of the name (0 when none) and its type.
int MarkLength(const QString& name, int* waveType)
{
    const qsizetype n = name.size();
    // At least one character must precede the mark, so a bare "-E" is a name without a mark.
    if (n >= 3 && name[n - 2] == u'-') {
        const QChar c = name[n - 1];
        if (c == u'E') {
            *waveType = CGfxUtil::kWaveExtensional;
            return 2;
        }
        if (c == u'S') {
            *waveType = CGfxUtil::kWaveShear;
            return 2;
        }
        if (c == u'F') {
            *waveType = CGfxUtil::kWaveFlexural;
            return 2;
        }
    }
    if (n >= 2 && name[n - 1] == u'-') {
        *waveType = CGfxUtil::kWaveCavity;
        return 1;
    }
    *waveType = CGfxUtil::kNoWave;
    return 0;
}

QString FormatDouble(double value, std::chars_format fmt, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    decimals = std::clamp(decimals, 0, 17);
    // The longest fixed text has a sign, 309 integer digits, a point and 17 decimals, 328
    // characters in all, so it fits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, fmt, decimals);
    if (res.ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, res.ptr - buf);
}

} // namespace

QString CGfxUtil::GetWaveSign(int waveType)
{
    switch (waveType) {
    case kWaveExtensional:
        return QStringLiteral("-E");
    case kWaveShear:
        return QStringLiteral("-S");
    case kWaveFlexural:
        return QStringLiteral("-F");
    case kWaveCavity:
        return QStringLiteral("-");
    default:
        return QString();
    }
}

int CGfxUtil::GetWaveType(const QString& name, int flag)
{
    int type = kNoWave;
    MarkLength(name, &type);
    // Only flag 0 merges the two types; any other value returns the mark's own type.
    if (flag == 0 && type == kWaveCavity)
        return kWaveFlexural;
    return type;
}

QString CGfxUtil::UnorderedPairKey(const QString& a, const QString& b)
{
    QString x = a;
    QString y = b;
    RemoveWaveSign(x);
    RemoveWaveSign(y);
    // Sorting after the marks are gone makes the order depend on base names alone: ("Roof-",
    // "Door-F") and ("Door", "Roof") both give "Door", newline, "Roof".
    if (y < x)
        std::swap(x, y);
    return x + QLatin1Char('\n') + y;
}

QString CGfxUtil::RemoveWaveSign(QString& name)
{
    int type = kNoWave;
    const int len = MarkLength(name, &type);
    if (len == 0)
        return QString();
    // The mark has to be copied before chop() shortens the name it is read from.
    const QString mark = name.right(len);
    name.chop(len);
    return mark;
}

bool CGfxUtil::AddWaveSign(QString& name, int waveType)
{
    const QString mark = GetWaveSign(waveType);
    // GetWaveSign gives an empty text for an unknown type, which is the failure signal here.
    if (mark.isEmpty())
        return false;
    name += mark;
    return true;
}

int CGfxUtil::GetLeftRight(const QString& name)
{
    const qsizetype n = name.size();
    if (n < 3 || name[n - 2] != u'-')
        return kNoSide;
    if (name[n - 1] == u'L')
        return kLeft;
    if (name[n - 1] == u'R')
        return kRight;
    return kNoSide;
}

bool CGfxUtil::GetSymmetricSubsystem(QString& name)
{
    // Work happens on a copy, so a failed lookup leaves the caller's name intact. "Door-L-F"
    // splits into "Door-L" and "-F", the side letter flips, and joining gives "Door-R-F".
    QString base = name;
    const QString mark = RemoveWaveSign(base);
    // The side mark sits before the wave mark: "Door-L-F", "Cabin-L-", or plain "Door-L".
    const int side = GetLeftRight(base);
    if (side == kNoSide)
        return false;
    base[base.size() - 1] = side == kLeft ? u'R' : u'L';
    name = base + mark;
    return true;
}

QString CGfxUtil::SciFormat(double value, int decimals)
{
    return FormatDouble(value, std::chars_format::scientific, decimals);
}

QString CGfxUtil::GenFormat(double value, int decimals)
{
    if (std::isfinite(value) && std::fabs(value) >= 1e15)
        return SciFormat(value, decimals);
    return FormatDouble(value, std::chars_format::fixed, decimals);
}

QString CGfxUtil::GetManipulatedFrequencyString(double freq)
{
    QString text = FormatDouble(freq, std::chars_format::fixed, 3);
    if (!std::isfinite(freq))
        return text;
    // The text has exactly three decimals here, so stripping stops at the point at the latest and
    // never eats integer zeros: "1000.000" becomes "1000." and then "1000".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.0001 is formatted as "-0.000" and would otherwise end up as "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

bool CGfxUtil::FileExist(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString CGfxUtil::RemoveInvalidCharacters(const QString& name)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || invalid.contains(c))
            continue;
        out += c;
    }
    return out;
}

CObject* CGfxUtil::DuplicateObject(const CObject* object)
{
    if (!object)
        return nullptr;
    try {
        return DuplicateSerializable(*object);
    } catch (const std::exception& e) {
        qWarning("DuplicateObject: %s", e.what());
        return nullptr;
    }
}

int CGfxUtil::WarningBox(const QString& text, unsigned flags)
{
    WarningBoxHandler handler;
    {
        // The lock covers only the copy. The mutex is not recursive, so a handler that itself
        // warns or installs another handler would deadlock if it ran under the lock.
        std::lock_guard<std::mutex> lock(HookMutex());
        handler = Handler();
    }
    if (handler)
        return handler(text, flags);
    qWarning().noquote() << text;
    // The low four bits select the buttons and the icon bits are masked off: kYesNo with
    // kIconQuestion is 0x24, which leaves 0x4 and answers kIdNo.
    switch (flags & 0xf) {
    case kOkCancel:
        return kIdCancel;
    case kYesNo:
        return kIdNo;
    default:
        return kIdOk;
    }
}

int CGfxUtil::WarningBox(int stringId, unsigned flags)
{
    StringResolver resolver;
    {
        // This scope must close before the text overload is called, because that one takes the
        // same mutex.
        std::lock_guard<std::mutex> lock(HookMutex());
        resolver = Resolver();
    }
    const QString text = resolver ? resolver(stringId) : QStringLiteral("#%1").arg(stringId);
    return WarningBox(text, flags);
}

// A WarningBox call that has already copied the previous handler may still run it after this
// returns, so whatever that handler captured must outlive such calls.
void CGfxUtil::SetWarningBoxHandler(WarningBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    Handler() = std::move(handler);
}

void CGfxUtil::SetStringResolver(StringResolver resolver)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    Resolver() = std::move(resolver);
}
