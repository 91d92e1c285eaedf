// The trim database, its model link, the engine's SEA values and the archive.
#include "trim/CZoAcousticConst.h"
#include "trim/CZoMassLaw.h"
#include "trim/CZoPlateWave.h"
#include "trim/CZoTrimAFRLimit.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimEng.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

using namespace ZoAcoustic;

namespace {

/// Two cavities separated by one steel shell "S1" (1 mm, 1.2 m^2) on one-third octaves 100 Hz..4 kHz.
struct TrimFixture : testing::Test {
    CModelData model;
    CZoTrimDatabase db;

    void SetUp() override
    {
        // The bands come first among the model data, and Reset at the end copies them together
        // with the shell, so everything it reads must be in the model by then.
        model.SetFreqInfo(COctaveManager::kThirdOctave, 100.0, 4000.0);
        model.GetMaterialSet(1)->AddIsotropicSolid(QStringLiteral("Steel"), 7800.0, 2.1e11, 8.1e10, 0.002, 0.0);
        auto* xs = new CModelUniformPlateXSection(QStringLiteral("X1"));
        xs->SetThickness(0.001);
        xs->SetMaterial(QStringLiteral("Steel"));
        model.GetXSectionSet(1)->AddXSection(xs);
        CModelSubsystemSet* subs = model.GetSubsystemSet(1);
        auto* c1 = subs->AddCavity(new CModelCavity(QStringLiteral("C1")));
        c1->SetVolume(2.0);
        auto* c2 = subs->AddCavity(new CModelCavity(QStringLiteral("C2")));
        c2->SetVolume(3.0);
        auto* shell = subs->AddShell(new CModelShell(QStringLiteral("S1")));
        shell->SetArea(1.2);
        shell->SetPerimeter(4.4);
        shell->SetXSection(QStringLiteral("X1"));
        auto* face = subs->AddFace(new CModelFace(QStringLiteral("Face 1")));
        face->SetNumber(1);
        face->SetShell(QStringLiteral("S1"));
        // C1 is the positive side and C2 the negative one; the tests below rely on C1 being trim
        // map 0 and C2 trim map 1.
        face->SetCavityPositive(QStringLiteral("C1"));
        face->SetCavityNegative(QStringLiteral("C2"));
        ASSERT_TRUE(db.Reset(model));
    }

    // Looked up anew on each call, because Reset replaces the set objects and a stored pointer
    // would go stale.
    CZoTrimMapSet* Set() { return db.GetTrimSet(QStringLiteral("S1")); }
    int Bands() const { return model.GetFreqCount(); }

    /// A mass-spring trim: 20 mm fibre under a 2 kg/m^2 heavy layer.
    static CZoTrim* HeavyLayerTrim(const CZoTrimMapSet& set)
    {
        auto* trim = new CZoTrim;
        // The plate's layers are copied in so that the trim knows the structure it lies on.
        trim->CopyTrimLayerList(set.GetBaseLayers());
        auto* fibre = new CZoTrimLayer(CZoTrimLayer::fibre);
        fibre->m_dThickness = 0.02;
        fibre->m_dDensity = 30.0;
        fibre->m_dFlowRes = 20000.0;
        CZoTrimLayer::SetNewLayerProperties(*fibre);
        trim->AddLayer(fibre);
        auto* heavy = new CZoTrimLayer(CZoTrimLayer::plate);
        // 1 mm at 2000 kg/m^3 is the 2 kg/m^2 of the heavy layer.
        heavy->m_dThickness = 0.001;
        heavy->m_dDensity = 2000.0;
        heavy->m_dPoisson = 0.3;
        trim->AddLayer(heavy);
        return trim;
    }

    // Mass-law coupling from C1 to C2 for the set in its present state. A new engine is made for
    // each call, and the -1 in the buffer would show up if a band were not written.
    std::vector<double> ML(CZoTrimMapSet* set)
    {
        std::vector<double> out(static_cast<size_t>(Bands()), -1.0);
        CZoTrimEng eng(&model, set);
        EXPECT_TRUE(eng.CalcML(QStringLiteral("C1"), QStringLiteral("C2"), out.data(), Bands(), true)) << eng.GetLastError().toStdString();
        return out;
    }
};

} // namespace

