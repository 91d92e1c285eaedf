// The ETL replacement on the sample design project against real model-program processes: the
// level-2 insulation of one SYSTEM replaced by user-defined values 3 dB lower, the new model
// recalculated, and the project file that records the replacement read back.
#include "etl/CEtlCalcCommand.h"
#include "etl/CExchangeEtl.h"
#include "etl/CExchangeEtlPlateRevo.h"
#include "etl/CExchangeEtlSelection.h"
#include "etl/CIDlfReport.h"
#include "etl/EtlFuncTypes.h"

#include "automation/CProjectManager.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"
#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_harlo_exchange_etl_sample_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

class ExchangeEtlSampleTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_settings.path());
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        QString error;
        m_project = CHarloDoc::ReadProjectFile(GetPathName(), &error);
        ASSERT_TRUE(m_project) << error.toStdString();
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
        m_project.reset();
        CSettingsStore::SetRootPath(QString());
    }
    CHarloProject* GetProject() const override { return m_project.get(); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    void ShowMessage(const QString& text) override { m_shown << text; }
    /// Each refresh of the windows, with the models they would list then.
    void RefreshAllWindows() override
    {
        QStringList names;
        for (int i = 0; i < m_project->GetModelCount(); ++i)
            names << m_project->GetModel(i)->GetName();
        m_refreshes << names;
    }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    static CZoFunc* Level2(const CHarloModelData* model, const QString& system, int type)
    {
        return CExchangeEtl::GetLevel2Func(model->GetSystemGroup(kHarloKindAcoustic)->FindSystem(system), type);
    }

    /// Sets the current pair of a project read from a file, as the project window does on
    /// opening; the SYSTEMs' ETL functions are named by it.
    static void SetPairAsOpened(CHarloProject& project)
    {
        CProjectManager opened(&project);
        opened.SetTarget(project.GetTargetModel());
        opened.SetSource(project.GetCurrentSource());
    }

    /// The project with its level-2 acoustic ETLs: calculated by the first test that asks,
    /// read from that result by the later ones.
    bool Calculate()
    {
        static QTemporaryDir cache;
        static bool done = false;
        const QString path = cache.filePath(QStringLiteral("calculated.hlo"));
        // The calculation saves the model's project too.
        const QString revo = m_dir.filePath(QStringLiteral("sample-car.revo"));
        const QString cachedRevo = cache.filePath(QStringLiteral("calculated.revo"));
        if (done) {
            EXPECT_TRUE(QFile::remove(revo) && QFile::copy(cachedRevo, revo));
            QString error;
            m_project = CHarloDoc::ReadProjectFile(path, &error);
            EXPECT_TRUE(m_project) << error.toStdString();
            if (m_project)
                SetPairAsOpened(*m_project);
            return m_project != nullptr;
        }
        CEtlCalcRequest request;
        request.kind = kHarloKindAcoustic;
        request.level = 2;
        const CEtlCalcOutcome calculated = CEtlCalcCommand::Run(request);
        EXPECT_TRUE(calculated.ok) << calculated.failures.join(QLatin1Char('\n')).toStdString();
        done = calculated.ok && CHarloDoc::WriteProjectFile(path, *m_project).isEmpty() && QFile::copy(revo, cachedRevo);

        return calculated.ok;
    }

    /// The level-2 ETLs of the project calculated, then the insulation of one SYSTEM of model 1
    /// replaced by user-defined values `offset` dB from the current ones, every plate of it
    /// ticked. The user's values go to `userValues`, the run's report path to `report`.
    /// `beforeRun` is called just before OK.
    CExchangeEtlSelection::Outcome ReplaceInsulation(const QString& name, double offset, std::vector<double>& userValues,
                                                     QString& report, const std::function<void()>& beforeRun = {})
    {
        CExchangeEtlSelection::Outcome none;
        if (!Calculate())
            return none;
        m_calculatedRevo = FileBytes(m_dir.filePath(QStringLiteral("sample-car.revo")));

        CExchangeEtlSelection selection(kHarloKindAcoustic);
        selection.SetReplacedModel(1);
        int system = -1;
        for (const CExchangeEtlSelection::Item& item : selection.GetSystems()) {
            if (item.text == name)
                system = item.data;
        }
        EXPECT_GE(system, 0) << "the SYSTEM is offered";
        const auto plates = selection.GetPlates(system);
        EXPECT_FALSE(plates.isEmpty());
        if (system < 0 || plates.isEmpty())
            return none;
        for (const CExchangeEtlSelection::PlateRow& row : plates)
            selection.SetPlateChecked(row.plate, true);

        const int user = selection.DefineUserEtls();
        EXPECT_GE(user, 2);
        const CZoFunc* current = Level2(m_project->GetModel(1), name, EtlType::Insulation);
        CZoFunc* wanted = user >= 2 ? Level2(m_project->GetModel(user), name, EtlType::Insulation) : nullptr;
        EXPECT_TRUE(current && wanted);
        if (!current || !wanted)
            return none;
        userValues.clear();
        for (int k = 0; k < wanted->GetDataCount(); ++k) {
            EXPECT_NE(current->DataValue(k), 0.0);
            wanted->DataValue(k) = current->DataValue(k) + offset;
            userValues.push_back(wanted->DataValue(k));
        }

        CZoArray<int> systems, options;
        systems.Add(system);
        options.Add(1);
        options.Add(1);
        // The program's windows show the report in the check dialog; here it is only taken.
        report.clear();
        if (beforeRun)
            beforeRun();
        const CExchangeEtl::ReportViewer previous =
            CExchangeEtl::SetReportViewer([&report](const QString& path) { report = path; });
        const CExchangeEtlSelection::Outcome outcome = selection.Run(systems, options, true, false, false);
        CExchangeEtl::SetReportViewer(previous);
        return outcome;
    }

    int ModelNamed(const QString& name) const
    {
        for (int i = 0; i < m_project->GetModelCount(); ++i)
            if (m_project->GetModel(i)->GetName() == name)
                return i;
        return -1;
    }

    /// Replace ETLs on `replaced` from `from`: the SYSTEMs named ticked (their plates as flagged),
    /// both level-2 items, without flanking. The new model's index, -1 when the run failed.
    int ReplaceFrom(int replaced, int from, const QStringList& names)
    {
        CExchangeEtlSelection selection(kHarloKindAcoustic);
        selection.SetReplacedModel(replaced);
        selection.SetFromModel(from);
        CZoArray<int> systems, options;
        for (const CExchangeEtlSelection::Item& item : selection.GetSystems())
            if (names.contains(item.text))
                systems.Add(item.data);
        EXPECT_EQ(systems.GetSize(), names.size());
        options.Add(1);
        options.Add(1);
        const CExchangeEtlSelection::Outcome outcome = selection.Run(systems, options, true, false, false);
        EXPECT_TRUE(outcome.ok && outcome.recalcOk) << outcome.message.toStdString();
        return outcome.ok ? outcome.newModel : -1;
    }

    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    QByteArray m_calculatedRevo;
    std::unique_ptr<CHarloProject> m_project;
    QStringList m_shown;
    QList<QStringList> m_refreshes;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

} // namespace

