// Cavity functions of trimmed panels: absorption and insertion loss per shell on analytical and
// on hybrid data, the part averages and predicates, and the absorption of one plate. Hybrid
// values are held to what the loss factors mean: a cavity's DLF share is the equivalent
// absorption area 4 V w eta / c over the shell's area, and a shell's coupling over its bare
// radiation gives the transmission factor of its trims.
#include "CalculatorTestSupport.h"

#include "modify/CCalcModelCavFunc.h"
#include "modify/CTLCalc.h"

#include "model/CHSEAModelData.h"

#include "element/CZoFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

using namespace ModifyTest;

namespace {

const QString kR2 = QStringLiteral("R2-");
const QString kW = QStringLiteral("W-F");

struct CavityFixture : testing::Test {
    CTestRevoContext context;
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> project;
    CASEAModelData* data = nullptr;

    void SetUp() override
    {
        project = ImportProject(WriteModel(dir, QStringLiteral("wall.ntf"),
                                           WallModel("TREATMENTS\n"
                                                     "LAYERED \"Felt 20\" fluid=\"Air\"\n"
                                                     "TRIMLAYER \"Felt 20\" thickness=0.02 material=\"Felt\"\n",
                                                     "FACE 1 shell=\"W\" pos=\"R1\" neg=\"R2\" trimneg=\"Felt 20\" "
                                                     "coverneg=1\n")));
        ASSERT_TRUE(project);
        data = project->GetASEAData(false);
        CZoTrimDatabase* trims = data->GetTrimDatabase();
        auto* floor = new CZoSheetMetal;
        floor->SetPartNo(1);
        floor->SetPartName(QStringLiteral("Floor"));
        floor->SetPlateList({QStringLiteral("W")});
        trims->AddSheetMetal(floor);
        auto* roof = new CZoSheetMetal;
        roof->SetPartNo(2);
        roof->SetPartName(QStringLiteral("Roof"));
        roof->SetPlateList({QStringLiteral("w")}); // another letter case: not the shell W
        trims->AddSheetMetal(roof);
    }
    int Band(double f) const { return data->GetOctaveManager().GetIndex(f); }
};

} // namespace

TEST_F(CavityFixture, AnalyticalAbsorptionAndILPerShellAndPart)
{
    CCalcModelCavFunc calc(data, kR2);
    ASSERT_TRUE(calc.IsValid());
    CZoVecFunc* alpha = calc.CalcAbsorptionData(data, nullptr);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->GetParent(), data);
    EXPECT_EQ(alpha->GetID(), ElementType::TrimAbsorption);
    ASSERT_EQ(alpha->GetSubsystemCount(), 1);
    EXPECT_EQ(alpha->GetSubsystem(0), kW);
    for (int b = 0; b < alpha->GetDataCount(); ++b) {
        EXPECT_GE(alpha->DataValue(b, 0), 0.0);
        EXPECT_LE(alpha->DataValue(b, 0), 1.0);
    }
    EXPECT_GT(alpha->DataValue(Band(4000.0), 0), 0.3); // 20 mm of felt absorbs
    // Asked again: the same element, recomputed.
    alpha->DataValue(0, 0) = -1.0;
    EXPECT_EQ(calc.CalcAbsorptionData(data, nullptr), alpha);
    EXPECT_GE(alpha->DataValue(0, 0), 0.0);

    CZoVecFunc* il = calc.CalcILData(data);
    ASSERT_TRUE(il);
    EXPECT_GT(il->DataValue(Band(4000.0), 0), 3.0);
    // The bare side: the dummy layer gives no insulation.
    CCalcModelCavFunc other(data, QStringLiteral("R1-"));
    CZoVecFunc* bareIL = other.CalcILData(data);
    ASSERT_TRUE(bareIL);
    for (int b = 0; b < bareIL->GetDataCount(); ++b)
        EXPECT_NEAR(bareIL->DataValue(b, 0), 0.0, 0.05);

    // Parts: "Floor" holds W (its values are W's), "Roof" lists "w", which is no shell here.
    CZoVecFunc* partAlpha = calc.CalcPartAbsorptionData(data, nullptr);
    CZoVecFunc* partIL = calc.CalcPartILData(data);
    ASSERT_TRUE(partAlpha && partIL);
    ASSERT_EQ(partAlpha->GetSubsystemCount(), 2);
    EXPECT_EQ(partAlpha->GetSubsystem(0), QStringLiteral("1 Floor"));
    for (int b = 0; b < partAlpha->GetDataCount(); ++b) {
        EXPECT_NEAR(partAlpha->DataValue(b, 0), alpha->DataValue(b, 0), 1e-12);
        EXPECT_NEAR(partIL->DataValue(b, 0), il->DataValue(b, 0), 1e-9);
        EXPECT_EQ(partAlpha->DataValue(b, 1), 0.0);
        EXPECT_EQ(partIL->DataValue(b, 1), 0.0);
    }
    EXPECT_TRUE(calc.PartAtContainsSubsystem(QStringLiteral("W"), 0));
    EXPECT_FALSE(calc.PartAtContainsSubsystem(QStringLiteral("W"), 1));
    EXPECT_TRUE(calc.PartContainsSubsystem(QStringLiteral("W"), QStringLiteral("Floor")));
    EXPECT_FALSE(calc.PartContainsSubsystem(QStringLiteral("W"), QStringLiteral("floor")));

    // Part TL: the cavity's TL of W, energy-averaged over the part.
    CZoVecFunc* partTL = calc.CalcTLData(data, 1);
    ASSERT_TRUE(partTL);
    CTLCalc tl(data);
    CZoVecFunc* shellTL = tl.GetCavityTL(kR2, 1);
    ASSERT_TRUE(shellTL);
    for (int b = 0; b < partTL->GetDataCount(); ++b)
        EXPECT_NEAR(partTL->DataValue(b, 0), shellTL->DataValue(b, 0), 1e-9);

    // One plate: the same absorption as the per-shell function; not on hybrid data.
    CZoFunc* plate = calc.CalcPlateAbsorption(kW, data, 0);
    ASSERT_TRUE(plate);
    for (int b = 0; b < plate->GetDataCount(); ++b)
        EXPECT_NEAR(plate->DataValue(b), alpha->DataValue(b, 0), 1e-12);
    auto* hybrid = new CHSEAModelData(data, project.get());
    EXPECT_EQ(calc.CalcPlateAbsorption(kW, hybrid, 0), nullptr);
    // A cavity the model does not hold gives nothing.
    CCalcModelCavFunc nowhere(data, QStringLiteral("Nowhere-"));
    EXPECT_FALSE(nowhere.IsValid());
    EXPECT_EQ(nowhere.CalcAbsorptionData(data, nullptr), nullptr);
}

