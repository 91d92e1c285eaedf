#include "automation/CRevoManager.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "automation/CRevoGClfData.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_HSEAUserData.h"
#include "automation/CZoCOM_SEAModelData.h"
#include "core/CCasePcData.h"
#include "core/CHarloProject.h"
#include "core/CHarloModelData.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "framework/CHSEASysWrapper.h"
#include "framework/CZoFuncDispatchCopy.h"
#include "gfx/CGfxUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Texts of the design program's string table.
const char* const kMsgRunFailed = "Failed to run Revo application.";                  // 2125
const char* const kMsgOpenFailed = "Revo project file could not be opened.\n[%1]";  // 2101
const char* const kMsgFileNotFound = "File is not found.\n[%1]";                      // 2137
const char* const kMsgCopyFailed = "Failed to copy a file \n\nFrom:[%1]\nTo:[%2]";     // 2132
const char* const kMsgSplFailed = "Failed to calculate the SPL.\n%1\n%2";
const char* const kMsgInputPcFailed = "Failed to calculate the Input Contribution.\n%1\n%2";
const char* const kMsgOutputPcFailed = "Failed to calculate the Output Contribution.\n%1\n%2";
const char* const kMsgTpFailed = "Failed to calculate the Tramsmissin Power.\n%1\n%2";
const char* const kMsgApFailed = "Failed to calculate the Absorption Power.\n%1\n%2";
const char* const kMsgSaveFailed = "Failed to save the Revo project file.\n[%1]";
const char* const kMsgSolveIpFailed = "ERR:solveIpFile\n[%1]";
const char* const kMsgSolve1WFailed = "ERR:solve1w\n[%1]";
const char* const kMsgCorvelNewFailed = "Failed to make a new Corvel Project from the Revo Project File.";
const char* const kMsgExportHseaFailed = "Failed to export HSEA Model from Revo.";
const char* const kMsgImportHseaFailed = "Failed to import HSEA Model to Corvel.";

QString Text(const char* format)
{
    return QString::fromUtf8(format);
}

/// The text of a model program that could not be started or ended under a call: it names the
/// program that was tried and, when known, why.
QString RunFailedText(const QString& why)
{
    QString text = Text(kMsgRunFailed) + QStringLiteral("\n[%1]").arg(CDispatch::ServerProgram(CRevoWrapper::kClassName));
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    return text;
}

void Show(const QString& text)
{
    HarloUser().ShowMessage(text);
}

/// A remote spectrum as a band function of the model's bands; null when it does not fit them.
std::unique_ptr<CZoFunc> CopySpectrum(const CDispatch& remote, const CHarloModelData& model)
{
    auto func = std::make_unique<CZoFunc>();
    if (!CZoFuncDispatchCopy::CopyDataFromIDispatch(*func, remote) || func->GetDataCount() != model.GetFreqCount()
        || func->GetDataCount() == 0)
        return nullptr;
    return func;
}

/// A remote vector function (one value per band and subsystem) over the model's bands.
std::unique_ptr<CZoVecFunc> CopyVector(const CDispatch& remote, const CHarloModelData& model)
{
    auto func = std::make_unique<CZoVecFunc>();
    if (!CZoFuncDispatchCopy::CopyDataFromIDispatch(*func, remote) || func->GetDataCount() != model.GetFreqCount()
        || func->GetDataCount() == 0 || func->GetSubsystemCount() == 0)
        return nullptr;
    return func;
}

/// A member of a remote object that answers an object; server errors count as no object.
CDispatch CallObject(CDispatch& self, const QString& member, CDispParams* params = nullptr)
{
    try {
        return self.CallDispatch(member, params);
    } catch (const COleDispatchException&) {
        return CDispatch();
    }
}

/// The results of one input of the target-SPL pass, kept until the whole pass succeeded.
struct InputResults {
    QString dataName;
    std::unique_ptr<CZoFunc> spl;
    std::unique_ptr<CZoVecFunc> cases[4];
    std::unique_ptr<CZoVecFunc> absorptionCoefficients;
};

bool Contains(const CZoArray<int>& list, int value)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == value)
            return true;
    return false;
}

QString NameAt(const TagSubsystemList& list, int i)
{
    const TAG_SUBSYSTEM* s = (i >= 0 && i < list.GetSize()) ? list[i] : nullptr;
    return s ? s->strName : QString();
}

} // namespace

// ---------------------------------------------------------------- lifecycle

namespace {
std::atomic<bool> g_bulkWrites{true};
} // namespace

void CRevoManager::SetBulkWrites(bool bulk)
{
    g_bulkWrites.store(bulk);
}

bool CRevoManager::BulkWrites()
{
    return g_bulkWrites.load();
}

CRevoManager::CRevoManager(CRevoProject* link, int kind)
{
    if (link)
        AttachModelData(link, kind);
}

CRevoManager::CRevoManager(CRevoProject* link, bool nextModel, int kind)
{
    if (link)
        AttachModelData(link, nextModel, kind);
}

CRevoManager::~CRevoManager()
{
    try {
        QuitRevo();
    } catch (const std::exception&) {
        // The process has ended already; a destructor has nobody to tell.
    }
}

void CRevoManager::AttachModelData(CRevoProject* link, int kind)
{
    AttachModelData(link, false, kind);
}

