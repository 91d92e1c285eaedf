// Table windows without their widgets: keyed chart settings and the ranges they give, the axis
// settings' read and write, the comparison's paste and differences, the decibel copy text and
// the dissipated-power table.
#include "views/CCompTableData.h"
#include "views/CPowerDissCont.h"
#include "views/CTablePaste.h"
#include "views/CTableSettings.h"

#include "model/CDBFunc.h"

#include "archive/CArchive.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Curve numbers used below follow this order: 0 this result, 1 the external one, 2 their
// difference, 3 the second difference. Paste and copy count table columns instead, where column 0
// holds the frequency, so curve 1 is column 2.
CZoSubsystemTable Columns()
{
    CZoSubsystemTable t;
    for (const char* c : {"This Result", "Ext. Result", "Diff.", "Ext. Diff."})
        t.Add(QString::fromLatin1(c));
    return t;
}

/// A decibel comparison of SPLs over 250, 500 and 1000 Hz: 80, 70, no data shown; nothing compared.
std::unique_ptr<CMultiDBFunc> SplComparison()
{
    auto f = std::make_unique<CMultiDBFunc>("SPL Comparison", Columns(), 3, nullptr, ElementType::CavitySpl);
    const double freqs[] = {250, 500, 1000};
    // -307 marks a missing level, written as "---" in pasted and copied text. Only curve 0 is
    // filled here; the tests rely on the compared curve starting at -307.
    const double levels[] = {80, 70, -307};
    for (int b = 0; b < 3; ++b) {
        f->DataIndex(b) = freqs[b];
        f->GetPointData(b)[0] = levels[b];
    }
    return f;
}

} // namespace

TEST(TableDataTest, SettingsAreKeyedByKindAndRangesFallBackToAutomatic)
{
    CMElement e(QStringLiteral("table"));
    int i = 0;
    double d = 0;
    EXPECT_FALSE(GetTableIntSetting(&e, TableKey::MainManual, i));
    SetTableIntSetting(&e, TableKey::MainManual, 1);
    EXPECT_TRUE(GetTableIntSetting(&e, TableKey::MainManual, i));
    EXPECT_EQ(i, 1);
    // The same key was just found as an integer, so an item is matched by its type as well as its
    // key.
    EXPECT_FALSE(GetTableRealSetting(&e, TableKey::MainManual, d)) << "an integer item is no real";

    // Manual but minimum 50 above maximum 20: automatic.
    SetTableRealSetting(&e, TableKey::MainMin, 50);
    SetTableRealSetting(&e, TableKey::MainMax, 20);
    EXPECT_FALSE(MainAxisRange(&e, true, 1, 100).has_value());
    SetTableRealSetting(&e, TableKey::MainMin, 20);
    SetTableRealSetting(&e, TableKey::MainMax, 50);
    // Once the limits are in order, the stored range wins over the data's 1 to 100.
    EXPECT_EQ(MainAxisRange(&e, true, 1, 100), std::make_pair(20.0, 50.0));
    // Automatic logarithmic kinds take the decades round the positive data.
    SetTableIntSetting(&e, TableKey::MainManual, 0);
    EXPECT_FALSE(MainAxisRange(&e, true, 1, 100).has_value());
    // Each end moves outwards to a power of ten: 0.003 down to 0.001 and 42 up to 100. The kind
    // tested one line above has no such rule and returns no range when automatic.
    EXPECT_EQ(MainAxisRange(&e, false, 0.003, 42), std::make_pair(0.001, 100.0));
    // Zero has no decade, so the stored limits serve although the manual setting is off.
    EXPECT_EQ(MainAxisRange(&e, false, 0, 0), std::make_pair(20.0, 50.0)) << "no positive data: the stored range";

    // The share is created with 0.2 when absent.
    CMElement c(QStringLiteral("comparison"));
    EXPECT_DOUBLE_EQ(DiffAxisShare(&c), 0.2);
    // Asking for the share has written it into the element, so a mere read changes the element's
    // data.
    EXPECT_TRUE(GetTableRealSetting(&c, TableKey::DiffShare, d));
    EXPECT_FALSE(DiffAxisRange(&c).has_value());
}

