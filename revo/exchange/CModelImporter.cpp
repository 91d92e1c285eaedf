/*
 * Builds a model project from a model file or project file, adds trims, measured data and options
 * to it, and commits it to the import target. PrepareImport comes first: it decides whether this
 * is a new document and fills m_template, from which the Ep spectra and calculation options are
 * taken later. Each import path then calls Begin on the target, creates the project, applies its
 * sources and ends in Finish, which recalculates and commits. A failure after the project exists
 * goes through Abandon, which has the target discard it. The hybrid-model imports at the end work
 * on the existing base project instead and use neither Begin nor Commit.
 */
#include "exchange/CModelImporter.h"

#include "exchange/CDlgImportHSEAModel.h"
#include "exchange/CDlgImportProjectFile.h"
#include "exchange/CImportQuillDatabase.h"
#include "exchange/CQuill2Importer.h"
#include "exchange/CImportTexts.h"
#include "exchange/CVAOneXmlImporter.h"
#include "exchange/IModelImportTarget.h"
#include "exchange/IModelImporterUi.h"
#include "exchange/RevoExchangeStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CProjectHistory.h"
#include "model/IAnalyticalModelServices.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QFileInfo>

namespace {

using UI = IRevoUserInteraction;

/// Deletes the sibling's exported files when the import ends, however it ends.
class CTempFilesScope {
public:
    // Keeps only a reference, so the dialog must outlive the scope object. The import methods meet
    // this by taking the dialog from their caller.
    explicit CTempFilesScope(CDlgImportProjectFile& dialog) : m_dialog(dialog) {}
    ~CTempFilesScope() { m_dialog.DeleteTempFiles(); }
    CTempFilesScope(const CTempFilesScope&) = delete;
    CTempFilesScope& operator=(const CTempFilesScope&) = delete;

private:
    CDlgImportProjectFile& m_dialog;
};

} // namespace

CModelImporter::CModelImporter(IModelImportTarget& target, IModelImporterUi& ui)
    : m_target(target), m_ui(ui), m_template(std::make_unique<CZoTrimDatabase>())
{
}

CModelImporter::~CModelImporter() = default;

// Lets the step go ahead. Step passes this answer on, and its callers treat false as the end of
// the import.
bool CModelImporter::BeforeStep(EStep)
{
    return true;
}

// The step is counted before BeforeStep is asked, so a refused step is included in m_stepsRun.
bool CModelImporter::Step(EStep step)
{
    ++m_stepsRun;
    return BeforeStep(step);
}

// Resets the state of the previous run. It must come before any import method, because
// m_newDocument selects between creating the base model and adding a further one, and
// CopyEpSpectra and Finish read m_template.
void CModelImporter::PrepareImport(bool newDocument)
{
    m_cancelled = false;
    m_newDocument = newDocument;
    m_stepsRun = 0;
    // A further model takes the base model's options and Ep spectra; a new document the defaults.
    m_template = std::make_unique<CZoTrimDatabase>();
    if (newDocument)
        return;
    CHSEAProject* base = m_target.GetModelProject(0);
    CASEAModelData* analytical = base ? base->GetASEAData() : nullptr;
    // If the base project, its analytical data or its trim database is missing, the template
    // simply stays at its defaults.
    if (const CZoTrimDatabase* db = analytical ? analytical->GetTrimDatabase() : nullptr)
        *m_template = *db;
}

// Returns null in all cases, so a caller can discard and leave in one statement. In the methods
// that return bool, "Abandon(project) != nullptr" is therefore just false. A null project is
// accepted.
CHSEAProject* CModelImporter::Abandon(CHSEAProject* project)
{
    if (project)
        m_target.DiscardModelProject(project);
    return nullptr;
}

