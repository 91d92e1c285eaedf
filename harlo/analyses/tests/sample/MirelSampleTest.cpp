// The TL/IL/absorption analysis of the sample design project (examples/sample-car.hlo) against
// real model-program processes, one per panel: the result tree of a SYSTEM, its values checked
// against the panels they combine, the SYSTEM raised to level 5, no process left behind; and
// the analysis as "Calculate ETLs" runs it, which takes only the SYSTEMs that reached level 4.
#include "analyses/CMirelCalc.h"
#include "analyses/CMirelSystemValues.h"
#include "automation/CProjectManager.h"
#include "etl/CEtlCalcCommand.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CProgressState.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CQuillWrapper.h"
#include "settings/CSettingsStore.h"

#include "FakeSiblings.h"

#include "AnalysesSampleProject.h"
#include "SeaRevoServer.h"
#include "SeaChildProcesses.h"
#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>
#include <mutex>

#include <unistd.h>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_harlo_analyses_sample_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

/// Model-program processes that are children of this process and have not ended.
int RevoChildren()
{
    return int(LiveChildren(::getpid(), "revo").size());
}

class MirelSample : public AnalysesSampleProject {
protected:
    CHarloModelData* Model() const { return m_project->GetModel(1); }
    CHarloSystem* System(const char* name) const
    {
        CHarloSystemGroup* group = Model()->GetSystemGroup(kHarloKindAcoustic);
        const int i = group->FindSystemIndex(QString::fromLatin1(name));
        return i >= 0 ? group->GetSystem(i) : nullptr;
    }
};

/// The progress window as a user watches it: the bar's position at each repaint.
class BarRecorder : public IProgressSink {
public:
    explicit BarRecorder(std::vector<std::pair<int, int>>& shown) : m_shown(shown) {}
    void ShowState(const CProgressState& state) override { m_shown.emplace_back(state.GetPosition(), state.GetHigh()); }
    void EnableCancel(bool) override {}
    void PumpMessages() override {}

private:
    std::vector<std::pair<int, int>>& m_shown;
};

CMirelData* Mirel(CMElement* e)
{
    return dynamic_cast<CMirelData*>(e);
}

} // namespace

