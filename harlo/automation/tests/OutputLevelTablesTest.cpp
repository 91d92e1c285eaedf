// The level-table workbook of a summary, read back from the saved file: blocks and their rows,
// table columns by the number of flagged models, titles, model names, values and frequencies,
// name mapping and missing functions; the structural tables; cancels at the file dialog and
// between sheets.
#include "automation/COutput.h"
#include "automation/IDesignSheetTable.h"
#include "automation/IOutputSummary.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"
#include "workbook/CWorkbook.h"

#include "SeaFullDisk.h"
#include "SeaWorkbookText.h"
#include "workbook/ExcelPalette.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <map>

namespace {

constexpr int kLevelBands = 11; // third octaves 100 Hz to 1 kHz

// Presses Cancel as the export reports it writes the SYSTEM `system`, as a user would.
void CancelAtSystem(const QString& system)
{
    struct CancellingSink : IProgressSink {
        CancellingSink(CProgressState& s, QString at) : state(s), system(std::move(at)) {}
        void ShowState(const CProgressState& s) override
        {
            if (!pressed && s.GetSecondLine() == system) {
                pressed = true;
                state.OnCancel();
            }
        }
        void EnableCancel(bool) override {}
        void PumpMessages() override {}
        CProgressState& state;
        QString system;
        bool pressed = false;
    };
    SetProgressSinkFactory([system](CProgressState& state, QObject*) { return std::make_unique<CancellingSink>(state, system); });
}

class Summary : public IOutputSummary {
public:
    Summary(int kind, QStringList rows, QList<int> flags = {}) : m_kind(kind), m_rows(std::move(rows)), m_flags(flags) {}
    int GetKind() const override { return m_kind; }
    QStringList UpdateEtlMatrix() override { return m_rows; }
    int GetOutputFlag(int row) const override { return m_flags.isEmpty() ? 1 : m_flags.value(row); }

private:
    int m_kind;
    QStringList m_rows;
    QList<int> m_flags;
};

/// A design project of two compared models (indexes 2 and 3, "Model A" and "Model B") beside
/// "Target" and "Default". A function's value in band i is base + i; bases tell functions apart.
class LevelTablesTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        m_prevDoc = SetCurrentHarloDocument(this);
        m_prevUi = SetHarloUserInteraction(this);
        answer = m_dir.filePath(QStringLiteral("levels.xlsx"));
        for (const char* name : {"Model A", "Model B"})
            m_project.GetOrAddModel(QString::fromLatin1(name));
        for (int m = 1; m <= 3; ++m) {
            CHarloModelData* model = m_project.GetModel(m);
            for (const char* cavity : {"Cabin", "Engine"}) {
                auto* s = new TAG_SUBSYSTEM;
                s->strName = QString::fromLatin1(cavity);
                model->GetSubsystemList(2).Add(s);
            }
            model->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
            model->EnsureSystemGroups();
        }
        // Common names in model 1; model B calls its dash "Dash-B", leaves "Floor" unmapped
        // (so the common name is taken) and knows no "Road" input.
        SetList(0, 1, {"Dash", "Floor"});
        SetList(0, 2, {"Dash", "Floor"});
        SetList(0, 3, {"Dash-B", ""});
        SetList(5, 1, {"Floor ST"});
        SetList(5, 2, {"Floor ST"});
        SetList(1, 1, {"Engine", "Road"});
        SetList(1, 2, {"Engine", "Road"});
        SetList(1, 3, {"Engine-B", ""});
        SetInputs(1, {"/in/Engine.txt", "/in/Road.txt"});
        SetInputs(2, {"/in/Engine.txt", "/in/Road.txt"});
        SetInputs(3, {"/in/Engine-B.txt"});
        for (int m = 2; m <= 3; ++m) {
            CHarloModelData* model = m_project.GetModel(m);
            const double base = 100.0 * m;
            AddAcoustic(model, m == 3 ? "Dash-B" : "Dash", base + 10);
            AddAcoustic(model, "Floor", base + 20);
            AddStructural(model, "Floor ST", base + 30);
            model->SetTargetCavity(0);
            for (int i = 0; i < model->GetLink()->GetInputPowerFileCount(); ++i)
                Fill(model->GetOrAddSplFunc(i), base + 1 + i);
        }
    }
    void TearDown() override
    {
        SetProgressSinkFactory(nullptr);
        CloseProgressDlg();
        SetHarloUserInteraction(m_prevUi);
        SetCurrentHarloDocument(m_prevDoc);
    }

    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&m_project); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }
    QString AskSaveFilePath(const QString& title, const QString& filter, const QString&) override
    {
        asked << title + QLatin1Char('|') + filter;
        return answer;
    }

    void SetList(int kind, int model, std::initializer_list<const char*> names)
    {
        CZoStringList* list = m_project.GetNameList(kind, model);
        list->Clear();
        for (const char* n : names)
            list->Add(QString::fromLatin1(n));
    }
    void SetInputs(int model, std::initializer_list<const char*> files)
    {
        CZoStringList list;
        for (const char* f : files)
            list.Add(QString::fromLatin1(f));
        m_project.GetModel(model)->GetLink()->SetInputPowerFiles(list);
    }
    static void Fill(CZoFunc* f, double base)
    {
        for (int i = 0; i < f->GetDataCount(); ++i)
            f->DataValue(i) = base + i;
    }
    CZoFunc* Child(CZoFunc* parent, int type, double base, const COctaveManager* bands)
    {
        CZoFunc* f = GetOrAddEtlFunc(QStringLiteral("type %1").arg(type), type, parent, bands);
        Fill(f, base);
        return f;
    }
    void AddAcoustic(CHarloModelData* model, const char* name, double base)
    {
        auto* s = static_cast<CHarloSystem*>(model->GetSystemGroup(2)->AddSystem(QString::fromLatin1(name), 2));
        model->SetTargetCavity(0);
        const COctaveManager* bands = model->GetOctaveManager();
        CZoFunc* flank = s->GetOrAddSystemEtl(true, bands);
        Fill(flank, base + 0.1);
        for (int type : {16, 18, 24, 25, 27})
            Child(flank, type, base + type / 100.0, bands);
        CZoFunc* etl = s->GetOrAddSystemEtl(false, bands);
        Fill(etl, base + 0.5);
        for (int type : {2, 4, 3})
            Child(etl, type, base + 0.5 + type / 100.0, bands);
        CZoFunc* parts = s->GetOrAddPartsEtl(bands, 0);
        Fill(parts, base + 0.7);
        const struct {
            int type;
            int children[4];
        } tree[] = {{2, {6, 14}}, {4, {5, 10, 6, 12}}, {3, {6, 14}}};
        for (const auto& [type, children] : tree) {
            CZoFunc* c = Child(parts, type, base + 0.7 + type / 100.0, bands);
            for (int grand : children)
                if (grand)
                    Child(c, grand, base + 0.7 + type / 100.0 + grand / 10000.0, bands);
        }
    }
    void AddStructural(CHarloModelData* model, const char* name, double base)
    {
        auto* s = static_cast<CHarloSystem*>(model->GetSystemGroup(1)->AddSystem(QString::fromLatin1(name), 1));
        model->SetTargetCavity(0);
        const COctaveManager* bands = model->GetOctaveManager();
        CZoFunc* parts = s->GetOrAddPartsEtl(bands, 0);
        Fill(parts, base);
        const struct {
            int type;
            int children[3];
        } tree[] = {{2, {6, 14}}, {28, {5, 10, 6}}, {29, {6, 32}}, {30, {}}, {31, {}}};
        for (const auto& [type, children] : tree) {
            CZoFunc* c = Child(parts, type, base + type / 100.0, bands);
            for (int grand : children)
                if (grand)
                    Child(c, grand, base + type / 100.0 + grand / 10000.0, bands);
        }
    }
    void SetFlags(int model, std::initializer_list<int> flags)
    {
        CZoArray<int>& f = m_project.GetModel(model)->GetOutputLevelFlags();
        f.RemoveAll();
        for (int v : flags)
            f.Add(v);
    }
    std::unique_ptr<CWorkbook> Read() const { return CWorkbook::Open(answer); }

    QTemporaryDir m_dir;
    CHarloProject m_project{true};
    QString answer;
    QStringList shown;
    QStringList asked;

