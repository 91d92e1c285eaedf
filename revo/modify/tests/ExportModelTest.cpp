// The model export of the trims: plate and damping materials and cross-sections, treatments of
// faces with their numbered materials and spectra, and what stops an export.
#include "CalculatorTestSupport.h"

#include "modify/CExportModel.h"

#include "element/CZoFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ModifyTest;

namespace {

// Two shells between the same cavities: A is a single 1 mm steel plate, B is 0.8 mm steel with 3
// mm bitumen on it. On both faces C1 is the positive side and C2 the negative one, and neither
// face names a trim, so a treatment found later comes from the export or from the test itself. The
// tests check these names, densities and thicknesses, so change them together.
QByteArray Model()
{
    return "SEAMODEL format=1\n"
           "BANDS domain=1 first=125 last=4000\n"
           "FLUID \"Air\" density=1.21 c=343\n"
           "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077 eta=0.001\n"
           "SOLID \"Bitumen\" density=1600 E=1e+09 G=349650349.6503497 eta=0.3\n"
           "UNIFORM \"S1\" material=\"Steel\" thickness=0.001\n"
           "COMPOSITE \"Damped\"\n"
           "LAYER \"Damped\" material=\"Steel\" thickness=0.0008\n"
           "LAYER \"Damped\" material=\"Bitumen\" thickness=0.003\n"
           "CAVITY \"C1\" volume=2\n"
           "CAVITY \"C2\" volume=3\n"
           "SHELL \"A\" area=1 perimeter=4 xsection=\"S1\" normal=(1,0,0)\n"
           "SHELL \"B\" area=1 perimeter=4 xsection=\"Damped\" normal=(0,1,0)\n"
           "FACE 1 shell=\"A\" pos=\"C1\" neg=\"C2\"\n"
           "FACE 2 shell=\"B\" pos=\"C1\" neg=\"C2\"\n"
           "END\n";
}

// Builds a foam or fibre layer; modulus, porosity and tortuosity are set for foam only. Callers
// vary just the type, thickness and density, so two foams of one density differ at most in
// thickness. The numbering tests depend on that. The caller has to hand the returned layer on, as
// nothing here deletes it.
CZoTrimLayer* Porous(int type, double thickness, double density)
{
    auto* l = new CZoTrimLayer(type);
    l->m_dThickness = thickness;
    l->m_dDensity = density;
    l->m_dFlowRes = 20000;
    if (type == CZoTrimLayer::foam) {
        l->m_dE = 2e5;
        l->m_dPorosity = 0.97;
        l->m_dTortuosity = 1.3;
    }
    return l;
}

// Puts the set's own base layers into the trim first, then the given layers in list order. The
// order matters to the tests, because the exported treatment lists these layers from last to
// first. Both shells have an area of 1, so `area` is also the share of the shell that the trim
// covers.
CZoTrim* Layered(const CZoTrimMapSet& set, double area, std::initializer_list<CZoTrimLayer*> layers)
{
    auto* t = new CZoTrim;
    t->CopyTrimLayerList(set.GetBaseLayers());
    for (CZoTrimLayer* l : layers)
        t->AddLayer(l);
    t->SetAppliedArea(area);
    return t;
}

// Members are constructed in the order they are declared and destroyed in reverse, so the context
// exists before the model and the trims and outlives them.
struct ExportFixture : testing::Test {
    CTestRevoContext context;
    QTemporaryDir dir;
    CModelData model;
    CZoTrimDatabase trims;

    // The trims are derived from the model, so the model has to be read first. A failed ASSERT
    // here makes gtest skip the test body, which therefore needs no check of its own.
    void SetUp() override
    {
        ASSERT_TRUE(model.ReadModelInfo(WriteModel(dir, QStringLiteral("m.ntf"), Model()))) << qPrintable(model.GetLastError());
        ASSERT_TRUE(trims.Reset(model));
    }
    CZoTrimMapSet* Set(const char* name) { return trims.GetTrimSet(QString::fromLatin1(name)); }
    // Null both for an unknown name and for a treatment of another type, so one ASSERT_TRUE on the
    // result checks existence and kind together.
    template <class T> T* Treatment(const QString& name)
    {
        return dynamic_cast<T*>(model.GetTreatment(name));
    }
};

} // namespace

