// The summary document on a small project: the order of the rows under the three sorts, the
// value kinds of both summaries, the averaged left-right SYSTEMs, the cell texts and the
// clipboard texts.
#include "SummaryFixture.h"

#include "presentation/CSummaryDoc.h"

#include "core/CHarloSystem.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <memory>

namespace {

using namespace SummaryFixture;

class SummaryDocTest : public ::testing::Test {
protected:
    void Make(const QStringList& systems) { Build(P(), systems); }
    CHarloProject& P() { return m_doc.project; }
    QStringList Rows(const CSummaryDoc& doc) const
    {
        QStringList rows;
        for (int r = 0; r < doc.GetRowCount(); ++r)
            rows << doc.GetRowSubsystem(r);
        return rows;
    }
    /// A fresh acoustic summary, its columns built and its matrix filled.
    std::unique_ptr<CSummaryDoc> Refill(std::unique_ptr<CSummaryDoc> doc)
    {
        doc->BuildColumns();
        doc->UpdateEtlMatrix();
        return doc;
    }

    SummaryTestDocument m_doc;
};

TEST_F(SummaryDocTest, RowsFollowTheSortModes)
{
    Make({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Reference model 0, compare model 2. The sort keys of each mode:
    //   value:      a 5, b 5, c 7
    //   difference: |ref| - |compare| (magnitudes): a 5 vs -3 -> 2, b 5 vs 1 -> 4, c 7 vs 6 -> 1
    //   display:    a 3, b 1, c 2
    const double ref[3] = {5, 5, 7}, cmp[3] = {-3, 1, 6};
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int i = 0; i < 3; ++i) {
        SetComponents(P(), 0, names[i], ref[i], 0, 0);
        SetComponents(P(), 2, names[i], cmp[i], 0, 0);
    }
    const int orders[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i)
        System(P(), 1, names[i])->SetEnabled(orders[i]);
    P().SetCompareModel(2);

    struct Case {
        int mode;
        QStringList order;
    } cases[] = {
        // Equal values never change places, but the exchange of a and c moves a behind b.
        {0, {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
        {1, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}},
        {2, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}},
    };
    for (const Case& c : cases) {
        P().SetSortMode(c.mode);
        auto doc = Refill(std::make_unique<CSummaryDocAc>());
        EXPECT_EQ(Rows(*doc), c.order) << "sort mode " << c.mode;
        // The cells move with their rows, and the indices follow (b is SYSTEM 2).
        const int b = int(Rows(*doc).indexOf(QStringLiteral("b")));
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, b, 0), 5.0);
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, b, 2), 1.0);
        EXPECT_EQ(doc->GetRowSystemIndex(b), 1);
        EXPECT_EQ(doc->GetValueMatrix()->GetRowSubsystem(b), QStringLiteral("b"));
    }

    // A reference model that is not a column (display order 0) fills no reference and sorts
    // nothing; the other columns still fill.
    P().SetSortMode(0);
    P().GetModel(0)->SetDisplayOrder(0);
    auto doc = Refill(std::make_unique<CSummaryDocAc>());
    EXPECT_EQ(doc->GetReferenceColumn(), -1);
    EXPECT_EQ(doc->GetColumnCount(), 2);
    EXPECT_EQ(Rows(*doc), names);
    EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, 0, 1), -3.0);
}

