// The numbers of the FEM transfer values: the bending stiffness with its fixed constant, the
// equivalent stiffness found again from the panel response, a panel without stiffness, and the
// level change the panels' masses make.
#include "analyses/CFemCalc.h"

#include "core/HarloSharedFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(FemCalc, StiffnessUsesTheFixedConstant)
{
    EXPECT_DOUBLE_EQ(CFemCalc::Stiffness(2.1e11, 0.001, 0.3), 2.1e11 * 1e-9 * 0.08333 / (1.0 - 0.09));
    EXPECT_EQ(CFemCalc::Stiffness(2.1e11, 0.001, 1.0), 0.0);
    EXPECT_EQ(CFemCalc::Stiffness(0.0, 0.001, 0.3), 0.0);
}

TEST(FemCalc, EquivalentStiffnessIsFoundFromTheResponse)
{
    // A 0.8 mm steel panel of 1.2 m^2 with a 4.4 m edge.
    const double area = 1.2, perimeter = 4.4, m = 7800.0 * 0.0008;
    const double d = CFemCalc::Stiffness(2.1e11, 0.0008, 0.3);
    for (double f : {100.0, 500.0, 2000.0, 8000.0}) {
        // Unchanged inputs: the root is the start itself (ratio 1).
        const double target = CalcPanelResponse(f, area, m, d, perimeter);
        EXPECT_DOUBLE_EQ(CFemCalc::SolveStiffness(f, area, m, d, perimeter, target), d) << f;
        // The response of a stiffer panel leads back to that stiffness.
        const double stiffer = CalcPanelResponse(f, area, m, 1.5 * d, perimeter);
        const double found = CFemCalc::SolveStiffness(f, area, m, d, perimeter, stiffer);
        const double back = CalcPanelResponse(f, area, m, found, perimeter);
        EXPECT_NEAR(back, stiffer, 1e-3 * std::abs(stiffer) + 1e-6) << f;
    }
    // No stiffness to start from, or a target no stiffness reaches: 0.
    EXPECT_EQ(CFemCalc::SolveStiffness(500.0, area, m, 0.0, perimeter, 1.0), 0.0);
    EXPECT_EQ(CFemCalc::SolveStiffness(500.0, area, m, d, perimeter, -1.0), 0.0);
}

TEST(FemCalc, DoublingEveryAreaDensityRaisesTheMassTermByThreeDecibels)
{
    const std::vector<double> areas{1.2, 0.8};
    const std::vector<double> initial{6.24, 7.8};
    EXPECT_DOUBLE_EQ(CFemCalc::MassTerm(areas, initial, initial), 0.0);
    EXPECT_NEAR(CFemCalc::MassTerm(areas, {12.48, 15.6}, initial), 10.0 * std::log10(2.0), 1e-12);
    EXPECT_EQ(CFemCalc::MassTerm({}, {}, {}), 0.0);
}

} // namespace

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

namespace {

// One model with a structural SYSTEM "Body" over two steel panels, Roof (1.2 m^2) and Floor
// (0.8 m^2), its ETL with the two transmission decays, and a fake model program's material.
class FemProject : public ::testing::Test, public IHarloDocumentContext {
protected:
    void SetUp() override
    {
        CHarloModelData* model = Model();
        model->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
        for (const char* name : {"Roof", "Floor"}) {
            auto* s = new TAG_SUBSYSTEM;
            s->strName = QString::fromLatin1(name);
            s->dArea = name == QByteArray("Roof") ? 1.2 : 0.8;
            model->GetSubsystemList(1).Add(s);
        }
        auto* group = new TAG_PARTSGROUP;
        group->strName = QStringLiteral("Body");
        group->plates = {0, 1};
        model->GetPartsGroupList(1).Add(group);
        for (const char* name : {"Cabin", "Engine"}) {
            auto* c = new TAG_SUBSYSTEM;
            c->strName = QString::fromLatin1(name);
            model->GetSubsystemList(2).Add(c);
        }
        model->EnsureSystemGroups();
        model->SetTargetCavity(0);
        system = static_cast<CHarloSystem*>(model->GetSystemGroup(kHarloKindStructural)->AddSystem(QStringLiteral("Body"), 1));
        system->AddPanel(0);
        // The sheet's common name maps to the model's own SYSTEM.
        model->GetNameList(5)->Add(QStringLiteral("Body"));
        for (int i = 0; i < 2; ++i) {
            PLATEPROP p;
            p.dThickness = p.dThickness2 = 0.0008;
            p.dDensity = 7800.0;
            p.dAreaDensity = p.dDensity * p.dThickness;
            model->GetPlateProps().Add(p);
        }
        const COctaveManager* bands = model->GetOctaveManager();
        etl = system->GetOrAddSystemEtl(true, bands);
        auto* base = new CZoFunc(QStringLiteral("Transmission Decay[Base]"), etl->GetDataCount(), etl, 0);
        auto* now = new CZoFunc(QStringLiteral("Transmission Decay"), etl->GetDataCount(), etl, 0);
        for (int i = 0; i < etl->GetDataCount(); ++i) {
            base->DataValue(i) = 10.0 + i;
            now->DataValue(i) = 12.0 + i;
        }
        system->GetOrAddPartsEtl(bands, 0);
        m_previous = SetCurrentHarloDocument(this);
        models.Add(1);
    }
    void TearDown() override { SetCurrentHarloDocument(m_previous); }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return QString(); }
    CHarloModelData* Model() { return project.GetModel(1); }

