/*
 * Exports ETL results to an Excel workbook, either as one ready-made design sheet per flagged
 * SYSTEM or as sheets of L0 to L3 band tables. Both exports set m_stop to Failed, fetch the
 * current project, let PrepareWorkbook choose the target and start Excel, fill the sheets and save
 * once at the end. The sheet writers rely on the project and kind the export stored in the members
 * before calling them. In the level export each block writer returns the rows it used, and that
 * number places the block below it. A step that gives up returns false or throws, and the workbook
 * is then not saved.
 */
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
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"

#include "element/CZoFunc.h"
#include "gfx/CNumberText.h"
#include "workbook/CWorkbook.h"

#include "archive/CAtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

/// Output-level flags of a model, as the "Select Output Level" dialog orders them.
enum OutputLevel { L0 = 0, L1a = 1, L1b = 2, L2 = 3, L3 = 4 };

/// One table of the L2 and L3 blocks: its label (the second title), the child types leading
/// from the start function to its function (0 ends the path), and how far it moves right
/// before it is written.
struct LevelTable {
    const char* label;
    // The types are followed in order: {2, 6} takes the type 2 function of the start function and
    // then the type 6 function of that one. {} holds two zeros and so stands for the start
    // function itself.
    int path[2];
    // Counted from the last column of the table before, not from the first free one: a shift of 2
    // leaves one empty column between two tables, 3 leaves two and 4 leaves three.
    int shift;
};

// The row without a path shows the start function as a whole, the others its children. Row order
// is the order on the sheet, because WriteL2L3Tables adds the shifts up from row to row; moving a
// row means checking the shifts around it.
const LevelTable kAcousticL2[] = {
    {"", {}, 0},
    {"1) Absorption (Target)", {2}, 4},
    {"2) Insulation", {4}, 2},
    {"3) Absorption (Source)", {3}, 2},
};

const LevelTable kStructuralL2[] = {
    {"", {}, 0},
    {"1) Absorption (Target)", {2}, 4},
    {"2) Radiation", {28}, 2},
    {"3) Dissipation (Panel)", {29}, 2},
    {"4) Transmission Decay", {30}, 2},
    {"5) Dissipation (Source)", {31}, 2},
};

// A sub-table repeats its parent's type as the first step, as {2, 6} and {2, 14} do under {2}.
// Shifts of 3 and 4 set a main table apart, while sub-tables keep to 2.
const LevelTable kAcousticL3[] = {
    {"", {}, 0},
    {"1) Absorption (Target)", {2}, 4},
    {"1-1) Sound Proof Material (Total)", {2, 6}, 2},
    {"1-2) Cavity itself", {2, 14}, 2},
    {"2) Insulation", {4}, 3},
    {"2-1) Panel", {4, 5}, 2},
    {"2-2) Damping Material (Total)", {4, 10}, 2},
    {"2-3) Sound Proof Material (Total)", {4, 6}, 2},
    {"2-4) Leak (Total)", {4, 12}, 2},
    {"3) Absorption (Source)", {3}, 3},
    {"3-1) Sound Proof Material (Total)", {3, 6}, 2},
    {"3-2) Cavity itself", {3, 14}, 2},
};

const LevelTable kStructuralL3[] = {
    {"", {}, 0},
    {"1) Absorption (Target)", {2}, 4},
    {"1-1) Sound Proof Material (Total)", {2, 6}, 2},
    {"1-2) Cavity itself", {2, 14}, 2},
    {"2) Radiation", {28}, 3},
    {"2-1) Panel", {28, 5}, 2},
    {"2-2) Damping Material (Total)", {28, 10}, 2},
    {"2-3) Sound Proof Material (Total)", {28, 6}, 2},
    {"3) Dissipation (Panel)", {29}, 3},
    {"3-1) Damping Material (Total)", {29, 6}, 2},
    {"3-2) Panel itself", {29, 32}, 2},
    {"4) Transmission Decay", {30}, 3},
    {"5) Dissipation (Source)", {31}, 3},
};

