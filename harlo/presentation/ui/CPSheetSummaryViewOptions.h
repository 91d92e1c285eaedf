// "View Options of Summary Controller": the modal sheet of the project settings the summary
// reads, on two pages. "General": the reference model, how the SYSTEM rows are sorted (with the
// compare model), left-right averaging and the error limit that colours low cells. "Graph": the
// manual scale, the horizontal axis and the error bars. OK stores the settings of the pages
// that were shown; Cancel stores nothing.
#pragma once

#include <QDialog>
#include <QWidget>

class CHarloProject;
class CSummaryDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class CPPageGeneralView : public QWidget {
    Q_OBJECT
public:
    CPPageGeneralView(CSummaryDoc& doc, QWidget* parent = nullptr);

    QComboBox* ReferenceCombo() const { return m_reference; }   ///< 1342
    QComboBox* CompareCombo() const { return m_compare; }       ///< 1341
    /// Sort radios 1361, 1362, 1363 by sort mode.
    QRadioButton* SortRadio(int mode) const { return m_sort[mode < 0 || mode > 2 ? 0 : mode]; }
    QCheckBox* Averaging() const { return m_averaging; }        ///< 1352
    QLineEdit* ErrorLimit() const { return m_errorLimit; }      ///< 1311
    int GetSortMode() const;

    void FillReferenceCombo();
    void FillCompareCombo();
    /// False, with the reason, when a value cannot be stored.
    bool Validate(QString& reason) const;
    /// Stores the page's settings in the project.
    void Apply();

private:
    void OnReferenceChosen();
    void OnCompareChosen();

    CSummaryDoc& m_doc;
    CHarloProject* m_pProject;
    QComboBox* m_reference;
    QComboBox* m_compare;
    QRadioButton* m_sort[3];
    QCheckBox* m_averaging;
    QLineEdit* m_errorLimit;
    int m_nCompareModel = 0;
    int m_nReferenceModel = 0;
};

class CPPageGraphView : public QWidget {
    Q_OBJECT
public:
    CPPageGraphView(CSummaryDoc& doc, QWidget* parent = nullptr);

    QCheckBox* Manual() const { return m_manual; }        ///< 1351
    QLineEdit* Minimum() const { return m_min; }          ///< 1312
    QLineEdit* Maximum() const { return m_max; }          ///< 1313
    QRadioButton* AxisRadio(int axis) const { return m_axis[axis == 1 ? 1 : 0]; } ///< 1361, 1362
    QCheckBox* ErrorBars() const { return m_errorBars; }  ///< 1352

    /// Edits only while "Manual" is ticked; the error bars only with the SYSTEM axis.
    void EnableControls();
    bool Validate(QString& reason) const;
    void Apply();

private:
    CHarloProject* m_pProject;
    QCheckBox* m_manual;
    QLineEdit* m_min;
    QLineEdit* m_max;
    QRadioButton* m_axis[2];
    QCheckBox* m_errorBars;
};

class CPSheetSummaryViewOptions : public QDialog {
    Q_OBJECT
public:
    CPSheetSummaryViewOptions(CSummaryDoc& doc, QWidget* parent = nullptr);

    CPPageGeneralView* General() const { return m_general; }
    CPPageGraphView* Graph() const { return m_graph; }
    QTabWidget* Tabs() const { return m_tabs; }
    /// OK: the shown pages store their settings (a value that is not a number keeps the sheet open).
    void accept() override;

private:
    QTabWidget* m_tabs;
    CPPageGeneralView* m_general;
    CPPageGraphView* m_graph;
    bool m_bGraphShown = false;
};
