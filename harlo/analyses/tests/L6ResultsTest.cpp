// The L6 results builder and the L6 documents without a model program: output parts merged
// across two models and put in display order, part results found by name, thickness classes,
// the IL/absorption copy text and the parts information's layer table.
#include "analyses/CFlatSampleCalc.h"
#include "analyses/CL6IlAcGraphDoc.h"
#include "analyses/CL6PartsInfoDoc.h"
#include "analyses/CL6TDistGraphDoc.h"
#include "analyses/CMakeL6Results.h"

#include "core/CFlatSampleData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloRecords.h"

#include "L6Fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace L6Fixture;

namespace {

// Hangs part results on the SYSTEM "Dash" of two models and compares what the builder and the
// documents make of them. Slot 0 is Default (model 1) and slot 1 is Mod (model 2) throughout, and
// a row is a place in the part name list. The documents first get their models, SYSTEMs and row
// through SetData and compute in UpdateData; the cells and texts are read after that. Messages
// land in the test document's list, which lets a test check that a failure was reported or that
// nothing was.
class L6Results : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Build comes first because it creates the model "Mod" and the two SYSTEMs. The lookups
        // after it would otherwise find nothing to point at.
        Build(doc.project);
        dash[0] = Dash(doc.project, 1);
        dash[1] = Dash(doc.project, 2);
        builder.SetModel(0, 1, dash[0]);
        builder.SetModel(1, 2, dash[1]);
    }
    CHarloProject& Project() { return doc.project; }
    const COctaveManager* Bands(int model) { return Project().GetModel(model)->GetOctaveManager(); }
    /// Sets the Default model's ETL-part list and display orders.
    void SetOrders(const QList<std::pair<QString, int>>& orders)
    {
        CHarloModelData* model = Project().GetModel(1);
        // The part records and the order flags belong together by index, so both lists are emptied
        // and refilled in step. Clearing only one would pair names with foreign orders.
        model->GetEtlPartsList(0).RemoveAll();
        model->GetEtlPartFlags().RemoveAll();
        for (const auto& [name, order] : orders) {
            auto* record = new TAG_ETLPARTS;
            record->strText2 = name;
            model->GetEtlPartsList(0).Add(record);
            model->GetEtlPartFlags().Add(order);
        }
    }
    QStringList Names(const std::vector<TAG_OUTPUTPART>& parts) const
    {
        QStringList names;
        for (const TAG_OUTPUTPART& p : parts)
            names << p.name;
        return names;
    }

    // Members are built in the order they are declared. The document must precede the builder,
    // which takes the address of its project.
    L6TestDocument doc;
    CHarloSystem* dash[2] = {nullptr, nullptr};
    CMakeL6Results builder{&doc.project};
};

