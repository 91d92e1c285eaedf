// The flat-sample calculation: layers merged for the parts information, and a run over a
// scripted stand-in of the model program whose call log shows each case's own process (a case
// calculated already starts none), the base model opened, the case file imported, IL and Alpha
// read from the "Plate-F" column of "Cav Upr", a failed import reported (not "complete") while
// the other cases keep their values, and every process ended.
#include "analyses/CFlatSampleCalc.h"

#include "automation/CRevoWrapper.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloProject.h"
#include "core/CMirelData.h"
#include "core/CProgressState.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CJoltWrapper.h"
#include "framework/CQuillWrapper.h"

#include "FakeSiblings.h"
#include "SeaChildProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <unistd.h>

namespace {

CFlatSampleData::CLayer Layer(const char* material, const char* sheet, const char* group, double thickness)
{
    CFlatSampleData::CLayer l;
    l.partNo = QStringLiteral("[7]120");
    l.materialNo = QString::fromLatin1(material);
    l.worksheetPart = QString::fromLatin1(sheet);
    l.groupNo = QString::fromLatin1(group);
    l.thickness = thickness;
    return l;
}

TEST(FlatSampleCalc, CopyMergedLayersJoinsEqualNeighboursWithinOnePercent)
{
    CFlatSampleData data(QStringLiteral("120"), QStringLiteral("Dash"), QStringLiteral("Dash"), QStringLiteral("A"),
                         QStringLiteral("S"));
    // (material, worksheet part, group, thickness) -> merged thicknesses
    data.AddLayer(Layer("M1", "Dash", "1", 2.0));
    data.AddLayer(Layer("M1", "Dash", "1", 2.01));  // within 1 %: joins the one before
    data.AddLayer(Layer("M1", "Dash", "1", 2.1));   // 4.01 / 2.1 is not within 1 %: stays
    data.AddLayer(Layer("M1", "Dash", "1", 2.1));   // joins the 2.1 before
    data.AddLayer(Layer("M1", "Dash", "2", 4.2));   // another group
    data.AddLayer(Layer("M1", "Floor", "2", 4.2));  // another worksheet part
    data.AddLayer(Layer("M2", "Floor", "2", 4.2));  // another material
    CFlatSampleData target;
    target.AddLayer(Layer("old", "x", "y", 1.0));
    CFlatSampleCalc(&data).CopyMergedLayers(target);
    const double want[] = {4.01, 4.2, 4.2, 4.2, 4.2};
    ASSERT_EQ(target.GetLayerCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(target.GetLayerThickness(i), want[i], 1e-12) << i;
    EXPECT_EQ(target.GetLayerMaterialNo(4), QStringLiteral("M2"));
    EXPECT_EQ(data.GetLayerCount(), 7) << "the source keeps its layers";
}

const QString kRevo = CRevoWrapper::kClassName;

// Three bands; the IL function holds the cavity's own column before the plate's.
const char* const kRevoScript = R"({
  "objects": {
    "app": {
      "ProjectFile": null, "GetProcessID": "$pid", "SetVisible": null, "CloseProjectFile": null,
      "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@doc"}},
      "CloseWindows": {"quit": true}
    },
    "doc": {
      "FilePathName": "Jolt_BASE.revo", "ModelProjectCount": 1, "ModelProject": "@mp",
      "ImportQuillFromFile": {"result": true, "byArgs": {"@BAD@,0": {"error": [4, "_ImportQuillFromFile: FS03.quill: refused"]}}}
    },
    "mp": {"UpdateASEAData": null, "GetCavityILData": "@il", "GetCavityACData": "@ac"},
    "il": {
      "GetDataCount": 3, "GetValuesPerPoint": 2,
      "GetDataIndexArray": {"R8": [250.0, 500.0, 1000.0]}, "GetSubsystemArray": ["Cav Upr-", "Plate-F"],
      "GetValueArray": {"R8": [1.0, 12.0, 2.0, 18.0, 3.0, 24.0]}
    },
    "ac": {
      "GetDataCount": 3, "GetValuesPerPoint": 1,
      "GetDataIndexArray": {"R8": [250.0, 500.0, 1000.0]}, "GetSubsystemArray": ["Plate-F"],
      "GetValueArray": {"R8": [0.2, 0.5, 0.8]}
    }
  }
})";

class FlatSampleRunTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        m_fakes.ServeClass(kRevo);
        CRevoWrapper::SetConnectRetryWait(0);
        m_prevDoc = SetCurrentHarloDocument(this);
        m_prevUi = SetHarloUserInteraction(this);
        const QString jolt = QDir(m_fakes.Dir()).filePath(QStringLiteral("jolt"));
        QDir().mkpath(jolt);
        m_fakes.Script(CJoltWrapper::kClassName,
                       QStringLiteral(R"({"objects": {"app": {"ModuleFileName": "%1/Jolt.exe", "Quit": {"quit": true}}}})")
                           .arg(jolt)
                           .toUtf8());
        m_base = jolt + QStringLiteral("/Jolt_BASE.revo");
        QFile quillBase(jolt + QStringLiteral("/Jolt_BASE.quill"));
        ASSERT_TRUE(quillBase.open(QIODevice::WriteOnly));
        quillBase.write("flat-sample base project");
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_prevUi);
        SetCurrentHarloDocument(m_prevDoc);
        CRevoWrapper::SetConnectRetryWait(5000);
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&m_project); }
    QString GetPathName() const override { return QDir(m_fakes.Dir()).filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::Yes; }

    CFakeSiblings m_fakes;
    CHarloProject m_project{true};
    QString m_base;
    QStringList shown;

private:
    IHarloDocumentContext* m_prevDoc = nullptr;
    IHarloUserInteraction* m_prevUi = nullptr;
};

TEST_F(FlatSampleRunTest, EachCaseOnItsOwnModelProgram)
{
    CFlatSampleData data(QStringLiteral("120"), QStringLiteral("Dash"), QStringLiteral("Dash"), QStringLiteral("Car"),
                         QStringLiteral("Front"));
    data.AddLayer(Layer("M1", "Dash", "1", 2.0));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(data.AddCase({0}, {2.0 + i}), i);
    data.GetCase(0)->il = {40.0, 41.0, 42.0};
    data.GetCase(0)->alpha = {0.1, 0.1, 0.1};
    data.GetCase(1)->note = QStringLiteral("typed by the user");
    const QString bad = data.GetCaseFilePath(QStringLiteral("FS03"));
    QByteArray script(kRevoScript);
    script.replace("@BAD@", bad.toUtf8());
    m_fakes.Script(kRevo, script);

    CFlatSampleCalc calc(&data);
    calc.SetMaxThreads(2);
    EXPECT_FALSE(calc.Run()) << "a failed case is no complete run";
    EXPECT_FALSE(calc.WasCancelled());
    EXPECT_EQ(calc.FailedCases(), QStringList{QStringLiteral("FS03")});
    ASSERT_EQ(calc.Messages().size(), 1);
    // The model program's reason follows the case's own message.
    EXPECT_EQ(calc.Messages()[0], QStringLiteral("FS03: Quill Import Error : [Quill] FS03.quill,[Revo] Jolt_BASE.revo\n"
                                                 "_ImportQuillFromFile: FS03.quill: refused"));

    // FS01 had its values and started nothing; FS02 took the plate's column of both functions.
    EXPECT_EQ(data.GetCase(0)->il, (std::vector<double>{40.0, 41.0, 42.0}));
    EXPECT_EQ(data.GetCase(1)->il, (std::vector<double>{12.0, 18.0, 24.0}));
    EXPECT_EQ(data.GetCase(1)->alpha, (std::vector<double>{0.2, 0.5, 0.8}));
    EXPECT_EQ(data.GetCase(1)->note, QStringLiteral("typed by the user"));
    EXPECT_TRUE(data.GetCase(2)->il.empty());
    EXPECT_EQ(data.GetCaseCount(), 3);

    EXPECT_EQ(m_fakes.Starts(kRevo), 2);
    for (pid_t pid : m_fakes.Pids(kRevo))
        EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); })) << pid;
    const QStringList calls = m_fakes.Calls(kRevo);
    EXPECT_EQ(calls.count(QStringLiteral("app.OpenProjectFile(BSTR:%1)").arg(m_base)), 2);
    EXPECT_EQ(calls.count(QStringLiteral("doc.ImportQuillFromFile(BSTR:%1,I4:0)").arg(data.GetCaseFilePath(QStringLiteral("FS02")))), 1);
    EXPECT_TRUE(calls.contains(QStringLiteral("mp.UpdateASEAData()")));
    EXPECT_TRUE(calls.contains(QStringLiteral("mp.GetCavityILData(BSTR:Cav Upr,I2:1)")));
    EXPECT_TRUE(calls.contains(QStringLiteral("mp.GetCavityACData(BSTR:Cav Upr,I2:1)")));

    // Everything calculated: one more run starts no model program and succeeds.
    data.GetCase(2)->il = {1.0};
    data.GetCase(2)->alpha = {0.5};
    shown.clear();
    EXPECT_TRUE(calc.Run()) << calc.FailedCases().join(',').toStdString() << shown.join('|').toStdString();
    EXPECT_EQ(m_fakes.Starts(kRevo), 2);
}