// Both rounds export into the same model. The second one therefore starts from shells that already
// use the sections written by the first, and meets the names "A" and "B" again; the expected names
// and values must still come out.
TEST_F(ExportFixture, PlatesAndDampingBecomeMaterialsAndCrossSections)
{
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "plates only");
        // Reads the trims again from the model as it stands: in the second round B is on "B
        // (composite)" and no longer on "Damped".
        ASSERT_TRUE(trims.Reset(model));
        CExportModel exporter(&model, &trims);
        ASSERT_TRUE(exporter.Export(full)) << qPrintable(exporter.GetLastError());
        // A plain plate: a material and a uniform cross-section named like the shell.
        const auto* a = dynamic_cast<const CModelUniformPlateXSection*>(model.GetXSection(QStringLiteral("A")));
        ASSERT_TRUE(a);
        EXPECT_EQ(model.GetShell(QStringLiteral("A"))->GetXSection(), QStringLiteral("A"));
        EXPECT_EQ(a->GetMaterial(), QStringLiteral("A"));
        EXPECT_DOUBLE_EQ(a->GetThickness(), 0.001);
        // The material now carries the shell's name but keeps the values of "Steel", hence the
        // density of 7850.
        const auto* steel = dynamic_cast<const CModelIsotropicSolid*>(model.GetMaterial(QStringLiteral("A")));
        ASSERT_TRUE(steel);
        EXPECT_DOUBLE_EQ(steel->GetDensity(), 7850.0);
        // A damped plate: the shell's material, "(D1)" and a composite section.
        const QString composite = full ? QStringLiteral("B (Damping)") : QStringLiteral("B (composite)");
        const auto* b = dynamic_cast<const CModelCompositPlateXSection*>(model.GetXSection(composite));
        ASSERT_TRUE(b);
        EXPECT_EQ(model.GetShell(QStringLiteral("B"))->GetXSection(), composite);
        // Layer 0 is the plate itself and layer 1 the bitumen. The count has to be asserted before
        // the layers are accessed by index.
        ASSERT_EQ(b->GetLayerCount(), 2);
        EXPECT_EQ(b->GetLayer(0)->GetMaterial(), QStringLiteral("B"));
        EXPECT_EQ(b->GetLayer(1)->GetMaterial(), QStringLiteral("B (D1)"));
        EXPECT_DOUBLE_EQ(b->GetLayer(1)->GetThickness(), 0.003);
        EXPECT_TRUE(model.GetMaterial(QStringLiteral("B (D1)")));
        // The model stays readable: everything it refers to is there.
        EXPECT_TRUE(model.Validate().isEmpty()) << qPrintable(model.Validate());
    }
}

