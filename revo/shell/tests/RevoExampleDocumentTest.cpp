// The sample document kept in examples/ opens with this version of the program: a base model and
// two modified copies whose hybrid models rebuild, whose trims change the levels a solve gives,
// whose cavities hold the functions the contribution views read, each with the car's sheet-metal
// and trim parts. When this fails after a change of the document format, remake the file with
// examples/docgen (make-sample-document <examples folder>).
#include "RevoDocTestSupport.h"

#include "model/CCavPowerCont.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"

#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using namespace revo_doc_test;

namespace {

const QString kCabin = QStringLiteral("Cabin front-");

/// The share of every trim on a shell's trim set, face by face.
std::vector<double> TrimShares(const CHSEAProject* project, const QString& shell)
{
    std::vector<double> shares;
    const CZoTrimMapSet* set = project->GetASEAData()->GetTrimDatabase()->GetTrimSet(shell);
    for (int face = 0; set && face < 2; ++face)
        if (const CZoTrimMap* map = set->GetTrimMap(face))
            for (int t = 0; t < map->GetTrimCount(); ++t)
                shares.push_back(map->GetTrim(t)->GetAppliedArea());
    return shares;
}

/// The cabin's SPL per band with one watt at `source`, solved on the model's hybrid data.
std::vector<double> CabinLevels(CHSEAProject* project, const QString& source)
{
    CHSEAModelData* hybrid = project->GetHSEAData();
    if (!hybrid)
        return {};
    auto* result = new CHSEAResultData(hybrid, QStringLiteral("1W"), project, nullptr);
    std::vector<double> levels;
    if (result->SetUnitInputPower(source) && result->Update(hybrid, 0, 0, -1) == 1)
        for (int b = 0; b < result->GetFreqCount(); ++b)
            levels.push_back(result->GetSPLValue(kCabin, b));
    project->DeleteChild(result);
    return levels;
}

class RevoExampleDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString source = SourceDir() + QStringLiteral("/examples/sample-car.revo");
        ASSERT_TRUE(QFile::exists(source)) << source.toStdString();
        const QString path = m_env.Path(QStringLiteral("sample-car.revo"));
        ASSERT_TRUE(QFile::copy(source, path));
        ASSERT_TRUE(m_doc.OnOpenDocument(path)) << m_doc.GetLastError().toStdString();
        ASSERT_EQ(m_doc.GetProject().GetModelProjectCount(), 3);
    }

    DocTestEnvironment m_env{20000};
    TestHost m_host;
    CRevoDoc m_doc{&m_host};
};

} // namespace

TEST_F(RevoExampleDocumentTest, TheSampleDocumentOpensAndRebuildsItsCopies)
{
    CRevoProject& project = m_doc.GetProject();
    EXPECT_EQ(project.GetModelProject(0)->GetName(), QStringLiteral("Base Model"));
    ASSERT_NE(project.GetModelProject(0)->GetHSEAData(), nullptr);
    EXPECT_EQ(project.GetInputSubsystems().GetCount(), 1);
    for (int k = 1; k <= 2; ++k) {
        CHSEAProject* copy = project.GetModelProject(k);
        EXPECT_EQ(copy->GetName(), QStringLiteral("Modified %1").arg(k));
        EXPECT_EQ(copy->GetCopyIndex(), k);
        EXPECT_EQ(project.FindSourceModelProject(copy), project.GetModelProject(0));
        EXPECT_NE(copy->GetHSEAData(), nullptr) << "a copy is saved with its hybrid data";
        CHSEAModelData* hybrid = project.BuildHybridModelAt(k, true);
        ASSERT_NE(hybrid, nullptr) << k << " " << m_host.ui.messages.join(u'\n').toStdString();
        EXPECT_TRUE(m_host.ui.messages.isEmpty()) << m_host.ui.messages.join(u'\n').toStdString();
        EXPECT_EQ(hybrid->GetSubsystemCount(), project.GetModelProject(0)->GetHSEAData()->GetSubsystemCount());
    }
}