private:
    IHarloDocumentContext* m_prevDoc = nullptr;
    IHarloUserInteraction* m_prevUi = nullptr;
};

double Number(const CWorksheet& s, int row, int column)
{
    bool ok = false;
    const double v = s.GetText(row, column).toDouble(&ok);
    EXPECT_TRUE(ok) << "no number at " << row << "," << column << ": " << s.GetText(row, column).toStdString();
    return v;
}

} // namespace

TEST_F(LevelTablesTest, AcousticSheetHoldsEveryBlockOfBothModels)
{
    SetFlags(2, {1, 1, 1, 1, 1});
    SetFlags(3, {1, 1, 1, 1, 1});
    Summary summary(2, {QStringLiteral("Floor"), QStringLiteral("Dash")});
    {
        COutput output;
        ASSERT_TRUE(output.ExportLevelTables(summary));
        EXPECT_EQ(output.GetWorkbookPath(), answer);
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("Output Excel File|Excel File(*.xlsx);;All Files(*.*)")});
    EXPECT_EQ(GetProgressDlg(), nullptr);
    auto book = Read();
    ASSERT_EQ(book->GetSheetCount(), 2);
    EXPECT_EQ(book->GetSheet(1)->GetName(), QStringLiteral("Floor"));
    const CWorksheet& s = *book->GetSheet(2);
    ASSERT_EQ(s.GetName(), QStringLiteral("Dash"));

    // L0 at row 4: one table per input power of model 1, m0 + 2 = 4 columns apart; model B has
    // its engine input under another name and no road input.
    EXPECT_EQ(s.GetText(4, 2), QStringLiteral("L0 Target SPL [dB]"));
    EXPECT_EQ(s.GetText(5, 2), QStringLiteral("Engine"));
    EXPECT_EQ(s.GetText(6, 2), QStringLiteral("Freq.[Hz]"));
    EXPECT_EQ(s.GetText(6, 3), QStringLiteral("Model A"));
    EXPECT_EQ(s.GetText(6, 4), QStringLiteral("Model B"));
    EXPECT_EQ(s.GetText(7, 2), QStringLiteral("100"));
    EXPECT_EQ(s.GetText(6 + kLevelBands, 2), QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(Number(s, 7, 3), 201.0);
    EXPECT_DOUBLE_EQ(Number(s, 8, 4), 302.0);
    EXPECT_EQ(s.GetText(5, 6), QStringLiteral("Road"));
    EXPECT_DOUBLE_EQ(Number(s, 7, 7), 202.0);
    EXPECT_EQ(s.GetText(6, 8), QStringLiteral("Model B"));
    EXPECT_EQ(s.GetText(7, 8), QString());

    // L1a at row 30 (after L0), two models: columns 2, 8, 12, 16, 20, 24.
    const struct {
        int column;
        const char* title;
        double base; // model A's value in the first band
    } l1a[] = {{2, "L1 ETL [dB] - Dash", 210.1},           {8, "L1 ER [dB] - Dash", 210.16},
               {12, "L1 Exp. ER [dB] - Dash", 210.18},     {16, "L1 P^2 Ratio [dB] - Dash", 210.24},
               {20, "L1 Exp. P^2 Ratio [dB] - Dash", 210.25}, {24, "L1 Exp. Coherence - Dash", 210.27}};
    for (const auto& t : l1a) {
        EXPECT_EQ(s.GetText(30, t.column), QLatin1String(t.title));
        EXPECT_EQ(s.GetText(31, t.column), QStringLiteral("(with flanking)"));
        EXPECT_EQ(s.GetText(32, t.column), QStringLiteral("Freq.[Hz]"));
        EXPECT_EQ(s.GetText(32, t.column + 1), QStringLiteral("Model A"));
        EXPECT_NEAR(Number(s, 33, t.column + 1), t.base, 1e-4) << t.title;
        EXPECT_NEAR(Number(s, 33 + kLevelBands - 1, t.column + 2), t.base + 100.0 + kLevelBands - 1, 1e-4) << t.title;
    }

    // L1b at row 56, L2 at 82, L3 at 108.
    EXPECT_EQ(s.GetText(56, 2), QStringLiteral("L1 ETL [dB] - Dash"));
    EXPECT_EQ(s.GetText(57, 2), QStringLiteral("(without flanking)"));
    EXPECT_NEAR(Number(s, 59, 3), 210.5, 1e-4);
    const struct {
        int row, column;
        const char* label;
        double base;
    } blocks[] = {{82, 2, "", 210.5},
                  {82, 8, "1) Absorption (Target)", 210.52},
                  {82, 12, "2) Insulation", 210.54},
                  {82, 16, "3) Absorption (Source)", 210.53},
                  {108, 2, "", 210.7},
                  {108, 8, "1) Absorption (Target)", 210.72},
                  {108, 12, "1-1) Sound Proof Material (Total)", 210.7206},
                  {108, 16, "1-2) Cavity itself", 210.7214},
                  {108, 21, "2) Insulation", 210.74},
                  {108, 25, "2-1) Panel", 210.7405},
                  {108, 29, "2-2) Damping Material (Total)", 210.7410},
                  {108, 33, "2-3) Sound Proof Material (Total)", 210.7406},
                  {108, 37, "2-4) Leak (Total)", 210.7412},
                  {108, 42, "3) Absorption (Source)", 210.73},
                  {108, 46, "3-1) Sound Proof Material (Total)", 210.7306},
                  {108, 50, "3-2) Cavity itself", 210.7314}};
    for (const auto& b : blocks) {
        EXPECT_EQ(s.GetText(b.row, b.column), b.row == 82 ? QStringLiteral("L2 ETL [dB] - Dash") : QStringLiteral("L3 ETL [dB] - Dash"));
        EXPECT_EQ(s.GetText(b.row + 1, b.column), QLatin1String(b.label));
        EXPECT_NEAR(Number(s, b.row + 3, b.column + 1), b.base, 1e-4) << b.label;
        EXPECT_NEAR(Number(s, b.row + 3, b.column + 2), b.base + 100.0, 1e-4) << b.label;
    }
    EXPECT_EQ(s.GetText(108, 52), QString());
    EXPECT_EQ(s.GetLastRow(), 108 + 2 + kLevelBands);
}

