// Recalculating a calculated sample as "Calculate ETLs" of the summary asks for it: the level
// dialog's boxes ticked on a model calculated to level 5, then the command with the models' own
// levels. Every choice gives the ETLs, the TL/IL/absorption results and the level dialog's
// statuses that a first calculation to the same level gives.
#include "etl/CDlgSetLevelToCalc.h"
#include "etl/CEtlCalcCommand.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"

#include "AnalysesSampleProject.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

class RecalculationSample : public AnalysesSampleProject, public ::testing::WithParamInterface<int> {
protected:
    /// The base model, with one SYSTEM: the smallest run that has every level.
    static constexpr int kModel = 1;
    static constexpr const char* kSystem = "Windscreen";

    void SetUp() override
    {
        AnalysesSampleProject::SetUp();
        if (!HasFatalFailure())
            Narrow();
    }

    /// Only the model and its one SYSTEM take part.
    void Narrow()
    {
        for (int m = 0; m < m_project->GetModelCount(); ++m)
            m_project->GetModel(m)->SetCalcCheck(m == kModel);
        CHarloSystemGroup* group = m_project->GetModel(kModel)->GetSystemGroup(kHarloKindAcoustic);
        bool found = false;
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            CHarloSystem* system = group->GetSystem(s);
            const bool kept = system->GetName() == QLatin1String(kSystem);
            found = found || kept;
            if (!kept)
                system->SetEnabled(0);
        }
        ASSERT_TRUE(found);
    }

    /// The project as the files in `folder` hold it, as the fixture opens the sample.
    void Open(const QString& folder)
    {
        m_project.reset();
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"}) {
            QFile::remove(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(folder + QLatin1Char('/') + QLatin1String(name), m_dir.filePath(QLatin1String(name))))
                << name;
        }
        QString error;
        m_project = CHarloDoc::ReadProjectFile(GetPathName(), &error);
        ASSERT_TRUE(m_project) << error.toStdString();
        for (int m = 0; m < m_project->GetModelCount(); ++m) {
            m_project->GetModel(m)->SetTargetCavity(m_project->GetTargetModel());
            m_project->GetModel(m)->SetSourceCavity(m_project->GetCurrentSource());
        }
        Narrow();
    }

    /// The project and its model-program document written to `folder`.
    void Keep(const QString& folder)
    {
        ASSERT_EQ(CHarloDoc::WriteProjectFile(folder + QStringLiteral("/sample-car.hlo"), *m_project), QString());
        for (const char* name : {"sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(m_dir.filePath(QLatin1String(name)), folder + QLatin1Char('/') + QLatin1String(name)))
                << name;
    }

    CEtlCalcOutcome Calculate(int level)
    {
        CEtlCalcRequest request;
        request.kind = kHarloKindAcoustic;
        request.level = level;
        return CEtlCalcCommand::Run(request);
    }

    /// Every band function and TL/IL/absorption result below the model's acoustic SYSTEMs, by
    /// path; the results' paths start with "L5:".
    std::map<QString, std::vector<double>> Results() const
    {
        std::map<QString, std::vector<double>> out;
        std::function<void(const CMElement*, const QString&, bool)> walk = [&](const CMElement* e, const QString& path,
                                                                              bool mirel) {
            for (const CMElement* child : e->GetChildren()) {
                const auto* m = dynamic_cast<const CMirelData*>(child);
                const QString p = path + QLatin1Char('/') + child->GetName();
                if (const auto* f = DynamicDowncast<CZoFunc>(child))
                    out[p] = f->GetValues();
                if (m) {
                    std::vector<double>& values = out[QStringLiteral("L5:") + p];
                    for (int b = 0; b < m->GetBandCount(); ++b)
                        values.push_back(m->GetValue(b));
                }
                walk(child, p, mirel || m);
            }
        };
        const CHarloSystemGroup* group = m_project->GetModel(kModel)->GetSystemGroup(kHarloKindAcoustic);
        for (int s = 0; s < group->GetSystemCount(); ++s) {
            if (group->GetSystem(s)->IsEnabled())
                walk(group->GetSystem(s), group->GetSystem(s)->GetName(), false);
        }
        return out;
    }

    /// The level dialog's statuses of the model ("Calculated" or "Not Calculated" for L0/L1/L2,
    /// L3, L4, L5), as it opens now.
    QStringList Statuses() const
    {
        CDlgSetLevelToCalc dialog(m_project.get(), {kModel}, kHarloKindAcoustic);
        dialog.Init();
        QStringList out;
        for (int c : {4, 6, 8, 10})
            out << dialog.Rows()[0].status[c];
        return out;
    }

    struct Calculated {
        std::map<QString, std::vector<double>> results;
        QStringList statuses;
    };
};

/// Equal ETLs; the TL/IL/absorption results sum panels in the order they finish, so they agree
/// to rounding.
void ExpectSameResults(const std::map<QString, std::vector<double>>& expected,
                       const std::map<QString, std::vector<double>>& actual)
{
    for (const auto& [path, values] : expected) {
        const auto it = actual.find(path);
        if (it == actual.end()) {
            ADD_FAILURE() << "missing " << path.toStdString();
            continue;
        }
        if (!path.startsWith(QLatin1String("L5:"))) {
            EXPECT_EQ(it->second, values) << path.toStdString();
            continue;
        }
        ASSERT_EQ(it->second.size(), values.size()) << path.toStdString();
        for (size_t b = 0; b < values.size(); ++b)
            EXPECT_NEAR(it->second[b], values[b], 1e-9 * (1.0 + std::fabs(values[b]))) << path.toStdString() << " " << b;
    }
}

/// The highest level a set of the boxes L0/L1/L2, To L3, To L4, To L5 ticks: the level it
/// calculates (none ticked: the model stays at its own level, 5).
int HighestTicked(int set)
{
    int level = 5;
    for (int k = 0; k < 4; ++k)
        if (set & (1 << k))
            level = k + 2;
    return level;
}

} // namespace