TEST_F(SummaryDocTest, ValueKindsTakeTheirFunctions)
{
    Make({QStringLiteral("Dash"), QStringLiteral("Roof")});
    SetComponents(P(), 0, QStringLiteral("Dash"), 10, 20, 30);
    SetComponents(P(), 0, QStringLiteral("Roof"), 40, 1, 2);
    SetEr(P(), 0, QStringLiteral("Dash"), 8, 5, 6);
    SetComponents(P(), 0, QStringLiteral("Dash"), 0, 0, 0, kHarloKindStructural);
    // Structural: the plain function itself and its children by type.
    const COctaveManager* bands = P().GetModel(0)->GetOctaveManager();
    CZoFunc* st = System(P(), 0, QStringLiteral("Dash"), kHarloKindStructural)->GetOrAddSystemEtl(false, bands);
    Fill(st, 33);
    Child(st, EtlText::DissipationSource, EtlType::DissipationSource, 3, bands);
    Child(st, EtlText::Radiation, EtlType::Radiation, 4, bands);
    SetEr(P(), 0, QStringLiteral("Dash"), 8, 5, 6, kHarloKindStructural);

    struct Case {
        bool acoustic;
        int kind;
        QString name;
        QString label;
        int type;
        double dash;      ///< value cell of Dash in the reference column
        double dashEtl;   ///< what Dash sorts by
    } cases[] = {
        {true, 0, QStringLiteral("SYSTEM ETL"), QStringLiteral("SYSTEM ETL [dB]\n"), 1, 60, 60},
        // Components sort by the SYSTEM ETL, not by what they show.
        {true, 1, QStringLiteral("Absorption (Target)"), QStringLiteral("Absorption (Target) [dB]\n"), 2, 10, 60},
        {true, 2, QStringLiteral("Absorption (Source)"), QStringLiteral("Absorption (Source) [dB]\n"), 3, 20, 60},
        {true, 3, QStringLiteral("Insulation"), QStringLiteral("Insulation [dB]\n"), 4, 30, 60},
        {true, 4, QStringLiteral("Calc. - Exp. ER"), QStringLiteral("Calc. - Exp. ER [dB]\n"), -1, 3, 3},
        {true, 5, QStringLiteral("Calc. ER"), QStringLiteral("Calc. ER [dB]\n"), 16, 8, 8},
        {true, 7, QStringLiteral("Exp. Coherence"), QStringLiteral("Exp. Coherence\n"), 27, 0, 0},
        {true, 12, QString(), QStringLiteral("SYSTEM ETL [dB]\n"), -1, 0, 0},
        {false, 0, QStringLiteral("SYSTEM ETL"), QStringLiteral("SYSTEM ETL [dB]\n"), 1, 33, 33},
        // Named "Dissipation (Input)" in titles, labelled "Dissipation (Source)" in texts.
        {false, 1, QStringLiteral("Dissipation (Input)"), QStringLiteral("Dissipation (Source) [dB]\n"), 31, 3, 33},
        {false, 4, QStringLiteral("Radiation"), QStringLiteral("Radiation [dB]\n"), 28, 4, 33},
        {false, 6, QStringLiteral("Calc. - Exp. ER"), QStringLiteral("Calc. - Exp. ER [dB]\n"), -1, 3, 3},
        {false, 9, QStringLiteral("Exp. Coherence"), QStringLiteral("Exp. Coherence\n"), 27, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSummaryDoc> doc;
        if (c.acoustic)
            doc = std::make_unique<CSummaryDocAc>();
        else
            doc = std::make_unique<CSummaryDocSt>();
        doc->SetValueKind(c.kind);
        doc = Refill(std::move(doc));
        const QString what = QStringLiteral("%1 kind %2").arg(c.acoustic ? "acoustic" : "structural").arg(c.kind);
        EXPECT_EQ(doc->GetValueKindName(), c.name) << what.toStdString();
        EXPECT_EQ(doc->GetValueKindLabel(), c.label) << what.toStdString();
        EXPECT_EQ(doc->GetFuncType(c.kind), c.type) << what.toStdString();
        const int dash = int(Rows(*doc).indexOf(QStringLiteral("Dash")));
        ASSERT_GE(dash, 0) << what.toStdString();
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, dash, 0), c.dash) << what.toStdString();
        EXPECT_DOUBLE_EQ(doc->GetEtlMatrix()->DataValue(0, dash, 0), c.dashEtl) << what.toStdString();
        // A model without results shows nothing; its bands hold no data.
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, dash, 2), 0.0) << what.toStdString();
        const CZoVecFunc* rowBands = doc->BuildRowBands(dash);
        ASSERT_NE(rowBands, nullptr);
        EXPECT_EQ(rowBands->GetDataCount(), 11);
        EXPECT_LE(rowBands->DataValue(0, 2), -307.0) << what.toStdString();
    }
}

