// Hole areas of the TL/IL/absorption analysis against the post-processor's stand-in: the sums
// over a SYSTEM's worksheets, the tables the engine loads for the SYSTEM and its panels, a
// Cancel or a failing post-processor ending the load, and no post-processor project leaving
// every hole area 0.
#include "analyses/CMirelCalc.h"
#include "analyses/CMirelHoleAreas.h"
#include "automation/CProjectManager.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CQuillWrapper.h"
#include "framework/CZoMessageSink.h"

#include "FakeSiblings.h"
#include "SeaTestPaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Worksheets "Dash" and "Floor" (part "Tunnel" has none). Dash's layers: "[A]120", "130",
// "[B]120"; Floor's: "140", "[X]120". Hole areas are binary fractions, exact in single precision.
const char* const kHoleQuillScript = R"({"objects": {
  "app": {"ProjectFile": "@project", "SetVisible": null, "CloseWindows": {"quit": true}},
  "project": {"FilePathName": "/rig/car.quill", "WorksheetCount": 3,
              "WorksheetPartNo": {"byArgs": {"0": "Roof", "1": "Dash", "2": "Floor"}},
              "GetWorksheet": {"byArgs": {"0": "@roof", "1": "@dash", "2": "@floor"}}},
  "roof": {"LayerCount": 0, "GetPartNoHoleArea": 64.0},
  "dash": {"LayerCount": 3, "LayerPartNo": {"byArgs": {"0": "[A]120", "1": "130", "2": "[B]120"}},
           "GetPartNoHoleArea": {"byArgs": {",,1": 0.5, ",[A]120,0": 0.125, ",130,0": 0.03125,
                                            ",[B]120,0": 16.0, "Front,,1": 0.25, "Front,[A]120,0": 0.0625},
                                 "result": 0.0}},
  "floor": {"LayerCount": 2, "LayerPartNo": {"byArgs": {"0": "140", "1": "[X]120"}},
            "GetPartNoHoleArea": {"byArgs": {",,1": 1.0, ",[X]120,0": 0.75, ",140,0": 0.5,
                                             "Rear,,1": 2.0, "Rear,[X]120,0": 1.5},
                                  "result": 0.0}}}})";

class MirelHoleAreasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        CDispatch::SetStartTimeout(60000);
        // The default script is in place before anything connects. A test may put its own script
        // over it as long as it does so before its first use of Quill().
        m_fakes.Script(CQuillWrapper::kClassName, kHoleQuillScript);
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        m_previous = CZoMessageSink::SetHandler([this](const QString& t) { m_messages.append(t); });
    }
    void TearDown() override
    {
        CZoMessageSink::SetHandler(m_previous);
        m_quill.Quit();
    }
    // Connects on first use rather than in SetUp, so a test that replaces the script does so
    // before the connection and a test that needs no post-processor never starts one. A failed
    // connection is an EXPECT because ASSERT cannot be used in a function that returns a value.
    CQuillWrapper& Quill()
    {
        if (!m_quill.HasApplication()) {
            EXPECT_TRUE(m_quill.Connect());
        }
        return m_quill;
    }
    // Counts logged calls by their beginning. A start that stops inside the argument list matches
    // whatever arguments follow, for example either value of the flag.
    int CallCount(const QString& start) const
    {
        int n = 0;
        for (const QString& c : m_fakes.Calls(CQuillWrapper::kClassName))
            n += c.startsWith(start) ? 1 : 0;
        return n;
    }

    CFakeSiblings m_fakes;
    CQuillWrapper m_quill;
    QStringList m_messages;
    CZoMessageSink::Handler m_previous;
};

} // namespace