// False means no project was added. m_cancelled tells the two reasons apart: it is set when the
// user leaves a dialog, and stays false when an import fails or the choice is refused.
bool CModelImporter::Run(bool newDocument)
{
    PrepareImport(newDocument);
    CNewModelChoice choice;
    if (!m_ui.AskNewModelKind(newDocument, *m_template, choice)) {
        m_cancelled = true;
        return false;
    }
    switch (choice.choice) {
    case kBexProject: {
        CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexProject);
        if (!RunProjectFileDialog(dialog))
            return false;
        // The flags ask for cavity volumes, ask the remembered air-gap and septum questions again,
        // and do not take the bands from the model.
        return ImportBexProject(dialog, true, true, false) != nullptr;
    }
    case kModelFiles:
        return ImportModelFiles();
    case kCorvelProject: {
        if (!m_newDocument || !m_ui.CheckCorvelVersion())
            return false; // a further model cannot come from the SEA modeller; the check said why
        CDlgImportProjectFile dialog(CDlgImportProjectFile::kCorvelProject);
        // The callback holds this importer, which is fine because the dialog is local to the call
        // and goes first.
        dialog.m_runModelDialog = [this](CDlgImportHSEAModel& d) { return m_ui.RunHSEAModelDialog(d); };
        if (!RunProjectFileDialog(dialog))
            return false;
        return ImportCorvelProject(dialog, true, true, choice.experimentalOption) != nullptr;
    }
    case kBexVaOne: {
        CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexVaOne);
        if (!RunProjectFileDialog(dialog))
            return false;
        return ImportBexVaOne(dialog, true, true, false) != nullptr;
    }
    default:
        return false;
    }
}

// Creates the project from separately chosen files. Order matters: the project must exist before
// spectra, trims and measured data can be put into it, and Finish recalculates only after all of
// them.
bool CModelImporter::ImportModelFiles()
{
    CModelFilesChoice files;
    files.baseModelTrims = !m_newDocument;
    // Accepting the dialog without a model file is treated like cancelling it.
    if (!m_ui.AskModelFiles(m_newDocument, files) || files.modelFile.isEmpty()) {
        m_cancelled = true;
        return false;
    }

    // Until the project is created there is nothing to discard, so the first two failures below
    // return plain false.
    m_target.Begin();
    if (!Step(EStep::CreateModel))
        return false;
    CHSEAProject* project = nullptr;
    if (m_newDocument) {
        // Without the model text the bands come from the frequency dialog; where the program has
        // none, the model file's own bands are taken rather than failing the import.
        const bool modelBands = !files.readText && !AnalyticalModelServices();
        project = m_target.CreateBaseModelProject(files.modelFile, files.readText ? 1 : 0, 0, modelBands ? 1 : 0);
    } else {
        project = m_target.AddModelProject(files.modelFile, files.baseModelTrims);
    }
    if (!project)
        return false;

    if (!Step(EStep::EpSpectra))
        return Abandon(project) != nullptr;
    CopyEpSpectra(project);

    const bool trimsImported = !files.quillWorkbooks.isEmpty();
    if (trimsImported) {
        if (!Step(EStep::QuillWorkbooks))
            return Abandon(project) != nullptr;
        // Every workbook is tried, so that one failure does not hide the next one's.
        bool all = true;
        for (const QString& workbook : files.quillWorkbooks) {
            CImportQuillDatabase importer;
            // The call stands left of "&& all" on purpose: the other way round, a first failure
            // would short-circuit the later imports. With results 1, 0, 1 the flag goes true,
            // false, false, and the third workbook is still read.
            all = importer.ImportFromFile(workbook, project->GetASEAData(), m_newDocument, true) == 1 && all;
        }
        // One failed workbook discards the whole project, including the trims of the workbooks
        // that succeeded.
        if (!all)
            return Abandon(project) != nullptr; // each importer said why
    }
    if (!Step(EStep::ExperimentalData))
        return Abandon(project) != nullptr;
    // Unlike the workbooks, the first text that fails ends the import and the remaining ones are
    // not tried.
    for (const QString& text : files.experimentalTexts)
        if (!project->ImportExperimentalSEAData(text, false, 0))
            return Abandon(project) != nullptr; // the import said why

    // Cavity volumes are offered for the base model only; a further model skips both the step and
    // the editor.
    if (m_newDocument && !EditCavityVolumes())
        return Abandon(project) != nullptr;
    return Finish(project, trimsImported);
}

