// The model investigation workbook read back from the saved file: sheet order, the L3 table of
// two models with its comments columns, band averages (0 written as 0.0), the filled "Total"
// rows, the panel tables with their charts four to a row, ungrouped SYSTEMs under a new group
// that a second run finds set, nearest bands of a model with other bands; the L4 sheet with its
// parts merged across models by name-list row and its combined-effect rows.
#include "automation/CModelInvestigation.h"
#include "automation/COutput.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"
#include "workbook/CWorkbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

constexpr int kBands = 11; // model 1 and A: third octaves 100 Hz to 1 kHz; B from 125 Hz

class ModelInvestigationTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        m_prevDoc = SetCurrentHarloDocument(this);
        m_prevUi = SetHarloUserInteraction(this);
        answer = m_dir.filePath(QStringLiteral("mi.xlsx"));
        for (const char* name : {"Model A", "Model B"})
            m_project.GetOrAddModel(QString::fromLatin1(name));
        for (int m = 1; m <= 3; ++m) {
            CHarloModelData* model = m_project.GetModel(m);
            for (const char* cavity : {"Cabin", "Engine"}) {
                auto* s = new TAG_SUBSYSTEM;
                s->strName = QString::fromLatin1(cavity);
                model->GetSubsystemList(2).Add(s);
            }
            model->CreateOctaveManager(COctaveManager::kThirdOctave, m == 3 ? 125.0 : 100.0, 1000.0);
            model->EnsureSystemGroups();
            CZoStringList* names = m_project.GetNameList(0, m);
            for (int s = 1; s <= 6; ++s) {
                const QString name = QStringLiteral("S%1").arg(s);
                names->Add(name);
                auto* system = static_cast<CHarloSystem*>(model->GetSystemGroup(2)->AddSystem(name, 2));
                if (m == 1 && s <= 5)
                    system->SetGroupName(QStringLiteral("Doors"));
            }
            model->SetTargetCavity(0);
            if (m == 1)
                continue;
            for (int s = 1; s <= 6; ++s) {
                CHarloSystem* system = model->GetSystemGroup(2)->GetSystem(s - 1);
                const COctaveManager* bands = model->GetOctaveManager();
                CZoFunc* parts = system->GetOrAddPartsEtl(bands, 0);
                CZoFunc* insulation = Func(parts, 4, 10.0 * m + s, bands);
                Func(insulation, 5, 10.0 * m + s + 0.25, bands);
                Func(insulation, 10, m == 3 && s == 2 ? 0.0 : 1.0 + s, bands, m == 3 && s == 2 ? 0.0 : 1.0);
                Func(insulation, 6, 2.0 + s, bands);
            }
        }
        m_project.RefreshFreqBands();
        m_project.SetFreqRange(2, 2, 9);
        m_project.SetTargetModel(0);
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_prevUi);
        SetCurrentHarloDocument(m_prevDoc);
    }

    static CZoFunc* Func(CZoFunc* parent, int type, double base, const COctaveManager* bands, double step = 1.0)
    {
        CZoFunc* f = GetOrAddEtlFunc(QStringLiteral("type %1").arg(type), type, parent, bands);
        for (int i = 0; i < f->GetDataCount(); ++i)
            f->DataValue(i) = base + step * i;
        return f;
    }

    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&m_project); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }
    QString AskSaveFilePath(const QString&, const QString&, const QString& proposed) override
    {
        proposals << proposed;
        return answer;
    }

    QTemporaryDir m_dir;
    CHarloProject m_project{true};
    QString answer;
    QStringList shown;
    QStringList proposals;

private:
    IHarloDocumentContext* m_prevDoc = nullptr;
    IHarloUserInteraction* m_prevUi = nullptr;
};

} // namespace

