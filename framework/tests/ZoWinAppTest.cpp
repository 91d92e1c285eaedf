// The application framework base: language tables and their switch, templates found by name and
// id, the single main document, the settings key, and the string-table file.
#include "framework/CLanguageLibrary.h"
#include "framework/CStringTable.h"
#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "framework/CZoMSDIWinApp.h"
#include "framework/CZoMessageSink.h"
#include "framework/CZoRegOptions.h"
#include "framework/IZoFrame.h"

#include "settings/CSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each id has two uses that must stay the same: AddTemplates gives it to a template, and MakeTable
// stores that template's text under it. The tests that look templates up by id rely on the pair
// matching.
constexpr int kMainTemplateId = 128;
constexpr int kResultTemplateId = 171;

// Library names as the model program has them; the tables are registered by each test.
class TestApp : public CZoMSDIWinApp {
public:
    TestApp()
        : CZoMSDIWinApp(true)
    {
    }
    QString GetLanguageLibraryName(int lang) const override
    {
        // Only the Japanese id gets its own name. Every other number falls through to T_eng, so an
        // unknown stored language such as 3 still ends up with a table.
        return lang == kLanguageJapanese ? QStringLiteral("T_jpn") : QStringLiteral("T_eng");
    }
};

class FakeMainWindow : public IZoMainWindow {
public:
    void OnLanguageChanged() override { ++languageChanges; }
    IZoFrame* GetActiveFrame() const override { return active; }
    int languageChanges = 0;
    // Not owned. A test points it at a frame of an open document when the app should see that
    // frame as the active one.
    IZoFrame* active = nullptr;
};

class FakeFrame : public IZoFrame {
public:
    FakeFrame(CZoDocument& doc, QString viewClass)
        : m_doc(doc)
        , m_view(std::move(viewClass))
    {
    }
    CZoDocument* GetDocument() const override { return &m_doc; }
    QString GetViewClass() const override { return m_view; }
    void SetCaption(const QString& caption) override { this->caption = caption; }
    void InitialUpdate(bool visible) override { shown = visible; }
    void Activate() override { ++activations; }
    void OnLanguageChanged() override { ++languageChanges; }
    // The frame frees itself, so it must come from new, as the factories in AddTemplates do, and a
    // pointer to it is dead after this call.
    void CloseFrame() override { delete this; }

    QString caption;
    bool shown = false;
    int activations = 0;
    int languageChanges = 0;

private:
    CZoDocument& m_doc;
    QString m_view;
};

// Template texts are fields split by newlines: caption, name, then the stem for untitled
// documents. "Result\nCompView\n" gives the caption Result and the name CompView, while the main
// text has an empty caption and the stem Model, hence the title Model1.
std::shared_ptr<CStringTable> MakeTable(const QString& name, const QString& title)
{
    auto t = std::make_shared<CStringTable>(name);
    t->SetText(CZoWinApp::kAppTitleStringId, title);
    t->SetText(kMainTemplateId, QStringLiteral("\nModelView\nModel\n"));
    t->SetText(kResultTemplateId, QStringLiteral("Result\nCompView\n"));
    // A well-formed text whose name matches no template. It lets the lookup by id fail after the
    // string was found, unlike id 999, which has no string at all.
    t->SetText(500, QStringLiteral("\nNoSuchView\n"));
    return t;
}

