// The two-room TL calculator: the TL of a bare panel against the field-incidence mass law, the
// derivation of a band's TL and its guards, the whole-panel combination, the caching of cavity
// TLs, trim-set TLs, and the model-based twin against the template on the template's own layout.
#include "CalculatorTestSupport.h"

#include "modify/CTLCalc.h"
#include "modify/ModifyStringIds.h"

#include "model/CHSEAModelData.h"
#include "model/RevoStringIds.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QFile>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace ModifyTest;

namespace {

// The calculator's marker for a band without a TL. The tests compare it with exact equality
// because it is passed through as is, and it also serves as an input to CombineTL.
constexpr double kNo = CTLCalc::kNoValue;

/// Field-incidence mass law of a limp panel (incidence up to 78 degrees), integrated here.
double FieldMassLawTL(double m, double f)
{
    // The upper limit is in radians because the midpoints below feed sin and cos directly.
    const double thMax = 78.0 * kPi / 180.0;
    // Midpoint rule: the step width is left out of both sums because it cancels in num / den.
    // Changing the step count therefore alters only the accuracy.
    const int steps = 20000;
    double num = 0.0, den = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double th = (i + 0.5) * thMax / steps;
        // Mass reactance over twice the air's impedance, 2 pi f m cos(th) / (2 rho c). For m =
        // 7.85 and f = 1000 Hz at normal incidence this is 49323 / 830, about 59.4, so that angle
        // alone would give about 35.5 dB.
        const double x = kTwoPi * f * m * std::cos(th) / (2.0 * 1.21 * 343.0);
        // Diffuse-field weight: sin(th) for the solid angle at that incidence and cos(th) for the
        // panel area seen from it. den sums the same weight, so the ratio is a mean transmission
        // between 0 and 1.
        const double w = std::sin(th) * std::cos(th);
        num += w / (1.0 + x * x);
        den += w;
    }
    // The minus sign turns a transmission below 1 into a positive insulation in dB.
    return -10.0 * std::log10(num / den);
}

// Holds one imported wall model per test. The raw data pointer reaches into the project, so
// loading again makes it and anything taken from the earlier model stale. Members are destroyed in
// reverse order, which lets the project go before the directory and the context.
struct TLFixture : testing::Test {
    CTestRevoContext context;
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> project;
    CASEAModelData* data = nullptr;

    // The ASSERT inside ends only this helper and not the calling test, so after a failed import
    // the test would go on without a usable data pointer.
    void Load(const QByteArray& text)
    {
        project = ImportProject(WriteModel(dir, QStringLiteral("wall.ntf"), text));
        ASSERT_TRUE(project);
        data = project->GetASEAData(false);
    }
    // Needs a successful Load first. Indices come from the model's own band manager, so they fit
    // the curves computed for that model.
    int Band(double f) const { return data->GetOctaveManager().GetIndex(f); }
};

} // namespace

// Uses the limp-panel law as the reference well below coincidence, where bending stiffness hardly
// matters, and then requires a clear drop at coincidence, which a limp law cannot show.
TEST_F(TLFixture, BarePanelFollowsTheFieldMassLawAndDipsAtCoincidence)
{
    Load(WallModel());
    CTLCalc calc(data);
    CZoFunc* tl = calc.CalcPlateTLByTemplate(QStringLiteral("W-F"), QStringLiteral("R2-"), 1);
    ASSERT_TRUE(tl);
    // Mass per area of the 1 mm sheet.
    const double m = kSteelRho * 0.001;
    // For steel with E = 2.1e11 and 7850 kg/m^3 a 1 mm sheet has its coincidence near 12 kHz,
    // which lets the comparison below run up to about 4 kHz.
    const double fc = CoincidenceFrequency(m, BendingStiffness(kSteelE, 0.001));
    for (int b = Band(200.0); data->GetFreq(b) <= fc / 3.0; ++b)
        EXPECT_NEAR(tl->DataValue(b), FieldMassLawTL(m, data->GetFreq(b)), 1.5) << data->GetFreq(b) << " Hz";
    // The same limp law is now an upper bound: a calculation that left out the stiffness would
    // stay on it and fail the 5 dB margin.
    const int c = Band(fc);
    EXPECT_LT(tl->DataValue(c), FieldMassLawTL(m, data->GetFreq(c)) - 5.0);
}

