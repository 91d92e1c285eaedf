// The split of the ETLs above level 2 on the fake model program: the function trees the levels
// make, the identities by which the splits add up, repeated runs, the middle-target split, the
// helpers of the toolkit and the carry-over of a sibling-sourced model's base split.
#include "EtlFixture.h"

#include "etl/CEtlCalcAc.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlCalcSt.h"
#include "etl/CEtlCalcSystemAc.h"
#include "etl/CEtlCalcSystemSt.h"
#include "etl/EtlFuncTypes.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace EtlFixture;

namespace {

/// The function tree below `f` as "depth name [type]" lines.
QStringList Tree(const CMElement* f, int depth = 0)
{
    // The walk is pre-order: a child's line comes first, then everything below it. The expected
    // lists therefore pin the order of siblings as well as their nesting.
    QStringList out;
    for (const CMElement* child : f->GetChildren()) {
        // Each depth adds two spaces, so a child at depth 1 reads "  Panel [5]". The depth counts
        // from `f`, not from the root, so a subtree passed in directly starts without indentation.
        out << QStringLiteral("%1%2 [%3]").arg(QString(depth * 2, QLatin1Char(' ')), child->GetName()).arg(child->GetID());
        out << Tree(child, depth + 1);
    }
    return out;
}

// A null parent gives null back, so lookups can be nested without a check at each step. The
// callers hand the result to ExpectSum or assert on it before they read values.
CZoFunc* Child(CZoFunc* parent, int type)
{
    return parent ? DynamicDowncast<CZoFunc>(parent->FindOneChild(type)) : nullptr;
}

/// Every band of `whole` is the sum of the parts.
void ExpectSum(const CZoFunc* whole, std::initializer_list<const CZoFunc*> parts, const char* what)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The test carries on
    // with its next check, and `what` tells which sum was at fault.
    ASSERT_TRUE(whole) << what;
    // The parts are checked before the band loop because that loop dereferences each of them; a
    // child missing from the tree must end as a failed check, not as a crash.
    for (const CZoFunc* p : parts)
        ASSERT_TRUE(p) << what;
    // The bands are counted on `whole`, so every part needs at least as many. With a single part
    // the check becomes a band-by-band comparison of two functions.
    for (int b = 0; b < whole->GetDataCount(); ++b) {
        double sum = 0.0;
        for (const CZoFunc* p : parts)
            sum += p->DataValue(b);
        // The tolerance takes up floating-point rounding: the sum made here may add the terms in
        // another order than the calculation did.
        EXPECT_NEAR(whole->DataValue(b), sum, 1e-9) << what << " band " << b;
    }
}

// Sets just the kind, the level and the thread count; the other fields keep their defaults. Tests
// that need a forced second calculation set `recalculate` on the result themselves.
CEtlCalcRequest SplitRequest(int kind, int level)
{
    CEtlCalcRequest r;
    r.kind = kind;
    r.level = level;
    r.threads = 3;
    return r;
}

// Gives every band the same value, so the expected result of a helper can be worked out with one
// number and holds for all bands.
void Fill(CZoFunc* f, double v)
{
    for (int b = 0; b < f->GetDataCount(); ++b)
        f->DataValue(b) = v;
}

} // namespace