TEST_F(MirelHoleAreasTest, SumsOverTheSystemsWorksheets)
{
    // "Tunnel" has no worksheet in the script, so it must add nothing and must not keep "Floor"
    // after it from being found. "Roof" has one but is not asked for; its 64.0 would stand out in
    // any sum it slipped into.
    CMirelHoleAreas holes(Quill(), {QStringLiteral("Dash"), QStringLiteral("Tunnel"), QStringLiteral("Floor")});
    const struct {
        const char* subsystem;
        const char* part;
        bool all;
        double expected;
    } cases[] = {
        {"", "", true, 0.5 + 1.0},          // empty part number: each worksheet's own figure
        {"", "120", false, 0.125 + 0.75},   // tagged layers match untagged; the first one counts
        {"", "130", false, 0.03125},        // only Dash has the part
        {"", "140", false, 0.5},
        {"", "999", false, 0.0},            // no layer matches: nothing added
        {"", "[A]120", false, 0.0},         // the tag is not part of the number
        {"Front", "", true, 0.25},
        {"Front", "120", false, 0.0625},
        {"Rear", "120", false, 1.5},
    };
    // For "120" Dash gives 0.125 from "[A]120" and Floor 0.75 from "[X]120", 0.875 together.
    // Counting Dash's second match "[B]120" too would give 16.875.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(holes.Sum(QString::fromLatin1(c.subsystem), QString::fromLatin1(c.part), c.all), c.expected)
            << c.subsystem << "/" << c.part;
    // The layer's number goes back as stored, with the subsystem and the flag.
    const QStringList calls = m_fakes.Calls(CQuillWrapper::kClassName);
    // The log shows each argument with its type, and the flag as I4 0 or 1. The tag must still be
    // in the number, since the script only has figures under the tagged form.
    EXPECT_TRUE(calls.contains(QStringLiteral("dash.GetPartNoHoleArea(BSTR:Front,BSTR:[A]120,I4:0)"))) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("floor.GetPartNoHoleArea(BSTR:,BSTR:,I4:1)"))) << calls.join('\n').toStdString();
    EXPECT_EQ(CallCount(QStringLiteral("dash.GetPartNoHoleArea(BSTR:,BSTR:[B]120")), 0);
    // Worksheets and layers are read once, however many figures are asked.
    EXPECT_EQ(CallCount(QStringLiteral("dash.LayerCount")), 1);
    // The two fetches are Dash and Floor: a worksheet whose part is not in the list is never
    // fetched.
    EXPECT_EQ(CallCount(QStringLiteral("project.GetWorksheet(")), 2);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(MirelHoleAreasTest, TablesForTheSystemAndEachPanelAndCancel)
{
    CMirelHoleAreas holes(Quill(), {QStringLiteral("Dash"), QStringLiteral("Floor")});
    const QStringList parts{QStringLiteral("120"), QStringLiteral("999")};
    CMirelHoleAreas::Tables tables;
    int steps = 0, asked = 0;
    // This cancel callback never returns true, it only counts how often it is asked.
    ASSERT_TRUE(holes.Load(parts, {QStringLiteral("Front"), QStringLiteral("Rear")}, tables,
                           [&asked] { return ++asked < 0; }, [&steps] { ++steps; }));
    // Index 0 holds the figure for the empty part number and part k sits at k + 1: 0.5 + 1.0 =
    // 1.5, then 0.125 + 0.75 = 0.875 for "120", then 0 for "999".
    EXPECT_EQ(tables.list, (std::vector<double>{1.5, 0.875, 0.0}));
    ASSERT_EQ(tables.subsystems.size(), 2u);
    EXPECT_EQ(tables.subsystems[0], (std::vector<double>{0.25, 0.0625, 0.0}));
    EXPECT_EQ(tables.subsystems[1], (std::vector<double>{2.0, 1.5, 0.0}));
    // One step for each table: the SYSTEM's and the two panels'.
    EXPECT_EQ(steps, 3);
    // Two parts in each of three tables make six; the figure at index 0 is not followed by a
    // question.
    EXPECT_EQ(asked, 6) << "Cancel is asked after each part";

    // A Cancel at the first panel's first part ends the load.
    asked = 0;
    // The SYSTEM's two parts use up the first two questions, so the third falls on "Front" with
    // part "120".
    EXPECT_FALSE(holes.Load(parts, {QStringLiteral("Front"), QStringLiteral("Rear")}, tables,
                            [&asked] { return ++asked == 3; }, {}));
    EXPECT_EQ(asked, 3);
}

