// The calculation manager's call sequences, checked on a scripted stand-in of the model program
// whose call log shows exactly what was sent: which children are removed, which solve clears the
// one-watt cache, the cuts of an isolation, the choice of the experimental TDLF spectrum, and
// what the design project keeps when a pass fails.
#include "RevoManagerFixtures.h"

#include "automation/CRevoManager.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoWrapper.h"
#include "gfx/COctaveManager.h"

#include "FakeSiblings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kFakeRevo = CRevoWrapper::kClassName;

// Three octave bands; the result objects answer the same numbers for every input.
const char* const kRevoScript = R"({
  "objects": {
    "app": {
      "ProjectFile": null, "GetProcessID": "$pid", "SetVisible": null, "CloseProjectFile": null,
      "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@doc"}},
      "CloseWindows": {"quit": true}
    },
    "doc": {
      "FilePathName": "car.revo", "ModelProjectCount": 1, "ModelProject": "@mp",
      "ImportInputPowerFile": {"result": "", "byArgs": {"@ROAD@,0,false": "Road", "@WIND@,0,false": "Wind"}},
      "Save": @SAVE@
    },
    "mp": {
      "ChildCount": 4, "Child": {"byArgs": {"0": "@asea", "1": "@hsea", "2": "@input", "3": "@old"}},
      "Remove": true, "Solve": "@res", "HSEAData": "@hsea", "SolveBy1W": null, "IsolatePairs": true
    },
    "asea": {"ID": 1}, "input": {"ID": 60}, "old": {"ID": 51},
    "hsea": {
      "ID": 48, "GetFreqCount": 2, "GlobalClfData": "@gclf",
      "GetTDlfArray": {"result": {"R8": [0.5, 0.25]}, "byArgs": {"B": {"R8": [5.0, 6.0]}, "C1": {"R8": [0.0, 1.0]}}},
      "GetModalDensityArray": {"R8": [2.0, 4.0]},
      "SetClfArray": null, "SetTDlfArray": null, "SetClfArrays": null, "SetTDlfArrays": null,
      "Clear1WModalEnergyData": null,
      "GetExpTDlfArray": {"byArgs": {"A": {"R8": [1.0, 2.0]}, "B": {"R8": [1.0, 0.0]}, "C": {"R8": []}}}
    },
    "gclf": {"Disconnect": true, "ChildCount": 2, "Child": {"byArgs": {"0": "@group", "1": "@clfP0P2"}}},
    "group": {"ChildCount": 1, "Child": "@clfC0P1"},
    "clfP0P2": {"ChildCount": 0, "GetSubsystem": {"byArgs": {"0": "P2-F", "1": "P0-F"}}},
    "clfC0P1": {"ChildCount": 0, "GetSubsystem": {"byArgs": {"0": "C0-", "1": "P1-F"}}},
    "res": {
      "CalcSPL": "@spl", "CalcSPLsFromSources": "@vec", "CalcSPLsFromPlates": "@vec",
      "ShowOutputContributionWindow": "@win"
    },
    "spl": {
      "GetDataCount": 3, "GetValuesPerPoint": 1,
      "GetDataIndexArray": {"R8": [125.0, 250.0, 500.0]}, "GetValueArray": {"R8": [60.0, 55.0, 50.0]}
    },
    "vec": {
      "GetDataCount": 3, "GetValuesPerPoint": 2,
      "GetDataIndexArray": {"R8": [125.0, 250.0, 500.0]}, "GetSubsystemArray": ["Floor-F", "Cabin-"],
      "GetValueArray": {"R8": [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]}
    },
    "win": {
      "SwitchToEachPartContributionView": null, "GetTransmissionPowerData": "@vec",
      "SwitchToTrimAbsorptionView": null, "GetAbsorptionPowerData": "@vec",
      "GetAbsorptionCoefficientData": "@vec", "CloseWindow": null
    }
  }
})";

class RevoManagerFakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        m_fakes.ServeClass(kFakeRevo);
        CRevoWrapper::SetConnectRetryWait(0);
        m_road = QDir(m_fakes.Dir()).filePath(QStringLiteral("Road.txt"));
        m_wind = QDir(m_fakes.Dir()).filePath(QStringLiteral("Wind.txt"));
        for (const QString& f : {m_road, m_wind}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile revo(QDir(m_fakes.Dir()).filePath(QStringLiteral("car.revo")));
        ASSERT_TRUE(revo.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        CRevoWrapper::SetConnectRetryWait(5000);
        CRevoManager::SetBulkWrites(true);
    }

    QByteArray RevoScript(bool saves) const
    {
        QByteArray json(kRevoScript);
        json.replace("@ROAD@", m_road.toUtf8());
        json.replace("@WIND@", m_wind.toUtf8());
        json.replace("@SAVE@", saves ? "true" : "false");
        return json;
    }
    void Script(bool saves) { m_fakes.Script(kFakeRevo, RevoScript(saves)); }
    CHarloModelData* Model(const QStringList& inputs, const QString& name = QStringLiteral("Car"))
    {
        return m_doc.AddModel(name, QStringLiteral("car.revo"), inputs, {"Cabin", "Trunk"}, 0, COctaveManager::kOctave,
                              125.0, 500.0);
    }
    QStringList CallsOf(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : m_fakes.Calls(kFakeRevo))
            if (line.startsWith(prefix))
                out << line;
        return out;
    }

    CFakeSiblings m_fakes;
    ManagerTestDocument m_doc{m_fakes.Dir()};
    QString m_road;
    QString m_wind;
};

TEST_F(RevoManagerFakeTest, TargetPassStoresEveryInputAndClearsTheCacheOnlyOnce)
{
    Script(true);
    CHarloModelData* model = Model({QStringLiteral("C:\\old\\Road.txt"), QStringLiteral("Wind.txt")});
    long pid = 0;
    {
        CRevoManager manager(model->GetLink(), 0);
        EXPECT_TRUE(manager.RunModelCalculation(model));
        pid = manager.GetProcessID();
        EXPECT_EQ(model->GetCalcState(), 3);
        EXPECT_EQ(model->GetServerConnection(), manager.GetServerConnection());
    }
    // The manager is gone: the model no longer points at its connection.
    EXPECT_EQ(model->GetServerConnection(), nullptr);
    EXPECT_TRUE(m_doc.shown.isEmpty()) << qPrintable(m_doc.shown.join(QLatin1Char('|')));

    // Results and earlier input powers go, both data sets stay; last child first.
    EXPECT_EQ(CallsOf(QStringLiteral("mp.Remove")),
              QStringList({"mp.Remove(I4:3,BOOL:1)", "mp.Remove(I4:2,BOOL:1)"}));
    // The inputs are found in the design project's folder whatever folder the link named.
    EXPECT_EQ(CallsOf(QStringLiteral("doc.ImportInputPowerFile")),
              QStringList({"doc.ImportInputPowerFile(BSTR:" + m_road + ",I4:0,BOOL:0)",
                           "doc.ImportInputPowerFile(BSTR:" + m_wind + ",I4:0,BOOL:0)"}));
    EXPECT_EQ(CallsOf(QStringLiteral("mp.Solve")),
              QStringList({"mp.Solve(BSTR:Road,I4:0,BOOL:1,BOOL:0,BOOL:1)",
                           "mp.Solve(BSTR:Wind,I4:0,BOOL:1,BOOL:0,BOOL:0)"}));
    EXPECT_EQ(CallsOf(QStringLiteral("doc.Save")).size(), 1);
    EXPECT_EQ(CallsOf(QStringLiteral("win.CloseWindow")).size(), 2);

    const CRevoProject* link = model->GetLink();
    EXPECT_EQ(link->GetInputPowerDataName(0), QStringLiteral("Road"));
    EXPECT_EQ(link->GetInputPowerDataName(1), QStringLiteral("Wind"));
    for (int i = 0; i < 2; ++i) {
        const CZoFunc* spl = model->GetSplFunc(i);
        ASSERT_NE(spl, nullptr);
        EXPECT_EQ(spl->GetName(), QStringLiteral("SPL[%1]-Cabin").arg(link->GetInputPowerName(i)));
        EXPECT_DOUBLE_EQ(spl->DataValue(2), 50.0);
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_NE(CaseOf(*model, i, kind), nullptr) << "input " << i << " kind " << kind;
    }
    const auto* ap = dynamic_cast<const CCaseApData*>(CaseOf(*model, 1, 3));
    ASSERT_NE(ap, nullptr);
    EXPECT_DOUBLE_EQ(ap->GetAbsorption(1, 0), 3.0);
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(pid_t(pid)); }));
}

