// Model imports through the scripted stand-ins of tests/fakes: the SEA modelling sibling exports a
// project's analytical model (model file and ".dat" text), a hybrid model and its measured data
// into a private temporary folder; the new-model import makes the base model from them, and the
// hybrid-model import takes the hybrid model into an existing base model. A Bex project with a
// VA One XML model gives a model whose trims come from the VA One treatments. Every import is all
// or nothing: a sibling failing at any call leaves the document as it was, no file behind and no
// sibling process running.
#include "exchange/CDlgImportHSEAModel.h"
#include "exchange/CModelImporter.h"
#include "exchange/IModelImportTarget.h"
#include "exchange/IModelImporterUi.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "framework/CBexWrapper.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include "FakeSiblings.h"
#include "ExchangeTestSupport.h"
#include "SeaTestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString kSiblingCorvel = CDlgImportHSEAModel::kClassName;

// Takes the extension without its dot; the sample car is used as "dat", "ntf" and "xml".
QString SampleCarFile(const char* ext)
{
    return SeaSourceDir() + QStringLiteral("/examples/sample-car.") + QLatin1String(ext);
}

QString VaOneFixture()
{
    return SeaSourceDir() + QStringLiteral("/revo/exchange/tests/data/two-cavity-vaone.xml");
}

using TestTarget = CListImportTarget;