// Expects a dialog that has already been accepted, since it reads the model file and the
// post-processor's application from it. Returns the committed project, or null once the project
// has been discarded.
CHSEAProject* CModelImporter::ImportBexProject(CDlgImportProjectFile& dialog, bool cavityVolumes, bool resetAnswers,
                                               bool frequenciesFromModel)
{
    CTempFilesScope temp(dialog);
    const QString file = dialog.GetModelFile();
    if (file.isEmpty())
        return nullptr;

    CHSEAProject* project = CreateFromProjectFile(dialog, file, 0, frequenciesFromModel ? 1 : 0);
    if (!project)
        return nullptr;
    if (!ImportQuillProject(dialog, project, resetAnswers))
        return Abandon(project); // the importer said why

    if (m_newDocument && cavityVolumes && !EditCavityVolumes())
        return Abandon(project);
    if (!ImportClfMagnification(dialog, project))
        return Abandon(project);
    // Finish abandons the project itself when it fails, so the pointer must not be used after a
    // false result; null is returned without a second Abandon.
    return Finish(project, dialog.HasQuillProject()) ? project : nullptr;
}

// Without a post-processor project there is nothing to do: the result is true and no step is
// counted. False leaves the project in place, and the caller has to abandon it.
bool CModelImporter::ImportQuillProject(const CDlgImportProjectFile& dialog, CHSEAProject* project, bool resetAnswers)
{
    if (!dialog.HasQuillProject())
        return true;
    if (!Step(EStep::QuillProject))
        return false;
    CQuill2Importer importer;
    importer.SetAllWorksheets(true);
    return importer.ImportFromDispatch(dialog.GetQuillApplication(), project->GetASEAData(), m_newDocument,
                                       resetAnswers)
        == 1;
}

bool CModelImporter::RunProjectFileDialog(CDlgImportProjectFile& dialog)
{
    if (m_ui.RunProjectFileDialog(dialog))
        return true;
    m_cancelled = true;
    return false;
}

// The common start of the three project-file imports. On null the caller has nothing to clean up,
// because a project that was already created is abandoned here.
CHSEAProject* CModelImporter::CreateFromProjectFile(CDlgImportProjectFile& dialog, const QString& file, int readText,
                                                    int modelBands)
{
    m_target.Begin();
    if (!Step(EStep::CreateModel))
        return nullptr;
    // readText and modelBands reach only a base model; a further one is added without them, and
    // without the base model's trims.
    CHSEAProject* project = m_newDocument ? m_target.CreateBaseModelProject(file, readText, 0, modelBands)
                                          : m_target.AddModelProject(file, false);
    if (!project)
        return nullptr;

    if (!Step(EStep::ProjectHistory))
        return Abandon(project);
    // TakeHistory moves the history out of the dialog. release() hands it to the project's own
    // history; if the project has none, the unique_ptr deletes it at the end of the statement.
    if (std::unique_ptr<CProjectHistory> history = dialog.TakeHistory())
        if (CProjectHistory* own = project->GetProjectHistory())
            own->AddChild(history.release());

    if (!Step(EStep::EpSpectra))
        return Abandon(project);
    CopyEpSpectra(project);
    return project;
}

// Only a refused step gives false. What the user does in the editor has no influence on the
// result.
bool CModelImporter::EditCavityVolumes()
{
    if (!Step(EStep::CavityVolumes))
        return false;
    m_target.EditCavityVolumes();
    return true;
}

// A blank path means that no such data were chosen, which is a success without a step. With a path
// given, missing analytical data count as a failure.
bool CModelImporter::ImportClfMagnification(const CDlgImportProjectFile& dialog, CHSEAProject* project)
{
    if (dialog.m_dataPath.trimmed().isEmpty())
        return true;
    CASEAModelData* analytical = project->GetASEAData();
    return Step(EStep::ClfMagnification) && analytical && analytical->ImportClfMagXml(dialog.m_dataPath);
}

