// "Post Processing": the SYSTEMs of a summary to export to a workbook and the frequency ranges the
// export averages over; "Average Frequency[Hz]" adds one range at a time. Both modeless, one at
// a time; closing the first closes the second.
#pragma once

#include "automation/COutput.h"
#include "etl/CPostProcessingSelection.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

class CDlgPostProcessing : public QDialog {
    Q_OBJECT
public:
    /// What "Output to Excel" says while the SYSTEM ETL workbook cannot be written.
    static inline const QString kNotAvailable = COutput::kSystemEtlsNotAvailable;

    /// `kind`: the summary's kind (1 structural, 2 acoustic), which the SYSTEM workbook formats by.
    CDlgPostProcessing(const QStringList& systems, CZoArray<int>* flags, QWidget* parent = nullptr, int kind = 2);
    ~CDlgPostProcessing() override;

    CPostProcessingSelection& GetSelection() { return m_selection; }
    /// Ticks only that SYSTEM row.
    void CheckOnlySystem(int row);
    void SetModels(const QList<int>& models) { m_selection.SetModels(models); }
    void RefreshChecks();
    void FillRangeList();
    /// "Output to Excel": the checks, then the export with its outcome shown.
    bool OutputToExcel();

    QTableWidget* GetGrid() const { return m_grid; }
    QTableWidget* GetRangeList() const { return m_ranges; }
    QPushButton* GetAddButton() const { return m_add; }
    QPushButton* GetDeleteButton() const { return m_delete; }
    QPushButton* GetOutputButton() const { return m_output; }
    QCheckBox* GetCheckAll() const { return m_checkAll; }

private:
    CPostProcessingSelection m_selection;
    CZoArray<int>* m_flags; // the summary's output flags, held as the selection holds them
    int m_nKind;
    QTableWidget* m_grid = nullptr;
    QTableWidget* m_ranges = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_output = nullptr;
    QCheckBox* m_checkAll = nullptr;
    bool m_filling = false;
};

class CDlgSelAveFreq : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSelAveFreq(CDlgPostProcessing* parent);

    QComboBox* GetStartBox() const { return m_start; }
    QComboBox* GetEndBox() const { return m_end; }
    /// "Add": the chosen range, in either order; a repeat gives its message.
    void AddRange();

private:
    CDlgPostProcessing* m_parent;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
};

/// The open post-processing dialog, or a new one shown.
CDlgPostProcessing* ShowPostProcessingDialog(const QStringList& systems, CZoArray<int>* flags, QWidget* parent,
                                             int kind = 2);
CDlgPostProcessing* GetPostProcessingDialog();
void ClosePostProcessingDialog();
CDlgSelAveFreq* ShowAveFreqDialog(CDlgPostProcessing* parent);
CDlgSelAveFreq* GetAveFreqDialog();
void CloseAveFreqDialog();