void CRevoManager::AttachModelData(CRevoProject* link, bool nextModel, int kind)
{
    m_pLink = link;
    if (!link)
        return;
    m_strProjectPath = MakeProjectFilePath(link->GetProjectFile(), kind, 0);
    m_nModelProjectIndex = link->GetModelProjectIndex() + (nextModel ? 1 : 0);
}

void CRevoManager::SetProjectFilePath(const QString& path)
{
    if (path == m_strProjectPath)
        return;
    if (m_wrapper.HasApplication())
        m_wrapper.CloseProject();
    m_strProjectPath = path;
}

void CRevoManager::QuitRevo()
{
    Unpublish();
    if (!m_wrapper.HasApplication())
        return;
    m_wrapper.Terminate(m_nProcessId);
    m_connection.Set(0);
}

void CRevoManager::Unpublish()
{
    if (m_pPublishedTo)
        m_pPublishedTo->ReleaseServerConnection(&m_connection);
    m_pPublishedTo = nullptr;
}

// ---------------------------------------------------------------- access

CRevoWrapper& CRevoManager::GetRevoWrapper(bool open, bool checkPath)
{
    if (!m_wrapper.HasApplication()) {
        bool connected = false;
        try {
            connected = m_wrapper.Connect();
            if (connected) {
                // The process we spawned is the one to watch; a number the server reports only
                // stands in when the child is not ours.
                const pid_t own = m_wrapper.GetAppDispatch().ServerProcessId();
                m_nProcessId = own > 0 ? long(own) : m_wrapper.GetProcessID();
            }
        } catch (const COleException&) {
            connected = false;
        } catch (const COleDispatchException&) {
            connected = false;
        }
        if (!connected) {
            const QString why = m_wrapper.GetStartError();
            m_wrapper.ReleaseAll();
            Show(RunFailedText(why));
            throw CHarloUserException();
        }
        m_connection.Set(m_nProcessId);
    }
    // A hidden process stays hidden until something shows it: hiding it again on every access
    // only costs a round trip.
    if (m_bVisible || !m_wrapper.IsHiddenSent())
        m_wrapper.SetVisible(m_bVisible);
    if (open && !m_strProjectPath.isEmpty()) {
        bool keep = m_wrapper.HasProject();
        if (keep && checkPath)
            keep = m_wrapper.GetProjectPath() == m_strProjectPath;
        if (!keep) {
            bool opened = false;
            try {
                opened = m_wrapper.OpenProjectFile(m_strProjectPath);
            } catch (const COleDispatchException&) {
                opened = false;
            }
            if (!opened) {
                Show(Text(kMsgOpenFailed).arg(m_strProjectPath));
                throw CHarloUserException();
            }
        }
    }
    return m_wrapper;
}

void CRevoManager::CloseProject()
{
    GetRevoWrapper(true, false).CloseProject();
}

void CRevoManager::ReopenProject(CRevoWrapper::ModelReadAhead* ahead)
{
    if (ahead)
        *ahead = CRevoWrapper::ModelReadAhead();
    CRevoWrapper& revo = GetRevoWrapper(true, false);
    if (m_strProjectPath.isEmpty() || !revo.ReopensInOneCall()) {
        revo.CloseProject();
        GetRevoWrapper(true, false);
        return;
    }
    bool opened = false;
    try {
        opened = revo.ReopenProjectFile(m_strProjectPath, m_nModelProjectIndex, ahead);
    } catch (const COleDispatchException&) {
        opened = false;
    }
    if (!opened) {
        Show(Text(kMsgOpenFailed).arg(m_strProjectPath));
        throw CHarloUserException();
    }
}

bool CRevoManager::SaveProject()
{
    return GetRevoWrapper(true, false).Save();
}

bool CRevoManager::GetModelProject(CRevoModelProject* proxy, int index)
{
    CRevoWrapper& revo = GetRevoWrapper(true, false);
    if (!proxy)
        return false;
    try {
        proxy->AttachDispatch(revo.GetModelProjectDispatch(ResolveIndex(index)));
        return true;
    } catch (const COleDispatchException& e) {
        Show(e.m_strDescription);
        return false;
    }
}

void CRevoManager::GetASEAData(CRevoASEAData* proxy, int index)
{
    CRevoModelProject model;
    if (proxy && GetModelProject(&model, index))
        model.GetASEAData(proxy);
}

bool CRevoManager::GetHSEAData(CRevoHSEAData* proxy, int index)
{
    CRevoModelProject model;
    return proxy && GetModelProject(&model, index) && model.GetHSEAData(proxy);
}

bool CRevoManager::GetTrimDatabase(CZoCOMObject* proxy, int index)
{
    CRevoModelProject model;
    return proxy && GetModelProject(&model, index) && model.GetTrimDatabase(proxy);
}

bool CRevoManager::GetTDlfArray(const QString& subsystem, QList<double>* values, int index)
{
    CRevoHSEAData hsea;
    if (!GetHSEAData(&hsea, index))
        return false;
    return hsea.GetTDlfArray(subsystem, values);
}

bool CRevoManager::GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index)
{
    CRevoHSEAData hsea;
    if (!GetHSEAData(&hsea, index))
        return false;
    switch (hsea.ReadPositiveExpTDlf(subsystem, values)) {
    case CRevoHSEAData::ExpRead::Found:
        return true;
    case CRevoHSEAData::ExpRead::Failed:
        return false;
    case CRevoHSEAData::ExpRead::Missing:
        break;
    }
    return GetTDlfArray(subsystem, values, -1);
}

