// String ids of the model program's document and shell. The document loads every text it shows
// by id (CRevoDoc::LoadString): the language table's text first, else the built-in English text
// that RevoShellStringText gives. Ids the model data shares stay in model/RevoStringIds.h.
#pragma once

#include <QString>

namespace RevoShellStr {

// --- questions and messages of the document operations ------------------------------------------
inline constexpr int AskApplyTrimOptions = 7012;
inline constexpr int MsgBandsDiffer = 7750;          ///< frequency bands differ from the base model
inline constexpr int MsgSubsystemsDiffer = 7751;     ///< subsystems or couplings differ
inline constexpr int MsgNoPartsToDefine = 7758;
inline constexpr int MsgNoData = 7758;            ///< the same text: a view or definition without data
inline constexpr int MsgBaseModelNotRemovable = 7759;
inline constexpr int AskRemoveModel = 7760;
inline constexpr int MsgDone = 7794;
inline constexpr int MsgFailed = 7795;
inline constexpr int WarnReplaceHybridData = 7810;
inline constexpr int MsgQuillImportedLive = 7824;
inline constexpr int MsgQuillImportedFile = 7825;
inline constexpr int AskUpdateModel = 7838;          ///< "%s": model name
inline constexpr int AskUpdateAllModels = 7839;
inline constexpr int MsgModelsUpdated = 7840;
inline constexpr int FilterRevoFiles = 7901;
inline constexpr int AskMakeBaseModel = 8007;        ///< "%s": model name
inline constexpr int CompareClfName = 8102;          ///< "%s", "%s": source, receiver
inline constexpr int CompareTDlfName = 8103;         ///< "%s": subsystem
inline constexpr int CompareIDlfName = 8104;         ///< "%s": subsystem
inline constexpr int AskCopyModel = 8116;            ///< "%s": model name
inline constexpr int CavityPartFuncA = 8129;         ///< "%s": cavity name with wave mark
inline constexpr int CavityPartFuncB = 8130;         ///< "%s": cavity name with wave mark
inline constexpr int AskHighMemory = 8148;           ///< "%s": working set in bytes
inline constexpr int AskRemerge = 8150;

// --- the document file ------------------------------------------------------------------------------
inline constexpr int MsgDocumentNotRead = 7970;      ///< "%s", "%s": path, reason
inline constexpr int MsgDocumentNotSaved = 7971;     ///< "%s", "%s": path, reason
inline constexpr int MsgDataFileNotRead = 7972;      ///< "%s", "%s": path, reason

// --- import and export commands of the document ----------------------------------------------------
inline constexpr int AskApplyImportedData = 7010;
inline constexpr int TitleImportDataFiles = 7779;
inline constexpr int FilterModelDatabase = 7781;
inline constexpr int TitleImportModelDatabase = 7782;
inline constexpr int TitleExportModelDatabase = 7783;
inline constexpr int MsgNotInputPowerData = 7780;    ///< "%s": path
inline constexpr int TitleExportModel = 7791;
inline constexpr int TitleImportDataFile = 7796;
inline constexpr int TitleExportDataFile = 7797;
inline constexpr int TitleImportExperimental = 7899;
inline constexpr int FilterXmlModel = 7868;
inline constexpr int FilterNtfModel = 7869;
inline constexpr int TitleExportClfMag = 7889;
inline constexpr int DefaultClfMagName = 7890;
inline constexpr int TitleImportClfMag = 7891;
inline constexpr int MsgNoClfMag = 7892;
inline constexpr int MsgDataFileNotWritten = 7973;   ///< "%s": path
inline constexpr int MsgClfMagNotExported = 8144;    ///< "%s": path
inline constexpr int MsgClfMagNotImported = 8145;    ///< "%s", "%s": path, reason
inline constexpr int AskReplaceClfMag = 8146;

// --- the model program's small dialogs ---------------------------------------------------------------
inline constexpr int ChooserOkCaption = 7509;        ///< OK button of a modeless subsystem chooser
inline constexpr int ChooserCancelCaption = 7546;    ///< its Cancel button
inline constexpr int MsgNoSubsystemChosen = 7598;    ///< search dialogs of the tables
inline constexpr int AskDeleteInputSubsystems = 7809;
inline constexpr int MsgWrongPassword = 7883;        ///< password missing or wrong
inline constexpr int MsgPasswordsDiffer = 7884;
inline constexpr int MsgNoUnlockedPanel = 7886;
inline constexpr int MsgNoItemChecked = 7887;
inline constexpr int MsgNoUnlockedPart = 7888;

// --- project window ------------------------------------------------------------------------------
inline constexpr int RegDeleteAnyElement = 7019;     ///< settings value name: 1 lets any element be deleted
inline constexpr int AskDeleteElement = 8096;        ///< "%s": element name

} // namespace RevoShellStr

/// The built-in English text of a shell string id; empty for an id the shell does not know.
QString RevoShellStringText(int id);
