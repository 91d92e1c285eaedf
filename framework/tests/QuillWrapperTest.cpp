// The post-processor client against a scripted stand-in: worksheets and their layers, layer
// databases and materials, configuration entries, and the proxies' own rules.
#include "FakeSiblings.h"

#include "automation/COleException.h"
#include "framework/CNameIntMap.h"
#include "framework/CQuillMaterialDb.h"
#include "framework/CQuillWorksheet.h"
#include "framework/CQuillWrapper.h"
#include "framework/CZoMessageSink.h"

#include <gtest/gtest.h>

namespace {

// Runs the client and its worksheet, material and configuration proxies against a fake program
// whose whole behaviour is this JSON text. Each entry under "objects" is one object; a value
// starting with "@" hands out another of them, "byArgs" picks an answer by argument and "result"
// is the answer for the rest. The fixture loads the script before it connects, and the tests then
// compare returned values, messages shown and the list of calls that the fake recorded. Gaps in
// the script are deliberate: worksheet 1 and configuration entry 2 have no object, which drives
// the failure paths.
const QByteArray kQuillScript = R"js({"objects": {
  "app": {"ProjectFile": "@project", "Version": "3.0.1 (5)", "CloseWindows": {"quit": true},
          "CloseProjectFile": null},
  "project": {
    "FilePathName": "/q/car.qpj", "Save": true,
    "WorksheetCount": 3,
    "WorksheetPartNo": {"byArgs": {"0": "P-100", "1": "P-200", "2": "P-100"}},
    "WorksheetPartName": {"byArgs": {"1": "Dash"}},
    "WorksheetSelectPartNo": null,
    "GetWorksheet": {"byArgs": {"0": "@sheet"}, "result": null},
    "GetLayerDatabase": {"byArgs": {"Foams": "@foams"}, "result": null},
    "ConfigCount": 6,
    "GetConfig": {"byArgs": {"0": "@c0", "1": "@c1", "3": "@c3", "4": "@c4", "5": "@c5"},
                  "result": null},
    "ExportDatabase": true, "ImportDatabase": false, "ExportTDist": true},
  "sheet": {
    "LayerCount": 4,
    "LayerEditSide": {"byArgs": {"0": "FRONT", "1": "front", "2": "BACK", "3": ""}},
    "LayerThickness": {"byArgs": {"0": "1.5mm", "1": "abc", "2": " -2e-3", "3": "+4"}},
    "LayerArea": {"byArgs": {"0": 0.25}},
    "LayerPartNo": {"byArgs": {"0": "L-1"}},
    "AddSubsystemLayer": true,
    "GetPartNoHoleArea": 0.5},
  "foams": {"PartName": "Foam parts", "LockNo": 7,
            "GetMaterial": {"byArgs": {"PU": "@pu"}, "result": null}},
  "pu": {"DBLayerMaterialItem": {"byArgs": {"0": "PU foam", "17": "last"}},
         "DBLayerMaterialItemEq": {"byArgs": {"3": "=A1*2"}},
         "IsYoungsFreq": true, "YoungsFreqCount": 2,
         "YoungsFreq": {"byArgs": {"0": "100", "1": "1000"}},
         "YoungsFreqValue": {"byArgs": {"0": "1e5", "1": "2e5"}},
         "IsLossFreq": false, "LossFreqCount": 0},
  "c0": {"Keyword": "LDB_DEFAULT_FOAM", "Value": "Foams"},
  "c1": {"Keyword": "LDB_DEFAULT_FIBER", "Value": "Foams"},
  "c3": {"Keyword": "LDB_DEFAULT_DAMPING", "Value": "Dampers"},
  "c4": {"Keyword": "OTHER", "Value": "Misc"},
  "c5": {"Keyword": "LDB_DEFAULT_FOAM", "Value": "Foams2"}}})js";