// Carries Ep spectra from the template to the new project, matching trim sets by name. Sets
// without a namesake there, or whose namesake has no Ep, keep what they have. A project without a
// trim database is left alone, and this is no error.
void CModelImporter::CopyEpSpectra(CHSEAProject* project)
{
    CASEAModelData* analytical = project->GetASEAData();
    CZoTrimDatabase* db = analytical ? analytical->GetTrimDatabase() : nullptr;
    if (!db)
        return;
    for (int i = 0; i < db->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = db->GetTrimSet(i);
        const CZoTrimMapSet* from = set ? m_template->GetTrimSet(set->GetName()) : nullptr;
        if (!from || !from->GetEp())
            continue;
        // The set must get its Ep first, because the trims below are filled from set->GetEp() and
        // not from the template.
        set->CopyEp(from->GetEp());
        for (int face = 0; face < 2; ++face) {
            CZoTrimMap* map = set->GetTrimMap(face);
            if (!map)
                continue;
            for (int t = 0; t < map->GetTrimCount(); ++t)
                if (CZoTrim* trim = map->GetTrim(t))
                    trim->CopyFunc(set->GetEp());
            // Set for both faces of the set where a map exists, even when that map holds no trims.
            map->SetEpFlag(true);
        }
    }
}

// The last stage of each import that makes a project. It either commits the project and returns
// true, or abandons it and returns false, so callers must not abandon it again.
bool CModelImporter::Finish(CHSEAProject* project, bool trimsImported)
{
    CASEAModelData* analytical = project->GetASEAData();
    if (!analytical)
        return Abandon(project) != nullptr;
    // The options are set before Recalculate so that the first results already rest on them. An
    // option added to the template has to be copied here too, or the new project keeps its own
    // value.
    if (CZoTrimDatabase* db = analytical->GetTrimDatabase()) {
        const CZoTrimDatabase& t = *m_template;
        db->SetMaxFieldAngle(t.GetMaxFieldAngle());
        db->SetFieldAngleRes(t.GetFieldAngleRes());
        db->SetTrimCalcMethod(t.GetTrimCalcMethod());
        db->DoILUnpeak(t.DoILUnpeak());
        db->DoTDist(t.DoTDist());
        db->EnableModifiedStiffness(t.IsModifiedStiffnessEnabled());
        db->SetInitCavityIDlf(t.GetInitCavityIDlf());
        db->SetCalcFactor(t.GetCalcFactor());
        db->SetGapLossFactor(t.GetGapLossFactor());
    }
    if (!Step(EStep::Recalculate) || !analytical->Recalculate(true))
        return Abandon(project) != nullptr;
    // Nothing fails from here on.
    if (trimsImported)
        if (CHSEAOptions* options = m_target.GetOptions())
            options->SetSymmetricCopy(0);
    m_target.Commit(project);
    return true;
}

// Import without the file dialog on screen: the paths are put into the dialog object and OnOK is
// called directly. The first project of an empty document becomes the base model. The flags skip
// the cavity volumes, keep the remembered answers and take a base model's bands from the model
// file.
CHSEAProject* CModelImporter::NewProject1(const QString& bexProject, const QString& quillProject,
                                          const QString& clfMagXml)
{
    PrepareImport(m_target.GetModelProjectCount() == 0);
    CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexProject);
    dialog.m_projectPath = bexProject;
    dialog.m_secondPath = quillProject;
    dialog.m_dataPath = clfMagXml;
    if (!dialog.OnOK())
        return nullptr;
    return ImportBexProject(dialog, false, false, true);
}

// Gives the number of progress steps for importing these files, or 0 when they cannot be read or
// do not fit the base model. For example, 40 scan steps and 25 update steps give 65. A base
// project with analytical data must exist.
int CModelImporter::NewProject1Rng(const QString& bexProject, const QString& quillProject, const QString& clfMagXml)
{
    PrepareImport(false);
    CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexProject);
    dialog.m_projectPath = bexProject;
    dialog.m_secondPath = quillProject;
    dialog.m_dataPath = clfMagXml;
    if (!dialog.OnOK())
        return 0;
    CHSEAProject* base = m_target.GetModelProject(0);
    CASEAModelData* baseData = base ? base->GetASEAData() : nullptr;
    if (!baseData)
        return 0;
    // The model is read into a project of its own, so that counting leaves the document alone.
    CHSEAProject scratch(QStringLiteral("Count"));
    CASEAModelData* data = scratch.ImportASEAData(dialog.GetModelFile(), baseData, false, 0, 0, 0);
    // The counts must agree with the base model: 30 bands against 31, say, gives 0.
    if (!data || data->GetFreqCount() != baseData->GetFreqCount()
        || data->GetSubsystemCount() != baseData->GetSubsystemCount())
        return 0;
    int quillSteps = 0;
    // Without a post-processor project quillSteps stays 0, which is valid here; 0 means failure
    // only when it comes from the counter.
    if (dialog.HasQuillProject()) {
        CQuill2Importer counter;
        quillSteps = counter.CountScanSteps(dialog.GetQuillApplication());
        if (quillSteps == 0)
            return 0; // the post-processor failed, and said why
    }
    return quillSteps + data->GetUpdateStepCount();
}