TEST_F(LevelTablesTest, BandsWithoutMeasuredDataAreEmptyCells)
{
    // Model A measured Dash up to band 1 only; from band 2 its measured tables hold no data.
    SetFlags(2, {0, 1, 0, 0, 0});
    CHarloSystem* dash = m_project.GetModel(2)->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash"));
    ASSERT_TRUE(dash);
    const QStringList measured = {QStringLiteral("L1 Exp. ER [dB] - Dash"), QStringLiteral("L1 Exp. P^2 Ratio [dB] - Dash"),
                                  QStringLiteral("L1 Exp. Coherence - Dash")};
    for (int type : {18, 25, 27}) {
        CZoFunc* f = FindFuncOfType(type, dash->GetSystemEtl(true));
        ASSERT_TRUE(f) << type;
        for (int b = 2; b < f->GetDataCount(); ++b)
            f->DataValue(b) = -307.0;
    }
    Summary summary(2, {QStringLiteral("Dash")});
    ASSERT_TRUE(COutput().ExportLevelTables(summary));
    auto book = Read();
    const CWorksheet& s = *book->GetSheet(1);
    int found = 0;
    for (int column = 1; column <= s.GetLastColumn(); ++column) {
        const QString title = s.GetText(4, column);
        if (!title.startsWith(QLatin1String("L1 ")))
            continue;
        const bool isMeasured = measured.contains(title);
        found += isMeasured ? 1 : 0;
        // Rows 7 and 8 are bands 0 and 1, row 9 is band 2; the frequencies stay.
        EXPECT_FALSE(s.GetText(7, column + 1).isEmpty()) << title.toStdString();
        EXPECT_FALSE(s.GetText(8, column + 1).isEmpty()) << title.toStdString();
        EXPECT_EQ(s.GetText(9, column + 1).isEmpty(), isMeasured) << title.toStdString();
        EXPECT_EQ(s.GetText(6 + kLevelBands, column + 1).isEmpty(), isMeasured) << title.toStdString();
        EXPECT_EQ(s.GetText(9, column), QStringLiteral("160")) << title.toStdString();
    }
    EXPECT_EQ(found, 3);
}

