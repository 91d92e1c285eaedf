// The TL/IL/absorption results without a model program: the result element's storage, the
// SYSTEM combinations of hand-made panel results against hand calculations, and the rules of
// the engine that need no process (layer classes, side swap, progress units).
#include "analyses/CMirelCalc.h"
#include "analyses/CMirelPanelCalc.h"
#include "analyses/CMirelSystemValues.h"

#include "core/CMirelData.h"
#include "etl/CEtlCalcCommand.h"
#include "element/CZoFunc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kNoData = -307.0;

double Tl(double sum, double area)
{
    return -10.0 * std::log10(sum / area);
}

CMirelData* Add(CMElement* parent, const QString& name, int type, std::initializer_list<double> values, double area,
                double ratio = 1.0, double mass = 0.0)
{
    auto* e = new CMirelData(name, type, parent);
    e->Init(int(values.size()), 0.0);
    int i = 0;
    for (double v : values) {
        e->GetFunc()->DataIndex(i) = 100.0 * (i + 1);
        e->SetValue(i++, v);
    }
    e->m_area = area;
    e->m_ratio = ratio;
    e->m_mass = mass;
    return e;
}

// Two panels, "Roof" of 1 m^2 and "Floor" of 3 m^2, with two bands.
class SystemValues : public ::testing::Test {
protected:
    CMirelData root{QStringLiteral("Mirel Data - Cabin"), 0, nullptr};
    CMirelData* roof = nullptr;
    CMirelData* floor = nullptr;
    MirelSystemInput in;

    void SetUp() override
    {
        auto* t = new CMirelData(QStringLiteral("S"), 1, &root);
        t->Init(2, kNoData);
        roof = Add(&root, QStringLiteral("Roof"), 2, {20.0, kNoData}, 1.0, 1.0, 5.0);
        floor = Add(&root, QStringLiteral("Floor"), 2, {30.0, 30.0}, 3.0, 1.0, 7.0);
        in.bandCount = 2;
        in.freqs = {100.0, 200.0};
        in.panelNames = {QStringLiteral("Roof"), QStringLiteral("Floor")};
        in.totalArea = 4.0;
    }
    CMirelData* System() const { return static_cast<CMirelData*>(root.FindOneChild(1)); }
    CMirelData* Find(const QString& name, int type) const
    {
        return static_cast<CMirelData*>(System()->FindOne(name, type));
    }
};

TEST_F(SystemValues, PanelsCombineByAreaAndNoDataAddsNothing)
{
    ASSERT_TRUE(CMirelSystemValues::Build(&root, in));
    CMirelData* t = System();
    EXPECT_NEAR(t->GetValue(0), Tl(1.0 * 0.01 + 3.0 * 0.001, 4.0), 1e-9);
    // Band 1: the roof has no data, so only the floor's transmission counts (over all 4 m^2).
    EXPECT_NEAR(t->GetValue(1), Tl(3.0 * 0.001, 4.0), 1e-9);
    EXPECT_DOUBLE_EQ(t->m_mass, 12.0);
    EXPECT_DOUBLE_EQ(t->m_area, 4.0);
    EXPECT_DOUBLE_EQ(t->m_ratio, 1.0);
    EXPECT_DOUBLE_EQ(t->GetFreq(1), 200.0);
}

TEST_F(SystemValues, TrimCombinationCountsUntreatedPanelsUnlessWithoutCoverage)
{
    auto* except = Add(roof, QStringLiteral("Except Leaks"), 3, {20.0, 20.0}, 1.0);
    Add(except, QStringLiteral("All Trims [Cabin]"), 6, {10.0, kNoData}, 0.5, 0.5, 1.0);
    Add(except, QStringLiteral("All Trims [Cabin] (w/o coverage effect)"), 14, {10.0, kNoData}, 0.5, 0.5, 1.0);
    ASSERT_TRUE(CMirelSystemValues::Build(&root, in));

    CMirelData* all = Find(QStringLiteral("All Trims [Target Cavity]"), 6);
    ASSERT_NE(all, nullptr);
    // The floor has no trims: it passes everything (factor 1 per m^2); no data counts as 1 too.
    EXPECT_NEAR(all->GetValue(0), Tl(1.0 * 0.1 + 3.0, 4.0), 1e-9);
    EXPECT_NEAR(all->GetValue(1), Tl(1.0 + 3.0, 4.0), 1e-9);
    EXPECT_DOUBLE_EQ(all->m_area, 0.5);
    EXPECT_DOUBLE_EQ(all->m_ratio, 0.5 / 4.0);

    // Without the coverage effect only the treated share counts, weighted by its coverage.
    CMirelData* wc = Find(QStringLiteral("All Trims [Target Cavity] (w/o coverage effect)"), 14);
    ASSERT_NE(wc, nullptr);
    EXPECT_NEAR(wc->GetValue(0), 10.0, 1e-9);

    // A side nobody has trims on is -307 without the coverage effect.
    CMirelData* source = Find(QStringLiteral("All Trims [Source Cavity] (w/o coverage effect)"), 18);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetValue(0), kNoData);
}