// Points TMPDIR at a folder of its own, so that whatever an import leaves behind shows up in
// TempEntries(). SetUp scripts a sibling that succeeds; a test that needs another one calls
// ScriptCorvel again before it imports. The target records what the importer hands over, and
// m_fakes holds the call log and process ids to check afterwards.
class SiblingModelImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(m_files.isValid());
        m_oldTemp = qgetenv("TMPDIR");
        // Qt takes its temporary folder from this variable. The two QTemporaryDir members were
        // made before this point, so m_files does not lie inside m_temp and its files never count
        // as leftovers.
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // What the sibling writes: the sample car's model and its text, a hybrid model text and a
        // measured-data text (files of our own; the target records rather than reads them).
        m_hybrid = m_files.filePath(QStringLiteral("hybrid.txt"));
        m_measured = m_files.filePath(QStringLiteral("measured.txt"));
        for (const auto& [path, text] : {std::pair{m_hybrid, QByteArray("hybrid model B\n")},
                                         std::pair{m_measured, QByteArray("measured data\n")}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // The default is model type 0, one analytical model, no failing call and no measured data.
        ScriptCorvel(0, 1, {}, false);
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable too, so an empty value is put back as
        // unset.
        if (m_oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemp);
    }

    /// The SEA modeller's script: `modelFileType`, `analyticalCount` analytical models, two hybrid
    /// models, measured data when `withDaq`, and `failing` ("object.Member") raising an error.
    void ScriptCorvel(int modelFileType, int analyticalCount, const QString& failing, bool withDaq)
    {
        const QString ext = modelFileType == 1 ? QStringLiteral(".xml") : QStringLiteral(".ntf");
        // A value "@name" refers to the object of that name in the script. ExportData picks the
        // files to copy by its second argument, the model being exported, and puts them at the
        // path in its first. It has files for "hseaB" but none for "hseaA", so an import that
        // should succeed has to choose hybrid model 1. Each arg() call fills the lowest number
        // still open, so the chain must keep the order of the placeholders. The quotes around
        // "@daq" come with the argument because null must stand without them.
        QJsonObject objects = QJsonDocument::fromJson(QStringLiteral(R"js({
            "app": {"OpenProjectFile": "@projectFile", "Quit": {"quit": true}},
            "projectFile": {"Project": "@project", "Close": null},
            "project": {"HSEAModelData": "@hybrids", "ASEAModelData": "@analytical", "ProjectHistory": "@history",
                        "ModelFileType": %1, "DAQData": %2,
                        "ExportData": {"result": true, "copyFile": [
                            {"from": "%3", "toArg": 0, "whenArg": 1, "is": "asea"},
                            {"from": "%4", "toArg": 0, "whenArg": 1, "is": "asea", "ext": "%5"},
                            {"from": "%6", "toArg": 0, "whenArg": 1, "is": "hseaB"},
                            {"from": "%7", "toArg": 0, "whenArg": 1, "is": "daq"}]}},
            "analytical": {"Count": %8, "Item": "@asea"},
            "asea": {"Name": "Analytical"},
            "hybrids": {"Count": 2, "Item": {"byArgs": {"0": "@hseaA", "1": "@hseaB"}}},
            "hseaA": {"Name": "Hybrid A"}, "hseaB": {"Name": "Hybrid B"},
            "daq": {"UpdateExpSEAData": true, "EnableSrcErExpPair": null, "ResetAllTargetEnergy": null},
            "history": {"ID": 0, "AppName": "Corvel", "AppVersion": "3.0", "PathName": "/data/car.cvl",
                        "RevoModelName": "Car", "ChildCount": 0}})js")
                                                          .arg(modelFileType)
                                                          .arg(withDaq ? QStringLiteral("\"@daq\"") : QStringLiteral("null"))
                                                          .arg(SampleCarFile("dat"), SampleCarFile(modelFileType == 1 ? "xml" : "ntf"), ext,
                                                               m_hybrid, m_measured)
                                                          .arg(analyticalCount)
                                                          .toUtf8())
                                  .object();
        // Text that does not parse gives an empty object, so a broken script stops here and does
        // not pass for a failing sibling.
        ASSERT_FALSE(objects.isEmpty());
        // "project.ExportData" splits into the object "project" and its member "ExportData", whose
        // scripted result is replaced by an error.
        if (!failing.isEmpty()) {
            const QString object = failing.section(QLatin1Char('.'), 0, 0);
            const QString member = failing.section(QLatin1Char('.'), 1);
            // This is a copy, so the changed members have to be inserted into `objects` again
            // below.
            QJsonObject members = objects.value(object).toObject();
            members.insert(member, QJsonObject{{QStringLiteral("error"), QJsonArray{7, QStringLiteral("refused")}}});
            objects.insert(object, members);
        }
        m_fakes.Script(kSiblingCorvel, QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson());
        // Calls of an earlier script must not mix with those of this one.
        m_fakes.ClearLog(kSiblingCorvel);
    }

    QStringList TempEntries() const { return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    // Waits up to ten seconds for each process, as a sibling may still be shutting down when the
    // import returns. Gives true when no process was recorded.
    bool SiblingsGone(const QString& className) const
    {
        for (pid_t pid : m_fakes.Pids(className))
            if (!CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); }, 10000))
                return false;
        return true;
    }

    // Serves as TMPDIR during the test and has to be empty after each import.
    QTemporaryDir m_temp;
    // Holds the files the test itself writes, away from the folder that is checked for leftovers.
    QTemporaryDir m_files;
    QByteArray m_oldTemp;
    QString m_hybrid;
    QString m_measured;
    CFakeSiblings m_fakes;
    TestTarget m_target;
    // The plain base class, which shows no window and so makes no choice for the user.
    IModelImporterUi m_noWindows;
};