TEST_F(L6Results, OutputPartsMergeBothModelsByRow)
{
    // Default: Carpet (target IL), Felt (source absorption). Mod: Mat and Felt on the target
    // side, Felt on the source side, Grommet (row 3, which Default has no name for), and P1
    // with a cover ratio of 0.
    Part(dash[0], CMakeL6Results::kIlTargetWhole, QStringLiteral("7"), QStringLiteral("Carpet"), 0.5);
    Part(dash[0], CMakeL6Results::kAlphaSourceWhole, QStringLiteral("3"), QStringLiteral("Felt"), 0.2);
    Part(dash[1], CMakeL6Results::kIlTargetWhole, QStringLiteral("9"), QStringLiteral("Mat"), 0.2);
    Part(dash[1], CMakeL6Results::kIlTargetWhole, QStringLiteral("3"), QStringLiteral("Felt"), 0.3);
    Part(dash[1], CMakeL6Results::kAlphaTargetWhole, QStringLiteral("12"), QStringLiteral("Grommet"), 0.1);
    Part(dash[1], CMakeL6Results::kIlSourceWhole, QStringLiteral("3"), QStringLiteral("Felt"), 0.3);
    // The cover ratio of 0 keeps P1 out of the merged parts, though its result exists.
    Part(dash[1], CMakeL6Results::kIlSourceWhole, QStringLiteral("1"), QStringLiteral("P1"), 0.0);

    // Seven results give four parts: P1 drops out, and the three results of Felt become one entry.
    ASSERT_EQ(builder.MakeOutputParts(), 4);
    const std::vector<TAG_OUTPUTPART>& parts = builder.GetOutputParts();
    EXPECT_EQ(Names(parts), (QStringList{"Felt", "Carpet", "Grommet", "Mat"}));
    EXPECT_EQ(parts[0].row, 1);
    // Felt is second in Mod's target list and first in its source list: the source side wins.
    EXPECT_EQ(parts[0].index[0], 0);
    EXPECT_EQ(parts[0].index[1], 0);
    EXPECT_EQ(parts[1].row, 2);
    EXPECT_EQ(parts[1].index[0], 0);
    // An index of -1 marks a model that has no such part.
    EXPECT_EQ(parts[1].index[1], -1);
    // Grommet is only in Mod and Default's name at its row is empty: Mod's own name.
    EXPECT_EQ(parts[2].row, 3);
    EXPECT_EQ(parts[2].index[0], -1);
    // IL and absorption results of one side share one list. Mod's target list is Mat, Felt,
    // Grommet, so Grommet has index 2.
    EXPECT_EQ(parts[2].index[1], 2);
    EXPECT_EQ(parts[3].row, 4);

    // The design sheet takes every part, also those that cover nothing.
    QStringList a[2], b[2];
    // The first pair of lists takes the target side and the second the source side, one list per
    // slot. True also lets in parts with a cover ratio of 0, which is why P1 appears here and is
    // gone in the second call.
    builder.AddPartEtlFuncs(a, b, true);
    EXPECT_EQ(a[1], (QStringList{"Mat", "Felt", "Grommet"}));
    EXPECT_EQ(b[1], (QStringList{"Felt", "P1"}));
    QStringList c[2], d[2];
    builder.AddPartEtlFuncs(c, d, false);
    EXPECT_EQ(d[1], (QStringList{"Felt"}));
}

TEST_F(L6Results, AnySlotWithoutResultsAddsNothing)
{
    Part(dash[1], CMakeL6Results::kIlTargetWhole, QStringLiteral("3"), QStringLiteral("Felt"), 0.3);
    // A slot without a SYSTEM is skipped and the other still counts, so Felt remains with index -1
    // for slot 0.
    builder.SetModel(0, 1, nullptr);
    ASSERT_EQ(builder.MakeOutputParts(), 1);
    EXPECT_EQ(builder.GetOutputParts()[0].index[0], -1);
    // A model index of -1 disables the slot even though its SYSTEM is valid. Now neither slot adds
    // anything.
    builder.SetModel(1, -1, dash[1]);
    EXPECT_EQ(builder.MakeOutputParts(), 0);
}

TEST_F(L6Results, DisplayOrderPutsUnorderedPartsLastInRowOrder)
{
    struct Case {
        QList<std::pair<QString, int>> orders;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, {"P1", "Felt", "Carpet", "Mat"}},
        {{{"Mat", 1}, {"Felt", 2}}, {"Mat", "Felt", "P1", "Carpet"}},
        // 0 (and a negative order the dialog would never store) count as unordered.
        {{{"Carpet", 0}, {"P1", 3}, {"Felt", -2}}, {"P1", "Felt", "Carpet", "Mat"}},
        // Equal orders keep their row order; an order beyond the part count still comes first.
        {{{"Carpet", 2}, {"Mat", 2}, {"P1", 9}}, {"Carpet", "Mat", "P1", "Felt"}},
    };
    for (const Case& c : cases) {
        // The orders must be in the model before the sort, which reads them from there and not
        // from the parts.
        SetOrders(c.orders);
        std::vector<TAG_OUTPUTPART> parts;
        // Row 3 is left out because Default's name there is empty. The parts start in row order,
        // so a stable result can be told from a changed one.
        for (int row : {0, 1, 2, 4}) {
            TAG_OUTPUTPART p;
            p.row = row;
            p.name = Project().GetNameList(2, 1)->GetAt(row);
            parts.push_back(p);
        }
        builder.SortByDisplayOrder(parts);
        EXPECT_EQ(Names(parts), c.expected);
    }
}