// Each step searches from the function the step before found, so swapping the two types changes
// the result. A path of zeros gives `start` back as it is, null included.
CZoFunc* FollowPath(CZoFunc* start, const int (&path)[2])
{
    CZoFunc* f = start;
    for (int type : path) {
        if (type != 0)
            f = FindFuncOfType(type, f);
    }
    return f;
}

} // namespace

COutput::COutput() = default;

// The exports return with the Excel session and the progress dialog still open, on success as well
// as on failure; both are ended here at the latest.
COutput::~COutput()
{
    m_excel.QuitAndTerminate();
    CloseProgressDlg();
}

namespace {

/// Puts the project's band range of a kind back as it was when the export started, however the
/// export ends: an export never changes the project's settings.
class CBandRangeKeeper {
public:
    // The range to restore is read here, so the keeper has to exist before the first SetFreqRange
    // of the export.
    CBandRangeKeeper(CHarloProject* project, int kind)
        : m_pProject(project), m_nKind(kind), m_nFirst(project->GetFreqRangeStart(kind)),
          m_nLast(project->GetFreqRangeEnd(kind))
    {
    }
    ~CBandRangeKeeper() { m_pProject->SetFreqRange(m_nKind, m_nFirst, m_nLast); }
    // A copy would write the range back a second time, at the end of its own life.
    CBandRangeKeeper(const CBandRangeKeeper&) = delete;
    CBandRangeKeeper& operator=(const CBandRangeKeeper&) = delete;

private:
    // Not owned; the project must outlive the keeper, whose destructor still calls it.
    CHarloProject* m_pProject;
    int m_nKind;
    int m_nFirst;
    int m_nLast;
};

/// Excel's colour indexes of the design sheet's groups.
constexpr int kWhite = 2;
constexpr int kLineWeightThin = 2;
constexpr int kLineWeightMedium = 3;

// A run of sheet columns with both ends included; it is empty when `first` is greater than `last`.
struct Span {
    int first;
    int last;
};

// FormatDesignSheet compares these with whole cell texts, so each must equal the text in the
// pasted table character for character, or its section loses its top line.
const QStringList& SectionTexts()
{
    static const QStringList texts = {
        QStringLiteral("ETL"),           QStringLiteral("1) Absorption (Target)"), QStringLiteral("2) Insulation"),
        QStringLiteral("3) Absorption (Source)"), QStringLiteral("Parts (Target)"), QStringLiteral("Parts (Source)"),
        QStringLiteral("Leaks")};
    return texts;
}

} // namespace

// Makes a SYSTEM name fit for a sheet: "A/B" becomes "A_B", and a name with nothing but blanks
// left becomes "SYSTEM". With a `book` the name is also numbered until the workbook accepts it;
// without one that check is left out, as for the first sheet, which is renamed rather than added.
QString COutput::MakeSheetName(const QString& system, const CWorkbook* book)
{
    QString base;
    for (QChar c : system)
        base += QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    // An apostrophe may not begin or end a sheet name.
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("SYSTEM");
    base = base.left(CWorkbook::kMaxSheetNameLength);
    QString name = base;
    for (int k = 2; book && !book->CheckSheetName(name, 0).isEmpty(); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        // The suffix goes onto `base`, not onto the last attempt, so a third "A_B" becomes "A_B
        // (3)" and not "A_B (2) (3)". The base gives up as many characters as the suffix needs,
        // which keeps the result within the length limit.
        name = base.left(CWorkbook::kMaxSheetNameLength - suffix.size()) + suffix;
    }
    return name;
}

// Last column of a design sheet for n models, the sheet starting in column 2. From three models on
// the right-hand groups are dropped, so the sheet gets narrower: structural sheets end at 17, 23
// and 22 for one, two and three models, acoustic ones at 42, 58 and 40. The column formulas in
// FormatDesignSheet must agree with this.
int COutput::DesignSheetLastColumn(bool structural, int n)
{
    if (structural)
        return n <= 2 ? 6 * n + 11 : 5 * n + 7;
    return n <= 2 ? 16 * n + 26 : 8 * n + 16;
}