void CRevoManager::RemoveModelProjectChildren(int index, bool removeInputPowers)
{
    CRevoModelProject model;
    if (!GetModelProject(&model, index))
        return;
    const auto kept = [&](long id) {
        return id == kASEADataId || id == kHSEADataId || (id == kInputPowerDataId && !removeInputPowers);
    };
    QList<int> ids;
    if (BulkWrites() && model.GetChildIDs(&ids)) {
        for (qsizetype n = ids.size() - 1; n >= 0; --n) {
            if (!kept(ids[n]))
                model.Remove(long(n), true);
        }
        return;
    }
    for (long n = model.GetChildCount() - 1; n >= 0; --n) {
        CZoCOM_MElement child;
        if (!model.GetChild(n, &child))
            continue;
        if (!kept(child.GetID()))
            model.Remove(n, true);
    }
}

// ---------------------------------------------------------------- isolation

namespace {

/// The total DLFs the server holds after `cuts` cuts of one source in the old one-pair-at-a-time
/// order: each cut read the total DLF (matrix diagonal over modal density) and wrote it back
/// (read value times modal density), so a band's value went round that trip once per cut.
/// Replayed here with the same operations, so the diagonal ends bit for bit where it did. False
/// when a band cannot be replayed: a value the server would not store back (not positive, not
/// finite) or no modal density for it, where the server's own order of the steps matters.
bool ReplayKeptTDlfs(const QList<double>& read, const QList<double>& density, qsizetype cuts,
                     QList<double>* kept)
{
    if (density.size() < read.size())
        return false;
    QList<double> out = read;
    for (qsizetype b = 0; b < out.size(); ++b) {
        const double n = density[b];
        double t = out[b];
        if (!(std::isfinite(t) && t > 0.0 && std::isfinite(n) && n > 0.0))
            return false;
        for (qsizetype k = 1; k < cuts; ++k) {
            const double diagonal = t * n;
            t = diagonal / n;
            if (!(std::isfinite(t) && t > 0.0))
                return false;
        }
        out[b] = t;
    }
    *kept = out;
    return true;
}

/// The hybrid data as read whole before a cut: its modal densities and its loss-factor matrix
/// (point after point, row after row). The matrix's rows and columns, like the columns of the
/// densities, are the data set's subsystems in table order, which is how the model program
/// indexes both.
struct WholeData {
    std::unique_ptr<CZoVecFunc> densities;
    int points = 0;
    int size = 0;
    QList<double> matrix;

    /// The column of `name` under the name the model program completes (a name without a wave
    /// mark takes its plate's or its cavity's mark; only a name that one of them fits is taken);
    /// -1 when it is not there.
    int ColumnOf(const QString& name) const
    {
        if (!densities)
            return -1;
        if (CGfxUtil::GetWaveType(name) != CGfxUtil::kNoWave)
            return densities->GetIndex(name);
        int column = -1;
        for (int wave : {CGfxUtil::kWaveFlexural, CGfxUtil::kWaveCavity}) {
            QString full = name;
            CGfxUtil::AddWaveSign(full, wave);
            const int c = densities->GetIndex(full);
            if (c < 0)
                continue;
            if (column >= 0)
                return -1;
            column = c;
        }
        return column;
    }

    bool ModalDensities(int column, QList<double>* out) const
    {
        if (column < 0)
            return false;
        out->clear();
        for (int b = 0; b < densities->GetDataCount(); ++b)
            out->append(densities->DataValue(b, column));
        return true;
    }

