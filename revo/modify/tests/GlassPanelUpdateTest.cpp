// The glass-panel update of a modified model: with the glass's TL raised by 10 dB towards a
// cavity, the panel-cavity CLFs fall by 10^(-10/20) (about 0.316), the mass-law CLF by 10^(-1),
// and the CLF between the two cavities is rebuilt from the modified mass-law and leak CLFs.
#include "CalculatorTestSupport.h"

#include "modify/CCalcModModel.h"
#include "modify/CTLCalc.h"
#include "modify/ModifyStringIds.h"

#include "model/CDBFunc.h"
#include "model/CHSEAModelData.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ModifyTest;

namespace {

/// A cached cavity TL (kind 1) of every shell of the cavity, `value` dB in every band.
void CacheCavityTL(CASEAModelData* data, const QString& cavity, double value)
{
    CZoSubsystemTable shells;
    shells.Add(QStringLiteral("G-F"));
    auto* f = new CCavityDBFunc(ModifyFormat(ModifyStr::TLName, {cavity}) + QStringLiteral(" - Except Leak"), cavity,
                                shells, data->GetFreqCount(), data, ElementType::TransmissionLoss);
    f->SetAllValues(value);
}

} // namespace

TEST(GlassPanelUpdate, ChangedGlassTLScalesTheHybridCouplings)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    const QString path = WriteModel(dir, QStringLiteral("glass.ntf"),
                                    "SEAMODEL format=1\n"
                                    "BANDS domain=0 first=100 last=4000\n"
                                    "FLUID \"Air\" density=1.21 c=343\n"
                                    "SOLID \"Glass\" density=2500 E=6.2e+10 G=2.5e+10 eta=0.02\n"
                                    "UNIFORM \"G4\" material=\"Glass\" thickness=0.004\n"
                                    "CAVITY \"In\" volume=3\n"
                                    "CAVITY \"Out\" volume=30\n"
                                    "SHELL \"G\" area=1.2 perimeter=4.4 xsection=\"G4\" normal=(1,0,0)\n"
                                    "FACE 1 shell=\"G\" pos=\"Out\" neg=\"In\"\n"
                                    "END\n");
    auto base = ImportProject(path, QStringLiteral("Base"));
    ASSERT_TRUE(base);
    context.projects = {base.get()};
    auto modified = ImportProject(path, QStringLiteral("Modified"));
    ASSERT_TRUE(modified);
    context.projects.push_back(modified.get());
    auto* baseHybrid = new CHSEAModelData(base->GetASEAData(), base.get());
    auto* hybrid = new CHSEAModelData(modified->GetASEAData(), modified.get());
    CZoMatFunc before;
    before = *hybrid->GetEtaMatrix();

    // Without a glass mark nothing changes.
    CCalcModModel().Calculate(modified.get());
    EXPECT_EQ(hybrid->GetEtaMatrix()->GetValues(), before.GetValues());

    // "GLASS" as the sixth line of the plate's name marks the glass, in any letter case.
    EXPECT_TRUE(CCalcModModel::IsGlassLayerName(QStringLiteral("1\nFront\n7\nsoda\nclear\nGLASS")));
    EXPECT_FALSE(CCalcModModel::IsGlassLayerName(QStringLiteral("1\nFront\n7\nsoda\nglass")));
    CZoTrimMapSet* set = modified->GetASEAData()->GetTrimDatabase()->GetTrimSet(QStringLiteral("G"));
    set->GetBaseLayer(0)->SetName(QStringLiteral("1\nWindscreen\n7\nsoda\nclear\nGlass"));
    // The glass's TL: 10 dB more in the modified model towards both cavities.
    for (const char* cavity : {"In-", "Out-"}) {
        CacheCavityTL(base->GetASEAData(), QString::fromLatin1(cavity), 30.0);
        CacheCavityTL(modified->GetASEAData(), QString::fromLatin1(cavity), 40.0);
    }
    CCalcModModel().Calculate(modified.get());

    const CZoMatFunc* H = hybrid->GetEtaMatrix();
    const CZoVecFunc* n = hybrid->GetModalDensity();
    const int g = H->GetColIndex(QStringLiteral("G-F"));
    const int in = H->GetColIndex(QStringLiteral("In-"));
    const int out = H->GetColIndex(QStringLiteral("Out-"));
    const int ng = n->GetIndex(QStringLiteral("G-F")), nin = n->GetIndex(QStringLiteral("In-"));
    const int nout = n->GetIndex(QStringLiteral("Out-"));
    const double amplitude = std::pow(10.0, -10.0 / 20.0);
    baseHybrid->GetMassLawClfData(QStringLiteral("In"), QStringLiteral("Out"));
    const CZoCavity2Func* baseMassLaw = baseHybrid->FindMassLawClfData(QStringLiteral("In"), QStringLiteral("Out"));
    const CZoCavity2Func* massLaw = hybrid->FindMassLawClfData(QStringLiteral("In"), QStringLiteral("Out"));
    const CZoCavity2Func* massLawBack = hybrid->FindMassLawClfData(QStringLiteral("Out"), QStringLiteral("In"));
    ASSERT_TRUE(baseMassLaw && massLaw && massLawBack);
    for (int b = 0; b < H->GetDataCount(); ++b) {
        SCOPED_TRACE(testing::Message() << "band " << b);
        // Panel to cavity and back, both cavities.
        for (int c : {in, out}) {
            const int nc = c == in ? nin : nout;
            EXPECT_NEAR(H->DataValue(b, c, g), before.DataValue(b, c, g) * amplitude,
                        1e-9 * std::abs(before.DataValue(b, c, g)));
            EXPECT_NEAR(H->DataValue(b, g, c) / n->DataValue(b, nc), before.DataValue(b, g, c) / n->DataValue(b, nc) * amplitude,
                        1e-9 * std::abs(before.DataValue(b, g, c) / n->DataValue(b, nc)));
        }
        // The mass law falls tenfold and the cavities couple through it alone (no leaks).
        EXPECT_NEAR(massLaw->DataValue(b, 0), 0.1 * baseMassLaw->DataValue(b, 0), 1e-9 * baseMassLaw->DataValue(b, 0));
        EXPECT_NEAR(H->DataValue(b, out, in), -massLaw->DataValue(b, 0) * n->DataValue(b, nin),
                    1e-9 * massLaw->DataValue(b, 0) * n->DataValue(b, nin));
        EXPECT_NEAR(H->DataValue(b, in, out), -massLawBack->DataValue(b, 0) * n->DataValue(b, nout),
                    1e-9 * massLawBack->DataValue(b, 0) * n->DataValue(b, nout));
        (void)ng;
    }
}