bool COutput::ExportSystemEtls(const QList<int>& models, IOutputSummary& summary)
{
    IDesignSheetTable* sheets = DesignSheetTable();
    if (!sheets)
        throw COutputNotAvailable(kSystemEtlsNotAvailable);
    // Set before anything can go wrong, so that each early return below reports a failure unless
    // it names another reason itself.
    m_stop = Stop::Failed;
    m_pProject = GetCurrentHarloProject();
    if (!m_pProject)
        return false;
    m_models = models;
    m_nKind = summary.GetKind();
    if (!PrepareWorkbook())
        return false;
    // Built before the first sheet, because WriteSystemSheet changes the project's band range for
    // every table it copies.
    const CBandRangeKeeper keeper(m_pProject, m_nKind);
    const QStringList rows = summary.UpdateEtlMatrix();
    CProgressState* progress = OpenProgressDlg(nullptr);
    SetProgressMessage(progress, kExporting, true);
    SetProgressRange(progress, 0, int(rows.size()), 1);
    int written = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (GetProgressDlg() && CheckProgressCanceled(GetProgressDlg())) {
            m_stop = Stop::Cancelled;
            return false;
        }
        if (summary.GetOutputFlag(i) == 0)
            continue;
        SetProgressSubMessage(GetProgressDlg(), rows[i], true);
        // `written` counts sheets, not rows: if row 0 is not flagged and row 1 is, row 1 still
        // gets 0 and takes over the workbook's own first sheet.
        if (!WriteSystemSheet(rows[i], written++))
            return false;
        StepProgress(GetProgressDlg());
    }
    // A Cancel pressed while the last sheet was written stops the export too.
    if (GetProgressDlg() && CheckProgressCanceled(GetProgressDlg())) {
        m_stop = Stop::Cancelled;
        return false;
    }
    SaveFinished();
    m_stop = Stop::None;
    return true;
}

// Writes one table per average frequency range, one below the other, each with its title in the
// row above it. False means that a table could not be copied, and the export then ends unsaved.
bool COutput::WriteSystemSheet(const QString& system, int written)
{
    IDesignSheetTable* sheets = DesignSheetTable();
    // The new workbook's own sheet would stay empty beside the SYSTEMs' sheets.
    if (written == 0) {
        m_excel.RenameSheet(MakeSheetName(system, nullptr), 1);
        m_excel.SelectSheet(1);
    } else {
        m_excel.AddSheet(MakeSheetName(system, m_excel.GetWorkbook()), written);
    }
    const QString title = kSystemTitle.arg(system);
    int r = 3;
    const CZoArray<AVEIFREQ>& ranges = m_pProject->GetAverageFreqRanges();
    for (int k = 0; k < ranges.GetSize(); ++k) {
        m_excel.SetCellText(r - 1, 2, title);
        m_excel.SetRangeBold(r - 1, 2, r - 1, 2, true);
        // CopyTable takes no range of its own, so the range is set on the project before the call.
        // The caller's CBandRangeKeeper puts the old one back.
        m_pProject->SetFreqRange(m_nKind, ranges[k].nFirst, ranges[k].nLast);
        QString text;
        int rows = 0;
        int columns = 0;
        if (!sheets || !sheets->CopyTable(m_nKind, system, m_models, text, rows, columns))
            return false;
        m_excel.PasteAt(r, 2, text);
        if (rows > 0)
            FormatDesignSheet(r, r + rows - 1);
        // Leaves one empty row before the next title: a table of 10 rows at row 3 ends at row 12,
        // row 13 stays empty, the next title is in row 14 and its table starts at row 15.
        r += rows + 2;
    }
    return true;
}