// The post-processor: the model's project and each case file open in the same stand-in.
const char* const kQuillScript = R"({"objects": {
  "app": {"ProjectFile": null, "CloseWindows": {"quit": true}, "CloseProjectFile": null, "SetVisible": null,
          "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
  "project": {"FilePathName": "/q/car.quill", "Save": true, "WorksheetSelectPartNo": null,
              "GetWorksheet": {"byArgs": {"0": "@sheet"}, "result": null},
              "ConfigCount": 1, "GetConfig": {"byArgs": {"0": "@c0"}, "result": null},
              "ExportDatabase": true, "ImportDatabase": true},
  "sheet": {"AddSubsystemLayer": true},
  "c0": {"Keyword": "LDB_DEFAULT_DAMPING", "Value": "Damping"}}})";

TEST_F(FlatSampleRunTest, CaseFilesStackTheLayersFromTheTop)
{
    m_fakes.Script(CQuillWrapper::kClassName, kQuillScript);
    CFlatSampleData data(QStringLiteral("120"), QStringLiteral("Dash"), QStringLiteral("Dash"), QStringLiteral("Car"),
                         QStringLiteral("Front"));
    data.SetQuillProject(QStringLiteral("/q/car.quill"));
    CFlatSampleData::CLayer felt = Layer("M1", "Dash", "1", 5.0);
    felt.type = QStringLiteral("Felt");
    felt.materialName1 = QStringLiteral("Felt A");
    CFlatSampleData::CLayer damping = Layer("M2", "Dash", "1", 2.0);
    damping.partNo = QStringLiteral("120");
    damping.type = QStringLiteral("Damping");
    data.AddLayer(felt);
    data.AddLayer(damping);
    ASSERT_EQ(data.AddCase({0, 1}, {3.0, 1.5}), 0);
    ASSERT_EQ(data.AddCase({0}, {0.0}), 1);

    CFlatSampleCalc calc(&data);
    ASSERT_TRUE(calc.MakeCaseFile(0));
    const QString file = data.GetCaseFilePath(QStringLiteral("FS01"));
    QFile copied(file);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("flat-sample base project"));
    const QStringList calls = m_fakes.Calls(CQuillWrapper::kClassName);
    const QString database = QFileInfo(file).absolutePath() + QStringLiteral("/car.matdb");
    EXPECT_TRUE(calls.contains(QStringLiteral("project.ExportDatabase(BSTR:%1)").arg(database)));
    EXPECT_TRUE(calls.contains(QStringLiteral("project.ImportDatabase(BSTR:%1)").arg(database)));
    QStringList layers;
    for (const QString& c : calls)
        if (c.startsWith(QStringLiteral("sheet.AddSubsystemLayer(")))
            layers << c.section(QLatin1Char(','), 0, 3);
    // The last layer of the stack first; the damping type flags its layer; the part keeps its tag.
    EXPECT_EQ(layers, QStringList({"sheet.AddSubsystemLayer(BSTR:Plate,I4:1,BSTR:120,BSTR:M2",
                                   "sheet.AddSubsystemLayer(BSTR:Plate,I4:0,BSTR:[7]120,BSTR:M1"}));
    EXPECT_TRUE(calls.contains(QStringLiteral("project.Save()")));

    // A zero thickness stops the file after the base file was copied.
    shown.clear();
    EXPECT_FALSE(calc.MakeCaseFile(1));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Failed to Thickness layer [Felt A].")});
    EXPECT_TRUE(QFile::exists(data.GetCaseFilePath(QStringLiteral("FS02"))));
    for (pid_t pid : m_fakes.Pids(CQuillWrapper::kClassName))
        EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); })) << pid;
}