// Gives each test its own fake, connection and message list, so recorded calls and messages never
// carry over from one test to the next.
class QuillWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake is reached over the D-Bus session bus; without one the test stops here instead
        // of failing in each later call.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        CDispatch::SetStartTimeout(60000);
        // Has to come before Connect(), which needs the scripted class to answer.
        m_fakes.Script(CQuillWrapper::kClassName, kQuillScript);
        ASSERT_TRUE(m_quill.Connect());
        ASSERT_TRUE(m_quill.HasProject());
        // Messages are collected here instead of being shown, and the earlier handler is kept for
        // TearDown().
        m_previous = CZoMessageSink::SetHandler([this](const QString& t) { m_messages.append(t); });
    }
    void TearDown() override
    {
        m_quill.Quit();
        // The handler set above captures this fixture, so it must be gone before the fixture is
        // destroyed.
        CZoMessageSink::SetHandler(m_previous);
    }
    // Calls are recorded in order as object, member and typed arguments, with "=" and the value
    // when a property is set. End the prefix with "(" where another member's name starts the same
    // way.
    QStringList CallsMatching(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : m_fakes.Calls(CQuillWrapper::kClassName))
            if (c.startsWith(prefix))
                out.append(c);
        return out;
    }

    // Declared before the client, so it is destroyed after it and outlives the connection.
    CFakeSiblings m_fakes;
    CQuillWrapper m_quill;
    QStringList m_messages;
    CZoMessageSink::Handler m_previous;
};

TEST_F(QuillWrapperTest, WorksheetsAreFoundByPartNumberFirstMatchWins)
{
    EXPECT_EQ(m_quill.GetWorksheetCount(), 3);
    // Worksheets 0 and 2 share this number; the lower index wins.
    EXPECT_EQ(m_quill.FindWorksheet(QStringLiteral("P-100")), 0);
    EXPECT_EQ(m_quill.FindWorksheet(QStringLiteral("P-200")), 1);
    EXPECT_EQ(m_quill.FindWorksheet(QStringLiteral("p-100")), -1);
    EXPECT_EQ(m_quill.GetWorksheetPartName(1), QStringLiteral("Dash"));
    m_quill.SetWorksheetSelectPartNo(2);
    // The index is followed by a second argument 0, and the value set is an empty text.
    EXPECT_EQ(CallsMatching(QStringLiteral("project.WorksheetSelectPartNo")),
              QStringList{QStringLiteral("project.WorksheetSelectPartNo(I4:2,I4:0)=BSTR:")});
}

TEST_F(QuillWrapperTest, AWorksheetThatCannotBeHadIsShownAndGivesFalse)
{
    CQuillWorksheet sheet;
    // The script answers null for worksheet 1. The client turns that into one message and false,
    // and leaves the proxy without an object.
    EXPECT_FALSE(m_quill.GetWorksheet(1, sheet));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Quill_COM:GetWorksheet")});
    EXPECT_FALSE(sheet.HasDispatch());
    try {
        // Calling through an empty proxy throws before anything is sent, with a code and text that
        // callers can tell apart from the program's own errors.
        sheet.GetLayerCount();
        ADD_FAILURE() << "an empty proxy must throw";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 2);
        EXPECT_EQ(e.m_strDescription, QStringLiteral("ZO_COM:Null Dispatch"));
    }
}

TEST_F(QuillWrapperTest, LayersOfAWorksheet)
{
    CQuillWorksheet sheet;
    ASSERT_TRUE(m_quill.GetWorksheet(0, sheet));
    EXPECT_EQ(sheet.GetLayerCount(), 4);
    EXPECT_EQ(sheet.GetLayerPartNo(0), QStringLiteral("L-1"));
    EXPECT_FLOAT_EQ(sheet.GetLayerArea(0), 0.25f);
    // Only the exact text "FRONT" is the front side.
    const bool back[] = {false, true, true, true};
    // Read from "1.5mm", "abc", " -2e-3" and "+4": leading blanks and a sign are accepted, a unit
    // behind the number is ignored, and a text without a number gives 0.
    const double thickness[] = {1.5, 0.0, -0.002, 4.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet.IsLayerBackSide(i), back[i]) << "layer " << i;
        EXPECT_DOUBLE_EQ(sheet.GetLayerThickness(i), thickness[i]) << "layer " << i;
    }
    EXPECT_TRUE(sheet.AddSubsystemLayer(QStringLiteral("Floor"), 3, QStringLiteral("a"),
                                        QStringLiteral("b"), 0.5f, true));
    EXPECT_FLOAT_EQ(sheet.GetPartNoHoleArea(QStringLiteral("x"), QStringLiteral("y"), 2), 0.5f);
    // Shows the types sent as well: the float travels as a double (R8) and the flag as BOOL:1.
    EXPECT_EQ(CallsMatching(QStringLiteral("sheet.AddSubsystemLayer")),
              QStringList{QStringLiteral("sheet.AddSubsystemLayer(BSTR:Floor,I4:3,BSTR:a,BSTR:b,R8:0.5,BOOL:1)")});
    EXPECT_EQ(CallsMatching(QStringLiteral("sheet.GetPartNoHoleArea")),
              QStringList{QStringLiteral("sheet.GetPartNoHoleArea(BSTR:x,BSTR:y,I4:2)")});
}