TEST(TableDataTest, AxisSettingsWriteTheDifferenceAxisOnlyForComparisons)
{
    CCustomGraphSettings s;
    s.mainMode = 1;
    s.mainMin = 40;
    s.mainMax = 90;
    s.diffMode = 1;
    s.diffMin = -5;
    s.diffMax = 5;
    s.share = 0.3;
    CMElement data(QStringLiteral("data"));
    CMElement comp(QStringLiteral("comp"));
    // The flag says whether the element is a comparison. Without it the difference settings are
    // left out, which the missing DiffManual item shows below.
    ASSERT_TRUE(s.Write(&data, false));
    ASSERT_TRUE(s.Write(&comp, true));
    int i = 0;
    EXPECT_FALSE(GetTableIntSetting(&data, TableKey::DiffManual, i));
    EXPECT_EQ(DiffAxisRange(&comp), std::make_pair(-5.0, 5.0));

    // Read into fresh settings, so the values checked come from the element and not from `s`.
    CCustomGraphSettings back;
    back.Read(&comp);
    EXPECT_EQ(back.mainMode, 1);
    EXPECT_DOUBLE_EQ(back.mainMax, 90);
    EXPECT_EQ(back.diffMode, 1);
    EXPECT_DOUBLE_EQ(back.share, 0.3);

    s.share = 0.95;
    CMElement untouched(QStringLiteral("x"));
    // The share is checked before anything is stored: the valid main limits are not written
    // either, and the element stays without items.
    EXPECT_FALSE(s.Write(&untouched, true));
    EXPECT_EQ(untouched.GetZoStdDataList().GetCount(), 0);
}

TEST(TableDataTest, PasteRefusesBadCellsWithTheirPlaceAndChangesNothing)
{
    std::vector<std::vector<double>> cells;
    QString error;
    // Tabs part cells, and both \r\n and \n end a row. "---" becomes the missing value -307, and
    // blank lines at the end add no row.
    ASSERT_TRUE(CTablePaste::Parse("1.5\t-2e-3\r\n---\t7\n\n", cells, error));
    EXPECT_EQ(cells, (std::vector<std::vector<double>>{{1.5, -0.002}, {-307, 7}}));
    // The place in the message counts from 1 within the pasted text, not within the table.
    EXPECT_FALSE(CTablePaste::Parse("1\t2\n3\t4,5\n", cells, error));
    EXPECT_EQ(error, "row 2, column 2: \"4,5\" is not a number");
    // An empty cell in front of a tab is an error, unlike the blank last line accepted above.
    EXPECT_FALSE(CTablePaste::Parse("1\n\t2\n", cells, error));
    EXPECT_EQ(error, "row 2, column 1: \"\" is not a number");

    auto f = SplComparison();
    using E = CCompTableData::EPaste;
    // Row 0 holds the headings, column 1 this result and column 3 the computed difference. Column
    // 2 does take a paste, but not when it starts at row 2.
    for (auto [row, col] : {std::pair{0, 2}, {1, 1}, {1, 3}, {2, 2}})
        EXPECT_EQ(CCompTableData::Paste(f.get(), row, col, "75", false, error), E::NotPasteable) << row << "," << col;
    EXPECT_EQ(CCompTableData::Paste(f.get(), 1, 2, "75\nabc\n", false, error), E::BadText);
    EXPECT_TRUE(error.contains("row 2, column 1"));
    // Four values do not fit three bands, and two do not fit from the last column on. An
    // overhanging paste is refused as a whole, not cut to size.
    EXPECT_EQ(CCompTableData::Paste(f.get(), 1, 2, "1\n2\n3\n4\n", false, error), E::Outside);
    EXPECT_EQ(CCompTableData::Paste(f.get(), 1, 4, "1\t2\n", false, error), E::Outside);
    // The text with "abc" began with a valid 75, so this also shows that the whole text is checked
    // before the first cell is stored.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(f->GetPointData(b)[1], -307.0) << "nothing pasted";
}