TEST_F(TrimFixture, ResetBuildsOneSetPerShellFromTheModel)
{
    ASSERT_EQ(db.GetTrimSetCount(), 1);
    EXPECT_EQ(db.GetID(), 45);
    CZoTrimMapSet* set = Set();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(db.GetTrimSet(0), set);
    EXPECT_EQ(db.GetTrimSet(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(db.GetTrimSet(5), nullptr);
    EXPECT_DOUBLE_EQ(set->GetArea(), 1.2);
    EXPECT_DOUBLE_EQ(set->GetPerimeter(), 4.4);
    ASSERT_EQ(set->GetBaseLayerCount(), 1);
    EXPECT_DOUBLE_EQ(set->GetBaseLayer()->m_dThickness, 0.001);
    EXPECT_DOUBLE_EQ(set->GetBaseLayer()->m_dDensity, 7800.0);
    // The material has no Poisson's ratio of its own; it is derived from the two moduli, here
    // about 0.296.
    EXPECT_NEAR(set->GetBaseLayer()->m_dPoisson, 2.1e11 / (2 * 8.1e10) - 1.0, 1e-12);
    EXPECT_EQ(set->GetFace(QStringLiteral("C1")), 0);
    EXPECT_EQ(set->GetFace(QStringLiteral("C2")), 1);
    EXPECT_EQ(set->GetFace(QStringLiteral("C3")), -1);
    EXPECT_EQ(set->GetTrimMap(0)->GetName(), QStringLiteral("Face 1"));
    EXPECT_EQ(set->GetTrimMap(2), nullptr);
    // 7800 kg/m^3 times 1 mm is 7.8 kg/m^2, which over 1.2 m^2 makes 9.36 kg.
    EXPECT_NEAR(set->GetMass(), 7.8 * 1.2, 1e-12);
    EXPECT_EQ(db.GetBands().GetFreqCount(), Bands());
}

TEST_F(TrimFixture, SetsAreFoundByNameAfterRenamesAddsAndDeletes)
{
    // The sets of the model's shell and two more; each step changes them as the model program
    // does (a shell renamed, a set added or deleted, the database copied) and every name is asked.
    ASSERT_TRUE(db.AddTrimSet(new CZoTrimMapSet(QStringLiteral("S2"))));
    ASSERT_TRUE(db.AddTrimSet(new CZoTrimMapSet(QStringLiteral("S3"))));
    // A refused set stays with the caller, so this one is held by a smart pointer and not passed
    // with a bare new.
    const auto second = std::make_unique<CZoTrimMapSet>(QStringLiteral("S2"));
    EXPECT_FALSE(db.AddTrimSet(second.get())) << "a second set of a name";
    // Each pair names a set and its expected position, with -1 for a name that must not be found.
    // Comparing pointers proves that lookup by name and by index reach the same object.
    auto expect = [&](std::initializer_list<std::pair<const char*, int>> found) {
        for (const auto& [name, position] : found)
            EXPECT_EQ(db.GetTrimSet(QString::fromLatin1(name)), position < 0 ? nullptr : db.GetTrimSet(position)) << name;
    };
    expect({{"S1", 0}, {"S2", 1}, {"S3", 2}, {"S4", -1}});
    // The rename goes directly to the set, without telling the database, and the lookup has to
    // notice it all the same.
    db.GetTrimSet(1)->SetName(QStringLiteral("S4"));
    expect({{"S1", 0}, {"S2", -1}, {"S3", 2}, {"S4", 1}});
    // The name S2 is free again because its set was just renamed to S4.
    db.ReplaceName(QStringLiteral("S1"), QStringLiteral("S2"));
    expect({{"S1", -1}, {"S2", 0}, {"S3", 2}, {"S4", 1}});
    // Deleting the first set moves the others down by one, S4 to 0 and S3 to 1, so positions
    // remembered from before are wrong.
    ASSERT_TRUE(db.DeleteChild(0));
    expect({{"S2", -1}, {"S3", 1}, {"S4", 0}});
    ASSERT_TRUE(db.AddTrimSet(new CZoTrimMapSet(QStringLiteral("S2"))));
    expect({{"S2", 2}, {"S3", 1}, {"S4", 0}});
    CZoTrimDatabase copy;
    copy = db;
    ASSERT_EQ(copy.GetTrimSetCount(), 3);
    EXPECT_EQ(copy.GetTrimSet(QStringLiteral("S2")), copy.GetTrimSet(2));
    // The copy must find its own set and not the one of the source.
    EXPECT_NE(copy.GetTrimSet(QStringLiteral("S2")), db.GetTrimSet(QStringLiteral("S2")));
    ASSERT_TRUE(db.Reset(model)); // one set per shell again
    expect({{"S1", 0}, {"S2", -1}, {"S3", -1}, {"S4", -1}});
}

TEST_F(TrimFixture, ModalDensityOfAUniformPlate)
{
    std::vector<double> k(static_cast<size_t>(Bands())), n(static_cast<size_t>(Bands()));
    ASSERT_TRUE(Set()->GetBendingWaveProps(k.data(), n.data(), Bands()));
    const double D = CZoPlateWave::BendingStiffness(2.1e11, 0.001, 2.1e11 / (2 * 8.1e10) - 1.0);
    // Modal density of a thin plate, n = S sqrt(m/D) / (4 pi), per rad/s. With D near 19.2 N m
    // this is 1.2 * sqrt(7.8 / 19.2) / 12.57, about 0.061, and it does not depend on frequency.
    const double expected = 1.2 * std::sqrt(7.8 / D) / (4 * kPi);
    for (int b = 0; b < Bands(); ++b) {
        EXPECT_NEAR(n[size_t(b)], expected, 1e-12 * expected);
        const double w = kTwoPi * model.GetFreq(b);
        // Free bending wavenumber, the fourth root of w^2 m / D.
        EXPECT_NEAR(k[size_t(b)], std::pow(w * w * 7.8 / D, 0.25), 1e-9);
    }
}

TEST_F(TrimFixture, MassLawClfFollowsTheRelationAndRisesWithMassAsExpected)
{
    const std::vector<double> thin = ML(Set());
    for (int b = 0; b < Bands(); ++b) {
        const double w = kTwoPi * model.GetFreq(b);
        const double tau = CZoMassLaw::FieldTau(7.8, w, db.GetMaxFieldAngle(), db.GetFieldAngleRes(), 1.21, 343.0);
        // Coupling loss factor c S tau / (4 w V), with the volume 2.0 of C1, the sending cavity.
        // The tolerance is relative because the values span a wide range over the bands.
        EXPECT_NEAR(thin[size_t(b)], 343.0 * 1.2 * tau / (4 * w * 2.0), 1e-12 * thin[size_t(b)]);
    }
    // Twice the surface mass: a smaller CLF in every band (about a quarter).
    Set()->GetBaseLayer()->m_dThickness = 0.002;
    const std::vector<double> thick = ML(Set());
    for (int b = 0; b < Bands(); ++b) {
        EXPECT_LT(thick[size_t(b)], thin[size_t(b)]);
        // A quarter of the transmission is 10 log10(4) = 6.02 dB. The 1 dB margin allows for low
        // bands, where the mass term does not yet dominate and the step is smaller.
        EXPECT_NEAR(10 * std::log10(thin[size_t(b)] / thick[size_t(b)]), 6.0, 1.0);
    }
    // Unflagged bands get 0.
    CZoTrimEng eng(&model, Set());
    // Band 2 is switched off and band 3 stays on, which shows that the flag acts on its own band
    // only.
    eng.SetCalcFreq(2, false);
    std::vector<double> out(static_cast<size_t>(Bands()));
    ASSERT_TRUE(eng.CalcML(QStringLiteral("C1"), QStringLiteral("C2"), out.data(), Bands(), true));
    EXPECT_EQ(out[2], 0.0);
    EXPECT_GT(out[3], 0.0);
}

TEST_F(TrimFixture, TrimLowersTransmissionAndRadiationAndAddsAbsorption)
{
    // The bare values are taken before the trim is added, since all calls work on the same set.
    const std::vector<double> bare = ML(Set());
    std::vector<double> rBare(static_cast<size_t>(Bands())), dBare(static_cast<size_t>(Bands()));
    {
        CZoTrimEng eng(&model, Set());
        ASSERT_TRUE(eng.CalcRClf(QStringLiteral("C1"), rBare.data(), Bands(), true));
        ASSERT_TRUE(eng.CalcIDlf(QStringLiteral("C1"), dBare.data(), Bands()));
    }
    CZoTrimMap* map = Set()->GetTrimMap(0);
    const int idx = map->AddTrim(HeavyLayerTrim(*Set()));
    // 0.8 is a fraction of the face; the engine reports the same cover as 80 percent further down.
    ASSERT_TRUE(map->SetAppliedArea(idx, 0.8));
    CZoTrimEng eng(&model, Set());
    eng.m_bQuiet = true;
    // The trim has no insertion loss of its own, so the engine has to derive it from the layers
    // before the results are compared.
    ASSERT_TRUE(eng.UpdateFuncs()) << eng.GetLastError().toStdString();
    ASSERT_NE(map->GetTrim(idx)->GetIL(), nullptr);
    EXPECT_TRUE(map->GetTrim(idx)->IsILFromLayers());
    EXPECT_GE(CZoTrimEng::FindDoubleLayer(*map->GetTrim(idx)), 1);
    const std::vector<double> trimmed = ML(Set());
    std::vector<double> rTrim(static_cast<size_t>(Bands())), dTrim(static_cast<size_t>(Bands())), il(static_cast<size_t>(Bands()));
    ASSERT_TRUE(eng.CalcRClf(QStringLiteral("C1"), rTrim.data(), Bands(), true));
    ASSERT_TRUE(eng.CalcIDlf(QStringLiteral("C1"), dTrim.data(), Bands()));
    ASSERT_TRUE(eng.calcShellAveragedIL(il.data(), Bands(), 0));
    for (int b = 0; b < Bands(); ++b) {
        const double f = model.GetFreq(b);
        SCOPED_TRACE(testing::Message() << "f=" << f);
        // Taking the stiffness of air over 20 mm between 7.8 and 2 kg/m^2, the resonance lies near
        // 340 Hz. Around it a trim can make things worse, so the lower bands are only checked for
        // finite values.
        if (f >= 1000.0) { // well above the mass-spring resonance
            EXPECT_LT(trimmed[size_t(b)], bare[size_t(b)]);
            EXPECT_LT(rTrim[size_t(b)], rBare[size_t(b)]);
            EXPECT_GT(dTrim[size_t(b)], dBare[size_t(b)]);
            EXPECT_GT(il[size_t(b)], 0.0);
            // An 80 % cover can never beat 7 dB on the face average.
            EXPECT_LT(il[size_t(b)], 10 * std::log10(1 / 0.2) + 1e-9);
        }
        EXPECT_TRUE(std::isfinite(trimmed[size_t(b)]) && std::isfinite(rTrim[size_t(b)]) && std::isfinite(dTrim[size_t(b)]));
    }
    // The face's share of the cavity DLF follows c S alpha / (4 w V).
    std::vector<double> pct(static_cast<size_t>(Bands())), alpha(static_cast<size_t>(Bands()));
    // The percentages go into the absorption call below, so they have to be computed first.
    ASSERT_TRUE(eng.calcModifiedTrimAreaPercent(pct.data(), Bands(), 0));
    EXPECT_DOUBLE_EQ(pct[0], 80.0);
    ASSERT_TRUE(eng.calcAbsorptionCoefficient(alpha.data(), pct.data(), Bands(), 0));
    for (int b = 0; b < Bands(); ++b) {
        const double w = kTwoPi * model.GetFreq(b);
        // The same form as the coupling relation with alpha in place of tau: area 1.2 and the
        // volume 2.0 of C1.
        EXPECT_NEAR(dTrim[size_t(b)], 343.0 * 1.2 * alpha[size_t(b)] / (4 * w * 2.0), 1e-15);
    }
    // A cavity the shell does not face has no share and no radiation.
    EXPECT_FALSE(eng.CalcIDlf(QStringLiteral("C9"), dTrim.data(), Bands()));
}

namespace {

/// Field-incidence transmission of two limp panels (m1 towards the sound) with an air gap of
/// depth d between them, air with loss factor eta on its bulk modulus: the double-wall chain
/// panel - gap - panel written out (Fahy & Gardonio, ch. 6), integrated by the midpoint rule on a
/// grid fine enough to resolve every gap resonance.
double DoubleLimpFieldTau(double m1, double d, double m2, double f, double eta, double maxAngleDeg)
{
    using cd = std::complex<double>;
    const cd j(0.0, 1.0);
    const double w = kTwoPi * f;
    // The loss factor makes the bulk modulus complex, K(1 + j eta), and the wavenumber goes with
    // one over its square root.
    const cd kg = w / kC0 / std::sqrt(cd(1.0, eta));
    const int steps = 400000;
    const double thMax = maxAngleDeg * kPi / 180.0;
    double num = 0.0, den = 0.0;
    for (int i = 0; i < steps; ++i) {
        // Angles are taken in the middle of each step, so neither end of the range is evaluated.
        const double th = (i + 0.5) * thMax / steps;
        // The wavenumber along the panels is the same in the outer air and in the gap; what
        // remains of kg is the part across the gap.
        const double kt = w / kC0 * std::sin(th);
        cd kz = std::sqrt(kg * kg - kt * kt);
        // Picks the wave that decays across the gap for time dependence exp(jwt). The matrix terms
        // are the same for either sign, since cos(kz d), Z sin(kz d) and sin(kz d) / Z do not
        // change when kz is negated.
        if (kz.imag() > 0.0)
            kz = -kz;
        const cd Z = kRho0 * w / kz;
        const cd A = std::cos(kz * d), B = std::sin(kz * d);
        const cd a1 = j * w * m1, a2 = j * w * m2;
        // Product of three transfer matrices: panel 1 with (1, a1; 0, 1), the gap with (A, jZB;
        // jB/Z, A) and panel 2 with (1, a2; 0, 1). With d = 0 the gap becomes the identity and t12
        // is a1 + a2, a single panel of the summed mass.
        const cd t11 = A + a1 * j * B / Z;
        const cd t12 = t11 * a2 + j * Z * B + a1 * A;
        const cd t21 = j * B / Z;
        const cd t22 = t21 * a2 + A;
        // Impedance of the outer air seen by a wave at angle th, used on both sides of the wall.
        const double Zc = kRho0 * kC0 / std::cos(th);
        const double tau = std::norm(2.0 / (t11 + t12 / Zc + Zc * t21 + t22));
        // Weight for a diffuse field: sin for the solid angle, cos for the area seen by the wave.
        // Dividing by the summed weights makes a tau that is equal at all angles come out
        // unchanged.
        const double weight = std::sin(th) * std::cos(th);
        num += tau * weight;
        den += weight;
    }
    return num / den;
}

// The single-panel counterpart of DoubleLimpFieldTau, on the same angle grid and with the same
// weights, so that the ratio of the two is an insertion loss.
double LimpFieldTau(double m, double f, double maxAngleDeg)
{
    const int steps = 400000;
    const double thMax = maxAngleDeg * kPi / 180.0;
    double num = 0.0, den = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double th = (i + 0.5) * thMax / steps;
        // Ratio of the panel's mass impedance to twice that of the air at this angle. At x = 1
        // half of the power passes, and for large x doubling the mass quarters the transmission.
        const double x = kTwoPi * f * m * std::cos(th) / (2.0 * kRho0 * kC0);
        const double weight = std::sin(th) * std::cos(th);
        num += weight / (1.0 + x * x);
        den += weight;
    }
    return num / den;
}

} // namespace

// A septum on an air gap: above c/2d the gap's standing waves open narrow angular windows of
// high transmission. The field-incidence IL must come out the same whatever the angle
// resolution, and equal to the finely integrated double-wall chain with the gap loss factor the
// database holds.
TEST_F(TrimFixture, AirGapTrimConvergesWhateverTheAngleResolution)
{
    auto* trim = new CZoTrim;
    trim->CopyTrimLayerList(Set()->GetBaseLayers());
    auto* gap = new CZoTrimLayer(CZoTrimLayer::gap);
    // For 25 mm and c = 343 m/s, c/2d is 6860 Hz at normal incidence. Of the frequencies tried
    // below, 2000 and 6300 Hz lie under it, 8000 and 10000 Hz above.
    gap->m_dThickness = 0.025;
    trim->AddLayer(gap);
    auto* septum = new CZoTrimLayer(CZoTrimLayer::septum);
    septum->m_dThickness = 0.001;
    septum->m_dDensity = 2000.0; // 2 kg/m^2, limp
    trim->AddLayer(septum);
    Set()->GetTrimMap(0)->AddTrim(trim);
    trim->SetAppliedArea(1.0);
    const double m0 = 7.8;
    // The gap's loss factor is the database's option (0.01 unless set).
    for (double eta : {kGapLossFactor, 0.05, 0.002}) {
        // The first pass leaves the database alone, so it also proves that the default equals
        // kGapLossFactor.
        if (eta != kGapLossFactor) {
            ASSERT_TRUE(db.SetGapLossFactor(eta));
        }
        for (double f : {2000.0, 6300.0, 8000.0, 10000.0}) {
            // Insertion loss is the transmission of the bare plate over that of the plate with
            // trim, in dB. The reference has no dependence on the engine's number of angle steps.
            const double reference = 10.0 * std::log10(LimpFieldTau(m0, f, 78.0)
                                                       / DoubleLimpFieldTau(2.0, 0.025, m0, f, eta, 78.0));
            for (int steps : {20, 50, 100, 400}) {
                SCOPED_TRACE(testing::Message() << "eta=" << eta << " f=" << f << " steps=" << steps);
                CZoTrimEng eng(&model, Set());
                // Must match the 78 degrees of the reference, because the insertion loss depends
                // on the range of angles averaged.
                eng.SetMaxFieldAngle(78.0);
                eng.SetFieldAngleResolution(steps);
                eng.SetTrimCalcMethod(1);
                EXPECT_NEAR(eng.TrimIL(*trim, f), reference, 0.05);
            }
        }
    }
}

// A trim without layers insulates nothing; ever thicker fibre insulates ever more.
TEST_F(TrimFixture, TrimILIsZeroWithoutLayersAndRisesWithFibreThickness)
{
    CZoTrimEng eng(&model, Set());
    auto bare = std::make_unique<CZoTrim>();
    // The plate alone is the reference that insertion loss is measured against, so a trim with
    // nothing on it must give 0 dB.
    bare->CopyTrimLayerList(Set()->GetBaseLayers());
    for (double f : {250.0, 1000.0, 4000.0})
        EXPECT_NEAR(eng.TrimIL(*bare, f), 0.0, 1e-9) << f;
    for (double f : {1000.0, 2000.0, 4000.0}) {
        // Starting from zero also demands that the thinnest fibre has a positive insertion loss.
        double previous = 0.0;
        for (double thickness : {0.01, 0.02, 0.04, 0.08}) {
            CZoTrim trim;
            trim.CopyTrimLayerList(Set()->GetBaseLayers());
            auto* fibre = new CZoTrimLayer(CZoTrimLayer::fibre);
            fibre->m_dThickness = thickness;
            fibre->m_dDensity = 50.0;
            fibre->m_dFlowRes = 14142.1;
            CZoTrimLayer::SetNewLayerProperties(*fibre);
            trim.AddLayer(fibre);
            const double il = eng.TrimIL(trim, f);
            EXPECT_GT(il, previous) << f << " Hz, " << thickness * 1000 << " mm";
            previous = il;
        }
    }
}

TEST_F(TrimFixture, ImpossibleInputsAreRefusedWithAMessage)
{
    // One way to spoil a set, with a label for the failure message. The lambdas capture nothing,
    // which is what lets them be stored as plain function pointers.
    struct Case {
        const char* what;
        void (*spoil)(CZoTrimMapSet&);
    };
    const Case cases[] = {
        {"negative trim layer thickness", [](CZoTrimMapSet& s) { s.GetTrimMap(0)->GetTrim(0)->GetLayer(0)->m_dThickness = -0.01; }},
        {"negative trim layer density", [](CZoTrimMapSet& s) { s.GetTrimMap(0)->GetTrim(0)->GetLayer(1)->m_dDensity = -5.0; }},
        {"negative plate density", [](CZoTrimMapSet& s) { s.GetBaseLayer()->m_dDensity = -7800.0; }},
        {"negative plate thickness", [](CZoTrimMapSet& s) { s.GetBaseLayer()->m_dThickness = -0.001; }},
        {"zero shell area", [](CZoTrimMapSet& s) { s.SetArea(0.0); }},
        {"plate without mass", [](CZoTrimMapSet& s) { s.GetBaseLayer()->m_dDensity = 0.0; }},
        {"porosity above 1", [](CZoTrimMapSet& s) { s.GetTrimMap(0)->GetTrim(0)->GetLayer(0)->m_dPorosity = 1.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZoTrimDatabase work;
        // Each case starts from a new copy of the database, so the damage of one case does not
        // reach the next.
        work = db;
        CZoTrimMapSet* set = work.GetTrimSet(0);
        // The trim has to be in place before the set is spoiled, as several cases reach into its
        // layer 0 or 1.
        set->GetTrimMap(0)->AddTrim(HeavyLayerTrim(*set));
        c.spoil(*set);
        CZoTrimEng eng(&model, set);
        eng.m_bQuiet = true;
        EXPECT_FALSE(eng.UpdateFuncs());
        EXPECT_FALSE(eng.GetLastError().isEmpty());
        // The value 7 marks the buffer: a refused calculation must leave it as it was.
        std::vector<double> out(static_cast<size_t>(Bands()), 7.0);
        EXPECT_FALSE(eng.CalcML(QStringLiteral("C1"), QStringLiteral("C2"), out.data(), Bands(), true));
        EXPECT_FALSE(eng.CalcRClf(QStringLiteral("C1"), out.data(), Bands(), true));
        for (double v : out)
            EXPECT_EQ(v, 7.0); // nothing written, no NaN
    }
    // A cavity without volume.
    model.GetCavity(QStringLiteral("C1"))->SetVolume(0.0);
    CZoTrimEng eng(&model, Set());
    eng.m_bQuiet = true;
    std::vector<double> out(static_cast<size_t>(Bands()));
    EXPECT_FALSE(eng.CalcML(QStringLiteral("C1"), QStringLiteral("C2"), out.data(), Bands(), true));
    EXPECT_TRUE(eng.GetLastError().contains(QStringLiteral("volume")));
}

TEST_F(TrimFixture, AppliedAreasNeverExceedTheFace)
{
    CZoTrimMap* map = Set()->GetTrimMap(0);
    const int a = map->AddTrim(new CZoTrim);
    const int b = map->AddTrim(new CZoTrim);
    EXPECT_TRUE(map->SetAppliedArea(a, 0.6));
    // 0.6 + 0.5 is 1.1 and exceeds the face. The refused call leaves the share at 0, as the next
    // line checks.
    EXPECT_FALSE(map->SetAppliedArea(b, 0.5));
    EXPECT_DOUBLE_EQ(map->GetTrim(b)->GetAppliedArea(), 0.0);
    // Exactly 1.0 in total is still allowed.
    EXPECT_TRUE(map->SetAppliedArea(b, 0.4));
    EXPECT_DOUBLE_EQ(map->GetTotalTrimArea(), 1.0);
    EXPECT_FALSE(map->SetAppliedArea(b, -0.1));
    // There is no trim with index 7.
    EXPECT_FALSE(map->SetAppliedArea(7, 0.1));
    // The second argument is a share of the face too. With 0.6 + 0.4 nothing is left for it; once
    // the second trim is cut to 0.3, the 0.1 fits.
    EXPECT_FALSE(map->SetSpace(0.01, 0.1));
    EXPECT_TRUE(map->SetAppliedArea(b, 0.3));
    EXPECT_TRUE(map->SetSpace(0.01, 0.1));
    // The space counts in this check: 0.6 + 0.35 + 0.1 = 1.05.
    EXPECT_FALSE(map->SetAppliedArea(b, 0.35));

    // Assignment takes the make-up, not the share.
    CZoTrim* first = map->GetTrim(a);
    first->AddLayer(new CZoTrimLayer(CZoTrimLayer::foam));
    *map->GetTrim(b) = *first;
    EXPECT_DOUBLE_EQ(map->GetTrim(b)->GetAppliedArea(), 0.3);
    EXPECT_EQ(map->GetTrim(b)->GetLayerCount(), 1);
    // After the assignment both trims have the same make-up, so they merge into one whose share is
    // the sum, 0.6 + 0.3.
    EXPECT_EQ(map->JoinSameTrimAreas(), 1);
    EXPECT_EQ(map->GetTrimCount(), 1);
    EXPECT_NEAR(map->GetTrim(0)->GetAppliedArea(), 0.9, 1e-12);
}

TEST_F(TrimFixture, AfrLimitAdjustsShares)
{
    CZoTrimAFRLimit limit;
    // No database means nothing was adjusted.
    EXPECT_EQ(limit.AdjustAll(nullptr), 0);
    CZoTrimMap* map = Set()->GetTrimMap(0);
    CZoTrim* thick = HeavyLayerTrim(*Set()); // 21 mm
    // Set on the trim itself, which does not know the other trims of the map and so does not check
    // the total.
    thick->SetAppliedArea(0.7);
    map->AddTrim(thick);
    auto* thin = new CZoTrim;
    thin->SetAppliedArea(0.6); // written past the map's check: 1.3 in total
    map->AddTrim(thin);
    ASSERT_EQ(limit.AdjustAll(&db), 1);
    EXPECT_NEAR(map->GetTotalTrimArea(), 1.0, 1e-12);
    // Both shares are scaled by 1/1.3, to about 0.538 and 0.462, which keeps their ratio.
    EXPECT_NEAR(map->GetTrim(0)->GetAppliedArea() / map->GetTrim(1)->GetAppliedArea(), 0.7 / 0.6, 1e-12);
    // The flag (set by an import into the base model) bounds porous thicknesses, not shares:
    // the thick trim covering the whole face, as a flat sample covers its rig, stays whole.
    map->GetTrim(0)->SetAppliedArea(1.0);
    map->GetTrim(1)->SetAppliedArea(0.0);
    db.SetAFRLimitFlag(true);
    ASSERT_EQ(limit.AdjustAll(&db), 1);
    EXPECT_DOUBLE_EQ(map->GetTrim(0)->GetAppliedArea(), 1.0);
    // A share that is not a number fails and changes nothing.
    map->GetTrim(1)->SetAppliedArea(NAN);
    const double before = map->GetTrim(0)->GetAppliedArea();
    EXPECT_EQ(limit.AdjustAll(&db), 0);
    EXPECT_EQ(map->GetTrim(0)->GetAppliedArea(), before);
}

TEST_F(TrimFixture, SetAssignmentKeepsFaceCavitiesAndOptionsCopy)
{
    CZoTrimMapSet other(QStringLiteral("S2"));
    other.GetTrimMap(0)->SetCavity(QStringLiteral("X"));
    other.GetTrimMap(1)->SetCavity(QStringLiteral("Y"));
    Set()->GetTrimMap(0)->AddTrim(HeavyLayerTrim(*Set()));
    other = *Set();
    // Assignment copies trims and base layers, but the target stays the same shell: its name and
    // its two cavities are kept.
    EXPECT_EQ(other.GetName(), QStringLiteral("S2"));
    EXPECT_EQ(other.GetCavity(0), QStringLiteral("X"));
    EXPECT_EQ(other.GetCavity(1), QStringLiteral("Y"));
    EXPECT_EQ(other.GetTrimMap(0)->GetTrimCount(), 1);
    EXPECT_EQ(other.GetBaseLayerCount(), 1);

    db.setDefaultPlateLossFactorMass();
    EXPECT_DOUBLE_EQ(Set()->GetBaseLayer()->m_dEta, CZoTrimDatabase::ETA_P);
    EXPECT_EQ(Set()->IsModified(0), 1);
    // Clears the flags so that the next check sees only what the plate edit sets.
    db.ResetModifiedFlag(0);
    EXPECT_EQ(Set()->IsModified(0), 0);
    EXPECT_EQ(Set()->IsModified(1), 0);
    ASSERT_TRUE(Set()->SetBasePlateProps(model));
    EXPECT_EQ(Set()->IsModified(0), 1); // a plate edit must reach the next solve
}

namespace {

// Gives the database many values that differ from a new one, so that a field lost in copying or
// archiving shows in the comparison. The archive tests depend on several of them, such as the
// calculation factor, the gap loss factor and part 12.
void FillEverything(CZoTrimDatabase& db, const CModelData& model)
{
    db.SetMaxFieldAngle(70.0);
    db.SetFieldAngleRes(50);
    db.SetTrimCalcMethod(0);
    db.DoILUnpeak(true);
    db.DoTDist(true);
    db.SetAutoUnpeak(true);
    db.EnableModifiedStiffness(true);
    db.SetInitCavityIDlf(0.002);
    db.SetAFRLimitFlag(true);
    db.SetCalcFactor(0.8);
    // An unusual number on purpose: the schema test searches the stored bytes for 0.8 followed by
    // this value and needs exactly one hit.
    db.SetGapLossFactor(0.0371);
    CZoTrimMapSet* set = db.GetTrimSet(0);
    auto* damping = new CZoTrimLayer(CZoTrimLayer::plate);
    // The first line, 12, is the part number that ties this layer to the part added at the end of
    // this function.
    damping->SetName(QStringLiteral("12\nDamping sheet\n7\nBitumen\n\n"));
    damping->m_dThickness = 0.002;
    damping->m_dDensity = 1600.0;
    damping->m_dE = 1e9;
    damping->m_dEta = 0.3;
    damping->SetEtaDependsOnFreq(true);
    // The count comes first, since the four lines after it write to entries 0 and 1.
    damping->SetEtaFreqCount(2);
    damping->EtaFreq(0) = 100.0;
    damping->Etaf(0) = 0.2;
    damping->EtaFreq(1) = 1000.0;
    damping->Etaf(1) = 0.4;
    // Added before the trim is made, so that the trim's copy of the base layers has both plate and
    // damping sheet.
    set->AddBaseLayer(damping);
    auto* trim = new CZoTrim;
    trim->CopyTrimLayerList(set->GetBaseLayers());
    auto* foam = new CZoTrimLayer(CZoTrimLayer::foam);
    foam->m_dThickness = 0.015;
    foam->m_dFlowRes = 12000.0;
    foam->m_dVCL = 1e-4;
    foam->m_dTCL = 3e-4;
    CZoTrimLayer::SetNewLayerProperties(*foam);
    trim->AddLayer(foam);
    trim->CreateFuncs(model);
    const int idx = set->GetTrimMap(1)->AddTrim(trim);
    set->GetTrimMap(1)->SetAppliedArea(idx, 0.5);
    auto* gap = new CZoTrimGap;
    gap->SetName(QStringLiteral("G1"));
    gap->SetLength(0.3);
    gap->CreateWidthFunc(model.GetOctaveManager(), 0.004);
    gap->SetBaseArea(1.2);
    set->GetTrimMap(1)->AddTrimGap(gap);
    set->GetTrimMap(1)->SetSpace(0.005, 0.1);
    auto ep = std::make_unique<CZoFunc>(QStringLiteral("Ep"), 3);
    ep->DataIndex(0) = 100;
    ep->DataValue(0) = 0.01;
    // The set copies the function, and the original is freed with the smart pointer.
    set->CopyEp(ep.get());
    auto* slit = new CZoSlitLeak;
    slit->SetParams(0.002, 0.001, 0.4, 10.0);
    slit->SetName(QStringLiteral("door seal"));
    slit->CreateWidthFunc(model.GetOctaveManager());
    // The round-trip test reads this very value back through the leak's name.
    slit->CreateIL(model.GetOctaveManager())->DataValue(2, 1) = 3.5;
    set->AddLeak(slit);
    auto* hole = new CZoCircLeak;
    hole->SetParams(0.001, 0.005, 0.0);
    hole->CreateTL(model.GetOctaveManager());
    set->AddLeak(hole);
    set->GetGrid().SetUnitArea(0.01);
    set->GetGrid().AddPoint({0.1, 0.2, 0.3});
    set->SetLockNum(3);
    set->SetExcludeTrimArea(0.05);
    auto* sm = new CZoSheetMetal;
    sm->SetPartNo(4);
    sm->SetPartName(QStringLiteral("Floor"));
    sm->SetPlateList({QStringLiteral("S1")});
    sm->SetSufaceCavityList({QStringLiteral("C1")});
    db.AddSheetMetal(sm);
    const int p = db.GetTrimPartsList().AddPart(12, QStringLiteral("Damping sheet"));
    db.GetTrimPartsList().GetTrimPart(p)->AddMaterial(QStringLiteral("Bitumen"));
    // Any lock number other than 0 locks the part, and with it the damping layer above.
    db.GetTrimPartsList().GetTrimPart(p)->SetLockNum(9);
}

QByteArray Store(const CObject& obj)
{
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    ar.WriteObject(&obj);
    return bytes;
}

std::unique_ptr<CZoTrimDatabase> Load(const QByteArray& bytes)
{
    // The archive takes a pointer to a writable array, so it gets a copy and the caller's bytes
    // stay unchanged.
    QByteArray copy = bytes;
    CArchive ar(CArchive::load, &copy);
    std::unique_ptr<CZoTrimDatabase> db(ar.ReadObjectAs<CZoTrimDatabase>(CClassAllowList{RUNTIME_CLASS(CZoTrimDatabase)}));
    // Bytes left over mean that reading and writing disagree on the format, and this is reported
    // like any damaged archive.
    if (ar.Remaining() != 0)
        throw CArchiveException(std::string("trailing bytes"));
    return db;
}

} // namespace

TEST_F(TrimFixture, ArchiveRoundTripDuplicateAndAssignmentAreEqual)
{
    FillEverything(db, model);
    const QByteArray bytes = Store(db);
    std::unique_ptr<CZoTrimDatabase> back = Load(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*back == db);
    EXPECT_EQ(back->GetName(), db.GetName());
    // Storing the loaded database again must give the same bytes, which also catches differences
    // that operator== does not look at.
    EXPECT_EQ(Store(*back), bytes);
    // The layer comes from the loaded database and the parts list from the original one. The lock
    // is still found because the link is the number in the layer's text, not a pointer.
    EXPECT_TRUE(db.GetTrimPartsList().IsLockedLayer(*back->GetTrimSet(0)->GetBaseLayer(1)));
    EXPECT_EQ(back->GetTrimSet(0)->GetLeak(QStringLiteral("door seal"))->GetIL()->DataValue(2, 1), 3.5);

    std::unique_ptr<CMElement> dup(db.Duplicate(nullptr));
    auto* dupDb = DynamicDowncast<CZoTrimDatabase>(dup.get());
    ASSERT_NE(dupDb, nullptr);
    EXPECT_TRUE(*dupDb == db);

    CZoTrimDatabase assigned;
    assigned = db;
    EXPECT_TRUE(assigned == db);
    // A change shows.
    assigned.GetTrimSet(0)->GetTrimMap(1)->GetTrim(0)->GetLayer(0)->m_dThickness = 0.02;
    EXPECT_FALSE(assigned == db);
}

// The gap loss factor is an option of the database: kept by copies and archives, refused out of
// 0..1, and a database stored before it existed (schema 1) reads with the value it was computed
// with.
TEST_F(TrimFixture, GapLossFactorIsAStoredOptionAndOldFilesGetTheOldDefault)
{
    EXPECT_EQ(db.GetGapLossFactor(), 0.01);
    // NaN is tried as well, because a plain test for being below 0 or above 1 would let it
    // through.
    for (double bad : {-0.01, 1.5, std::nan("")})
        EXPECT_FALSE(db.SetGapLossFactor(bad)) << bad;
    EXPECT_EQ(db.GetGapLossFactor(), 0.01);
    FillEverything(db, model);
    CZoTrimDatabase copy;
    copy = db;
    EXPECT_EQ(copy.GetGapLossFactor(), 0.0371);
    EXPECT_FALSE(copy.SetGapLossFactor(2.0));
    // The lower end of the range, 0, is a valid value.
    ASSERT_TRUE(copy.SetGapLossFactor(0.0));
    EXPECT_FALSE(copy == db);

    // The same database as schema 1 wrote it: schema 1 before the band table, no gap loss
    // factor after the calculation factor.
    const QByteArray bytes = Store(db);
    // Writes a fragment with a real archive, so the bytes searched for have the same encoding as
    // in the stored database.
    auto piece = [](auto write) {
        QByteArray b;
        CArchive ar(CArchive::store, &b);
        write(ar);
        return b;
    };
    // Serialize may change its object, so it runs on a copy of the bands.
    const QByteArray bands = piece([&](CArchive& ar) { COctaveManager(db.GetBands()).Serialize(ar); });
    // The schema number alone is too short to search for; with the band table behind it the match
    // is unique.
    const QByteArray head2 = piece([](CArchive& ar) { ar.WriteSchema(2); }) + bands;
    const QByteArray head1 = piece([](CArchive& ar) { ar.WriteSchema(1); }) + bands;
    const QByteArray tail2 = piece([](CArchive& ar) { ar << 0.8 << 0.0371; });
    const QByteArray tail1 = piece([](CArchive& ar) { ar << 0.8; });
    // Exactly one hit each, otherwise the replacements below could alter some other part of the
    // archive.
    ASSERT_EQ(bytes.count(head2), 1);
    ASSERT_EQ(bytes.count(tail2), 1);
    QByteArray old = bytes;
    old.replace(head2, head1);
    old.replace(tail2, tail1);
    std::unique_ptr<CZoTrimDatabase> back = Load(old);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetGapLossFactor(), 0.01);
    // With the factor put back, everything else must be equal, so the older layout lost nothing
    // but this option.
    back->SetGapLossFactor(0.0371);
    EXPECT_TRUE(*back == db);

    // A stored value out of range marks a damaged file.
    QByteArray bad = bytes;
    bad.replace(tail2, piece([](CArchive& ar) { ar << 0.8 << -0.5; }));
    EXPECT_THROW(Load(bad), CArchiveException);
}

TEST_F(TrimFixture, DamagedArchiveFailsCleanly)
{
    FillEverything(db, model);
    const QByteArray bytes = Store(db);
    // Tries each proper prefix, the empty one included. All of them must end in an archive
    // exception and not in a partly filled database.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Load(bytes.left(cut)), CArchiveException);
    }
    int refused = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        QByteArray bad = bytes;
        // XOR with a nonzero value changes the byte for certain, whatever it was.
        bad[i] = char(bad[i] ^ 0x5A);
        try {
            std::unique_ptr<CZoTrimDatabase> loaded = Load(bad);
            // A flip that still reads must give a usable database.
            if (loaded) {
                // The engine and the editing code reach both maps of a set by index, so a set that
                // was read must have the two of them.
                for (int s = 0; s < loaded->GetTrimSetCount(); ++s) {
                    ASSERT_NE(loaded->GetTrimSet(s)->GetTrimMap(0), nullptr);
                    ASSERT_NE(loaded->GetTrimSet(s)->GetTrimMap(1), nullptr);
                }
            }
        } catch (const CArchiveException&) {
            // Only archive exceptions are expected; another type would leave the loop and fail the
            // test.
            ++refused;
        }
    }
    // Some flips hit plain numbers or text and still load, so the test asks for at least one
    // refusal and not for one per byte.
    EXPECT_GT(refused, 0);
}