    /// The total DLFs as the model program divides them (diagonal over modal density); false
    /// where it would answer no value (no density) or the two functions do not fit together.
    bool TDlfs(int column, QList<double>* out) const
    {
        if (column < 0 || matrix.isEmpty() || size != densities->GetSubsystemCount()
            || points != densities->GetDataCount())
            return false;
        QList<double> values;
        for (int b = 0; b < points; ++b) {
            const double density = densities->DataValue(b, column);
            if (density == 0.0)
                return false;
            values.append(matrix[(qsizetype(b) * size + column) * size + column] / density);
        }
        *out = values;
        return true;
    }
};

/// Reads what the cuts of several columns need in a few calls; what cannot be read stays empty
/// (each column then asks for its own).
WholeData ReadWholeData(const CRevoHSEAData& hsea)
{
    WholeData whole;
    try {
        CDispatch self = hsea.GetDispatch();
        const CDispatch remote = CallObject(self, QStringLiteral("ModalDensityData"));
        auto densities = std::make_unique<CZoVecFunc>();
        if (!remote.GetIDispatch() || !CZoFuncDispatchCopy::CopyDataFromIDispatch(*densities, remote))
            return whole;
        whole.densities = std::move(densities);
        CDispatch matrix = CallObject(self, QStringLiteral("EtaMatrixData"));
        if (!matrix.GetIDispatch())
            return whole;
        // Taken only when it holds exactly the densities' bands and subsystems.
        const int points = whole.densities->GetDataCount();
        const int size = whole.densities->GetSubsystemCount();
        const QVariant values = matrix.CallVariant(QStringLiteral("GetValueArray"));
        if (points <= 0 || size <= 0 || CAutoVariant::VarTypeOf(values) != VARTYPE(VT_ARRAY | VT_R8))
            return whole;
        const QList<double> list = values.value<QList<double>>();
        if (list.size() != qsizetype(points) * size * size)
            return whole;
        whole.points = points;
        whole.size = size;
        whole.matrix = list;
    } catch (const COleDispatchException&) {
        // What was read is used; the rest is asked column by column.
    }
    return whole;
}

/// The CLFs from `source` to each receiver, in order, with the source's total DLF kept.
void CutColumn(const CRevoHSEAData& hsea, const QString& source, const QStringList& receivers,
               const QList<double>& cut, const WholeData& whole)
{
    // A CLF write changes only its source's column (the entry and the diagonal), so each source
    // is done on its own: the total DLF read once, every CLF written, the kept total DLF once.
    // What was read whole before the first cut still holds for a column not cut yet.
    const int column = whole.ColumnOf(source);
    QList<double> total;
    if (!whole.TDlfs(column, &total) && !hsea.GetTDlfArray(source, &total))
        return; // as for a single pair: no CLF is set without the spectrum to restore
    QList<double> density;
    QList<double> kept;
    const bool haveDensity = whole.ModalDensities(column, &density) || hsea.GetModalDensityArray(source, &density);
    if (!haveDensity || !ReplayKeptTDlfs(total, density, receivers.size(), &kept)) {
        for (const QString& receiver : receivers)
            hsea.SetClfArrayKeepTDlf(source, receiver, cut);
        return;
    }
    for (const QString& receiver : receivers)
        hsea.SetClfArray(source, receiver, cut);
    hsea.SetTDlfArray(source, kept);
}

/// Both directions of every pair, grouped by source in the order the pairs come: the order the
/// cuts are made in.
std::vector<std::pair<QString, QStringList>> CutColumns(const std::vector<std::pair<QString, QString>>& pairs)
{
    std::vector<std::pair<QString, QStringList>> columns;
    QHash<QString, size_t> columnOf;
    auto add = [&](const QString& source, const QString& receiver) {
        auto it = columnOf.constFind(source);
        if (it == columnOf.constEnd()) {
            it = columnOf.insert(source, columns.size());
            columns.emplace_back(source, QStringList());
        }
        columns[*it].second << receiver;
    };
    for (const auto& [a, b] : pairs) {
        add(a, b);
        add(b, a);
    }
    return columns;
}

} // namespace

void CRevoManager::DisconnectGlobalClfs(const CRevoGClfData& gclf, const SubsystemPairs& pairs)
{
    if (pairs.empty())
        return;
    const QSet<QString> present = gclf.GetClfPairs();
    if (present.isEmpty())
        return;
    for (const auto& [a, b] : pairs) {
        if (!present.contains(CRevoGClfData::PairKey(a, b)))
            continue;
        gclf.Disconnect(a, b, -1);
        gclf.Disconnect(b, a, -1);
    }
}

void CRevoManager::CutPairs(const CRevoHSEAData& hsea, const CRevoGClfData& gclf, const SubsystemPairs& pairs,
                            const QList<double>& cut)
{
    const auto columns = CutColumns(pairs);
    // Several columns: the modal densities and the matrix in one read each.
    const WholeData whole = columns.size() > 1 ? ReadWholeData(hsea) : WholeData();
    for (const auto& [source, receivers] : columns)
        CutColumn(hsea, source, receivers, cut, whole);
    DisconnectGlobalClfs(gclf, pairs);
}

void CRevoManager::IsolateInOneCall(const SubsystemPairs& cuts, const SubsystemPairs& disconnects)
{
    CRevoModelProject model;
    if (!GetModelProject(&model, m_nModelProjectIndex))
        return;
    QStringList sources;
    QStringList receivers;
    for (const auto& [source, list] : CutColumns(cuts)) {
        for (const QString& receiver : list) {
            sources << source;
            receivers << receiver;
        }
    }
    QStringList firsts;
    QStringList seconds;
    for (const auto& [a, b] : disconnects) {
        firsts << a;
        seconds << b;
    }
    // As RemoveModelProjectChildren(index, false) keeps them.
    const QList<int> kept{int(kASEADataId), int(kHSEADataId), int(kInputPowerDataId)};
    model.IsolatePairs(kept, sources, receivers, kCutClf, firsts, seconds);
}

void CRevoManager::CutCouplingsWithinGroup(const TagSubsystemList& list, const CZoArray<int>& chosen,
                                           SubsystemPairs* pairs) const
{
    for (int c = 0; c < chosen.GetSize(); ++c) {
        const QString a = NameAt(list, chosen[c]);
        if (a.isEmpty())
            continue;
        for (int j = 0; j < list.GetSize(); ++j)
            if (!Contains(chosen, j) && list[j])
                pairs->emplace_back(a, list[j]->strName);
    }
}

void CRevoManager::CutCouplingsAcrossGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                            const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                            SubsystemPairs* pairs) const
{
    for (int c = 0; c < chosenCavities.GetSize(); ++c) {
        const QString a = NameAt(cavities, chosenCavities[c]);
        if (a.isEmpty())
            continue;
        for (int j = 0; j < plates.GetSize(); ++j)
            if (!Contains(chosenPlates, j) && plates[j])
                pairs->emplace_back(a, plates[j]->strName);
    }
}

