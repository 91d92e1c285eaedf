/*
 * Reads each setting as text from the program's settings key, parses it strictly and checks its
 * range. Whatever fails either step gives the default, or false for the flag. Nothing is cached,
 * so each call sees the stored value of that moment.
 */
#include "model/CRevoCalcSettings.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "settings/CSettingsStore.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The whole trimmed text must be a number: "0.05" passes, while "0.05 m" and "0,05" fail because
// characters are left over. The finite test is needed since from_chars also accepts "inf" and
// "nan".
bool ParseDouble(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseInt(const QString& text, int& value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

QString CRevoCalcSettings::KeyPath()
{
    return CSettingsStore::ProgramKey(RevoContext().GetRegistryKey(), RevoContext().GetApplicationName());
}

QString CRevoCalcSettings::ReadText(const QString& valueName)
{
    CSettingsStore store(KeyPath());
    return store.ReadString(valueName);
}

double CRevoCalcSettings::CouplingLimit()
{
    double v = 0.0;
    if (ParseDouble(ReadText(RevoContext().LoadString(RevoStr::RegCouplingLimit)), v) && v > 0.0)
        return v;
    return kDefaultCouplingLimit;
}

double CRevoCalcSettings::IpcFactor()
{
    double v = 0.0;
    // Both ends are excluded: a factor of 1 would reduce nothing, and 0 would wipe the power out
    // in one step.
    if (ParseDouble(ReadText(RevoContext().LoadString(RevoStr::RegIpcFactor)), v) && v > 0.0 && v < 1.0)
        return v;
    return kDefaultIpcFactor;
}

int CRevoCalcSettings::IpcCount()
{
    int v = 0;
    // 0 is a valid count here and allows no reduction; it does not fall back to the default.
    if (ParseInt(ReadText(RevoContext().LoadString(RevoStr::RegIpcCount)), v) && v >= 0 && v <= kMaxIpcCount)
        return v;
    return kDefaultIpcCount;
}

bool CRevoCalcSettings::GridReportFlag()
{
    int v = 0;
    return ParseInt(ReadText(RevoContext().LoadString(RevoStr::RegGridReportFlag)), v) && v == 1;
}
