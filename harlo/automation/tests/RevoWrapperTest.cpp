// The model-program wrapper and the proxies against a real model-program process: what they
// read from the sample document, what the wrapper refuses to send, and that the process it
// started is gone once it is ended, also after it was killed.
#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CRevoWrapper.h"
#include "framework/CZoMessageSink.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <cerrno>

namespace {

using SeaRevoServer::ProcessGone;

int NullCode(const std::function<void()>& call, QString* text = nullptr)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        if (text)
            *text = e.m_strDescription;
        return e.m_wCode;
    }
    return 0;
}

class RevoWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not built";
#else
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path());
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        m_previousSink = CZoMessageSink::SetHandler([this](const QString& text) { m_shown << text; });
        m_document = m_dir.filePath(QStringLiteral("car.revo"));
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(m_document));
#endif
    }
    void TearDown() override
    {
        CZoMessageSink::SetHandler(m_previousSink);
        CSettingsStore::SetRootPath(QString());
    }

    QTemporaryDir m_dir;
    QString m_document;
    QStringList m_shown;
    CZoMessageSink::Handler m_previousSink;
};

TEST_F(RevoWrapperTest, OpensTheSampleReadsThroughProxiesAndEndsItsProcess)
{
    CRevoWrapper revo;
    ASSERT_TRUE(revo.Connect());
    EXPECT_TRUE(revo.Connect()); // connected already: no second process
    const long pid = revo.GetProcessID();
    ASSERT_GT(pid, 0);
    EXPECT_NO_THROW(revo.GetVersion());

    ASSERT_TRUE(revo.OpenProjectFile(m_document));
    EXPECT_TRUE(revo.GetProjectPath().endsWith(QStringLiteral("car.revo")));
    const long count = revo.GetModelProjectCount();
    ASSERT_GE(count, 1);

    {
        CRevoModelProject model;
        ASSERT_TRUE(revo.GetModelProject(0, &model));
        const QString name = revo.GetModelProjectName(0);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(model.GetName(), name);

        QStringList all;
        const long n = model.GetSubsystemList(0, &all);
        ASSERT_GE(n, 2);
        EXPECT_EQ(n, all.size());
        // A type filter keeps a subset, each of that type.
        const long type = model.GetSubsystemType(all.first());
        QStringList ofType;
        model.GetSubsystemList(type, &ofType);
        EXPECT_TRUE(ofType.contains(all.first()));
        EXPECT_LE(ofType.size(), all.size());

        CRevoASEAData analytical;
        ASSERT_TRUE(model.GetASEAData(&analytical));
        // The array and the single values are the same CLFs, and some pair is coupled.
        bool coupled = false;
        for (int s = 0; s < std::min<long>(n, 6); ++s)
            for (int r = 0; r < std::min<long>(n, 6); ++r) {
                if (s == r)
                    continue;
                QList<double> clf;
                ASSERT_TRUE(analytical.GetClfArray(all[s], all[r], &clf));
                ASSERT_FALSE(clf.isEmpty());
                for (int b = 0; b < clf.size(); b += std::max<int>(1, clf.size() / 4))
                    EXPECT_DOUBLE_EQ(analytical.GetClf(all[s], all[r], b), clf[b]);
                for (double v : clf)
                    coupled = coupled || v > 0;
            }
        EXPECT_TRUE(coupled);
        QList<double> tdlf;
        EXPECT_TRUE(analytical.GetTDlfArray(all.first(), &tdlf));
        EXPECT_FALSE(tdlf.isEmpty());

        // Changing a CLF while keeping the source's total DLF, one band and all bands.
        {
            const QString& s = all[0];
            const QString& r = all[1];
            QList<double> before;
            ASSERT_TRUE(analytical.GetClfArray(s, r, &before));
            QList<double> totalBefore;
            ASSERT_TRUE(analytical.GetTDlfArray(s, &totalBefore));
            analytical.SetClfKeepTDlf(s, r, 1, before[1] + 0.01);
            EXPECT_DOUBLE_EQ(analytical.GetClf(s, r, 1), before[1] + 0.01);
            EXPECT_DOUBLE_EQ(analytical.GetTDlf(s, 1), totalBefore[1]);
            QList<double> raised = before;
            for (double& v : raised)
                v += 0.02;
            EXPECT_TRUE(analytical.SetClfArrayKeepTDlf(s, r, raised));
            QList<double> after;
            ASSERT_TRUE(analytical.GetClfArray(s, r, &after));
            EXPECT_EQ(after, raised);
            QList<double> totalAfter;
            ASSERT_TRUE(analytical.GetTDlfArray(s, &totalAfter));
            EXPECT_EQ(totalAfter, totalBefore);
        }

        // The element members: a model project (type 0) holds its analytical and hybrid data; the
        // sample's bands are the 20 third octaves of its model.
        EXPECT_GE(model.GetChildCount(), 2);
        EXPECT_EQ(model.GetID(), 0);
        EXPECT_EQ(analytical.GetFreqCount(), 20);
        EXPECT_TRUE(model.ReapplyUserDefinedData(0));

        // A solve of one watt in the engine bay: the engine bay holds more energy than the
        // cabin, and the cabin's SPL comes back as a remote function.
        CDispatch document = revo.GetProjectFile();
        CDispParams oneWatt(2);
        oneWatt.SetString(0, QStringLiteral("P1"));
        oneWatt.SetString(1, QStringLiteral("Engine bay"));
        ASSERT_TRUE(document.CallDispatch(QStringLiteral("Add1WInputPowerData"), &oneWatt).GetIDispatch());
        CRevoResultData result;
        ASSERT_TRUE(model.Solve(QStringLiteral("P1"), 1, true, false, true, &result));
        const double source = result.CalcEnergy(QStringLiteral("Engine bay"), 0);
        const double cabin = result.CalcEnergy(QStringLiteral("Cabin front"), 0);
        EXPECT_GT(source, cabin);
        EXPECT_GT(cabin, 0.0);
        // The model program's ratio of the second subsystem's energy to the first one's.
        EXPECT_NEAR(result.CalcEnergyRatio(QStringLiteral("Cabin front"), QStringLiteral("Engine bay"), 0),
                    source / cabin, 1e-9 * source / cabin);
        EXPECT_NEAR(result.CalcEnergyRatio(QStringLiteral("Engine bay"), QStringLiteral("Cabin front"), 0),
                    cabin / source, 1e-9 * cabin / source);
        EXPECT_TRUE(result.CalcSPLDispatch(QStringLiteral("Cabin front")).GetIDispatch());
        CRevoResultData untouched;
        EXPECT_THROW(model.Solve(QStringLiteral("no such input"), 1, true, false, true, &untouched),
                     COleDispatchException);
        EXPECT_FALSE(untouched.HasDispatch());

        // A bad name is the model program's own error.
        EXPECT_THROW(analytical.GetClf(QStringLiteral("no such subsystem"), all.first(), 0),
                     COleDispatchException);
        EXPECT_THROW(model.GetPlateACData(all.first(), all.last(), 2), CNotSupportedException);
    }

    // Guards: nothing is sent for the base model or an index past the end.
    EXPECT_FALSE(revo.RemoveModelProject(0));
    EXPECT_FALSE(revo.RemoveModelProject(count));
    EXPECT_FALSE(revo.UpdateExpTDLFData(0));
    EXPECT_FALSE(revo.CopyModelProject(-1, QStringLiteral("x"), false, false));
    EXPECT_FALSE(revo.CopyModelProject(count, QStringLiteral("x"), false, false));
    EXPECT_EQ(revo.GetModelProjectCount(), count);

    // A model project out of range: the server's text is shown once, the wrapper still works.
    {
        CRevoModelProject bad;
        EXPECT_FALSE(revo.GetModelProject(count + 5, &bad));
        EXPECT_FALSE(bad.HasDispatch());
        ASSERT_EQ(m_shown.size(), 1);
        EXPECT_FALSE(m_shown.first().isEmpty());
        CRevoModelProject good;
        EXPECT_TRUE(revo.GetModelProject(0, &good));
        EXPECT_EQ(m_shown.size(), 1);
    }

    // An input-power file the model program cannot read: its text is shown, no data name.
    EXPECT_TRUE(revo.ImportInputPowerFile(m_dir.filePath(QStringLiteral("missing.txt")), 0, 2).isEmpty());
    EXPECT_EQ(m_shown.size(), 2);

    // A copy becomes the last model project, and can be removed again.
    ASSERT_TRUE(revo.CopyModelProject(0, QStringLiteral("Copy"), false, true));
    EXPECT_EQ(revo.GetModelProjectCount(), count + 1);
    EXPECT_EQ(revo.GetModelProjectName(count), QStringLiteral("Copy"));
    EXPECT_TRUE(revo.RemoveModelProject(count));
    EXPECT_EQ(revo.GetModelProjectCount(), count);

    revo.Terminate(0);
    EXPECT_FALSE(revo.HasApplication());
    EXPECT_FALSE(revo.HasProject());
    EXPECT_TRUE(ProcessGone(pid));
    EXPECT_EQ(NullCode([&] { revo.GetModelProjectCount(); }), CZoCOMWrapper::kProjectNotAvailable);
    EXPECT_EQ(NullCode([&] { revo.GetVersion(); }), CZoCOMWrapper::kAppNotAvailable);
}