// Formats the pasted table in rows a to e, both included. Rows a to a+3 are the header and data
// starts at a+4. The column numbers are formulas in the model count n and must match the layout of
// the pasted text. The table has to be on the sheet already, because the section lines are found
// by reading cells back.
void COutput::FormatDesignSheet(int a, int e)
{
    const bool structural = IsStructuralKind(m_nKind);
    const int n = int(m_models.size());
    const bool narrow = n >= 3;
    const int L = DesignSheetLastColumn(structural, n);
    const bool hasData = e >= a + 4;

    // Header fills over rows a to a+3.
    std::vector<std::pair<int, Span>> fills = {{35, {2, n + 2}}, {37, {n + 3, 3 * n + 4}}};
    // The fills join without a gap and end at L. One structural model gives columns 2-3, 4-7, 8-9,
    // 10-12 and 13-17; with three models the fill ending at 5n+7 = 22 is the last.
    if (structural) {
        fills.push_back({40, {3 * n + 5, 4 * n + 5}});
        fills.push_back({44, {4 * n + 6, 5 * n + 7}});
        if (!narrow)
            fills.push_back({24, {5 * n + 8, 6 * n + 11}});
    } else {
        fills.push_back({40, {3 * n + 5, 6 * n + 10}});
        fills.push_back({44, {6 * n + 11, 8 * n + 16}});
        if (!narrow) {
            fills.push_back({24, {8 * n + 17, 10 * n + 26}});
            fills.push_back({43, {10 * n + 27, 16 * n + 26}});
        }
    }
    // A table shorter than its header is coloured only as far as its own last row.
    const int headerEnd = std::min(a + 3, e);
    for (const auto& [colour, span] : fills)
        m_excel.SetRangeColorIndex(a, span.first, headerEnd, span.last, colour);
    if (!narrow && hasData)
        m_excel.SetRangeColorIndex(a + 4, 2, e, L, kWhite);

    auto line = [&](int r1, int c1, int r2, int c2, int edge, int weight) {
        m_excel.SetRangeBorder(r1, c1, r2, c2, edge, CExcelWrapper::xlContinuous, weight, -1);
    };
    // Outline.
    line(a, 2, a, L, CExcelWrapper::xlEdgeTop, kLineWeightMedium);
    line(e, 2, e, L, CExcelWrapper::xlEdgeBottom, kLineWeightMedium);
    line(a, 2, e, 2, CExcelWrapper::xlEdgeLeft, kLineWeightMedium);
    line(a, L, e, L, CExcelWrapper::xlEdgeRight, kLineWeightMedium);
    // Bottom lines under the header rows and the first data row; the table's rows only.
    for (int under : {a, a + 2, a + 3, a + 4})
        if (under <= e)
            line(under, 2, under, L, CExcelWrapper::xlEdgeBottom, kLineWeightThin);
    if (a + 5 <= e)
        line(a + 5, n + 3, a + 5, 3 * n + 5, CExcelWrapper::xlEdgeBottom, kLineWeightThin);

    // Section lines: a row whose first cell of a span starts a section gets a top line there.
    std::vector<Span> spans = {{3 * n + 5, 4 * n + 5}, {4 * n + 6, 5 * n + 7}};
    if (structural) {
        if (!narrow)
            spans.push_back({5 * n + 8, 6 * n + 11});
    } else {
        // Finer than the fills, since a section starts at its own row in each part of a group: for
        // one model the fill over 8-16 is covered here by 8-9, 10-12 and 13-16.
        spans.insert(spans.end(), {{5 * n + 8, 6 * n + 10}, {6 * n + 11, 7 * n + 12}, {7 * n + 13, 8 * n + 16}});
        if (!narrow)
            spans.insert(spans.end(), {{8 * n + 17, 9 * n + 20}, {9 * n + 21, 10 * n + 26}, {10 * n + 27, 16 * n + 26}});
    }
    // Only the first cell of a span is compared, and the line then runs across that span alone, so
    // neighbouring spans can have their sections at different rows.
    for (int r = a + 4; r <= e; ++r)
        for (const Span& s : spans)
            if (SectionTexts().contains(m_excel.GetCellText(r, s.first)))
                line(r, s.first, r, s.last, CExcelWrapper::xlEdgeTop, kLineWeightThin);

    // Full-height lines at the first column of every group.
    std::vector<int> groups = {n + 3, 2 * n + 4, 3 * n + 5, 4 * n + 6};
    if (!structural)
        groups.insert(groups.end(), {5 * n + 8, 6 * n + 11, 7 * n + 13});
    else if (!narrow)
        groups.push_back(5 * n + 8);
    if (!structural && !narrow)
        groups.insert(groups.end(), {8 * n + 17, 9 * n + 21, 10 * n + 27});
    for (int c : groups)
        line(a, c, e, c, CExcelWrapper::xlEdgeLeft, kLineWeightThin);

    // Left lines of the data rows between the columns of a group.
    if (!hasData)
        return;
    // After the first span, each one covers just the last n columns of its group and leaves the
    // columns before them without lines. For one model the group 10-12 gets a line at column 12
    // only.
    std::vector<Span> dataSpans = {{3, 4 * n + 5}, {4 * n + 8, 5 * n + 7}};
    if (structural) {
        if (!narrow)
            dataSpans.push_back({5 * n + 12, 6 * n + 11});
    } else {
        dataSpans.insert(dataSpans.end(), {{5 * n + 11, 6 * n + 10}, {6 * n + 13, 7 * n + 12}, {7 * n + 17, 8 * n + 16}});
        if (!narrow)
            dataSpans.insert(dataSpans.end(), {{8 * n + 21, 9 * n + 20}, {9 * n + 27, 10 * n + 26}});
    }
    for (const Span& s : dataSpans) {
        // With no models the spans of n columns are empty, as {8, 7}, and must not reach the
        // border calls with their ends reversed.
        if (s.first > s.last)
            continue;
        line(a + 4, s.first, e, s.last, CExcelWrapper::xlEdgeLeft, kLineWeightThin);
        line(a + 4, s.first, e, s.last, CExcelWrapper::xlInsideVertical, kLineWeightThin);
    }
    // There are n such blocks, from 10n+27 to L. For two models they are 47-52 and 53-58, and
    // columns 48 and 54 get no line.
    if (!structural && !narrow) {
        // The part blocks of six columns: every column but the second.
        for (int c = 10 * n + 27; c <= L; ++c)
            if ((c - (10 * n + 27)) % 6 != 1)
                line(a + 4, c, e, c, CExcelWrapper::xlEdgeLeft, kLineWeightThin);
    }
}