TEST_F(MirelHoleAreasTest, WorksheetThatCannotBeHadFailsTheLoad)
{
    // The worksheet is listed under the wanted name, but fetching it yields no object.
    m_fakes.Script(CQuillWrapper::kClassName, R"({"objects": {
      "app": {"ProjectFile": "@project", "CloseWindows": {"quit": true}},
      "project": {"WorksheetCount": 1, "WorksheetPartNo": "Dash", "GetWorksheet": null}}})");
    // Construction stands outside the EXPECT_THROW, so it must not throw itself; the failure has
    // to come from Load.
    CMirelHoleAreas holes(Quill(), {QStringLiteral("Dash")});
    CMirelHoleAreas::Tables tables;
    // A failure is an exception, while a return of false means Cancel. Even with no parts and no
    // panels, the SYSTEM's own figure needs the worksheet.
    EXPECT_THROW(holes.Load({}, {}, tables, {}, {}), CHarloUserException);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Quill_COM:GetWorksheet")});
}

// --- the engine on the sample design project ------------------------------------------------

namespace {

// Adds a copy of the sample project to the scripted post-processor. The fixture itself acts as the
// current document and as the user interaction, so the engine finds its project here and no dialog
// can wait for an answer.
class MirelHoleLoad : public MirelHoleAreasTest, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        MirelHoleAreasTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        CAtomicFile::SetMarkerFolder(m_dir.filePath(QStringLiteral("markers")));
        // Works on a copy in the temporary folder, so the sample in the source tree stays as it
        // is.
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/sample-car.hlo"), GetPathName()));
        QString error;
        m_project = CHarloDoc::ReadProjectFile(GetPathName(), &error);
        ASSERT_TRUE(m_project) << error.toStdString();
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
        m_savedOpener = CMirelCalc::QuillOpener();
        // Stands in for opening the project: it records the path asked for and hands over the
        // fixture's wrapper. The opener is shared by the whole process and captures this fixture,
        // so it must be restored in TearDown.
        CMirelCalc::QuillOpener() = [this](const QString& path) -> CQuillWrapper& {
            m_opened << path;
            return Quill();
        };
    }
    void TearDown() override
    {
        // The opener, the user interaction and the document all refer to this fixture, so they are
        // put back before the project is freed. The base part comes last because it quits the
        // wrapper.
        CMirelCalc::QuillOpener() = m_savedOpener;
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
        m_project.reset();
        CAtomicFile::SetMarkerFolder(QString());
        MirelHoleAreasTest::TearDown();
    }
    CHarloProject* GetProject() const override { return m_project.get(); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    void ShowMessage(const QString& text) override { m_shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    CHarloModelData* Model() const { return m_project->GetModel(1); }
    /// The acoustic SYSTEM with the most trim parts.
    CHarloSystem* System() const
    {
        CHarloSystem* best = nullptr;
        CHarloSystemGroup* group = Model()->GetSystemGroup(kHarloKindAcoustic);
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            CHarloSystem* c = group->GetSystem(s);
            // Only parts list 0 is compared, and the strict comparison keeps the first SYSTEM on a
            // tie.
            if (!best || c->GetEtlPartsList(0).GetSize() > best->GetEtlPartsList(0).GetSize())
                best = c;
        }
        return best;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloProject> m_project;
    QStringList m_shown;
    QStringList m_opened;
    std::function<CQuillWrapper&(const QString&)> m_savedOpener;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

} // namespace

TEST_F(MirelHoleLoad, NoPostProcessorProjectLeavesEveryHoleAreaZero)
{
    Model()->SetQuillProjectFile(QString());
    CMirelCalc calc(m_project.get());
    ASSERT_TRUE(calc.Setup(System(), Model()));
    // Having no project is a normal case and counts as success, not as a failed load.
    EXPECT_TRUE(calc.LoadHoleAreas());
    // The table stays empty instead of being filled with zeros, so GetHoleArea must give 0 for an
    // index without an entry.
    EXPECT_TRUE(calc.GetListHoleAreas().empty());
    for (int i = 0; i < calc.GetItemCount(); ++i)
        EXPECT_DOUBLE_EQ(calc.GetItem(i)->GetHoleArea(0), 0.0);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(MirelHoleLoad, SystemAndPanelsGetTheirWorksheetsHoleAreas)
{
    CHarloSystem* system = System();
    Model()->SetQuillProjectFile(QStringLiteral("/rig/car.quill"));
    // The trim parts the ETL calculation would have listed.
    system->GetEtlPartsList(0).Add(new TAG_ETLPARTS{QStringLiteral("120"), QStringLiteral("Felt"), {}});
    // With an entry in both lists there is a second part number, which the zero at index 2 below
    // relies on.
    system->GetEtlPartsList(1).Add(new TAG_ETLPARTS{QStringLiteral("130"), QStringLiteral("Carpet"), {}});
    CMirelCalc calc(m_project.get());
    ASSERT_TRUE(calc.Setup(system, Model()));
    ASSERT_GT(calc.GetItemCount(), 0);
    QStringList sheets;
    CProjectManager::GetSystemPartNames(Model(), system, sheets);
    ASSERT_FALSE(sheets.isEmpty());
    // One worksheet, that of the SYSTEM's first part; every figure asked of it is 0.5, the
    // first panel's figures 0.25.
    const QString panel = calc.GetItem(0)->GetName();
    // Must be set before LoadHoleAreas, which connects through the opener. Only the first part
    // number gets a layer, tagged "[T]", and the panel's two figures are keyed by its name; any
    // other question gets 0.5.
    m_fakes.Script(CQuillWrapper::kClassName, QStringLiteral(R"({"objects": {
      "app": {"ProjectFile": "@project", "SetVisible": null, "CloseWindows": {"quit": true}},
      "project": {"WorksheetCount": 1, "WorksheetPartNo": "%1", "GetWorksheet": "@sheet"},
      "sheet": {"LayerCount": 1, "LayerPartNo": "[T]%2",
                "GetPartNoHoleArea": {"byArgs": {"%3,,1": 0.25, "%3,[T]%2,0": 0.25}, "result": 0.5}}}})")
                                                    .arg(sheets[0], calc.GetPartNumbers().value(0), panel)
                                                    .toUtf8());
    ASSERT_TRUE(calc.LoadHoleAreas()) << calc.Messages().join('\n').toStdString();
    ASSERT_FALSE(GetQuillProjectPath(Model()).isEmpty());
    EXPECT_EQ(m_opened, QStringList{GetQuillProjectPath(Model())});
    const int parts = int(calc.GetPartNumbers().size());
    ASSERT_GT(parts, 1);
    // One entry more than there are parts, for the figure at index 0.
    std::vector<double> list(size_t(parts) + 1, 0.0);
    list[0] = 0.5;
    list[1] = 0.5; // only the first part has a layer
    EXPECT_EQ(calc.GetListHoleAreas(), list);
    for (int i = 0; i < calc.GetItemCount(); ++i) {
        const CMirelSubsystem* item = calc.GetItem(i);
        // The script knows panels by name only, so another panel of the same name would get 0.25
        // as well.
        const double figure = item->GetName() == panel ? 0.25 : 0.5;
        EXPECT_DOUBLE_EQ(item->GetHoleArea(0), figure) << item->GetName().toStdString();
        EXPECT_DOUBLE_EQ(item->GetHoleArea(1), figure);
        // Index 2 is the second part number; no layer matches it, so it stays 0 even though the
        // script would answer 0.5 if asked.
        EXPECT_DOUBLE_EQ(item->GetHoleArea(2), 0.0);
    }
}

