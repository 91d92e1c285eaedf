// The recent-file list: newest first, each file once, at most its size, kept in the settings
// where the original framework kept it, and shown in the File menu by number and file name.
#include "framework/CRecentFileList.h"

#include "settings/CSettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecentFileListTest : public ::testing::Test {
protected:
    RecentFileListTest() { CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("settings"))); }
    ~RecentFileListTest() override { CSettingsStore::SetRootPath(QString()); }
    QTemporaryDir m_dir;
};

TEST_F(RecentFileListTest, NewestFirstOnceEachAndKeptInTheSettings)
{
    CRecentFileList list(QStringLiteral("Vornhal Works"), QStringLiteral("Revo"));
    EXPECT_EQ(list.GetKeyPath(), QStringLiteral("Software\\Vornhal Works\\Revo\\Recent File List"));
    for (const char* name : {"/d/a.revo", "/d/b.revo", "/d/c.revo", "/d/d.revo", "/d/e.revo"})
        list.Add(QString::fromLatin1(name));
    EXPECT_EQ(list.GetFiles(), (QStringList{"/d/e.revo", "/d/d.revo", "/d/c.revo", "/d/b.revo"}));
    list.Add(QStringLiteral("/d/c.revo"));
    EXPECT_EQ(list.GetFiles(), (QStringList{"/d/c.revo", "/d/e.revo", "/d/d.revo", "/d/b.revo"}));
    // A relative name is kept as the absolute path of the file.
    list.Add(QStringLiteral("rel.revo"));
    EXPECT_EQ(list.GetFile(0), QDir::current().absoluteFilePath(QStringLiteral("rel.revo")));

    // Another program start reads the same list; a removed entry stays removed.
    list.Remove(1);
    list.Remove(7); // out of range: nothing
    CRecentFileList again(QStringLiteral("Vornhal Works"), QStringLiteral("Revo"));
    again.ReadList();
    EXPECT_EQ(again.GetFiles(), list.GetFiles());
    EXPECT_EQ(again.GetCount(), 3);
    CSettingsStore store(again.GetKeyPath());
    EXPECT_EQ(store.ReadString(QStringLiteral("File1")), list.GetFile(0));
    EXPECT_FALSE(store.Contains(QStringLiteral("File4")));
}

TEST_F(RecentFileListTest, MenuTextsNumberTheEntries)
{
    CRecentFileList list(QStringLiteral("Vornhal Works"), QStringLiteral("Revo"));
    list.Add(QStringLiteral("/x/Door & seal.revo"));
    list.Add(QStringLiteral("/x/car.revo"));
    EXPECT_EQ(list.GetMenuText(0), QStringLiteral("&1 car.revo"));
    EXPECT_EQ(list.GetMenuText(1), QStringLiteral("&2 Door && seal.revo")); // shown, no mnemonic
    EXPECT_TRUE(list.GetMenuText(2).isEmpty());
}

// Two documents of one name must not look alike in the menu.
TEST_F(RecentFileListTest, MenuTextsTellDocumentsOfOneNameApart)
{
    struct Case {
        QStringList added; // oldest first
        QStringList texts; // newest first
    } cases[] = {
        {{"/p/a/car.revo", "/p/b/car.revo", "/p/door.revo"}, {"&1 door.revo", "&2 b/car.revo", "&3 a/car.revo"}},
        {{"/p/x/car.revo", "/q/x/car.revo"}, {"&1 /q/x/car.revo", "&2 /p/x/car.revo"}},
        {{"/p/a&b/car.revo", "/p/c/car.revo"}, {"&1 c/car.revo", "&2 a&&b/car.revo"}},
    };
    for (const Case& c : cases) {
        CRecentFileList list(QStringLiteral("Vornhal Works"), QStringLiteral("Revo"));
        for (const QString& file : c.added)
            list.Add(file);
        QStringList texts;
        for (int i = 0; i < list.GetCount(); ++i)
            texts << list.GetMenuText(i);
        EXPECT_EQ(texts, c.texts) << c.added.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
