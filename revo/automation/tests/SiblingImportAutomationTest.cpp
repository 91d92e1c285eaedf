// The document's automation members that import from the SEA modelling program and from Bex, on a
// real document against the programs' scripted stand-ins: NewProject2 makes the base model with
// the exported hybrid model, ImportHSEAModel gives an existing base model its hybrid model, and a
// hybrid model left to a dialog the server does not show imports nothing. An import that fails
// raises the reason the program gives, naming the file.
#include "RevoDocTestSupport.h"

#include "automation/COleException.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "exchange/CDlgImportHSEAModel.h"
#include "framework/CBexWrapper.h"
#include "shell/CRevoDataText.h"
#include "shell/RevoShellStringIds.h"

#include "model/CHSEAModelData.h"
#include "model/CProjectHistory.h"

#include "FakeSiblings.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace revo_doc_test;

namespace {

const QString kCorvel = CDlgImportHSEAModel::kClassName;

/// The code and text with which a member raised; 0 when it returned.
template <class Call>
std::pair<int, QString> SiblingImportRaised(Call&& call)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        return {int(e.m_wCode), e.m_strDescription};
    }
    return {0, QString()};
}

/// A hybrid model text of `data`, as the SEA modeller exports one.
bool WriteHybridText(CRevoDoc& doc, CASEAModelData* data, const QString& path)
{
    CHSEAModelData hybrid(data, nullptr);
    QString error;
    const bool written = CRevoDataText::WriteHSEAModel(hybrid, doc.GetProject().GetInputSubsystems(), path,
                                                       doc.GetVersionStamp(), QDateTime::currentDateTime(), &error);
    EXPECT_TRUE(written) << error.toStdString();
    return written;
}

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
            ASSERT_TRUE(WriteHybridText(scratch, base->GetASEAData(), hybridText));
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

    /// Bex exports `model` as the project's model file.
    void ScriptBex(const QString& model)
    {
        m_fakes.Script(CBexWrapper::kClassName, QStringLiteral(R"js({"objects": {
            "app": {"ProjectFile": null, "SetVisible": null, "Quit": {"quit": true},
                    "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
            "project": {"FilePathName": "/data/car.bex", "ProjectHistory": null,
                        "ExportModelNtf": {"result": true, "copyFile": {"from": "%1", "toArg": 0}}}}})js")
                                                         .arg(model)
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

    // A model left to the model dialog, which a server does not show, makes nothing; no failure.
    const auto [code, text] = SiblingImportRaised([&] {
        EXPECT_EQ(m_auto.NewProject2(QStringLiteral("/data/car.cvl"), QVariant(-1), QVariant(), QVariant()), nullptr);
    });
    EXPECT_EQ(code, 0) << text.toStdString();
    EXPECT_EQ(m_doc.GetProject().GetModelProjectCount(), 1);
}

TEST_F(SiblingImportAutomationTest, ImportHSEAModelGivesTheBaseModelItsHybridModelOnlyForAChosenModel)
{
    // Without a base model there is nothing to take the hybrid model, and the client is told so.
    const auto [code, text] =
        SiblingImportRaised([&] { m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)); });
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(text.startsWith(QStringLiteral("_ImportHSEAModel: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no base model"))) << text.toStdString();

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