// Ends the Excel session of an earlier export, asks for the file, tests that it can be written and
// opens a new workbook. False leaves m_stop at FileNotChosen when no file was chosen and at the
// caller's Failed when Excel did not start; an unwritable target throws instead.
bool COutput::PrepareWorkbook()
{
    m_excel.QuitAndTerminate();
    const QString path = HarloUser().AskSaveFilePath(kFileTitle, kFileFilter, QString());
    if (path.isEmpty()) {
        m_stop = Stop::FileNotChosen;
        return false;
    }
    // The workbook goes to its file once, when every sheet is written: a failure or a Cancel half
    // way leaves the file that was there as it was, or no file. A name the workbook cannot have
    // and a folder that takes no file are said before the work.
    m_target = CExcelWrapper::WorkbookFileName(path);
    // Noted before the write test below and kept until the save, because Unwritten needs to know
    // whether a file was there when the export began.
    m_replaces = QFileInfo::exists(m_target);
    QString why;
    const QString probe = CAtomicFile::BeginNew(m_target, &why);
    if (probe.isEmpty())
        throw CWorkbookError(QStringLiteral("The workbook could not be written to \"%1\": %2.\n%3")
                                 .arg(QDir::toNativeSeparators(m_target), why, Unwritten()));
    // The copy only served to show that the folder takes a file; the workbook itself is written by
    // SaveFinished.
    CAtomicFile::DiscardCopy(probe);
    if (!m_excel.StartExcel(true)) {
        HarloUser().ShowMessage(kStartFailed);
        return false;
    }
    m_excel.OpenWorkbook();
    return true;
}

QString COutput::Unwritten() const
{
    return m_replaces ? QStringLiteral("The earlier file %1 is unchanged.").arg(QDir::toNativeSeparators(m_target))
                      : QStringLiteral("No file was written.");
}

// Adds to a save error what became of the target file and throws it on. The exports set m_stop to
// None only after this returns, so a failed save stays recorded as Failed.
void COutput::SaveFinished()
{
    try {
        m_excel.SaveWorkbook(m_target, 43);
    } catch (const CWorkbookError& e) {
        throw CWorkbookError(e.GetMessage() + QLatin1Char('\n') + Unwritten());
    }
}

