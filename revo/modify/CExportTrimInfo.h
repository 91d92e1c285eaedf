// Writes every trim of a trim database, face by face and layer by layer, as a tab-separated
// text file for use outside the program (lines end in CR LF). The trim application table's
// system menu offers it after asking for the file.
#pragma once

#include <QString>

class CZoTrimDatabase;

class CExportTrimInfo {
public:
    /// Writes the database to `path` (replaced only when the whole file is written); false with
    /// the message to show ("Failed to export the trim info." and the path) in `error`.
    static bool Export(const CZoTrimDatabase& database, const QString& path, QString* error);
    /// The file's text.
    static QByteArray Text(const CZoTrimDatabase& database);
};
