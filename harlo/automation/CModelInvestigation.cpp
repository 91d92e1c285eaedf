/*
 * Writes an Excel workbook comparing the insulation of the chosen SYSTEMs across the chosen
 * models, one column per model. Each sheet method adds its titled sheet, asks CollectGroups for
 * the group names, and goes through SystemsOfGroup for the positions to show. ModelSystem turns
 * such a position into the SYSTEM of a given model, whose function tree supplies the averages or
 * band values. The workbook opens with the object and closes with it, so SaveWorkbookAs has to be
 * called in between.
 */
#include "automation/CModelInvestigation.h"

#include "automation/COutput.h"
#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "gfx/CNumberText.h"
#include "gfx/COctaveManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Used both as the kind of frequency range and as the first argument of the SYSTEM group lookup.
constexpr int kAcoustic = 2;
/// Child types of the insulation function, in the order of the L3 rows after "Total".
constexpr int kPanel = 5;
constexpr int kDamping = 10;
// The same child type is labelled "Silencer" on the L3 sheet and "Sound Proof Material" on the L4
// sheet.
constexpr int kSilencer = 6;
constexpr int kLeak = 12;
// The parent of the child types above; the sheets look it up first, then search for the others
// below it.
constexpr int kInsulation = 4;
/// Further split of the L4 insulation: sound-proof target and source sides.
constexpr int kSoundProofTarget = 7;
constexpr int kSoundProofSource = 8;
/// Name-list kinds of the part rows: material parts, leaks.
constexpr int kPartNames = 2;
constexpr int kLeakNames = 3;
/// The L4 sheet's first model column (G).
constexpr int kL4FirstModelColumn = 7;

// Holds the one residual maker shared by all investigations. As a local static it is constructed
// on first use, so it can be set from other static initialisers as well.
CModelInvestigation::ResidualMaker& Residuals()
{
    static CModelInvestigation::ResidualMaker make;
    return make;
}

} // namespace

// Takes effect for all L4 sheets written afterwards. While no maker is set, WritePartRows leaves
// out the combined-effect row.
void CModelInvestigation::SetResidualMaker(ResidualMaker make) { Residuals() = std::move(make); }

void CModelInvestigation::AddModelOutputParts(std::vector<OutputPart>& parts, const std::vector<QStringList>& lists,
                                              int kind, const QList<int>& models)
{
    ::AddModelOutputParts(parts, GetCurrentHarloProject(), lists, kind, std::vector<int>(models.begin(), models.end()));
}

// Starts Excel and opens the workbook at once. Without a current project CollectGroups returns no
// groups, so the loops that use m_pProject unchecked are not entered.
CModelInvestigation::CModelInvestigation(const QList<int>& models, const QList<int>& systems)
    : m_pProject(GetCurrentHarloProject())
    , m_models(models)
    , m_systems(systems)
{
    m_excel.StartExcel(true);
    m_excel.OpenWorkbook();
}

CModelInvestigation::~CModelInvestigation()
{
    // The workbook is closed before Excel is told to quit.
    m_excel.CloseWorkbook(false);
    m_excel.QuitAndTerminate();
}

// Averages over the model's own acoustic range, not the project's. A missing function or model
// gives an empty text.
QString CModelInvestigation::AverageTextL4(int model, const CZoFunc* func) const
{
    const CHarloModelData* data = m_pProject->GetModel(model);
    if (!func || !data)
        return {};
    const double v =
        CProjectManager::FindBandAverage(func, data->GetFreqRangeStart(kAcoustic), data->GetFreqRangeEnd(kAcoustic));
    return CNumberText::BandValue(v, 1);
}

// Puts one label and the averages of one component into a row. The functions stand in the order of
// m_models, so entry i belongs in column 7 + i, and a null entry leaves its cell untouched. If all
// are null, not even the label is written and the result is false.
bool CModelInvestigation::WriteAverageRow(int row, int column, const QString& label, const std::vector<CZoFunc*>& funcs)
{
    if (std::none_of(funcs.begin(), funcs.end(), [](const CZoFunc* f) { return f != nullptr; }))
        return false;
    m_excel.SetCellText(row, column, label);
    for (size_t i = 0; i < funcs.size(); ++i) {
        if (funcs[i])
            m_excel.SetCellText(row, kL4FirstModelColumn + int(i), AverageTextL4(m_models[qsizetype(i)], funcs[i]));
    }
    return true;
}