TEST_F(SystemValues, PartIsNormalisedByThePanelsItLiesOn)
{
    in.partNumbers = {QStringLiteral("P1"), QStringLiteral("P2")};
    in.partNames = {QStringLiteral("Mat"), QStringLiteral("Felt")};
    in.listHoleAreas = {0.0, 0.2, 0.0};
    in.partApplies = [](int part, int panel) { return part == 0 ? panel == 0 : true; };
    auto* except = Add(roof, QStringLiteral("Except Leaks"), 3, {20.0, 20.0}, 1.0);
    auto* all = Add(except, QStringLiteral("All Trims [Cabin]"), 6, {10.0, 10.0}, 0.5, 0.5);
    auto* part = Add(all, QStringLiteral("[P1]Mat"), 10, {10.0, 6.0}, 0.5, 0.5);
    part->m_thickness = {{12.0, 0.5}};
    ASSERT_TRUE(CMirelSystemValues::Build(&root, in));

    CMirelData* mat = Find(QStringLiteral("[P1]Mat"), 10);
    ASSERT_NE(mat, nullptr);
    // Only the roof (1 m^2) carries P1: the floor's 3 m^2 do not dilute it.
    EXPECT_NEAR(mat->GetValue(0), 10.0, 1e-9);
    EXPECT_NEAR(mat->GetValue(1), 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(mat->m_ratio, 0.5);
    EXPECT_DOUBLE_EQ(mat->m_holeArea, 0.2);
    EXPECT_DOUBLE_EQ(mat->m_holeRatio, 0.2);
    ASSERT_EQ(mat->m_thickness.size(), 1u);
    EXPECT_DOUBLE_EQ(mat->m_thickness[0].thickness, 12.0);
    // P2 covers nothing anywhere: no element is kept for it.
    EXPECT_EQ(Find(QStringLiteral("[P2]Felt"), 10), nullptr);
}

TEST_F(SystemValues, DampingLeaksAndAbsorption)
{
    auto* except = Add(roof, QStringLiteral("Except Leaks"), 3, {20.0, 20.0}, 1.0);
    auto* pdm = Add(except, QStringLiteral("Plate & Damping Materials"), 5, {kNoData, 25.0}, 1.0, 1.0, 4.0);
    Add(pdm, QStringLiteral("Plate"), 7, {18.0, 22.0}, 1.0, 1.0, 3.0);
    auto* damping = Add(pdm, QStringLiteral("Damping Materials"), 8, {kNoData, 3.0}, 0.3, 0.3);
    damping->m_holeArea = 0.05;
    auto* leaks = Add(roof, QStringLiteral("All Leaks"), 4, {40.0, 40.0}, 1.0);
    Add(leaks, QStringLiteral("Hole"), 9, {35.0, kNoData}, 0.01);
    Add(except, QStringLiteral("All Trims [Cabin]"), 11, {0.4, 0.8}, 0.5, 0.5);
    ASSERT_TRUE(CMirelSystemValues::Build(&root, in));

    // No data in either operand gives no data, never a difference with -307 in it.
    CMirelData* d = Find(QStringLiteral("Damping Materials"), 8);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetValue(0), kNoData);
    EXPECT_NEAR(d->GetValue(1), Tl(0.25 * std::pow(10.0, -2.5), 1.0) - Tl(0.25 * std::pow(10.0, -2.2), 1.0), 1e-9);
    EXPECT_DOUBLE_EQ(d->m_area, 0.3);
    EXPECT_DOUBLE_EQ(d->m_holeRatio, 0.05 / 4.0);

    CMirelData* leak = Find(QStringLiteral("Roof<Hole>"), 9);
    ASSERT_NE(leak, nullptr);
    EXPECT_DOUBLE_EQ(leak->GetValue(0), 35.0);
    EXPECT_EQ(leak->GetValue(1), kNoData);
    EXPECT_DOUBLE_EQ(Find(QStringLiteral("All Leaks"), 4)->m_area, 0.01);
    // The leak form: -10 log10(A x 10^(-b/10)) with A the SYSTEM's area.
    EXPECT_NEAR(Find(QStringLiteral("All Leaks"), 4)->GetValue(0), -10.0 * std::log10(4.0 * 1.0 * 1e-4 / 4.0), 1e-9);

    // Absorption adds linearly over the whole area; an untreated panel adds nothing.
    CMirelData* ac = Find(QStringLiteral("All Trims [Target Cavity]"), 11);
    ASSERT_NE(ac, nullptr);
    EXPECT_NEAR(ac->GetValue(0), 0.4 / 4.0, 1e-12);
    EXPECT_NEAR(ac->GetValue(1), 0.8 / 4.0, 1e-12);
}

TEST_F(SystemValues, WithoutTheSystemElementNothingIsBuilt)
{
    delete root.FindOneChild(1);
    EXPECT_FALSE(CMirelSystemValues::Build(&root, in));
    in.totalArea = 0.0;
    EXPECT_EQ(CMirelSystemValues::LevelOf(1.0, 0.0), kNoData);
    EXPECT_EQ(CMirelSystemValues::LeakLevel(kNoData, 2.0), kNoData);
}

