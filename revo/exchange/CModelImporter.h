// The new-model import: a model project of the open document made from an outside source, a model
// file chosen directly or the model a Bex project exports, completed by experimental SEA data and
// CLF magnifications. An empty document gets the base model; otherwise a further model project is
// added against the base model, taking the base model's trim calculation options and the Ep
// spectra of its trim sets of the same names. The import is all or nothing: a step that fails after
// the model project was made takes it away again, the document stays as it was, and the sibling's
// exported files (in a private temporary folder) are deleted whatever happens.
#pragma once

#include <QString>

#include <memory>

class CDlgImportProjectFile;
class CHSEAProject;
class CProjectHistory;
class CZoTrimDatabase;
class IModelImportTarget;
class IModelImporterUi;

class CModelImporter {
public:
    /// The sources of the new-model dialog, in radio order.
    enum EChoice { kBexProject = 0, kCorvelProject = 1, kModelFiles = 2, kBexVaOne = 3 };
    /// The steps of an import after its source was read; each can fail.
    enum class EStep {
        CreateModel,      ///< the model project made from the model file
        ProjectHistory,   ///< the sibling project's history added
        EpSpectra,        ///< Ep spectra copied by trim-set name
        QuillWorkbooks,   ///< post-processor output workbooks imported
        QuillProject,     ///< the trims of the open post-processor project imported
        ExperimentalData, ///< experimental SEA data texts imported
        CavityVolumes,    ///< the cavity-volume dialog (new document)
        ClfMagnification, ///< the CLF-magnification XML imported
        Recalculate,      ///< the analytical data recalculated
        HybridText,       ///< the SEA modeller's hybrid model text imported (new document)
        VaOneTrims,       ///< the VA One model's treatments made trims
        TrimDialog,       ///< the trim modification dialog after a VA One import
    };

    CModelImporter(IModelImportTarget& target, IModelImporterUi& ui);
    virtual ~CModelImporter();
    CModelImporter(const CModelImporter&) = delete;
    CModelImporter& operator=(const CModelImporter&) = delete;

    /// The interactive import of File New (new document) and of the add-model command; true when
    /// a model project was made.
    bool Run(bool newDocument);
    /// True when the last import ended because the user cancelled one of its dialogs (nothing
    /// failed: there is nothing to report).
    bool WasCancelled() const { return m_cancelled; }
    /// The model-file sheet and the import it describes.
    bool ImportModelFiles();
    /// The import from a Bex project whose dialog exported the model; the new model project or
    /// null. `frequenciesFromModel` takes the bands of a base model from the model file.
    CHSEAProject* ImportBexProject(CDlgImportProjectFile& dialog, bool cavityVolumes, bool resetAnswers,
                                   bool frequenciesFromModel);
    /// The import from a project of the SEA modelling sibling whose dialog exported it: the model
    /// with its analytical text, the hybrid model (new document only) and the measured data read
    /// with `experimentalOption`; the new model project or null.
    CHSEAProject* ImportCorvelProject(CDlgImportProjectFile& dialog, bool cavityVolumes, bool resetAnswers,
                                      int experimentalOption);
    /// The import from a Bex project whose trims come from a VA One XML model; the new model
    /// project or null. `trimDialog` shows the trim modification dialog afterwards.
    CHSEAProject* ImportBexVaOne(CDlgImportProjectFile& dialog, bool cavityVolumes, bool trimDialog,
                                 bool frequenciesFromModel);
    /// The document's hybrid-model import into the base model: a project of the SEA modelling
    /// sibling (its model dialog picks the hybrid model) or a hybrid model text.
    bool ImportHSEAModel();
    /// The same from a SEA-modeller project without a window for `index` of 0 or more; -1 shows
    /// the model dialog.
    bool ImportHSEAModelByIndex(const QString& corvelProject, int index);

    // --- automation entries (no window) -----------------------------------------------------------
    /// The base model (empty document) or a further model from a Bex project; null on failure.
    CHSEAProject* NewProject1(const QString& bexProject, const QString& quillProject, const QString& clfMagXml);
    /// The number of progress steps NewProject1 with these arguments would take; 0 when no model
    /// project could be made. The document is not changed: the count comes from a model project
    /// read apart from it.
    int NewProject1Rng(const QString& bexProject, const QString& quillProject, const QString& clfMagXml);
    /// The base model (empty document) or a further model from a SEA-modeller project and its
    /// hybrid model `index`; null on failure.
    CHSEAProject* NewProject2(const QString& corvelProject, int index, const QString& quillProject,
                              const QString& clfMagXml);
    /// The same from a Bex project with the trims of a VA One XML model; null on failure.
    CHSEAProject* NewProject4(const QString& bexProject, const QString& vaOneXml, const QString& dataPath);

    /// Sets the new-document flag and takes the template trim database: the defaults for a new
    /// document, a duplicate of the base model's otherwise. Every entry above does this first.
    void PrepareImport(bool newDocument);
    bool IsNewDocument() const { return m_newDocument; }
    CZoTrimDatabase& GetTemplateTrimDatabase() { return *m_template; }
    /// The steps of the last import that ran, for reports and tests.
    int GetStepsRun() const { return m_stepsRun; }

protected:
    /// Called before each step; false fails the step. Unit tests make imports fail here.
    virtual bool BeforeStep(EStep step);

private:
    bool Step(EStep step);
    /// Takes the new model project away again; null.
    CHSEAProject* Abandon(CHSEAProject* project);
    /// The trims of the dialog's open post-processor project (all worksheets) into the new
    /// model project; true when there is none to read.
    bool ImportQuillProject(const CDlgImportProjectFile& dialog, CHSEAProject* project, bool resetAnswers);
    void CopyEpSpectra(CHSEAProject* project);
    /// Runs a project file dialog; false (and cancelled) when the user closes it.
    bool RunProjectFileDialog(CDlgImportProjectFile& dialog);
    /// The steps every project file import begins with: the model project, the sibling's history and
    /// the Ep spectra. Null when one fails (the project is taken away again).
    CHSEAProject* CreateFromProjectFile(CDlgImportProjectFile& dialog, const QString& file, int readText,
                                        int modelBands);
    bool EditCavityVolumes();
    /// Reads the dialog's CLF magnification file, where it names one.
    bool ImportClfMagnification(const CDlgImportProjectFile& dialog, CHSEAProject* project);
    /// Imports the hybrid model text into the base model and hands it the copied history.
    bool ImportHybridText(const QString& text, std::unique_ptr<CProjectHistory> history);
    bool Finish(CHSEAProject* project, bool trimsImported);

    IModelImportTarget& m_target;
    IModelImporterUi& m_ui;
    bool m_newDocument = false;
    std::unique_ptr<CZoTrimDatabase> m_template;
    int m_stepsRun = 0;
    bool m_cancelled = false;
};