TEST_F(ModelInvestigationTest, InsulationAndPanelSheetsOfTwoModels)
{
    const QList<int> systems = {0, 1, 2, 3, 4, 5};
    {
        CModelInvestigation mi({2, 3}, systems);
        mi.WriteInsulationComponentsL3();
        mi.WritePanelInsulationL3();
        ASSERT_TRUE(mi.SaveWorkbookAs(2));
    }
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_TRUE(proposals[0].endsWith(QStringLiteral("/Work/Acoustic/HLO_ModelInvestigation.xlsx"))) << proposals[0].toStdString();
    // The ungrouped SYSTEM was given the first free group name, kept in the project.
    EXPECT_EQ(m_project.GetSystemGroup(2, 1)->GetSystem(5)->GetGroupName(), QStringLiteral("Group1"));

    auto book = CWorkbook::Open(answer);
    ASSERT_EQ(book->GetSheetCount(), 3);
    EXPECT_EQ(book->GetSheet(2)->GetName(), QStringLiteral("Panel Insulation L3"));
    EXPECT_EQ(book->GetSheet(3)->GetName(), QStringLiteral("Insulation Components L3"));

    const CWorksheet& l3 = *book->GetSheet(3);
    EXPECT_EQ(l3.GetText(2, 2), QStringLiteral("Insulation Components L3"));
    EXPECT_EQ(l3.FindCell(2, 2)->format.fontSize, 24.0);
    EXPECT_EQ(l3.GetText(3, 3), QStringLiteral("Cabin"));
    EXPECT_EQ(l3.FindCell(4, 3)->format.fontSize, 16.0);
    EXPECT_EQ(l3.GetText(4, 3), QStringLiteral("160")); // the project's acoustic range: bands 2..9
    EXPECT_EQ(l3.GetText(4, 4), QStringLiteral("800"));
    EXPECT_EQ(l3.GetText(6, 2), QStringLiteral("G1) Doors"));
    EXPECT_EQ(l3.GetText(7, 2), QStringLiteral("ETL HLO L3 (Insulation)"));
    EXPECT_EQ(l3.GetText(7, 4), QStringLiteral("Model A"));
    EXPECT_EQ(l3.GetText(7, 5), QStringLiteral("Model B"));
    EXPECT_EQ(l3.GetText(7, 6), QStringLiteral("Comments")); // F, boxed over F:G
    EXPECT_EQ(l3.FindCell(7, 7)->format.borders[CWorkbookCellFormat::Right].line, EWorkbookLine::Medium);
    // Each model's average over its own range, the project's range mapped onto its bands: bands
    // 2..9 in model A (base + 5.5), 1..8 in model B (base + 4.5), to one decimal.
    const struct {
        int row;
        const char* label;
        int column;
        double value;
    } cells[] = {{8, "Total", 4, 21 + 5.5},   {9, "Panel", 4, 21.25 + 5.5}, {10, "Damping", 5, 2 + 4.5},
                 {11, "Silencer", 5, 3 + 4.5}, {13, "Total", 5, 32 + 4.5},   {15, "Damping", 5, 0.0}};
    for (const auto& c : cells) {
        EXPECT_EQ(l3.GetText(c.row, 3), QLatin1String(c.label));
        ASSERT_FALSE(l3.GetText(c.row, c.column).isEmpty()) << c.row;
        EXPECT_NEAR(l3.GetText(c.row, c.column).toDouble(), c.value, 0.051) << c.row;
    }
    EXPECT_EQ(l3.GetText(12, 4), QString()); // no leak function
    EXPECT_EQ(l3.FindCell(8, 3)->format.fill, 0xFFE699u);
    EXPECT_EQ(l3.FindCell(8, 5)->format.fill, 0xFFE699u);
    EXPECT_FALSE(l3.FindCell(8, 6) && l3.FindCell(8, 6)->format.fill);
    EXPECT_TRUE(l3.FindCell(8, 4)->format.bold);
    // Five SYSTEMs of 5 rows under the header, an empty row, then the new group.
    EXPECT_EQ(l3.GetText(34, 2), QStringLiteral("G2) Group1"));
    EXPECT_EQ(l3.GetText(36, 2), QStringLiteral("S6"));

    // Panel sheet: tables from column 40, 4 columns apart; charts four a row, 12 rows apart.
    const CWorksheet& panel = *book->GetSheet(2);
    EXPECT_EQ(panel.GetText(6, 2), QStringLiteral("G1) Doors"));
    EXPECT_EQ(panel.GetText(7, 40), QStringLiteral("S1"));
    EXPECT_EQ(panel.GetText(8, 40), QStringLiteral("Freq[h]"));
    EXPECT_EQ(panel.GetText(8, 41), QStringLiteral("Model A"));
    EXPECT_EQ(panel.GetText(9, 40), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(panel.GetText(9, 41).toDouble(), 21.25);
    // Model B starts at 125 Hz: the 100 Hz and 125 Hz rows both take its first band.
    EXPECT_DOUBLE_EQ(panel.GetText(9, 42).toDouble(), 31.25);
    EXPECT_DOUBLE_EQ(panel.GetText(10, 42).toDouble(), 31.25);
    EXPECT_DOUBLE_EQ(panel.GetText(11, 42).toDouble(), 32.25);
    EXPECT_EQ(panel.GetText(7, 44), QStringLiteral("S2"));
    ASSERT_EQ(panel.GetCharts().size(), 6u);
    const int places[5][2] = {{7, 2}, {7, 7}, {7, 12}, {7, 17}, {19, 2}};
    for (int t = 0; t < 5; ++t) {
        const CWorkbookChart& c = panel.GetCharts()[size_t(t)];
        EXPECT_EQ(c.title, QStringLiteral("ETL (Panel Insulation) [S%1]").arg(t + 1));
        EXPECT_EQ(c.row, places[t][0]);
        EXPECT_EQ(c.column, places[t][1]);
        EXPECT_EQ(c.top, 8);
        EXPECT_EQ(c.left, 40 + 4 * t);
        EXPECT_EQ(c.bottom, 8 + kBands);
        EXPECT_EQ(c.right, 42 + 4 * t);
    }
    // The group took max(24, F + 1) rows: the next title after one empty row.
    EXPECT_EQ(panel.GetText(7 + 24 + 1, 2), QStringLiteral("G2) Group1"));
    EXPECT_EQ(panel.GetCharts()[5].row, 33);

    // Run again: the group is found set, no further name is made; cancelling the save keeps
    // the old file.
    answer.clear();
    CModelInvestigation again({2, 3}, systems);
    again.WriteInsulationComponentsL3();
    EXPECT_FALSE(again.SaveWorkbookAs(2));
    EXPECT_EQ(again.GetExcel().GetCellText(34, 2), QStringLiteral("G2) Group1"));
    EXPECT_EQ(CWorkbook::Open(m_dir.filePath(QStringLiteral("mi.xlsx")))->GetSheetCount(), 3);
}

// A band without a value is left out of the averages and leaves its own cell empty, and a
// function without a value in any band has no average: its cells stay empty, never 0.0, -307
// or a number far below it.
TEST_F(ModelInvestigationTest, BandsWithoutAValueLeaveTheirCellsEmpty)
{
    CHarloSystem* s1 = m_project.GetModel(2)->GetSystemGroup(2)->GetSystem(0);
    CZoFunc* insulation = FindFuncOfType(4, s1->GetPartsEtl(0));
    ASSERT_TRUE(insulation);
    for (int i = 0; i < insulation->GetDataCount(); ++i)
        insulation->DataValue(i) = -307.0;
    CZoFunc* panel = FindFuncOfType(5, insulation);
    ASSERT_TRUE(panel);
    const double none[] = {-307.0, -307.0, -3.4028234663852886e+38, std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 4; ++i)
        panel->DataValue(i) = none[i];
    s1->SetTargetCavity(0);
    s1->SetCalculatedLevel(4);
    {
        CModelInvestigation mi({2, 3}, {0});
        mi.WriteInsulationComponentsL4();
        mi.WriteInsulationComponentsL3();
        mi.WritePanelInsulationL3();
        ASSERT_TRUE(mi.SaveWorkbookAs(2));
    }
    auto book = CWorkbook::Open(answer);
    ASSERT_EQ(book->GetSheetCount(), 4);
    const CWorksheet& panels = *book->GetSheet(2);
    const CWorksheet& l3 = *book->GetSheet(3);
    const CWorksheet& l4 = *book->GetSheet(4);
    // L3: the insulation total of model A is none; its panel averages the bands 4..9 of the
    // project's range 2..9.
    EXPECT_EQ(l3.GetText(8, 3), QStringLiteral("Total"));
    EXPECT_EQ(l3.GetText(8, 4), QString());
    EXPECT_NEAR(l3.GetText(9, 4).toDouble(), 21.25 + 6.5, 0.051) << l3.GetText(9, 4).toStdString();
    EXPECT_NEAR(l3.GetText(8, 5).toDouble(), 31 + 4.5, 0.051);
    // L4: the same two rows.
    EXPECT_EQ(l4.GetText(8, 3), QStringLiteral("2) Insulation"));
    EXPECT_EQ(l4.GetText(8, 7), QString());
    EXPECT_NEAR(l4.GetText(9, 7).toDouble(), 21.25 + 6.5, 0.051);
    // The panel table: bands 0..3 of model A empty, the others its values.
    EXPECT_EQ(panels.GetText(8, 41), QStringLiteral("Model A"));
    for (int k = 0; k < kBands; ++k)
        EXPECT_EQ(panels.GetText(9 + k, 41), k < 4 ? QString() : QString::number(21.25 + k)) << "band " << k;
}

namespace {

CZoFunc* Named(CZoFunc* parent, const char* name, int type, double value, const COctaveManager* bands)
{
    CZoFunc* f = GetOrAddEtlFunc(QString::fromLatin1(name), type, parent, bands);
    for (int i = 0; i < f->GetDataCount(); ++i)
        f->DataValue(i) = value;
    return f;
}

} // namespace

TEST_F(ModelInvestigationTest, InsulationComponentsL4MergesPartsAcrossModels)
{
    // Parts keep one row across the models' name lists; the Default model names them where it
    // has a name at the row, else the first model-specific name met is shown.
    const char* const parts[4][3] = {{"Dash", "Floor", ""}, {"Dash A", "Floor A", "Roof A"}, {"Dash B", "Floor B", "Roof B"}};
    for (int m = 1; m <= 3; ++m) {
        for (const char* name : parts[m - 1])
            m_project.GetNameList(2, m)->Add(QString::fromLatin1(name));
        m_project.GetNameList(3, m)->Add(m == 1 ? QStringLiteral("Sunroof gap") : QStringLiteral("gap %1").arg(m));
    }
    const auto level = [&](int model, int system, int value) {
        CHarloSystem* s = m_project.GetModel(model)->GetSystemGroup(2)->GetSystem(system);
        s->SetTargetCavity(0);
        s->SetCalculatedLevel(value);
        return s;
    };
    const auto insulation = [&](CHarloSystem* s) { return FindFuncOfType(4, s->GetPartsEtl(0)); };
    const COctaveManager* bands2 = m_project.GetModel(2)->GetOctaveManager();
    const COctaveManager* bands3 = m_project.GetModel(3)->GetOctaveManager();
    CHarloSystem* a1 = level(2, 0, 4);
    CHarloSystem* b1 = level(3, 0, 4);
    level(3, 1, 4);  // S2: model B only, its damping average is 0
    level(2, 2, 3);  // S3: level 3 stays off the L4 sheet
    // S1 damping parts: model A lists Floor then Dash, model B only Roof.
    CZoFunc* dampingA = FindFuncOfType(10, insulation(a1));
    Named(dampingA, "Floor A", 20, 1.5, bands2);
    Named(dampingA, "Dash A", 20, 2.5, bands2);
    Named(FindFuncOfType(10, insulation(b1)), "Roof B", 20, 3.5, bands3);
    CZoFunc* targetA = Named(FindFuncOfType(6, insulation(a1)), "target", 7, 4.0, bands2);
    Named(targetA, "Roof A", 20, 0.75, bands2);
    CZoFunc* leakB = Named(insulation(b1), "leaks", 12, 9.0, bands3);
    Named(leakB, "gap 3", 21, 8.0, bands3);
    Named(leakB, "not a listed leak", 21, 8.0, bands3);

    // The ETL calculation's residual, stood in for: a function less its children, under it.
    int residualCalls = 0;
    CModelInvestigation::SetResidualMaker([&](CZoFunc* x, CHarloModelData* model) -> CZoFunc* {
        ++residualCalls;
        if (x->GetChildCount() == 0)
            return nullptr;
        std::vector<double> rest(size_t(x->GetDataCount()));
        for (int i = 0; i < x->GetDataCount(); ++i) {
            rest[size_t(i)] = x->DataValue(i);
            for (CMElement* c : x->GetChildren())
                rest[size_t(i)] -= static_cast<CZoFunc*>(c)->DataValue(i);
        }
        CZoFunc* r = Named(x, "Combined Effect Correction", 15, 0.0, model->GetOctaveManager());
        for (int i = 0; i < r->GetDataCount(); ++i)
            r->DataValue(i) = rest[size_t(i)];
        return r;
    });
    {
        CModelInvestigation mi({2, 3}, {0, 1, 2, 3, 4, 5});
        mi.WriteInsulationComponentsL4();
        ASSERT_TRUE(mi.SaveWorkbookAs(2));
    }
    CModelInvestigation::SetResidualMaker(nullptr);
    EXPECT_GT(residualCalls, 0);

    auto book = CWorkbook::Open(answer);
    ASSERT_EQ(book->GetSheetCount(), 2);
    const CWorksheet& l4 = *book->GetSheet(2);
    EXPECT_EQ(l4.GetName(), QStringLiteral("Insulation Components L4"));
    EXPECT_EQ(l4.GetText(4, 3), QStringLiteral("160"));
    EXPECT_EQ(l4.GetText(6, 2), QStringLiteral("G1) Doors"));
    // Header: B..F filled and boxed, two model columns G and H, comments I boxed over I:J.
    EXPECT_EQ(l4.GetText(7, 2), QStringLiteral("ETL HLO L4 (Insulation)"));
    EXPECT_EQ(l4.FindCell(7, 6)->format.fill, 0xDDEBF7u);
    EXPECT_EQ(l4.GetText(7, 7), QStringLiteral("Model A"));
    EXPECT_EQ(l4.GetText(7, 8), QStringLiteral("Model B"));
    EXPECT_EQ(l4.GetText(7, 9), QStringLiteral("Comments"));
    EXPECT_EQ(l4.FindCell(7, 10)->format.borders[CWorkbookCellFormat::Right].line, EWorkbookLine::Medium);

    // Each row: (row, label column, label, model A, model B); "" is an empty cell.
    const struct {
        int row;
        int column;
        const char* label;
        const char* a;
        const char* b;
    } rows[] = {
        {8, 3, "2) Insulation", "26.5", "35.5"},
        {9, 4, "2-1) Panel", "26.75", "35.75"},
        {10, 4, "2-2) Damping Material (Total)", "7.5", "6.5"},
        {11, 6, "001) Dash", "2.5", ""},
        {12, 6, "002) Floor", "1.5", ""},
        {13, 6, "003) Roof B", "", "3.5"},
        {14, 6, "Combined Effect Correction", "3.5", "3.0"}, // damping less its parts
        {15, 4, "2-3) Sound Proof Material (Total)", "8.5", "7.5"},
        {16, 5, "Sound Proof Material (Target)", "4.0", ""},
        {17, 6, "001) Roof A", "0.75", ""},
        {18, 6, "Combined Effect Correction", "3.25", ""},
        {19, 5, "", "", ""}, // no model has the source side: the row stays empty but counts
        {20, 4, "2-4) Leak (Total)", "", "9.0"},
        {21, 6, "001) Sunroof gap", "", "8.0"},
        {22, 6, "Combined Effect Correction", "", "-7.0"},
        // S2: model B reached level 4 and every model with the functions shows them; model B's
        // damping averages a calculated 0, written as such; no parts, so no combined-effect row.
        {23, 3, "2) Insulation", "27.5", "36.5"},
        {25, 4, "2-2) Damping Material (Total)", "8.5", "0.0"},
        {26, 4, "2-3) Sound Proof Material (Total)", "9.5", "8.5"},
        {29, 4, "", "", ""},
    };
    // Numbers come back from the file as numbers: compared to the written one decimal.
    const auto same = [&](int row, int column, const char* want) {
        const QString got = l4.GetText(row, column);
        if (!*want)
            return got.isEmpty();
        return !got.isEmpty() && std::fabs(got.toDouble() - QString::fromLatin1(want).toDouble()) < 0.051;
    };
    for (const auto& r : rows) {
        EXPECT_EQ(l4.GetText(r.row, r.column), QLatin1String(r.label)) << r.row;
        EXPECT_TRUE(same(r.row, 7, r.a)) << r.row << " A: " << l4.GetText(r.row, 7).toStdString();
        EXPECT_TRUE(same(r.row, 8, r.b)) << r.row << " B: " << l4.GetText(r.row, 8).toStdString();
    }
    EXPECT_EQ(l4.GetText(8, 2), QStringLiteral("S1"));
    EXPECT_EQ(l4.GetText(23, 2), QStringLiteral("S2"));
    EXPECT_TRUE(l4.FindCell(8, 7)->format.bold);
    // The block is boxed: B over its rows, C:F as one box.
    EXPECT_EQ(l4.FindCell(22, 2) ? l4.FindCell(22, 2)->format.borders[CWorkbookCellFormat::Bottom].line
                                 : EWorkbookLine::None,
              EWorkbookLine::Medium);
    // S3 (level 3) and the other SYSTEMs are not on the sheet: after S2 comes the next group.
    EXPECT_EQ(l4.GetText(31, 2), QStringLiteral("G2) Group1"));
    EXPECT_EQ(l4.GetText(33, 2), QString());
}