TEST_F(RevoManagerFakeTest, FailedPassesKeepTheDesignProjectAsItWas)
{
    struct Case {
        const char* what;
        bool saves;
        bool removeWindFile;
        QString message;
    };
    const Case cases[] = {
        {"a failed save", false, false, QStringLiteral("Failed to save the Revo project file.")},
        {"a missing input file", true, true, QStringLiteral("File is not found.\n[") + m_wind + QLatin1Char(']')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.saves);
        m_fakes.ClearLog(kFakeRevo);
        m_doc.shown.clear();
        if (c.removeWindFile)
            QFile::remove(m_wind);
        CHarloModelData* model =
            Model({QStringLiteral("Road.txt"), QStringLiteral("Wind.txt")}, QString::fromLatin1(c.what));
        model->GetLink()->SetInputPowerDataName(0, QStringLiteral("before"));
        {
            CRevoManager manager(model->GetLink(), 0);
            EXPECT_FALSE(manager.RunModelCalculation(model));
        }
        ASSERT_EQ(m_doc.shown.size(), 1);
        EXPECT_TRUE(m_doc.shown[0].startsWith(c.message)) << qPrintable(m_doc.shown[0]);
        EXPECT_EQ(model->GetLink()->GetInputPowerDataName(0), QStringLiteral("before"));
        EXPECT_EQ(model->GetSplFunc(0), nullptr);
        EXPECT_EQ(CaseOf(*model, 0, 1), nullptr);
        if (c.removeWindFile) {
            EXPECT_TRUE(CallsOf(QStringLiteral("mp.Solve")).isEmpty());
        }
    }
}

TEST_F(RevoManagerFakeTest, ModelWithoutInputsIsCleanedAndSaved)
{
    Script(true);
    CHarloModelData* model = Model({});
    CRevoManager manager(model->GetLink(), 0);
    EXPECT_TRUE(manager.RunModelCalculation(model));
    EXPECT_EQ(CallsOf(QStringLiteral("mp.Remove")).size(), 2);
    EXPECT_TRUE(CallsOf(QStringLiteral("mp.Solve")).isEmpty());
    EXPECT_EQ(CallsOf(QStringLiteral("doc.Save")).size(), 1);
}