TEST(TableDataTest, ComparisonPasteStoresUnweightedLevelsAndRecomputesDifferences)
{
    auto f = SplComparison();
    QString error;
    // A-weighted levels pasted while the options show A-weighting.
    const double a250 = GetAWeightingDecibel(250, 0);
    // The flag says the text is A-weighted, while the function stores unweighted levels. The
    // weighting of a 0 dB level is the correction itself, so 70 is stored as 70 - a250.
    ASSERT_EQ(CCompTableData::Paste(f.get(), 1, 2, "70\n---\n60\n", true, error), CCompTableData::EPaste::Pasted);
    EXPECT_NEAR(f->GetPointData(0)[1], 70 - a250, 1e-12);
    // The difference is this result minus the external one, both unweighted: 80 - (70 - a250).
    EXPECT_NEAR(f->GetPointData(0)[2], 80 - (70 - a250), 1e-12);
    EXPECT_EQ(f->GetPointData(1)[1], -307.0);
    EXPECT_EQ(f->GetPointData(1)[2], -307.0) << "no compared level: no difference";
    EXPECT_EQ(f->GetPointData(2)[2], -307.0) << "no shown level: no difference";
    // The second difference curve takes values as they are.
    ASSERT_EQ(CCompTableData::Paste(f.get(), 1, 4, "1.5\n", true, error), CCompTableData::EPaste::Pasted);
    // Stored as 1.5 although the text was flagged as A-weighted: a weighting would cancel out in a
    // difference.
    EXPECT_EQ(f->GetPointData(0)[3], 1.5);

    // Other functions: a difference is 0 where either value is not positive.
    CZoUnfixVecFunc energies(QStringLiteral("Energy Comparison"), Columns(), 2, nullptr, ElementType::EnergyFunc);
    energies.GetPointData(0)[0] = 3.0;
    energies.GetPointData(1)[0] = 3.0;
    // The A-weighting flag has no effect on energies: 3 - 1 gives 2. In the second band the
    // compared value is 0, so the difference is 0 and not 3.
    ASSERT_EQ(CCompTableData::Paste(&energies, 1, 2, "1\n0\n", true, error), CCompTableData::EPaste::Pasted);
    EXPECT_EQ(energies.GetPointData(0)[2], 2.0);
    EXPECT_EQ(energies.GetPointData(1)[2], 0.0);
}

TEST(TableDataTest, CopyTextWeightsLevelsButNotDifferencesOrMissingValues)
{
    auto f = SplComparison();
    f->GetPointData(0)[1] = 70;
    // The level was written directly, past Paste, so the differences must be recomputed before
    // copying.
    CCompTableData::RecalcDifferences(f.get());
    const QString a = CCompTableData::CopyNumber(GetAWeightingDecibel(250, 80));
    const QString b = CCompTableData::CopyNumber(GetAWeightingDecibel(250, 70));
    // Both levels at 250 Hz shift by the same weighting, so their difference stays 80 - 70 = 10.
    // Missing values must skip the weighting, or -307 would turn into a number instead of "---".
    const QString withHeaders = CCompTableData::CopyText(f.get(), true, nullptr, true, true);
    EXPECT_EQ(withHeaders, "SPL Comparison [dB (A-Weighting)]\n"
                           "Freq.[Hz]\tThis Result\tExt. Result\tDiff.\tExt. Diff.\r\n"
                           "250\t" + a + "\t" + b + "\t10\t---\r\n"
                           "500\t" + CCompTableData::CopyNumber(GetAWeightingDecibel(500, 70)) + "\t---\t---\t---\r\n"
                           "1000\t---\t---\t---\t---\r\n");
    // Without headers a comparison still starts with its title line; a plain table does not.
    CZoTableRect one{1, 3, 1, 3};
    // The rectangle is the single cell in row 1, column 3, the difference of the first band. The
    // last flag marks a comparison and alone decides about the title line here.
    EXPECT_EQ(CCompTableData::CopyText(f.get(), false, &one, false, true), "SPL Comparison [dB]\n10\r\n");
    EXPECT_EQ(CCompTableData::CopyText(f.get(), false, &one, false, false), "10\r\n");
}

