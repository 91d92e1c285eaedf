/*
 * Reads and writes the program's settings, turning a string-table id into a value name before
 * going to the options key. Number reads use -1 for absent, and GetRegFlag builds on GetRegInt.
 */
#include "shell/CRevoAppSettings.h"

#include "shell/RevoAppStringIds.h"

#include "model/CHSEARegOptions.h"

#include "settings/CSettingsStore.h"

bool CRevoAppSettings::GetRegFlag(int id, bool quiet)
{
    int value = -1;
    return GetRegInt(id, &value, quiet) && value == 1;
}

bool CRevoAppSettings::GetRegInt(int id, int* out, bool quiet)
{
    if (out)
        *out = -1;
    const QString name = RevoAppText(id);
    if (name.isEmpty())
        return false;
    CHSEARegOptions options;
    // Goes to the store directly instead of through options.Open(), the step that can raise the
    // message, but under the same key path.
    if (quiet) {
        const CSettingsStore store(options.GetKeyPath());
        const int value = store.IsOpen() && store.Contains(name) ? store.ReadInt(name, -1) : -1;
        if (out)
            *out = value;
        return value != -1;
    }
    if (!options.Open())
        return false;
    const int value = options.Contains(name) ? options.ReadDWord(name) : -1;
    if (out)
        *out = value;
    // A stored -1 cannot be told from an absent value: both give -1 and false.
    return value != -1;
}

bool CRevoAppSettings::GetRegString(int id, QString* out)
{
    QString text;
    const QString name = RevoAppText(id);
    CHSEARegOptions options;
    const bool ok = !name.isEmpty() && options.Open() && options.ReadString(name, text);
    // A failed read also clears what the caller had in out.
    if (out)
        *out = ok ? text.left(256) : QString();
    return ok;
}

QString CRevoAppSettings::ReadText(const QString& name)
{
    QString text;
    CHSEARegOptions options;
    if (options.Open() && options.ReadString(name, text))
        return text;
    return {};
}

bool CRevoAppSettings::WriteText(const QString& name, const QString& value)
{
    CHSEARegOptions options;
    return options.Open() && options.WriteString(name, value);
}