// The language library, settings store, message sink and save question are static and outlive a
// test. SetUp points them at a temporary folder and at tables built in memory, and TearDown undoes
// this, so the tests can run in any order.
class ZoWinAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        CLanguageLibrary::SetSearchFolders({m_dir.path() + QStringLiteral("/lang")});
        // The function runs when the library is loaded, so each load gets a newly built table.
        CLanguageLibrary::RegisterBuiltIn(QStringLiteral("T_eng"), [] { return MakeTable("T_eng", "English App"); });
        CLanguageLibrary::RegisterBuiltIn(QStringLiteral("T_jpn"), [] { return MakeTable("T_jpn", "Japanese App"); });
        // The handler captures this fixture, so TearDown has to put the old one back before the
        // fixture is destroyed.
        m_oldSink = CZoMessageSink::SetHandler([this](const QString& text) { m_messages << text; });
    }
    void TearDown() override
    {
        CZoMessageSink::SetHandler(m_oldSink);
        // Registering an empty function takes the built-in table away. Some tests use the same
        // call to make a load fail.
        CLanguageLibrary::RegisterBuiltIn(QStringLiteral("T_eng"), {});
        CLanguageLibrary::RegisterBuiltIn(QStringLiteral("T_jpn"), {});
        // Most tests never call ExitInstance, so the shared table has to be cleared here or it
        // would reach the next test.
        CLanguageLibrary::SetResourceTable(nullptr);
        CSettingsStore::SetRootPath(QString());
        CZoDocument::SetSaveQuestion({});
    }

    // Main template "ModelView" (id 128) and a result template "CompView" (id 171).
    void AddTemplates(TestApp& app)
    {
        // Returns a frame factory for one view class. The inner function copies the name because
        // it is kept by the template and runs long after this call has returned.
        auto frames = [](const QString& view) {
            return [view](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* { return new FakeFrame(doc, view); };
        };
        // The order matters: this template becomes index 0 and the main template, the next one
        // index 1. Templates hold class names with the leading C, while the table texts name the
        // same views without it.
        app.AddDocTemplate(std::make_unique<CZoMultiDocTemplate>(
            kMainTemplateId, QStringLiteral("CModelView"), [] { return std::make_unique<CZoDocument>(); },
            frames(QStringLiteral("CModelView"))));
        app.AddDocTemplate(std::make_unique<CMSDITemplate>(
            kResultTemplateId, QStringLiteral("CCompView"), [] { return std::make_unique<CZoDocument>(); },
            frames(QStringLiteral("CCompView"))));
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
    CZoMessageSink::Handler m_oldSink;
};

TEST_F(ZoWinAppTest, StoredLanguagePicksTheTable)
{
    struct Case {
        const char* name;
        std::optional<int> stored;
        const char* table;
    };
    const Case cases[] = {
        {"no value", std::nullopt, "T_eng"},
        {"Japanese", 17, "T_jpn"},
        {"English", 9, "T_eng"},
        {"any other number", 3, "T_eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsStore store(CSettingsStore::kMakerKey);
        // All rows share one settings folder, so a value left by an earlier row must go before
        // this one starts.
        store.Remove(CSettingsStore::kLanguage);
        if (c.stored) {
            ASSERT_TRUE(store.WriteInt(CSettingsStore::kLanguage, *c.stored));
        }
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(app.GetLanguageTable());
        EXPECT_EQ(app.GetLanguageTable()->GetName(), QLatin1String(c.table));
        EXPECT_EQ(CLanguageLibrary::GetResourceTable(), app.GetLanguageTable());
        // An empty optional compares unequal to 17, so the row without a stored value expects the
        // English title.
        EXPECT_EQ(app.GetAppName(), QLatin1String(c.stored == 17 ? "Japanese App" : "English App"));
        app.ExitInstance();
        EXPECT_FALSE(CLanguageLibrary::GetResourceTable());
    }
}

TEST_F(ZoWinAppTest, SwitchReloadsTemplatesAndTellsTheWindows)
{
    TestApp app;
    FakeMainWindow main;
    app.SetMainWnd(&main);
    AddTemplates(app);
    ASSERT_TRUE(app.SetLanguage(9));
    CZoDocument* doc = app.OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    auto* frame = static_cast<FakeFrame*>(doc->GetFrames().front());
    // The counts are taken after the first load and the opening of the document, so the checks
    // below measure only what the later switches add.
    const int loads = app.GetTemplate(0)->GetResourceLoadCount();
    const int changes = main.languageChanges;

    // The language already loaded: nothing reloads, nobody is told.
    EXPECT_TRUE(app.SetLanguage(9));
    EXPECT_EQ(app.GetTemplate(0)->GetResourceLoadCount(), loads);
    EXPECT_EQ(main.languageChanges, changes);

    ASSERT_TRUE(app.SetLanguage(17));
    EXPECT_EQ(app.GetCurrentLanguage(), 17);
    EXPECT_EQ(app.GetTemplate(0)->GetResourceLoadCount(), loads + 1);
    EXPECT_EQ(main.languageChanges, changes + 1);
    // An exact 1 is right here: the frame was created after the first SetLanguage, so it has seen
    // only the switch to 17.
    EXPECT_EQ(frame->languageChanges, 1);
    EXPECT_EQ(GetLanguageOption(), 17);
    EXPECT_EQ(CLanguageLibrary::LoadString(CZoWinApp::kAppTitleStringId), QStringLiteral("Japanese App"));
}

TEST_F(ZoWinAppTest, FailedSwitchKeepsTheOldTable)
{
    TestApp app;
    FakeMainWindow main;
    app.SetMainWnd(&main);
    ASSERT_TRUE(app.SetLanguage(9));
    const auto english = app.GetLanguageTable();
    // With the built-in gone and no table file in the search folder, T_jpn has no source left and
    // its load must fail.
    CLanguageLibrary::RegisterBuiltIn(QStringLiteral("T_jpn"), {});

    EXPECT_FALSE(app.SetLanguage(17));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Failed to load the resource dll.")});
    EXPECT_EQ(app.GetCurrentLanguage(), 9);
    EXPECT_EQ(app.GetLanguageTable(), english);
    EXPECT_EQ(CLanguageLibrary::LoadString(CZoWinApp::kAppTitleStringId), QStringLiteral("English App"));
    // The single notice comes from the successful switch to 9 above. The failed switch adds none.
    EXPECT_EQ(main.languageChanges, 1);
    EXPECT_EQ(GetLanguageOption(), 9);
    // Asking again is a new attempt, never a success without a table.
    EXPECT_FALSE(app.SetLanguage(17));
    EXPECT_EQ(m_messages.size(), 2);
}

TEST_F(ZoWinAppTest, MissingTableStopsTheStart)
{
    CLanguageLibrary::RegisterBuiltIn(QStringLiteral("T_eng"), {});
    TestApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Failed to load the resource dll.")});
    EXPECT_FALSE(app.GetLanguageTable());
    // 0 stands for no language loaded. It must not read 9 after a failure, or a later request for
    // 9 would look already done.
    EXPECT_EQ(app.GetCurrentLanguage(), 0);
}

TEST_F(ZoWinAppTest, TableFileOverridesTheBuiltInAndABadOneFails)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/lang")));
    // A table file is found by library name plus .tbl in a search folder. The built-in T_eng stays
    // registered, so the title shows which source wins.
    const QString path = m_dir.path() + QStringLiteral("/lang/T_eng.tbl");
    CStringTable file(QStringLiteral("T_eng"));
    file.SetText(CZoWinApp::kAppTitleStringId, QStringLiteral("From File"));
    ASSERT_TRUE(file.SaveFile(path));
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetAppName(), QStringLiteral("From File"));

    // A damaged file is a failed load, not a half-read table.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("oops\n");
    f.close();
    QString error;
    EXPECT_FALSE(CLanguageLibrary::Load(QStringLiteral("T_eng"), &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
}

TEST_F(ZoWinAppTest, TemplatesFoundByNameAndId)
{
    TestApp app;
    AddTemplates(app);
    ASSERT_TRUE(app.SetLanguage(9));
    EXPECT_EQ(app.FindTemplateByName(QStringLiteral("CompView")), app.GetTemplate(1));
    // The lookup is case-sensitive.
    EXPECT_EQ(app.FindTemplateByName(QStringLiteral("compview")), nullptr);
    EXPECT_EQ(app.FindTemplateById(kMainTemplateId), app.GetTemplate(0));
    EXPECT_EQ(app.FindTemplateById(kResultTemplateId), app.GetTemplate(1));
    EXPECT_EQ(app.FindTemplateById(999), nullptr); // no string
    EXPECT_EQ(app.FindTemplateById(500), nullptr); // names no template
    // Only the main template names a file type.
    app.GetTemplate(0)->SetResourceString(QStringLiteral("\nModelView\nModel\nRevo Files (*.revo)\n.revo"));
    EXPECT_EQ(app.GetOpenFilters(), (QStringList{QStringLiteral("Revo Files (*.revo)"), QStringLiteral("All Files (*)")}));
}

TEST_F(ZoWinAppTest, CancelledSaveQuestionKeepsTheMainDocument)
{
    TestApp app;
    AddTemplates(app);
    ASSERT_TRUE(app.SetLanguage(9));
    CZoDocument* first = app.OpenDocumentFile(QString());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTitle(), QStringLiteral("Model1"));
    first->SetModifiedFlag();
    int asked = 0;
    // The handler refers to a local counter, so it must be replaced before this test returns. The
    // one set further down does that.
    CZoDocument::SetSaveQuestion([&](CZoDocument&) {
        ++asked;
        return int(CZoDocument::kSaveCancel);
    });
    app.OnFileNew();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app.GetMainDocument(), first);
    EXPECT_EQ(app.GetMainTemplate()->GetDocumentCount(), 1);
    EXPECT_TRUE(first->IsModified());

    // Answering No closes it; the next new document is again the first untitled one.
    CZoDocument::SetSaveQuestion([](CZoDocument&) { return int(CZoDocument::kSaveNo); });
    // The first document is closed during this call, so its pointer must not be used afterwards.
    CZoDocument* second = app.OpenDocumentFile(QString());
    ASSERT_TRUE(second);
    EXPECT_EQ(app.GetMainTemplate()->GetDocumentCount(), 1);
    // The number is 1 again, so neither the cancelled attempt nor the closed document used one up.
    EXPECT_EQ(second->GetTitle(), QStringLiteral("Model1"));
    EXPECT_TRUE(static_cast<FakeFrame*>(second->GetFrames().front())->shown);
}