TEST_F(SiblingImportAutomationTest, ImportHSEAModelReplacesTheHybridDataAndAFailedImportKeepsThem)
{
    ASSERT_NE(m_doc.GetProject().CreateBaseModelProject(Sample("ntf"), 1, 0, 0), nullptr);
    CHSEAProject* base = m_doc.GetProject().GetModelProject(0);
    ASSERT_TRUE(m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    ASSERT_NE(base->GetHSEAData(), nullptr);
    const quint64 first = base->GetHSEAData()->GetLifeId();
    const auto hybridSets = [&] {
        int n = 0;
        for (int c = 0; c < base->GetChildCount(); ++c)
            n += DynamicDowncast<CHSEAModelData>(base->GetChild(c)) ? 1 : 0;
        return n;
    };

    // A hybrid text the importer refuses: the model keeps the data it had.
    const QString hybridText = m_env.Path(QStringLiteral("hybrid.txt"));
    const QByteArray good = ReadBytes(hybridText);
    ASSERT_FALSE(good.isEmpty());
    {
        QFile broken(hybridText);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a hybrid model\n");
    }
    const auto [code, text] =
        SiblingImportRaised([&] { m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)); });
    EXPECT_EQ(code, 4) << text.toStdString();
    ASSERT_NE(base->GetHSEAData(), nullptr);
    EXPECT_EQ(base->GetHSEAData()->GetLifeId(), first);
    EXPECT_EQ(hybridSets(), 1);

    // A good one replaces them: one hybrid data set, the new one.
    {
        QFile fixed(hybridText);
        ASSERT_TRUE(fixed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fixed.write(good);
    }
    ASSERT_TRUE(m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    ASSERT_NE(base->GetHSEAData(), nullptr);
    EXPECT_NE(base->GetHSEAData()->GetLifeId(), first);
    EXPECT_EQ(hybridSets(), 1);
    EXPECT_TRUE(SiblingsGone());
}

TEST_F(SiblingImportAutomationTest, AHybridModelOfAnotherAnalyticalModelIsRefusedForABexModelNamingThePairs)
{
    ScriptBex(Sample("xml"));
    std::unique_ptr<CRevoElementAuto> made(m_auto.NewProject1(QStringLiteral("/data/car.bex"), QVariant(), QVariant()));
    ASSERT_NE(made, nullptr) << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    CHSEAProject* base = m_doc.GetProject().GetModelProject(0);

    // The SEA modeller's hybrid model comes from the analytical text, which couples the pairs of
    // the model file's point junctions; the model Bex exports computes line-junction couplings only.
    const auto [code, text] =
        SiblingImportRaised([&] { m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)); });
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(text.startsWith(QStringLiteral("_ImportHSEAModel: /data/car.cvl: ")
                                + RevoShellStringText(RevoShellStr::MsgSubsystemsDiffer)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("couples \"Hood-F\" and \"Wheelhouse front-L-F\", ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" and 9 more pairs, which the base model does not couple.")))
        << text.toStdString();
    EXPECT_EQ(base->GetHSEAData(), nullptr);
    EXPECT_TRUE(SiblingsGone());

    // A hybrid model of the model Bex exported is taken.
    ASSERT_TRUE(WriteHybridText(m_doc, base->GetASEAData(), m_env.Path(QStringLiteral("hybrid.txt"))));
    EXPECT_TRUE(m_auto.ImportHSEAModel(QStringLiteral("/data/car.cvl"), QVariant(0)))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_NE(base->GetHSEAData(), nullptr);
    EXPECT_TRUE(SiblingsGone());
}

TEST_F(SiblingImportAutomationTest, NewProject4RefusingItsVaOneModelSaysWhyNamingTheFile)
{
    const QString fixture = SeaSourceDir() + QStringLiteral("/revo/exchange/tests/data/two-cavity-vaone.xml");
    const QByteArray good = ReadBytes(fixture);
    ASSERT_FALSE(good.isEmpty());
    QByteArray shortSpectrum = good;
    shortSpectrum.replace("freqs=\"100 125 160 200 250 315 400 500 630 800 1000\" values=\"0.1 0.12 0.15 0.2 0.25 "
                          "0.3 0.4 0.5 0.6 0.7 0.8\"",
                          "freqs=\"100 125\" values=\"0.1 0.12\"");
    ASSERT_NE(shortSpectrum, good);
    ScriptBex(fixture);

    const struct {
        const char* what;
        QByteArray xml;
        QString says; ///< beside the file's path
    } cases[] = {
        {"broken XML", QByteArray("<SeaModel format=\"1\">\n<Bands"), QStringLiteral("vaone.xml:[0-9]+")},
        {"spectrum shorter than the bands", shortSpectrum, QStringLiteral("Function Mat absorption has fewer values")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString vaOne = m_env.Path(QStringLiteral("vaone.xml"));
        ASSERT_TRUE(WriteBytes(vaOne, c.xml));
        const auto [code, text] = SiblingImportRaised(
            [&] { m_auto.NewProject4(QStringLiteral("/data/car.bex"), QVariant(vaOne), QVariant()); });
        EXPECT_EQ(code, 4);
        EXPECT_TRUE(text.startsWith(QStringLiteral("_NewProject4: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(vaOne)) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(c.says))) << text.toStdString();
        EXPECT_EQ(m_doc.GetProject().GetModelProjectCount(), 0);
    }
    // The model itself is taken.
    std::unique_ptr<CRevoElementAuto> made(
        m_auto.NewProject4(QStringLiteral("/data/car.bex"), QVariant(fixture), QVariant()));
    EXPECT_NE(made, nullptr) << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_EQ(m_doc.GetProject().GetModelProjectCount(), 1);
}

} // namespace