// Pins the arithmetic without any model. The expected values rest on 10 log10(S (e1 - e2) / (A2
// e2)) and, where a leak lies beside the plate, on a correction that refers each part to the
// common area Sp + Sl.
TEST(TLDerivation, BandValuesAndTheirGuards)
{
    // The kinds are the ones used throughout these tests: 0 for the whole panel, 1 for the plate
    // and 2 for the leaks. An expected value of kNo marks a case that must be refused.
    struct Case { const char* what; int kind; double e1, e2, A2, S, Sp, Sl, expected; };
    // 10 * 0.99 / 0.05 = 198, so about 22.97 dB.
    const double tl0 = 10.0 * std::log10(10.0 * (1.0 - 0.01) / (5.0 * 0.01));
    // With Sp = 2 and Sl = 0.5 the plate gains 10 log10(2.5 / 2), about 0.97 dB, and reaches
    // 23.94. The leak gives 10 log10(9.9) + 10 log10(5), about 16.95 dB. The last four rows would
    // need the logarithm of zero or of a negative number, or a division by zero, so they expect
    // kNo.
    const Case cases[] = {
        {"plate, no leaks", 1, 1.0, 0.01, 5.0, 10.0, 2.0, 0.0, tl0},
        {"whole panel as the plate", 0, 1.0, 0.01, 5.0, 10.0, 2.0, 0.0, tl0},
        {"plate beside a leak: its share of the area", 1, 1.0, 0.01, 5.0, 10.0, 2.0, 0.5,
         tl0 + 10.0 * std::log10(2.5 / 2.0)},
        {"leak only", 2, 1.0, 0.01, 5.0, 10.0, 2.0, 0.5,
         10.0 * std::log10(0.5 * 0.99 / (5.0 * 0.01)) + 10.0 * std::log10(2.5 / 0.5)},
        {"receiving room as loud as the source", 1, 1.0, 1.0, 5.0, 10.0, 2.0, 0.0, kNo},
        {"receiving room louder", 1, 1.0, 2.0, 5.0, 10.0, 2.0, 0.0, kNo},
        {"no absorption in the receiving room", 1, 1.0, 0.01, 0.0, 10.0, 2.0, 0.0, kNo},
        {"leak without area", 2, 1.0, 0.01, 5.0, 10.0, 2.0, 0.0, kNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double tl = CTLCalc::DeriveTL(c.kind, c.e1, c.e2, c.A2, c.S, c.Sp, c.Sl);
        // A refused case must return the marker itself, so it is compared exactly; a tolerance is
        // meant only for computed values.
        if (c.expected == kNo)
            EXPECT_EQ(tl, kNo);
        else
            EXPECT_NEAR(tl, c.expected, 1e-9);
    }
    // Transmissions add, not decibels: 20 and 20 give 16.99, while 30 and 40 give 29.59. A part
    // without a value drops out and leaves the other unchanged, and two missing parts stay
    // missing.
    struct Pair { double a, b, whole; };
    const Pair pairs[] = {{kNo, kNo, kNo}, {20.0, kNo, 20.0}, {kNo, 35.0, 35.0},
                          {20.0, 20.0, 20.0 - 10.0 * std::log10(2.0)}, {30.0, 40.0, -10.0 * std::log10(1e-3 + 1e-4)}};
    for (const Pair& p : pairs)
        EXPECT_NEAR(CTLCalc::CombineTL(p.a, p.b), p.whole, 1e-9) << p.a << " " << p.b;
}

// Compares function addresses and template load counts, which together show that a result was kept
// and not merely computed again to the same numbers.
TEST_F(TLFixture, CavityTLIsKeptAndServedWithoutTheTemplate)
{
    Load(WallModel());
    // Declared outside the block because the pointer is used after the first calculator is gone.
    // The function must therefore belong to something that lives longer than the calculator.
    CZoVecFunc* first = nullptr;
    {
        CTLCalc calc(data);
        first = calc.GetCavityTL(QStringLiteral("R2-"), 1);
        ASSERT_TRUE(first);
        EXPECT_EQ(calc.GetTemplateLoadCount(), 1);
        // Column 0 is read in the checks below, so a missing column has to stop the test here.
        ASSERT_EQ(first->GetSubsystemCount(), 1);
        EXPECT_EQ(first->GetSubsystem(0), QStringLiteral("W-F"));
        const int b = Band(1000.0);
        EXPECT_NEAR(first->DataValue(b, 0), FieldMassLawTL(kSteelRho * 0.001, 1000.0), 1.5);
        // A wall without leaks: the leak-only TL has no value, the whole panel is the plate.
        CZoVecFunc* leaks = calc.GetCavityTL(QStringLiteral("R2-"), 2);
        ASSERT_TRUE(leaks);
        for (int band = 0; band < leaks->GetDataCount(); ++band)
            EXPECT_EQ(leaks->DataValue(band, 0), kNo);
        // With no leak value to combine, the whole panel must equal the plate to double precision,
        // not just within an acoustic tolerance.
        CZoVecFunc* whole = calc.GetCavityTL(QStringLiteral("R2-"), 0);
        ASSERT_TRUE(whole);
        for (int band = 0; band < whole->GetDataCount(); ++band)
            EXPECT_DOUBLE_EQ(whole->DataValue(band, 0), first->DataValue(band, 0));
        // Three kinds of TL were asked for, yet the template was loaded only once for this
        // calculator.
        EXPECT_EQ(calc.GetTemplateLoadCount(), 1);
    }
    CTLCalc again(data);
    // The new calculator must hand back the very same object without loading a template of its
    // own.
    EXPECT_EQ(again.GetCavityTL(QStringLiteral("R2-"), 1), first);
    EXPECT_EQ(again.GetTemplateLoadCount(), 0);
    // A cavity without a cavity function gets nothing.
    EXPECT_EQ(again.GetCavityTL(QStringLiteral("Nowhere-"), 1), nullptr);
}

TEST_F(TLFixture, TrimSetTLsOfTheSetAndItsMaps)
{
    // The trim is 20 mm of felt under a 2 mm steel cover on the R2 side only, which leaves the R1
    // face bare for comparison.
    Load(WallModel("TREATMENTS\n"
                   "LAYERED \"Felt 20\" fluid=\"Air\"\n"
                   "TRIMLAYER \"Felt 20\" thickness=0.02 material=\"Felt\"\n"
                   "TRIMLAYER \"Felt 20\" thickness=0.002 material=\"Steel\"\n",
                   "FACE 1 shell=\"W\" pos=\"R1\" neg=\"R2\" trimneg=\"Felt 20\" coverneg=1\n"));
    CZoTrimMapSet* set = data->GetTrimDatabase()->GetTrimSet(QStringLiteral("W"));
    ASSERT_TRUE(set);
    const int trimmed = set->GetFace(QStringLiteral("R2"));
    // The index is used to fetch the map next, so a face that was not found must stop the test.
    ASSERT_GE(trimmed, 0);
    // Without an attached trim the comparison further down would set one bare face against
    // another.
    ASSERT_GT(set->GetTrimMap(trimmed)->GetTrimCount(), 0);
    CTLCalc calc(data);
    ASSERT_TRUE(calc.CalcTrimSetTL(set, 1));
    const auto* setTL = DynamicDowncast<CZoFunc>(set->GetTL());
    const auto* withTrim = DynamicDowncast<CZoFunc>(set->GetTrimMap(trimmed)->GetTL());
    // A set has two faces, numbered 0 and 1, so the exclusive or picks the opposite one.
    const auto* bare = DynamicDowncast<CZoFunc>(set->GetTrimMap(trimmed ^ 1)->GetTL());
    ASSERT_TRUE(setTL && withTrim && bare);
    const double m = kSteelRho * 0.001;
    for (double f : {250.0, 1000.0, 4000.0}) {
        const int b = Band(f);
        SCOPED_TRACE(testing::Message() << f << " Hz");
        // The set without its trims is the bare wall; the untrimmed face adds nothing; the mass-
        // spring trim adds insulation above its resonance.
        EXPECT_NEAR(setTL->DataValue(b), FieldMassLawTL(m, f), 1.5);
        // Much tighter than the mass-law check, because both curves come from the same calculation
        // and differ only by an untrimmed face.
        EXPECT_NEAR(bare->DataValue(b), setTL->DataValue(b), 0.01);
        // With air as the spring, the 7.85 kg/m^2 wall and the 15.7 kg/m^2 cover resonate near 190
        // Hz. The 250 Hz band is too close to that for a gain to be demanded.
        if (f > 500.0) {
            EXPECT_GT(withTrim->DataValue(b), setTL->DataValue(b) + 3.0);
        }
    }
    // Computing again replaces the functions rather than adding more.
    ASSERT_TRUE(calc.CalcTrimSetTL(set, 1));
    CMElementList tls;
    // Two calculations have been made, so a second function here would mean the first one was not
    // replaced.
    EXPECT_EQ(set->Find(ElementType::ClfFunc, tls, false), 1);
}

// A set's TLs computed once are given again for an equal set (another calculator, as the next
// update of a copied model makes), never for a set an edit changed: after each edit below the
// set's TLs are those a calculator solving the template for it gives.
TEST_F(TLFixture, AKnownTrimSetTLIsGivenForAnEqualSetOnly)
{
    const QByteArray treatments = "TREATMENTS\n"
                                  "LAYERED \"Felt 20\" fluid=\"Air\"\n"
                                  "TRIMLAYER \"Felt 20\" thickness=0.02 material=\"Felt\"\n"
                                  "TRIMLAYER \"Felt 20\" thickness=0.002 material=\"Steel\"\n";
    const QByteArray face = "FACE 1 shell=\"W\" pos=\"R1\" neg=\"R2\" trimneg=\"Felt 20\" coverneg=1\n";
    // One change to a loaded set. The callback gets the index of the trimmed face because the trim
    // edits have to reach the trim there.
    struct Edit {
        const char* what;
        std::function<void(CZoTrimMapSet&, int trimmed)> apply;
    };
    const Edit edits[] = {
        {"trim coverage halved", [](CZoTrimMapSet& s, int t) { s.GetTrimMap(t)->GetTrim(0)->SetAppliedArea(0.5); }},
        {"trim IL raised 3 dB",
         [](CZoTrimMapSet& s, int t) {
             // The IL values are changed in place while the function object stays the same, so a
             // lookup that compared only pointers would wrongly find the old result.
             CZoFunc* il = s.GetTrimMap(t)->GetTrim(0)->GetIL();
             for (int b = 0; b < il->GetDataCount(); ++b)
                 il->DataValue(b) += 3.0;
         }},
        {"plate twice as thick", [](CZoTrimMapSet& s, int) { s.GetBaseLayer(0)->m_dThickness *= 2.0; }},
    };
    // Puts the three curves in a fixed order, the set first and then faces 0 and 1. The solved
    // array below must keep this order, since both are indexed by the same i.
    auto values = [](const ITLCalc::TrimSetTLs& tls) {
        return std::vector<std::vector<double>>{tls.set, tls.maps[0], tls.maps[1]};
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Every edit starts from a fresh import, so the changes do not pile up.
        Load(WallModel(treatments, face));
        CZoTrimMapSet* set = data->GetTrimDatabase()->GetTrimSet(QStringLiteral("W"));
        ASSERT_TRUE(set);
        const int trimmed = set->GetFace(QStringLiteral("R2"));
        ASSERT_GE(trimmed, 0);
        ITLCalc::TrimSetTLs original, known, edited;
        {
            // The block ends this calculator before the lookup, so the result found below cannot
            // have been stored in it.
            CTLCalc calc(data);
            ASSERT_TRUE(calc.ComputeTrimSetTL(set, 1, original));
        }
        CTLCalc calc(data);
        // This calculator has computed nothing itself, so a hit shows that results are shared
        // between calculators.
        ASSERT_TRUE(calc.FindTrimSetTL(set, 1, known));
        // Exact equality is intended: the stored numbers are given back, not solved afresh.
        EXPECT_EQ(values(known), values(original));
        EXPECT_FALSE(calc.FindTrimSetTL(set, 2, known)) << "another kind of TL";

        edit.apply(*set, trimmed);
        // The set is the same object as before, only its content differs, so the lookup has to go
        // by content.
        EXPECT_FALSE(calc.FindTrimSetTL(set, 1, known));
        ASSERT_TRUE(calc.ComputeTrimSetTL(set, 1, edited));
        // Makes sure the edit matters to the result. If it did not, handing out an old TL would go
        // unnoticed.
        EXPECT_NE(values(edited), values(original));
        // ComputeTrimSetTL fills a plain structure, while CalcTrimSetTL puts functions on the set
        // and its maps. The comparison below ties the two routes together band by band.
        CTLCalc solving(data);
        ASSERT_TRUE(solving.CalcTrimSetTL(set, 1));
        const CMElement* solved[] = {set->GetTL(), set->GetTrimMap(0)->GetTL(), set->GetTrimMap(1)->GetTL()};
        for (int i = 0; i < 3; ++i) {
            const auto* f = DynamicDowncast<CZoFunc>(solved[i]);
            ASSERT_TRUE(f);
            // The curves are indexed together below, so their lengths have to agree first.
            ASSERT_EQ(size_t(f->GetDataCount()), values(edited)[size_t(i)].size());
            for (int b = 0; b < f->GetDataCount(); ++b)
                EXPECT_EQ(values(edited)[size_t(i)][size_t(b)], f->DataValue(b)) << "TL " << i << " band " << b;
        }
    }
}

TEST_F(TLFixture, MissingTemplateIsReportedAndNothingIsComputed)
{
    Load(WallModel());
    // The path is static and applies to calculators made later too. The test puts it back before
    // its first ASSERT on the messages, because an early return would otherwise leave the bad path
    // to other tests.
    CTLCalc::SetTemplatePath(dir.filePath(QStringLiteral("no-template.xml")));
    CTLCalc calc(data);
    EXPECT_FALSE(calc.InitTemplate());
    EXPECT_EQ(calc.CalcPlateTLByTemplate(QStringLiteral("W-F"), QStringLiteral("R2-"), 1), nullptr);
    EXPECT_EQ(calc.GetCavityTL(QStringLiteral("R2-"), 1), nullptr);
    CTLCalc::SetTemplatePath(QString());
    // InitTemplate and two calculations failed on this calculator, yet the user is told once.
    ASSERT_EQ(context.ui.messages.size(), 1); // once per calculator
    EXPECT_TRUE(context.ui.messages[0].startsWith(RevoStringText(RevoStr::MsgModelFileUnreadable)));
    // A template without the test panel cannot be used either.
    const QString wrong = WriteModel(dir, QStringLiteral("wrong.ntf"), WallModel());
    CTLCalc::SetTemplatePath(wrong);
    // A second calculator is needed because the first has already reported its failure. Its own
    // message brings the total to two.
    CTLCalc other(data);
    EXPECT_FALSE(other.InitTemplate());
    CTLCalc::SetTemplatePath(QString());
    ASSERT_EQ(context.ui.messages.size(), 2);
    // The message has to name the panel that was looked for in the template.
    EXPECT_TRUE(context.ui.messages[1].contains(QStringLiteral("P3")));
}

TEST_F(TLFixture, TemplateValuesNoRoomOrPanelCanHaveAreRefusedWithTheirLine)
{
    Load(WallModel());
    // The broken templates are made from the built-in one, so each differs from a working file in
    // a single value.
    QFile resource(QStringLiteral(":/revo/modify/TL_JISA1416.xml"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray good = resource.readAll();
    // The values parse as numbers but cannot be used: a density of 1e308 overflows as soon as it
    // is multiplied by the speed of sound, and the other two give an absurd thickness and a room
    // without surface.
    const struct {
        const char* from;
        const char* to;
        const char* field;
    } cases[] = {
        {"name=\"Air\" density=\"1.21\"", "name=\"Air\" density=\"1e308\"", "density"},
        {"thickness=\"0.001\"", "thickness=\"2.1e9\"", "thickness"},
        {"volume=\"200\" surface=\"210\"", "volume=\"200\" surface=\"0\"", "surface"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QByteArray bad = good;
        // If the built-in template changes its wording, the replacement would do nothing and the
        // case would test a good file; this check catches that.
        ASSERT_GE(bad.indexOf(c.from), 0);
        bad.replace(c.from, c.to);
        const int line = int(bad.left(bad.indexOf(c.to)).count('\n')) + 1;
        const QString path = dir.filePath(QStringLiteral("bad-%1.xml").arg(QLatin1String(c.field)));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bad);
        // Closing writes out the buffered bytes before the calculator opens the file.
        out.close();
        context.ui.messages.clear();
        CTLCalc::SetTemplatePath(path);
        CTLCalc calc(data);
        EXPECT_FALSE(calc.InitTemplate());
        EXPECT_EQ(calc.CalcPlateTLByTemplate(QStringLiteral("W-F"), QStringLiteral("R2-"), 1), nullptr);
        CTLCalc::SetTemplatePath(QString());
        const QString said = context.ui.messages.join(QLatin1Char('\n'));
        // The message must start its location with path and line, so that the user can find the
        // value in the file.
        EXPECT_TRUE(said.contains(QStringLiteral("%1:%2:").arg(path).arg(line))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.field))) << said.toStdString();
    }
}

// The model-based TL puts the model's loss factors into the template: on a model that is the
// template's own layout it must agree with the template calculation.
TEST_F(TLFixture, ModelBasedTLAgreesWithTheTemplateOnTheTemplateLayout)
{
    // The slit is 2 mm by 0.5 m, an opening of 0.001 m^2, so the model has a leak TL as well as a
    // plate TL.
    Load(WallModel("LEAK \"L1\" kind=0 shell=\"W\" cavity1=\"R1\" cavity2=\"R2\" depth=0.01 width=0.002 "
                   "length=0.5\n"));
    // Created with the project as its parent, which then finds it through GetHSEAData. That is why
    // a plain new without a matching delete is enough here.
    auto* hybrid = new CHSEAModelData(data, project.get());
    ASSERT_TRUE(project->GetHSEAData());
    CTLCalc byTemplate(data);
    CZoFunc* ref = byTemplate.CalcPlateTLByTemplate(QStringLiteral("W-F"), QStringLiteral("R2-"), 1);
    ASSERT_TRUE(ref);
    CTLCalc byModel(data);
    CZoFunc* tl = byModel.CalcPlateTL(QStringLiteral("W-F"), QStringLiteral("R2-"), 1);
    ASSERT_TRUE(tl);
    // The result belongs to the hybrid data and goes when that is deleted at the end of the test.
    EXPECT_EQ(tl->GetParent(), hybrid);
    for (double f : {200.0, 1000.0, 4000.0})
        EXPECT_NEAR(tl->DataValue(Band(f)), ref->DataValue(Band(f)), 1.0) << f << " Hz";
    // The leak: computed once and served again from the hybrid data.
    CZoFunc* leak = byModel.CalcLeakTL(QStringLiteral("W-F"), QStringLiteral("R2-"), QStringLiteral("L1"));
    ASSERT_TRUE(leak);
    // A value above the marker means the leak has a real TL in this band.
    EXPECT_GT(leak->DataValue(Band(1000.0)), kNo);
    CTLCalc later(data);
    EXPECT_EQ(later.CalcLeakTL(QStringLiteral("W-F"), QStringLiteral("R2-"), QStringLiteral("L1")), leak);
    EXPECT_EQ(later.GetTemplateLoadCount(), 0);
    // The whole panel transmits more than either part.
    CTLCalc whole(data);
    CZoFunc* w = whole.CalcPlateTL(QStringLiteral("W-F"), QStringLiteral("R2-"), 0);
    ASSERT_TRUE(w);
    const int b = Band(2000.0);
    // Transmissions of plate and leak add up, so the combined TL cannot exceed that of the plate
    // alone.
    EXPECT_LE(w->DataValue(b), tl->DataValue(b));
    // A plate that separates no two cavities, or a cavity it does not face: nothing.
    EXPECT_EQ(whole.CalcPlateTL(QStringLiteral("W-F"), QStringLiteral("Nowhere-"), 1), nullptr);
    // The hybrid data is removed after the calculator is made, so the calculator must notice its
    // absence when asked. From here on tl, whose parent was the hybrid data, may no longer be
    // used.
    CTLCalc noHybrid(data);
    project->DeleteChild(hybrid, true);
    EXPECT_EQ(noHybrid.CalcPlateTL(QStringLiteral("W-F"), QStringLiteral("R2-"), 1), nullptr);
}

TEST(ModelBasedTL, DoesNotDependOnTheReceivingCavity)
{
    // A 0.7 mm steel plate (critical frequency near 17 kHz) between cavities of very different
    // size and little damping, as a hood between the engine bay and the outside: TL is the
    // panel's, so the small reverberant cavity must not lift it above the mass law.
    CTestRevoContext context;
    const double m = kSteelRho * 0.0007;
    // The receiving room goes from 0.3 to 250 m^3 while the expected TL stays the same for all
    // three pairs.
    for (const char* volumes : {"R1=2 R2=0.3", "R1=200 R2=3", "R1=2 R2=250"}) {
        SCOPED_TRACE(volumes);
        // Strips the labels and splits at the blank: "R1=2 R2=0.3" becomes "2" and "0.3", which
        // are spliced into the model text as volumes.
        const QList<QByteArray> v = QByteArray(volumes).replace("R1=", "").replace("R2=", "").split(' ');
        const QByteArray text = "SEAMODEL format=1\nBANDS domain=0 first=100 last=8000\n"
                                "FLUID \"Air\" density=1.21 c=343\n"
                                "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077 eta=0.01\n"
                                "UNIFORM \"S1\" material=\"Steel\" thickness=0.0007\n"
                                "CAVITY \"R1\" volume=" + v[0] + "\nCAVITY \"R2\" volume=" + v[1] + "\n"
                                "SHELL \"W\" area=1.5 perimeter=5 xsection=\"S1\" normal=(1,0,0)\n"
                                "FACE 1 shell=\"W\" pos=\"R1\" neg=\"R2\"\nEND\n";
        QTemporaryDir dir;
        auto project = ImportProject(WriteModel(dir, QStringLiteral("hood.ntf"), text));
        ASSERT_TRUE(project);
        CASEAModelData* data = project->GetASEAData(false);
        // The pointer is not kept because the project, given as parent, holds the hybrid data that
        // CalcPlateTL needs.
        new CHSEAModelData(data, project.get());
        CTLCalc calc(data);
        CZoFunc* tl = calc.CalcPlateTL(QStringLiteral("W-F"), QStringLiteral("R2-"), 1);
        ASSERT_TRUE(tl);
        for (double f : {100.0, 200.0, 500.0, 1000.0, 2000.0, 8000.0}) {
            const int b = data->GetOctaveManager().GetIndex(f);
            // The tolerance is only 0.1 dB, so even a small influence of the room volumes would
            // show. The top frequency, 8 kHz, is still about an octave below the critical
            // frequency.
            EXPECT_NEAR(tl->DataValue(b), FieldMassLawTL(m, f), 0.1) << f << " Hz";
        }
    }
}