TEST_F(SiblingModelImportTest, TheExportFollowsTheProjectsModelFileTypeAndNeedsAnAnalyticalModel)
{
    struct Case {
        int modelFileType;
        int analyticalCount;
        bool exported;
        const char* ext;
    };
    // Type 1 exports XML, and both 0 and 3 export ".ntf". Type -1 is refused although the script
    // would supply a file, and so is a project whose analytical count is 0.
    const Case cases[] = {{1, 1, true, ".xml"}, {0, 1, true, ".ntf"}, {3, 1, true, ".ntf"},
                          {-1, 1, false, ""}, {0, 0, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.modelFileType << ", analytical " << c.analyticalCount);
        ScriptCorvel(c.modelFileType, c.analyticalCount, {}, true);
        {
            // The dialog lives in a block of its own because the exported files must exist while
            // it does and be gone once it is destroyed; the checks after the block rely on that.
            CDlgImportHSEAModel dialog;
            dialog.m_projectPath = QStringLiteral("/data/car.cvl");
            ASSERT_TRUE(dialog.OpenProject()) << dialog.GetLastError().toStdString();
            EXPECT_EQ(dialog.FillModelList(), (QStringList{QStringLiteral("Hybrid A"), QStringLiteral("Hybrid B")}));
            // Index 1 is "Hybrid B" in the list just filled.
            ASSERT_EQ(dialog.ExportModel(1), c.exported);
            if (c.exported) {
                // Every file in a folder of its own below the temporary folder.
                const QString model = dialog.GetModelFileName();
                EXPECT_TRUE(model.endsWith(QLatin1String(c.ext))) << model.toStdString();
                // Both extensions have four characters with the dot, so cutting four leaves the
                // common base name of the model and its text.
                EXPECT_TRUE(QFile::exists(model.left(model.size() - 4) + QStringLiteral(".dat")));
                EXPECT_NE(QFileInfo(model).absolutePath(), QDir(m_temp.path()).absolutePath());
                EXPECT_TRUE(QFileInfo(model).absolutePath().startsWith(m_temp.path()));
                EXPECT_FALSE(dialog.GetHSEATextFileName().isEmpty());
                EXPECT_FALSE(dialog.GetExpDataFileName().isEmpty());
            }
            // The history can be taken even when the export was refused.
            ASSERT_NE(dialog.TakeHistory(), nullptr);
        }
        EXPECT_TRUE(TempEntries().isEmpty());
        EXPECT_TRUE(SiblingsGone(kSiblingCorvel));
        if (!c.exported)
            continue;
        // The measured data are brought up to date before they are exported.
        QStringList daq;
        // Keeps the calls on the measured data in the order they were made. ScriptCorvel cleared
        // the log, so they belong to this round.
        for (const QString& call : m_fakes.Calls(kSiblingCorvel))
            if (call.startsWith(QLatin1String("daq.")))
                daq << call;
        // The update runs twice, before and after the pairs are enabled, and the target energies
        // are reset last.
        EXPECT_EQ(daq, (QStringList{QStringLiteral("daq.UpdateExpSEAData()"), QStringLiteral("daq.EnableSrcErExpPair(BOOL:1)"),
                                    QStringLiteral("daq.UpdateExpSEAData()"),
                                    QStringLiteral("daq.ResetAllTargetEnergy(BOOL:1,BOOL:1,BOOL:0)")}));
    }
}

TEST_F(SiblingModelImportTest, NewProject2MakesTheBaseModelWithTheChosenHybridModelAndKeepsNoFile)
{
    CModelImporter importer(m_target, m_noWindows);
    CHSEAProject* p = importer.NewProject2(QStringLiteral("/data/car.cvl"), 1, QString(), QString());
    ASSERT_NE(p, nullptr) << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    ASSERT_EQ(m_target.projects.size(), 1u);
    EXPECT_EQ(m_target.committed, std::vector<CHSEAProject*>{p});
    // A count this high shows that the sample car was really read and the project is not just an
    // empty shell.
    EXPECT_GT(p->GetASEAData()->GetSubsystemCount(), 50);
    // The chosen hybrid model went into the new base model.
    ASSERT_EQ(m_target.hybridTexts.size(), 1u);
    EXPECT_EQ(m_target.hybridTexts[0].project, 0);
    // The target kept the bytes, so they can be compared although the exported file is already
    // deleted.
    EXPECT_EQ(m_target.hybridTexts[0].bytes, QByteArray("hybrid model B\n"));
    // The sibling's history hangs below the model's own.
    ASSERT_EQ(p->GetProjectHistory()->GetChildCount(), 1);
    EXPECT_EQ(p->GetProjectHistory()->GetChild(0)->GetName(), QStringLiteral("Corvel"));
    EXPECT_TRUE(m_fakes.Calls(kSiblingCorvel).contains(QStringLiteral("projectFile.Close()")));
    EXPECT_TRUE(TempEntries().isEmpty()) << qPrintable(TempEntries().join(QLatin1Char(' ')));
    EXPECT_TRUE(SiblingsGone(kSiblingCorvel));

    // Without a window, a hybrid model left to the user's choice cannot be imported.
    m_target.projects.clear();
    // Index -1 leaves the choice open.
    EXPECT_EQ(importer.NewProject2(QStringLiteral("/data/car.cvl"), -1, QString(), QString()), nullptr);
    EXPECT_TRUE(m_target.projects.empty());
}

