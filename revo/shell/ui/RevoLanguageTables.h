// The model program's language tables: "Revo_eng", made from the program's built-in English
// texts, and "Revo_jpn", the Japanese texts written so far over the English ones. A table file
// of the same name in a language folder (CLanguageLibrary::GetSearchFolders) takes precedence,
// so a translation can be shipped or corrected without building the program.
#pragma once

#include <QString>

namespace RevoLanguage {
inline constexpr const char* kEnglishLibrary = "Revo_eng";
inline constexpr const char* kJapaneseLibrary = "Revo_jpn";
} // namespace RevoLanguage

/// Registers both built-in tables with CLanguageLibrary; call once before the application's
/// InitInstance. Calling it again does no harm.
void RegisterRevoLanguageTables();
/// The built-in English text of any of the program's string ids; empty when none has it.
QString RevoBuiltInText(int id);
/// A menu text (as the English menus spell it, "&File") in a language (17 Japanese); empty when
/// the language has none, so the English text stays.
QString RevoMenuText(const QString& english, int language);