// Runs the same SYSTEM to level 3, then to level 4, then to level 4 again with `recalculate`. The
// first two runs show what each level adds to the tree; the last shows that existing functions are
// reused.
TEST_F(EtlTest, AcousticLevelsThreeAndFourMakeTheirTrees)
{
    // Level 3 stops at the totals. The type number in brackets is checked too; names such as
    // "Cavity itself" and "Sound Proof Material (Total)" come up under several items, and only
    // their position tells them apart.
    const QStringList level3 = {
        "1) Absorption (Target) [2]",     "  Cavity itself [14]",
        "  Sound Proof Material (Total) [6]", "2) Insulation [4]",
        "  Panel [5]",                    "  Leak (Total) [12]",
        "  Sound Proof Material (Total) [6]", "  Panel + Damping Material [17]",
        "  Damping Material (Total) [10]", "3) Absorption (Source) [3]",
        "  Cavity itself [14]",           "  Sound Proof Material (Total) [6]",
    };
    ASSERT_TRUE(CEtlCalcCommand::Run(SplitRequest(kHarloKindAcoustic, 3)).ok);
    CHarloSystem* dash = SystemOf(base, QStringLiteral("Dash"));
    EXPECT_EQ(dash->GetCalculatedLevel(), 3);
    EXPECT_EQ(Tree(dash->GetPartsEtl(0)), level3);

    // Kept in a variable because the repeated run below reuses it. This first level 4 run needs no
    // `recalculate`: asking for a deeper level than the SYSTEM has is enough to extend the tree.
    CEtlCalcRequest request = SplitRequest(kHarloKindAcoustic, 4);
    ASSERT_TRUE(CEtlCalcCommand::Run(request).ok);
    const QStringList level4 = {
        "1) Absorption (Target) [2]",
        "  Cavity itself [14]",
        "  Sound Proof Material (Total) [6]",
        "    Foam [9]", // the layers toward the target only
        "    Heavy [9]",
        "2) Insulation [4]",
        "  Panel [5]",
        "  Leak (Total) [12]",
        "    Grommet [13]",
        "  Sound Proof Material (Total) [6]",
        "    Sound Proof Material (Target) [7]",
        "      Foam [9]",
        "      Heavy [9]",
        "    Sound Proof Material (Source) [8]",
        "      Felt [9]",
        "  Panel + Damping Material [17]",
        "  Damping Material (Total) [10]",
        "    Bitumen [11]",
        "    Patch [11]",
        "3) Absorption (Source) [3]",
        "  Cavity itself [14]",
        "  Sound Proof Material (Total) [6]",
        "    Felt [9]",
    };
    EXPECT_EQ(dash->GetCalculatedLevel(), 4);
    EXPECT_EQ(Tree(dash->GetPartsEtl(0)), level4);

    // The splits add up: insulation = panel + damping + sound proofing + leaks; an absorption is
    // the cavity itself and the sound proofing; the parts ETL is the SYSTEM ETL.
    CZoFunc* parts = dash->GetPartsEtl(0);
    CZoFunc* insulation = Child(parts, EtlType::Insulation);
    // "Panel + Damping Material" is left out on purpose. It already contains the panel and the
    // damping, so adding it would count both twice; its own sum is checked next.
    ExpectSum(insulation, {Child(insulation, EtlType::Panel), Child(insulation, EtlType::DampingTotal),
                           Child(insulation, EtlType::SoundProofTotal), Child(insulation, EtlType::LeakTotal)},
              "insulation");
    ExpectSum(Child(insulation, EtlType::PanelDamping),
              {Child(insulation, EtlType::Panel), Child(insulation, EtlType::DampingTotal)}, "panel and damping");
    for (int type : {EtlType::AbsorptionTarget, EtlType::AbsorptionSource}) {
        CZoFunc* a = Child(parts, type);
        ExpectSum(a, {Child(a, EtlType::CavityItself), Child(a, EtlType::SoundProofTotal)}, "absorption");
    }
    ExpectSum(parts, {dash->GetSystemEtl(false)}, "parts ETL");
    // A leak lets sound through: its share of the insulation is negative.
    const CZoFunc* leak = Child(insulation, EtlType::LeakTotal);
    // The largest band lies below zero, which proves that every band does.
    EXPECT_LT(*std::max_element(leak->GetValues().begin(), leak->GetValues().end()), 0.0);

    // A second calculation of the same SYSTEM finds its functions by name: same tree, no copies.
    request.recalculate = true;
    ASSERT_TRUE(CEtlCalcCommand::Run(request).ok);
    EXPECT_EQ(Tree(dash->GetPartsEtl(0)), level4);
    // Tree looks only below one parts ETL and would miss a second one beside it, so the SYSTEM's
    // direct children of that name are counted as well.
    int etls = 0;
    for (const CMElement* child : dash->GetChildren())
        etls += child->GetName() == QStringLiteral("Parts ETL - Cab-C") ? 1 : 0;
    EXPECT_EQ(etls, 1);
}

