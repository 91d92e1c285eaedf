/*
 * Holds the built-in English texts of the document and shell, and returns one by id. The lookup
 * knows nothing of languages and fills in no placeholders, so trying a translation first and
 * inserting names or paths is left to the caller. It keeps no state apart from the constant table.
 */
#include "shell/RevoShellStringIds.h"

#include <QHash>

// The result depends on the id alone. Some ids, such as 7794 and 7795, also have an entry in
// RevoAppStringText with slightly different wording, so the built-in text a user sees depends on
// which of the two functions was asked.
QString RevoShellStringText(int id)
{
    using namespace RevoShellStr;
    // Keys are compared by number, not by name: MsgNoPartsToDefine and MsgNoData are both 7758, so
    // one entry serves both. A second entry with the same number would compile, and the later one
    // would replace the earlier. The order of placeholders is part of each text: CompareClfName
    // takes the source first, so "Dash" and "Cabin" give "CLF Comparison Dash -> Cabin". File
    // filters come in two notations, a plain "(*.revo)" and one with bars ending in "||", so a
    // filter has to keep the form its dialog code expects.
    static const QHash<int, QString> texts = {
        {AskApplyTrimOptions, QStringLiteral("The trim calculation options will be applied to all models and the models will be updated.\nContinue?")},
        {MsgBandsDiffer, QStringLiteral("The frequency bands of the model differ from those of the base model.")},
        {MsgSubsystemsDiffer, QStringLiteral("The subsystems or couplings of the model differ from those of the base model.")},
        {MsgNoPartsToDefine, QStringLiteral("The model has no sheet-metal parts to define.")},
        {MsgBaseModelNotRemovable, QStringLiteral("The base model cannot be removed.")},
        {AskRemoveModel, QStringLiteral("Remove the selected model?")},
        {MsgDone, QStringLiteral("Process is complete.")},
        {MsgFailed, QStringLiteral("Process is failed.")},
        {WarnReplaceHybridData, QStringLiteral("The hybrid data and results of all models will be deleted and replaced by the imported hybrid model.\nContinue?")},
        {MsgQuillImportedLive, QStringLiteral("The post-processor data were imported.")},
        {MsgQuillImportedFile, QStringLiteral("The post-processor output workbook was imported.")},
        {AskUpdateModel, QStringLiteral("Update the model [%s]?")},
        {AskUpdateAllModels, QStringLiteral("Update all models?")},
        {MsgModelsUpdated, QStringLiteral("The modified models were updated.")},
        {FilterRevoFiles, QStringLiteral("Revo Files (*.revo)")},
        {AskMakeBaseModel, QStringLiteral("Make the model [%s] the base model of a new document?\nAll other models are removed from it.")},
        {CompareClfName, QStringLiteral("CLF Comparison %s -> %s")},
        {CompareTDlfName, QStringLiteral("Total DLF Comparison %s")},
        {CompareIDlfName, QStringLiteral("Intrinsic DLF Comparison %s")},
        {AskCopyModel, QStringLiteral("Copy the model [%s]?")},
        {CavityPartFuncA, QStringLiteral("Part Absorption %s")},
        {CavityPartFuncB, QStringLiteral("Part IL %s")},
        {AskHighMemory, QStringLiteral("The program already uses %s bytes of memory.\nContinue?")},
        {AskRemerge, QStringLiteral("User data sets were merged into this model.\nMerge them again?")},
        {MsgDocumentNotRead, QStringLiteral("The model document \"%s\" could not be read:\n%s")},
        {MsgDocumentNotSaved, QStringLiteral("The model document \"%s\" could not be saved:\n%s")},
        {MsgDataFileNotRead, QStringLiteral("The data file \"%s\" could not be read:\n%s")},
        {AskApplyImportedData, QStringLiteral("The imported data hold functions. Apply them to the hybrid model now?")},
        {TitleImportDataFiles, QStringLiteral("Import Data Files")},
        {FilterModelDatabase, QStringLiteral("Model Database (*.rvd)|*.rvd||")},
        {TitleImportModelDatabase, QStringLiteral("Import Model Database")},
        {TitleExportModelDatabase, QStringLiteral("Export Model Database")},
        {MsgNotInputPowerData, QStringLiteral("The file \"%s\" holds no input power data and was not imported.")},
        {TitleExportModel, QStringLiteral("Export Model")},
        {TitleImportDataFile, QStringLiteral("Import Data File")},
        {TitleExportDataFile, QStringLiteral("Export Data File")},
        {FilterXmlModel, QStringLiteral("XML File (*.xml)|*.xml||")},
        {FilterNtfModel, QStringLiteral("Model File (*.ntf)|*.ntf||")},
        {TitleExportClfMag, QStringLiteral("Export CLF Magnification")},
        {DefaultClfMagName, QStringLiteral("ClfMagnification")},
        {TitleImportClfMag, QStringLiteral("Import CLF Magnification")},
        {MsgNoClfMag, QStringLiteral("The model has no CLF magnification to export.")},
        {MsgDataFileNotWritten, QStringLiteral("The file \"%s\" could not be written.")},
        {MsgClfMagNotExported, QStringLiteral("Failed to export the CLF magnification to \"%s\".")},
        {MsgClfMagNotImported, QStringLiteral("Failed to import the CLF magnification from \"%s\".")},
        {AskReplaceClfMag, QStringLiteral("The model already has CLF magnification. Replace it?")},
    };
    // The lookup adds nothing to the table, and an id without an entry gives an empty string, not
    // an error. A caller that shows the text directly has to allow for that.
    return texts.value(id);
}
