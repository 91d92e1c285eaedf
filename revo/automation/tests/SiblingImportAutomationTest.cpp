// The document's automation members that import from the SEA modelling program, on a real
// document against the program's scripted stand-in: NewProject2 makes the base model with the
// exported hybrid model, ImportHSEAModel gives an existing base model its hybrid model, and a
// hybrid model left to a dialog the server does not show imports nothing.
#include "RevoDocTestSupport.h"

#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "exchange/CDlgImportHSEAModel.h"
#include "shell/CRevoDataText.h"

#include "model/CHSEAModelData.h"
#include "model/CProjectHistory.h"

#include "FakeSiblings.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace revo_doc_test;

namespace {

const QString kCorvel = CDlgImportHSEAModel::kClassName;

class SiblingImportAutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The SEA modeller's hybrid model of the sample car: written from a document of its own.
        const QString hybridText = m_env.Path(QStringLiteral("hybrid.txt"));
        {
            TestHost host;
            CRevoDoc scratch(&host);
            CHSEAProject* base = scratch.GetProject().CreateBaseModelProject(Sample("ntf"), 1, 0, 0);
            ASSERT_NE(base, nullptr);
            CHSEAModelData hybrid(base->GetASEAData(), nullptr);
            QString error;
            ASSERT_TRUE(CRevoDataText::WriteHSEAModel(hybrid, scratch.GetProject().GetInputSubsystems(), hybridText,
                                                      scratch.GetVersionStamp(), QDateTime::currentDateTime(), &error))
                << error.toStdString();
        }
        m_fakes.Script(kCorvel, QStringLiteral(R"js({"objects": {
            "app": {"OpenProjectFile": "@projectFile", "Quit": {"quit": true}},
            "projectFile": {"Project": "@project", "Close": null},
            "project": {"HSEAModelData": "@hybrids", "ASEAModelData": "@analytical", "ProjectHistory": "@history",
                        "ModelFileType": 0,
                        "ExportData": {"result": true, "copyFile": [
                            {"from": "%1", "toArg": 0, "whenArg": 1, "is": "asea"},
                            {"from": "%2", "toArg": 0, "whenArg": 1, "is": "asea", "ext": ".ntf"},
                            {"from": "%3", "toArg": 0, "whenArg": 1, "is": "hsea"}]}},
            "analytical": {"Count": 1, "Item": "@asea"},
            "asea": {"Name": "Analytical"},
            "hybrids": {"Count": 1, "Item": "@hsea"},
            "hsea": {"Name": "Measured car"},
            "history": {"ID": 0, "AppName": "Corvel", "AppVersion": "3.0", "PathName": "/data/car.cvl",
                        "RevoModelName": "Car", "ChildCount": 0}}})js")
                                          .arg(Sample("dat"), Sample("ntf"), hybridText)
                                          .toUtf8());
    }

    static QString Sample(const char* ext) { return SeaSourceDir() + QStringLiteral("/examples/sample-car.") + QLatin1String(ext); }
    bool SiblingsGone() const
    {
        for (pid_t pid : m_fakes.Pids(kCorvel))
            if (!CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); }, 10000))
                return false;
        return true;
    }

    DocTestEnvironment m_env{20000};
    CFakeSiblings m_fakes; // after the environment: its settings name the stand-ins
    TestHost m_host;
    CRevoDoc m_doc{&m_host};
    CRevoDocAuto m_auto{&m_doc};
};

TEST_F(SiblingImportAutomationTest, NewProject2MakesTheBaseModelWithTheSiblingsHybridModel)
{
    std::unique_ptr<CRevoElementAuto> object(
        m_auto.NewProject2(QStringLiteral("/data/car.cvl"), QVariant(0), QVariant(), QVariant()));
    ASSERT_NE(object, nullptr) << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    ASSERT_EQ(m_doc.GetProject().GetModelProjectCount(), 1);
    CHSEAProject* base = m_doc.GetProject().GetModelProject(0);
    ASSERT_NE(base->GetASEAData(), nullptr);
    ASSERT_NE(base->GetHSEAData(), nullptr);
    EXPECT_EQ(base->GetHSEAData()->GetSubsystemCount(), base->GetASEAData()->GetSubsystemCount());
    EXPECT_EQ(base->GetProjectHistory()->GetChildCount(), 1);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(SiblingsGone());
}

TEST_F(SiblingImportAutomationTest, ImportHSEAModelGivesTheBaseModelItsHybridModelOnlyForAChosenModel)
{
    ASSERT_NE(m_doc.GetProject().CreateBaseModelProject(Sample("ntf"), 1, 0, 0), nullptr);
    CHSEAProject* base = m_doc.GetProject().GetModelProject(0);
    ASSERT_EQ(base->GetHSEAData(), nullptr);

    // Left to the model dialog, which a server does not show: nothing is imported.
    EXPECT_FALSE(m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(-1)));
    EXPECT_EQ(base->GetHSEAData(), nullptr);

    ASSERT_TRUE(m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_NE(base->GetHSEAData(), nullptr);
    EXPECT_EQ(base->GetProjectHistory()->GetChildCount(), 1);
    EXPECT_TRUE(SiblingsGone());
}

} // namespace