// Writes one row for each part that AddModelOutputParts yields from the models' children, then a
// combined-effect row if any model has a residual. Returns the next free row, which the caller
// must continue from because the number of rows depends on the data.
int CModelInvestigation::WritePartRows(int row, const std::vector<CZoFunc*>& x, int kind)
{
    std::vector<QStringList> lists;
    for (CZoFunc* f : x) {
        QStringList names;
        if (f) {
            // Children that are not functions add an empty name instead of being skipped. This
            // keeps each name at the position of its child, which the index lookup below relies
            // on.
            for (CMElement* child : f->GetChildren())
                names << (DynamicDowncast<CZoFunc>(child) ? child->GetName() : QString());
        }
        lists.push_back(names);
    }
    std::vector<OutputPart> parts;
    AddModelOutputParts(parts, lists, kind, m_models);
    for (size_t k = 0; k < parts.size(); ++k) {
        std::vector<CZoFunc*> funcs(x.size(), nullptr);
        for (size_t i = 0; i < x.size(); ++i) {
            // A part's index list gives, for each model, the position of that part among the
            // children. A model not covered by the list gets -1 and so an empty cell.
            const int at = i < parts[k].index.size() ? parts[k].index[i] : -1;
            if (x[i] && at >= 0 && at < x[i]->GetChildCount())
                funcs[i] = DynamicDowncast<CZoFunc>(x[i]->GetChild(at));
        }
        // Parts are numbered from 1 with three digits, as in "001) " before the name. The row
        // advances even if no function was found for it.
        WriteAverageRow(row++, 6, QString::asprintf("%03d) ", int(k) + 1) + parts[k].name, funcs);
    }
    std::vector<CZoFunc*> residuals(x.size(), nullptr);
    bool any = false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i] && Residuals()) {
            residuals[i] = Residuals()(x[i], m_pProject->GetModel(m_models[qsizetype(i)]));
            any = any || residuals[i];
        }
    }
    // The row is used up only if some model has a residual; otherwise the next component follows
    // directly.
    if (any)
        WriteAverageRow(row++, 6, kCombinedEffect, residuals);
    return row;
}

