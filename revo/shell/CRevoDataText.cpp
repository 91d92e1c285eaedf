/*
 * Writes hybrid model data and a function element as stamped text files, and reads the function
 * back. Both writers go through SaveText, which builds the whole text in memory and turns to the
 * target path only after the body succeeded. Each text starts with the three lines of FormatHeader
 * and a title line, and the import relies on that layout to find the title. Failures come back as
 * false, with a reason if the caller passed an error string.
 */
#include "CRevoDataText.h"

#include "model/CSEAModelData.h"

#include "archive/CAtomicFile.h"
#include "element/CZoFuncElement.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoTextFile.h"

#include <QBuffer>
#include <QFile>

#include <functional>

namespace {

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

/// Writes through a temporary file; `body` fills it.
bool SaveText(const QString& path, QString* error, const std::function<bool(CZoTextFile&, QString&)>& body)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CZoTextFile file(&out, path);
    QString why;
    // A body may return true although the file has recorded an error, so both are tested. A reason
    // given by the body takes precedence over the file's own.
    if (!body(file, why) || file.HasError()) {
        SetError(error, QStringLiteral("%1: %2").arg(path, why.isEmpty() ? file.GetError() : why));
        return false;
    }
    // Written whole by the system's calls, so that a full disk is told as such.
    if (const QString reason = CAtomicFile::Write(path, out.data()); !reason.isEmpty()) {
        SetError(error, reason);
        return false;
    }
    return true;
}

} // namespace

QString CRevoDataText::FormatHeader(const QDateTime& now, const QString& versionStamp, const QString& kind,
                                    const QString& path)
{
    // One call with four arguments fills all places at once, so a "%1" inside the path is not
    // taken for a placeholder.
    return QStringLiteral("#@%1 %2 [%3]\n# %4\n#\n")
        .arg(now.toString(QStringLiteral("MM/dd/yyyy HH:mm")), versionStamp, kind, path);
}

bool CRevoDataText::WriteSourceSubsystems(CZoTextFile& file, const CZoSubsystemTable& inputs)
{
    bool ok = file.WriteString(QStringLiteral("\n") + kSourceTitle + QStringLiteral("\n"));
    // Stops at the first failed write; an empty table leaves just the title.
    for (int i = 0; ok && i < inputs.GetCount(); ++i)
        ok = file.WriteString(kSourceLineHead + inputs[i] + QStringLiteral("\n"));
    return ok;
}

bool CRevoDataText::WriteHSEAModel(CSEAModelData& hybrid, const CZoSubsystemTable& inputs, const QString& path,
                                   const QString& versionStamp, const QDateTime& now, QString* error)
{
    return SaveText(path, error, [&](CZoTextFile& file, QString& why) {
        // The reason stays empty here, so SaveText falls back on the file's own error.
        if (!file.WriteString(FormatHeader(now, versionStamp, kHseaKind, path))
            || !file.WriteString(kHseaTitle + QStringLiteral("\n")))
            return false;
        if (!hybrid.Export(file)) {
            why = file.HasError() ? file.GetError() : QStringLiteral("the hybrid data could not be written");
            return false;
        }
        return WriteSourceSubsystems(file, inputs);
    });
}

bool CRevoDataText::ExportInitCavityIDlf(const CZoFuncElement& func, const QString& path, const QString& versionStamp,
                                         const QDateTime& now, QString* error)
{
    return SaveText(path, error, [&](CZoTextFile& file, QString& why) {
        if (!file.WriteString(FormatHeader(now, versionStamp, kInitCavIDlfKind, path))
            || !file.WriteString(QStringLiteral("#") + kInitCavIDlfKind + QStringLiteral("\n")))
            return false;
        if (!func.Export(file)) {
            why = file.HasError() ? file.GetError() : QStringLiteral("the function could not be written");
            return false;
        }
        return true;
    });
}

bool CRevoDataText::ImportInitCavityIDlf(CZoFuncElement& func, const QString& path, QString* error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("%1: cannot be opened (%2)").arg(path, in.errorString()));
        return false;
    }
    CZoTextFile file(&in, path);
    QString line;
    if (!file.ReadFirstLine(line)) {
        SetError(error, QStringLiteral("%1: the file is empty").arg(path));
        return false;
    }
    const QString title = QStringLiteral("#") + kInitCavIDlfKind;
    // Two kinds of text are accepted: a stamped one, whose header is checked strictly, and one
    // without a stamp whose first line merely starts with "#".
    if (CZoTextFile::IsStampLine(line)) {
        // A text the program wrote is read only whole: cut, its last value would read as another.
        if (const QString cut = file.CheckStampedWhole(); !cut.isEmpty()) {
            SetError(error, cut);
            return false;
        }
        // The stamp line is already read. The three reads take the path line, the bare "#" and the
        // title, so the variable holds the title when the loop ends.
        for (int i = 0; i < 3; ++i) {
            if (!file.ReadString(line)) {
                SetError(error, QStringLiteral("%1, line %2: the header ends early").arg(path).arg(file.GetLineNumber()));
                return false;
            }
        }
        if (line != title) {
            SetError(error, QStringLiteral("%1, line %2: \"%3\" expected").arg(path).arg(file.GetLineNumber()).arg(title));
            return false;
        }
    } else if (!line.startsWith(QLatin1Char('#'))) {
        SetError(error, QStringLiteral("%1, line %2: not an initial cavity intrinsic-DLF file").arg(path).arg(file.GetLineNumber()));
        return false;
    }
    bool imported = false;
    try {
        imported = func.Import(file);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an error of the file, so it is reported below with path
        // and line number like any other failed import.
        file.SetError(QStringLiteral("not enough memory to read the file"));
    }
    if (!imported) {
        SetError(error, QStringLiteral("%1, line %2: %3")
                            .arg(path)
                            .arg(file.GetLineNumber())
                            .arg(file.HasError() ? file.GetError() : QStringLiteral("no function data")));
        return false;
    }
    return true;
}