void CRevoManager::InputPlatePairs(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                   SubsystemPairs* pairs) const
{
    for (int c = 0; c < chosenPlates.GetSize(); ++c) {
        const int i = chosenPlates[c];
        const TAG_SUBSYSTEM* input = (i >= 0 && i < plates.GetSize()) ? plates[i] : nullptr;
        if (!input || !input->nInput)
            continue;
        for (int j = 0; j < plates.GetSize(); ++j)
            if (!Contains(chosenPlates, j) && plates[j])
                pairs->emplace_back(input->strName, plates[j]->strName);
    }
}

CRevoManager::SubsystemPairs CRevoManager::IsolationPairs(const TagSubsystemList& plates,
                                                          const CZoArray<int>& chosenPlates,
                                                          const TagSubsystemList& cavities,
                                                          const CZoArray<int>& chosenCavities) const
{
    SubsystemPairs pairs;
    CutCouplingsWithinGroup(plates, chosenPlates, &pairs);
    CutCouplingsAcrossGroups(plates, chosenPlates, cavities, chosenCavities, &pairs);
    CutCouplingsWithinGroup(cavities, chosenCavities, &pairs);
    return pairs;
}

void CRevoManager::IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                     const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities)
{
    const SubsystemPairs pairs = IsolationPairs(plates, chosenPlates, cavities, chosenCavities);
    if (BulkWrites()) {
        IsolateInOneCall(pairs, pairs);
        return;
    }
    CRevoHSEAData hsea;
    CRevoGClfData gclf;
    if (!GetHSEAData(&hsea) || !hsea.GetGlobalClfData(&gclf))
        return;
    RemoveModelProjectChildren(m_nModelProjectIndex, false);
    const long bands = hsea.GetFreqCount();
    const QList<double> cut(bands > 0 ? bands : 0, kCutClf);
    CutPairs(hsea, gclf, pairs, cut);
}

void CRevoManager::IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                          const TagSubsystemList& cavities,
                                          const CZoArray<int>& chosenCavities, const CZoArray<int>& extraPlates)
{
    CZoArray<int> allPlates;
    for (int i = 0; i < chosenPlates.GetSize(); ++i)
        allPlates.Add(chosenPlates[i]);
    for (int i = 0; i < extraPlates.GetSize(); ++i)
        allPlates.Add(extraPlates[i]);
    // The input plates then lose their global CLFs to the plates outside the first list.
    SubsystemPairs inputs;
    InputPlatePairs(plates, chosenPlates, &inputs);
    if (BulkWrites()) {
        const SubsystemPairs pairs = IsolationPairs(plates, allPlates, cavities, chosenCavities);
        // A disconnect only zeroes a function's values, so one pass over both lists leaves the
        // global data as the two passes of the single calls do.
        SubsystemPairs disconnects = pairs;
        disconnects.insert(disconnects.end(), inputs.begin(), inputs.end());
        IsolateInOneCall(pairs, disconnects);
        return;
    }
    IsolateSubsystems(plates, allPlates, cavities, chosenCavities);
    CRevoHSEAData hsea;
    CRevoGClfData gclf;
    if (!GetHSEAData(&hsea) || !hsea.GetGlobalClfData(&gclf))
        return;
    DisconnectGlobalClfs(gclf, inputs);
}

// ---------------------------------------------------------------- calculation protocols

