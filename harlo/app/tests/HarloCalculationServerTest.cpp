// The ETL calculation as a script drives it: a client creates "Harlo2.Application", opens a copy
// of the sample design project, calculates the acoustic ETLs to level 2 with real model-program
// processes (found beside the design program) and reads the level-1 ETLs over the bus. The
// project saved by the calculation holds the same functions, and the engine run in this process
// on another copy gives the same values.
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "automation/CProjectManager.h"
#include "core/CHarloDoc.h"
#include "etl/CEtlCalcCommand.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "settings/CSettingsStore.h"

#include "SeaTestPaths.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kClass = QStringLiteral("Harlo2.Application");

class HarloCalculationServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run the tests under dbus-run-session";
        // The server's own settings start empty, so it takes the model program beside it.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("server-config")).toUtf8());
        CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("config")));
        CSettingsStore settings(CDispatch::kProgramsKey);
        settings.WriteString(kClass, QStringLiteral(HARLO_PROGRAM));
        settings.WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM));
        CDispatch::SetStartTimeout(60000);
        CopySample(QString());
    }
    void TearDown() override
    {
        CSettingsStore::SetRootPath(QString());
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString ProjectPath() const { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    /// Copies the sample design project with its linked files into the folder `name`; its path.
    QString CopySample(const QString& name)
    {
        const QString folder = name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            EXPECT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(file),
                                    folder + QLatin1Char('/') + QLatin1String(file)))
                << file;
        return folder + QStringLiteral("/sample-car.hlo");
    }
    /// The level-1 ETL (with the flanking paths) of the SYSTEM "Windscreen" in every model, empty
    /// for a model without it.
    static std::vector<std::vector<double>> WindscreenEtls(const CHarloProject& project)
    {
        std::vector<std::vector<double>> out(static_cast<size_t>(project.GetModelCount()));
        for (int m = 0; m < project.GetModelCount(); ++m) {
            CHarloSystemGroup* group = project.GetModel(m)->GetSystemGroup(kHarloKindAcoustic);
            CHarloSystem* system = group ? group->FindSystem(QStringLiteral("Windscreen")) : nullptr;
            if (const CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr)
                out[size_t(m)] = etl->GetValues();
        }
        return out;
    }
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
};

TEST_F(HarloCalculationServerTest, ACalculationStartedByAScriptGivesTheModelProgramsLevelDifferences)
{
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kClass, &error)) << qPrintable(error);
    CDispParams open(1);
    open.SetString(0, ProjectPath());
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);

    // A kind the calculation does not have is refused before anything runs.
    CDispParams badKind = CDispParams::Longs({3});
    EXPECT_THROW(doc.CallBool(QStringLiteral("CalculateEtls"), &badKind), COleDispatchException);

    // Level 2 is where the level-1 ETLs are made.
    CDispParams acoustic = CDispParams::Longs({kHarloKindAcoustic, 2});
    const bool ok = doc.CallBool(QStringLiteral("CalculateEtls"), &acoustic);
    const QString result = doc.GetString(QStringLiteral("LastCalculationResult"));
    ASSERT_TRUE(ok) << qPrintable(result);
    EXPECT_EQ(result, CHarloDoc::kProcessComplete);

    const long models = doc.GetLong(QStringLiteral("ModelDataCount"));
    const long bands = doc.GetLong(QStringLiteral("FreqCount"));
    ASSERT_GT(bands, 0);
    std::vector<std::vector<double>> read(static_cast<size_t>(models));
    for (long m = 0; m < models; ++m) {
        CDispParams which(4);
        which.SetString(0, QStringLiteral("Windscreen"));
        which.SetLong(1, m);
        which.SetLong(2, kHarloKindAcoustic);
        which.SetBool(3, true);
        CDispatch etl = doc.CallDispatch(QStringLiteral("L1EtlFuncData"), &which);
        if (!etl.GetIDispatch())
            continue;
        const QVariant values = etl.CallVariant(QStringLiteral("GetValueArray"));
        for (const QVariant& v : values.toList())
            read[size_t(m)].push_back(v.toDouble());
        EXPECT_EQ(read[size_t(m)].size(), size_t(bands));
    }
    doc.ReleaseDispatch();
    app.ReleaseDispatch();

    // The saved project holds what the server gave.
    {
        CHarloDoc saved(nullptr);
        ASSERT_TRUE(saved.OnOpenDocument(ProjectPath()));
        ASSERT_EQ(saved.GetProject()->GetModelCount(), models);
        CProjectManager().SetTarget(saved.GetProject()->GetTargetModel()); // as the program's host does
        EXPECT_EQ(WindscreenEtls(*saved.GetProject()), read);
    }

    // The engine, run here on a fresh copy as its own tests run it, gives the same values.
    const QString engineCopy = CopySample(QStringLiteral("engine"));
    CHarloDoc fresh(nullptr);
    ASSERT_TRUE(fresh.OnOpenDocument(engineCopy));
    CProjectManager().SetTarget(fresh.GetProject()->GetTargetModel());
    CEtlCalcRequest request;
    request.kind = kHarloKindAcoustic;
    request.level = 2;
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.failures.join(QLatin1Char('\n')));
    const std::vector<std::vector<double>> engine = WindscreenEtls(*fresh.GetProject());
    ASSERT_EQ(engine.size(), read.size());
    int compared = 0;
    for (size_t m = 0; m < read.size(); ++m) {
        ASSERT_EQ(engine[m].size(), read[m].size()) << m;
        for (size_t b = 0; b < read[m].size(); ++b)
            EXPECT_NEAR(read[m][b], engine[m][b], 1e-9 * (1.0 + std::abs(engine[m][b]))) << m << " band " << b;
        compared += read[m].empty() ? 0 : 1;
    }
    EXPECT_GE(compared, 2) << "the base model and at least one modification";
}

} // namespace
