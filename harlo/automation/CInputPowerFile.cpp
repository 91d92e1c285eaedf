/*
 * Builds the text of an input-power file that shares one watt equally over the inputs, and stores
 * it in a work folder. Export is the entry for the program: it finds the folder, has Write produce
 * the file and tells the user of any failure. Write takes its content from MakeText, which does no
 * file access and answers an empty text when there is nothing valid to write. Failure thus travels
 * upward as an empty text, then false with a message, then an empty path.
 */
#include "automation/CInputPowerFile.h"

#include "core/CHarloDoc.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoTextFile.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"

#include <QSaveFile>

// An unknown domain type gives an empty keyword, which MakeText takes as a reason to produce no
// text at all.
QString CInputPowerFile::DomainKeyword(int domainType)
{
    switch (domainType) {
    case COctaveManager::kThirdOctave:
        return QStringLiteral("THIRD_OCTAVE_FREQUENCY_DOMAIN");
    case COctaveManager::kOctave:
        return QStringLiteral("OCTAVE_FREQUENCY_DOMAIN");
    case COctaveManager::kConstantBandwidth:
        return QStringLiteral("CONSTANTBW_FREQUENCY_DOMAIN");
    default:
        return QString();
    }
}

QString CInputPowerFile::MakeText(const QString& path, const QString& dataName, const QStringList& inputs,
                                  const COctaveManager& bands, const QDateTime& when, const QString& version)
{
    const QString keyword = DomainKeyword(bands.GetDomainType());
    if (keyword.isEmpty() || bands.IsEmpty())
        return QString();
    const int n = int(inputs.size());
    // Four inputs get 0.25 each. Without inputs the division is avoided, and the text then has its
    // headings but no power functions.
    const double value = n > 0 ? 1.0 / n : 0.0;

    QString text = QStringLiteral("#@%1 Harlo %2 [Input Power Data]\n")
                       .arg(when.toString(QStringLiteral("yyyy/MM/dd HH:mm")), version);
    text += QStringLiteral("# %1\n").arg(path);
    text += QStringLiteral("#\n#Input Power Data\n[1W[%1]]\n").arg(dataName);
    // The band table's own domain: a third-octave keyword over octave bands would make the
    // model program rebuild other bands than the values are meant for.
    text += keyword + QLatin1Char('\n') + CZoTextFile::FormatG(bands.GetStartFreq()) + QLatin1Char('\n')
        + CZoTextFile::FormatG(bands.GetEndFreq()) + QLatin1Char('\n');
    for (const QString& name : inputs)
        text += name + QLatin1Char('\n');
    text += QStringLiteral("\n\n[Input powers]\n");
    QString values;
    // Every band of every input has the same value, so the row's tail is built once. With four
    // inputs and two bands it is a tab and 2.50000000e-01, twice.
    const QString one = QLatin1Char('\t') + CZoTextFile::FormatE8(value);
    for (int b = 0; b < bands.GetFreqCount(); ++b)
        values += one;
    for (const QString& name : inputs) {
        text += QStringLiteral("[Input Power (W) [%1]]\t%2\n").arg(name).arg(kPowerFuncType);
        text += name + values + QLatin1Char('\n');
    }
    return text;
}

bool CInputPowerFile::Write(const QString& path, const QString& dataName, const QStringList& inputs,
                            const COctaveManager& bands, const QDateTime& when, const QString& version,
                            QString* error)
{
    const QString content = MakeText(path, dataName, inputs, bands, when, version);
    // Checked before the file is opened, so an empty band table leaves an existing file as it was.
    if (content.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: the model has no frequency bands to write.").arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so each early
    // return below keeps the old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString());
        return false;
    }
    CZoTextFile text(&file, path);
    if (!text.WriteString(content) || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString CInputPowerFile::FileName(const QString& dataName)
{
    // A data name holding a separator must not lead the file into another folder.
    return CGfxUtil::RemoveInvalidCharacters(QStringLiteral("1W[%1].txt").arg(dataName));
}

// Returns the full path on success. On failure the user has been told by then, so a caller seeing
// an empty path need not show another message.
QString CInputPowerFile::Export(const QString& dataName, const QStringList& inputs, const COctaveManager& bands,
                                int workKind)
{
    if (GetProjectFolder().isEmpty()) {
        // Without a saved project there is no work folder (it would land at the file system's root).
        HarloUser().ShowMessage(QStringLiteral("The input power file [%1] needs a saved project.").arg(FileName(dataName)));
        return QString();
    }
    QString folder;
    try {
        folder = GetWorkFolder(workKind);
    } catch (const CHarloUserException&) {
        return QString(); // the user has been told
    }
    const QString path = folder + QLatin1Char('/') + FileName(dataName);
    QString error;
    // The message needs no check for being empty, since Write fills it before each return of
    // false.
    if (!Write(path, dataName, inputs, bands, QDateTime::currentDateTime(), CHarloDoc::GetProgramVersionText(),
               &error)) {
        HarloUser().ShowMessage(error);
        return QString();
    }
    return path;
}