TEST_F(SiblingModelImportTest, ASiblingFailingAtAnyCallLeavesTheDocumentAsItWas)
{
    // Calls the import makes on its way from opening the project to the export. Measured data are
    // left out of this script, so no "daq" member is listed.
    const char* failing[] = {"app.OpenProjectFile", "projectFile.Project", "project.HSEAModelData",
                             "project.ASEAModelData", "analytical.Count", "analytical.Item",
                             "project.ModelFileType", "project.ExportData"};
    for (const char* call : failing) {
        SCOPED_TRACE(call);
        ScriptCorvel(0, 1, QLatin1String(call), false);
        // Without this, a message from the round before would satisfy the check for one below.
        m_target.ui.messages.clear();
        CModelImporter importer(m_target, m_noWindows);
        EXPECT_EQ(importer.NewProject2(QStringLiteral("/data/car.cvl"), 0, QString(), QString()), nullptr);
        EXPECT_TRUE(m_target.projects.empty());
        EXPECT_TRUE(m_target.committed.empty());
        EXPECT_FALSE(m_target.ui.messages.isEmpty()); // the user learns why
        EXPECT_TRUE(TempEntries().isEmpty()) << qPrintable(TempEntries().join(QLatin1Char(' ')));
        EXPECT_TRUE(SiblingsGone(kSiblingCorvel));
    }
    // A hybrid model text the document refuses takes the new base model away again.
    ScriptCorvel(0, 1, {}, false);
    // Here the sibling does its whole part and the refusal comes from the target, after the base
    // model has been made. The import therefore has to undo a project that already exists.
    m_target.acceptHybrid = false;
    CModelImporter importer(m_target, m_noWindows);
    EXPECT_EQ(importer.NewProject2(QStringLiteral("/data/car.cvl"), 1, QString(), QString()), nullptr);
    EXPECT_TRUE(m_target.projects.empty());
    EXPECT_TRUE(TempEntries().isEmpty());
    EXPECT_TRUE(SiblingsGone(kSiblingCorvel));
}

TEST_F(SiblingModelImportTest, AHybridModelGoesIntoTheBaseModelOnlyWithItsHistory)
{
    ASSERT_NE(m_target.CreateBaseModelProject(SampleCarFile("ntf"), 1, 0, 0), nullptr);
    CHSEAProject* base = m_target.projects[0].get();
    // Counted before the import, so that the checks below measure what it adds and do not depend
    // on what the base model starts with.
    const int historyBefore = base->GetProjectHistory()->GetChildCount();

    CModelImporter importer(m_target, m_noWindows);
    ASSERT_TRUE(importer.ImportHSEAModelByIndex(QStringLiteral("/data/car.cvl"), 1));
    ASSERT_EQ(m_target.hybridTexts.size(), 1u);
    EXPECT_EQ(m_target.hybridTexts[0].project, 0);
    EXPECT_EQ(base->GetProjectHistory()->GetChildCount(), historyBefore + 1);
    EXPECT_TRUE(TempEntries().isEmpty());
    EXPECT_TRUE(SiblingsGone(kSiblingCorvel));

    // A refused text adds no history; a failing sibling reaches no import.
    m_target.acceptHybrid = false;
    EXPECT_FALSE(importer.ImportHSEAModelByIndex(QStringLiteral("/data/car.cvl"), 1));
    ScriptCorvel(0, 1, QStringLiteral("project.ExportData"), false);
    // The target accepts again, so the next failure can come from the sibling alone.
    m_target.acceptHybrid = true;
    EXPECT_FALSE(importer.ImportHSEAModelByIndex(QStringLiteral("/data/car.cvl"), 1));
    // One accepted text and one refused text make two; the failed export never got as far as
    // handing one over.
    EXPECT_EQ(m_target.hybridTexts.size(), 2u);
    EXPECT_EQ(base->GetProjectHistory()->GetChildCount(), historyBefore + 1);
    EXPECT_TRUE(SiblingsGone(kSiblingCorvel));
}