TEST_F(L6Results, ModelOutputPartsKeepOneIndexPerModel)
{
    std::vector<TAG_OUTPUTPART2> parts;
    // "Unknown" is in no name list and yields no part, but it still takes up its place. Felt
    // therefore has index 2 in the third list, not 1.
    builder.AddModelOutputParts(parts, {{"Mat", "Felt"}, {}, {"Grommet", "Unknown", "Felt"}},
                                2, {1, 0, 2});
    ASSERT_EQ(parts.size(), 3u);
    // The parts come out by row, not by the order of the lists: Felt is row 1, Grommet 3 and Mat
    // 4.
    EXPECT_EQ(parts[0].name, "Felt");
    EXPECT_EQ(parts[0].index, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(parts[1].name, "Grommet");
    EXPECT_EQ(parts[1].index, (std::vector<int>{-1, -1, 0}));
    EXPECT_EQ(parts[2].row, 4);
}

TEST_F(L6Results, PartResultIsTargetSideFirstAndMissingNamesAreReported)
{
    // At first only the source side has Felt, so that result is returned. The target result added
    // next takes over although it was created later.
    CMirelData* source = Part(dash[0], CMakeL6Results::kTrimsSource, QStringLiteral("3"), QStringLiteral("Felt"), 0.2);
    EXPECT_EQ(builder.GetPartResult(0, 1), source);
    CMirelData* target = Part(dash[0], CMakeL6Results::kTrimsTarget, QStringLiteral("3"), QStringLiteral("Felt"), 0.2);
    EXPECT_EQ(builder.GetPartResult(0, 1), target);
    // Carpet has a name at row 2 but no result. That gives null without a message; only a row
    // without a name is reported.
    EXPECT_EQ(builder.GetPartResult(0, 2), nullptr);
    EXPECT_TRUE(doc.shown.isEmpty());
    // Default has no name at row 3.
    EXPECT_EQ(builder.GetPartResult(0, 3), nullptr);
    ASSERT_EQ(doc.shown.size(), 1);
    EXPECT_EQ(doc.shown[0], "The material part [] is no in this SYSTEM of [Default].");
}

TEST_F(L6Results, ThicknessFileStaysInTheWorkFolder)
{
    const QString work = QStringLiteral("/p/Work");
    // A null expected path means that only the location is checked. In the second case the slashes
    // become underscores and the dots stay, so the name can no longer climb out of the folder.
    struct Case {
        const char* project;
        const char* part;
        const char* expected;
    };
    const Case cases[] = {
        {"/q/car.quill", "PN-12", "/p/Work/car_PN-12.txt"},
        {"/q/car.quill", "../../etc/x", "/p/Work/car_.._.._etc_x.txt"},
        {"/q/..quill", "..", nullptr},
    };
    for (const Case& c : cases) {
        const QString path =
            CMakeL6Results::TdistFilePath(work, QString::fromLatin1(c.project), QString::fromLatin1(c.part));
        EXPECT_TRUE(QDir::cleanPath(path).startsWith(work + QLatin1Char('/'))) << path.toStdString();
        // The parent folder must be exactly the work folder, so a file in a folder below it would
        // fail as well.
        EXPECT_EQ(QFileInfo(path).path(), work) << path.toStdString();
        if (c.expected) {
            EXPECT_EQ(path, QString::fromLatin1(c.expected));
        }
    }
}

TEST_F(L6Results, FailedMaterialImportLeavesNoGroupSoTheNextCallRetries)
{
    // Without a post-processor the import fails, and the SYSTEM keeps no (empty) "Parts" group.
    const L6QuillAccess saved = CMakeL6Results::QuillAccess();
    CMakeL6Results::QuillAccess() = L6QuillAccess();
    EXPECT_FALSE(builder.ImportPartMaterials(0));
    EXPECT_EQ(dash[0]->GetPartsGroup(), nullptr);
    EXPECT_EQ(doc.shown.value(0), CMakeL6Results::kImportFailed);
    // A SYSTEM that has its group is not imported again.
    dash[0]->GetOrAddPartsGroup();
    EXPECT_TRUE(builder.ImportPartMaterials(0));
    EXPECT_EQ(doc.shown.size(), 1);
    CMakeL6Results::QuillAccess() = saved;
}

TEST_F(L6Results, ThicknessFileNeedsAPostProcessorProject)
{
    // Row 1 has a name, so the empty path comes from the project file that the fixture never sets.
    EXPECT_TRUE(builder.GetTdistFile(0, 1).isEmpty());
    EXPECT_EQ(doc.shown.value(0), "Quill project file is not set in the model [Default].");
}

// --- the IL/absorption graph ------------------------------------------------------------------

TEST_F(L6Results, IlAlphaTakesNearestBandsAndSourceSideWhenTargetIsMissing)
{
    // Default on the project's bands (third octaves 100..1000 Hz: 11), Mod on octaves 125..1000.
    const COctaveManager* third = Bands(1);
    const COctaveManager* octave = Bands(2);
    // Part sizes a result by the band count and then writes the given values one after another.
    // The value lists below must therefore have exactly 11 and 4 entries.
    ASSERT_EQ(third->GetFreqCount(), 11);
    ASSERT_EQ(octave->GetFreqCount(), 4);
    Part(dash[0], CMakeL6Results::kIlTargetWhole, "3", "Felt", 0.5,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, third);
    // The values of -1 would show up in the curve if the source side were taken or mixed in while
    // a target result exists.
    Part(dash[0], CMakeL6Results::kIlSourceWhole, "3", "Felt", 0.5,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, third);
    // Mod's IL exists only on the source side and its absorption only on the target side, so the
    // side is chosen separately for the two quantities.
    Part(dash[1], CMakeL6Results::kIlSourceWhole, "3", "Felt", 0.5, {20, 30, 40, 50}, octave);
    Part(dash[1], CMakeL6Results::kAlphaTargetWhole, "3", "Felt", 0.5, {0.1, 0.2, 0.4, 0.8}, octave);

    CL6IlAcGraphDoc il(&Project());
    il.SetData(1, dash[0], 2, dash[1], 1);
    il.UpdateData();
    ASSERT_EQ(il.GetFreqs().size(), 11);
    EXPECT_EQ(il.GetIl(0), (QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // 100 and 160 Hz are nearest 125 Hz; 315 Hz is nearest 250 Hz, 400 Hz nearest 500 Hz.
    EXPECT_EQ(il.GetIl(1), (QList<double>{20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50}));
    // The curve gets zeros for the missing absorption, while the copy text leaves those cells
    // empty.
    EXPECT_EQ(il.GetAlpha(0), QList<double>(11, 0.0));
    EXPECT_DOUBLE_EQ(il.GetAlpha(1)[10], 0.8);
    EXPECT_EQ(il.GetTitle(), "Felt");
    EXPECT_EQ(il.GetCurveNames(), (QStringList{"Default", "Mod"}));

    const QStringList lines = il.WriteText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], "Dash");
    EXPECT_EQ(lines[1], "Felt");
    EXPECT_EQ(lines[2], "IL[dB]\t\t\t\t\tAlpha");
    EXPECT_EQ(lines[3], "Freq.[Hz]\tDefault\tMod\tDiff.\t\tFreq.[Hz]\tDefault\tMod\tDiff.\t\t");
    // Model 0 has no absorption: empty value and difference cells, the block still in column 6.
    EXPECT_EQ(lines[4], "100\t1\t20\t19\t\t100\t\t0.1\t");
    EXPECT_EQ(lines[4].split(QLatin1Char('\t')).size(), 9);
    EXPECT_EQ(lines[4].split(QLatin1Char('\t'))[5], "100");
}

TEST_F(L6Results, IlAlphaWithoutRowOrSystemChangesNothing)
{
    CL6IlAcGraphDoc il(&Project());
    // One missing SYSTEM stops the whole update, even with the other one present. So does the row
    // of -1 below, and the frequencies stay empty as they were.
    il.SetData(1, dash[0], 2, nullptr, 1);
    il.UpdateData();
    EXPECT_TRUE(il.GetFreqs().isEmpty());
    il.SetData(1, dash[0], 2, dash[1], -1);
    il.UpdateData();
    EXPECT_TRUE(il.GetFreqs().isEmpty());
}

// --- the thickness distribution ---------------------------------------------------------------

TEST(L6ThicknessClasses, ClassesCoverTheThickestValue)
{
    struct Case {
        double step;
        std::vector<TAG_TDISTVALUE> values; // thickness in m
        std::vector<double> areas;           // per class
    };
    const Case cases[] = {
        {5.0, {{0.0123, 1.0}, {0.0104, 2.0}, {0.0049, 4.0}}, {4.0, 0.0, 3.0}},
        {5.0, {{0.005, 1.0}}, {0.0, 1.0}},
        {5.0, {}, {0.0}},
        // A negative thickness counts in no class.
        {2.0, {{-0.001, 1.0}, {0.0019, 2.0}}, {2.0}},
    };
    for (const Case& c : cases) {
        // Starting at 0 gives an empty list one class and ignores negative values. Thicknesses are
        // in metres and classes in millimetres, hence the factor of 1000.
        double largest = 0.0;
        for (const auto& v : c.values)
            largest = std::max(largest, v.thickness * 1000.0);
        std::vector<TAG_TDISTVALUE> classes = CL6TDistGraphDoc::MakeClasses(c.step, largest);
        // A class includes its lower edge. With a step of 5, the values 12.3 and 10.4 mm fall in
        // class 2 (1 + 2 = 3), 4.9 mm in class 0, and exactly 5 mm in class 1.
        CL6TDistGraphDoc::FillClasses(classes, c.values);
        ASSERT_EQ(classes.size(), c.areas.size());
        for (size_t k = 0; k < classes.size(); ++k) {
            EXPECT_DOUBLE_EQ(classes[k].thickness, double(k) * c.step);
            EXPECT_DOUBLE_EQ(classes[k].area, c.areas[k]) << k;
        }
    }
    // A tiny step cannot make millions of classes: the thickest values share the last one.
    std::vector<TAG_TDISTVALUE> capped = CL6TDistGraphDoc::MakeClasses(1e-6, 50.0);
    EXPECT_EQ(int(capped.size()), CL6TDistGraphDoc::kMaxClasses);
    CL6TDistGraphDoc::FillClasses(capped, {{0.05, 3.0}});
    EXPECT_DOUBLE_EQ(capped.back().area, 3.0);
}

TEST_F(L6Results, ThicknessDocumentSumsBothSidesAndWritesLowerEdges)
{
    // Default's total is 1 + 3 + 4 = 8. The class from 0 mm holds 3, which is 37.5 %, and the
    // class from 10 mm holds 1 + 4 = 5, which is 62.5 %.
    Part(dash[0], CMakeL6Results::kTrimsTarget, "3", "Felt", 0.5)->m_thickness = {{0.0123, 1.0}, {0.0049, 3.0}};
    Part(dash[0], CMakeL6Results::kTrimsSource, "3", "Felt", 0.5)->m_thickness = {{0.0104, 4.0}};
    Part(dash[1], CMakeL6Results::kTrimsTarget, "3", "Felt", 0.5)->m_thickness = {{0.002, 2.0}};
    Project().SetThicknessStep(5.0);
    CL6TDistGraphDoc tdist(&Project());
    tdist.SetData(1, dash[0], 2, dash[1], 1);
    tdist.UpdateData();
    ASSERT_EQ(tdist.GetClasses(0).size(), 3u);
    // Mod's only value is 2 mm, yet it gets three classes. Both models share the scale of the
    // thickest value so that their rows line up.
    ASSERT_EQ(tdist.GetClasses(1).size(), 3u);
    EXPECT_DOUBLE_EQ(tdist.GetTotalArea(0), 8.0);
    EXPECT_DOUBLE_EQ(tdist.GetPercent(0, 0), 37.5);
    EXPECT_DOUBLE_EQ(tdist.GetPercent(0, 2), 62.5);
    EXPECT_DOUBLE_EQ(tdist.GetPercent(1, 0), 100.0);
    EXPECT_EQ(tdist.WriteText(), "Dash\nFelt\nThickness Area[%]\nThickness[mm]\tDefault\tMod\n"
                                 "0.0\t37.5\t100.0\n5.0\t0.0\t0.0\n10.0\t62.5\t0.0\n");
    // Switching to areas needs no new UpdateData; only the text changes. The last class now reads
    // 5.00, the area itself, with two decimals.
    tdist.SetPercentage(false);
    EXPECT_TRUE(tdist.WriteText().endsWith("10.00\t5.00\t0.00\n"));
    // A part a model lacks: empty classes and a total of 0, never a division by it.
    tdist.SetRow(2);
    tdist.UpdateData();
    EXPECT_EQ(tdist.GetClasses(0).size(), 1u);
    EXPECT_DOUBLE_EQ(tdist.GetPercent(0, 0), 0.0);
}

// --- the parts information --------------------------------------------------------------------

CFlatSampleData::CLayer Layer(const char* material, double thickness, const char* part = "3")
{
    // The default part number "3" is the one under which these tests file Felt. It has to agree
    // with the part datum for the layers to be matched with their materials.
    CFlatSampleData::CLayer l;
    l.partNo = QString::fromLatin1(part);
    l.materialNo = QString::fromLatin1(material);
    l.type = QStringLiteral("Fiber");
    l.materialName1 = QStringLiteral("Mat-") + l.materialNo;
    l.thickness = thickness;
    l.worksheetPart = QStringLiteral("W1");
    return l;
}

TEST(L6PartsLayers, EqualAdjacentLayersMerge)
{
    CFlatSampleData from;
    // The order is part of the test, since only neighbours can merge. 2.0 and 2.01 differ by half
    // a percent and are added up.
    for (const auto& l : {Layer("A", 2.0), Layer("A", 2.01), Layer("A", 2.0), Layer("A", 2.1), Layer("B", 2.1)})
        from.AddLayer(l);
    CFlatSampleData to;
    CFlatSampleCalc::CopyMergedLayers(from, to);
    ASSERT_EQ(to.GetLayerCount(), 4);
    // 2.0 + 2.01 = 4.01, which is no longer within 1 % of the next 2.0; 2.0 and 2.1 stay apart,
    // and so do two materials of the same thickness.
    EXPECT_DOUBLE_EQ(to.GetLayerThickness(0), 4.01);
    EXPECT_DOUBLE_EQ(to.GetLayerThickness(1), 2.0);
    EXPECT_DOUBLE_EQ(to.GetLayerThickness(2), 2.1);
    EXPECT_EQ(to.GetLayerMaterialNo(2), "A");
    EXPECT_EQ(to.GetLayerMaterialNo(3), "B");
}

TEST_F(L6Results, PartsInfoShowsValuesLayersAndLocks)
{
    CMirelData* result = Part(dash[0], CMakeL6Results::kTrimsTarget, "3", "Felt", 0.25);
    result->m_area = 1.5;
    result->m_mass = 0.75;
    // Ratios are stored as fractions and shown in percent: 0.031 becomes 3.10 and the cover ratio
    // of 0.25 becomes 25.00.
    result->m_holeRatio = 0.031;
    result->m_text = QStringLiteral("Acme");
    auto flat = std::make_unique<CFlatSampleData>();
    // Material 12 appears twice with another layer between. The table shows it once with the range
    // 2.00 - 3.50, so four layers give three rows.
    for (const auto& l : {Layer("12", 2.0), Layer("13", 0.05), Layer("12", 3.5), Layer("14", 1.0)})
        flat->AddLayer(l);
    // The result owns the sample from here on, and the local pointer is empty.
    result->SetFlatSample(std::move(flat));
    // The part datum with the materials' densities.
    CTakPartsGroup* group = dash[0]->GetOrAddPartsGroup();
    auto* part = new CTakPart(group);
    part->SetPart(QStringLiteral("3"), QStringLiteral("[X]Felt"));
    struct Density {
        const char* id;
        double area;
        double volume;
    };
    // A positive area density wins, so 12 shows 1.20 kg/m^2 although it also has a volume density.
    // 13 falls back to 30.0 kg/m^3, and 14 has no positive value and shows 0 without a unit.
    for (const Density& d : {Density{"12", 1.2, 80.0}, Density{"13", 0.0, 30.0}, Density{"14", -1.0, 0.0}}) {
        auto* m = new CTakPartMaterial(part);
        m->SetLabels(QString::fromLatin1(d.id), QString(), QString());
        m->GetProperty(6) = d.area;
        m->GetProperty(0) = d.volume;
    }

    CL6PartsInfoDoc info(&Project());
    info.SetData(1, dash[0], 2, dash[1], 1);
    info.UpdateData();
    EXPECT_FALSE(info.IsLocked(0));
    EXPECT_EQ(info.GetInfoCells(0), (QStringList{"3.10", "1.50", "0.750", "25.00", "Acme"}));
    // Mod has no result of the part and no part datum: empty cells, no layers, locked.
    EXPECT_EQ(info.GetInfoCells(1), QStringList(5, QString()));
    EXPECT_TRUE(info.GetLayers(1).empty());
    ASSERT_EQ(info.GetLayers(0).size(), 3u);
    EXPECT_EQ(info.GetLayerCells(0, 0), (QStringList{"Mat-12", "Fiber", "1.20", "kg/m^2", "2.00 - 3.50"}));
    // The thin layer of 0.05 mm gets four decimals, where the thicker ones get two.
    EXPECT_EQ(info.GetLayerCells(0, 1), (QStringList{"Mat-13", "Fiber", "30.0", "kg/m^3", "0.0500"}));
    EXPECT_EQ(info.GetLayerCells(0, 2), (QStringList{"Mat-14", "Fiber", "0", "", "1.00"}));
    // Asking for a row past the last layer returns five empty cells, so a caller may read beyond
    // the end.
    EXPECT_EQ(info.GetLayerCells(0, 3), QStringList(5, QString()));

    // The lock shows after the next UpdateData. It replaces the material name by its number and
    // hides the type, while density and thickness stay visible.
    part->SetLockNumber(2);
    info.UpdateData();
    EXPECT_EQ(info.GetLayerCells(0, 0), (QStringList{"Material 12/(Locked)", "", "1.20", "kg/m^2", "2.00 - 3.50"}));

    const QStringList text = info.WriteText().split(QLatin1Char('\n'));
    EXPECT_EQ(text[2], "[Part Info.]\tDefault\tMod");
    // In the copy text Mod's missing hole ratio is written as 0.00, unlike its empty cell above.
    EXPECT_EQ(text[3], "Open Hole Ratio [%]\t3.10\t0.00");
    EXPECT_EQ(text[7], "Supplier\tAcme\t");
    EXPECT_EQ(text[9], "[Part Layer]");
    EXPECT_EQ(text[10], "Default\tMaterial Name\tType\tDensity\t\tThickness [mm]");
    EXPECT_EQ(text[11], "1\tMaterial 12/(Locked)\t\t1.20\tkg/m^2\t2.00 - 3.50");

    // The supplier is written straight into the part result. Mod has no result to hold it, so the
    // same call on slot 1 returns false.
    EXPECT_TRUE(info.SetSupplier(0, QStringLiteral("Other")));
    EXPECT_EQ(result->m_text, "Other");
    EXPECT_FALSE(info.SetSupplier(1, QStringLiteral("None")));
}

TEST_F(L6Results, PartsInfoWithoutPartDatumHasNoLayers)
{
    CMirelData* result = Part(dash[0], CMakeL6Results::kTrimsSource, "3", "Felt", 0.5);
    auto flat = std::make_unique<CFlatSampleData>();
    flat->AddLayer(Layer("12", 2.0));
    result->SetFlatSample(std::move(flat));
    CL6PartsInfoDoc info(&Project());
    info.SetData(1, dash[0], 2, dash[1], 1);
    info.UpdateData();
    // The cover ratio proves that the source-side result was found. The layers are empty only
    // because the SYSTEM has no part datum, although the flat sample has one layer.
    EXPECT_EQ(info.GetInfoCells(0)[3], "50.00");
    EXPECT_TRUE(info.GetLayers(0).empty());
}

} // namespace