TEST_F(SummaryDocTest, LeftAndRightSystemsAverageIntoHiddenOnes)
{
    Make({QStringLiteral("Door-L"), QStringLiteral("Door-R"), QStringLiteral("Roof")});
    for (int m : {0, 1, 2}) {
        SetComponents(P(), m, QStringLiteral("Door-L"), 10, 2, 30);
        SetComponents(P(), m, QStringLiteral("Door-R"), 20, 4, 40);
        SetEr(P(), m, QStringLiteral("Door-L"), 6, 2, 5);
    }
    // Model 2 only maps the left side; model 0 has a user's own SYSTEM named like an average.
    P().GetModel(2)->GetNameList(0)->SetAt(1, QString());
    auto* user = static_cast<CHarloSystem*>(
        P().GetSystemGroup(kHarloKindAcoustic, 0)->AddSystem(QStringLiteral("Door-LR"), kHarloKindAcoustic));

    // Without averaging the sides are two rows.
    auto plain = Refill(std::make_unique<CSummaryDocAc>());
    EXPECT_EQ(Rows(*plain), (QStringList{QStringLiteral("Door-R"), QStringLiteral("Door-L"), QStringLiteral("Roof")}));

    P().SetLeftRightAveraging(1);
    for (int pass = 0; pass < 2; ++pass) {
        auto doc = Refill(std::make_unique<CSummaryDocAc>());
        ASSERT_EQ(Rows(*doc), (QStringList{QStringLiteral("Door"), QStringLiteral("Roof")})) << "pass " << pass;
        EXPECT_TRUE(doc->IsRowAveraged(0));
        EXPECT_EQ(doc->GetRowSystemIndex(0), 0);
        CHarloSystemGroup* group = P().GetSystemGroup(kHarloKindAcoustic, 1);
        // One hidden SYSTEM, found again on the second pass; the group's list never shows it.
        int averagedCount = 0;
        for (CMElement* child : group->GetChildren())
            averagedCount += child->GetName() == QStringLiteral("Door-LR") ? 1 : 0;
        EXPECT_EQ(averagedCount, 1);
        EXPECT_EQ(group->GetSystemCount(), 3);
        CHarloSystem* lr = group->FindSystem(QStringLiteral("Door-LR"));
        ASSERT_NE(lr, nullptr);
        EXPECT_EQ(lr->GetID(), CSummaryDoc::kAveragedSystemType);
        CZoFunc* etl = lr->GetSystemEtl(false);
        ASSERT_NE(etl, nullptr);
        EXPECT_DOUBLE_EQ(etl->DataValue(4), (42.0 + 64.0) / 2);
        EXPECT_DOUBLE_EQ(FindFuncOfType(EtlType::Insulation, etl)->DataValue(0), 35.0);
        // One side without a flanking ETL: the average's ER children exist but hold no value
        // (-307), never 0 dB, in any band.
        CZoFunc* er = FindFuncOfType(EtlType::Er, lr->GetSystemEtl(true));
        ASSERT_NE(er, nullptr);
        for (int b = 0; b < er->GetDataCount(); ++b)
            EXPECT_DOUBLE_EQ(er->DataValue(b), -307.0) << "band " << b;
        // The cell is the averaged sum; model 2 (one side) has no average; model 0's own
        // SYSTEM of that name is not taken over.
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, 0, 1), 53.0);
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, 0, 2), 0.0);
        EXPECT_EQ(P().GetSystemGroup(kHarloKindAcoustic, 2)->FindSystem(QStringLiteral("Door-LR")), nullptr);
        EXPECT_EQ(user->GetID(), HarloType::AcousticSystem);
        EXPECT_DOUBLE_EQ(doc->GetValueMatrix()->DataValue(0, 0, 0), 0.0);
    }

    // A model that loses a side loses its stale average.
    ASSERT_NE(P().GetSystemGroup(kHarloKindAcoustic, 1)->FindSystem(QStringLiteral("Door-LR")), nullptr);
    P().GetModel(1)->GetNameList(0)->SetAt(1, QStringLiteral("Missing"));
    Refill(std::make_unique<CSummaryDocAc>());
    EXPECT_EQ(P().GetSystemGroup(kHarloKindAcoustic, 1)->FindSystem(QStringLiteral("Door-LR")), nullptr);
}