// The user's spectrum 3 dB below the current insulation lowers the couplings through the
// SYSTEM's plates by as much; the recalculated level-2 insulation and the SYSTEM ETL follow it.
TEST_F(ExchangeEtlSampleTest, UserDefinedInsulationThreeDecibelsLowerIsWhatTheNewModelCalculates)
{
    const QString name = QStringLiteral("Windscreen");
    const CHarloModelData* base = m_project->GetModel(1);
    const int models = m_project->GetModelCount();
    std::vector<double> userValues;
    QString report;
    const CExchangeEtlSelection::Outcome outcome = ReplaceInsulation(name, -3.0, userValues, report);
    ASSERT_TRUE(outcome.ok) << m_shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcome.recalcOk) << m_shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.message, CHarloDoc::kProcessComplete);
    // Lower couplings leave every intrinsic loss positive: nothing to correct, no check dialog.
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    const std::vector<double> baseEtl = base->GetSystemGroup(kHarloKindAcoustic)->FindSystem(name)->GetSystemEtl(false)->GetValues();
    // The user-definition model is gone, the new model is the last one.
    EXPECT_EQ(m_project->GetModelCount(), models + 1);
    ASSERT_EQ(outcome.newModel, models);
    const CHarloModelData* made = m_project->GetModel(outcome.newModel);
    EXPECT_EQ(made->GetID(), HarloType::ReplacedModelAc);
    // The open windows were told once the models were final: they list the new model.
    ASSERT_FALSE(m_refreshes.isEmpty());
    EXPECT_EQ(m_refreshes.last().size(), models + 1);
    EXPECT_EQ(m_refreshes.last().last(), made->GetName());
    // Its own copy of the model-program project, in which a copy of model project 0 named like
    // it holds the scaled loss factors; the replaced model's project file is untouched.
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("[HLO]%1.revo").arg(made->GetName()))));
    ASSERT_TRUE(made->GetLink());
    EXPECT_EQ(made->GetLink()->GetProjectFile(), m_dir.filePath(QStringLiteral("[HLO]%1.revo").arg(made->GetName())));
    EXPECT_GT(made->GetLink()->GetModelProjectIndex(), 0);
    EXPECT_EQ(made->GetLink()->GetModelProjectName(), made->GetName());
    EXPECT_EQ(base->GetLink()->GetModelProjectIndex(), 0);
    EXPECT_TRUE(FileBytes(m_dir.filePath(QStringLiteral("sample-car.revo"))) == m_calculatedRevo);

    // The recalculated insulation is the user's spectrum.
    const CZoFunc* result = Level2(made, name, EtlType::Insulation);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetDataCount(), int(userValues.size()));
    for (int k = 0; k < result->GetDataCount(); ++k)
        EXPECT_NEAR(result->DataValue(k), userValues[size_t(k)], 0.1) << "band " << k;
    const std::vector<double> etl = made->GetSystemGroup(kHarloKindAcoustic)->FindSystem(name)->GetSystemEtl(false)->GetValues();
    for (size_t k = 0; k < etl.size(); ++k)
        EXPECT_NEAR(etl[k], baseEtl[k] - 3.0, 0.1) << "SYSTEM ETL, band " << k;

    // The project file records the values the replacement used and the new results.
    const QString path = m_dir.filePath(QStringLiteral("after.hlo"));
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *m_project).isEmpty());
    QString error;
    const std::unique_ptr<CHarloProject> read = CHarloDoc::ReadProjectFile(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    SetPairAsOpened(*read);
    const CHarloModelData* again = read->GetModel(outcome.newModel);
    ASSERT_TRUE(again && again->GetReplacingSystemGroup());
    const CHarloSystem* kept = again->GetReplacingSystemGroup()->FindSystem(name);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(CExchangeEtl::GetLevel2Func(kept, EtlType::Insulation));
    EXPECT_EQ(CExchangeEtl::GetLevel2Func(kept, EtlType::Insulation)->GetValues(), userValues);
    ASSERT_TRUE(Level2(again, name, EtlType::Insulation));
    EXPECT_EQ(Level2(again, name, EtlType::Insulation)->GetValues(), result->GetValues());
    EXPECT_EQ(again->GetEtlSourceModelId(), base->GetModelId());
    EXPECT_EQ(again->GetReplacedBaseModelId(), base->GetModelId());
}

