/*
 * Builds the English and Japanese text tables and translates menu texts. Both tables fall back to
 * RevoBuiltInText, which searches the program's three string lists, so an id without a Japanese
 * text shows in English. Menus take a separate path: RevoMenuText looks them up by their English
 * spelling, not by id.
 */
#include "shell/ui/RevoLanguageTables.h"

#include "framework/CLanguageLibrary.h"
#include "framework/CStringTable.h"

#include "model/RevoStringIds.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoShellStringIds.h"

#include <utility>

namespace {

// Only messages and titles: texts that name elements, settings or results are lookup keys and
// stay as in English.
const std::pair<int, const char*> kJapaneseTexts[] = {
    {RevoAppStr::MsgDone, "処理が完了しました。"},
    {RevoAppStr::MsgFailed, "処理に失敗しました。"},
    {RevoAppStr::MsgUpToDate, "最新のバージョンです。"},
    {RevoAppStr::MsgCheckFailed, "更新の確認に失敗しました。"},
    {RevoAppStr::TitleOptions, "オプション"},
    {RevoShellStr::AskRemoveModel, "選択したモデルを削除しますか？"},
    {RevoShellStr::AskUpdateAllModels, "すべてのモデルを更新しますか？"},
    {RevoShellStr::MsgModelsUpdated, "変更されたモデルを更新しました。"},
    {RevoShellStr::AskCopyModel, "モデル [%s] をコピーしますか？"},
    {RevoShellStr::TitleImportDataFiles, "データファイルのインポート"},
    {RevoShellStr::TitleImportDataFile, "データファイルのインポート"},
    {RevoShellStr::TitleExportDataFile, "データファイルのエクスポート"},
    {RevoShellStr::TitleExportModel, "モデルのエクスポート"},
    {RevoShellStr::MsgDocumentNotRead, "モデル文書 \"%s\" を読み込めませんでした:\n%s"},
    {RevoShellStr::MsgDocumentNotSaved, "モデル文書 \"%s\" を保存できませんでした:\n%s"},
};

// Sets no texts of its own: each lookup is left to the fallback, so the built-in lists stay the
// single source of the English texts.
std::shared_ptr<CStringTable> MakeEnglish()
{
    auto table = std::make_shared<CStringTable>(QString::fromLatin1(RevoLanguage::kEnglishLibrary));
    table->SetFallback(&RevoBuiltInText);
    return table;
}

// Lays the translated messages over the same fallback. To translate another message, add its id to
// kJapaneseTexts; ids not listed there need no entry.
std::shared_ptr<CStringTable> MakeJapanese()
{
    auto table = std::make_shared<CStringTable>(QString::fromLatin1(RevoLanguage::kJapaneseLibrary));
    for (const auto& [id, text] : kJapaneseTexts)
        table->SetText(id, QString::fromUtf8(text));
    table->SetFallback(&RevoBuiltInText);
    return table;
}

// The menus of the Japanese program, by their English text (the menu resource of a language).
const std::pair<const char*, const char*> kJapaneseMenus[] = {
    {"&File", "ファイル(&F)"},
    {"&New", "新規作成(&N)"},
    {"&Open...", "開く(&O)..."},
    {"&Close", "閉じる(&C)"},
    {"&Save", "上書き保存(&S)"},
    {"Save &As...", "名前を付けて保存(&A)..."},
    {"&Print...", "印刷(&P)..."},
    {"Print Pre&view...", "印刷プレビュー(&V)..."},
    {"Print Set&up...", "印刷設定(&U)..."},
    {"&Import", "インポート(&I)"},
    {"&Export", "エクスポート(&E)"},
    {"E&xit", "終了(&X)"},
    {"&Edit", "編集(&E)"},
    {"&Model", "モデル(&M)"},
    {"&Solve", "解析(&S)"},
    {"&Input Power Data...", "入力パワーデータ(&I)..."},
    {"&One-Watt Input Power Data...", "1W 入力パワーデータ(&O)..."},
    {"&Solve...", "解析(&S)..."},
    {"&Data", "データ(&D)"},
    {"&Results", "結果(&R)"},
    {"&View", "表示(&V)"},
    {"&Project Window", "プロジェクトウィンドウ(&P)"},
    {"&3D Model", "3D モデル(&3)"},
    {"&Options...", "オプション(&O)..."},
    {"English", "英語"},
    {"Japanese", "日本語"},
    {"&Help", "ヘルプ(&H)"},
    {"User &Guide", "ユーザーガイド(&G)"},
    {"&About Revo...", "バージョン情報(&A)..."},
};

} // namespace

// Finds the entry whose English text matches exactly, with the ampersand, the dots and the case.
// So "&Solve" and "&Solve..." are two entries with different translations, and "File" without its
// ampersand finds nothing. A menu text changed in the program must be changed in kJapaneseMenus
// too, or it falls back to English.
QString RevoMenuText(const QString& english, int language)
{
    if (language != 17)
        return QString();
    for (const auto& [en, ja] : kJapaneseMenus)
        if (english == QLatin1String(en))
            return QString::fromUtf8(ja);
    return QString();
}

// Asks the application, shell and model lists in that order, and the first non-empty text wins. An
// id with texts in two lists would thus hide the later one, so ids must not overlap between the
// lists.
QString RevoBuiltInText(int id)
{
    QString text = RevoAppStringText(id);
    if (text.isEmpty())
        text = RevoShellStringText(id);
    if (text.isEmpty())
        text = RevoStringText(id);
    return text;
}

void RegisterRevoLanguageTables()
{
    // Hands over the factory functions, not finished tables. Each name is the same constant that
    // the factory gives its table, so the two cannot drift apart.
    CLanguageLibrary::RegisterBuiltIn(QString::fromLatin1(RevoLanguage::kEnglishLibrary), &MakeEnglish);
    CLanguageLibrary::RegisterBuiltIn(QString::fromLatin1(RevoLanguage::kJapaneseLibrary), &MakeJapanese);
}
