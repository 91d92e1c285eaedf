// Checks the bytes of an old .xls workbook before the library that reads them sees them. That
// library trusts many counts and lengths in the file (directory name sizes, text lengths in
// records, shared-text tables continued over records, sector chains), so a damaged or hostile
// file could make it read outside its buffers or never end. The check walks the compound file
// and the workbook's records as the library will, with every index and length bounded, and
// refuses what the library could not read safely.
#pragma once

#include <QByteArray>
#include <QString>

class CXlsFileCheck {
public:
    /// Empty when the library may read the file, else why not (a phrase: "its directory is damaged").
    static QString Check(const QByteArray& file);
};