TEST_F(RevoManagerFakeTest, IsolationCutsChosenFromUnchosenAndKeepsTotalDlfs)
{
    Script(true);
    CHarloModelData* model = Model({});
    TagSubsystemList plates;
    for (const char* p : {"P0", "P1", "P2"})
        plates.Add(new TAG_SUBSYSTEM{0, 0, QString::fromLatin1(p), -1, 0.0, 0.0});
    plates[0]->nInput = 1;
    TagSubsystemList cavities;
    for (const char* c : {"C0", "C1"})
        cavities.Add(new TAG_SUBSYSTEM{0, 0, QString::fromLatin1(c), -1, 0.0, 0.0});
    CZoArray<int> chosenPlates;
    chosenPlates.Add(0);
    CZoArray<int> chosenCavities;
    chosenCavities.Add(0);
    CZoArray<int> extra;
    extra.Add(2);

    auto disconnects = [](const QStringList& pairs) {
        QStringList out;
        for (const QString& pair : pairs) {
            const QString a = pair.section(QLatin1Char(' '), 0, 0);
            const QString b = pair.section(QLatin1Char(' '), 1, 1);
            out << QStringLiteral("gclf.Disconnect(BSTR:%1,BSTR:%2,I4:-1)").arg(a, b)
                << QStringLiteral("gclf.Disconnect(BSTR:%1,BSTR:%2,I4:-1)").arg(b, a);
        }
        return out;
    };
    // Lists compared as text, a call a line, so that a difference reads as calls.
    auto lines = [](const QStringList& calls) { return calls.join(QLatin1Char('\n')).toStdString(); };
    CRevoManager manager(model->GetLink(), 0);

    // One call per pair and direction, as the model program's documented members take them.
    CRevoManager::SetBulkWrites(false);
    manager.IsolateSubsystems(plates, chosenPlates, cavities, chosenCavities);
    // Plates within their group, chosen cavities from unchosen plates, cavities within theirs;
    // only pairs the global data holds a CLF function of (whatever their wave marks) are sent
    // to it.
    EXPECT_EQ(lines(CallsOf(QStringLiteral("gclf.Disconnect"))), lines(disconnects({"P0 P2", "C0 P1"})));
    const QStringList clfs = CallsOf(QStringLiteral("hsea.SetClfArray"));
    EXPECT_EQ(lines(clfs), lines({
                        "hsea.SetClfArray(BSTR:P0,BSTR:P1,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:P0,BSTR:P2,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:P1,BSTR:P0,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:P1,BSTR:C0,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:P2,BSTR:P0,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:P2,BSTR:C0,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:C0,BSTR:P1,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:C0,BSTR:P2,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:C0,BSTR:C1,R8[1e-20,1e-20])",
                        "hsea.SetClfArray(BSTR:C1,BSTR:C0,R8[1e-20,1e-20])",
                    }));
    // Each source's total DLF is read and written back once, after all of its cuts; C1's has a
    // band the server would not store back, so its cut goes the one-pair way (read, cut, write).
    EXPECT_EQ(lines(CallsOf(QStringLiteral("hsea.SetTDlfArray"))),
              lines({"hsea.SetTDlfArray(BSTR:P0,R8[0.5,0.25])", "hsea.SetTDlfArray(BSTR:P1,R8[0.5,0.25])",
                           "hsea.SetTDlfArray(BSTR:P2,R8[0.5,0.25])", "hsea.SetTDlfArray(BSTR:C0,R8[0.5,0.25])",
                           "hsea.SetTDlfArray(BSTR:C1,R8[0,1])"}));
    EXPECT_EQ(CallsOf(QStringLiteral("hsea.GetTDlfArray")).size(), 6);
    QStringList order;
    for (const QString& call : CallsOf(QStringLiteral("hsea.")))
        if (call.contains(QStringLiteral("(BSTR:C1,")) || call.contains(QStringLiteral("(BSTR:C1)")))
            order << call.section(QLatin1Char('('), 0, 0);
    EXPECT_EQ(lines(order), lines({"hsea.GetTDlfArray", "hsea.GetModalDensityArray", "hsea.GetTDlfArray",
                                  "hsea.SetClfArray", "hsea.SetTDlfArray"}));
    // Input powers of the work copy stay.
    EXPECT_EQ(CallsOf(QStringLiteral("mp.Remove")), QStringList({"mp.Remove(I4:3,BOOL:1)"}));
    EXPECT_EQ(CallsOf(QStringLiteral("app.SetVisible")), QStringList({"app.SetVisible(BOOL:0)"}));

    m_fakes.ClearLog(kFakeRevo);
    manager.IsolateSubsystemGroups(plates, chosenPlates, cavities, chosenCavities, extra);
    CRevoManager::SetBulkWrites(true);
    // The extra plate joins the chosen ones; then the input plate P0 loses only its global CLFs
    // to the plates outside the first list, the extra one included.
    EXPECT_EQ(lines(CallsOf(QStringLiteral("gclf.Disconnect"))), lines(disconnects({"C0 P1", "P0 P2"})));
    EXPECT_EQ(CallsOf(QStringLiteral("hsea.SetClfArray")).size(), 8);
    // A hidden process is told so once, not at every access.
    EXPECT_EQ(CallsOf(QStringLiteral("app.SetVisible")).size(), 0);

    // In bulk the model program isolates in one call: the children it keeps (results go, the
    // analytical and hybrid data and the input powers stay), the cuts grouped by source in the
    // order above, the cut value, and the pairs whose global CLFs go (it leaves out those without
    // a function itself); nothing else is sent.
    m_fakes.ClearLog(kFakeRevo);
    manager.IsolateSubsystems(plates, chosenPlates, cavities, chosenCavities);
    EXPECT_EQ(lines(m_fakes.Calls(kFakeRevo)),
              lines({"mp.IsolatePairs(I4[1,48,60],BSTR[P0,P0,P1,P1,P2,P2,C0,C0,C0,C1],"
                     "BSTR[P1,P2,P0,C0,P0,C0,P1,P2,C1,C0],R8:1e-20,BSTR[P0,P0,C0,C0,C0],BSTR[P1,P2,P1,P2,C1])"}));

    // With the extra plate the cuts change; the input plate's pairs follow the cut pairs in the
    // same call.
    m_fakes.ClearLog(kFakeRevo);
    manager.IsolateSubsystemGroups(plates, chosenPlates, cavities, chosenCavities, extra);
    EXPECT_EQ(lines(m_fakes.Calls(kFakeRevo)),
              lines({"mp.IsolatePairs(I4[1,48,60],BSTR[P0,P1,P1,P1,P2,C0,C0,C1],BSTR[P1,P0,P2,C0,P1,P1,C1,C0],"
                     "R8:1e-20,BSTR[P0,P2,C0,C0,P0,P0],BSTR[P1,P1,P1,C1,P1,P2])"}));
}