// A band without a value is an empty cell in every table, however it came to have none: the
// SYSTEMs of model B cleared as a change of its input subsystems clears them (its level-3 ETL
// included: a parts ETL that lost its split), no data, the "no value" far below it, and what is
// not finite in model A's ETL. Model B's target SPLs stay: the change does not touch them.
TEST_F(LevelTablesTest, AClearedModelAndBandsWithoutAValueLeaveTheirCellsEmpty)
{
    SetFlags(2, {1, 1, 1, 1, 1});
    SetFlags(3, {1, 1, 1, 1, 1});
    m_project.GetModel(3)->SetSystemsLevel(2, true, -1);
    // As a project saved by an earlier build holds it: zeros in the cleared model's parts ETLs.
    const CHarloSystemGroup* group = m_project.GetModel(3)->GetSystemGroup(2);
    ASSERT_GT(group->GetSystemCount(), 0);
    for (int i = 0; i < group->GetSystemCount(); ++i) {
        CHarloSystem* cleared = group->GetSystem(i);
        ASSERT_LT(cleared->GetCalculatedLevel(), 2);
        if (CZoFunc* parts = cleared->GetPartsEtl(0))
            for (int b = 0; b < parts->GetDataCount(); ++b)
                parts->DataValue(b) = 0.0;
    }
    CHarloSystem* dash = m_project.GetModel(2)->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash"));
    ASSERT_TRUE(dash);
    CZoFunc* plain = dash->GetSystemEtl(false);
    const std::map<int, double> none = {{3, -307.0},
                                        {4, -3.4028234663852886e+38},
                                        {5, std::numeric_limits<double>::quiet_NaN()},
                                        {6, std::numeric_limits<double>::infinity()}};
    for (const auto& [band, value] : none)
        plain->DataValue(band) = value;

    Summary summary(2, {QStringLiteral("Dash"), QStringLiteral("Floor")});
    ASSERT_TRUE(COutput().ExportLevelTables(summary));
    auto book = Read();
    ASSERT_EQ(book->GetSheetCount(), 2);
    int tables = 0;
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const CWorksheet& s = *book->GetSheet(sheet);
        for (int r = 1; r <= s.GetLastRow(); ++r)
            for (int c = 1; c <= s.GetLastColumn(); ++c) {
                if (s.GetText(r, c) != QLatin1String("Freq.[Hz]"))
                    continue;
                ++tables;
                const bool l0 = r < 30;
                // The plain ETL itself: the first tables of L1b and L2.
                const bool plainTable = sheet == 1 && c == 2 && (r == 58 || r == 84);
                ASSERT_EQ(s.GetText(r, c + 1), QStringLiteral("Model A"));
                ASSERT_EQ(s.GetText(r, c + 2), QStringLiteral("Model B"));
                for (int b = 0; b < kLevelBands; ++b) {
                    const QString a = s.GetText(r + 1 + b, c + 1);
                    const QString cleared = s.GetText(r + 1 + b, c + 2);
                    const std::string at = s.GetName().toStdString() + " " + std::to_string(r + 1 + b) + "," +
                                           std::to_string(c);
                    EXPECT_EQ(a.isEmpty(), plainTable && none.count(b) > 0) << at << " " << a.toStdString();
                    if (plainTable && !a.isEmpty())
                        EXPECT_NEAR(Number(s, r + 1 + b, c + 1), plain->DataValue(b), 1e-4) << at;
                    // Model B maps only the input "Engine"; its SPL is the first table's.
                    EXPECT_EQ(cleared.isEmpty(), !(l0 && c == 2)) << at << " " << cleared.toStdString();
                }
            }
    }
    EXPECT_EQ(tables, 2 * (2 + 6 + 1 + 4 + 12));
}

