// What the new-model import needs of the open document: its model projects, making the base model
// or a further model project from a model file, taking a new model project away again, and the
// bookkeeping once an import succeeded. The document implements it (CRevoDocImportTarget); tests
// implement it over a plain project list. An import is all or nothing: Begin remembers the
// document's state and DiscardModelProject returns to it.
#pragma once

#include <QString>

class CHSEAOptions;
class CHSEAProject;

class IModelImportTarget {
public:
    virtual ~IModelImportTarget() = default;

    virtual int GetModelProjectCount() const = 0;
    virtual CHSEAProject* GetModelProject(int index) const = 0;
    /// The hybrid-SEA options of the document's project.
    virtual CHSEAOptions* GetOptions() const = 0;

    /// Remembers the state an import must leave the document in when it fails.
    virtual void Begin() = 0;
    /// The base model read from a model file with the reader's three options (the analytical
    /// text, keep, the model file's bands); null (nothing changed) on failure.
    virtual CHSEAProject* CreateBaseModelProject(const QString& path, int readText, int keep, int modelBands) = 0;
    /// A further model project read from a model file; null (nothing changed) on failure.
    virtual CHSEAProject* AddModelProject(const QString& path, bool copyTrims) = 0;
    /// Takes a model project made by this import away and returns to the state of Begin.
    virtual void DiscardModelProject(CHSEAProject* project) = 0;
    /// Imports a hybrid model text (or data workbook) under the model project; false (nothing
    /// kept, the reason shown) on failure.
    virtual bool ImportModelDataFile(CHSEAProject* project, const QString& path) = 0;

    /// The cavity-volume dialog of the document.
    virtual void EditCavityVolumes() = 0;
    /// The project window shows the model project; the document is marked modified; an open
    /// 3D model window shows the new model.
    virtual void Commit(CHSEAProject* project) = 0;
};