// Writes the detailed insulation split, group by group, with part rows under damping, both
// sound-proof sides and leak. Blocks differ in height, so the running row r is carried through
// WritePartRows, and borders are drawn only when a block's end is known.
void CModelInvestigation::WriteInsulationComponentsL4()
{
    AddTitledSheet(QStringLiteral("Insulation Components L4"));
    WriteTarget();
    WriteFreqRange();
    const QStringList groups = CollectGroups();
    const int m = int(m_models.size());
    // The comments take two columns after the models: with three models the averages stand in
    // columns 7 to 9 and the comments in 10 and 11.
    const int comments = m + kL4FirstModelColumn;
    int row = 6;
    int last = 6;
    for (int g = 0; g < groups.size(); ++g) {
        m_excel.SetCellText(row, 2, QStringLiteral("G%1) %2").arg(g + 1).arg(groups[g]));
        m_excel.SetRangeFontSize(row, 2, row, 2, kHeadFontSize);
        int r = row + 1;
        m_excel.SetCellText(r, 2, QStringLiteral("ETL HLO L4 (Insulation)"));
        DrawBox(r, 2, r, 6);
        m_excel.SetRangeColor(r, 2, r, 6, kL4HeadColor);
        for (int i = 0; i < m; ++i) {
            m_excel.SetCellText(r, kL4FirstModelColumn + i, m_pProject->GetModel(m_models[i])->GetName());
            DrawBox(r, kL4FirstModelColumn + i, r, kL4FirstModelColumn + i);
        }
        m_excel.SetCellText(r, comments, QStringLiteral("Comments"));
        DrawBox(r, comments, r, comments + 1);
        ++r;
        for (int s : SystemsOfGroup(groups[g])) {
            // The SYSTEM's functions in each model's column; a SYSTEM none of the models has
            // calculated beyond level 3 has no L4 split to show.
            std::vector<CHarloSystem*> systems;
            bool calculated = false;
            for (int i = 0; i < m; ++i) {
                // A model lacking the SYSTEM still adds its null, so that positions in this list
                // keep matching m_models.
                systems.push_back(ModelSystem(m_models[i], s));
                // One model calculated beyond level 3 is enough to show the SYSTEM for all of
                // them.
                calculated = calculated || (systems.back() && systems.back()->GetCalculatedLevel() > 3);
            }
            if (!calculated)
                continue;
            // Looks up one child type under each parent and keeps the order and length of the
            // list, nulls included, as WriteAverageRow needs it to find the columns.
            const auto child = [](const std::vector<CZoFunc*>& parents, int type) {
                std::vector<CZoFunc*> out;
                for (CZoFunc* f : parents)
                    out.push_back(FindFuncOfType(type, f));
                return out;
            };
            std::vector<CZoFunc*> insulation;
            for (CHarloSystem* system : systems)
                insulation.push_back(FindFuncOfType(kInsulation, system ? system->GetPartsEtl(0) : nullptr));
            const int first = r;
            m_excel.SetCellText(r, 2, m_pProject->GetSystemGroup(kAcoustic, 1)->GetSystem(s)->GetName());
            // The result is ignored and the row advances regardless, so a component that no model
            // has leaves a blank row and the fixed rows keep their order.
            WriteAverageRow(r++, 3, QStringLiteral("2) Insulation"), insulation);
            WriteAverageRow(r++, 4, QStringLiteral("2-1) Panel"), child(insulation, kPanel));
            const std::vector<CZoFunc*> damping = child(insulation, kDamping);
            WriteAverageRow(r++, 4, QStringLiteral("2-2) Damping Material (Total)"), damping);
            r = WritePartRows(r, damping, kPartNames);
            const std::vector<CZoFunc*> soundProof = child(insulation, kSilencer);
            WriteAverageRow(r++, 4, QStringLiteral("2-3) Sound Proof Material (Total)"), soundProof);
            const std::vector<CZoFunc*> target = child(soundProof, kSoundProofTarget);
            WriteAverageRow(r++, 5, QStringLiteral("Sound Proof Material (Target)"), target);
            r = WritePartRows(r, target, kPartNames);
            const std::vector<CZoFunc*> source = child(soundProof, kSoundProofSource);
            WriteAverageRow(r++, 5, QStringLiteral("Sound Proof Material (Source)"), source);
            r = WritePartRows(r, source, kPartNames);
            const std::vector<CZoFunc*> leak = child(insulation, kLeak);
            WriteAverageRow(r++, 4, QStringLiteral("2-4) Leak (Total)"), leak);
            r = WritePartRows(r, leak, kLeakNames);
            // Drawn last, because only now is r - 1 known to be the block's final row.
            DrawBox(first, 2, r - 1, 2);
            DrawBox(first, 3, r - 1, 6);
            for (int c = kL4FirstModelColumn; c <= comments + 1; ++c)
                DrawBox(first, c, r - 1, c);
        }
        // Remembers the last row used for the bold range after the loop, while the next group
        // starts one blank row further down.
        last = r - 1;
        row = r + 1;
    }
    if (!groups.isEmpty())
        m_excel.SetRangeBold(6, 2, last, m + 8, true);
}

// Must come before any other writing for the sheet, since the cell calls name no sheet themselves.
void CModelInvestigation::AddTitledSheet(const QString& title)
{
    m_excel.AddSheet(title, 1);
    m_excel.SetCellText(2, 2, title);
    m_excel.SetRangeFontSize(2, 2, 2, 2, kTitleFontSize);
    m_excel.SetRangeBold(2, 2, 2, 2, true);
}

// Writes the target's name into row 3, or an empty text when there is no project, no model 1 or no
// valid target.
void CModelInvestigation::WriteTarget()
{
    m_excel.SetCellText(3, 2, QStringLiteral("Target"));
    const int target = m_pProject ? m_pProject->GetTargetModel() : -1;
    const CHarloModelData* common = m_pProject ? m_pProject->GetModel(1) : nullptr;
    QString name;
    // The target value serves here as a position in model 1's subsystem list, hence the check
    // against that list's size.
    if (common && target >= 0 && target < common->GetSubsystemList(2).GetSize())
        name = common->GetSubsystemList(2).GetAt(target)->strName;
    m_excel.SetCellText(3, 3, name);
    m_excel.SetRangeFontSize(4, 2, 3, 3, kHeadFontSize);
    m_excel.SetRangeBold(4, 2, 3, 3, true);
}