// A single spectrum's column is headed as the window heads it: by its subsystem, else by its own
// name (which carries its cavity), never by its number.
TEST(TableDataTest, CopyHeadsASingleSpectrumByItsSubsystemOrName)
{
    CDBFunc spl(QStringLiteral("SPL [Cabin front-]"), 2, nullptr, ElementType::CavitySpl);
    CZoPowerFunc power(QStringLiteral("Input power"), QStringLiteral("Hood-F"), 2);
    CZoPowerFunc unnamed(QStringLiteral("Input power"), QString(), 2);
    const struct {
        CZoFuncElement* function;
        const char* heading;
    } cases[] = {{&spl, "SPL [Cabin front-]"}, {&power, "Hood-F"}, {&unnamed, "Input power"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        CZoFuncElement* f = c.function;
        for (int b = 0; b < 2; ++b) {
            f->DataIndex(b) = 250.0 * (b + 1);
            f->GetPointData(b)[0] = 60.0 + b;
        }
        EXPECT_EQ(CCompTableData::ColumnHeading(c.function, 0), QString::fromLatin1(c.heading));
        // The title line ends in \n and the others in \r\n, so after this split the title and the
        // heading row share the first piece. That is why only its end is compared.
        const QStringList lines = CCompTableData::CopyText(c.function, true, nullptr, false, false).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Freq.[Hz]\t") + QString::fromLatin1(c.heading))) << lines[0].toStdString();
    }
}

TEST(TableDataTest, DissipatedPowerRanksStablyAndSurvivesTheArchive)
{
    CZoSubsystemTable t;
    for (const char* s : {"Floor", "Dash", "Roof"})
        t.Add(QString::fromLatin1(s));
    // A band holds one entry more than the table has subsystems, here index 3.
    CPowerDissCont d(QStringLiteral("Dissipated Power"), t, 2);
    d.DataIndex(0) = 250;
    d.DataIndex(1) = 500;
    const double band0[] = {1, 3, 1, 99};
    for (int j = 0; j < 4; ++j)
        d.Dissipation(0, j) = band0[j];
    d.Recalculate();
    // Dash first; Floor and Roof tie and keep their table order; the extra entry stays last.
    EXPECT_EQ(d.GetOrder(0, 0), 1);
    EXPECT_EQ(d.GetOrder(0, 1), 0);
    EXPECT_EQ(d.GetOrder(0, 2), 2);
    EXPECT_EQ(d.GetOrder(0, 3), 3);
    // The extra 99 stays out of the total: 3 / (1 + 3 + 1) = 60 %.
    EXPECT_DOUBLE_EQ(d.GetRate(0, 1), 60.0);
    // The second band was left at zero, so a plain share would be 0 / 0.
    EXPECT_EQ(d.GetRate(1, 0), 0.0) << "a band without dissipation has no shares";
    EXPECT_EQ(d.GetTableCellData(0, 0, 0, 2), "250[Hz]");
    // Table rows run by rank, so row 1 is Dash. The copied text below keeps the subsystem table's
    // order and starts with Floor.
    EXPECT_EQ(d.GetTableCellData(1, 1, 0, 2), "Dash");
    EXPECT_EQ(d.GetTableCellData(1, 3, 0, 2), "60.0");

    // The copy goes through the archive and is owned here; `back` only points into it.
    std::unique_ptr<CObject> copy(DuplicateSerializable(d));
    auto* back = dynamic_cast<CPowerDissCont*>(copy.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 3);
    EXPECT_EQ(back->GetDissipation(0, 3), 99.0);
    EXPECT_EQ(back->GetOrder(0, 0), 1);

    QString text;
    ASSERT_TRUE(back->CopyToClipboard(text, 0, 0, nullptr));
    // The extra entry does not appear in the copied text: after Roof comes the empty line that
    // parts the bands.
    EXPECT_TRUE(text.startsWith("250\tDissipation (W)\tRate (%)\n"
                                "Floor\t1.000000e+00\t2.000000e+01\n"
                                "Dash\t3.000000e+00\t6.000000e+01\n"
                                "Roof\t1.000000e+00\t2.000000e+01\n\r\n"
                                "500\tDissipation (W)\tRate (%)\n"));
}
