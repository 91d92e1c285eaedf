// The text files the document writes itself (the hybrid model text and the initial cavity
// intrinsic-DLF text) and the checks it reads the second back with. Both start with the header
// "#@<time> <version stamp> [<kind>]", "# <path>", "#". Writing goes through a temporary file that
// replaces the old one only when complete; every file error is reported to the caller.
#pragma once

#include <QDateTime>
#include <QString>

class CSEAModelData;
class CZoFuncElement;
class CZoSubsystemTable;
class CZoTextFile;

class CRevoDataText {
public:
    static inline const QString kHseaKind = QStringLiteral("HSEA");
    static inline const QString kHseaTitle = QStringLiteral("#Hybrid SEA Model");
    static inline const QString kSourceTitle = QStringLiteral("#Source Subsystems");
    static inline const QString kSourceLineHead = QStringLiteral("[Src]\t");
    static inline const QString kInitCavIDlfKind = QStringLiteral("Init Cav IDlf Data");

    /// "#@%s %s [%s]\n# %s\n#\n" with `now` as "%m/%d/%Y %H:%M".
    static QString FormatHeader(const QDateTime& now, const QString& versionStamp, const QString& kind,
                                const QString& path);

    /// The hybrid model text: header, title, the data set's own export, then the source subsystems.
    /// False with `error` set when the export or the file fails (the old file then stays).
    static bool WriteHSEAModel(CSEAModelData& hybrid, const CZoSubsystemTable& inputs, const QString& path,
                               const QString& versionStamp, const QDateTime& now, QString* error);
    /// "\n#Source Subsystems\n" and one "[Src]\t<name>" line per input subsystem, in table order.
    static bool WriteSourceSubsystems(CZoTextFile& file, const CZoSubsystemTable& inputs);

    /// The initial cavity intrinsic-DLF text: header, "#Init Cav IDlf Data", the function's export.
    static bool ExportInitCavityIDlf(const CZoFuncElement& func, const QString& path, const QString& versionStamp,
                                     const QDateTime& now, QString* error);
    /// Reads such a text into `func`: a "#@" header whose fourth line is "#Init Cav IDlf Data", or
    /// a first line that begins with "#". False with `error` naming the file (and line) when the
    /// file cannot be read, is of another kind or its function block is damaged; `func` is then
    /// unchanged.
    static bool ImportInitCavityIDlf(CZoFuncElement& func, const QString& path, QString* error);
};