// Shows the project's acoustic range as centre frequencies in row 4. Without bands only the label
// is written.
void CModelInvestigation::WriteFreqRange()
{
    m_excel.SetCellText(4, 2, QStringLiteral("Freq.[Hz]"));
    const COctaveManager* bands = m_pProject ? m_pProject->GetFreqBands() : nullptr;
    if (bands && bands->GetFreqCount() > 0) {
        const auto centre = [&](int i) {
            // The index is clamped to the table, so with 11 bands an index of 15 shows band 10.
            // The conversion to int drops decimals: 31.5 appears as 31.
            return QString::asprintf("%d", int(bands->GetFreq(std::clamp(i, 0, bands->GetFreqCount() - 1))));
        };
        m_excel.SetCellText(4, 3, centre(m_pProject->GetFreqRangeStart(kAcoustic)));
        m_excel.SetCellText(4, 4, centre(m_pProject->GetFreqRangeEnd(kAcoustic)));
    }
    m_excel.SetRangeFontSize(4, 2, 4, 4, kHeadFontSize);
    m_excel.SetRangeBold(4, 2, 4, 4, true);
}

// Returns the group names in the order the SYSTEM group gives them. This also changes the project:
// chosen SYSTEMs without a group are put together into one new group, whose name is added last.
QStringList CModelInvestigation::CollectGroups()
{
    CHarloSystemGroup* group = m_pProject ? m_pProject->GetSystemGroup(kAcoustic, 1) : nullptr;
    if (!group)
        return {};
    CZoStringList names;
    group->GetGroupNames(names);
    QStringList groups;
    for (int i = 0; i < names.GetCount(); ++i)
        groups << names.GetAt(i);
    QList<CHarloSystem*> ungrouped;
    for (int s : m_systems) {
        // Positions outside the group are ignored rather than passed to GetSystem.
        CHarloSystem* system = s >= 0 && s < group->GetSystemCount() ? group->GetSystem(s) : nullptr;
        if (system && system->GetGroupName().isEmpty())
            ungrouped << system;
    }
    // A new name is requested only when some SYSTEM needs it, and all of them share it.
    if (!ungrouped.isEmpty()) {
        const QString name = group->NewGroupName();
        for (CHarloSystem* system : ungrouped)
            system->SetGroupName(name);
        groups << name;
    }
    return groups;
}

// Keeps only the chosen SYSTEMs of the group, in the group's order and not in that of m_systems.
// The result may be empty, in which case the sheets still show the group's heading. The project
// must exist.
QList<int> CModelInvestigation::SystemsOfGroup(const QString& name) const
{
    CHarloSystemGroup* group = m_pProject->GetSystemGroup(kAcoustic, 1);
    CZoArray<int> positions;
    group->GetSystemsOfGroup(name, positions);
    QList<int> out;
    for (int p : positions) {
        if (m_systems.contains(p))
            out << p;
    }
    return out;
}

// Draws the outer edges of the whole range only; lines between cells need a call per cell or
// column.
void CModelInvestigation::DrawBox(int row1, int column1, int row2, int column2)
{
    for (int edge : {CExcelWrapper::xlEdgeLeft, CExcelWrapper::xlEdgeTop, CExcelWrapper::xlEdgeBottom,
                     CExcelWrapper::xlEdgeRight})
        m_excel.SetRangeBorder(row1, column1, row2, column2, edge, CExcelWrapper::xlContinuous, CExcelWrapper::xlMedium, -1);
}

// Translates a position in the project's SYSTEM group into the matching SYSTEM of one model, by
// way of its name. A position out of range gives null, and callers must expect null in any case.
CHarloSystem* CModelInvestigation::ModelSystem(int model, int system) const
{
    const CHarloSystemGroup* group = m_pProject->GetSystemGroup(kAcoustic, 1);
    const CHarloSystem* common = group && system >= 0 && system < group->GetSystemCount() ? group->GetSystem(system) : nullptr;
    return common ? FindModelSystemMapped(common->GetName(), model, kAcoustic) : nullptr;
}