// --- the SEA modeller and VA One ----------------------------------------------------------------

CHSEAProject* CModelImporter::ImportCorvelProject(CDlgImportProjectFile& dialog, bool cavityVolumes,
                                                  bool resetAnswers, int experimentalOption)
{
    CTempFilesScope temp(dialog);
    const QString file = dialog.GetModelFile();
    if (file.isEmpty())
        return nullptr;

    // A base model takes its analytical data from the ".dat" text beside the model file and
    // its bands from the model file.
    CHSEAProject* project = CreateFromProjectFile(dialog, file, 1, 0);
    if (!project)
        return nullptr;
    if (!ImportQuillProject(dialog, project, resetAnswers))
        return Abandon(project);

    // Only a new document takes the sibling's hybrid model: a further model's hybrid data are
    // built from the base model's.
    if (m_newDocument && !dialog.GetHSEATextFile().isEmpty()) {
        if (!Step(EStep::HybridText) || !m_target.ImportModelDataFile(project, dialog.GetHSEATextFile()))
            return Abandon(project);
    }
    // An empty path means the sibling exported no measured data, and the step is skipped.
    // experimentalOption is the user's choice when called from Run, and 0 from NewProject2.
    if (!dialog.GetExpDataFile().isEmpty()) {
        if (!Step(EStep::ExperimentalData)
            || !project->ImportExperimentalSEAData(dialog.GetExpDataFile(), false, experimentalOption))
            return Abandon(project);
    }
    if (m_newDocument && cavityVolumes && !EditCavityVolumes())
        return Abandon(project);
    if (!ImportClfMagnification(dialog, project))
        return Abandon(project);
    return Finish(project, dialog.HasQuillProject()) ? project : nullptr;
}

// The trims come from a VA One model here, not from the post-processor. That file is optional:
// without it the project keeps the trims it was created with, and Finish leaves the symmetric-copy
// option alone.
CHSEAProject* CModelImporter::ImportBexVaOne(CDlgImportProjectFile& dialog, bool cavityVolumes, bool trimDialog,
                                             bool frequenciesFromModel)
{
    CTempFilesScope temp(dialog);
    const QString file = dialog.GetModelFile();
    const QString vaOne = dialog.GetVaOneXmlPath();
    if (file.isEmpty())
        return nullptr;

    CHSEAProject* project = CreateFromProjectFile(dialog, file, 0, frequenciesFromModel ? 1 : 0);
    if (!project)
        return nullptr;

    if (!vaOne.isEmpty()) {
        CVAOneXmlImporter importer;
        if (!Step(EStep::VaOneTrims) || !importer.ImportFromXml(vaOne, project->GetASEAData(), m_newDocument, true))
            return Abandon(project); // the importer said why
    }
    // Comes after the VA One import, so the user sees and changes the imported trims, and before
    // Finish, so the changes enter the recalculation.
    if (trimDialog) {
        if (!Step(EStep::TrimDialog))
            return Abandon(project);
        // The dialog takes an index, and the new project is expected to be the last one: with 3
        // projects it is index 2. Leaving the dialog gives up the whole import.
        if (!m_ui.RunTrimModifyDialog(m_target.GetModelProjectCount() - 1)) {
            m_cancelled = true;
            return Abandon(project);
        }
    }
    if (m_newDocument && cavityVolumes && !EditCavityVolumes())
        return Abandon(project);
    // The data-file field is not read in this mode.
    return Finish(project, !vaOne.isEmpty()) ? project : nullptr;
}