// The middle targets carry a level of their own, set on the model, next to the level of the
// request. The test checks the depth of their split and that a second run leaves them alone.
TEST_F(EtlTest, MiddleTargetsSplitOnceToTheirLevel)
{
    base->SetMiddleTargetLevel(2);
    ASSERT_TRUE(CEtlCalcCommand::Run(SplitRequest(kHarloKindAcoustic, 3)).ok);
    CZoFunc* group = SystemOf(base, QStringLiteral("Path"))->GetMiddleTargetEtls();
    ASSERT_TRUE(group);
    // These names carry no indentation because they are compared with the direct children of an
    // insulation item, not with a nested tree.
    const QStringList insulationSplit = {"Panel [5]", "Leak (Total) [12]", "Sound Proof Material (Total) [6]",
                                         "Panel + Damping Material [17]", "Damping Material (Total) [10]"};
    for (const char* name : {"Eng-C", "Foot-C"}) {
        CZoFunc* m = FindFuncByName(QString::fromLatin1(name), group);
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(Tree(Child(m, EtlType::AbsorptionTarget)), (QStringList{"Cavity itself [14]", "Sound Proof Material (Total) [6]"}))
            << name;
        for (int type : {EtlType::InsulationFromSource, EtlType::InsulationToTarget}) {
            QStringList top;
            // Only direct children are collected here. The size check that follows covers the
            // depth: five lines in the whole tree, with five direct children, leave no room for a
            // grandchild.
            for (const CMElement* c : Child(m, type)->GetChildren())
                top << QStringLiteral("%1 [%2]").arg(c->GetName()).arg(c->GetID());
            EXPECT_EQ(top, insulationSplit) << name << " " << type;
            EXPECT_EQ(Tree(Child(m, type)).size(), 5) << "no part functions at level 3";
        }
    }
    CZoFunc* direct = Child(group, EtlType::Direct);
    ASSERT_TRUE(direct);
    EXPECT_EQ(Tree(direct).size(), 5);
    // The middle-target items never set the SYSTEM's level.
    EXPECT_EQ(SystemOf(base, QStringLiteral("Path"))->GetCalculatedLevel(), 3);

    // Split already: a second run makes no solve for them.
    FakeRevo::Stats().Reset();
    // The tree is recorded before the second run, and the solve counter has just been reset, so
    // the zero expected below speaks for the second run alone.
    const QStringList before = Tree(group);
    ASSERT_TRUE(CEtlCalcCommand::Run(SplitRequest(kHarloKindAcoustic, 3)).ok);
    EXPECT_EQ(Tree(group), before);
    EXPECT_EQ(FakeRevo::Stats().solves.load(), 0);
}

TEST_F(EtlTest, StructuralLevelsThreeAndFourMakeTheirTrees)
{
    // The source is set explicitly so that the check after the run has a known value to compare
    // with.
    Project().SetCurrentSource(kEng);
    ASSERT_TRUE(CEtlCalcCommand::Run(SplitRequest(kHarloKindStructural, 3)).ok);
    EXPECT_EQ(Project().GetCurrentSource(), kEng) << "the structural command leaves the source";
    CHarloSystem* body = SystemOf(base, QStringLiteral("Body"), kHarloKindStructural);
    const QStringList level3 = {
        "1) Absorption (Target) [2]",      "  Cavity itself [14]",
        "  Sound Proof Material (Total) [6]", "2) Radiation [28]",
        "  Panel [5]",                     "  Sound Proof Material (Total) [6]",
        "  Panel + Damping Material [17]", "  Damping Material (Total) [10]",
        "3) Dissipation (Panel) [29]",     "  Damping Material (Total) [10]",
        "  Panel itself [32]",             "4) Transmission Decay [30]",
        "5) Dissipation (Source) [31]",
    };
    EXPECT_EQ(Tree(body->GetPartsEtl(0)), level3);

    // The SYSTEM already holds its level 3 split, so this run has to add the layers to the
    // existing tree.
    ASSERT_TRUE(CEtlCalcCommand::Run(SplitRequest(kHarloKindStructural, 4)).ok);
    // The indices refer to the list as it grows, so the order of the inserts matters. After "Pile"
    // goes in at 3, the sound proofing total of the radiation sits at 6, which puts its target
    // group at 7 and that group's layer at 8.
    QStringList level4 = level3;
    level4.insert(3, "    Pile [9]");                      // the carpet looks into the target
    level4.insert(7, "    Sound Proof Material (Target) [7]");
    level4.insert(8, "      Pile [9]");
    EXPECT_EQ(Tree(body->GetPartsEtl(0)), level4);

    CZoFunc* parts = body->GetPartsEtl(0);
    CZoFunc* radiation = Child(parts, EtlType::Radiation);
    // Radiation has no leak item, unlike the acoustic insulation, so three parts make up the
    // whole.
    ExpectSum(radiation, {Child(radiation, EtlType::Panel), Child(radiation, EtlType::DampingTotal),
                          Child(radiation, EtlType::SoundProofTotal)},
              "radiation");
    CZoFunc* dissipation = Child(parts, EtlType::DissipationPanel);
    ExpectSum(dissipation, {Child(dissipation, EtlType::DampingTotal), Child(dissipation, EtlType::PanelItself)},
              "dissipation");
    // The last two items are the SYSTEM ETL's own, not split.
    CZoFunc* etl = body->GetSystemEtl(false);
    for (int type : {EtlType::TransmissionDecay, EtlType::DissipationSource})
        ExpectSum(Child(parts, type), {Child(etl, type)}, "copy");
    // The structural command leaves the source as it is and gives the target back.
    EXPECT_EQ(Project().GetTargetModel(), kCab);
}