TEST_F(ZoWinAppTest, ADocumentWithoutAFrameIsNotKept)
{
    CZoMultiDocTemplate t(kMainTemplateId, QStringLiteral("CModelView"), [] { return std::make_unique<CZoDocument>(); },
                          [](CZoDocTemplate&, CZoDocument&) -> IZoFrame* { return nullptr; });
    EXPECT_EQ(t.OpenDocumentFile(QString(), true), nullptr);
    // The document is created before its frame, so a failed frame must also take the document out
    // of the template's list.
    EXPECT_EQ(t.GetDocumentCount(), 0);
}

TEST_F(ZoWinAppTest, OpenOrActivateViewReusesTheActiveDocumentsView)
{
    TestApp app;
    FakeMainWindow main;
    app.SetMainWnd(&main);
    AddTemplates(app);
    ASSERT_TRUE(app.SetLanguage(9));
    CZoDocument* doc = app.OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    main.active = doc->GetFrames().front();

    IZoFrame* made = app.OpenOrActivateView(QStringLiteral("CCompView"), doc);
    ASSERT_TRUE(made);
    EXPECT_EQ(static_cast<FakeFrame*>(made)->caption, QStringLiteral("Result"));
    EXPECT_EQ(doc->GetFrames().size(), 2u);
    // Null here means no new frame was made: the existing one was activated, as the next line
    // checks. Callers can't take null alone as a failure.
    EXPECT_EQ(app.OpenOrActivateView(QStringLiteral("CCompView"), doc), nullptr);
    EXPECT_EQ(static_cast<FakeFrame*>(made)->activations, 1);
    EXPECT_EQ(app.OpenViewFrame(QStringLiteral("CNoView"), doc), nullptr);
}