// Each copy covers less of one area with trims; one watt in the cavity next to that area gives the
// cabin other levels than the base model, and every model can tell the cabin's power contribution.
TEST_F(RevoExampleDocumentTest, ModifiedModelsChangeTheCabinLevelsAndHoldCavityFunctions)
{
    CRevoProject& project = m_doc.GetProject();
    struct Change {
        int model;
        QString shell;
        QString source;
    };
    const Change changes[] = {
        {1, QStringLiteral("Dash upper"), QStringLiteral("Engine bay-")},
        {2, QStringLiteral("Floor seat-L"), QStringLiteral("Underbody-")},
    };
    CHSEAProject* base = project.GetModelProject(0);
    for (const Change& c : changes) {
        CHSEAProject* copy = project.GetModelProject(c.model);
        const std::vector<double> before = TrimShares(base, c.shell);
        const std::vector<double> after = TrimShares(copy, c.shell);
        ASSERT_FALSE(before.empty()) << c.shell.toStdString();
        ASSERT_EQ(after.size(), before.size());
        for (size_t t = 0; t < before.size(); ++t)
            EXPECT_DOUBLE_EQ(after[t], 0.5 * before[t]) << c.shell.toStdString();

        const std::vector<double> baseLevels = CabinLevels(base, c.source);
        const std::vector<double> levels = CabinLevels(copy, c.source);
        ASSERT_FALSE(levels.empty());
        ASSERT_EQ(levels.size(), baseLevels.size());
        double largest = 0.0;
        for (size_t b = 0; b < levels.size(); ++b)
            largest = std::max(largest, levels[b] - baseLevels[b]);
        EXPECT_GT(largest, 0.3) << "less trim lets more into the cabin: model " << c.model;
    }

    for (int i = 0; i < 3; ++i) {
        CHSEAProject* p = project.GetModelProject(i);
        EXPECT_NE(p->GetASEAData()->FindCavityFunc(QStringLiteral("Cabin front")), nullptr) << i;
        CHSEAModelData* hybrid = p->GetHSEAData();
        ASSERT_NE(hybrid, nullptr) << i;
        auto* result = new CHSEAResultData(hybrid, QStringLiteral("1W"), p, nullptr);
        ASSERT_TRUE(result->SetUnitInputPower(QStringLiteral("Engine bay-")));
        ASSERT_EQ(result->Update(hybrid, 0, 0, -1), 1);
        std::unique_ptr<CCavPowerCont> table(result->MakeCavityPowerContribution(kCabin, 0));
        ASSERT_NE(table, nullptr) << i;
        EXPECT_GT(table->GetRowCount(), 0);
        EXPECT_GT(table->GetTotal(0), 0.0);
    }
}

TEST_F(RevoExampleDocumentTest, EveryModelHoldsTheSheetMetalPartsAndLayersOfItsTrimParts)
{
    for (int m = 0; m < m_doc.GetProject().GetModelProjectCount(); ++m) {
        SCOPED_TRACE(m);
        const CZoTrimDatabase* db = m_doc.GetProject().GetModelProject(m)->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->GetSheetMetalCount(), 6);
        for (int i = 0; i < db->GetSheetMetalCount(); ++i)
            for (const QString& plate : db->GetSheetMetal(i)->GetPlateList())
                EXPECT_NE(db->GetTrimSet(plate), nullptr) << plate.toStdString();
        // Every trim part is met on some layer, and every numbered layer is a known part.
        const CZoTrimPartsList& parts = db->GetTrimPartsList();
        ASSERT_EQ(parts.GetCount(), 8);
        std::set<int> met;
        const auto see = [&](const CZoTrimLayer& layer) {
            bool numbered = false;
            const int number = layer.GetNameLine(0).toInt(&numbered);
            if (!numbered)
                return;
            const CZoTrimPart* part = parts.GetTrimPart(parts.FindPart(number));
            ASSERT_NE(part, nullptr) << number;
            EXPECT_EQ(layer.GetNameLine(1), part->GetPartName());
            EXPECT_TRUE(part->GetMaterials().contains(layer.GetNameLine(2))) << number;
            met.insert(number);
        };
        for (int s = 0; s < db->GetTrimSetCount(); ++s) {
            const CZoTrimMapSet* set = db->GetTrimSet(s);
            for (const auto& layer : set->GetBaseLayers())
                see(*layer);
            for (int face = 0; face < 2; ++face)
                for (int t = 0; t < set->GetTrimMap(face)->GetTrimCount(); ++t) {
                    for (const auto& layer : set->GetTrimMap(face)->GetTrim(t)->GetLayers())
                        see(*layer);
                    for (const auto& layer : set->GetTrimMap(face)->GetTrim(t)->GetBaseLayers())
                        see(*layer);
                }
        }
        EXPECT_EQ(int(met.size()), parts.GetCount());
    }
}
