/*
 * Adapts the summary document to the interface the workbook output reads, and installs the
 * functions behind two summary commands. For the level tables, a hook wraps the document in a
 * short-lived source, runs the export and turns its outcome into an end code. For the model
 * investigation, one function supplies residuals and another writes and saves the sheets.
 */
#include "presentation/CSummaryOutputSource.h"

#include "presentation/CDesignSheetTableSource.h"
#include "presentation/CSummaryDoc.h"
#include "presentation/SummaryOutputHooks.h"

#include "automation/CModelInvestigation.h"
#include "automation/COutput.h"
#include "core/CHarloModelData.h"
#include "etl/CEtlCalc.h"
#include "core/IHarloUserInteraction.h"

int CSummaryOutputSource::GetKind() const { return m_doc.GetKind(); }

QStringList CSummaryOutputSource::UpdateEtlMatrix()
{
    // The matrix is updated first, so the row count and subsystem names below are read from the
    // updated document.
    m_doc.UpdateEtlMatrix();
    QStringList rows;
    for (int r = 0; r < m_doc.GetRowCount(); ++r)
        rows << m_doc.GetRowSubsystem(r);
    return rows;
}

int CSummaryOutputSource::GetOutputFlag(int row) const
{
    const CZoArray<int>& flags = m_doc.GetOutputRows();
    // A row outside the flag array gives 0, so the caller need not know its size.
    return row >= 0 && row < flags.GetSize() ? flags[row] : 0;
}

void RegisterSummaryWorkbookOutputs()
{
    // "Output to Excel" pastes the design sheets' tables.
    static CDesignSheetTableSource sheets;
    // The table source is registered by address, so it must outlive this function; hence the
    // static.
    SetDesignSheetTable(&sheets);
    SummaryOutputHooks().exportLevelTables = [](CSummaryDoc& doc) {
        CSummaryOutputSource source(doc);
        try {
            COutput output;
            if (output.ExportLevelTables(source))
                return ESummaryOutputEnd::Written;
            // The stop reason is consulted only after the export has returned false; reasons
            // without a case of their own end as Failed.
            switch (output.GetStop()) {
            case COutput::Stop::FileNotChosen:
                return ESummaryOutputEnd::NoFileChosen;
            case COutput::Stop::Cancelled:
                return ESummaryOutputEnd::Cancelled;
            default:
                return ESummaryOutputEnd::Failed;
            }
        } catch (const std::exception& e) {
            // A sheet name the file refuses, a file that cannot be written: said, then failed.
            HarloUser().ShowMessage(QString::fromUtf8(e.what()));
            return ESummaryOutputEnd::Failed;
        }
    };
    // "Model Investigation": the L4 sheet's combined-effect rows are the ETL calculation's residuals.
    CModelInvestigation::SetResidualMaker([](CZoFunc* func, CHarloModelData* model) {
        // A missing model passes on a null octave manager instead of being dereferenced.
        return CEtlCalc::MakeResidualFunc(CModelInvestigation::kCombinedEffect, func, model,
                                          model ? model->GetOctaveManager() : nullptr);
    });
    SummaryOutputHooks().investigateModels = [](const CZoArray<int>& models, const CZoArray<int>& systems) {
        CModelInvestigation investigation(QList<int>(models.begin(), models.end()),
                                          QList<int>(systems.begin(), systems.end()));
        // All three sheets go into the same investigation object, so saving has to come last.
        investigation.WriteInsulationComponentsL4();
        investigation.WriteInsulationComponentsL3();
        investigation.WritePanelInsulationL3();
        investigation.SaveWorkbookAs(2);
    };
}