TEST_F(ZoWinAppTest, RegOptionsRefuseUntilOpenAndReportAFailedOpen)
{
    CZoRegOptions options(CSettingsStore::kMakerKey);
    int value = -1;
    EXPECT_FALSE(options.WriteInt(QStringLiteral("X"), 3));
    EXPECT_FALSE(options.ReadInt(QStringLiteral("X"), value));
    ASSERT_TRUE(options.Open());
    // The key is open now, but X was never written, because the write before Open was refused. A
    // missing value is reported as false.
    EXPECT_FALSE(options.ReadInt(QStringLiteral("X"), value));
    EXPECT_TRUE(options.WriteInt(QStringLiteral("X"), 3));
    EXPECT_TRUE(options.ReadInt(QStringLiteral("X"), value));
    EXPECT_EQ(value, 3);

    // A plain file takes the place of the settings root, so no folder or key can be created
    // beneath it and Open has to fail.
    const QString blocker = m_dir.path() + QStringLiteral("/blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CSettingsStore::SetRootPath(blocker);
    CZoRegOptions broken(QStringLiteral("Software\\Vornhal Works"));
    EXPECT_FALSE(broken.Open());
    EXPECT_FALSE(broken.IsOpened());
    // Exactly one message: the refused calls on the unopened key above return false silently, and
    // only a failed Open reports.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("Error : Fail to Open the Registry File (Software\\Vornhal Works)"));
}

TEST(StringTable, FileRoundTripKeepsEveryCharacter)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/t.tbl");
    CStringTable table;
    // Newline, tab and backslash all have a meaning in the file format, so they survive only if
    // saving escapes them and loading reverses it.
    table.SetText(7, QStringLiteral("two\nlines\tand a \\ backslash"));
    table.SetText(57344, QStringLiteral("日本語"));
    // An empty text is still an entry. The count of 3 after loading proves that it was written and
    // read back.
    table.SetText(1, QString());
    ASSERT_TRUE(table.SaveFile(path));
    CStringTable read;
    ASSERT_TRUE(read.LoadFile(path));
    EXPECT_EQ(read.GetCount(), 3);
    for (int id : {1, 7, 57344})
        EXPECT_EQ(read.Text(id), table.Text(id));
}

TEST(StringTable, MalformedFilesAreRefusedWithFileAndLine)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray body;
        const char* where;
    };
    const QByteArray header = CStringTable::kFileHeader.toUtf8() + "\n";
    const Case cases[] = {
        {"no header", "12\tText\n", "line 1"},
        {"no tab", header + "12 Text\n", "line 2"},
        {"bad id", header + "1x\tText\n", "line 2"},
        {"negative id", header + "-4\tText\n", "line 2"},
        {"bad escape", header + "# note\n12\tA\\qB\n", "line 3"},
        {"twice", header + "12\tA\r\n12\tB\r\n", "line 3"},
        {"empty", "", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + QStringLiteral("/bad.tbl");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.body);
        // Closing flushes the text to disk before LoadFile opens the same path.
        f.close();
        CStringTable table;
        // This entry shows that a failed load leaves the table untouched. In the duplicate row a
        // good line comes before the bad one, yet the count must stay 1, so entries can't be added
        // while the file is still being read.
        table.SetText(5, QStringLiteral("kept"));
        QString error;
        EXPECT_FALSE(table.LoadFile(path, &error));
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.where))) << error.toStdString();
        EXPECT_EQ(table.Text(5), QStringLiteral("kept"));
        EXPECT_EQ(table.GetCount(), 1);
    }
}

} // namespace