    std::unique_ptr<CFemCalc> Calc(bool materialOk = true)
    {
        auto calc = std::make_unique<CFemCalc>(&project);
        calc->SetMaterialReader([materialOk](CHarloModelData&, const QString&, int bands, FemPlateMaterial* m) {
            m->youngs = 2.1e11;
            m->youngsByBand.assign(size_t(bands), 2.1e11);
            m->poisson = 0.3;
            m->perimeter = 4.4;
            return materialOk;
        });
        return calc;
    }
    CZoVecFunc* Ratio() const
    {
        return dynamic_cast<CZoVecFunc*>(system->GetPartsEtl(0)->FindOneChild(38));
    }

    CHarloProject project{true};
    CHarloSystem* system = nullptr;
    CZoFunc* etl = nullptr;
    CZoArray<int> models;
    IHarloDocumentContext* m_previous = nullptr;
};

TEST_F(FemProject, UnchangedDensitiesGiveRatioOneAndAFailedRunLeavesNothing)
{
    const QStringList systems{QStringLiteral("Body")};
    // The material cannot be read: no partly filled ratio stays to be taken for a result.
    EXPECT_FALSE(Calc(false)->CalcStiffnessRatio(models, systems));
    EXPECT_EQ(Ratio(), nullptr);

    ASSERT_TRUE(Calc()->CalcStiffnessRatio(models, systems));
    CZoVecFunc* ratio = Ratio();
    ASSERT_TRUE(ratio);
    ASSERT_EQ(ratio->GetSubsystemCount(), 2);
    for (int i = 0; i < ratio->GetDataCount(); ++i) {
        EXPECT_DOUBLE_EQ(ratio->DataValue(i, 0), 1.0) << i;
        EXPECT_DOUBLE_EQ(ratio->DataValue(i, 1), 1.0) << i;
    }
    // Kept until reset, even when a density changes.
    Model()->GetPlateProps()[0].dAreaDensity *= 2.0;
    ASSERT_TRUE(Calc()->CalcStiffnessRatio(models, systems));
    EXPECT_EQ(Ratio(), ratio);
    Calc()->ResetResults(models, systems);
    EXPECT_EQ(Ratio(), nullptr);
}

TEST_F(FemProject, DoublingEveryAreaDensityLowersDvvlByThreeDecibels)
{
    const QStringList systems{QStringLiteral("Body")};
    Calc()->CalcDVVL(models, systems);
    auto* dvvl = dynamic_cast<CZoFunc*>(etl->FindOneChild(QStringLiteral("dVVL"), 37));
    ASSERT_TRUE(dvvl);
    ASSERT_EQ(dvvl->GetDataCount(), etl->GetDataCount());
    EXPECT_DOUBLE_EQ(dvvl->DataValue(0), 2.0);
    for (PLATEPROP& p : Model()->GetPlateProps())
        p.dAreaDensity *= 2.0;
    Calc()->CalcDVVL(models, systems);
    for (int i = 0; i < dvvl->GetDataCount(); ++i)
        EXPECT_NEAR(dvvl->DataValue(i), 2.0 - 10.0 * std::log10(2.0), 1e-12) << i;
}

} // namespace