// The final level 2 takes the input plate's measured total DLF into "5) Dissipation (Source)";
// the parts ETL's copy follows it, so that the parts ETL stays the sum of its five items. The
// measured losses are the calculated ones times 0.8: the item moves by 10 log10(0.8) dB.
TEST_F(EtlTest, TheStructuralPartsEtlIsTheSumOfItsItemsWithMeasuredPlates)
{
    // The order of the types is relied on below, where index 4 is taken as the source dissipation.
    // A missing item comes back as null and is caught by the caller's assert. The cast is there
    // because Child takes a non-const parent.
    auto items = [](const CZoFunc* parts) {
        std::vector<const CZoFunc*> out;
        for (int type : {EtlType::AbsorptionTarget, EtlType::Radiation, EtlType::DissipationPanel,
                         EtlType::TransmissionDecay, EtlType::DissipationSource})
            out.push_back(Child(const_cast<CZoFunc*>(parts), type));
        return out;
    };
    CEtlCalcRequest request = SplitRequest(kHarloKindStructural, 3);
    ASSERT_TRUE(CEtlCalcCommand::Run(request).ok);
    CHarloSystem* body = SystemOf(base, QStringLiteral("Body"), kHarloKindStructural);
    // This must be a copy of the values: the recalculation below rewrites the function they come
    // from.
    const std::vector<double> unmeasured = Child(body->GetPartsEtl(0), EtlType::DissipationSource)->GetValues();

    FakeRevo::Config().measuredPlates = 0.8;
    request.recalculate = true;
    ASSERT_TRUE(CEtlCalcCommand::Run(request).ok);
    // The sum has to hold for both models, but the shift is checked for the base model only, as
    // the unmeasured values were taken from it.
    for (CHarloModelData* model : {base, mod}) {
        SCOPED_TRACE(model->GetName().toStdString());
        body = SystemOf(model, QStringLiteral("Body"), kHarloKindStructural);
        const CZoFunc* parts = body->GetPartsEtl(0);
        ASSERT_TRUE(parts);
        const std::vector<const CZoFunc*> five = items(parts);
        for (const CZoFunc* f : five)
            ASSERT_TRUE(f);
        for (int b = 0; b < parts->GetDataCount(); ++b) {
            double sum = 0.0;
            for (const CZoFunc* f : five)
                sum += f->DataValue(b);
            EXPECT_NEAR(parts->DataValue(b), sum, 1e-9) << "band " << b;
        }
        if (model == base) {
            const CZoFunc* source = five[4];
            ASSERT_EQ(source->GetDataCount(), int(unmeasured.size()));
            // 10 log10(0.8) is about -0.97, so each band must end up roughly 1 dB lower than in
            // the run without measured plates.
            for (int b = 0; b < source->GetDataCount(); ++b)
                EXPECT_NEAR(source->DataValue(b), unmeasured[size_t(b)] + 10.0 * std::log10(0.8), 1e-9) << "band " << b;
        }
    }
}