QString CModelInvestigation::AverageText(int model, const CZoFunc* func) const
{
    const CHarloModelData* data = m_pProject->GetModel(model);
    if (!func || !data)
        return {};
    return CNumberText::BandValue(
        CProjectManager::FindBandAverage(func, data->GetFreqRangeStart(kAcoustic), data->GetFreqRangeEnd(kAcoustic)), 1);
}

// Writes five fixed rows per SYSTEM: the whole insulation, then four of its components. Unlike the
// L4 sheet it does not look at the calculated level, so each chosen SYSTEM gets its block, with
// empty cells where a model has no value.
void CModelInvestigation::WriteInsulationComponentsL3()
{
    AddTitledSheet(QStringLiteral("Insulation Components L3"));
    WriteTarget();
    WriteFreqRange();
    const QStringList groups = CollectGroups();
    const int m = int(m_models.size());
    int row = 6;
    int last = 6;
    for (int g = 0; g < groups.size(); ++g) {
        m_excel.SetCellText(row, 2, QStringLiteral("G%1) %2").arg(g + 1).arg(groups[g]));
        m_excel.SetRangeFontSize(row, 2, row, 2, kHeadFontSize);
        int r = row + 1;
        m_excel.SetCellText(r, 2, QStringLiteral("ETL HLO L3 (Insulation)"));
        DrawBox(r, 2, r, 3);
        for (int i = 0; i < m; ++i) {
            m_excel.SetCellText(r, 4 + i, m_pProject->GetModel(m_models[i])->GetName());
            DrawBox(r, 4 + i, r, 4 + i);
        }
        m_excel.SetCellText(r, m + 4, QStringLiteral("Comments"));
        DrawBox(r, m + 4, r, m + 5);
        ++r;
        static const char* const kLabels[5] = {"Total", "Panel", "Damping", "Silencer", "Leak"};
        // Runs parallel to kLabels. The 0 for "Total" is a placeholder that is not searched for,
        // because row 0 uses the insulation function itself.
        static const int kTypes[5] = {0, kPanel, kDamping, kSilencer, kLeak};
        for (int s : SystemsOfGroup(groups[g])) {
            const CHarloSystemGroup* group = m_pProject->GetSystemGroup(kAcoustic, 1);
            m_excel.SetCellText(r, 2, group->GetSystem(s)->GetName());
            DrawBox(r, 2, r + 4, 2);
            for (int k = 0; k < 5; ++k) {
                m_excel.SetCellText(r + k, 3, QLatin1String(kLabels[k]));
                DrawBox(r + k, 3, r + k, 3);
                for (int i = 0; i < m; ++i) {
                    CHarloSystem* system = ModelSystem(m_models[i], s);
                    CZoFunc* insulation = FindFuncOfType(kInsulation, system ? system->GetPartsEtl(0) : nullptr);
                    const CZoFunc* f = k == 0 ? insulation : FindFuncOfType(kTypes[k], insulation);
                    m_excel.SetCellText(r + k, 4 + i, AverageText(m_models[i], f));
                    DrawBox(r + k, 4 + i, r + k, 4 + i);
                }
            }
            m_excel.SetRangeColor(r, 3, r, m + 3, kTotalColor);
            DrawBox(r, m + 4, r + 4, m + 4);
            DrawBox(r, m + 5, r + 4, m + 5);
            // Matches the five labels. In the first group, with its heading in row 6 and column
            // titles in row 7, two SYSTEMs fill rows 8 to 12 and 13 to 17, and the next group
            // starts in row 19.
            r += 5;
        }
        last = r - 1;
        row = r + 1;
    }
    if (!groups.isEmpty())
        m_excel.SetRangeBold(6, 2, last, m + 4, true);
}