TEST(MirelData, RoundTripKeepsFiguresTableAndChildren)
{
    CMirelData e(QStringLiteral("[P1]Mat"), 10, nullptr);
    e.Init(3, 12.5);
    e.m_mass = 1.5;
    e.m_area = 0.25;
    e.m_ratio = 0.5;
    e.m_holeArea = 0.01;
    e.m_holeRatio = 0.04;
    e.m_text = QStringLiteral("note");
    e.m_thickness = {{10.0, 0.2}, {4.0, 0.05}};
    Add(&e, QStringLiteral("child"), 12, {0.3}, 1.0);

    std::unique_ptr<CMElement> copy(e.Duplicate(nullptr));
    auto* m = dynamic_cast<CMirelData*>(copy.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetName(), e.GetName());
    EXPECT_EQ(m->GetID(), 10);
    ASSERT_EQ(m->GetBandCount(), 3);
    EXPECT_DOUBLE_EQ(m->GetValue(2), 12.5);
    EXPECT_DOUBLE_EQ(m->m_mass, 1.5);
    EXPECT_DOUBLE_EQ(m->m_holeRatio, 0.04);
    EXPECT_EQ(m->m_text, QStringLiteral("note"));
    ASSERT_EQ(m->m_thickness.size(), 2u);
    EXPECT_DOUBLE_EQ(m->m_thickness[1].area, 0.05);
    ASSERT_EQ(m->GetChildCount(), 1);
    EXPECT_DOUBLE_EQ(static_cast<CMirelData*>(m->GetChild(0))->GetValue(0), 0.3);
}

TEST(MirelData, OlderAndDamagedArchives)
{
    // Schema 1 held the element alone: it loads with no function and zero figures.
    QByteArray buffer;
    {
        CArchive ar(CArchive::store, &buffer);
        ar << uint8_t(1);
        CMElement(QStringLiteral("Mirel Data - Cabin"), nullptr, 0).CMElement::Serialize(ar);
    }
    {
        CMirelData e;
        CArchive ar(CArchive::load, &buffer);
        e.Serialize(ar);
        EXPECT_EQ(e.GetName(), QStringLiteral("Mirel Data - Cabin"));
        EXPECT_EQ(e.GetFunc(), nullptr);
        EXPECT_EQ(e.GetValue(0), kNoData);
    }
    // A newer schema, and a flag promising a flat sample that is not there, are refused.
    for (uint8_t schema : {uint8_t(4), uint8_t(3)}) {
        QByteArray bad;
        {
            CArchive ar(CArchive::store, &bad);
            ar << schema;
            ar.WriteObject(nullptr);
            ar << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << QString();
            ar.WriteCount(0);
            ar << int32_t(1);
        }
        CMirelData e;
        CArchive ar(CArchive::load, &bad);
        EXPECT_ANY_THROW(e.Serialize(ar)) << int(schema);
    }
}

TEST(MirelRules, LayerClassesSidesAndUnits)
{
    const QStringList parts{QStringLiteral("10"), QStringLiteral("20")};
    const QStringList plate{QStringLiteral("90")};
    struct Case {
        const char* number;
        bool allParts;
        bool dropPlate;
        const char* part;
        int expected;
    } cases[] = {
        {"10", true, true, "", 1},    // all parts: a listed part covers
        {"90", true, false, "", 0},   // all parts: a plate part is not a trim part
        {"90", false, false, "", 2},  // plate parts kept with the plate
        {"90", false, true, "", 0},   // ... or dropped for the bare plate
        {"20", false, true, "20", 1}, // the single part asked for
        {"10", false, true, "20", 0}, // any other part goes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMirelPanelCalc::ClassifyLayer(QString::fromLatin1(c.number), c.allParts, parts, plate, c.dropPlate,
                                                 QString::fromLatin1(c.part)),
                  c.expected)
            << c.number << " " << c.part;
    }
    EXPECT_EQ(CMirelPanelCalc::LayerPartNumber(QStringLiteral("[L]123\r\nFelt")), QStringLiteral("123"));
    EXPECT_EQ(CMirelPanelCalc::LayerPartNumber(QStringLiteral("12[3]\nFelt")), QStringLiteral("12[3]"));

    EXPECT_FALSE(CMirelCalc::SwapSides(QStringLiteral("Cabin"), QStringLiteral("Cabin")));
    EXPECT_FALSE(CMirelCalc::SwapSides(QStringLiteral("Dash-C"), QStringLiteral("Cabin")));
    EXPECT_TRUE(CMirelCalc::SwapSides(QStringLiteral("Engine"), QStringLiteral("Cabin")));
    EXPECT_TRUE(CMirelCalc::SwapSides(QStringLiteral("Engine"), QString()));
}

// A program that has the analysis runs it after every acoustic "Calculate ETLs" without
// installing anything: a script's program (calc-etls) gets level 5 as the design program does.
TEST(MirelCalcRules, HavingTheAnalysisIsEnoughForLevelFive)
{
    EXPECT_TRUE(CEtlCalcCommand::HasAcousticAnalysis());
}

} // namespace