// A user spectrum far below the current insulation raises the couplings out of the SYSTEM's
// cavities above their total losses: the model program corrects them and reports each band's
// subsystems, and that report is what the intrinsic DLF check dialog shows.
TEST_F(ExchangeEtlSampleTest, CouplingsAboveTheTotalLossesAreCorrectedAndReported)
{
    std::vector<double> userValues;
    QString report;
    const CExchangeEtlSelection::Outcome outcome =
        ReplaceInsulation(QStringLiteral("Windscreen"), -20.0, userValues, report);
    ASSERT_TRUE(outcome.ok) << m_shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcome.recalcOk) << m_shown.join(QLatin1Char('\n')).toStdString();
    const CHarloModelData* made = m_project->GetModel(outcome.newModel);
    ASSERT_TRUE(made);
    ASSERT_FALSE(report.isEmpty()) << "no report";
    EXPECT_EQ(QDir::cleanPath(report),
              QDir::cleanPath(m_dir.filePath(QStringLiteral("Work/Acoustic/[HLO]%1_NegIDlf.txt").arg(made->GetName()))));
    CIDlfReport read;
    QString error;
    ASSERT_TRUE(read.Load(report, &error)) << error.toStdString();
    ASSERT_FALSE(read.GetRows().isEmpty());
    ASSERT_FALSE(read.GetBands().isEmpty());
    for (const CIDlfReport::Row& row : read.GetRows()) {
        bool number = false;
        const double ratio = row.value.toDouble(&number);
        EXPECT_TRUE(number) << row.value.toStdString();
        // Total losses over the couplings' sum, before the correction: at most 1.
        EXPECT_GT(ratio, 0.0);
        EXPECT_LE(ratio, 1.0);
        EXPECT_FALSE(row.subsystem.isEmpty());
    }
}