bool CRevoManager::RunModelCalculation(CHarloModelData* model)
{
    if (!model)
        return false;
    CRevoProject* link = m_pLink ? m_pLink : model->GetLink();
    if (!link)
        return false;
    const int inputs = link->GetInputPowerFileCount();
    std::vector<InputResults> results(size_t(inputs > 0 ? inputs : 0));
    try {
        // A failed start or open ends the caller's operation (CHarloUserException passes).
        CRevoWrapper& revo = GetRevoWrapper(true, false);
        model->SetCalcState(3);
        if (m_pPublishedTo && m_pPublishedTo != model)
            Unpublish();
        model->SetServerConnection(&m_connection);
        m_pPublishedTo = model;

        if (const CProgressState* progress = GetProgressDlg(); progress && progress->IsCancelRequested())
            return false;

        const long projects = revo.GetModelProjectCount();
        for (long i = 0; i < projects; ++i)
            RemoveModelProjectChildren(int(i), true);

        // Import of the input powers, all of them before the first solve.
        for (int i = 0; i < inputs; ++i) {
            const QString path = MakeProjectFilePath(link->GetInputPowerFile(i), 0, 0);
            if (!QFileInfo(path).isFile()) {
                Show(Text(kMsgFileNotFound).arg(path));
                return false;
            }
            results[size_t(i)].dataName = revo.ImportInputPowerFile(path, 0, 0);
        }

        const QString target = model->GetTargetCavityName();
        for (int i = 0; i < inputs; ++i) {
            InputResults& out = results[size_t(i)];
            const QString title = link->GetInputPowerName(i);
            auto fail = [&](const char* format) {
                Show(Text(format).arg(title, target));
                return false;
            };

            CRevoModelProject project;
            if (!GetModelProject(&project))
                return false;
            CRevoResultData result;
            // Only the first input clears the one-watt cache; the later ones reuse it.
            bool solved = false;
            try {
                solved = project.Solve(out.dataName, 0, true, false, i == 0, &result);
            } catch (const COleDispatchException&) {
                solved = false;
            }
            if (!solved)
                return false;

            CDispatch self = result.GetDispatch();
            CDispParams byTarget(1);
            byTarget.SetString(0, target);
            out.spl = CopySpectrum(CallObject(self, QStringLiteral("CalcSPL"), &byTarget), *model);
            if (!out.spl)
                return fail(kMsgSplFailed);
            out.cases[1] = CopyVector(CallObject(self, QStringLiteral("CalcSPLsFromSources"), &byTarget), *model);
            if (!out.cases[1])
                return fail(kMsgInputPcFailed);
            out.cases[0] = CopyVector(CallObject(self, QStringLiteral("CalcSPLsFromPlates"), &byTarget), *model);
            if (!out.cases[0])
                return fail(kMsgOutputPcFailed);

            CDispParams windowArgs(2);
            windowArgs.SetString(0, target);
            windowArgs.SetShort(1, 0);
            CDispatch window = CallObject(self, QStringLiteral("ShowOutputContributionWindow"), &windowArgs);
            if (!window.GetIDispatch())
                return false;
            try {
                window.InvokeMethodByName(QStringLiteral("SwitchToEachPartContributionView"));
                out.cases[2] = CopyVector(CallObject(window, QStringLiteral("GetTransmissionPowerData")), *model);
            } catch (const COleDispatchException&) {
                out.cases[2].reset();
            }
            if (!out.cases[2])
                return fail(kMsgTpFailed);
            try {
                window.InvokeMethodByName(QStringLiteral("SwitchToTrimAbsorptionView"));
                out.cases[3] = CopyVector(CallObject(window, QStringLiteral("GetAbsorptionPowerData")), *model);
                if (out.cases[3])
                    out.absorptionCoefficients =
                        CopyVector(CallObject(window, QStringLiteral("GetAbsorptionCoefficientData")), *model);
            } catch (const COleDispatchException&) {
                out.cases[3].reset();
            }
            if (!out.cases[3] || !out.absorptionCoefficients)
                return fail(kMsgApFailed);
            try {
                window.InvokeMethodByName(QStringLiteral("CloseWindow"));
            } catch (const COleDispatchException&) {
                // A window that will not close does not spoil the results read from it.
            }
        }

        bool saved = false;
        try {
            saved = revo.Save();
        } catch (const COleDispatchException&) {
            saved = false;
        }
        if (!saved) {
            Show(Text(kMsgSaveFailed).arg(m_strProjectPath));
            return false;
        }
    } catch (const COleException& e) {
        // The model program has ended or stopped answering: nothing of this pass is kept.
        Show(RunFailedText(e.m_strText));
        return false;
    } catch (const COleDispatchException& e) {
        Show(e.m_strDescription);
        return false;
    }

    // The whole pass succeeded: only now does the design project take its results.
    for (int i = 0; i < inputs; ++i) {
        InputResults& in = results[size_t(i)];
        link->SetInputPowerDataName(i, in.dataName);
        model->SetSplFunc(i, in.spl.get());
        model->AddCaseData(i, CCasePcData::kInputPc, in.cases[1].get());
        model->AddCaseData(i, CCasePcData::kOutputPc, in.cases[0].get());
        model->AddCaseData(i, 2, in.cases[2].get());
        if (auto* ap = DynamicDowncast<CCaseApData>(model->AddCaseData(i, 3, in.cases[3].get())))
            ap->SetAbsorptionCoefficients(*in.absorptionCoefficients);
    }
    return true;
}

bool CRevoManager::SolveWithInputPowerFile(CRevoResultData* result, const QString& path, bool update, int index,
                                           const CDispatch* hybrid)
{
    CRevoWrapper& revo = GetRevoWrapper(true, false);
    if (!result)
        return false;
    const QString name = revo.ImportInputPowerFile(path, ResolveIndex(index), update ? 1 : 0);
    if (name.isEmpty())
        return false;
    CRevoModelProject project;
    if (!GetModelProject(&project, index))
        return false;
    // The import adds input powers; the hybrid data stays the object it was.
    CRevoHSEAData hsea;
    bool held = false;
    if (hybrid) {
        hsea.AttachDispatch(*hybrid);
        held = hsea.HasDispatch();
    } else {
        held = project.GetHSEAData(&hsea);
    }
    if (held)
        hsea.Clear1WModalEnergyData();
    bool solved = false;
    try {
        solved = project.Solve(name, 0, true, false, true, result);
    } catch (const COleDispatchException&) {
        solved = false;
    }
    if (!solved) {
        Show(Text(kMsgSolveIpFailed).arg(path));
        return false;
    }
    return true;
}

bool CRevoManager::SolveBy1W(const QString& source, CRevoResultData* result, int index)
{
    return SolveBy1W(source, result, index, nullptr);
}

bool CRevoManager::SolveBy1W(const QString& source, CRevoResultData* result, int index, QVariant* energies,
                             QVariant* densities)
{
    CRevoModelProject project;
    if (!result || !GetModelProject(&project, index))
        return false;
    bool solved = false;
    try {
        solved = energies ? project.SolveBy1WData(source, 0, result, energies, densities)
                          : project.SolveBy1W(source, 0, result);
    } catch (const COleDispatchException&) {
        solved = false;
    }
    if (!solved) {
        Show(Text(kMsgSolve1WFailed).arg(source));
        return false;
    }
    return true;
}