// Unlike ExportSystemEtls this writes a sheet for every row of the matrix, without asking for
// output flags. Which blocks a sheet gets depends on the output levels of the models.
bool COutput::ExportLevelTables(IOutputSummary& summary)
{
    m_stop = Stop::Failed;
    m_pProject = GetCurrentHarloProject();
    if (!m_pProject)
        return false;
    if (!PrepareWorkbook())
        return false;
    m_nKind = summary.GetKind();
    const QStringList rows = summary.UpdateEtlMatrix();
    CProgressState* progress = OpenProgressDlg(nullptr);
    SetProgressMessage(progress, kExporting, true);
    SetProgressRange(progress, 0, int(rows.size()), 1);
    for (int i = 0; i < rows.size(); ++i) {
        if (CheckProgressCanceled(GetProgressDlg())) {
            m_stop = Stop::Cancelled;
            return false;
        }
        SetProgressSubMessage(GetProgressDlg(), rows[i], true);
        // No row is skipped, so the row index is also the number of sheets written before this
        // one.
        WriteLevelSheet(rows[i], i);
        StepProgress(GetProgressDlg());
    }
    // A Cancel pressed while the last sheet was written stops the export too.
    if (GetProgressDlg() && CheckProgressCanceled(GetProgressDlg())) {
        m_stop = Stop::Cancelled;
        return false;
    }
    SaveFinished();
    m_stop = Stop::None;
    return true;
}

void COutput::WriteLevelSheet(const QString& system, int row)
{
    // SYSTEM names are free text: a name no sheet may have would stop the export half way.
    if (row == 0)
        m_excel.RenameSheet(MakeSheetName(system, nullptr), 1);
    else
        m_excel.AddSheet(MakeSheetName(system, m_excel.GetWorkbook()), row);
    // The blocks are stacked from row 4 down. A level that no model is flagged for returns 0 rows
    // and takes no space, so the next block moves up into its place.
    int next = 4;
    next += BlockRows(WriteL0Tables(next));
    next += BlockRows(WriteL1aTables(next, system));
    next += BlockRows(WriteL1bTables(next, system));
    next += BlockRows(WriteL2L3Tables(next, system, L2));
    WriteL2L3Tables(next, system, L3);
}

// The extra row keeps at least one empty row below a table that outgrows the fixed height.
int COutput::BlockRows(int tableRows) const
{
    // A block of the fixed height would run into the next one with long spectra: it grows then.
    return tableRows == 0 ? 0 : std::max(kBlockRows, tableRows + 1);
}

// Gives model indexes in project order, not the models themselves. That order is also the column
// order of the band tables, whose function lists are built by walking this list.
QList<int> COutput::FlaggedModels(int flag) const
{
    QList<int> models;
    for (int i = 0; i < m_pProject->GetModelCount(); ++i) {
        if (m_pProject->GetModel(i)->GetOutputLevelFlag(flag) != 0)
            models.append(i);
    }
    return models;
}

// Finds a model's counterpart of a common SYSTEM name, or null when the model has no group of this
// kind or no such SYSTEM. Callers turn null into an empty column.
CHarloSystem* COutput::FindSystem(int model, const QString& system) const
{
    const CHarloSystemGroup* group = m_pProject->GetSystemGroup(m_nKind, model);
    if (!group)
        return nullptr;
    QString name;
    // 5 and 0 are the structural and acoustic SYSTEM lists of the name mapping. Without a mapping
    // the common name itself is looked up.
    if (!m_pProject->MapName(name, model, IsStructuralKind(m_nKind) ? 5 : 0, system))
        name = system;
    if (CHarloSystem* found = group->FindSystem(name))
        return found;
    // The ending is added to the common name, not to the mapped one, and is tried only after the
    // plain lookup has failed.
    return group->FindSystem(system + QStringLiteral("-LR"));
}

