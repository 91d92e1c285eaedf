#include "automation/COutput.h"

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
#include "gfx/CGfxCalc.h"

#include <algorithm>

namespace {

/// Output-level flags of a model, as the "Select Output Level" dialog orders them.
enum OutputLevel { L0 = 0, L1a = 1, L1b = 2, L2 = 3, L3 = 4 };

/// One table of the L2 and L3 blocks: its label (the second title), the child types leading
/// from the start function to its function (0 ends the path), and how far it moves right
/// before it is written.
struct LevelTable {
    const char* label;
    int path[2];
    int shift;
};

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

COutput::~COutput()
{
    m_excel.QuitAndTerminate();
    CloseProgressDlg();
}

bool COutput::ExportSystemEtls(const QList<int>&, IOutputSummary&) { throw COutputNotAvailable(kSystemEtlsNotAvailable); }

bool COutput::OutputReport(int) { throw COutputNotAvailable(kReportNotAvailable); }

bool COutput::PrepareWorkbook()
{
    m_excel.QuitAndTerminate();
    const QString path = HarloUser().AskSaveFilePath(kFileTitle, kFileFilter, QString());
    if (path.isEmpty())
        return false;
    if (!m_excel.StartExcel(true)) {
        HarloUser().ShowMessage(kStartFailed);
        return false;
    }
    m_excel.OpenWorkbook();
    m_excel.SaveWorkbook(path, 43);
    return true;
}

bool COutput::ExportLevelTables(IOutputSummary& summary)
{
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
        if (CheckProgressCanceled(GetProgressDlg()))
            return false;
        SetProgressSubMessage(GetProgressDlg(), rows[i], true);
        WriteLevelSheet(rows[i], i);
        m_excel.SaveWorkbook(QString());
        StepProgress(GetProgressDlg());
    }
    return true;
}

void COutput::WriteLevelSheet(const QString& system, int row)
{
    if (row == 0)
        m_excel.RenameSheet(system, 1);
    else
        m_excel.AddSheet(system, row);
    int next = 4;
    next += BlockRows(WriteL0Tables(next));
    next += BlockRows(WriteL1aTables(next, system));
    next += BlockRows(WriteL1bTables(next, system));
    next += BlockRows(WriteL2L3Tables(next, system, L2));
    WriteL2L3Tables(next, system, L3);
}

int COutput::BlockRows(int tableRows) const
{
    // A block of the fixed height would run into the next one with long spectra: it grows then.
    return tableRows == 0 ? 0 : std::max(kBlockRows, tableRows + 1);
}

QList<int> COutput::FlaggedModels(int flag) const
{
    QList<int> models;
    for (int i = 0; i < m_pProject->GetModelCount(); ++i) {
        if (m_pProject->GetModel(i)->GetOutputLevelFlag(flag) != 0)
            models.append(i);
    }
    return models;
}

CHarloSystem* COutput::FindSystem(int model, const QString& system) const
{
    const CHarloSystemGroup* group = m_pProject->GetSystemGroup(m_nKind, model);
    if (!group)
        return nullptr;
    QString name;
    if (!m_pProject->MapName(name, model, IsStructuralKind(m_nKind) ? 5 : 0, system))
        name = system;
    if (CHarloSystem* found = group->FindSystem(name))
        return found;
    return group->FindSystem(system + QStringLiteral("-LR"));
}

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
            // A band without data (nothing measured there) stays an empty cell, not a level.
            if (f->DataValue(i) > CGfxCalc::kNoData)
                m_excel.SetCellText(header + 1 + i, column + 1 + j, QString::asprintf("%.4f", f->DataValue(i)));
            if (!frequencies)
                m_excel.SetCellText(header + 1 + i, column, QString::asprintf("%g", f->DataIndex(i)));
        }
        frequencies = true;
        points = std::max(points, f->GetDataCount());
    }
    return header - row + 1 + points;
}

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
        const int column = 2 + k * (int(models.size()) + 2);
        used = std::max(used, 1 + WriteBandTable(row + 1, column, input, QString(), false, models, funcs));
    }
    return used;
}

int COutput::WriteL1aTables(int row, const QString& system)
{
    const QList<int> models = FlaggedModels(L1a);
    if (models.isEmpty())
        return 0;
    const bool structural = IsStructuralKind(m_nKind);
    struct Table {
        QString title;
        int type; // 0: the ETL itself
    };
    const auto labelled = [&](const char* label) { return QStringLiteral("L1 %1 [dB] - %2").arg(QLatin1String(label), system); };
    const Table tables[] = {
        {QStringLiteral("L1 ETL [dB] - %1").arg(system), 0},
        {labelled("ER"), 16},
        {labelled("Exp. ER"), 18},
        {labelled(structural ? "P^2/V^2 Ratio" : "P^2 Ratio"), 24},
        {labelled(structural ? "Exp. P^2/V^2 Ratio" : "Exp. P^2 Ratio"), 25},
        {QStringLiteral("L1 %1 - %2").arg(QStringLiteral("Exp. Coherence"), system), 27},
    };
    const int m = int(models.size());
    int used = 0;
    for (int t = 0; t < int(std::size(tables)); ++t) {
        QList<CZoFunc*> funcs;
        for (int model : models) {
            CHarloSystem* s = FindSystem(model, system);
            CZoFunc* etl = s ? s->GetSystemEtl(true) : nullptr;
            funcs.append(tables[t].type == 0 ? etl : FindFuncOfType(tables[t].type, etl));
        }
        const int column = t == 0 ? 2 : t * m + 4 + 2 * t;
        used = std::max(used, WriteBandTable(row, column, tables[t].title, QStringLiteral("(with flanking)"), true,
                                             models, funcs));
    }
    return used;
}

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
            CZoFunc* start = !s ? nullptr : (level == L2 ? s->GetSystemEtl(false) : s->GetPartsEtl(0));
            funcs.append(FollowPath(start, tables[k].path));
        }
        column += tables[k].shift;
        used = std::max(used, WriteBandTable(row, column, title, QString::fromLatin1(tables[k].label), true, models, funcs));
        column += int(models.size());
    }
    return used;
}
