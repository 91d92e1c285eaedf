// The whole import of a model's data through a calculation manager, against a scripted
// stand-in of the model program whose document has input subsystems, experimental energy
// ratios and a trim database with parts groups, which the sample document lacks: bands,
// plates and cavities with their table indexes, faces, sorted parts groups with back cavities,
// and the question about inputs without ratios to the target.
#include "automation/CProjectManager.h"

#include "automation/CRevoManager.h"
#include "automation/CRevoWrapper.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/IHarloUserInteraction.h"

#include "FakeSiblings.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace {

// Drives CProjectManager::ImportHSEAModelData through a real CRevoManager whose program is a
// scripted fake, and compares the resulting model data with the script. Script() supplies the
// whole document as JSON; the failure tests alter a copy of its text to break one step. The
// fixture's Import() owns the manager for one import and reports the input flags left behind,
// while this handler records messages and questions and gives the preset answer. The target cavity
// has to be set on the link before an import, because the energy ratios are looked up against it.
// The handler installs itself on construction and restores the previous one on destruction.
class AnsweringUi : public IHarloUserInteraction {
public:
    AnsweringUi() { m_previous = SetHarloUserInteraction(this); }
    ~AnsweringUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        questions << text;
        return answer;
    }
    QStringList messages;
    QStringList questions;
    Answer answer = Answer::No;

private:
    IHarloUserInteraction* m_previous = nullptr;
};

// Plates Roof, Floor, Dash and cavities Cabin, Trunk, Engine, listed mixed. Roof, Dash and
// Cabin are inputs; only Dash has non-zero ratios to the target Cabin (Roof has a zero, Cabin
// none). `dashRatios` replaces Dash's ratios.
QByteArray Script(const char* dashRatios)
{
    // The values are chosen so that a mix-up shows. The table holds both "Roof-F" at 1 and "Roof-"
    // at 5, so a plate looked up by the wrong name gets the wrong index, and it has no row for
    // Engine. The Cabin's neighbours include a Tunnel that is not among the subsystems. "result"
    // answers the calls whose arguments are not listed: Roof weighs 12.5, the other plates 1.5.
    // DASH in capitals occurs once, so the replacement at the end leaves the name "Dash" alone.
    return QByteArray(R"({
 "objects": {
  "app": { "ProjectFile": "@doc", "GetProcessID": "$pid", "CloseWindows": { "quit": true } },
  "doc": {
   "ModelProject": { "byArgs": { "0": "@mp" } },
   "IsInputSubsystem": { "byArgs": { "Roof": true, "Dash": true, "Cabin": true }, "result": false }
  },
  "mp": {
   "Name": "Base model",
   "Subsystems": "@subs",
   "GetSubsystemType": { "byArgs": { "Roof": 1, "Floor": 1, "Dash": 1, "Cabin": 2, "Trunk": 2, "Engine": 2 } },
   "GetPlateMass": { "byArgs": { "Roof": 12.5 }, "result": 1.5 },
   "GetPlateArea": 2.5,
   "GetCavityVolume": { "byArgs": { "Trunk": 0.4 }, "result": 3.5 },
   "GetCavitySurfaceArea": 4.5,
   "ASEAData": "@asea",
   "HSEAData": "@hsea",
   "TrimDatabase": "@db"
  },
  "subs": { "Count": 6, "Item": { "byArgs": { "0": "Roof", "1": "Cabin", "2": "Floor", "3": "Trunk", "4": "Dash", "5": "Engine" } } },
  "asea": {
   "GetFreqInfo": { "R8": [1, 125, 1000] },
   "SubsystemTable": "@table",
   "CavityIDlfData": { "byArgs": { "Cabin": "@idCabin", "Trunk": "@idTrunk", "Engine": "@idEngine" } },
   "TrimDatabase": "@db"
  },
  "table": { "Count": 6, "Item": { "byArgs": { "0": "Cabin-", "1": "Roof-F", "2": "Floor-F", "3": "Dash-F", "4": "Trunk-", "5": "Roof-" } } },
  "idCabin": { "GetSubsystemCount": 3, "GetSubsystem": { "byArgs": { "0": "Roof", "1": "Tunnel", "2": "Floor" } } },
  "idTrunk": { "GetSubsystemCount": 1, "GetSubsystem": { "byArgs": { "0": "Floor" } } },
  "idEngine": { "GetSubsystemCount": 1, "GetSubsystem": { "byArgs": { "0": "Dash" } } },
  "hsea": { "GetExpErArray": { "byArgs": { "Roof,Cabin": { "R8": [0.5, 0] }, "Dash,Cabin": DASH } } },
  "db": {
   "PartsGroupCount": 2,
   "PartsGroupNo": { "byArgs": { "0": "P-1", "1": "P-2" } },
   "PartsGroupName": { "byArgs": { "0": "Top", "1": "Floor" } },
   "PartsGroupPlateList": { "byArgs": { "0": "@pl0", "1": "@pl1" } },
   "PartsGroupFrontCavityList": { "byArgs": { "0": "@fc0", "1": "@fc1" } }
  },
  "pl0": { "Count": 1, "Item": { "byArgs": { "0": "Roof" } } },
  "fc0": { "Count": 1, "Item": { "byArgs": { "0": "Cabin" } } },
  "pl1": { "Count": 1, "Item": { "byArgs": { "0": "Floor" } } },
  "fc1": { "Count": 1, "Item": { "byArgs": { "0": "Trunk" } } }
 }
})")
        .replace("DASH", dashRatios);
}