void CRevoManager::UpdateExpTDLFData()
{
    CRevoWrapper& revo = GetRevoWrapper(true, false);
    revo.UpdateExpTDLFData(m_nModelProjectIndex);
    revo.Save();
}

// ---------------------------------------------------------------- SEA modelling sibling

bool CRevoManager::CorvelCancelled()
{
    if (!m_bCorvelCancelled && CheckProgressCanceled(GetProgressDlg()))
        m_bCorvelCancelled = true;
    return m_bCorvelCancelled;
}

bool CRevoManager::MakeCorvelProject(int modelIndex)
{
    CHarloModelData* model = nullptr;
    if (const CHarloProject* project = GetCurrentHarloProject())
        model = project->GetModel(modelIndex);
    if ((!model || model->GetLink() != m_pLink) && m_pLink)
        model = DynamicDowncast<CHarloModelData>(m_pLink->GetParent());
    if (!model || !m_pLink || model->GetSourceType() != 1)
        return false;
    const QString corvelFile = model->GetCorvelProjectFile();
    if (corvelFile.isEmpty())
        return false;

    CProgressState* progress = GetProgressDlg();
    SetProgressMessage(progress, QStringLiteral("Making Corvel project file..."), true);
    SetProgressRange(progress, 0, 4, 1);
    m_bCorvelCancelled = false;

    CHSEASysWrapper corvel;
    bool ok = false;
    try {
        // Each of the first three steps is followed by a progress step and a Cancel check.
        ok = CreateCorvelProjectFile(corvel, corvelFile);
        if (ok) {
            StepProgress(progress);
            ok = !CorvelCancelled() && TransferASEAModel(corvel);
        }
        if (ok) {
            StepProgress(progress);
            ok = !CorvelCancelled() && TransferHSEAModel(corvel, model);
        }
        if (ok) {
            StepProgress(progress);
            ok = !CorvelCancelled() && TransferExpTransmissionClfs(model, corvel);
        }
        if (ok && !corvel.Save()) {
            Show(Text(kMsgSaveFailed).arg(corvel.GetProjectPath()));
            ok = false;
        }
    } catch (const COleException& e) {
        Show(e.m_strText);
        ok = false;
    } catch (const COleDispatchException& e) {
        Show(e.m_strDescription);
        ok = false;
    }

    if (m_bCorvelCancelled) {
        corvel.ReleaseAll();
        return false;
    }
    try {
        corvel.CloseProject();
    } catch (const COleException&) {
    } catch (const COleDispatchException&) {
    }
    corvel.Quit();
    return ok;
}

bool CRevoManager::CreateCorvelProjectFile(CHSEASysWrapper& corvel, const QString& corvelFile)
{
    const QString revoName = QFileInfo(MakeProjectFilePath(m_pLink->GetProjectFile(), 0, 0)).fileName();
    const qsizetype dot = revoName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        Show(Text(kMsgCorvelNewFailed));
        return false;
    }
    const QString newName = revoName.left(dot) + QStringLiteral(".cvl");
    QString source = corvelFile;
    if (!QFileInfo(source).isFile())
        source = MakeProjectFilePath(corvelFile, 0, 0);
    const QString target = MakeProjectFilePath(newName, 0, 0);

    bool copied = false;
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isFile()) {
        if (sourceInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
            copied = true; // the sibling's file is the target already
        } else {
            QFile::remove(target);
            copied = QFile::copy(source, target);
        }
    }
    if (!copied) {
        Show(Text(kMsgCopyFailed).arg(corvelFile, target));
        return false;
    }
    SetProgressStatus(GetProgressDlg(), newName, true);

    if (!corvel.Connect() || !corvel.OpenProjectFile(target))
        return false;
    CZoCOM_MElement project;
    project.AttachDispatch(corvel.GetModelProject());
    for (long i = project.GetChildCount() - 1; i >= 0; --i) {
        CZoCOM_MElement child;
        if (!project.GetChild(i, &child))
            continue;
        const long id = child.GetID();
        if (id == kHSEADataId || id == kResultDataId)
            project.Remove(i, true);
    }
    return true;
}

namespace {

/// The first name of a data set's subsystem table; empty without one.
QString FirstSubsystem(CDispatch dataSet)
{
    CDispatch table = dataSet.GetDispatch(QStringLiteral("SubsystemTable"));
    if (!table.GetIDispatch() || table.GetLong(QStringLiteral("Count")) <= 0)
        return QString();
    CDispParams first(1);
    first.SetLong(0, 0);
    return table.GetString(QStringLiteral("Item"), &first);
}

/// Wave type 2 with flag 0: a bending-wave or cavity field, what a single-wave model holds.
bool IsSingleWaveName(const QString& name)
{
    return !name.isEmpty() && CGfxUtil::GetWaveType(name, 0) == 2;
}

} // namespace

