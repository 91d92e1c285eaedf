// The open document as the trim optimisation sees it: model-project copies and removals, the
// hybrid build of a modified model, the program's settings and the document's file.
#pragma once

#include "modify/CTrimOpt.h"

class CRevoDoc;

class CTrimOptDocument : public ITrimOptDocument {
public:
    explicit CTrimOptDocument(CRevoDoc& doc) : m_doc(doc) {}

    CHSEAProject* CopyModelProject(int index, const QString& name) override;
    bool RemoveModelProject(CHSEAProject* project) override;
    CHSEAModelData* BuildHybridModel(CHSEAProject* project) override;
    bool GetSetting(int id, QString& value) const override;
    QString GetDocumentPath() const override;
    void SetModifiedFlag() override;

private:
    CRevoDoc& m_doc;
};