TEST_F(MirelSample, OneSystemOnRealProcesses)
{
    // The part lists the ETL calculation reads from the model program.
    CEtlCalcCommand::InstallHooks();
    CProjectManager(m_project.get(), this).ImportModelParts(1, true);
    CHarloSystem* system = nullptr;
    CHarloSystemGroup* group = Model()->GetSystemGroup(kHarloKindAcoustic);
    for (int s = 0; s < group->GetSystemCount(); ++s) {
        CHarloSystem* candidate = group->GetSystem(s);
        if (!system || candidate->GetEtlPartsList(0).GetSize() > system->GetEtlPartsList(0).GetSize())
            system = candidate;
    }
    ASSERT_TRUE(system);
    ASSERT_GT(system->GetEtlPartsList(0).GetSize(), 0);
    CMirelCalc calc(m_project.get());
    ASSERT_TRUE(calc.Setup(system, Model()));
    const int panels = calc.GetItemCount();
    ASSERT_GT(panels, 0);
    for (int i = 0; i < panels; ++i)
        EXPECT_FALSE(calc.GetItem(i)->GetSideName(0).isEmpty());
    const bool ok = calc.Run(1);
    ASSERT_TRUE(ok) << m_shown.join(QLatin1Char('\n')).toStdString() << calc.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RevoChildren(), 0);
    EXPECT_EQ(system->GetCalculatedLevel(), 5);

    CMirelData* root = system->GetMirelData();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetID(), 1);
    CMirelData* t = Mirel(root->FindOneChild(1));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetName(), system->GetName());
    CMElementList panelElements;
    root->Find(2, panelElements, false);
    ASSERT_EQ(panelElements.GetSize(), panels);

    double total = 0.0;
    for (CMElement* p : panelElements)
        total += Mirel(p)->m_area;
    EXPECT_NEAR(t->m_area, total, 1e-9 * total);
    const int bands = t->GetBandCount();
    ASSERT_EQ(bands, Model()->GetFreqCount());
    for (int b = 0; b < bands; ++b) {
        // The SYSTEM's TL is the area-weighted power mean of its panels': between their extremes.
        double sum = 0.0, lo = 1e300, hi = -1e300;
        for (CMElement* p : panelElements) {
            const CMirelData* m = Mirel(p);
            const double v = m->GetValue(b);
            ASSERT_TRUE(std::isfinite(v));
            if (v <= -307.0)
                continue;
            sum += m->m_area * std::pow(10.0, -v / 10.0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (sum <= 0.0)
            continue;
        EXPECT_NEAR(t->GetValue(b), CMirelSystemValues::LevelOf(sum, total), 1e-6) << b;
        EXPECT_GE(t->GetValue(b), lo - 1e-6);
        EXPECT_LE(t->GetValue(b), hi + 1e-6);
    }

    // Every panel carries its split; a plate's TL rises with frequency over the mass-law range.
    for (CMElement* p : panelElements) {
        CMirelData* except = Mirel(p->FindOneChild(3));
        ASSERT_TRUE(except) << p->GetName().toStdString();
        CMirelData* pdm = Mirel(except->FindOneChild(5));
        ASSERT_TRUE(pdm);
        CMirelData* plate = Mirel(pdm->FindOneChild(7));
        CMirelData* bare = Mirel(pdm->FindOneChild(13));
        ASSERT_TRUE(plate && bare);
        EXPECT_GT(plate->m_mass, 0.0);
        EXPECT_GE(plate->m_mass + 1e-9, bare->m_mass);
        EXPECT_GT(plate->GetValue(bands - 1), plate->GetValue(0)) << p->GetName().toStdString();
        ASSERT_TRUE(p->FindOneChild(4));
        ASSERT_TRUE(pdm->FindOneChild(8));
        EXPECT_TRUE(pdm->FindOneChild(20) && pdm->FindOneChild(21));
        for (CMElement* c : except->GetChildren()) {
            const auto* m = Mirel(c);
            if (!m->IsAbsorption())
                continue;
            for (int b = 0; b < bands; ++b)
                EXPECT_TRUE(std::isfinite(m->GetValue(b))) << c->GetName().toStdString();
        }
    }
    // The SYSTEM's own split.
    CMirelData* except = Mirel(t->FindOneChild(3));
    ASSERT_TRUE(except);
    EXPECT_TRUE(t->FindOneChild(4));
    EXPECT_TRUE(except->FindOneChild(QStringLiteral("All Trims [Target Cavity]"), 6));
    EXPECT_TRUE(except->FindOneChild(QStringLiteral("All Trims [Target Cavity]"), 11));

    // Its trim parts: covering part of the SYSTEM, and without the coverage effect (as if each
    // covered its panels whole) insulating at least as much as with it.
    auto* trims = Mirel(except->FindOneChild(QStringLiteral("All Trims [Target Cavity]"), 6));
    auto* whole = Mirel(except->FindOneChild(QStringLiteral("All Trims [Target Cavity] (w/o coverage effect)"), 14));
    ASSERT_TRUE(trims && whole);
    ASSERT_GT(trims->GetChildCount(), 0);
    for (CMElement* c : trims->GetChildren()) {
        const CMirelData* part = Mirel(c);
        EXPECT_EQ(part->GetID(), 10);
        EXPECT_GT(part->m_ratio, 0.0);
        EXPECT_LE(part->m_ratio, 1.0 + 1e-9);
        const CMirelData* other = Mirel(whole->FindOneChild(c->GetName()));
        ASSERT_TRUE(other) << c->GetName().toStdString();
        EXPECT_GE(other->GetValue(bands - 1), part->GetValue(bands - 1) - 1e-9) << c->GetName().toStdString();
    }
}

TEST_F(MirelSample, CalculateSystemsTakesOnlyLevelFour)
{
    CHarloSystem* roof = System("Roof");
    ASSERT_TRUE(roof);
    CHarloModelData* model = Model();
    model->SetCalcLevelLimit(5);
    CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
    for (int s = 0; s < group->GetSystemCount(); ++s) {
        if (group->GetSystem(s) != roof && group->GetSystem(s)->GetCalculatedLevel() == 4)
            group->GetSystem(s)->SetCalculatedLevel(3);
    }
    roof->SetCalculatedLevel(4);
    for (int m = 0; m < m_project->GetModelCount(); ++m) {
        if (m_project->GetModel(m) != model)
            m_project->GetModel(m)->SetCalcCheck(false);
    }
    std::vector<std::pair<int, int>> bar;
    const ProgressSinkFactory previous = SetProgressSinkFactory(
        [&bar](CProgressState&, QObject*) -> std::unique_ptr<IProgressSink> { return std::make_unique<BarRecorder>(bar); });
    CMirelCalc calc(m_project.get());
    const CMirelCalc::Outcome outcome = calc.CalculateSystems();
    SetProgressSinkFactory(previous);
    EXPECT_TRUE(outcome.ok) << outcome.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.systems, 1);
    // The bar ends with the work: full only at its last repaints (the last steps, the closing
    // texts), not for a share of the run while panels still run, nor left short of its end.
    ASSERT_FALSE(bar.empty());
    const int high = bar.back().second;
    size_t full = bar.size();
    for (size_t i = 0; i < bar.size() && full == bar.size(); ++i)
        if (bar[i].first >= high)
            full = i;
    // The closing texts take up to three repaints whatever the run's length; a loaded machine
    // pumps less often, so a short run may have few repaints besides them.
    EXPECT_LE(bar.size() - full, std::max<size_t>(3, bar.size() / 10))
        << "full from repaint " << full << " of " << bar.size();
    EXPECT_EQ(bar.back().first, high) << "last position " << bar.back().first << " of " << high;
    EXPECT_EQ(roof->GetCalculatedLevel(), 5);
    EXPECT_TRUE(roof->GetMirelData() && roof->GetMirelData()->FindOneChild(1));
    EXPECT_EQ(RevoChildren(), 0);

    // Nothing left below level 5: nothing runs, nothing is shown.
    const int shown = int(m_shown.size());
    const CMirelCalc::Outcome again = CMirelCalc(m_project.get()).CalculateSystems();
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.systems, 0);
    EXPECT_EQ(int(m_shown.size()), shown);
}

