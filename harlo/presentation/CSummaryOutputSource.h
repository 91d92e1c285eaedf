// The summary document as the workbook output reads it, and the registration that makes the
// summary's "Level to Output" write the level-table workbook.
#pragma once

#include "automation/IOutputSummary.h"

class CSummaryDoc;

class CSummaryOutputSource : public IOutputSummary {
public:
    explicit CSummaryOutputSource(CSummaryDoc& doc) : m_doc(doc) {}
    int GetKind() const override;
    QStringList UpdateEtlMatrix() override;
    int GetOutputFlag(int row) const override;

private:
    CSummaryDoc& m_doc;
};

/// Plugs the workbook outputs that work into the summary's commands and installs the design
/// sheets' tables for the SYSTEM ETL workbook. The model investigation
/// stays unplugged: its L4 sheet needs the part lists of the L6 results, which are not built.
void RegisterSummaryWorkbookOutputs();