TEST_F(LevelTablesTest, MeasuredTablesShowOnlyTheMeasuredModel)
{
    // Model B is a modified model project of model A's project: the calculation copied model
    // A's measurements into its tree, but nobody measured model B.
    CRevoProject* b = m_project.GetModel(3)->GetLink();
    b->SetProjectFile(m_project.GetModel(2)->GetLink()->GetProjectFile());
    b->SetModelProjectIndex(1);
    SetFlags(2, {0, 1, 0, 0, 0});
    SetFlags(3, {0, 1, 0, 0, 0});
    Summary summary(2, {QStringLiteral("Floor")});
    ASSERT_TRUE(COutput().ExportLevelTables(summary));
    auto book = Read();
    const CWorksheet& s = *book->GetSheet(1);
    // Columns 2, 8, 12, 16, 20, 24: model A at +1, model B at +2; the name heads every column.
    const struct {
        int column;
        bool measured;
    } tables[] = {{2, false}, {8, false}, {12, true}, {16, false}, {20, true}, {24, true}};
    for (const auto& t : tables) {
        EXPECT_EQ(s.GetText(6, t.column + 2), QStringLiteral("Model B")) << t.column;
        EXPECT_FALSE(s.GetText(7, t.column + 1).isEmpty()) << t.column;
        for (int band = 0; band < kLevelBands; ++band)
            EXPECT_EQ(s.GetText(7 + band, t.column + 2).isEmpty(), t.measured) << t.column << " band " << band;
    }
}

TEST_F(LevelTablesTest, BlocksMoveUpWhenNoModelAsksForThem)
{
    // Only model A, L1b and L3 of the structural summary: L1b at row 4, L3 at row 30.
    SetFlags(2, {0, 0, 1, 0, 1});
    Summary summary(1, {QStringLiteral("Floor ST")});
    ASSERT_TRUE(COutput().ExportLevelTables(summary));
    auto book = Read();
    ASSERT_EQ(book->GetSheetCount(), 1);
    const CWorksheet& s = *book->GetSheet(1);
    EXPECT_EQ(s.GetName(), QStringLiteral("Floor ST"));
    EXPECT_EQ(s.GetText(4, 2), QStringLiteral("L1 ETL [dB] - Floor ST"));
    EXPECT_EQ(s.GetText(6, 3), QStringLiteral("Model A"));
    EXPECT_EQ(s.GetText(6, 4), QString()); // model B not flagged
    EXPECT_EQ(s.GetText(7, 3), QString()); // no ETL without flanking in this SYSTEM
    // Thirteen structural L3 tables, one model each: the column moves by its shift, then by 1.
    const char* labels[] = {"",
                            "1) Absorption (Target)",
                            "1-1) Sound Proof Material (Total)",
                            "1-2) Cavity itself",
                            "2) Radiation",
                            "2-1) Panel",
                            "2-2) Damping Material (Total)",
                            "2-3) Sound Proof Material (Total)",
                            "3) Dissipation (Panel)",
                            "3-1) Damping Material (Total)",
                            "3-2) Panel itself",
                            "4) Transmission Decay",
                            "5) Dissipation (Source)"};
    const int columns[] = {2, 7, 10, 13, 17, 20, 23, 26, 30, 33, 36, 40, 44};
    const double bases[] = {230.0, 230.02, 230.0206, 230.0214, 230.28, 230.2805, 230.2810, 230.2806,
                            230.29, 230.2906, 230.2932, 230.30, 230.31};
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(s.GetText(30, columns[k]), QStringLiteral("L3 ETL [dB] - Floor ST")) << k;
        EXPECT_EQ(s.GetText(31, columns[k]), QLatin1String(labels[k])) << k;
        EXPECT_NEAR(Number(s, 33, columns[k] + 1), bases[k], 1e-4) << k;
    }
    EXPECT_EQ(s.GetLastColumn(), 45);
}

TEST_F(LevelTablesTest, CancelsEndTheExport)
{
    SetFlags(2, {0, 0, 1, 0, 0});
    Summary summary(2, {QStringLiteral("Floor"), QStringLiteral("Dash")});

    // The file dialog cancelled: nothing is written, no message.
    const QString chosen = answer;
    answer.clear();
    EXPECT_FALSE(COutput().ExportLevelTables(summary));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    // Cancel pressed at the first or the last SYSTEM: a new file is never made half way.
    answer = chosen;
    for (const QString& at : {QStringLiteral("Floor"), QStringLiteral("Dash")}) {
        shown.clear();
        CancelAtSystem(at);
        EXPECT_FALSE(COutput().ExportLevelTables(summary));
        EXPECT_EQ(shown, QStringList{CProgressState::kInterrupted});
        EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << at.toStdString();
    }

    // No rows: the new workbook's own sheet only.
    SetProgressSinkFactory(nullptr);
    Summary empty(2, {});
    EXPECT_TRUE(COutput().ExportLevelTables(empty));
    auto book = Read();
    ASSERT_EQ(book->GetSheetCount(), 1);
    EXPECT_EQ(book->GetSheet(1)->GetName(), QStringLiteral("Sheet1"));
    EXPECT_TRUE(book->GetSheet(1)->GetCells().empty());
}