TEST_F(QuillWrapperTest, ThicknessTextsReadAsTheCLibraryWouldButLocaleFree)
{
    const struct {
        const char* text;
        // "1,5" stops at the comma and gives 1 in any locale. "inf" and "1e999" give 0, so an
        // infinite thickness cannot get into a calculation.
        double value;
    } cases[] = {{"2.5", 2.5}, {"  3e-3 mm", 0.003}, {"-0.5x", -0.5}, {"", 0.0},
                 {"mm 2", 0.0}, {"1,5", 1.0}, {"inf", 0.0}, {"1e999", 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CQuillWorksheet::LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(QuillWrapperTest, LayerMaterialFillsTheRecordFromItsDatabase)
{
    EXPECT_EQ(m_quill.GetDatabasePartName(QStringLiteral("Foams")), QStringLiteral("Foam parts"));
    EXPECT_EQ(m_quill.GetDatabaseLockNo(QStringLiteral("Foams")), 7);
    EXPECT_EQ(m_quill.GetLayerDatabaseDispatch(QStringLiteral("Foams")).GetIDispatch() != nullptr, true);
    try {
        // Asking for the database itself throws when it is missing, while GetLayerMaterial() below
        // answers false for the same name.
        m_quill.GetLayerDatabaseDispatch(QStringLiteral("None"));
        ADD_FAILURE();
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_strDescription, QStringLiteral("Quill_COM:GetMatDB"));
    }

    CQuillLayerMaterial record;
    // Three separate refusals: no record to fill, no such database, and a database without that
    // material.
    EXPECT_FALSE(m_quill.GetLayerMaterial(QStringLiteral("Foams"), QStringLiteral("PU"), nullptr));
    EXPECT_FALSE(m_quill.GetLayerMaterial(QStringLiteral("None"), QStringLiteral("PU"), &record));
    EXPECT_FALSE(m_quill.GetLayerMaterial(QStringLiteral("Foams"), QStringLiteral("Steel"), &record));
    EXPECT_TRUE(m_messages.isEmpty()); // database failures are silent
    ASSERT_TRUE(m_quill.GetLayerMaterial(QStringLiteral("Foams"), QStringLiteral("PU"), &record));
    EXPECT_EQ(record.items[0], QStringLiteral("PU foam"));
    EXPECT_EQ(record.items[17], QStringLiteral("last"));
    EXPECT_EQ(record.itemEquations[3], QStringLiteral("=A1*2"));
    EXPECT_TRUE(record.youngsTable);
    // The count in the script sets the length: two entries are read for the frequencies and two
    // for the values, and they match by index.
    EXPECT_EQ(record.youngsFreqs, (QStringList{"100", "1000"}));
    EXPECT_EQ(record.youngsValues, (QStringList{"1e5", "2e5"}));
    EXPECT_FALSE(record.lossTable);
    EXPECT_TRUE(record.lossFreqs.isEmpty());
    // One call for each item from 0 to 17. The count also shows that the refused calls above read
    // no items, and the "(" keeps the calls for the equations out.
    EXPECT_EQ(CallsMatching(QStringLiteral("pu.DBLayerMaterialItem(")).size(), 18);
}

TEST_F(QuillWrapperTest, ConfigurationSkipsEntriesThatCannotBeFetched)
{
    // The old entry shows that the list is emptied before it is filled.
    QStringList values{QStringLiteral("stale")};
    // Entry 2 of the 6 cannot be fetched and is skipped without ending the search: the matches are
    // entries 0 and 5, in that order.
    EXPECT_EQ(m_quill.GetConfigValues(QStringLiteral("LDB_DEFAULT_FOAM"), values), 2);
    EXPECT_EQ(values, (QStringList{"Foams", "Foams2"}));
    // Keywords are case-sensitive, and a search without a match still empties the list.
    EXPECT_EQ(m_quill.GetConfigValues(QStringLiteral("ldb_default_foam"), values), 0);
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(QuillWrapperTest, DefaultLayerDatabasesKeepTheFirstKind)
{
    CNameIntMap map;
    // Must be gone afterwards, because the map is cleared before it is filled.
    map.Add(QStringLiteral("old"), 9);
    // A null map is accepted and does nothing.
    m_quill.GetDefaultLayerDatabases(nullptr);
    m_quill.GetDefaultLayerDatabases(&map);
    // Foams, Dampers and Foams2. Foams is named by two entries but stored once, and Misc has a
    // keyword that is not a default database.
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.Lookup(QStringLiteral("Foams")), 1); // foam came before fiber
    // The value stands for the kind of the keyword, not for the entry's index, which is 3 here.
    EXPECT_EQ(map.Lookup(QStringLiteral("Dampers")), 4);
    EXPECT_EQ(map.Lookup(QStringLiteral("Foams2")), 1);
    EXPECT_EQ(map.Lookup(QStringLiteral("Misc")), -1);
    EXPECT_EQ(map.Lookup(QStringLiteral("old")), -1);
}

TEST_F(QuillWrapperTest, ProjectFilesAndClosing)
{
    EXPECT_EQ(m_quill.GetVersion(), QStringLiteral("3.0.1 (5)"));
    EXPECT_EQ(m_quill.GetProjectPath(), QStringLiteral("/q/car.qpj"));
    EXPECT_TRUE(m_quill.Save());
    EXPECT_TRUE(m_quill.ExportDatabase(QStringLiteral("/q/db.txt")));
    // The script answers false here, which shows that the program's own answer is passed on.
    EXPECT_FALSE(m_quill.ImportDatabase(QStringLiteral("/q/db.txt")));
    EXPECT_TRUE(m_quill.ExportTDist(QStringLiteral("/q/t.txt"), 4));
    EXPECT_EQ(CallsMatching(QStringLiteral("project.ExportTDist")),
              QStringList{QStringLiteral("project.ExportTDist(BSTR:/q/t.txt,I4:4)")});
    m_quill.CloseProject();
    // Closing drops the project but keeps the connection to the program, so calls to the
    // application still work below.
    EXPECT_FALSE(m_quill.HasProject());
    EXPECT_EQ(CallsMatching(QStringLiteral("app.CloseProjectFile")).size(), 1);
    CQuillConfig config;
    try {
        // Without a project, fetching an entry throws, while Save() further down only answers
        // false.
        m_quill.GetConfig(0, config);
        ADD_FAILURE();
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_strDescription, QStringLiteral("ZO_COM:Project not available"));
    }
    EXPECT_EQ(m_quill.Save(), false);
    m_quill.CloseWindows();
    EXPECT_EQ(CallsMatching(QStringLiteral("app.CloseWindows")).size(), 1);
}

TEST(NameIntMapTest, AddKeepsTheFirstValueExceptForMinusOne)
{
    CNameIntMap map;
    map.Add(QStringLiteral("a"), 3);
    map.Add(QStringLiteral("a"), 4);
    map.Add(QStringLiteral("b"), -1);
    map.Add(QStringLiteral("b"), 2); // a name stored with -1 counts as absent
    // One entry for "a", whose second value is ignored, and two for "b", because the -1 did not
    // stop the second one from being added.
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.Lookup(QStringLiteral("a")), 3);
    EXPECT_EQ(map.Lookup(QStringLiteral("b")), -1); // the first entry answers
    EXPECT_EQ(map.Lookup(QStringLiteral("A")), -1);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
}

} // namespace
