// The trim optimisation on the sample car's document: one shell towards the front cabin, its
// IL=0 and IL=inf limits, the log of the thickness search, and what a failing run leaves (its
// reason in the log and the document's model projects as they were).
#include "RevoDocTestSupport.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CTrimOptDocument.h"

#include "modify/CTrimOpt.h"
#include "modify/CTrimOptFunc.h"
#include "modify/ModifyStringIds.h"

#include "model/CDBFunc.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"

#include "archive/CArchive.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace revo_doc_test;

namespace {

const QString kShell = QStringLiteral("Dash upper-F");
const QString kTarget = QStringLiteral("Cabin front-");

/// The real document, with a hook that can make one of its operations fail (or look at the
/// optimiser while it runs).
class HookedDocument : public CTrimOptDocument {
public:
    using CTrimOptDocument::CTrimOptDocument;
    CHSEAModelData* BuildHybridModel(CHSEAProject* project) override
    {
        ++builds;
        if (onBuild && !onBuild(builds))
            return nullptr;
        return CTrimOptDocument::BuildHybridModel(project);
    }
    int builds = 0;
    std::function<bool(int)> onBuild;
};

struct TrimOptFixture : testing::Test {
    DocTestEnvironment env{20000};
    CRevoApp app;
    CRevoDoc* doc = nullptr;
    CHSEAProject* base = nullptr;
    CMElementList inputs;

    void SetUp() override
    {
        const QString path = env.Path(QStringLiteral("sample-car.revo"));
        ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/examples/sample-car.revo"), path));
        doc = app.OpenDocumentFile(path);
        ASSERT_TRUE(doc);
        base = doc->GetProject().GetModelProject(0);
        ASSERT_TRUE(base && base->GetHSEAData());
        // One load case: a watt in the engine bay.
        CASEAModelData* data = base->GetASEAData();
        auto* input = new CHSEAGeneralData(QStringLiteral("Engine 1W"), base, ElementType::InputPowerData,
                                           data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
        ASSERT_TRUE(input->CreateInputPowerFunc(QStringLiteral("Engine bay-"), 0));
        inputs.Add(input);
        // One shell at a time, three bands.
        CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptSingleShell), QStringLiteral("1"));
        CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptShellName), kShell);
    }

    void Configure(CTrimOpt& opt)
    {
        opt.SetModelList(inputs);
        CZoSubsystemTable targets;
        targets.Add(kTarget);
        opt.SetTargetCavities(targets);
        const COctaveManager& bands = base->GetASEAData()->GetOctaveManager();
        for (double f : {500.0, 1000.0, 2000.0})
            opt.GetBandFlags()[size_t(bands.GetIndex(f))] = 1;
    }
    QString Log() const { return QString::fromUtf8(ReadBytes(env.Path(QStringLiteral("TrimOpt.log")))); }
    /// What a save writes of the base model project's children (its data sets, results and their
    /// functions).
    QByteArray BaseBytes() const
    {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        for (CMElement* child : base->GetChildren())
            ar.WriteObject(child);
        return bytes;
    }
    QStringList ModelNames() const
    {
        QStringList names;
        for (int i = 0; i < doc->GetProject().GetModelProjectCount(); ++i)
            names << doc->GetProject().GetModelProject(i)->GetName();
        return names;
    }
};

} // namespace