TEST_F(EtlTest, ToolkitHelpers)
{
    const COctaveManager* bands = base->GetOctaveManager();
    // The function has no children yet, so there is nothing to take a residual from:
    // MakeResidualFunc must return null and add nothing below it.
    CZoFunc* e = GetOrAddEtlFunc(QStringLiteral("E"), EtlType::Insulation, base, bands);
    Fill(e, 30.0);
    EXPECT_EQ(CEtlCalc::MakeResidualFunc(QStringLiteral("Rest"), e, base, bands), nullptr);
    EXPECT_EQ(e->GetChildCount(), 0) << "no residual left behind";
    Fill(GetOrAddEtlFunc(QStringLiteral("Panel"), EtlType::Panel, e, bands), 10.0);
    Fill(GetOrAddEtlFunc(QStringLiteral("SP"), EtlType::SoundProofTotal, e, bands), 5.0);
    // The value 1000 makes a wrongly counted child obvious: including this one would give 30 - 10
    // - 5 - 1000 = -985 instead of 15.
    Fill(GetOrAddEtlFunc(QStringLiteral("Old rest"), EtlType::Residual, e, bands), 1000.0);
    Fill(GetOrAddEtlFunc(QStringLiteral("PD"), EtlType::PanelDamping, e, bands), 1000.0);
    // The residual is the whole less its counted children, 30 - 10 - 5 = 15. These small whole
    // numbers are exact in a double, so the check needs no tolerance.
    CZoFunc* rest = CEtlCalc::MakeResidualFunc(QStringLiteral("Rest"), e, base, bands);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->GetID(), EtlType::Residual);
    for (double v : rest->GetValues())
        EXPECT_EQ(v, 15.0) << "residuals and panel-and-damping never count";
    // A second call must hand back the same function instead of adding another.
    CZoFunc* again = CEtlCalc::MakeResidualFunc(QStringLiteral("Rest"), e, base, bands);
    EXPECT_EQ(again, rest);
    EXPECT_EQ(again->GetValues(), rest->GetValues());

    // After the absorption was rewritten, the cavity itself takes the difference.
    CZoFunc* a = GetOrAddEtlFunc(QStringLiteral("A"), EtlType::AbsorptionTarget, base, bands);
    Fill(a, 20.0);
    CZoFunc* itself = GetOrAddEtlFunc(QString::fromLatin1(EtlText::CavityItself), EtlType::CavityItself, a, bands);
    Fill(GetOrAddEtlFunc(QString::fromLatin1(EtlText::SoundProofTotal), EtlType::SoundProofTotal, a, bands), 3.0);
    // The cavity itself was created without a value; it must become the absorption less the sound
    // proofing, 20 - 3 = 17.
    CEtlCalc::FixCavityItself(a);
    for (double v : itself->GetValues())
        EXPECT_EQ(v, 17.0);

    CEtlCalcSystem item(base, SystemOf(base, QStringLiteral("Dash")), kHarloKindAcoustic);
    // Starts with the wrong size and non-zero content on purpose, so the check shows that the
    // helper resizes the spectrum to the model's frequency count and clears it.
    EtlSpectrum d(3, 9.0);
    CEtlCalc::GetPartsEtlDifference(d, &item, 1, 0, EtlType::Insulation);
    EXPECT_EQ(d, EtlSpectrum(size_t(base->GetFreqCount()), 0.0)) << "no parts ETL: zeros";
}

