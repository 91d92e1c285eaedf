/*
 * Makes a new model out of the replaced one, gives it its own copy of the project file, lets the
 * variant scale loss factors in that copy and then recalculates the ETLs. Execute fixes the order:
 * add the model, redirect its link to the copied file, fetch the matrix proxies from the manager,
 * replace the systems, correct the matrix, save, quit the model program, recalculate. The helpers
 * below depend on m_fromModel, m_newModel and m_targetIndex, so they need Execute, or SetModels
 * and SetTargetIndex, to have run first. A step that returns false ends the run, while the added
 * model stays in the project.
 */
#include "etl/CExchangeEtl.h"

#include "etl/CEtlCalcAc.h"
#include "etl/CEtlCalcSt.h"
#include "etl/CExchangeEtlRevoModel.h"

#include "automation/CRevoModelProject.h"
#include "automation/CRevoGClfData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_MatFunc.h"
#include "automation/COleException.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CHarloDoc.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Being local to the function, the viewer is constructed on first use, whatever the order of
// static initialisation. Until one is installed it is an empty std::function, which Execute tests
// before calling it.
CExchangeEtl::ReportViewer& Viewer()
{
    static CExchangeEtl::ReportViewer viewer;
    return viewer;
}

/// A model name as one file-name component: separators and characters no file name may hold
/// become '_', so the copy always lies beside its source.
QString FileComponent(const QString& name)
{
    // Works on a copy, character by character: "A/B:C" becomes "A_B_C", and control characters
    // below 0x20 are replaced in the same way.
    QString out = name;
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // These names pass the loop unchanged but mean nothing or a directory when used as a path
    // component, so they become a single underscore.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("_");
    return out;
}

} // namespace

CExchangeEtl::ReportViewer CExchangeEtl::SetReportViewer(ReportViewer viewer)
{
    // The former viewer goes back to the caller, who can install it again later.
    ReportViewer previous = std::move(Viewer());
    Viewer() = std::move(viewer);
    return previous;
}

// Binds the object to the project that is current at construction. That may be null, which Execute
// checks before it does anything else.
CExchangeEtl::CExchangeEtl(int kind, int nameKind, bool withoutFlanking)
    : m_pProject(GetCurrentHarloProject())
    , m_withoutFlanking(withoutFlanking ? 1 : 0)
    , m_kind(kind)
    , m_nameKind(nameKind)
{
}

CExchangeEtl::~CExchangeEtl()
{
    // A progress window that was already open when Execute began belongs to the caller and stays
    // open. The model program is quit here too, because the early returns of Execute skip its own
    // QuitRevo call.
    if (m_ownsProgress)
        CloseProgressDlg();
    m_manager.QuitRevo();
}

void CExchangeEtl::AddOption(int keyedItem)
{
    // Both arrays grow together, so position i in one belongs to position i in the other. An
    // option starts switched on.
    m_options.Add(1);
    m_optionIds.Add(keyedItem);
}

void CExchangeEtl::SetModels(int fromModel, int newModel)
{
    m_fromModel = fromModel;
    m_newModel = newModel;
}

CProgressState* CExchangeEtl::Progress() const { return GetProgressDlg(); }

void CExchangeEtl::StepProgress() const { ::StepProgress(Progress()); }

bool CExchangeEtl::Cancelled(IExchangeEtlModel* data) const
{
    // The data's own cancel is asked first, so it also counts when there is no progress window.
    // Without a window the second test gives false.
    if (data && data->IsCancelled())
        return true;
    CProgressState* progress = Progress();
    return progress && (progress->IsCancelRequested() || CheckProgressCanceled(progress));
}

// --- the run ---------------------------------------------------------------------------------------

