// The acoustic design sheet's part performance block on results the TL/IL/absorption analysis
// combined itself (not on a tree shaped the way the sheet expects): each quantity under its own
// header in the sheet, in the graphs its cells open and in the "Output to Excel" workbook read
// back from the file.
#include "analyses/CMirelSystemValues.h"

#include "presentation/tests/SheetFixture.h"

#include "presentation/CDesignSheetTableSource.h"
#include "presentation/CHarloSheetAc.h"
#include "presentation/SheetMirelHooks.h"
#include "ui/CHarloSheetView.h"

#include "automation/COutput.h"
#include "automation/IDesignSheetTable.h"
#include "automation/IOutputSummary.h"
#include "core/CMirelData.h"
#include "workbook/CWorkbook.h"
#include "workbook/CWorksheet.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

/// One panel's figures as a panel calculation leaves them: the IL (dB) and absorption of one
/// trim part on each side, with its cover ratio.
struct PanelFigures {
    double targetIl, targetAlpha, sourceIl, sourceAlpha, ratio;
};

/// A panel element with its "Except Leaks" and the "All Trims" lists of both sides, each list
/// holding the part: types 6/10 IL and 11/12 absorption on the target side, 16/10 and 17/12 on
/// the source side, and the lists without coverage effect (14, 15, 18, 19) that name the parts.
void AddPanel(CMirelData* root, const QString& name, double area, int bands, const QString& targetPart,
              const QString& sourcePart, const PanelFigures& f)
{
    auto* panel = new CMirelData(name, 2, root);
    panel->Init(bands, 30.0);
    panel->m_area = area;
    auto* except = new CMirelData(QStringLiteral("Except Leaks"), 3, panel);
    except->Init(bands, 30.0);
    const struct {
        int list;
        const QString& part;
        double value;
    } lists[] = {{6, targetPart, f.targetIl},  {14, targetPart, f.targetIl},  {11, targetPart, f.targetAlpha},
                 {15, targetPart, f.targetAlpha}, {16, sourcePart, f.sourceIl}, {18, sourcePart, f.sourceIl},
                 {17, sourcePart, f.sourceAlpha}, {19, sourcePart, f.sourceAlpha}};
    for (const auto& l : lists) {
        const bool alpha = CMirelData::IsAbsorptionType(l.list);
        auto* all = new CMirelData(QStringLiteral("All Trims [Cab]"), l.list, except);
        all->Init(bands, l.value);
        all->m_ratio = f.ratio;
        auto* part = new CMirelData(l.part, alpha ? 12 : 10, all);
        part->Init(bands, l.value);
        part->m_ratio = f.ratio;
    }
}

class SavingDocument : public SummaryTestDocument {
public:
    QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return path; }
    QString path;
};

class OneRowSummary : public IOutputSummary {
public:
    int GetKind() const override { return 2; }
    QStringList UpdateEtlMatrix() override { return {QStringLiteral("Dash")}; }
    int GetOutputFlag(int) const override { return 1; }
};

class SheetPartResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SheetFixture::Build(m_doc.project);
        InstallSheetMirelReader();
        // Default and Mod, one panel each with figures of their own; the analysis combines them
        // into the SYSTEM element the sheet reads.
        const PanelFigures figures[] = {{12.0, 0.4, 7.0, 0.25, 0.375}, {15.0, 0.6, 9.0, 0.35, 0.5}};
        for (int slot = 0; slot < 2; ++slot) {
            const int m = slot + 1;
            CHarloModelData* model = m_doc.project.GetModel(m);
            CHarloSystem* system = SummaryFixture::System(m_doc.project, m, QStringLiteral("Dash"));
            system->SetCalculatedLevel(5);
            CMirelData* root = system->GetOrAddMirelData();
            const int bands = model->GetOctaveManager()->GetFreqCount();
            new CMirelData(QStringLiteral("Dash"), 1, root);
            AddPanel(root, QStringLiteral("Dash upper"), 2.0, bands, QStringLiteral("[T1]Felt"),
                     QStringLiteral("[S1]Carpet"), figures[slot]);
            MirelSystemInput in;
            in.bandCount = bands;
            for (int b = 0; b < bands; ++b)
                in.freqs << model->GetOctaveManager()->GetFreq(b);
            in.panelNames = {QStringLiteral("Dash upper")};
            in.partNumbers = {QStringLiteral("T1"), QStringLiteral("S1")};
            in.partNames = {QStringLiteral("Felt"), QStringLiteral("Carpet")};
            in.totalArea = 2.0;
            ASSERT_TRUE(CMirelSystemValues::Build(root, in));
        }
    }
    void TearDown() override { SheetMirelHooks().readItem = nullptr; }

    std::unique_ptr<CHarloSheetAc> Sheet()
    {
        m_sheetDoc = std::make_unique<CHarloSheetDoc>();
        m_sheetDoc->SetSystem(QStringLiteral("Dash"), 2);
        CZoArray<int> models;
        models.Add(1);
        models.Add(2);
        m_sheetDoc->SetModels(models);
        auto sheet = std::make_unique<CHarloSheetAc>(*m_sheetDoc);
        sheet->showGraph = [this](const CSheetGraphRequest& r) { graphs.push_back(r); };
        sheet->Build();
        return sheet;
    }

    SavingDocument m_doc;
    std::unique_ptr<CHarloSheetDoc> m_sheetDoc;
    std::vector<CSheetGraphRequest> graphs;
};