TEST_F(RevoManagerFakeTest, ExperimentalTotalDlfOnlyWhenEveryValueIsPositive)
{
    Script(true);
    CHarloModelData* model = Model({});
    CRevoManager manager(model->GetLink(), 0);
    struct Case {
        const char* subsystem;
        QList<double> expected;
    };
    const Case cases[] = {
        {"A", {1.0, 2.0}}, // experimental, all positive
        {"B", {5.0, 6.0}}, // a zero: the calculated spectrum
        {"C", {}},         // empty: passes unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subsystem);
        QList<double> values{-1.0};
        EXPECT_TRUE(manager.GetTDlfArrayPreferExp(QString::fromLatin1(c.subsystem), &values, 2));
        EXPECT_EQ(values, c.expected);
    }
}

TEST_F(RevoManagerFakeTest, ManagerThatNeverConnectedStartsNothing)
{
    Script(true);
    CHarloModelData* model = Model({});
    {
        CRevoManager manager(model->GetLink(), 0);
        manager.SetProjectFilePath(QStringLiteral("/elsewhere/other.revo"));
        manager.QuitRevo();
    }
    EXPECT_EQ(m_fakes.Starts(kFakeRevo), 0);
}

TEST_F(RevoManagerFakeTest, ProjectIsOpenedOnceAndSwitchedOnlyForAnotherPath)
{
    Script(true);
    CHarloModelData* model = Model({});
    CRevoManager manager(model->GetLink(), 0);
    EXPECT_EQ(manager.GetProjectFilePath(), QDir(m_fakes.Dir()).filePath(QStringLiteral("car.revo")));
    manager.GetRevoWrapper();
    manager.GetRevoWrapper();
    manager.SetProjectFilePath(manager.GetProjectFilePath()); // same path: stays open
    EXPECT_EQ(CallsOf(QStringLiteral("app.OpenProjectFile")).size(), 1);
    EXPECT_TRUE(CallsOf(QStringLiteral("app.CloseProjectFile")).isEmpty());
    // With the path check the open project ("car.revo" as the stand-in reports it) is not ours.
    manager.GetRevoWrapper(true, true);
    EXPECT_EQ(CallsOf(QStringLiteral("app.OpenProjectFile")).size(), 2);
    manager.SetProjectFilePath(QStringLiteral("/work/copy.revo"));
    EXPECT_EQ(CallsOf(QStringLiteral("app.CloseProjectFile")).size(), 1);
    manager.GetRevoWrapper();
    EXPECT_EQ(CallsOf(QStringLiteral("app.OpenProjectFile")).last(),
              QStringLiteral("app.OpenProjectFile(BSTR:/work/copy.revo)"));
    EXPECT_EQ(m_fakes.Starts(kFakeRevo), 1);
}