// "Calculate ETLs" of the whole sample, every model to level 5, of one kind: acoustic (the
// engine, then the TL/IL/absorption analysis of every SYSTEM, on panels with and without trims
// on a side) or structural, as a user watches its bar: it never goes back, it is full only at
// the end and then shows 100 %, and it moves in steps that are small parts of the run (no stage
// jumps over a large share of the work at once). Each kind is a case of its own, so that the two
// long runs go side by side.
class WholeSampleBar : public MirelSample, public ::testing::WithParamInterface<int> {};

TEST_P(WholeSampleBar, RisesWithTheWorkToItsEnd)
{
    CEtlCalcCommand::InstallHooks();
    const int kind = GetParam();
    std::vector<std::pair<int, int>> bar;
    const ProgressSinkFactory previous = SetProgressSinkFactory(
        [&bar](CProgressState&, QObject*) -> std::unique_ptr<IProgressSink> { return std::make_unique<BarRecorder>(bar); });
    CEtlCalcRequest request;
    request.kind = kind;
    request.level = 5;
    const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request);
    SetProgressSinkFactory(previous);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString() << outcome.failures.join(QLatin1Char('\n')).toStdString();
    if (kind == kHarloKindAcoustic)
        EXPECT_GT(outcome.analysed, 0);
    // The bar as a share of the whole, at every repaint.
    std::vector<double> shown;
    for (const auto& [position, high] : bar)
        shown.push_back(high > 0 ? 100.0 * position / high : 0.0);
    ASSERT_GT(shown.size(), 20u);
    double largest = 0.0;
    size_t full = shown.size();
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i], shown[i - 1]) << "repaint " << i << " goes back";
        largest = std::max(largest, shown[i] - shown[i - 1]);
        if (full == shown.size() && shown[i] >= 100.0)
            full = i;
    }
    EXPECT_LE(largest, 12.0) << "the bar jumps by " << largest << " % at once";
    EXPECT_EQ(shown.back(), 100.0);
    EXPECT_GE(10 * full, 9 * shown.size()) << "full from repaint " << full << " of " << shown.size();
    EXPECT_EQ(RevoChildren(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WholeSampleBar, ::testing::Values(kHarloKindAcoustic, kHarloKindStructural),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kHarloKindAcoustic ? "Acoustic" : "Structural");
                         });