TEST_F(EtlTest, ASiblingSourcedModelCarriesItsBaseSplitOver)
{
    CHarloSystem* dash = SystemOf(base, QStringLiteral("Dash"));
    const COctaveManager* bands = base->GetOctaveManager();
    // Builds the insulation item in the parts ETL of the given kind. The test uses kind 1 for the
    // base, 2 for the AC model project and 0 for the plain one, whose split is to be derived.
    auto l2 = [&](int kind, double value) {
        CZoFunc* f = GetOrAddEtlFunc(QString::fromLatin1(EtlText::Insulation), EtlType::Insulation,
                                     dash->GetOrAddPartsEtl(bands, kind), bands);
        Fill(f, value);
        return f;
    };
    CZoFunc* baseI = l2(1, 10.0);
    // The result isn't kept because the test never touches it again; the engine reaches it through
    // the SYSTEM.
    l2(2, 11.0);
    CZoFunc* plainI = l2(0, 13.0);
    // The four children add up to the base insulation of 10. Each carry-over must likewise make
    // them add up to the plain value of 13.
    const std::pair<int, double> baseChildren[] = {
        {EtlType::Panel, 1.0}, {EtlType::DampingTotal, 2.0}, {EtlType::SoundProofTotal, 3.0}, {EtlType::LeakTotal, 4.0}};
    for (auto [type, v] : baseChildren)
        Fill(GetOrAddEtlFunc(QStringLiteral("c%1").arg(type), type, baseI, bands), v);
    // Type 106 puts the whole difference on the sound proofing: 3 + 3 = 6, total 1 + 2 + 6 + 4 =
    // 13. Type 130 puts delta1 on the sound proofing, 3 + 1 = 4, and delta2 on the panel, 1 + 2 =
    // 3, total 3 + 2 + 4 + 4 = 13.
    struct Case {
        int modelType;
        double panel, damping, sound, leak;
    } cases[] = {
        // Delta1 is the plain less the base (3), delta2 nothing.
        {106, 1.0, 2.0, 6.0, 4.0},
        // The AC model project between: delta1 AC less base (1), delta2 plain less AC (2).
        {130, 3.0, 2.0, 4.0, 4.0},
    };
    CEtlCalcAc engine;
    for (const Case& c : cases) {
        // The model's ID selects which of the two rules applies. Both cases write into the same
        // plain insulation, so the second must overwrite the first's children, not add to them.
        base->SetID(c.modelType);
        CEtlCalcSystemAc item(base, dash);
        ASSERT_TRUE(engine.SplitInsulationFromBase(plainI, &item));
        EXPECT_EQ(Child(plainI, EtlType::Panel)->DataValue(0), c.panel) << c.modelType;
        EXPECT_EQ(Child(plainI, EtlType::DampingTotal)->DataValue(0), c.damping);
        EXPECT_EQ(Child(plainI, EtlType::SoundProofTotal)->DataValue(0), c.sound);
        EXPECT_EQ(Child(plainI, EtlType::LeakTotal)->DataValue(0), c.leak);
    }
    // A base without its leak split cannot be carried over.
    baseI->DeleteChild(Child(baseI, EtlType::LeakTotal), true);
    // The plain insulation still holds its children from the loop, and the model type is still
    // 130; only the base has lost a child, so the refusal comes from there.
    CEtlCalcSystemAc item(base, dash);
    EXPECT_FALSE(engine.SplitInsulationFromBase(plainI, &item));

    // Structural: a base dissipation without "Panel itself" fails the carry-over.
    CHarloSystem* body = SystemOf(base, QStringLiteral("Body"), kHarloKindStructural);
    CZoFunc* baseD = GetOrAddEtlFunc(QString::fromLatin1(EtlText::DissipationPanel), EtlType::DissipationPanel,
                                     body->GetOrAddPartsEtl(bands, 1), bands);
    // At first the base dissipation has only its damping child, which is half of the split it
    // needs.
    Fill(GetOrAddEtlFunc(QStringLiteral("d"), EtlType::DampingTotal, baseD, bands), 1.0);
    CZoFunc* plainD = GetOrAddEtlFunc(QString::fromLatin1(EtlText::DissipationPanel), EtlType::DissipationPanel,
                                      body->GetOrAddPartsEtl(bands, 0), bands);
    CEtlCalcSt st;
    CEtlCalcSystemSt stItem(base, body);
    EXPECT_FALSE(st.SplitDissipationFromBase(plainD, &stItem));
    // Adding the missing child is the only change between the two calls, so it alone turns the
    // refusal into a success.
    Fill(GetOrAddEtlFunc(QStringLiteral("p"), EtlType::PanelItself, baseD, bands), 2.0);
    EXPECT_TRUE(st.SplitDissipationFromBase(plainD, &stItem));
}