// Adding fibre to the dash towards the cabin lowers the cabin's SPL by more than 2 dB in the
// selected bands, and the search converges; removing the dash insulator's insulation raises it.
TEST_F(TrimOptFixture, OneShellConvergesBelowATargetTwoDecibelsDown)
{
    HookedDocument host(*doc);
    CTrimOpt opt(&host);
    Configure(opt);
    const QStringList before = ModelNames();
    ASSERT_TRUE(opt.Run()) << qPrintable(opt.GetLastError());
    EXPECT_FALSE(CTrimOpt::IsRunning());
    ASSERT_EQ(opt.GetResultData().size(), 1u);
    CHSEAResultData* result = opt.GetResultData()[0];
    const CDBFunc* baseSpl = result->GetSPLData(kTarget, 1);
    CTrimOptFunc* il0 = opt.GetIL0Func(result);
    CTrimOptFunc* inf = opt.GetILInfFunc(result);
    CZoUnfixVecFunc* mass = opt.GetMassFunc(result);
    ASSERT_TRUE(baseSpl && il0 && inf && mass);
    const int c0 = il0->GetIndex(kShell), ci = inf->GetIndex(kShell), cm = mass->GetIndex(kShell);
    ASSERT_GE(c0, 0);
    ASSERT_GE(ci, 0);
    ASSERT_GE(cm, 0);
    const COctaveManager& bands = base->GetASEAData()->GetOctaveManager();
    double bestDrop = 0.0;
    for (double f : {500.0, 1000.0, 2000.0}) {
        const int b = bands.GetIndex(f);
        SCOPED_TRACE(testing::Message() << f << " Hz");
        EXPECT_GE(il0->DataValue(b, c0), baseSpl->DataValue(b) - 1e-6);
        EXPECT_LT(inf->DataValue(b, ci), baseSpl->DataValue(b));
        EXPECT_GT(mass->DataValue(b, cm), 0.0);
        bestDrop = std::max(bestDrop, baseSpl->DataValue(b) - inf->DataValue(b, ci));
    }
    EXPECT_GT(bestDrop, 2.0);
    // The log: the shell's block, one line per step, converged before the limit.
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\n%1 (\u0394SPL\uFF09\r\nT(mm)\t500Hz\t1000Hz\t2000Hz\r\n").arg(kShell)))
        << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("\r\n10\t")));
    EXPECT_FALSE(log.contains(QStringLiteral("not converged")));
    // Single-shell mode keeps its two limit models in the document.
    const QStringList limits{QStringLiteral("IL=0 [Dash upper]"), QStringLiteral("IL=inf [Dash upper]")};
    EXPECT_EQ(ModelNames(), before + limits);
}

TEST_F(TrimOptFixture, FailingRunsStopWithTheirReasonAndLeaveNoLimitModel)
{
    // A failure inside the thickness search: the hybrid build of a converged band fails.
    {
        HookedDocument host(*doc);
        CTrimOpt opt(&host);
        Configure(opt);
        const QStringList before = ModelNames();
        bool sawRunning = false;
        host.onBuild = [&](int n) {
            // Another optimiser made and dropped while this one runs leaves the mark in place.
            { CTrimOpt other(&host); }
            sawRunning = CTrimOpt::IsRunning();
            return n < 2; // the IL=0 model builds; the first later build fails
        };
        EXPECT_FALSE(opt.Run());
        EXPECT_TRUE(sawRunning);
        EXPECT_FALSE(CTrimOpt::IsRunning());
        EXPECT_FALSE(opt.GetLastError().isEmpty());
        EXPECT_TRUE(Log().contains(QStringLiteral("Stopped: ") + opt.GetLastError())) << qPrintable(Log());
        // The IL=0 model of single-shell mode stays; the IL=inf model that failed does not.
        const QStringList limits{QStringLiteral("IL=0 [Dash upper]")};
        EXPECT_EQ(ModelNames(), before + limits);
        // The shell is not done: its added mass is still 0.
        CZoUnfixVecFunc* mass = opt.GetMassFunc(opt.GetResultData()[0]);
        ASSERT_TRUE(mass);
        for (int b = 0; b < mass->GetDataCount(); ++b)
            EXPECT_EQ(mass->DataValue(b, mass->GetIndex(kShell)), 0.0);
    }
    // A shell name that is not a shell: nothing is computed.
    CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptShellName), QStringLiteral("No such shell-F"));
    HookedDocument host(*doc);
    CTrimOpt opt(&host);
    Configure(opt);
    const QStringList before = ModelNames();
    EXPECT_FALSE(opt.Run());
    EXPECT_EQ(host.builds, 0);
    EXPECT_EQ(ModelNames(), before);
    EXPECT_TRUE(Log().contains(QStringLiteral("No such shell-F")));
}