TEST_F(MirelSample, HoleAreasFromThePostProcessorReachPanelsPartsAndSystem)
{
    // The post-processor's stand-in: one worksheet, that of the SYSTEM's first part, with a
    // tagged layer of every trim part; every hole area it is asked for is 0.5 m^2.
    CFakeSiblings fakes;
    CSettingsStore::SetRootPath(m_settings.path());
    fakes.ServeClass(CQuillWrapper::kClassName);
    CEtlCalcCommand::InstallHooks();
    CProjectManager(m_project.get(), this).ImportModelParts(1, true);
    CHarloSystem* roof = System("Roof");
    ASSERT_TRUE(roof);
    Model()->SetQuillProjectFile(QStringLiteral("car.quill"));
    CMirelCalc calc(m_project.get());
    ASSERT_TRUE(calc.Setup(roof, Model()));
    const QStringList parts = calc.GetPartNumbers();
    ASSERT_FALSE(parts.isEmpty());
    QStringList sheets;
    CProjectManager::GetSystemPartNames(Model(), roof, sheets);
    ASSERT_FALSE(sheets.isEmpty());
    QStringList layers;
    for (qsizetype i = 0; i < parts.size(); ++i)
        layers << QStringLiteral("\"%1\": \"[T]%2\"").arg(i).arg(parts[i]);
    fakes.Script(CQuillWrapper::kClassName, QStringLiteral(R"({"objects": {
      "app": {"ProjectFile": "@project", "SetVisible": null, "CloseWindows": {"quit": true}},
      "project": {"WorksheetCount": 1, "WorksheetPartNo": "%1", "GetWorksheet": "@sheet"},
      "sheet": {"LayerCount": %2, "LayerPartNo": {"byArgs": {%3}}, "GetPartNoHoleArea": 0.5}}})")
                                                .arg(sheets[0])
                                                .arg(parts.size())
                                                .arg(layers.join(QStringLiteral(", ")))
                                                .toUtf8());
    CQuillWrapper quill;
    const auto saved = CMirelCalc::QuillOpener();
    QStringList opened;
    CMirelCalc::QuillOpener() = [&](const QString& path) -> CQuillWrapper& {
        opened << path;
        if (!quill.HasApplication() && !quill.Connect())
            throw CHarloUserException();
        return quill;
    };
    const bool ok = calc.Run(1);
    CMirelCalc::QuillOpener() = saved;
    quill.Quit();
    ASSERT_TRUE(ok) << m_shown.join(QLatin1Char('\n')).toStdString() << calc.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened, QStringList{GetQuillProjectPath(Model())});
    EXPECT_EQ(RevoChildren(), 0);

    CMirelData* root = roof->GetMirelData();
    ASSERT_TRUE(root);
    CMElementList panelElements;
    root->Find(2, panelElements, false);
    ASSERT_GT(panelElements.GetSize(), 0);
    int partsSeen = 0;
    for (CMElement* p : panelElements) {
        // A panel's damping element carries the panel's hole area of all parts.
        CMirelData* pdm = Mirel(p->FindOne(QStringLiteral("Plate & Damping Materials"), 5));
        ASSERT_TRUE(pdm);
        CMirelData* damping = Mirel(pdm->FindOneChild(8));
        CMirelData* bare = Mirel(pdm->FindOneChild(13));
        ASSERT_TRUE(damping && bare);
        EXPECT_DOUBLE_EQ(damping->m_holeArea, 0.5);
        EXPECT_DOUBLE_EQ(damping->m_holeRatio, 0.5 / pdm->m_area);
        // Each part the panel carries: its hole area over the bare plate's area.
        CMElementList partElements;
        p->Find(10, partElements, true);
        for (CMElement* e : partElements) {
            const CMirelData* part = Mirel(e);
            EXPECT_DOUBLE_EQ(part->m_holeArea, 0.5) << e->GetName().toStdString();
            EXPECT_DOUBLE_EQ(part->m_holeRatio, 0.5 / bare->m_area) << e->GetName().toStdString();
            ++partsSeen;
        }
    }
    EXPECT_GT(partsSeen, 0);
    // The SYSTEM: its damping element sums the panels', each part takes the SYSTEM's figure.
    CMirelData* t = Mirel(root->FindOneChild(1));
    ASSERT_TRUE(t);
    CMirelData* damping = Mirel(t->FindOne(QStringLiteral("Damping Materials"), 8));
    ASSERT_TRUE(damping);
    EXPECT_DOUBLE_EQ(damping->m_holeArea, 0.5 * double(panelElements.GetSize()));
    EXPECT_NEAR(damping->m_holeRatio, damping->m_holeArea / t->m_area, 1e-9 * damping->m_holeRatio);
    CMElementList systemParts;
    t->Find(10, systemParts, true);
    ASSERT_GT(systemParts.GetSize(), 0);
    for (CMElement* e : systemParts) {
        EXPECT_DOUBLE_EQ(Mirel(e)->m_holeArea, 0.5) << e->GetName().toStdString();
        EXPECT_GT(Mirel(e)->m_holeRatio, 0.0);
    }
}
