// String ids of the model program's import dialogs: file filters and titles of the new-model
// import and the texts of its own messages. RevoExchangeText takes the program's string table
// first and the built-in English text when the table has none.
#pragma once

#include <QString>
#include <QStringList>

namespace RevoExchangeStr {

inline constexpr int TitleModelFile = 7228;          ///< browse for the model file
inline constexpr int FilterExperimentalText = 7618;  ///< experimental SEA data texts
inline constexpr int TitleExperimentalText = 7796;
inline constexpr int TitleQuillWorkbook = 7802;
inline constexpr int FilterQuillWorkbook = 7803;
inline constexpr int FilterQuillProject = 7804;
inline constexpr int CaptionQuillWorkbooks = 7813;   ///< second page of the model-file sheet
inline constexpr int CaptionExperimentalTexts = 7814; ///< third page
inline constexpr int FilterBexProject = 7861;
inline constexpr int FilterCorvelProject = 7862;
inline constexpr int FilterXmlFile = 7868;           ///< VA One or CLF-magnification XML
inline constexpr int FilterModelFile = 7870;         ///< ".ntf" and ".xml" model files

// Our own texts (ids the original did not use).
inline constexpr int MsgBexExportFailed = 8165;      ///< "%s": the reason
inline constexpr int MsgNoProjectPath = 8167;
inline constexpr int MsgNoModelFile = 8168;

} // namespace RevoExchangeStr

/// The text of a string id, each "%s" replaced by the next argument.
QString RevoExchangeText(int id, const QStringList& args = {});
/// The built-in English text of the ids above; empty for others.
QString RevoExchangeStringText(int id);