// Writes a frequency column and one column per model, and returns the height of the table, titles
// and header included. funcs[j] belongs to models[j]; a null function keeps its column, with the
// model's name above empty cells.
int COutput::WriteBandTable(int row, int column, const QString& title, const QString& second, bool hasSecond,
                            const QList<int>& models, const QList<CZoFunc*>& funcs)
{
    m_excel.SetCellText(row, column, title);
    int header = row + 1;
    if (hasSecond) {
        m_excel.SetCellText(row + 1, column, second);
        header = row + 2;
    }
    m_excel.SetCellText(header, column, QStringLiteral("Freq.[Hz]"));
    bool frequencies = false;
    int points = 0;
    for (int j = 0; j < models.size(); ++j) {
        m_excel.SetCellText(header, column + 1 + j, m_pProject->GetModel(models[j])->GetName());
        const CZoFunc* f = funcs.value(j);
        if (!f)
            continue;
        for (int i = 0; i < f->GetDataCount(); ++i) {
            // A band without a value (nothing measured or calculated there) stays an empty cell.
            const QString value = CNumberText::BandValue(f->DataValue(i), 4);
            if (!value.isEmpty())
                m_excel.SetCellText(header + 1 + i, column + 1 + j, value);
            // The frequencies come from the first function present. Later ones are placed by index
            // alone, so the functions of one table must share the same bands.
            if (!frequencies)
                m_excel.SetCellText(header + 1 + i, column, QString::asprintf("%g", f->DataIndex(i)));
        }
        frequencies = true;
        points = std::max(points, f->GetDataCount());
    }
    // With a second title the header is at row + 2, so 20 bands give 2 + 1 + 20 = 23 rows.
    return header - row + 1 + points;
}

// Takes no SYSTEM, because target levels belong to input powers: there is one table per input
// power, side by side under a common heading. An input power that a model has no mapped name for
// leaves that model's column empty.
int COutput::WriteL0Tables(int row)
{
    const QList<int> models = FlaggedModels(L0);
    if (models.isEmpty())
        return 0;
    m_excel.SetCellText(row, 2, QStringLiteral("L0 Target SPL [dB]"));
    // Model 1 holds the common names, its link the input powers every model is asked for.
    const CHarloModelData* common = m_pProject->GetModel(1);
    const CRevoProject* commonLink = common ? common->GetLink() : nullptr;
    const int inputs = commonLink ? commonLink->GetInputPowerFileCount() : 0;
    // The heading row counts even when there are no input powers; the tables start one row below
    // it, hence the 1 added to their height.
    int used = 1;
    for (int k = 0; k < inputs; ++k) {
        const QString input = commonLink->GetInputPowerName(k);
        QList<CZoFunc*> funcs;
        for (int m : models) {
            CHarloModelData* model = m_pProject->GetModel(m);
            const CRevoProject* link = model->GetLink();
            QString mapped;
            CZoFunc* f = nullptr;
            if (link && m_pProject->MapName(mapped, m, 1, input))
                f = model->GetSplFunc(link->FindInputPower(mapped));
            funcs.append(f);
        }
        // Each table takes one frequency column and a column per model, plus one empty column:
        // with three models the tables start at columns 2, 7 and 12.
        const int column = 2 + k * (int(models.size()) + 2);
        used = std::max(used, 1 + WriteBandTable(row + 1, column, input, QString(), false, models, funcs));
    }
    return used;
}