// The model's post-processor project: worksheets "Dash" and "Floor", layers of the sample's
// part 120 (with and without a tag) and of another part.
const char* const kScanScript = R"({"objects": {
  "app": {"ProjectFile": null, "CloseWindows": {"quit": true}, "CloseProjectFile": null, "SetVisible": null,
          "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
  "project": {"FilePathName": "/q/car.quill", "WorksheetCount": 2,
              "WorksheetPartNo": {"byArgs": {"0": "Dash", "1": "Floor"}},
              "GetWorksheet": {"byArgs": {"0": "@dash", "1": "@floor"}, "result": null},
              "GetLayerDatabase": "@db"},
  "dash": {"LayerCount": 3,
           "LayerPartNo": {"byArgs": {"0": "[7]120", "1": "999", "2": "120"}},
           "LayerMaterialNo": {"byArgs": {"0": "M1", "1": "M9", "2": "M2"}},
           "LayerThickness": {"byArgs": {"0": "2.0", "1": "9", "2": "3.5mm"}},
           "LayerGroupNo": {"byArgs": {"0": "1", "1": "9", "2": "2"}}},
  "floor": {"LayerCount": 1, "LayerPartNo": "120", "LayerMaterialNo": "M1", "LayerThickness": "1.0",
            "LayerGroupNo": "3"},
  "db": {"GetMaterial": "@mat"},
  "mat": {"DBLayerMaterialItem": {"byArgs": {"1": "Felt A", "2": "grey", "3": "Felt"}, "result": ""}}}})";