TEST_F(SummaryDocTest, CellAndClipboardTexts)
{
    Make({QStringLiteral("Dash"), QStringLiteral("Roof")});
    SetComponents(P(), 0, QStringLiteral("Dash"), 50, 0, 0);
    SetComponents(P(), 1, QStringLiteral("Dash"), 47, 0, 0);
    SetComponents(P(), 2, QStringLiteral("Dash"), 49.5, 0, 0);
    SetComponents(P(), 0, QStringLiteral("Roof"), 40, 0, 0);
    SetComponents(P(), 1, QStringLiteral("Roof"), 41, 0, 0);
    // A range never set ends at 999: the average stops at the last band. Model 2 averages
    // bands 2 to 4 only, where Roof holds 30 instead of 45.
    const COctaveManager* bands = P().GetModel(2)->GetOctaveManager();
    CZoFunc* roof = SetComponents(P(), 2, QStringLiteral("Roof"), 45, 0, 0);
    for (int b = 2; b <= 4; ++b)
        FindFuncOfType(EtlType::AbsorptionTarget, roof)->DataValue(b) = 30.0;
    // A band without data is no level: it stays out of the average.
    FindFuncOfType(EtlType::AbsorptionTarget, SetComponents(P(), 1, QStringLiteral("Roof"), 41, 0, 0))->DataValue(5) =
        -307.0;
    P().GetModel(2)->SetFreqRange(kHarloKindAcoustic, 2, 4);
    ASSERT_EQ(bands->GetFreqCount(), 11);
    P().SetErrorLimit(2.0);
    auto doc = Refill(std::make_unique<CSummaryDocAc>());
    ASSERT_EQ(Rows(*doc), (QStringList{QStringLiteral("Dash"), QStringLiteral("Roof")}));

    // Cells more than 2 dB below the reference (model 0) are low; 0 shows empty.
    struct Cell {
        int row, column;
        bool difference;
        QString text;
        bool low;
    } cells[] = {
        {0, 0, false, QStringLiteral("50.0"), false},
        {0, 1, false, QStringLiteral("47.0"), true},
        {0, 2, false, QStringLiteral("49.5"), false},
        {1, 2, false, QStringLiteral("30.0"), true},
        // With the difference display: the distance from the limit line (48 for Dash).
        {0, 1, true, QStringLiteral("-1.0"), true},
        {0, 2, true, QStringLiteral("1.5"), false},
    };
    for (const Cell& c : cells) {
        doc->SetShowDifference(c.difference);
        bool low = false;
        EXPECT_EQ(doc->CellText(c.row, c.column, &low), c.text) << c.row << "," << c.column;
        EXPECT_EQ(low, c.low) << c.row << "," << c.column;
    }
    doc->SetShowDifference(false);
    EXPECT_EQ(doc->CopyTableText(), QStringLiteral("SYSTEM ETL [dB]\n"
                                                   "\t\t1 (Ref)\t2\t3\t\n"
                                                   "\t\tTarget\tDefault\tMod\t\n"
                                                   "1\tDash\t50.0\t47.0\t49.5\t\n"
                                                   "2\tRoof\t40.0\t41.0\t30.0\t\n"));

    // The graph text: the row's bands, frequency first; a band without data is empty.
    doc->BuildRowBands(1);
    doc->GetRowBands()->DataValue(0, 1) = -307.0;
    const QString graph = doc->CopyGraphText();
    EXPECT_TRUE(graph.startsWith(QStringLiteral("Roof\nSYSTEM ETL [dB]\nFreq.[Hz]\tTarget\tDefault\tMod\n"
                                                 "100\t40\t\t45\n125\t40\t41\t45\n160\t40\t41\t30\n")))
        << graph.toStdString();
    EXPECT_EQ(graph.count(QLatin1Char('\n')), 3 + 11);
    // With the SYSTEM axis the graph text is the table's.
    P().SetHorizontalAxis(1);
    EXPECT_TRUE(doc->ApplyHorizontalAxis());
    EXPECT_FALSE(doc->ApplyHorizontalAxis());
    EXPECT_EQ(doc->CopyGraphText(), doc->CopyTableText());
}