// An export cancelled while it writes, over the file of an earlier export: that file stays as
// it was, not a workbook of the sheets the cancelled export got to.
TEST_F(LevelTablesTest, ACancelledExportLeavesAnEarlierWorkbookAsItWas)
{
    SetFlags(2, {0, 0, 1, 0, 0});
    Summary summary(2, {QStringLiteral("Floor"), QStringLiteral("Dash")});
    ASSERT_TRUE(COutput().ExportLevelTables(summary));
    const QString good = SeaWorkbookText::Of(*Read());
    ASSERT_TRUE(good.contains(QStringLiteral("[Dash]"))) << good.toStdString();

    CancelAtSystem(QStringLiteral("Dash"));
    Summary other(2, {QStringLiteral("Dash"), QStringLiteral("Floor")});
    EXPECT_FALSE(COutput().ExportLevelTables(other));
    SetProgressSinkFactory(nullptr);
    EXPECT_EQ(shown, QStringList{CProgressState::kInterrupted});
    EXPECT_EQ(SeaWorkbookText::Of(*Read()).toStdString(), good.toStdString());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("levels.xlsx")})
        << "no file of the cancelled export is left beside it";
}

TEST_F(LevelTablesTest, OutputsWithoutTheirInputsSaySo)
{
    Summary summary(2, {QStringLiteral("Dash")});
    COutput output;
    try {
        output.ExportSystemEtls({2, 3}, summary);
        ADD_FAILURE() << "no error";
    } catch (const COutputNotAvailable& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("no design-sheet table is installed")));
    }
    EXPECT_TRUE(asked.isEmpty());
}

namespace {

/// Design sheets as the workbook sees them: four header rows, then one row per band of the
/// project's current range with each model's SYSTEM ETL (without flanking); the section text
/// "2) Insulation" stands in the first data row of the insulation span.
class FakeDesignSheets : public IDesignSheetTable {
public:
    explicit FakeDesignSheets(CHarloProject& project) : m_project(project) {}
    bool CopyTable(int kind, const QString& system, const QList<int>& models, QString& text, int& rows,
                   int& columns) override
    {
        const int first = m_project.GetFreqRangeStart(kind);
        const int last = m_project.GetFreqRangeEnd(kind);
        calls << QStringLiteral("%1 %2 %3-%4").arg(kind).arg(system).arg(first).arg(last);
        if (system == failOn)
            return false;
        const int n = int(models.size());
        columns = COutput::DesignSheetLastColumn(false, n) - 1;
        QStringList lines(4, QStringLiteral("head"));
        for (int b = first; b <= last; ++b) {
            QStringList cells(columns);
            cells[0] = QString::number(b);
            for (int j = 0; j < n; ++j) {
                const CHarloSystem* s = m_project.GetModel(models[j])->GetSystemGroup(2)->FindSystem(system);
                cells[1 + j] = s ? QString::number(s->GetSystemEtl(false)->DataValue(b), 'g', 12) : QString();
            }
            if (b == first)
                cells[3 * n + 3] = QStringLiteral("2) Insulation");
            lines << cells.join(QLatin1Char('\t'));
        }
        rows = int(lines.size());
        text = lines.join(QLatin1Char('\n'));
        return true;
    }

    CHarloProject& m_project;
    QStringList calls;
    QString failOn;
};

class SystemEtlWorkbookTest : public LevelTablesTest {
protected:
    void SetUp() override
    {
        LevelTablesTest::SetUp();
        SetDesignSheetTable(&sheets);
        m_project.GetAverageFreqRanges().Add(AVEIFREQ{1, 3});
        m_project.GetAverageFreqRanges().Add(AVEIFREQ{5, 6});
        m_project.SetFreqRange(2, 0, 10);
    }
    void TearDown() override
    {
        SetDesignSheetTable(nullptr);
        LevelTablesTest::TearDown();
    }
    FakeDesignSheets sheets{m_project};
};

uint32_t Colour(int index)
{
    return *ExcelPalette::IndexToRgb(index);
}

} // namespace