const char* const kRevoForCorvel = R"({
  "objects": {
    "app": {
      "ProjectFile": null, "GetProcessID": "$pid", "SetVisible": null, "CloseProjectFile": null,
      "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@doc"}},
      "CloseWindows": {"quit": true}
    },
    "doc": {"ModelProjectCount": 2, "ModelProject": {"byArgs": {"0": "@mp0", "1": "@mp1"}}, "ExportHSEAModel": true},
    "mp0": {"HSEAData": "@base"}, "mp1": {"HSEAData": "@hsea"},
    "base": {"GetExpEr": 2.0},
    "hsea": {"GetFreqCount": 2, "GetClf": 0.01, "SubsystemTable": "@table"},
    "table": {"Count": 1, "Item": "Hood-F"}
  }
})";

const char* const kFakeCorvel = R"({
  "objects": {
    "app": {
      "ProjectFile": null, "Visible": null, "Quit": {"quit": true},
      "OpenProjectFile": {"result": "@proj", "set": {"app.ProjectFile": "@proj"}}
    },
    "proj": {
      "Project": "@mp", "Save": true, "Close": null, "Path": "car.cvl", "AddUserDefineData": "@added",
      "ReplaceASEAModel": true
    },
    "mp": {
      "ChildCount": 0, "ImportData": "@imported", "ASEAModelData": "@list", "ExportData": true,
      "FindOneName": {"byArgs": {"Exp Transmission CLFs [Room-C-],1,true": "@found"}}
    },
    "list": {"Count": 1, "Item": "@analytical"},
    "analytical": {"SubsystemTable": "@threeWave"},
    "threeWave": {"Count": 3, "Item": "Hood-E"},
    "imported": {"UpdateMaxClfs": null, "Name": null, "Environment": null},
    "found": {"AddClfData": "@clf", "Name": null, "ID": null},
    "added": {"AddClfData": "@clf", "Name": null, "ID": null},
    "clf": {"GetSubsystemIndex": 3, "SetValue": null}
  }
})";

/// A model from the SEA modelling sibling: receivers are the cavities named "-C"; Hall faces
/// Room-C through two plates, Attic-C faces nothing.
CHarloModelData* CorvelModel(CHarloModelData* model, const QString& folder)
{
    model->GetSubsystemList(2).RemoveAll();
    for (const char* c : {"Room-C", "Hall", "Attic-C"})
        model->GetSubsystemList(2).Add(new TAG_SUBSYSTEM{0, 0, QString::fromLatin1(c), -1, 0.0, 0.0});
    for (const char* p : {"P0", "P1"})
        model->GetSubsystemList(1).Add(new TAG_SUBSYSTEM{0, 0, QString::fromLatin1(p), -1, 0.0, 0.0});
    model->GetCavityFaceList().Add(new TAG_CAVITYFACE{0, 1, 0, 0});
    model->GetCavityFaceList().Add(new TAG_CAVITYFACE{1, 0, 1, 0});
    model->SetSourceType(1);
    model->SetCorvelExteriorEnv(3);
    model->GetLink()->SetModelProjectIndex(1);
    QFile sibling(QDir(folder).filePath(QStringLiteral("model.cvl")));
    if (sibling.open(QIODevice::WriteOnly))
        sibling.close();
    model->SetCorvelProjectFile(sibling.fileName());
    return model;
}