TEST_F(MirelHoleLoad, FailingPostProcessorFailsTheRun)
{
    CHarloSystem* system = System();
    Model()->SetQuillProjectFile(QStringLiteral("/rig/car.quill"));
    // Taken before the run, to show that a failed run leaves the SYSTEM's level as it was.
    const int level = system->GetCalculatedLevel();
    // Replaces the fixture's opener for this test; TearDown restores the one saved in SetUp.
    CMirelCalc::QuillOpener() = [](const QString&) -> CQuillWrapper& { throw CHarloUserException(); };
    CMirelCalc calc(m_project.get());
    ASSERT_TRUE(calc.Setup(system, Model()));
    EXPECT_FALSE(calc.Run(1));
    EXPECT_EQ(system->GetCalculatedLevel(), level);
    // Exactly one message, which names the project path, so the user learns which project could
    // not be read.
    EXPECT_EQ(calc.Messages(), QStringList{CMirelCalc::kHolesFailed.arg(GetQuillProjectPath(Model()))});
    // Without the program's post-processor at all: the same.
    CMirelCalc::QuillOpener() = nullptr;
    // The same object is set up again, so Setup must also work after a failed run.
    ASSERT_TRUE(calc.Setup(system, Model()));
    EXPECT_FALSE(calc.Run(1));
    EXPECT_EQ(system->GetCalculatedLevel(), level);
}