bool CRevoManager::TransferASEAModel(CHSEASysWrapper& corvel)
{
    CRevoHSEAData hsea;
    if (!GetHSEAData(&hsea))
        return true;
    // Only a single-wave model of ours is carried over a sibling model that is not one yet.
    if (!IsSingleWaveName(FirstSubsystem(hsea.GetDispatch())))
        return true;
    CZoCOMObject analytical;
    if (!corvel.GetASEAModelData(&analytical))
        return true;
    if (IsSingleWaveName(FirstSubsystem(analytical.GetDispatch())))
        return true;
    const QString work = GetWorkFolder(0);
    if (!corvel.ExportData(work + QStringLiteral("/ASEA Model Data.dat"), analytical, false))
        return false;
    return corvel.ReplaceASEAModel(work + QStringLiteral("/ASEA Model Data.xml"), false, true);
}

bool CRevoManager::TransferHSEAModel(CHSEASysWrapper& corvel, CHarloModelData* model)
{
    // A private folder (mode 0700, unpredictable name) holds the exchange file; it goes with
    // the folder whatever happens below.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString file = dir.filePath(QStringLiteral("hsea-model.txt"));
    CRevoWrapper& revo = GetRevoWrapper(true, false);
    bool exported = false;
    try {
        exported = revo.ExportHSEAModel(m_pLink->GetModelProjectIndex(), file);
    } catch (const COleDispatchException&) {
        exported = false;
    }
    if (!exported) {
        Show(Text(kMsgExportHseaFailed));
        return false;
    }
    if (CorvelCancelled())
        return false;
    CZoCOM_MElement data;
    bool imported = false;
    try {
        imported = corvel.ImportData(file, &data, false);
    } catch (const COleDispatchException&) {
        imported = false;
    }
    if (!imported) {
        Show(Text(kMsgImportHseaFailed));
        return false;
    }
    if (CorvelCancelled())
        return false;
    data.SetName(QStringLiteral("Hybrid SEA Model (Harlo %1)").arg(m_pLink->GetModelProjectName()));
    CZoCOM_HSEAModelData hybrid;
    hybrid.AttachDispatch(data.GetDispatch());
    hybrid.UpdateMaxClfs();
    hybrid.SetEnvironment(short(model->GetCorvelExteriorEnv()));
    return true;
}

bool CRevoManager::TransferExpTransmissionClfs(CHarloModelData* model, CHSEASysWrapper& corvel)
{
    CRevoHSEAData base;
    CRevoHSEAData hsea;
    if (!GetHSEAData(&base, 0) || !GetHSEAData(&hsea))
        return false;
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    for (int i = 0; i < cavities.GetSize(); ++i) {
        const TAG_SUBSYSTEM* receiver = cavities[i];
        if (!receiver || !receiver->strName.contains(QStringLiteral("-C")))
            continue;
        const QString r = receiver->strName + QLatin1Char('-');
        CDispatch userData = FindOrAddExpClfData(corvel, r);
        if (!userData.GetIDispatch())
            continue;
        for (int j = 0; j < cavities.GetSize(); ++j) {
            if (j == i || !cavities[j])
                continue;
            CZoArray<int> faces;
            model->GetCavityFaces(j, i, faces);
            if (faces.GetSize() == 0)
                continue;
            if (CorvelCancelled())
                return false;
            const QString s = cavities[j]->strName + QLatin1Char('-');
            // No function coming back raises "HSEA_COM:AddClfFunc": the transfer fails and says so.
            CZoCOMObject clf;
            CZoCOM_HSEAUserData user;
            user.AttachDispatch(userData);
            user.AddClfData(s, r, &clf);
            CDispatch function = clf.GetDispatch();
            CalcExpTransmissionClf(function, s, r, faces, model, base, hsea);
        }
    }
    return true;
}

CDispatch CRevoManager::FindOrAddExpClfData(CHSEASysWrapper& corvel, const QString& receiver)
{
    const QString name = QStringLiteral("Exp Transmission CLFs [%1]").arg(receiver);
    CZoCOM_MElement data;
    if (corvel.FindOneName(name, 1, true, &data))
        return data.GetDispatch();
    if (!corvel.AddUserDefineData(name, 2, &data))
        return CDispatch();
    data.SetName(name);
    CDispatch remote = data.GetDispatch();
    CDispParams id(1);
    id.SetLong(0, kCorvelUserDataId);
    remote.PutPropertyByName(QStringLiteral("ID"), &id);
    return remote;
}

void CRevoManager::CalcExpTransmissionClf(CDispatch& clfFunc, const QString& source, const QString& receiver,
                                          const CZoArray<int>& faces, CHarloModelData* model,
                                          const CRevoHSEAData& base, const CRevoHSEAData& hsea)
{
    CDispParams bySource(1);
    bySource.SetString(0, source);
    const long column = clfFunc.CallLong(QStringLiteral("GetSubsystemIndex"), &bySource);
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    const long bands = hsea.GetFreqCount();
    for (long k = 0; k < bands; ++k) {
        double value = hsea.GetClf(source, receiver, k);
        for (int f = 0; f < faces.GetSize(); ++f) {
            const QString plate = NameAt(plates, faces[f]);
            if (!plate.isEmpty())
                value += base.GetExpEr(source, plate, k) * hsea.GetClf(plate, receiver, k);
        }
        CDispParams set(3);
        set.SetLong(0, k);
        set.SetLong(1, column);
        set.SetDouble(2, std::isfinite(value) && value > kCutClf ? value : 0.0);
        clfFunc.InvokeMethodByName(QStringLiteral("SetValue"), &set);
    }
}