TEST_F(RevoManagerFakeTest, SiblingProjectGetsTheAnalyticalModelAndTransmissionClfsPerReceiver)
{
    const QString corvel = QStringLiteral("Corvel.Application");
    m_fakes.Script(kFakeRevo, kRevoForCorvel);
    m_fakes.Script(corvel, kFakeCorvel);
    CHarloModelData* model = CorvelModel(Model({}), m_fakes.Dir());

    CRevoManager manager(model->GetLink(), 1);
    EXPECT_TRUE(manager.MakeCorvelProject(0)) << qPrintable(m_doc.shown.join(QLatin1Char('|')));

    QStringList calls;
    for (const QString& line : m_fakes.Calls(corvel))
        if (line.startsWith(QStringLiteral("found.")) || line.startsWith(QStringLiteral("added."))
            || line.startsWith(QStringLiteral("clf.")))
            calls << line;
    // 0.01 + 2 plates x (2.0 x 0.01) in both bands, into the source's column.
    EXPECT_EQ(calls, QStringList({
                         "found.AddClfData(BSTR:Hall-,BSTR:Room-C-)",
                         "clf.GetSubsystemIndex(BSTR:Hall-)",
                         "clf.SetValue(I4:0,I4:3,R8:0.05)",
                         "clf.SetValue(I4:1,I4:3,R8:0.05)",
                         "added.Name()=BSTR:Exp Transmission CLFs [Attic-C-]",
                         "added.ID()=I4:95",
                     }));
    // Our single-wave model replaces the sibling's three-wave analytical model.
    const QString work = QDir(m_fakes.Dir()).filePath(QStringLiteral("Work"));
    QStringList analytical;
    for (const QString& line : m_fakes.Calls(corvel))
        if (line.startsWith(QStringLiteral("mp.ExportData")) || line.startsWith(QStringLiteral("proj.Replace")))
            analytical << line;
    EXPECT_EQ(analytical, QStringList({"mp.ExportData(BSTR:" + work + "/ASEA Model Data.dat,OBJ:analytical,BOOL:0)",
                                       "proj.ReplaceASEAModel(BSTR:" + work + "/ASEA Model Data.xml,BOOL:0,BOOL:1)"}));
    // The model program's hybrid model of the link's model project went over.
    EXPECT_EQ(CallsOf(QStringLiteral("doc.ExportHSEAModel")).size(), 1);
    EXPECT_TRUE(CallsOf(QStringLiteral("doc.ExportHSEAModel")).value(0).startsWith(
        QStringLiteral("doc.ExportHSEAModel(I4:1,BSTR:")));
    // The imported hybrid model takes the model's environment, as a short.
    EXPECT_TRUE(m_fakes.Calls(corvel).contains(QStringLiteral("imported.Environment()=I2:3")))
        << qPrintable(m_fakes.Calls(corvel).join(QLatin1Char('\n')));
}