TEST_F(SummaryDocTest, MeasuredRatiosOnlyWhereSomethingWasMeasured)
{
    // Dash: measured in bands 0 to 5 only; Roof: nothing measured at all. Bands without a
    // measurement hold -307.
    Make({QStringLiteral("Dash"), QStringLiteral("Roof")});
    SetComponents(P(), 0, QStringLiteral("Dash"), 50, 0, 0);
    SetComponents(P(), 0, QStringLiteral("Roof"), 40, 0, 0);
    CZoFunc* dash = SetEr(P(), 0, QStringLiteral("Dash"), 8, 5, 8);
    CZoFunc* dashExp = FindFuncOfType(EtlType::ExpEr, dash);
    for (int b = 6; b < dashExp->GetDataCount(); ++b) {
        dashExp->DataValue(b) = -307.0;
        FindFuncOfType(EtlType::Er, dash)->DataValue(b) = 20.0; // calculated, with nothing to compare
    }
    Fill(FindFuncOfType(EtlType::ExpEr, SetEr(P(), 0, QStringLiteral("Roof"), 8, 0, 8)), -307.0);

    struct Case {
        int kind;
        QString dash, roof;
    } cases[] = {
        {4, QStringLiteral("3.0"), QString()}, // Calc. - Exp. ER: only where both are there
        {5, QStringLiteral("13.5"), QStringLiteral("8.0")}, // Calc. ER: (6 x 8 + 5 x 20) / 11
        {6, QStringLiteral("5.0"), QString()}, // Exp. ER
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSummaryDoc> doc = std::make_unique<CSummaryDocAc>();
        doc->SetValueKind(c.kind);
        doc = Refill(std::move(doc));
        const int d = int(Rows(*doc).indexOf(QStringLiteral("Dash")));
        const int r = int(Rows(*doc).indexOf(QStringLiteral("Roof")));
        ASSERT_GE(d, 0);
        ASSERT_GE(r, 0);
        EXPECT_EQ(doc->CellText(d, 0), c.dash) << c.kind;
        EXPECT_EQ(doc->CellText(r, 0), c.roof) << c.kind;
    }
}