TEST_F(SiblingModelImportTest, NewProject4TakesTheTrimsOfTheVaOneModel)
{
    // The application has no project until OpenProjectFile succeeds and sets ProjectFile to
    // "@project". ExportModelNtf then copies the VA One fixture to the path it is given, so the
    // base model and the trims come from the same file.
    m_fakes.Script(CBexWrapper::kClassName, QStringLiteral(R"js({"objects": {
        "app": {"ProjectFile": null, "SetVisible": null, "Quit": {"quit": true},
                "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
        "project": {"FilePathName": "/data/car.bex", "ProjectHistory": null,
                    "ExportModelNtf": {"result": true, "copyFile": {"from": "%1", "toArg": 0}}}}})js")
                                                     .arg(VaOneFixture())
                                                     .toUtf8());
    // Switched on beforehand, as the check below could not otherwise see the import switch it off.
    m_target.options.SetSymmetricCopy(1);
    CModelImporter importer(m_target, m_noWindows);
    CHSEAProject* p = importer.NewProject4(QStringLiteral("/data/car.bex"), VaOneFixture(), QString());
    ASSERT_NE(p, nullptr) << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    CZoTrimMapSet* parcel = p->GetASEAData()->GetTrimDatabase()->GetTrimSet(QStringLiteral("Parcel"));
    ASSERT_NE(parcel, nullptr);
    const int trunk = parcel->GetFace(QStringLiteral("Trunk"));
    // GetFace gives an index that GetTrimMap takes, so a negative one must stop the test here.
    ASSERT_GE(trunk, 0);
    EXPECT_EQ(parcel->GetTrimMap(trunk)->GetName(), QStringLiteral("Mix"));
    EXPECT_EQ(parcel->GetTrimMap(trunk)->GetTrimCount(), 3);
    // The trims came from the import: the symmetric copy is switched off.
    EXPECT_EQ(m_target.options.m_symmetricCopy, 0);
    EXPECT_TRUE(TempEntries().isEmpty());

    // A VA One model that does not fit takes the new model away again.
    m_target.projects.clear();
    m_target.committed.clear();
    // Lies in m_files, so the empty check of the temporary folder does not count it.
    const QString broken = m_files.filePath(QStringLiteral("broken.xml"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The root element is never closed, so the text is not well-formed XML. The Bex export still
    // delivers the good fixture, which leaves the trim model as the cause of the failure.
    f.write("<SeaModel format=\"1\">");
    // Closing writes out the buffered text before the importer opens the file.
    f.close();
    EXPECT_EQ(importer.NewProject4(QStringLiteral("/data/car.bex"), broken, QString()), nullptr);
    EXPECT_TRUE(m_target.projects.empty());
    EXPECT_TRUE(m_target.committed.empty());
    EXPECT_TRUE(TempEntries().isEmpty());
    EXPECT_TRUE(SiblingsGone(CBexWrapper::kClassName));
}

} // namespace