// Writes one SYSTEM's panel values as a table, frequencies down and models across, and adds a line
// chart of it. The table goes to the given column, while t, the SYSTEM's place in its group, only
// decides where the chart stands. The number of bands must not exceed the project's band table.
void CModelInvestigation::WritePanelTable(int row, int column, int system, int t, int bands)
{
    const CHarloSystemGroup* group = m_pProject->GetSystemGroup(kAcoustic, 1);
    const QString name = group->GetSystem(system)->GetName();
    const COctaveManager* projectBands = m_pProject->GetFreqBands();
    m_excel.SetCellText(row, column, name);
    m_excel.SetCellText(row + 1, column, QStringLiteral("Freq[h]"));
    for (int k = 0; k < bands; ++k)
        m_excel.SetCellText(row + 2 + k, column, QString::asprintf("%d", int(projectBands->GetFreq(k))));
    const int m = int(m_models.size());
    for (int i = 0; i < m; ++i) {
        const CHarloModelData* model = m_pProject->GetModel(m_models[i]);
        m_excel.SetCellText(row + 1, column + 1 + i, model->GetName());
        CHarloSystem* s = ModelSystem(m_models[i], system);
        const CZoFunc* panel = FindFuncOfType(kPanel, FindFuncOfType(kInsulation, s ? s->GetPartsEtl(0) : nullptr));
        for (int k = 0; panel && k < bands; ++k) {
            // The rows follow the project's bands, but a model may have other bands, so the
            // model's nearest one is looked up for each frequency. Its index is checked against
            // the function's data before it is read.
            const int nearest = model->GetNearestFreqIndex(projectBands->GetFreq(k));
            const QString value =
                nearest >= 0 && nearest < panel->GetDataCount() ? CNumberText::BandValue(panel->DataValue(nearest)) : QString();
            if (!value.isEmpty())
                m_excel.SetCellText(row + 2 + k, column + 1 + i, value);
        }
    }
    // Four charts a row, each 12 rows by 5 columns.
    const int chartRow = row + 12 * (t / 4);
    const int chartColumn = 2 + 5 * (t % 4);
    // The data range begins at the row with the model names, one below the SYSTEM's name, and
    // covers all bands and model columns.
    m_excel.AddLineChart(QStringLiteral("ETL (Panel Insulation) [%1]").arg(name), chartRow, chartColumn, row + 1, column,
                         row + 1 + bands, column + m);
}

// Puts charts on the left and their tables side by side from kPanelFirstColumn on, with one
// heading per group. Without a band table the count is 0, and the tables have no value rows.
void CModelInvestigation::WritePanelInsulationL3()
{
    AddTitledSheet(QStringLiteral("Panel Insulation L3"));
    WriteTarget();
    const QStringList groups = CollectGroups();
    const COctaveManager* bands = m_pProject ? m_pProject->GetFreqBands() : nullptr;
    const int f = bands ? bands->GetFreqCount() : 0;
    const int m = int(m_models.size());
    int row = 6;
    for (int g = 0; g < groups.size(); ++g) {
        m_excel.SetCellText(row, 2, QStringLiteral("G%1) %2").arg(g + 1).arg(groups[g]));
        m_excel.SetRangeFontSize(row, 2, row, 2, kHeadFontSize);
        m_excel.SetRangeBold(row, 2, row, 2, true);
        const int body = row + 1;
        const QList<int> systems = SystemsOfGroup(groups[g]);
        // Each table needs a frequency column and m model columns, so a step of m + 2 leaves one
        // column free between tables.
        for (int t = 0; t < systems.size(); ++t)
            WritePanelTable(body, kPanelFirstColumn + t * (m + 2), systems[t], t, f);
        const int n = int(systems.size());
        // The group's height is that of its charts or its tables, whichever is larger. Five
        // SYSTEMs need two chart rows, 12 * (4 / 4) + 12 = 24; one SYSTEM with 18 bands needs 19
        // for its table. An empty group still keeps 12.
        const int rows = n == 0 ? 12 : std::max(12 * ((n - 1) / 4) + 12, f + 1);
        row = body + rows + 1;
    }
}

// Proposes a path in the project's folders, asks the user and saves there. False means either that
// no path was chosen or that saving failed; the two cannot be told apart from the result.
bool CModelInvestigation::SaveWorkbookAs(int kind)
{
    const QString proposed = MakeProjectFilePath(kDefaultFile, 3, kind);
    const QString path = HarloUser().AskSaveFilePath(QString(), QStringLiteral("Excel File(*.xlsx);;All Files(*.*)"), proposed);
    if (path.isEmpty())
        return false;
    return m_excel.SaveWorkbook(path, CExcelWrapper::xlWorkbookDefault);
}