// The structural plate list against the model program: it opens the model's project and reads
// the plate's CLFs into its cavity. The sample measured the energy ratios of its driven plates
// into the cabin's front, not into the cavities these rows name (the footwells, the engine bay),
// so no plate gets a radiation ratio and none is made up from the measured total DLFs alone.
TEST_F(ExchangeEtlSampleTest, StructuralPlatesAskTheModelProgramForTheirRadiationRatio)
{
    CExchangeEtlSelection selection(kHarloKindStructural);
    selection.SetPlateData(std::make_unique<CExchangeEtlPlateRevo>());
    selection.SetReplacedModel(1);
    QList<CExchangeEtlSelection::PlateRow> rows;
    for (const CExchangeEtlSelection::Item& item : selection.GetSystems())
        rows += selection.GetPlates(item.data);
    ASSERT_FALSE(rows.isEmpty());
    for (const CExchangeEtlSelection::PlateRow& row : rows)
        EXPECT_TRUE(row.radiation.isEmpty()) << row.name.toStdString();
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join(QLatin1Char('\n')).toStdString();

    CExchangeEtlPlateRevo revo;
    ASSERT_TRUE(revo.Open(*m_project->GetModel(1)));
    QList<double> clf, measured;
    ASSERT_TRUE(revo.GetClfArray(rows[0].name, rows[0].side1, clf));
    ASSERT_EQ(clf.size(), m_project->GetModel(1)->GetFreqCount());
    for (double v : clf)
        EXPECT_GT(v, 0.0);
    // The footwell, a "-C" cavity, is the row's cavity: its total DLF was measured, the energy
    // ratio from the dash into it was not.
    ASSERT_EQ(rows[0].name, QStringLiteral("Dash lower-L"));
    ASSERT_EQ(rows[0].side1, QStringLiteral("Footwell front-C-L"));
    ASSERT_TRUE(revo.GetExpTDlfArray(rows[0].side1, measured));
    ASSERT_EQ(measured.size(), clf.size());
    for (double v : measured)
        EXPECT_GT(v, 0.0);
    measured.clear();
    if (revo.GetExpErArray(rows[0].name, rows[0].side1, measured)) {
        for (double v : measured)
            EXPECT_EQ(v, 0.0);
    }
}