TEST_F(SystemEtlWorkbookTest, ChosenSystemsGetTheirDesignSheetsPerAverageRange)
{
    // "Dash/Side" is no sheet name as it stands; "Floor" is not chosen.
    Summary summary(2, {QStringLiteral("Dash/Side"), QStringLiteral("Floor"), QStringLiteral("Dash")}, {1, 0, 1});
    ASSERT_TRUE(COutput().ExportSystemEtls({2, 3}, summary));
    EXPECT_EQ(sheets.calls, (QStringList{"2 Dash/Side 1-3", "2 Dash/Side 5-6", "2 Dash 1-3", "2 Dash 5-6"}));
    // The project's band range is the one it had.
    EXPECT_EQ(m_project.GetFreqRangeStart(2), 0);
    EXPECT_EQ(m_project.GetFreqRangeEnd(2), 10);

    auto book = Read();
    // One sheet per chosen SYSTEM in the summary's order, no empty sheet beside them.
    ASSERT_EQ(book->GetSheetCount(), 2);
    EXPECT_EQ(book->GetSheet(1)->GetName(), QStringLiteral("Dash_Side"));
    EXPECT_EQ(book->GetSheet(2)->GetName(), QStringLiteral("Dash"));
    const CWorksheet& dash = *book->GetSheet(2);
    // Range 1 to 3: title above, table from row 3; range 5 to 6 two rows below its end.
    EXPECT_EQ(dash.GetText(2, 2), QStringLiteral("Dash SYSTEM"));
    EXPECT_TRUE(dash.FindCell(2, 2)->format.bold);
    EXPECT_EQ(dash.GetText(11, 2), QStringLiteral("Dash SYSTEM"));
    const CHarloSystem* a = m_project.GetModel(2)->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash"));
    const CHarloSystem* b = m_project.GetModel(3)->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash-B"));
    ASSERT_TRUE(a && b);
    for (int band = 1; band <= 3; ++band) {
        EXPECT_EQ(Number(dash, 6 + band, 2), band);
        EXPECT_DOUBLE_EQ(Number(dash, 6 + band, 3), a->GetSystemEtl(false)->DataValue(band));
        EXPECT_EQ(dash.GetText(6 + band, 4), QString()) << "model B calls its dash Dash-B";
    }
    EXPECT_DOUBLE_EQ(Number(dash, 16, 3), a->GetSystemEtl(false)->DataValue(5));

    // Acoustic, two models: header fills by group, white data rows, the outline and the lines.
    const int n = 2;
    const int L = 16 * n + 26;
    using E = CWorkbookCellFormat;
    auto format = [&](int r, int c) { return dash.FindCell(r, c) ? dash.FindCell(r, c)->format : E(); };
    const struct {
        int column, colour;
    } fills[] = {{2, 35}, {n + 2, 35}, {n + 3, 37}, {3 * n + 5, 40}, {6 * n + 11, 44}, {8 * n + 17, 24}, {L, 43}};
    for (const auto& f : fills)
        for (int r = 3; r <= 6; ++r)
            EXPECT_EQ(format(r, f.column).fill, Colour(f.colour)) << r << "," << f.column;
    EXPECT_EQ(format(7, 2).fill, Colour(2));
    EXPECT_EQ(format(9, L).fill, Colour(2));
    EXPECT_EQ(format(3, 2).borders[E::Top].line, EWorkbookLine::Medium);
    EXPECT_EQ(format(9, L).borders[E::Bottom].line, EWorkbookLine::Medium);
    EXPECT_EQ(format(9, L).borders[E::Right].line, EWorkbookLine::Medium);
    EXPECT_EQ(format(3, n + 3).borders[E::Left].line, EWorkbookLine::Thin);
    EXPECT_EQ(format(7, 3).borders[E::Left].line, EWorkbookLine::Thin);
    EXPECT_EQ(format(7, 4 * n + 6).borders[E::Left].line, EWorkbookLine::Thin) << "a group's first column";
    EXPECT_EQ(format(7, 4 * n + 7).borders[E::Left].line, EWorkbookLine::None);
    // The section text of the insulation span draws a top line over that span only.
    EXPECT_EQ(format(7, 3 * n + 5).borders[E::Top].line, EWorkbookLine::Thin);
    EXPECT_EQ(format(7, 4 * n + 5).borders[E::Top].line, EWorkbookLine::Thin);
    EXPECT_EQ(format(7, 4 * n + 6).borders[E::Top].line, EWorkbookLine::None);

    // Three models: the narrower sheet, no white data rows.
    ASSERT_TRUE(COutput().ExportSystemEtls({1, 2, 3}, summary));
    book = Read();
    const CWorksheet& narrow = *book->GetSheet(2);
    const int last = 8 * 3 + 16;
    EXPECT_EQ(narrow.FindCell(3, last)->format.fill, Colour(44));
    EXPECT_EQ(narrow.FindCell(3, last)->format.borders[E::Right].line, EWorkbookLine::Medium);
    EXPECT_FALSE(narrow.FindCell(7, 2)->format.fill.has_value());
}