// Cancel before the run, at its first hybrid build (the IL=0 model) and at its last one: the run
// says it was cancelled (or, cancelled after its last check, ends whole), its log ends saying so,
// the document on disk is byte for byte as it was, the document holds what it held before the
// run (its model projects, the base model's results and their functions, the changed mark), and
// the folder and TMPDIR hold nothing new.
TEST_F(TrimOptFixture, CancelAtAnyMomentLeavesTheDocumentFileAndNoTemporary)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    const QString path = env.Path(QStringLiteral("sample-car.revo"));
    const QByteArray fileBefore = ReadBytes(path);
    const bool modifiedBefore = doc->IsModified();
    auto folder = [&] {
        QStringList names = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("TrimOpt.log")); // the run's own log, checked apart
        return names + QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList folderBefore = folder();

    // The builds a whole run makes.
    int builds = 0;
    {
        HookedDocument host(*doc);
        CTrimOpt opt(&host);
        Configure(opt);
        const QStringList before = ModelNames();
        ASSERT_TRUE(opt.Run()) << qPrintable(opt.GetLastError());
        builds = host.builds;
        // Back to the document as it was: the single-shell mode's limit models go.
        for (int i = doc->GetProject().GetModelProjectCount() - 1; i >= int(before.size()); --i)
            ASSERT_TRUE(host.RemoveModelProject(doc->GetProject().GetModelProject(i)));
        ASSERT_EQ(ModelNames(), before);
        doc->SetModifiedFlag(modifiedBefore);
    }
    ASSERT_GE(builds, 2);

    for (int at : {0, 1, builds}) {
        SCOPED_TRACE(at);
        HookedDocument host(*doc);
        CTrimOpt opt(&host);
        Configure(opt);
        std::atomic<bool> cancel{at == 0};
        opt.SetCancelFlag(&cancel);
        host.onBuild = [&](int n) {
            if (n == at)
                cancel = true;
            return true;
        };
        const QStringList before = ModelNames();
        const QByteArray baseBefore = BaseBytes();
        const bool ok = opt.Run();
        EXPECT_FALSE(CTrimOpt::IsRunning());
        if (ok) {
            // Cancelled after the last look at the flag: the run is whole.
            EXPECT_EQ(at, builds);
            EXPECT_TRUE(opt.GetLastError().isEmpty());
        } else {
            EXPECT_EQ(opt.GetLastError(), CTrimOpt::CancelledText());
            EXPECT_TRUE(Log().endsWith(QStringLiteral("Stopped: %1\r\n").arg(CTrimOpt::CancelledText())))
                << qPrintable(Log());
            // No limit model stays (not even single-shell mode's), nothing of the results changed.
            EXPECT_EQ(ModelNames(), before);
            EXPECT_TRUE(BaseBytes() == baseBefore);
            EXPECT_EQ(doc->IsModified(), modifiedBefore);
        }
        EXPECT_EQ(ReadBytes(path), fileBefore);
        EXPECT_EQ(folder(), folderBefore);
        for (int i = doc->GetProject().GetModelProjectCount() - 1; i >= int(before.size()); --i)
            ASSERT_TRUE(host.RemoveModelProject(doc->GetProject().GetModelProject(i)));
        doc->SetModifiedFlag(modifiedBefore);
    }
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

// The model program killed while it optimises, at the IL=0 model's build and at the first build
// of the thickness search: the document file stays byte for byte as it was, and the folder and
// TMPDIR hold nothing new but the run's log.
TEST_F(TrimOptFixture, AProgramKilledWhileItOptimisesLeavesTheDocumentFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    const QString path = env.Path(QStringLiteral("sample-car.revo"));
    const QByteArray fileBefore = ReadBytes(path);
    auto folder = [&] {
        QStringList names = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("TrimOpt.log"));
        return names + QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList folderBefore = folder();
    for (int at : {1, 2}) {
        SCOPED_TRACE(at);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HookedDocument host(*doc);
            CTrimOpt opt(&host);
            Configure(opt);
            host.onBuild = [at](int n) {
                if (n == at)
                    ::raise(SIGKILL);
                return true;
            };
            opt.Run();
            ::_exit(0);
        }
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the optimising program did not reach its kill within five minutes";
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(ReadBytes(path), fileBefore);
        EXPECT_EQ(folder(), folderBefore);
    }
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}