TEST_F(CavityFixture, HybridValuesFollowTheLossFactors)
{
    auto* hybrid = new CHSEAModelData(data, project.get());
    CCalcModelCavFunc calc(data, kR2);
    // Absorption: with one shell it takes the whole cavity DLF as absorption area over its area.
    std::vector<double> eta(size_t(hybrid->GetFreqCount()));
    ASSERT_TRUE(hybrid->ExtractIntrinsicDlf(kR2, eta.data(), hybrid->GetFreqCount()));
    const CZoSubsystemTable cavities = [] { CZoSubsystemTable t; t.Add(QStringLiteral("R1")); t.Add(QStringLiteral("R2")); return t; }();
    CZoUnfixVecFunc leftover(QStringLiteral("Leftover"), cavities, hybrid->GetFreqCount());
    for (int b = 0; b < leftover.GetDataCount(); ++b)
        leftover.DataValue(b, 1) = 0.25;
    struct Case { CZoVecFunc* leftover; double factor; };
    CZoUnfixVecFunc unrelated(QStringLiteral("Other"), CZoSubsystemTable(), hybrid->GetFreqCount());
    for (const Case& c : {Case{nullptr, 1.0}, Case{&leftover, 0.75}, Case{&unrelated, 1.0}}) {
        CZoVecFunc* alpha = calc.CalcAbsorptionData(hybrid, c.leftover);
        ASSERT_TRUE(alpha);
        EXPECT_EQ(alpha->GetParent(), hybrid);
        for (double f : {250.0, 1000.0, 4000.0}) {
            const int b = Band(f);
            const double w = kTwoPi * hybrid->GetFreq(b);
            EXPECT_NEAR(alpha->DataValue(b, 0), c.factor * eta[size_t(b)] * w * 4.0 * 250.0 / (343.0 * 10.24),
                        1e-9 * alpha->DataValue(b, 0));
        }
    }
    // A shell without equivalent absorption area in a band absorbs nothing there.
    CZoVecFunc* faces = data->FindCavityFunc(QStringLiteral("R2"));
    ASSERT_TRUE(faces);
    faces->DataValue(0, 0) = 0.0;
    CZoVecFunc* alpha = calc.CalcAbsorptionData(hybrid, nullptr);
    EXPECT_EQ(alpha->DataValue(0, 0), 0.0);
    EXPECT_GT(alpha->DataValue(1, 0), 0.0);
    // IL: the hybrid data is the analytical copy, so the plate-cavity CLF is the radiation
    // through the trim; over the bare radiation it is the trim's transmission factor.
    CZoVecFunc* hybridIL = calc.CalcILData(hybrid);
    CZoVecFunc* analyticalIL = calc.CalcILData(data);
    ASSERT_TRUE(hybridIL && analyticalIL);
    for (double f : {250.0, 1000.0, 4000.0})
        EXPECT_NEAR(hybridIL->DataValue(Band(f), 0), analyticalIL->DataValue(Band(f), 0), 0.5) << f;
}