TEST_F(SystemEtlWorkbookTest, StopsKeepTheBandRangeAndTheSheetsWritten)
{
    Summary summary(2, {QStringLiteral("Dash"), QStringLiteral("Floor")});
    // A sheet that cannot be made stops the export at each place: a new file is never made, an
    // earlier one keeps its bytes, and nothing is left beside it.
    const QByteArray earlier = "an earlier workbook";
    for (const bool existed : {false, true}) {
        for (const QString& at : {QStringLiteral("Dash"), QStringLiteral("Floor")}) {
            SCOPED_TRACE((at + (existed ? QStringLiteral(" over a file") : QStringLiteral(" to a new file"))).toStdString());
            QFile::remove(answer);
            if (existed) {
                QFile file(answer);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(earlier);
            }
            sheets.failOn = at;
            EXPECT_FALSE(COutput().ExportSystemEtls({2}, summary));
            EXPECT_EQ(m_project.GetFreqRangeEnd(2), 10);
            QFile file(answer);
            if (existed) {
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), earlier);
            } else {
                EXPECT_FALSE(file.exists()) << "a workbook of the sheets written before the stop";
            }
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                      existed ? QStringList{QStringLiteral("levels.xlsx")} : QStringList());
        }
    }
    std::unique_ptr<CWorkbook> book;

    // No registered range: the sheets hold nothing.
    sheets.failOn.clear();
    m_project.GetAverageFreqRanges().RemoveAll();
    EXPECT_TRUE(COutput().ExportSystemEtls({2}, summary));
    book = Read();
    ASSERT_EQ(book->GetSheetCount(), 2);
    EXPECT_EQ(book->GetSheet(2)->GetName(), QStringLiteral("Floor"));
    EXPECT_TRUE(book->GetSheet(2)->GetCells().empty());

    // A cancelled file dialog: nothing asked of the sheets.
    answer.clear();
    sheets.calls.clear();
    EXPECT_FALSE(COutput().ExportSystemEtls({2}, summary));
    EXPECT_TRUE(sheets.calls.isEmpty());
}

TEST(OutputSheetNames, SystemNamesBecomeValidUniqueSheetNames)
{
    auto book = CWorkbook::CreateNew();
    book->InsertSheet(QStringLiteral("Dash"), 1);
    book->InsertSheet(QStringLiteral("Dash (2)"), 2);
    const struct {
        const char* system;
        const char* sheet;
    } cases[] = {
        {"Road/Front", "Road_Front"},
        {"a[1]:b*?\\c", "a_1__b___c"},
        {"'quoted'", "quoted"},
        {"", "SYSTEM"},
        {"dash", "dash (3)"},
        {"A very long SYSTEM name of the rear floor", "A very long SYSTEM name of the "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COutput::MakeSheetName(QString::fromUtf8(c.system), book.get()).toStdString(), std::string(c.sheet));
    const QString longName = QStringLiteral("Sheet1").repeated(8);
    book->InsertSheet(longName.left(31), 1);
    EXPECT_EQ(COutput::MakeSheetName(longName, book.get()), longName.left(27) + QStringLiteral(" (2)"));
}

TEST_F(LevelTablesTest, SystemNamesNoSheetMayHaveStillGetTheirSheets)
{
    Summary summary(2, {QStringLiteral("Dash"), QStringLiteral("Front/Rear"), QStringLiteral("dash")});
    SetFlags(2, {0, 1});
    ASSERT_TRUE(COutput().ExportLevelTables(summary));
    auto book = Read();
    ASSERT_EQ(book->GetSheetCount(), 3);
    EXPECT_EQ(book->GetSheet(2)->GetName(), QStringLiteral("Front_Rear"));
    EXPECT_EQ(book->GetSheet(3)->GetName(), QStringLiteral("dash (2)"));
    EXPECT_EQ(book->GetSheet(2)->GetText(4, 2), QStringLiteral("L1 ETL [dB] - Front/Rear"));
}

// A disk that fills while the workbook is written: the message names the file and the cause and
// says what is left, the earlier file with its bytes or no file, and no temporary stays.
TEST_F(LevelTablesTest, AWorkbookOnAFullDiskLeavesTheEarlierFileOrNone)
{
    SetFlags(2, {0, 0, 1, 0, 0});
    Summary summary(2, {QStringLiteral("Floor"), QStringLiteral("Dash")});
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an earlier file" : "to a new file");
        CFullDiskFolder disk;
        ASSERT_TRUE(disk.IsValid());
        answer = disk.Path(QStringLiteral("levels.xlsx"));
        const QByteArray earlier = "an earlier workbook";
        if (existed) {
            QFile file(answer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        disk.Fill();
        try {
            COutput().ExportLevelTables(summary);
            ADD_FAILURE() << "written on " << disk.How();
        } catch (const CWorkbookError& e) {
            const QString said = e.GetMessage();
            EXPECT_TRUE(said.contains(answer)) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("No space left on device")) || said.contains(QStringLiteral("File too large")))
                << said.toStdString();
            EXPECT_TRUE(said.endsWith(existed ? QStringLiteral("The earlier file %1 is unchanged.").arg(answer)
                                              : QStringLiteral("No file was written.")))
                << said.toStdString();
        }
        CloseProgressDlg();
        EXPECT_EQ(disk.Files(), existed ? QStringList{QStringLiteral("levels.xlsx")} : QStringList());
        if (existed) {
            QFile file(answer);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), earlier);
        }
    }
}