// Counterpart of NewProject1 for the SEA modeller. Unlike Run, it also accepts a document that
// already has a base model; the project is then added as a further one, and the hybrid text is not
// read.
CHSEAProject* CModelImporter::NewProject2(const QString& corvelProject, int index, const QString& quillProject,
                                          const QString& clfMagXml)
{
    PrepareImport(m_target.GetModelProjectCount() == 0);
    CDlgImportProjectFile dialog(CDlgImportProjectFile::kCorvelProject);
    dialog.m_projectPath = corvelProject;
    dialog.m_secondPath = quillProject;
    dialog.m_dataPath = clfMagXml;
    dialog.m_hseaModelIndex = index;
    dialog.m_runModelDialog = [this](CDlgImportHSEAModel& d) { return m_ui.RunHSEAModelDialog(d); };
    if (!dialog.OnOK())
        return nullptr;
    return ImportCorvelProject(dialog, false, false, 0);
}

// Skips the cavity volumes but still opens the trim dialog, so this call needs a user, and can end
// with m_cancelled set.
CHSEAProject* CModelImporter::NewProject4(const QString& bexProject, const QString& vaOneXml, const QString& dataPath)
{
    PrepareImport(m_target.GetModelProjectCount() == 0);
    CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexVaOne);
    dialog.m_projectPath = bexProject;
    dialog.m_secondPath = vaOneXml;
    dialog.m_dataPath = dataPath;
    if (!dialog.OnOK())
        return nullptr;
    return ImportBexVaOne(dialog, false, true, true);
}

// Reads a hybrid-model text into the existing base project. The history is attached only after the
// text was read, so a failed import leaves no entry; it is dropped when the base project keeps no
// history.
bool CModelImporter::ImportHybridText(const QString& text, std::unique_ptr<CProjectHistory> history)
{
    CHSEAProject* base = m_target.GetModelProject(0);
    if (!base || text.isEmpty() || !QFileInfo(text).isFile())
        return false;
    if (!m_target.ImportModelDataFile(base, text))
        return false;
    if (history)
        if (CProjectHistory* own = base->GetProjectHistory())
            own->AddChild(history.release());
    return true;
}

// Asks for the source: a text is read directly, while a project of the SEA modeller first has to
// export one through the model dialog. An empty path counts as cancelling.
bool CModelImporter::ImportHSEAModel()
{
    m_cancelled = false;
    if (!m_target.GetModelProject(0))
        return false;
    bool corvelProject = false;
    const QString path = m_ui.AskHybridModelSource(corvelProject);
    if (path.isEmpty()) {
        m_cancelled = true;
        return false;
    }
    if (!corvelProject)
        return ImportHybridText(path, nullptr);
    CDlgImportHSEAModel dialog;
    dialog.m_projectPath = path;
    if (!m_ui.RunHSEAModelDialog(dialog)) {
        m_cancelled = true;
        return false;
    }
    dialog.CloseSibling();
    return ImportHybridText(dialog.GetHSEATextFileName(), dialog.TakeHistory());
}

// An index of 0 or more opens the project and exports that model without a dialog; a negative one
// lets the user choose the model.
bool CModelImporter::ImportHSEAModelByIndex(const QString& corvelProject, int index)
{
    m_cancelled = false;
    if (!m_target.GetModelProject(0))
        return false;
    CDlgImportHSEAModel dialog;
    dialog.m_projectPath = corvelProject;
    bool exported = false;
    if (index >= 0)
        exported = dialog.OpenProject() && dialog.ExportModel(index);
    else
        exported = m_ui.RunHSEAModelDialog(dialog);
    // Closed before the result is looked at, so the sibling does not stay open after a failed
    // export.
    dialog.CloseSibling();
    if (!exported) {
        // A message appears only when the dialog recorded an error; otherwise the call returns
        // false silently.
        if (!dialog.GetLastError().isEmpty())
            RevoContext().UserInteraction().ShowMessage(ImportText(ImportStr::MsgCorvelFailed, {dialog.GetLastError()}),
                                                        UI::kOk | UI::kIconWarning);
        return false;
    }
    return ImportHybridText(dialog.GetHSEATextFileName(), dialog.TakeHistory());
}