bool CExchangeEtl::Execute(int& newModel, int fromModel, int replacedModel, const CZoArray<int>& systems)
{
    // Checked before a window is opened or a model added, so a false from here leaves newModel and
    // the project as they were.
    if (!m_pProject || !m_pProject->GetModel(fromModel) || !m_pProject->GetModel(replacedModel))
        return false;
    // Must be read before OpenProgressDlg, which may create the very window this test looks for.
    m_ownsProgress = GetProgressDlg() == nullptr;
    CProgressState* progress = OpenProgressDlg(nullptr);
    SetProgressMessage(progress, kTitle, true);
    m_recalcOk = false;
    m_recalcFailures.clear();
    m_reportPath.clear();

    m_newModel = newModel = MakeReplacedModel(fromModel, replacedModel, systems);
    m_fromModel = fromModel;
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    if (!model)
        return false;
    // Couplings out of the main target cavity are what the replacement must never touch: a
    // model without one has nothing to replace against.
    const TAG_SUBSYSTEM* target = model->GetSubsystemList(2).GetAt(model->GetTargetCavity());
    if (model->GetTargetCavity() < 0 || !target) {
        HarloUser().ShowMessage(QString::fromLatin1(kNoTargetCavity).arg(m_pProject->GetModel(replacedModel)->GetName()));
        return false;
    }
    // This is the index in the coupling matrix, not the position in the subsystem list; the
    // scalings compare it with matrix columns.
    m_targetIndex = target->nTableIndex;
    if (!CopyRevoProject())
        return false;

    const CHarloModelData* defaultModel = m_pProject->GetModel(1);
    const int inputs = defaultModel && defaultModel->GetLink() ? defaultModel->GetLink()->GetInputPowerFileCount() : 0;
    // Two systems, 20 bands, two options and three input files give 2 * (20 * 2 + 3 + 1) = 88
    // steps.
    SetProgressRange(progress, 0, systems.GetSize() * (model->GetFreqCount() * m_options.GetSize() + inputs + 1), 1);

    try {
        // The proxies live only inside this block, so they are destroyed before the project is
        // saved and the model program is quit.
        CRevoModelProject project;
        CRevoHSEAData hsea;
        CZoCOM_MatFunc eta;
        CRevoGClfData gclf;
        CRevoHSEAData baseHsea;
        if (!m_manager.GetModelProject(&project) || !project.GetHSEAData(&hsea) || !hsea.GetEtaMatrixData(&eta)
            || !hsea.GetGlobalClfData(&gclf)) {
            HarloUser().ShowMessage(kProxyError);
            return false;
        }
        m_manager.GetHSEAData(&baseHsea, 0);
        CExchangeEtlRevoModel data(hsea, eta, gclf, baseHsea);
        // False means a failure or a cancel. Leaving here skips SaveProject, so a partly scaled
        // matrix does not reach that call.
        if (!ReplaceSystems(systems, data))
            return false;
        hsea.Clear1WModalEnergyData();
        m_manager.GetRevoWrapper().SetVisible(true);
        if (!CorrectEtaMatrix(hsea))
            return false;
    } catch (const CHarloUserException&) {
        // Listed ahead of the general handler so that this type reaches the caller unchanged;
        // other standard exceptions become a message and a false return.
        throw;
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }

    if (model->GetSourceType() == 1 && m_pProject->GetMakeCorvelProject()) {
        if (!m_manager.MakeCorvelProject(m_newModel))
            return false;
    }
    if (!m_manager.SaveProject())
        return false;
    m_manager.QuitRevo();

    if (CHarloSystemGroup* group = model->GetSystemGroup(m_kind)) {
        for (int i = 0; i < group->GetSystemCount(); ++i) {
            if (group->GetSystem(i)->IsEnabled())
                group->GetSystem(i)->ResetLevels(-1);
        }
    }
    model->SetPairLevel(-1);

    m_recalcOk = m_pProject->GetCalcAllCavities() ? CalcAllEtls() : CalcTargetEtls();

    // Shown last, after the recalculation, and therefore not at all when an earlier step ended the
    // run.
    if (!m_reportPath.isEmpty() && Viewer())
        Viewer()(m_reportPath);
    return true;
}

int CExchangeEtl::MakeReplacedModel(int fromModel, int replacedModel, const CZoArray<int>&)
{
    const CHarloModelData* source = m_pProject->GetModel(fromModel);
    const CHarloModelData* replaced = m_pProject->GetModel(replacedModel);
    // The duplicate has no parent yet; AddModel below puts it into the project and supplies the
    // index that the later steps use.
    auto* model = static_cast<CHarloModelData*>(replaced->Duplicate(nullptr));
    model->SetID(m_withoutFlanking == 1 ? HarloType::ReplacedModelAc : HarloType::ReplacedModelSt);
    model->SetCalcLevelLimit(2);
    if (model->GetMiddleTargetLevel() > 0)
        model->SetMiddleTargetLevel(1);
    const int index = m_pProject->AddModel(model);
    // Named only after AddModel, because the id in the name is read from the added model.
    model->SetName(QStringLiteral("Model ID#%1").arg(model->GetModelId()));
    model->EnsureSystemGroups();
    model->ResetAllPairs();
    model->SetTargetCavity(replaced->GetTargetCavity());
    model->SetSourceCavity(replaced->GetSourceCavity());
    model->SetComment(QString::fromLatin1(m_withoutFlanking ? kCommentWithout : kCommentWith)
                          .arg(source->GetName(), replaced->GetName()));
    // Places the new model last: existing orders of 1, 4 and 2 give it 5. The loop also meets the
    // new model itself, since it has already been added.
    int order = 0;
    for (int i = 0; i < m_pProject->GetModelCount(); ++i)
        order = std::max(order, m_pProject->GetModel(i)->GetDisplayOrder());
    model->SetDisplayOrder(order + 1);
    model->SetEtlSourceModelId(source->GetModelId());
    model->SetReplacedBaseModelId(replaced->GetModelId());
    // The chosen options are stored with the new model under their ids. A user-defined source
    // overrides the caller's choice instead and switches each option on, which ReplaceSystem then
    // sees.
    if (source->GetID() != HarloType::UserDefinitionModel) {
        for (int i = 0; i < m_options.GetSize(); ++i)
            SetStdIntData(m_options[i], model, m_optionIds[i]);
    } else {
        for (int i = 0; i < m_options.GetSize(); ++i)
            m_options[i] = 1;
    }
    return index;
}

