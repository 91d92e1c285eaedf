// The dialogs of the new-model import, as the import sees them: the choice of source, the sheet of
// model files and the project-file dialog. The program answers with its windows; tests and the
// automation server answer without (the defaults: cancelled).
#pragma once

#include <QString>
#include <QStringList>

class CDlgImportHSEAModel;
class CDlgImportProjectFile;
class CZoTrimDatabase;

/// What the new-model dialog returns.
struct CNewModelChoice {
    int choice = -1;             ///< CModelImporter::EChoice
    int experimentalOption = -1; ///< the SEA modeller's experimental-data option
};

/// What the model-file sheet returns.
struct CModelFilesChoice {
    QString modelFile;
    bool baseModelTrims = true;   ///< a further model takes the base model's trims
    bool readText = false;        ///< a base model reads its analytical model text
    QStringList quillWorkbooks;   ///< post-processor output workbooks, in list order
    QStringList experimentalTexts; ///< experimental SEA data texts, in list order
};

class IModelImporterUi {
public:
    virtual ~IModelImporterUi() = default;
    /// The new-model dialog; false on Cancel. Its trim calculation options edit `templateDb`, whose
    /// options the new model takes.
    virtual bool AskNewModelKind(bool /*newDocument*/, CZoTrimDatabase& /*templateDb*/, CNewModelChoice& /*choice*/)
    {
        return false;
    }
    /// The model-file sheet; false on Cancel.
    virtual bool AskModelFiles(bool /*newDocument*/, CModelFilesChoice& /*files*/) { return false; }
    /// The project-file dialog, modal; true when it closed with OK (its checks passed).
    virtual bool RunProjectFileDialog(CDlgImportProjectFile& /*dialog*/) { return false; }
    /// The compatibility check of the SEA modelling sibling; false when it is missing or older.
    virtual bool CheckCorvelVersion() { return false; }
    /// The SEA modeller's model dialog on a dialog whose project path is set: opens the project,
    /// lists its hybrid models and exports the chosen one; false on Cancel.
    virtual bool RunHSEAModelDialog(CDlgImportHSEAModel& /*dialog*/) { return false; }
    /// The hybrid-model import's file dialog: a SEA-modeller project (`corvelProject` set) or a
    /// hybrid model text; empty on Cancel.
    virtual QString AskHybridModelSource(bool& /*corvelProject*/) { return QString(); }
    /// The trim modification dialog on model project `index` after a VA One import; false on
    /// Cancel. Without a window there is nobody to ask: the trims stay as imported.
    virtual bool RunTrimModifyDialog(int /*index*/) { return true; }
};