TEST_F(ExportFixture, TreatmentsPartsMaterialsAndSpectra)
{
    // C2 is the negative side of A's face, so what is added here must turn up in GetTrimNegative
    // and under the name "A (Trim2)".
    CZoTrimMapSet* a = Set("A");
    CZoTrimMap* side2 = a->GetTrimMap(a->GetFace(QStringLiteral("C2")));
    // Two trims of the same make-up, one given by spectra, one without layers.
    side2->AddTrim(Layered(*a, 0.3, {Porous(CZoTrimLayer::foam, 0.02, 30), Porous(CZoTrimLayer::fibre, 0.01, 60)}));
    side2->AddTrim(Layered(*a, 0.3, {Porous(CZoTrimLayer::foam, 0.02, 30), Porous(CZoTrimLayer::fibre, 0.01, 60)}));
    auto* spectra = new CZoTrim;
    spectra->SetKind(0);
    spectra->SetAppliedArea(0.2);
    // The spectra are created on the model's bands before GetIL and GetAbsorption are used to fill
    // them.
    spectra->CreateFuncs(model);
    spectra->GetIL()->SetAllValues(10.0);
    spectra->GetAbsorption()->SetAllValues(0.5);
    side2->AddTrim(spectra);
    // On the other side of B: one foam of other make-up, numbered under B's name.
    CZoTrimMapSet* b = Set("B");
    CZoTrimMap* bSide = b->GetTrimMap(b->GetFace(QStringLiteral("C1")));
    bSide->AddTrim(Layered(*b, 1.0, {Porous(CZoTrimLayer::foam, 0.02, 40)}));
    // A's first side holds only an empty layered trim: no treatment there.
    CZoTrimMap* side1 = a->GetTrimMap(a->GetFace(QStringLiteral("C1")));
    side1->AddTrim(Layered(*a, 1.0, {}));
    CModelFace* faceA = model.GetShell(QStringLiteral("A"))->GetFirstFace();
    // A treatment that the face already has on its positive side. The export has nothing to put
    // there and must leave the reference alone instead of clearing it. It is added to the
    // treatment set as well, so that the name on the face can be resolved when the model is
    // validated.
    auto* former = new CLayeredNoiseControlTreatment(QStringLiteral("Former"));
    auto* formerLayer = new CTrimLayer(4);
    formerLayer->SetThickness(0.01);
    former->AddLayer(formerLayer);
    model.GetNoiseControlTreatmentSet(1)->AddTreatment(former);
    faceA->SetTrimPositive(QStringLiteral("Former"));

    CExportModel exporter(&model, &trims);
    ASSERT_TRUE(exporter.Export(true)) << qPrintable(exporter.GetLastError());
    EXPECT_FALSE(CExportModel::HasTreatment(*side1));
    EXPECT_EQ(faceA->GetTrimPositive(), QStringLiteral("Former"));
    EXPECT_EQ(faceA->GetTrimNegative(), QStringLiteral("A (Trim2)"));
    // Coverage is full although the trims take up only 0.3 + 0.3 + 0.2 = 0.8 of the shell; the
    // shares are held by the ratios of the parts.
    EXPECT_DOUBLE_EQ(faceA->GetCoverageNegative(), 1.0);
    auto* multiple = Treatment<CMultipleNoiseControlTreatment>(QStringLiteral("A (Trim2)"));
    ASSERT_TRUE(multiple);
    EXPECT_EQ(multiple->GetCavity(), QStringLiteral("C2"));
    // Three trims give two parts: the equal ones are merged to 0.3 + 0.3 = 0.6 and the spectra
    // trim keeps 0.2.
    ASSERT_EQ(multiple->GetTreatmentCount(), 2);
    // The two equal trims: one part with both shares.
    EXPECT_EQ(multiple->GetTreatment(0)->GetTrimRef(), QStringLiteral("A (Layer001)"));
    EXPECT_DOUBLE_EQ(multiple->GetTreatment(0)->GetRatio(), 0.6);
    // The spectra trim: its part, absorption and IL spectra share number 001.
    EXPECT_EQ(multiple->GetTreatment(1)->GetTrimRef(), QStringLiteral("A (Area001)"));
    EXPECT_DOUBLE_EQ(multiple->GetTreatment(1)->GetRatio(), 0.2);
    auto* user = Treatment<CUserDefinedNoiseControlTreatment>(QStringLiteral("A (Area001)"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetAbsorptionCoeff(), QStringLiteral("A (Alpha001)"));
    EXPECT_EQ(user->GetILResonant(), QStringLiteral("A (IL001)"));
    const auto* il = dynamic_cast<const CModelSpectrum*>(model.GetFunction(QStringLiteral("A (IL001)")));
    ASSERT_TRUE(il);
    EXPECT_EQ(il->GetKind(), 11);
    // 10^(-10 / 10) = 0.1.
    EXPECT_NEAR(il->GetValue(0), 0.1, 1e-12); // 10 dB as a transmission factor
    // The layered part: last layer first, materials numbered per shell and kind.
    auto* layered = Treatment<CLayeredNoiseControlTreatment>(QStringLiteral("A (Layer001)"));
    ASSERT_TRUE(layered);
    // The trim was built as foam, then fibre, so the fibre is expected at index 0.
    ASSERT_EQ(layered->GetLayerCount(), 2);
    EXPECT_EQ(layered->GetLayer(0)->GetMaterial(), QStringLiteral("A (Fiber001)"));
    EXPECT_EQ(layered->GetLayer(1)->GetMaterial(), QStringLiteral("A (Foam001)"));
    EXPECT_TRUE(dynamic_cast<CModelFiber*>(model.GetMaterial(QStringLiteral("A (Fiber001)"))));
    // The second of the equal trims must not number its foam anew.
    EXPECT_FALSE(model.GetMaterial(QStringLiteral("A (Foam002)")));
    // B: one trim, one layered treatment; its foam numbered from 001 under B.
    EXPECT_TRUE(Treatment<CLayeredNoiseControlTreatment>(QStringLiteral("B (Trim1)")));
    // Numbers start again for each shell: this foam has density 40 and differs from A's, yet it is
    // 001 too.
    EXPECT_TRUE(model.GetMaterial(QStringLiteral("B (Foam001)")));
    EXPECT_TRUE(model.Validate().isEmpty()) << qPrintable(model.Validate());
}

// Thickness is no part of a foam's make-up. The foams of density 30, 20 mm and 10 mm thick, share
// Foam001, while the one of density 45 becomes Foam002. The trims themselves differ, so each gets
// its own layered treatment, and the second lists its foams in reverse: 002, then 001.
TEST_F(ExportFixture, FoamsOfOtherMakeUpTakeTheNextNumber)
{
    CZoTrimMapSet* a = Set("A");
    CZoTrimMap* side2 = a->GetTrimMap(a->GetFace(QStringLiteral("C2")));
    side2->AddTrim(Layered(*a, 0.5, {Porous(CZoTrimLayer::foam, 0.02, 30)}));
    side2->AddTrim(Layered(*a, 0.5, {Porous(CZoTrimLayer::foam, 0.01, 30), Porous(CZoTrimLayer::foam, 0.01, 45)}));
    CExportModel exporter(&model, &trims);
    ASSERT_TRUE(exporter.Export(true)) << qPrintable(exporter.GetLastError());
    EXPECT_TRUE(model.GetMaterial(QStringLiteral("A (Foam001)")));
    EXPECT_TRUE(model.GetMaterial(QStringLiteral("A (Foam002)")));
    EXPECT_FALSE(model.GetMaterial(QStringLiteral("A (Foam003)")));
    auto* second = Treatment<CLayeredNoiseControlTreatment>(QStringLiteral("A (Layer002)"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetLayer(0)->GetMaterial(), QStringLiteral("A (Foam002)"));
    EXPECT_EQ(second->GetLayer(1)->GetMaterial(), QStringLiteral("A (Foam001)"));
}

// B already has two base layers, steel and bitumen; the aluminium-like plate added here is the
// third. The export has to fail even when only plates are asked for.
TEST_F(ExportFixture, ThreeLayerShellWithoutAModulusSpectrumStopsTheExport)
{
    CZoTrimMapSet* b = Set("B");
    auto* constraining = new CZoTrimLayer(CZoTrimLayer::plate);
    constraining->m_dThickness = 0.0005;
    constraining->m_dDensity = 2700;
    constraining->m_dE = 7e10;
    b->AddBaseLayer(constraining);
    // Null is passed where the modulus spectrum would be, which is the state the export has to
    // refuse.
    b->CopyEFunc(nullptr);
    CExportModel exporter(&model, &trims);
    EXPECT_FALSE(exporter.Export(false));
    // The test context collects the messages, so the failure can be read here. Exactly one is
    // expected, and the ASSERT guards the access to messages[0].
    ASSERT_EQ(context.ui.messages.size(), 1);
    EXPECT_TRUE(context.ui.messages[0].contains(QStringLiteral("[B]")));
}