bool CExchangeEtl::CopyRevoProject()
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    CRevoProject* link = model->GetLink();
    if (!link)
        return false;
    const int sourceType = model->GetSourceType();
    // The copy lies in the folder of its source: for a model named M and a source /p/a.revo it is
    // /p/[HLO]M.revo.
    const QString sourcePath = MakeProjectFilePath(link->GetProjectFile(), sourceType, 0);
    const QString copyPath = QFileInfo(sourcePath).absolutePath() + QStringLiteral("/[HLO]")
                           + FileComponent(model->GetName()) + QStringLiteral(".revo");
    // The copy replaces an older one only when it is complete.
    bool copied = false;
    if (QFileInfo(sourcePath).isFile()) {
        const QString part = copyPath + QStringLiteral(".part");
        // QFile::copy and QFile::rename refuse to overwrite an existing file, so a leftover part
        // file is removed here and the older copy just before the rename.
        QFile::remove(part);
        copied = QFile::copy(sourcePath, part);
        if (copied) {
            QFile::remove(copyPath);
            copied = QFile::rename(part, copyPath);
        }
        if (!copied)
            QFile::remove(part);
    }
    if (!copied) {
        HarloUser().ShowMessage(QString::fromLatin1(CHarloDoc::kCopyFailed).arg(sourcePath, copyPath));
        return false;
    }
    // Redirected before AttachModelData receives the link, so that the manager works on the copy
    // and not on the replaced model's file.
    link->SetProjectFile(copyPath);
    SetProgressSubMessage(Progress(), QString::fromLatin1(kOpening).arg(copyPath), true);
    try {
        m_manager.AttachModelData(link, sourceType);
        m_manager.SetVisible(true);
        CRevoWrapper& wrapper = m_manager.GetRevoWrapper(true);
        // A link with a nonzero index already has an entry of its own, which is merely renamed.
        // Index 0 is duplicated instead, so that entry keeps its contents.
        if (link->GetModelProjectIndex() != 0) {
            const QString name = model->GetName();
            link->SetModelProjectName(name);
            wrapper.SetModelProjectName(link->GetModelProjectIndex(), name);
        } else {
            if (!wrapper.CopyModelProject(0, model->GetName(), true, false))
                return false;
            // The duplicate is taken to be the last entry: if the count is now 4, its index is 3.
            // Link and manager must both get this index, or the scalings would go to entry 0.
            const int index = int(wrapper.GetModelProjectCount()) - 1;
            link->SetModelProjectIndex(index);
            m_manager.SetModelProjectIndex(index);
            link->SetModelProjectName(model->GetName());
        }
    } catch (const CHarloUserException&) {
        // Ends the run without a message from here, unlike the handler below.
        return false;
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool CExchangeEtl::CorrectEtaMatrix(CRevoHSEAData& hsea)
{
    const QString title = GetPathTitle(m_manager.GetProjectFilePath());
    const QString path = GetWorkFolder(m_kind) + QLatin1Char('/') + FileComponent(title) + QStringLiteral("_NegIDlf.txt");
    // An automation error fails the run; "nothing corrected" only means no report.
    m_reportPath = hsea.CorrectEtaMatrix2(path) ? path : QString();
    return true;
}

bool CExchangeEtl::ReplaceSystems(const CZoArray<int>& systems, IExchangeEtlModel& data)
{
    // The selected indexes refer to model 1, so only the name found there is passed on. The first
    // failure stops the loop, and an empty selection succeeds.
    const CHarloSystemGroup* group = m_pProject->GetSystemGroup(m_kind, 1);
    for (int index : systems) {
        const CHarloSystem* system = group ? group->GetSystem(index) : nullptr;
        if (!system || !ReplaceSystem(system->GetName(), data))
            return false;
    }
    return true;
}

// --- helpers of the variants -------------------------------------------------------------------------

CHarloSystem* CExchangeEtl::FindSystem(const QString& commonName, int modelIndex) const
{
    const CHarloModelData* model = m_pProject->GetModel(modelIndex);
    if (!model)
        return nullptr;
    // A SYSTEM may be named differently in each model, so the common name is translated into this
    // model's own name before the group is searched.
    QString name;
    if (!m_pProject->MapName(name, modelIndex, m_nameKind, commonName)) {
        HarloUser().ShowMessage(QString::fromLatin1(kSystemNotFound).arg(commonName, model->GetName()));
        return nullptr;
    }
    const CHarloSystemGroup* group = model->GetSystemGroup(m_kind);
    return group ? group->FindSystem(name) : nullptr;
}

CZoFunc* CExchangeEtl::GetLevel2Func(const CHarloSystem* system, int type)
{
    // Only looks, never adds: a missing ETL, a missing child or a child of another class all give
    // null.
    const CZoFunc* etl = system ? system->GetSystemEtl(false) : nullptr;
    return etl ? DynamicDowncast<CZoFunc>(etl->FindOneChild(type)) : nullptr;
}

bool CExchangeEtl::MatchBand(const CHarloSystem* source, const CHarloSystem* target, int type, int k, double& a,
                             double& b, bool skipZero) const
{
    const CHarloModelData* sourceModel = m_pProject->GetModel(m_fromModel);
    const CHarloModelData* newModel = m_pProject->GetModel(m_newModel);
    const CZoFunc* fa = GetLevel2Func(source, type);
    const CZoFunc* fb = GetLevel2Func(target, type);
    if (!sourceModel || !newModel || !fa || !fb || !newModel->GetOctaveManager() || k >= fb->GetDataCount())
        return false;
    // Bands are paired by frequency because the two models may have different band lists. If band
    // 5 of the new model is 500 Hz and the source has that at index 3, a comes from index 3 and b
    // from index 5.
    const int c = sourceModel->GetNearestFreqIndex(newModel->GetOctaveManager()->GetFreq(k));
    if (c < 0 || c >= fa->GetDataCount())
        return false;
    a = fa->DataValue(c);
    b = fb->DataValue(k);
    // With skipZero a level of exactly 0 counts as no data. Both outputs have been written by
    // then, so callers must go by the return value.
    return !skipZero || (a != 0.0 && b != 0.0);
}

void CExchangeEtl::ScaleCoupling(IExchangeEtlModel& data, int k, int s, int t, double f) const
{
    // Here s is the matrix column the coupling leaves and t the row it enters. A negative index
    // means there is no matrix entry.
    if (s == m_targetIndex || s < 0 || t < 0)
        return;
    // Multiplies the current value, so a second call for the same pair compounds the change: a
    // factor of 0.5 applied twice leaves a quarter.
    data.SetEta(k, t, s, data.GetEta(k, t, s) * f);
}

void CExchangeEtl::CopyToReplacingGroup(const CHarloSystem* system)
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const CZoFunc* etl = system ? system->GetSystemEtl(false) : nullptr;
    if (!model || !etl)
        return;
    // The items are taken as they are at this moment, so the variant must have written its
    // replaced levels into the SYSTEM before calling this.
    CHarloSystemGroup* group = model->GetOrAddReplacingSystemGroup();
    auto* copy = DynamicDowncast<CHarloSystem>(group->AddSystem(system->GetName(), m_kind));
    if (!copy)
        return;
    CZoFunc* copyEtl = copy->GetOrAddSystemEtl(false, model->GetOctaveManager());
    if (!copyEtl)
        return;
    for (int type : Level2Types()) {
        const CMElement* item = etl->FindOneChild(type);
        if (!item)
            continue;
        // An item of the same type is deleted first, so that recording a SYSTEM again replaces its
        // values and does not pile up duplicates.
        if (CMElement* old = copyEtl->FindOneChild(type))
            copyEtl->DeleteChild(old, true);
        item->Duplicate(copyEtl);
    }
}

bool CExchangeEtl::RunEngine()
{
    CZoArray<int> models;
    models.Add(m_newModel);
    // A run that completes but reports failures still counts as failed. The failures are appended,
    // so several runs for different cavity pairs add up until Execute clears the list.
    auto run = [&](CEtlCalc& engine) {
        const bool ok = engine.Run(models) && !engine.HasFailures();
        m_recalcFailures += engine.GetFailures();
        return ok;
    };
    if (IsStructuralKind(m_kind)) {
        CEtlCalcSt engine;
        return run(engine);
    }
    CEtlCalcAc engine;
    return run(engine);
}
