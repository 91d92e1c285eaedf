// The open document as the new-model import sees it: model projects made from model files through
// the project's own readers, and taken away again, with the running model number, the symmetric-
// copy option and the modified flag as they were, when the import fails after making one. A
// successful import is shown in the project window and marks the document modified.
#pragma once

#include "exchange/IModelImportTarget.h"

class CRevoDoc;

class CRevoDocImportTarget : public IModelImportTarget {
public:
    explicit CRevoDocImportTarget(CRevoDoc& doc);

    int GetModelProjectCount() const override;
    CHSEAProject* GetModelProject(int index) const override;
    CHSEAOptions* GetOptions() const override;
    void Begin() override;
    CHSEAProject* CreateBaseModelProject(const QString& path, int readText, int keep, int modelBands) override;
    CHSEAProject* AddModelProject(const QString& path, bool copyTrims) override;
    void DiscardModelProject(CHSEAProject* project) override;
    bool ImportModelDataFile(CHSEAProject* project, const QString& path) override;
    void EditCavityVolumes() override;
    void Commit(CHSEAProject* project) override;

private:
    CRevoDoc& m_doc;
    int m_nextModelNumber = 0;
    int m_symmetricCopy = 0;
    bool m_modified = false;
};