// Every model holds a copy of the base model's measurements; the summary shows them, as the
// design sheet and the level workbook do, only in the column of the model that was measured
// ("Mod" is the document's second model project). It showed Dash's -27.3 under every model.
TEST_F(SummaryDocTest, MeasuredValueKindsShowOnlyTheModelThatWasMeasured)
{
    Make({QStringLiteral("Dash")});
    for (int kind : {kHarloKindAcoustic, kHarloKindStructural})
        for (int m : {1, 2}) {
            SetComponents(P(), m, QStringLiteral("Dash"), 50, 0, 0, kind);
            CZoFunc* flanking = SetEr(P(), m, QStringLiteral("Dash"), -25.0, -27.3, -25.0, kind);
            Child(flanking, EtlText::ExpCoherence, EtlType::ExpCoherence, 0.8, P().GetModel(m)->GetOctaveManager());
        }
    P().GetModel(2)->GetLink()->SetModelProjectIndex(1);
    struct Case {
        int kind, valueKind;
        const char* measured; ///< the measured model's cell
    };
    const Case cases[] = {
        {kHarloKindAcoustic, 4, "2.3"},  {kHarloKindAcoustic, 6, "-27.3"},  {kHarloKindAcoustic, 7, "0.8"},
        {kHarloKindStructural, 6, "2.3"}, {kHarloKindStructural, 8, "-27.3"}, {kHarloKindStructural, 9, "0.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", value kind " << c.valueKind);
        std::unique_ptr<CSummaryDoc> doc;
        if (c.kind == kHarloKindAcoustic)
            doc = std::make_unique<CSummaryDocAc>();
        else
            doc = std::make_unique<CSummaryDocSt>();
        doc->SetValueKind(c.valueKind);
        doc = Refill(std::move(doc));
        ASSERT_EQ(doc->GetRowCount(), 1);
        const int measured = doc->GetColumnOfModel(1), modified = doc->GetColumnOfModel(2);
        ASSERT_GE(measured, 0);
        ASSERT_GE(modified, 0);
        EXPECT_EQ(doc->CellText(0, measured), QLatin1String(c.measured));
        EXPECT_EQ(doc->CellText(0, modified), QString());
        // The row's graph alike: bands of the measured model, none of the other.
        const CZoVecFunc* bands = doc->BuildRowBands(0);
        ASSERT_TRUE(bands);
        EXPECT_GT(bands->DataValue(0, measured), -307.0);
        EXPECT_EQ(bands->DataValue(0, modified), -307.0);
    }
}

TEST_F(SummaryDocTest, DifferencesNeedAReferenceWithValues)
{
    Make({QStringLiteral("Dash"), QStringLiteral("Roof")});
    // The target model (the default reference) has no values; the others have.
    SetComponents(P(), 1, QStringLiteral("Dash"), 47, 0, 0);
    SetComponents(P(), 2, QStringLiteral("Dash"), 49.5, 0, 0);
    SetComponents(P(), 1, QStringLiteral("Roof"), 41, 0, 0);
    P().SetErrorLimit(2.0);
    ASSERT_EQ(P().GetReferenceModel(), 0);
    auto doc = Refill(std::make_unique<CSummaryDocAc>());
    EXPECT_FALSE(doc->ReferenceHasValues());
    const QString why = doc->ReferenceEmptyReason();
    EXPECT_TRUE(why.contains(QStringLiteral("\"Target\"")) && why.contains(QStringLiteral("View Options")))
        << why.toStdString();
    // A difference from nothing is nothing, and nothing is below a missing reference.
    doc->SetShowDifference(true);
    bool low = true;
    EXPECT_EQ(doc->CellText(0, 1, &low), QString());
    EXPECT_FALSE(low);

    // The default model as reference: differences where it has a value, none where it has not.
    P().SetReferenceModel(1);
    SetComponents(P(), 2, QStringLiteral("Roof"), 45, 0, 0);
    doc = Refill(std::make_unique<CSummaryDocAc>());
    doc->SetShowDifference(true);
    EXPECT_TRUE(doc->ReferenceHasValues());
    EXPECT_EQ(doc->ReferenceEmptyReason(), QString());
    const int dash = int(Rows(*doc).indexOf(QStringLiteral("Dash")));
    const int roof = int(Rows(*doc).indexOf(QStringLiteral("Roof")));
    const int mod = doc->GetColumnOfModel(2);
    ASSERT_GE(mod, 0);
    EXPECT_EQ(doc->CellText(dash, mod), QStringLiteral("4.5")); // 49.5 - (47 - 2)
    EXPECT_EQ(doc->CellText(roof, mod), QStringLiteral("6.0")); // 45 - (41 - 2)
}

} // namespace