// A replacement whose recalculation fails still made its model, and says that the new ETLs are
// missing instead of "Process is complete.": here the work copy of the replaced SYSTEM cannot be
// written, because a folder stands where it goes.
TEST_F(ExchangeEtlSampleTest, AFailedRecalculationIsReportedAndTheNewModelKept)
{
    const QString name = QStringLiteral("Windscreen");
    std::vector<double> userValues;
    QString report;
    QString blocked;
    const CExchangeEtlSelection::Outcome outcome = ReplaceInsulation(name, -3.0, userValues, report, [&] {
        int id = 0;
        for (int i = 0; i < m_project->GetModelCount(); ++i)
            id = std::max(id, m_project->GetModel(i)->GetModelId());
        blocked = m_dir.filePath(QStringLiteral("Work/Acoustic/[HLO]Model ID#%1[%2]#%1-woF.revo").arg(id + 1).arg(name));
        ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    });
    ASSERT_FALSE(blocked.isEmpty());
    ASSERT_TRUE(outcome.ok) << m_shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(outcome.recalcOk);
    const CHarloModelData* made = m_project->GetModel(outcome.newModel);
    ASSERT_TRUE(made);
    // The message says which SYSTEM failed and why.
    EXPECT_TRUE(outcome.message.startsWith(QString::fromLatin1(CExchangeEtl::kRecalcFailed).arg(made->GetName())))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("SYSTEM [%1]").arg(name))) << outcome.message.toStdString();
    // What the replacement recorded stays.
    ASSERT_TRUE(made->GetReplacingSystemGroup());
    const CHarloSystem* kept = made->GetReplacingSystemGroup()->FindSystem(name);
    ASSERT_TRUE(kept && CExchangeEtl::GetLevel2Func(kept, EtlType::Insulation));
    EXPECT_EQ(CExchangeEtl::GetLevel2Func(kept, EtlType::Insulation)->GetValues(), userValues);
}