TEST_F(SheetPartResultsTest, AlphaShowsTheAbsorptionAndIlTheInsertionLoss)
{
    auto sheet = Sheet();
    const CSheetGrid& g = sheet->Grid();
    const struct {
        const char* label;
        const char* alpha[2];
        const char* il[2];
    } rows[] = {{"003) Felt", {"0.400", "0.600"}, {"12.0", "15.0"}},
                {"007) Carpet", {"0.250", "0.350"}, {"7.0", "9.0"}}};
    for (int i = 0; i < 2; ++i) {
        const int b = sheet->L5GroupColumn(i);
        ASSERT_EQ(g.At(5, b + 2).text, QStringLiteral("Alpha"));
        ASSERT_EQ(g.At(5, b + 3).text, QStringLiteral("IL/TL [dB]"));
        for (const auto& r : rows) {
            const int row = SheetFixture::FindRow(g, b + 1, QLatin1String(r.label));
            ASSERT_GT(row, 0) << r.label;
            EXPECT_EQ(g.At(row, b + 2).text, QLatin1String(r.alpha[i])) << r.label << " model " << i;
            EXPECT_EQ(g.At(row, b + 3).text, QLatin1String(r.il[i])) << r.label << " model " << i;
            EXPECT_EQ(g.At(row, b + 4).text, i == 0 ? QStringLiteral("37.5") : QStringLiteral("50.0"));
        }
    }

    // The graphs: the "Alpha" cell opens the absorption curves, the "IL/TL" cell the ILs.
    const int felt = SheetFixture::FindRow(g, sheet->L5GroupColumn(0) + 1, QStringLiteral("003) Felt"));
    const struct {
        int place;
        const char* title;
        double first;
    } clicks[] = {{2, "L5 Parts Alpha - Dash", 0.4}, {3, "L5 Parts IL [dB] - Dash", 12.0}};
    for (const auto& c : clicks) {
        graphs.clear();
        sheet->Click(felt, sheet->L5GroupColumn(1) + c.place);
        ASSERT_EQ(graphs.size(), 1u) << c.title;
        EXPECT_EQ(graphs[0].title, QLatin1String(c.title));
        ASSERT_EQ(graphs[0].funcs.size(), 2u);
        ASSERT_NE(graphs[0].funcs[0], nullptr);
        EXPECT_DOUBLE_EQ(graphs[0].funcs[0]->DataValue(0), c.first) << c.title;
    }
}

TEST_F(SheetPartResultsTest, OutputToExcelKeepsEachQuantityUnderItsHeader)
{
    QTemporaryDir dir;
    m_doc.path = dir.filePath(QStringLiteral("systems.xlsx"));
    m_doc.project.GetAverageFreqRanges().RemoveAll();
    m_doc.project.GetAverageFreqRanges().Add(AVEIFREQ{0, m_doc.project.GetFreqBands()->GetFreqCount() - 1});
    CDesignSheetTableSource sheets;
    SetDesignSheetTable(&sheets);
    OneRowSummary summary;
    const bool written = COutput().ExportSystemEtls({1, 2}, summary);
    SetDesignSheetTable(nullptr);
    ASSERT_TRUE(written) << m_doc.shown.join('\n').toStdString();

    const std::unique_ptr<CWorkbook> book = CWorkbook::Open(m_doc.path);
    ASSERT_NE(book, nullptr);
    const int index = book->FindSheet(QStringLiteral("Dash"));
    ASSERT_GE(index, 1);
    const CWorksheet& s = *book->GetSheet(index);
    // The first model's group: its header row and the Felt row found by their texts.
    int header = -1, alpha = -1, il = -1, felt = -1;
    for (int r = 1; r <= 60 && felt < 0; ++r)
        for (int c = 1; c <= 120; ++c) {
            const QString t = s.GetText(r, c);
            if (t == QLatin1String("Alpha") && alpha < 0) {
                header = r;
                alpha = c;
            } else if (t == QLatin1String("IL/TL [dB]") && il < 0 && r == header) {
                il = c;
            } else if (t == QLatin1String("003) Felt") && c == alpha - 1) {
                felt = r;
                break;
            }
        }
    ASSERT_GT(felt, header);
    ASSERT_EQ(il, alpha + 1);
    // The workbook keeps the pasted texts as numbers.
    EXPECT_EQ(s.GetText(felt, alpha).toDouble(), 0.4) << s.GetText(felt, alpha).toStdString();
    EXPECT_EQ(s.GetText(felt, il).toDouble(), 12.0) << s.GetText(felt, il).toStdString();
}

} // namespace

// The printed sheet, read back as text: every level's block names its unit beside its title,
// and the part columns of L5 theirs, in full (not cut short by their columns).
TEST_F(SheetPartResultsTest, ThePrintedSheetNamesTheUnitOfEveryLevel)
{
    Sheet();
    CHarloSheetView view(*m_sheetDoc);
    view.OnInitialUpdate();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(view.PrintToPdf(pdf));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(60000)) << "pdftotext did not end: " << reader.errorString().toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
    // Whole texts only: a header cut short by its column ends in an ellipsis instead.
    const struct {
        const char* header;
        int count; ///< blocks (or model groups) that show it
    } headers[] = {{"SYSTEM ETL [dB]", 3},  {"Subsystem Performance ETL [dB]", 2}, {"IL/TL [dB]", 2},
                   {"Cover Ratio [%]", 2}, {"Area [m^2]", 2}};
    for (const auto& h : headers)
        EXPECT_EQ(text.count(QLatin1String(h.header)), h.count) << h.header << "\n" << text.left(1200).toStdString();
    // L0's unit stands under its title, in the row of the blocks' flanking notes.
    EXPECT_TRUE(text.contains(QStringLiteral("[dB] (with"))) << text.left(1200).toStdString();
}