// Compared literally, including the double space; the subsystems concerned follow it, each in
// brackets on its own line.
const QString kNoRatios = QStringLiteral(
    "The following subsystems  have no experimental energy data to the target cavity.\n"
    "Would you like to remove them from the input subsystems list?");

class ProjectManagerImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        m_fakes.ServeClass(CRevoWrapper::kClassName);
        // Matches the second half of the script's "Roof,Cabin" and "Dash,Cabin" ratio keys. Tests
        // that build their own project have to set it again.
        m_project.GetModel(1)->GetLink()->SetMainTargetCavity(QStringLiteral("Cabin"));
    }

    /// Imports model 1; the inputs afterwards as "name:flag".
    bool Import(QStringList* inputs)
    {
        // Local, so the manager is destroyed on return; the first test relies on this when it
        // waits for the model program to end.
        CRevoManager manager(m_project.GetModel(1)->GetLink(), 0);
        const bool ok = CProjectManager(&m_project).ImportHSEAModelData(1, manager);
        // List 1 holds the plates and list 2 the cavities, so plates come first in the result. The
        // flags are collected after a failed import too, which shows what it left in the model.
        for (int list : {1, 2})
            for (int i = 0; i < Model().GetSubsystemList(list).GetSize(); ++i) {
                const TAG_SUBSYSTEM* s = Model().GetSubsystemList(list).GetAt(i);
                *inputs << QStringLiteral("%1:%2").arg(s->strName).arg(s->nInput);
            }
        return ok;
    }
    CHarloModelData& Model() { return *m_project.GetModel(1); }

    CFakeSiblings m_fakes;
    CHarloProject m_project{true};
    // Last member, so the former handler is restored before the project and the fakes are
    // destroyed.
    AnsweringUi m_ui;
};