TEST_F(FlatSampleRunTest, SetupScansTheWorksheetsOfTheSystemParts)
{
    m_fakes.Script(CQuillWrapper::kClassName, kScanScript);
    CMirelData holder(QStringLiteral("[120]Dash Silencer"), 10, nullptr);
    CFlatSampleCalc calc;
    const QStringList parts{QStringLiteral("Dash"), QStringLiteral("Floor")};
    ASSERT_TRUE(calc.SetupData(&holder, QStringLiteral("Dash"), QStringLiteral("/q/car.quill"), parts,
                               QStringLiteral("Car"), QStringLiteral("Front")));
    CFlatSampleData* data = holder.GetFlatSample();
    ASSERT_TRUE(data);
    EXPECT_EQ(calc.GetData(), data);
    EXPECT_EQ(data->GetPartNumbers(), QStringList{QStringLiteral("120")});
    EXPECT_EQ(data->GetPartNames(), QStringList{QStringLiteral("Dash Silencer")});
    EXPECT_EQ(data->GetMainPart(), QStringLiteral("Dash"));
    // Per worksheet from its last layer to its first; the other part's layer is left out.
    const struct {
        const char* part;
        const char* material;
        double thickness;
        const char* sheet;
        const char* group;
    } want[] = {{"120", "M2", 3.5, "Dash", "2"}, {"[7]120", "M1", 2.0, "Dash", "1"}, {"120", "M1", 1.0, "Floor", "3"}};
    ASSERT_EQ(data->GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CFlatSampleData::CLayer& l = data->GetLayer(i);
        EXPECT_EQ(l.partNo, QLatin1String(want[i].part)) << i;
        EXPECT_EQ(l.materialNo, QLatin1String(want[i].material)) << i;
        EXPECT_DOUBLE_EQ(l.thickness, want[i].thickness) << i;
        EXPECT_EQ(l.worksheetPart, QLatin1String(want[i].sheet)) << i;
        EXPECT_EQ(l.groupNo, QLatin1String(want[i].group)) << i;
    }
    EXPECT_EQ(data->GetLayerMaterialName(0), QStringLiteral("Felt A / grey"));
    EXPECT_EQ(data->GetLayerType(0), QStringLiteral("Felt"));

    // Data with layers stay as they are (what the user made from them with them).
    ASSERT_EQ(data->AddCase({0}, {3.0}), 0);
    const int starts = m_fakes.Starts(CQuillWrapper::kClassName);
    ASSERT_TRUE(calc.SetupData(&holder, QStringLiteral("Dash"), QStringLiteral("/q/other.quill"), parts,
                               QStringLiteral("Car"), QStringLiteral("Front")));
    EXPECT_EQ(holder.GetFlatSample(), data);
    EXPECT_EQ(data->GetCaseCount(), 1);
    EXPECT_EQ(data->GetQuillProject(), QStringLiteral("/q/other.quill"));
    EXPECT_EQ(m_fakes.Starts(CQuillWrapper::kClassName), starts);

    // A worksheet the project lacks: said, and the holder keeps what it had.
    CMirelData other(QStringLiteral("[130]Floor Mat"), 10, nullptr);
    shown.clear();
    EXPECT_FALSE(calc.SetupData(&other, QStringLiteral("Roof"), QStringLiteral("/q/car.quill"),
                                {QStringLiteral("Roof")}, QStringLiteral("Car"), QStringLiteral("Front")));
    EXPECT_EQ(other.GetFlatSample(), nullptr);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Failed to get Quill worksheet [Roof].")});
    for (pid_t pid : m_fakes.Pids(CQuillWrapper::kClassName))
        EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); })) << pid;
}

/// A progress window whose user presses Cancel at its n-th look at the events.
class CancellingSink : public IProgressSink {
public:
    CancellingSink(CProgressState& state, int at) : m_state(state), m_at(at) {}
    void ShowState(const CProgressState&) override {}
    void EnableCancel(bool) override {}
    void PumpMessages() override
    {
        if (++m_pumps == m_at)
            m_state.OnCancel();
    }

private:
    CProgressState& m_state;
    int m_at;
    int m_pumps = 0;
};

TEST_F(FlatSampleRunTest, CancelEndsEveryWorkerAndProcess)
{
    CFlatSampleData data(QStringLiteral("120"), QStringLiteral("Dash"), QStringLiteral("Dash"), QStringLiteral("Car"),
                         QStringLiteral("Front"));
    data.AddLayer(Layer("M1", "Dash", "1", 2.0));
    for (int i = 0; i < 4; ++i)
        data.AddCase({0}, {1.0 + i});
    QByteArray script(kRevoScript);
    script.replace("@BAD@", "none");
    m_fakes.Script(kRevo, script);
    const ProgressSinkFactory previous = SetProgressSinkFactory(
        [](CProgressState& state, QObject*) { return std::make_unique<CancellingSink>(state, 3); });
    CFlatSampleCalc calc(&data);
    calc.SetMaxThreads(1); // the later cases wait for admission while the first one runs
    const bool ok = calc.Run();
    SetProgressSinkFactory(previous);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(calc.WasCancelled());
    EXPECT_EQ(GetProgressDlg(), nullptr) << "the run closes the window it opened";
    EXPECT_TRUE(data.GetCase(3)->il.empty()) << "the last case was never admitted";
    EXPECT_EQ(data.GetCaseCount(), 4);
    for (pid_t pid : m_fakes.Pids(kRevo))
        EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); })) << pid;
}