// A user data set that gives no CLF function for a pair stops the transfer with the proxy's
// error, which the user sees; the sibling is still closed and quit.
TEST_F(RevoManagerFakeTest, SiblingWithoutClfFunctionFailsTheTransfer)
{
    const QString corvel = QStringLiteral("Corvel.Application");
    m_fakes.Script(kFakeRevo, kRevoForCorvel);
    QString script = QString::fromLatin1(kFakeCorvel);
    script.replace(QStringLiteral("\"found\": {\"AddClfData\": \"@clf\""), QStringLiteral("\"found\": {\"AddClfData\": null"));
    ASSERT_NE(script, QString::fromLatin1(kFakeCorvel));
    m_fakes.Script(corvel, script.toLatin1().constData());
    CHarloModelData* model = CorvelModel(Model({}), m_fakes.Dir());

    CRevoManager manager(model->GetLink(), 1);
    EXPECT_FALSE(manager.MakeCorvelProject(0));
    EXPECT_TRUE(m_doc.shown.contains(QStringLiteral("HSEA_COM:AddClfFunc"))) << qPrintable(m_doc.shown.join(u'|'));
    const QStringList calls = m_fakes.Calls(corvel);
    EXPECT_FALSE(calls.contains(QStringLiteral("proj.Save()")));
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const QString& c) { return c.startsWith(QStringLiteral("app.Quit")); }));
}

TEST_F(RevoManagerFakeTest, FailedStartOrOpenTellsTheUserAndEndsTheOperation)
{
    CHarloModelData* model = Model({});
    const QString project = QDir(m_fakes.Dir()).filePath(QStringLiteral("car.revo"));
    struct Case {
        const char* what;
        QByteArray script; // empty: no program to start
        QString message;
    };
    QByteArray refusing = RevoScript(true);
    refusing.replace("\"OpenProjectFile\": {\"result\": true,", "\"OpenProjectFile\": {\"result\": false,");
    // A program that cannot be started is named, with the reason.
    const QString missing = QDir(m_fakes.Dir()).filePath(QStringLiteral("no-such-program"));
    const Case cases[] = {
        {"no program", QByteArray(),
         QStringLiteral("Failed to run Revo application.\n[%1]\nThe program \"%1\" that serves Revo.Application cannot "
                        "be run.")
             .arg(missing)},
        {"project refused", refusing, QStringLiteral("Revo project file could not be opened.\n[%1]").arg(project)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.shown.clear();
        if (c.script.isEmpty())
            CSettingsStore(CDispatch::kProgramsKey)
                .WriteString(kFakeRevo, missing);
        else
            m_fakes.Script(kFakeRevo, c.script);
        CRevoManager manager(model->GetLink(), 0);
        EXPECT_THROW(manager.RunModelCalculation(model), CHarloUserException);
        EXPECT_EQ(m_doc.shown, QStringList({c.message}));
        if (c.script.isEmpty()) {
            EXPECT_EQ(manager.GetProcessID(), 0);
            m_fakes.ServeClass(kFakeRevo);
        }
    }
}

TEST_F(RevoManagerFakeTest, SingleSolvesClearTheCacheAndNameWhatFailed)
{
    Script(true);
    CHarloModelData* model = Model({});
    CRevoManager manager(model->GetLink(), 0);
    CRevoResultData result;

    EXPECT_TRUE(manager.SolveWithInputPowerFile(&result, m_road, false));
    EXPECT_TRUE(result.HasDispatch());
    EXPECT_EQ(CallsOf(QStringLiteral("hsea.Clear1WModalEnergyData")).size(), 1);
    EXPECT_EQ(CallsOf(QStringLiteral("mp.Solve")), QStringList({"mp.Solve(BSTR:Road,I4:0,BOOL:1,BOOL:0,BOOL:1)"}));
    EXPECT_TRUE(m_doc.shown.isEmpty());

    // Refused by the server (an empty data name): nothing is solved.
    EXPECT_FALSE(manager.SolveWithInputPowerFile(&result, m_road, true));
    EXPECT_EQ(CallsOf(QStringLiteral("mp.Solve")).size(), 1);

    // The stand-in gives no one-watt result.
    EXPECT_FALSE(manager.SolveBy1W(QStringLiteral("Hood-F"), &result));
    EXPECT_EQ(CallsOf(QStringLiteral("mp.SolveBy1W")), QStringList({"mp.SolveBy1W(BSTR:Hood-F,I4:0)"}));
    EXPECT_EQ(m_doc.shown, QStringList({QStringLiteral("ERR:solve1w\n[Hood-F]")}));
}

} // namespace