TEST_F(ProjectManagerImportTest, ImportsTheModelAndItsPartsGroups)
{
    m_fakes.Script(CRevoWrapper::kClassName, Script(R"({ "R8": [0.5, 0.25] })"));
    QStringList inputs;
    ASSERT_TRUE(Import(&inputs)) << qPrintable(m_ui.messages.join('\n'));

    EXPECT_EQ(Model().GetFreqCount(), 4) << "octaves from 125 Hz to 1 kHz";
    EXPECT_EQ(m_project.GetFreqBands(), Model().GetOctaveManager()) << "the project follows the new table";
    const struct {
        int list;
        const char* name;
        int table;
        double size, area;
    } subsystems[] = {{1, "Roof", 1, 12.5, 2.5}, {1, "Floor", 2, 1.5, 2.5},  {1, "Dash", 3, 1.5, 2.5},
                      {2, "Cabin", 0, 3.5, 4.5}, {2, "Trunk", 4, 0.4, 4.5}, {2, "Engine", -1, 3.5, 4.5}};
    // One cursor per list, indexed by the list number itself, which leaves entry 0 unused. Roof,
    // Floor and Dash are thus expected at 0, 1 and 2 of list 1, in the order the script names them
    // among the cavities.
    int at[3] = {0, 0, 0};
    for (const auto& e : subsystems) {
        SCOPED_TRACE(e.name);
        const TAG_SUBSYSTEM* s = Model().GetSubsystemList(e.list).GetAt(at[e.list]++);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->strName, QString::fromUtf8(e.name));
        EXPECT_EQ(s->nTableIndex, e.table) << "a plate by its \"-F\" name, a cavity by its \"-\" name";
        EXPECT_DOUBLE_EQ(s->dMassOrVolume, e.size);
        EXPECT_DOUBLE_EQ(s->dArea, e.area);
    }
    // The loop above visits just the expected entries; the sizes rule out extra ones.
    EXPECT_EQ(Model().GetSubsystemList(1).GetSize(), 3);
    EXPECT_EQ(Model().GetSubsystemList(2).GetSize(), 3);

    // Roof faces the Cabin only; Floor the Cabin, then the Trunk; Tunnel is no plate.
    const TagCavityFaceList& faces = Model().GetCavityFaceList();
    ASSERT_EQ(faces.GetSize(), 3);
    // Each row is the plate's index, its first cavity and its second, with -1 for none. Floor is
    // {1, 0, 1} because both Cabin (0) and Trunk (1) list it; Dash is {2, 2, -1} because Engine
    // (2) alone does.
    const int expectedFaces[3][3] = {{0, 0, -1}, {1, 0, 1}, {2, 2, -1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(faces.GetAt(i)->nFaceIndex, expectedFaces[i][0]) << i;
        EXPECT_EQ(faces.GetAt(i)->nCavity1, expectedFaces[i][1]) << i;
        EXPECT_EQ(faces.GetAt(i)->nCavity2, expectedFaces[i][2]) << i;
    }

    // Sorted by name; Floor's back cavity is the Cabin behind the Trunk in front.
    const TagPartsGroupList& groups = Model().GetPartsGroupList(0);
    ASSERT_EQ(groups.GetSize(), 2);
    EXPECT_EQ(groups.GetAt(0)->strName, QStringLiteral("Floor"));
    // The position in the trim database, where Floor comes second, and not its place after
    // sorting.
    EXPECT_EQ(groups.GetAt(0)->nIndex, 1);
    EXPECT_EQ(groups.GetAt(0)->cavities1, (CZoArray<int>{1}));
    // Derived from the faces: Floor lies between cavities 0 and 1, and its front list names 1, so
    // 0 is left as the back.
    EXPECT_EQ(groups.GetAt(0)->cavities2, (CZoArray<int>{0}));
    EXPECT_EQ(groups.GetAt(1)->strName, QStringLiteral("Top"));
    EXPECT_EQ(groups.GetAt(1)->plates, (CZoArray<int>{0}));
    // Roof has a single cavity, which is already the front one, so nothing remains for the back.
    EXPECT_TRUE(groups.GetAt(1)->cavities2.IsEmpty());

    EXPECT_EQ(Model().GetLink()->GetModelProjectName(), QStringLiteral("Base model"));
    // Roof's ratios hold a zero and the Cabin has none: both are asked about; No keeps them.
    EXPECT_EQ(m_ui.questions, QStringList{kNoRatios + QStringLiteral("\n[Roof]\n[Cabin]")});
    EXPECT_EQ(inputs, (QStringList{"Roof:1", "Floor:0", "Dash:1", "Cabin:1", "Trunk:0", "Engine:0"}));
    // The model program this import started is gone with its manager.
    ASSERT_EQ(m_fakes.Pids(CRevoWrapper::kClassName).size(), 1);
    EXPECT_TRUE(CFakeSiblings::WaitUntil(
        [&] { return CFakeSiblings::ProcessGone(m_fakes.Pids(CRevoWrapper::kClassName).first()); }));
}

TEST_F(ProjectManagerImportTest, YesRemovesTheInputsWithoutRatiosAndNeedsOneLeft)
{
    const struct {
        const char* label;
        const char* dashRatios;
        bool result;
        QStringList messages;
        // The flags after the import. In the second row Dash has a zero in one band, which is
        // enough to count as having no ratios, and the flags stay cleared although the import
        // fails.
        QStringList inputs;
    } cases[] = {
        {"Dash keeps its ratios and stays an input", R"({ "R8": [0.5, 0.25] })", true, {},
         {"Roof:0", "Floor:0", "Dash:1", "Cabin:0", "Trunk:0", "Engine:0"}},
        {"no input is left", R"({ "R8": [0, 0.25] })", false, {QStringLiteral("There are not any input subsystems.")},
         {"Roof:0", "Floor:0", "Dash:0", "Cabin:0", "Trunk:0", "Engine:0"}},
    };
    m_ui.answer = IHarloUserInteraction::Answer::Yes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.messages.clear();
        m_ui.questions.clear();
        // Both rows import into the same project. The six names expected again in the second row
        // show that a repeated import replaces the subsystems instead of adding to them.
        m_fakes.Script(CRevoWrapper::kClassName, Script(c.dashRatios));
        QStringList inputs;
        EXPECT_EQ(Import(&inputs), c.result);
        EXPECT_EQ(m_ui.messages, c.messages);
        EXPECT_EQ(m_ui.questions.size(), 1);
        EXPECT_EQ(inputs, c.inputs);
    }
}

