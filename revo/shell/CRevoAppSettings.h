// The model program's own settings as the application reads them: flags, numbers and texts
// whose value names come from the string table, under the key of the hybrid-model options.
// Each read opens the key anew, so a value changed outside the program counts at once.
#pragma once

#include <QString>

class CRevoAppSettings {
public:
    /// Value names of the latest-version check (the program's own, not in the string table).
    static inline const QString kUpdateHost = QStringLiteral("LatestVersionHost");
    static inline const QString kDownloadPage = QStringLiteral("LatestVersionPage");

    /// True when the value named by string `id` is exactly 1; false when absent, not 1, the name
    /// is missing or the key cannot be opened (message 12302 unless `quiet`: the menus ask
    /// every time they update, and must not raise a message box each time).
    static bool GetRegFlag(int id, bool quiet = false);
    /// The value named by string `id` into `out` (-1 when absent); true when a value was read.
    static bool GetRegInt(int id, int* out, bool quiet = false);
    /// The text value named by string `id` (at most 256 bytes); emptied when not read.
    static bool GetRegString(int id, QString* out);
    /// A text value by its own name; empty when absent.
    static QString ReadText(const QString& name);
    static bool WriteText(const QString& name, const QString& value);
};
