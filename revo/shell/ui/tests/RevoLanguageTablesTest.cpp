// The model program's language tables: English from every built-in text, Japanese over it, and
// the names other code looks up kept identical in both.
#include "shell/ui/RevoLanguageTables.h"

#include "framework/CLanguageLibrary.h"
#include "model/RevoStringIds.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoShellStringIds.h"

#include <gtest/gtest.h>

namespace {

TEST(RevoLanguageTables, BothTablesLoadWithEveryBuiltInText)
{
    CLanguageLibrary::SetSearchFolders({});
    RegisterRevoLanguageTables();
    const auto english = CLanguageLibrary::Load(QString::fromLatin1(RevoLanguage::kEnglishLibrary));
    const auto japanese = CLanguageLibrary::Load(QString::fromLatin1(RevoLanguage::kJapaneseLibrary));
    ASSERT_TRUE(english);
    ASSERT_TRUE(japanese);

    // One text from each of the program's three built-in sources.
    EXPECT_EQ(english->Text(RevoAppStr::MsgUpToDate), RevoAppStringText(RevoAppStr::MsgUpToDate));
    EXPECT_EQ(english->Text(RevoShellStr::AskRemoveModel), RevoShellStringText(RevoShellStr::AskRemoveModel));
    EXPECT_EQ(english->Text(RevoStr::TotalColumn), RevoStringText(RevoStr::TotalColumn));
    EXPECT_FALSE(english->Text(RevoStr::TotalColumn).isEmpty());
    EXPECT_TRUE(english->Text(1).isEmpty());

    EXPECT_NE(japanese->Text(RevoShellStr::AskRemoveModel), english->Text(RevoShellStr::AskRemoveModel));
    EXPECT_FALSE(japanese->Text(RevoShellStr::AskRemoveModel).isEmpty());
    // Element, function and settings names are looked up by text and must not change.
    for (int id : {RevoStr::WorkFolder, RevoStr::CavityFuncFolder, RevoStr::HybridResultName, RevoStr::ClfFuncName,
                   RevoStr::RegIpcFactor, RevoAppStr::RegExportHybrid, RevoAppStr::ComparisonSuffix}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(japanese->Text(id), english->Text(id));
    }
    CLanguageLibrary::SetResourceTable(japanese);
    EXPECT_EQ(RevoAppText(RevoAppStr::MsgDone), japanese->Text(RevoAppStr::MsgDone));
    CLanguageLibrary::SetResourceTable(nullptr);
}

// The menus of the Japanese program: every entry of the view menu that a user opens windows with.
TEST(RevoLanguageTables, JapaneseMenusNameTheViewEntries)
{
    for (const char* english : {"&View", "&Project Window", "&3D Model"}) {
        SCOPED_TRACE(english);
        const QString japanese = RevoMenuText(QString::fromLatin1(english), 17);
        EXPECT_FALSE(japanese.isEmpty());
        EXPECT_NE(japanese, QString::fromLatin1(english));
        // The access key stays the one the English entry has.
        const QString key = QString::fromLatin1(english).section(QLatin1Char('&'), 1).left(1);
        EXPECT_TRUE(japanese.contains(QStringLiteral("(&") + key + QLatin1Char(')'))) << japanese.toStdString();
    }
    EXPECT_TRUE(RevoMenuText(QStringLiteral("&3D Model"), 9).isEmpty()) << "English needs no entry";
}

} // namespace