// The sets of the boxes are split by the level they calculate, each level a case of its own, so
// that the cases run side by side; each calculates what its sets are compared with.
TEST_P(RecalculationSample, EveryChoiceOfLevelsGivesWhatAFirstCalculationGives)
{
    const int highest = GetParam();
    // First calculations of the uncalculated sample to the level the sets calculate and to level
    // 5, which every set starts from.
    std::map<int, Calculated> first;
    QTemporaryDir calculated;
    ASSERT_TRUE(calculated.isValid());
    bool opened = true; // the fixture opened the sample
    for (int level : {2, 3, 4, 5}) {
        if (level != highest && level != 5)
            continue;
        SCOPED_TRACE(level);
        if (!opened)
            Open(SeaSourceDir() + QStringLiteral("/examples"));
        opened = false;
        const CEtlCalcOutcome outcome = Calculate(level);
        ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
        first[level] = {Results(), Statuses()};
        if (level == 5)
            Keep(calculated.path());
    }
    ASSERT_EQ(first[5].statuses, QStringList(4, QStringLiteral("Calculated")));
    bool hasL5 = false;
    for (const auto& entry : first[5].results)
        hasL5 = hasL5 || entry.first.startsWith(QLatin1String("L5:"));
    ASSERT_TRUE(hasL5) << "the SYSTEM has TL/IL/absorption results";

    // Every set of the boxes L0/L1/L2, To L3, To L4, To L5 on the calculated model that calculates
    // this level: the highest ticked level is calculated (none ticked: the model stays as it is).
    const int boxes[4] = {CDlgSetLevelToCalc::kL2, CDlgSetLevelToCalc::kL3, CDlgSetLevelToCalc::kL4,
                          CDlgSetLevelToCalc::kL5};
    int sets = 0;
    for (int set = 0; set < 16; ++set) {
        if (HighestTicked(set) != highest)
            continue;
        ++sets;
        QString ticked;
        for (int k = 0; k < 4; ++k)
            if (set & (1 << k))
                ticked += QStringLiteral(" L%1").arg(k + 2);
        SCOPED_TRACE("ticked:" + ticked.toStdString());
        Open(calculated.path());
        ASSERT_FALSE(HasFatalFailure());
        CDlgSetLevelToCalc dialog(m_project.get(), {kModel}, kHarloKindAcoustic);
        dialog.Init();
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(dialog.SetTick(0, boxes[k], (set & (1 << k)) != 0));
        dialog.Ok();
        const CEtlCalcOutcome outcome = Calculate(0);
        ASSERT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
        ExpectSameResults(first[highest].results, Results());
        EXPECT_EQ(Statuses(), first[highest].statuses);
    }
    // Levels 2, 3, 4 and 5 take 1, 2, 4 and 9 of the 16 sets.
    EXPECT_EQ(sets, highest == 5 ? 9 : 1 << (highest - 2));
}

INSTANTIATE_TEST_SUITE_P(Highest, RecalculationSample, ::testing::Values(2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });
