// The one-watt input-power text: one watt shared equally over the input subsystems of a SYSTEM,
// one power function per input, which the model program imports as input-power data.
//
//   #@2024/05/01 13:45 Harlo <version> [Input Power Data]
//   # <full path>
//   #
//   #Input Power Data
//   [1W[<data name>]]
//   <domain keyword of the band table>
//   <first centre frequency>
//   <last centre frequency>
//   <input name>                        one line per input
//   (two empty lines)
//   [Input powers]
//   [Input Power (W) [<input>]]<TAB>3    per input: the header of a power function,
//   <input><TAB>1/n<TAB>1/n ...          then its value in every band ("%.8e")
//
// Lines end with CR LF.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class COctaveManager;

class CInputPowerFile {
public:
    /// The function type number written after each power header.
    static constexpr int kPowerFuncType = 3;

    /// The keyword naming the band table's domain, as the data-set text uses it; empty for a
    /// table without domain.
    static QString DomainKeyword(int domainType);

    /// The file's text (lines end with "\n"); empty when the band table has no bands.
    static QString MakeText(const QString& path, const QString& dataName, const QStringList& inputs,
                            const COctaveManager& bands, const QDateTime& when, const QString& version);
    /// Writes the text to `path`, replacing it only when complete; false with a message.
    static bool Write(const QString& path, const QString& dataName, const QStringList& inputs,
                      const COctaveManager& bands, const QDateTime& when, const QString& version,
                      QString* error);

    /// "<work folder of workKind>/1W[<data name>].txt", written now with the program's version.
    /// The full path, or empty after the user was told why it failed.
    static QString Export(const QString& dataName, const QStringList& inputs, const COctaveManager& bands,
                          int workKind);
    /// The file name of a data name ("1W[<name>].txt", without characters file names may not hold).
    static QString FileName(const QString& dataName);
};