/// The model program's script with the case file's import held at `hold` (see the fake's "hold").
QByteArray HeldRevoScript(const QString& hold)
{
    QByteArray script(kRevoScript);
    script.replace("@BAD@", "none");
    script.replace(R"("ImportQuillFromFile": {"result": true,)",
                   QStringLiteral(R"("ImportQuillFromFile": {"result": true, "hold": "%1",)").arg(hold).toUtf8());
    return script;
}

/// A progress window whose user presses Cancel once `when` holds (looked at every pump).
class CancelWhenSink : public IProgressSink {
public:
    CancelWhenSink(CProgressState& state, std::function<bool()> when) : m_state(state), m_when(std::move(when)) {}
    void ShowState(const CProgressState&) override {}
    void EnableCancel(bool) override {}
    void PumpMessages() override
    {
        if (!m_done && m_when()) {
            m_done = true;
            m_state.OnCancel();
        }
    }

private:
    CProgressState& m_state;
    std::function<bool()> m_when;
    bool m_done = false;
};

/// What a run may leave: the files of the project folder and of the private TMPDIR.
struct FlatSampleFolders {
    QStringList project;
    QStringList temporary;
    bool operator==(const FlatSampleFolders&) const = default;
};

class FlatSampleStopTest : public FlatSampleRunTest {
protected:
    void SetUp() override
    {
        FlatSampleRunTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid() && m_hold.isValid());
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8()); // the model programs inherit it
        m_data.AddLayer(Layer("M1", "Dash", "1", 2.0));
        for (int i = 0; i < 3; ++i)
            m_data.AddCase({0}, {1.0 + i});
        m_fakes.Script(kRevo, HeldRevoScript(HoldPath()));
        m_before = Folders();
    }
    void TearDown() override
    {
        Release();
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        FlatSampleRunTest::TearDown();
    }
    QString HoldPath() const { return m_hold.filePath(QStringLiteral("import")); }
    bool Held() const { return CFakeHold{HoldPath()}.Held(); }
    pid_t HeldPid() const { return CFakeHold{HoldPath()}.HeldPid(); }
    void Release() const { CFakeHold{HoldPath()}.Release(); }
    FlatSampleFolders Folders() const
    {
        // The fakes' scripts and call logs are the test's own.
        QStringList project = QDir(m_fakes.Dir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        project.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".log")); });
        return {project, QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)};
    }
    /// Every model program the run started has ended, and no child of this process is left.
    void ExpectNoProcessLeft() const
    {
        for (pid_t pid : m_fakes.Pids(kRevo))
            EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); })) << pid;
        EXPECT_TRUE(CFakeSiblings::WaitUntil([] { return LiveChildren(::getpid()).empty(); }))
            << LiveChildren(::getpid()).size() << " child processes left";
    }

    QTemporaryDir m_tmp;
    QTemporaryDir m_hold;
    QByteArray m_oldTmp;
    CFlatSampleData m_data{QStringLiteral("120"), QStringLiteral("Dash"), QStringLiteral("Dash"), QStringLiteral("Car"),
                           QStringLiteral("Front")};
    FlatSampleFolders m_before;
};