TEST_F(ProjectManagerImportTest, AServerErrorEndsTheImportAtItsStep)
{
    const struct {
        const char* label;
        const char* from;
        const char* to;
        QStringList messages;
        // GetSubsystemType fails before a plate is stored, giving 0; by the time the faces are
        // read all 3 plates are in place.
        int plates; // what came before the failure stays
        // Without a trim database the import still fails, but silently and with the 3 faces
        // already built.
        int faces;
    } cases[] = {
        {"reading the subsystems", R"("GetSubsystemType": {)",
         R"("GetSubsystemType": { "error": [11, "Unknown subsystem."],)",
         {QStringLiteral("ERR:updateSubsystemInfo\nUnknown subsystem.")}, 0, 0},
        {"reading the faces", R"("CavityIDlfData": {)", R"("CavityIDlfData": { "error": [12, "No cavity function."],)",
         {QStringLiteral("ERR:updateCavityFaceInfo\nNo cavity function.")}, 3, 0},
        {"no trim database", R"("TrimDatabase": "@db"
  },
  "table")", R"("TrimDatabase": null
  },
  "table")", {}, 3, 3},
    };
    // The error rows put an "error" entry at the head of an existing object, so the JSON stays
    // valid. The trim database row matches on into the "table" key because the same entry also
    // stands under "mp", and only the one under "asea" is to become null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.messages.clear();
        m_ui.questions.clear();
        const QByteArray script = Script(R"({ "R8": [0.5] })");
        // A replacement that finds nothing changes nothing, so a script edited without these rows
        // would run the import unbroken; this stops the test with a clear cause.
        ASSERT_TRUE(script.contains(c.from));
        // The copy is needed because replace() works in place and the script is const.
        m_fakes.Script(CRevoWrapper::kClassName, QByteArray(script).replace(c.from, c.to));
        // A project of its own, so the plates and faces counted below come from this row's import
        // and not from an earlier one.
        CHarloProject project(true);
        project.GetModel(1)->GetLink()->SetMainTargetCavity(QStringLiteral("Cabin"));
        {
            // The inner block ends the manager before the results are checked and before the
            // project that owns its link goes away.
            CRevoManager manager(project.GetModel(1)->GetLink(), 0);
            EXPECT_FALSE(CProjectManager(&project).ImportHSEAModelData(1, manager));
        }
        EXPECT_EQ(m_ui.messages, c.messages);
        EXPECT_TRUE(m_ui.questions.isEmpty());
        EXPECT_EQ(project.GetModel(1)->GetSubsystemList(1).GetSize(), c.plates);
        EXPECT_EQ(project.GetModel(1)->GetCavityFaceList().GetSize(), c.faces);
        // The progress dialog must not outlive an import that stopped early.
        EXPECT_EQ(GetProgressDlg(), nullptr);
    }
}

TEST_F(ProjectManagerImportTest, AModelProgramThatEndsMidwayFailsTheImportWithAMessage)
{
    const QByteArray script = Script(R"({ "R8": [0.5] })");
    const char* from = R"("GetPlateMass": {)";
    ASSERT_TRUE(script.contains(from));
    m_fakes.Script(CRevoWrapper::kClassName, QByteArray(script).replace(from, R"("GetPlateMass": { "quit": true,)"));
    QStringList inputs;
    EXPECT_FALSE(Import(&inputs));
    // An ASSERT, since first() below needs an entry. The wording is left open; what counts is that
    // the user gets exactly one message and that it says something.
    ASSERT_EQ(m_ui.messages.size(), 1);
    EXPECT_FALSE(m_ui.messages.first().isEmpty());
    EXPECT_TRUE(m_ui.questions.isEmpty());
    EXPECT_EQ(GetProgressDlg(), nullptr);
}

} // namespace