// Replace ETLs > "Modified 1" from "Base model" with the Dash (Check All) and the Front end ticked
// in one run, against each replaced alone. The Front end's ticked plate is the dash's upper part,
// and both SYSTEMs draw on the engine bay: what the Dash, listed first, reaches moves by its
// differences alone, once. So the Dash gets in the joint run exactly what it gets alone, the
// values recorded for it (the base model's) are what the new model calculates, and its SYSTEM ETL
// is Modified 1's moved by the two items taken over, never beyond the models it came from; the
// Front end's shared plate moves once, as in the Dash's own run.
TEST_F(ExchangeEtlSampleTest, DashAndFrontEndReplacedTogetherMoveWhatTheyShareOnce)
{
    ASSERT_TRUE(Calculate());
    const int base = ModelNamed(QStringLiteral("Base model"));
    const int modified = ModelNamed(QStringLiteral("Modified 1"));
    ASSERT_GE(base, 0);
    ASSERT_GE(modified, 0);
    const QString dashName = QStringLiteral("Dash"), frontName = QStringLiteral("Front end");
    {
        CExchangeEtlSelection selection(kHarloKindAcoustic);
        selection.SetReplacedModel(modified);
        for (const CExchangeEtlSelection::Item& item : selection.GetSystems()) {
            if (item.text == dashName) {
                for (const CExchangeEtlSelection::PlateRow& row : selection.GetPlates(item.data))
                    selection.SetPlateChecked(row.plate, true);
            } else if (item.text == frontName) {
                QStringList ticked;
                for (const CExchangeEtlSelection::PlateRow& row : selection.GetPlates(item.data))
                    if (row.checked)
                        ticked << row.name;
                ASSERT_EQ(ticked, QStringList{QStringLiteral("Dash upper")}) << "the Front end's ticked plates";
            }
        }
    }
    const int dashAlone = ReplaceFrom(modified, base, {dashName});
    const int frontAlone = ReplaceFrom(modified, base, {frontName});
    const int joint = ReplaceFrom(modified, base, {dashName, frontName});
    ASSERT_TRUE(dashAlone > 0 && frontAlone > 0 && joint > 0) << m_shown.join(QLatin1Char('\n')).toStdString();

    const auto system = [&](int model, const QString& name) {
        return m_project->GetModel(model)->GetSystemGroup(kHarloKindAcoustic)->FindSystem(name);
    };
    // The SYSTEM ETL (type 0) or one of its level-2 items.
    const auto values = [&](int model, const QString& name, int type) {
        const CZoFunc* f =
            type == 0 ? system(model, name)->GetSystemEtl(false) : Level2(m_project->GetModel(model), name, type);
        return f ? f->GetValues() : std::vector<double>();
    };
    const std::vector<double> etl = values(joint, dashName, 0);
    ASSERT_FALSE(etl.empty());
    const size_t bands = etl.size();
    for (int type : {0, EtlType::Insulation, EtlType::AbsorptionSource}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(values(joint, dashName, type), values(dashAlone, dashName, type)) << "the Dash alone";
    }
    std::vector<double> moved = values(modified, dashName, 0);
    ASSERT_EQ(moved.size(), bands);
    const CHarloSystemGroup* recorded = m_project->GetModel(joint)->GetReplacingSystemGroup();
    ASSERT_TRUE(recorded && recorded->FindSystem(dashName) && recorded->FindSystem(frontName));
    for (int type : {EtlType::Insulation, EtlType::AbsorptionSource}) {
        SCOPED_TRACE(type);
        const CZoFunc* used = CExchangeEtl::GetLevel2Func(recorded->FindSystem(dashName), type);
        ASSERT_TRUE(used);
        const std::vector<double> donor = values(base, dashName, type), before = values(modified, dashName, type);
        const std::vector<double> made = values(joint, dashName, type);
        EXPECT_EQ(used->GetValues(), donor) << "the base model's values are recorded";
        ASSERT_EQ(made.size(), bands);
        ASSERT_EQ(before.size(), bands);
        for (size_t k = 0; k < bands; ++k) {
            EXPECT_NEAR(made[k], donor[k], 0.1) << "band " << k;
            moved[k] += donor[k] - before[k];
        }
    }
    // Modified 1's absorption of the target stays: the ETL moves by the two items taken over.
    const std::vector<double> from = values(base, dashName, 0), to = values(modified, dashName, 0);
    for (size_t k = 0; k < bands; ++k)
        EXPECT_NEAR(etl[k], moved[k], 0.1) << "band " << k << ": base model " << from[k] << ", Modified 1 " << to[k];
    // The mean over the model's band range (the summary's cell) lies between those of the two
    // models it came from.
    const CHarloModelData* made = m_project->GetModel(joint);
    const auto mean = [&](int model) {
        return CProjectManager::FindBandAverage(system(model, dashName)->GetSystemEtl(false),
                                                made->GetFreqRangeStart(kHarloKindAcoustic),
                                                made->GetFreqRangeEnd(kHarloKindAcoustic));
    };
    EXPECT_GE(mean(joint), std::min(mean(base), mean(modified)));
    EXPECT_LE(mean(joint), std::max(mean(base), mean(modified)));

    // The Front end's ticked plate moved once, by the Dash's difference: its insulation is what
    // the Dash's own run gave it (but for the Front end's own change of the exterior's loss, a
    // tenth of a dB at most), not that moved again by its own difference (some 1 dB at 1 kHz).
    const std::vector<double> front = values(joint, frontName, EtlType::Insulation);
    const std::vector<double> inDashRun = values(dashAlone, frontName, EtlType::Insulation);
    const std::vector<double> itsOwn = values(frontAlone, frontName, EtlType::Insulation);
    ASSERT_EQ(front.size(), bands);
    ASSERT_EQ(inDashRun.size(), bands);
    ASSERT_EQ(itsOwn.size(), bands);
    for (size_t k = 0; k < bands; ++k)
        EXPECT_NEAR(front[k], inDashRun[k], 0.1) << "band " << k << ", alone " << itsOwn[k];
}