// A case's model program killed while it imports the case: that case fails, saying which and
// why, the other cases are calculated, and nothing is left behind.
TEST_F(FlatSampleStopTest, AKilledCaseProcessFailsThatCaseAloneNamingIt)
{
    std::thread killer([this] {
        // Never a pid of 0 or less: kill() would take the test's own process group.
        if (CFakeSiblings::WaitUntil([this] { return Held(); }, 120000) && HeldPid() > 0)
            ::kill(HeldPid(), SIGKILL);
    });
    CFlatSampleCalc calc(&m_data);
    calc.SetMaxThreads(1); // the cases one after the other: the first one is held
    const bool ok = calc.Run();
    killer.join();
    ASSERT_TRUE(Held()) << "no case reached its import";
    EXPECT_FALSE(ok);
    EXPECT_FALSE(calc.WasCancelled());
    EXPECT_EQ(calc.FailedCases(), QStringList{QStringLiteral("FS01")});
    ASSERT_EQ(calc.Messages().size(), 1) << calc.Messages().join('|').toStdString();
    EXPECT_TRUE(calc.Messages()[0].startsWith(QStringLiteral("FS01: the model program ended during the calculation")))
        << calc.Messages()[0].toStdString();
    EXPECT_TRUE(m_data.GetCase(0)->il.empty());
    for (int i : {1, 2}) {
        EXPECT_EQ(m_data.GetCase(i)->il, (std::vector<double>{12.0, 18.0, 24.0})) << i;
        EXPECT_EQ(m_data.GetCase(i)->alpha, (std::vector<double>{0.2, 0.5, 0.8})) << i;
    }
    EXPECT_EQ(m_data.GetCaseCount(), 3);
    ExpectNoProcessLeft();
    EXPECT_EQ(Folders(), m_before);
}

// Cancel before the first case starts, while a case's model program works (it does not answer
// until its process is ended), and after the last case has its values: the run says it was
// cancelled, what finished keeps its values, nothing else changes, nothing is left behind.
TEST_F(FlatSampleStopTest, CancelAtAnyMomentEndsEveryProcessAndLeavesNothing)
{
    enum class At { BeforeStart, WhileACaseWorks, AfterTheLastCase };
    const struct {
        At at;
        int calculated; ///< cases with values afterwards
    } cases[] = {{At::BeforeStart, 0}, {At::WhileACaseWorks, 0}, {At::AfterTheLastCase, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.at));
        for (int i = 0; i < m_data.GetCaseCount(); ++i) {
            m_data.GetCase(i)->il.clear();
            m_data.GetCase(i)->alpha.clear();
        }
        for (const char* suffix : {"", ".held", ".claim"})
            QFile::remove(HoldPath() + QLatin1String(suffix));
        if (c.at != At::WhileACaseWorks)
            Release(); // nothing holds
        m_fakes.ClearLog(kRevo);
        std::function<bool()> when;
        switch (c.at) {
        case At::BeforeStart:
            when = [] { return true; };
            break;
        case At::WhileACaseWorks:
            when = [this] { return Held(); };
            break;
        case At::AfterTheLastCase:
            when = [this] { return m_data.GetCase(2)->IsCalculated(); };
            break;
        }
        const ProgressSinkFactory previous = SetProgressSinkFactory([when](CProgressState& state, QObject*) {
            return std::make_unique<CancelWhenSink>(state, when);
        });
        CFlatSampleCalc calc(&m_data);
        calc.SetMaxThreads(1);
        const bool ok = calc.Run();
        SetProgressSinkFactory(previous);
        Release();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(calc.WasCancelled());
        EXPECT_TRUE(calc.FailedCases().isEmpty()) << calc.FailedCases().join(',').toStdString();
        int calculated = 0;
        for (int i = 0; i < m_data.GetCaseCount(); ++i)
            calculated += m_data.GetCase(i)->IsCalculated() ? 1 : 0;
        EXPECT_EQ(calculated, c.calculated);
        EXPECT_EQ(m_data.GetCaseCount(), 3);
        if (c.at == At::BeforeStart)
            EXPECT_EQ(m_fakes.Starts(kRevo), 0);
        ExpectNoProcessLeft();
        EXPECT_EQ(Folders(), m_before);
    }
}

} // namespace
