/*
 * Answers questions about one program file, by default the running one, from its path, the file
 * system and its version block. RegisterProgramVersion supplies the block for the running program
 * and has to run before the version texts are read. Each version getter loads the block anew, so
 * nothing is cached. CalendarTimeToDate stands apart and converts times such as GetFileTime
 * returns.
 */
#include "shell/CModuleInfo.h"

#include "framework/CVerRes.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

#include <cmath>
#include <ctime>

namespace {
// The program's version. A document records the build that saved it; builds below the thresholds
// of CRevoDoc get the repairs of older files when they are opened again.
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 10;
constexpr int kVersionRelease = 3;
constexpr int kVersionBuild = 20000;
} // namespace

CModuleInfo::CModuleInfo(const QString& modulePath) : m_modulePath(modulePath.isEmpty() ? RunningProgramPath() : modulePath)
{
}

// Qt knows the path only once the application object exists; before that, the link to the
// process's own executable is resolved instead.
QString CModuleInfo::RunningProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? self.canonicalFilePath() : QString();
}

QString CModuleInfo::GetModulePath() const
{
    return m_modulePath;
}

QString CModuleInfo::GetFileName() const
{
    if (m_modulePath.isEmpty())
        return {};
    return QFileInfo(m_modulePath).fileName();
}

int64_t CModuleInfo::GetFileTime() const
{
    if (m_modulePath.isEmpty())
        return 0;
    const QFileInfo info(m_modulePath);
    if (!info.exists())
        return 0;
    return info.lastModified().toSecsSinceEpoch();
}

QString CModuleInfo::GetFileVersion() const
{
    CVerRes res;
    return res.Load(m_modulePath) ? res.GetFileVersionText() : QString();
}

QString CModuleInfo::GetProductVersion() const
{
    CVerRes res;
    return res.Load(m_modulePath) ? res.GetProductVersionText() : QString();
}

QString CModuleInfo::GetVersionStamp() const
{
    CVerRes res;
    if (!res.Load(m_modulePath))
        return {};
    return QStringLiteral("%1 %2").arg(res.GetFileDescription(), res.GetBuildKey());
}

void CModuleInfo::RegisterProgramVersion()
{
    // Registered under the same path function the default constructor uses, so a CModuleInfo made
    // without a path asks for the same file.
    CVerRes::RegisterModule(RunningProgramPath(),
                            ProgramVersionBlock::Make(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild,
                                                      QStringLiteral("Revo"), QStringLiteral("Copyright Vornhal Works")));
}

double CalendarTimeToDate(int64_t seconds)
{
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // A time that cannot be broken down gives 0.0, which is also the value of midnight on 30
    // December 1899.
    if (!localtime_r(&t, &tm))
        return 0.0;
    // The tm fields count years from 1900 and months from 0, while QDate wants the calendar
    // numbers.
    const QDate day(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    const double days = double(QDate(1899, 12, 30).daysTo(day));
    const double fraction = (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight, as the date's days do not.
    return days >= 0 ? days + fraction : days - fraction;
}
