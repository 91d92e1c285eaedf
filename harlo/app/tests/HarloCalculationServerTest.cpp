// The ETL calculation as a script drives it: a client creates "Harlo2.Application", opens a copy
// of the sample design project, calculates the acoustic ETLs to level 2 with real model-program processes
// (found beside the design program) and reads the level-1 ETLs over the bus. They are the model
// program's own level differences, 10 lg(1 / E) for one watt into the SYSTEM's source cavity,
// and the project saved by the calculation holds the same functions.
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoResultData.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "settings/CSettingsStore.h"

#include "SeaTestPaths.h"

#include <QDBusConnection>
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
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))))
                << name;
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

    // The saved project, and the model program asked directly.
    // Opened as the program opens it (the target restored, the model links beside the file).
    CHarloDoc saved(nullptr);
    ASSERT_TRUE(saved.OnOpenDocument(ProjectPath()));
    CHarloProject* project = saved.GetProject();
    ASSERT_EQ(project->GetModelCount(), models);
    int compared = 0;
    for (int m = 0; m < models; ++m) {
        CHarloModelData* model = project->GetModel(m);
        CHarloSystem* system = model->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Windscreen"));
        CZoFunc* etl = system ? system->GetSystemEtl(true) : nullptr;
        if (!etl) {
            EXPECT_TRUE(read[size_t(m)].empty()) << m;
            continue;
        }
        ASSERT_EQ(read[size_t(m)].size(), size_t(etl->GetDataCount())) << m;
        CRevoManager manager(model->GetLink(), 0);
        CRevoResultData energies;
        ASSERT_TRUE(manager.SolveBy1W(QStringLiteral("Exterior front"), &energies, -1)) << m;
        for (int b = 0; b < etl->GetDataCount(); ++b) {
            const double e = energies.CalcEnergy(QStringLiteral("Cabin front"), b);
            ASSERT_GT(e, 0.0) << m << " band " << b;
            EXPECT_NEAR(read[size_t(m)][size_t(b)], 10.0 * std::log10(1.0 / e), 1e-6) << m << " band " << b;
            EXPECT_EQ(read[size_t(m)][size_t(b)], etl->DataValue(b)) << m << " band " << b;
        }
        manager.QuitRevo();
        ++compared;
    }
    EXPECT_GE(compared, 2) << "the base model and at least one modification";
}

} // namespace