// Six tables side by side, all taken from the ETL with flanking: the ETL itself and five functions
// found from it by type. The returned height is that of the tallest table.
int COutput::WriteL1aTables(int row, const QString& system)
{
    const QList<int> models = FlaggedModels(L1a);
    if (models.isEmpty())
        return 0;
    const bool structural = IsStructuralKind(m_nKind);
    struct Table {
        QString title;
        int type; // 0: the ETL itself
        bool measured; // the base model project's measurements, copied into every model
    };
    const auto labelled = [&](const char* label) { return QStringLiteral("L1 %1 [dB] - %2").arg(QLatin1String(label), system); };
    const Table tables[] = {
        {QStringLiteral("L1 ETL [dB] - %1").arg(system), 0, false},
        {labelled("ER"), 16, false},
        {labelled("Exp. ER"), 18, true},
        {labelled(structural ? "P^2/V^2 Ratio" : "P^2 Ratio"), 24, false},
        {labelled(structural ? "Exp. P^2/V^2 Ratio" : "Exp. P^2 Ratio"), 25, true},
        {QStringLiteral("L1 %1 - %2").arg(QStringLiteral("Exp. Coherence"), system), 27, true},
    };
    const int m = int(models.size());
    int used = 0;
    for (int t = 0; t < int(std::size(tables)); ++t) {
        QList<CZoFunc*> funcs;
        for (int model : models) {
            CHarloSystem* s = FindSystem(model, system);
            CZoFunc* etl = s ? s->GetSystemEtl(true) : nullptr;
            // A model that was not measured has no measured data of its own: its column stays empty.
            if (tables[t].measured && !m_pProject->GetModel(model)->IsMeasuredModel())
                etl = nullptr;
            funcs.append(tables[t].type == 0 ? etl : FindFuncOfType(tables[t].type, etl));
        }
        // The first gap is three columns wide, the others one: with three models the tables start
        // at 2, 9, 14, 19, 24 and 29. These are the columns a shift of 4 and then 2 gives in the
        // L2 block below.
        const int column = t == 0 ? 2 : t * m + 4 + 2 * t;
        used = std::max(used, WriteBandTable(row, column, tables[t].title, QStringLiteral("(with flanking)"), true,
                                             models, funcs));
    }
    return used;
}

// The single table differs from the first L1a table in asking for the ETL without flanking, and it
// depends on its own output flag.
int COutput::WriteL1bTables(int row, const QString& system)
{
    const QList<int> models = FlaggedModels(L1b);
    if (models.isEmpty())
        return 0;
    QList<CZoFunc*> funcs;
    for (int model : models) {
        CHarloSystem* s = FindSystem(model, system);
        funcs.append(s ? s->GetSystemEtl(false) : nullptr);
    }
    return WriteBandTable(row, 2, QStringLiteral("L1 ETL [dB] - %1").arg(system), QStringLiteral("(without flanking)"),
                          true, models, funcs);
}

// `level` is the enum value L2 or L3, that is 3 or 4. It serves as the flag index as it stands,
// but has to be turned into 2 or 3 for the title and for the calculated level.
int COutput::WriteL2L3Tables(int row, const QString& system, int level)
{
    const QList<int> models = FlaggedModels(level);
    if (models.isEmpty())
        return 0;
    const bool structural = IsStructuralKind(m_nKind);
    const LevelTable* tables = nullptr;
    size_t count = 0;
    if (level == L2) {
        tables = structural ? kStructuralL2 : kAcousticL2;
        count = structural ? std::size(kStructuralL2) : std::size(kAcousticL2);
    } else {
        tables = structural ? kStructuralL3 : kAcousticL3;
        count = structural ? std::size(kStructuralL3) : std::size(kAcousticL3);
    }
    const QString title = QStringLiteral("L%1 ETL [dB] - %2").arg(level == L2 ? 2 : 3).arg(system);
    int column = 2;
    int used = 0;
    for (size_t k = 0; k < count; ++k) {
        QList<CZoFunc*> funcs;
        for (int model : models) {
            CHarloSystem* s = FindSystem(model, system);
            // A SYSTEM not calculated to the level has no value there, whatever a project saved
            // by an earlier build still holds in its functions (zeros in the parts ETL).
            if (s && s->GetCalculatedLevel() < (level == L2 ? 2 : 3))
                s = nullptr;
            // The two levels start from different functions: L2 from the ETL without flanking, L3
            // from the parts ETL. The paths of an L3 table therefore cannot be followed from the
            // L2 start.
            CZoFunc* start = !s ? nullptr : (level == L2 ? s->GetSystemEtl(false) : s->GetPartsEtl(0));
            funcs.append(FollowPath(start, tables[k].path));
        }
        // With three models a table at column 2 ends at 5; adding 3 moves `column` to 5, and the
        // next shift of 4 starts the second table at 9.
        column += tables[k].shift;
        used = std::max(used, WriteBandTable(row, column, title, QString::fromLatin1(tables[k].label), true, models, funcs));
        column += int(models.size());
    }
    return used;
}