TEST_F(RevoWrapperTest, EmptyProxiesRaiseNullDispatch)
{
    CRevoModelProject model;
    CRevoHSEAData hybrid;
    CRevoResultData result;
    const std::vector<std::function<void()>> calls = {
        [&] { model.GetChildCount(); },
        [&] { model.GetSubsystemList(0, nullptr); },
        [&] { model.GetPlateACData(QStringLiteral("p"), QStringLiteral("c"), 2); },
        [&] { hybrid.GetClf(QStringLiteral("a"), QStringLiteral("b"), 0); },
        [&] { hybrid.SetClfKeepTDlf(QStringLiteral("a"), QStringLiteral("b"), 0, 1.0); },
        [&] { result.CalcEnergy(QStringLiteral("a"), 0); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        QString text;
        EXPECT_EQ(NullCode(calls[i], &text), 2) << "call " << i;
        EXPECT_EQ(text, QStringLiteral("ZO_COM:Null Dispatch")) << "call " << i;
    }
}

TEST_F(RevoWrapperTest, KilledServerIsAnErrorAndTerminateStillEnds)
{
    CRevoWrapper revo;
    ASSERT_TRUE(revo.Connect());
    const long pid = revo.GetProcessID();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(revo.OpenProjectFile(m_document));
    ASSERT_GE(revo.GetModelProjectCount(), 1);

    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i) {
        try {
            revo.GetModelProjectCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } catch (const COleException&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed) << "a killed model program must not read as a zero count";
    EXPECT_NO_THROW(revo.Terminate(0));
    EXPECT_FALSE(revo.HasApplication());
    EXPECT_TRUE(ProcessGone(pid));
}

TEST_F(RevoWrapperTest, FailedStartLeavesTheWrapperUnconnected)
{
    CSettingsStore(CDispatch::kProgramsKey)
        .WriteString(CRevoWrapper::kClassName, m_dir.filePath(QStringLiteral("no-such-program")));
    const int wait = CRevoWrapper::ConnectRetryWait();
    CRevoWrapper::SetConnectRetryWait(0);
    CRevoWrapper revo;
    EXPECT_FALSE(revo.Connect());
    CRevoWrapper::SetConnectRetryWait(wait);
    EXPECT_FALSE(revo.HasApplication());
    EXPECT_EQ(NullCode([&] { revo.SetVisible(true); }), CZoCOMWrapper::kAppNotAvailable);
    EXPECT_EQ(NullCode([&] { revo.GetProcessID(); }), CZoCOMWrapper::kAppNotAvailable);
    EXPECT_FALSE(revo.Save());
    EXPECT_FALSE(revo.SaveAs(QStringLiteral("x.revo")));
    EXPECT_FALSE(revo.GetProjectFile().GetIDispatch());
    EXPECT_NO_THROW(revo.Terminate(0)); // nothing to end

    // The version check at start makes one try: it must not wait out the retry pause, which
    // here would hold the test for ten minutes.
    CRevoWrapper::SetConnectRetryWait(600000);
    CRevoWrapper once;
    EXPECT_FALSE(once.TryConnect());
    CRevoWrapper::SetConnectRetryWait(wait);
    EXPECT_FALSE(once.HasApplication());
}

} // namespace
