// The user-defined ETL window: for one SYSTEM at a time, the level-2 items of a replacement of
// two models side by side, each as a row of a table (current, new, difference) and a graph.
// Editable, the user types differences or drags the new points; read-only it compares a
// replaced model with the values its replacement used. One window per kind.
#pragma once

#include "etl/CUserEtlDoc.h"

#include <QWidget>

#include <vector>

class CGraphChart;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;

class CUserEtlWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 480;

    CUserEtlWindow(int kind, bool editable, QWidget* parent = nullptr);

    CUserEtlDoc& GetDocument() { return m_doc; }
    /// Binds the two models and refills everything (the update hint).
    void Rebind(int firstModel, int secondModel);
    void Refresh();
    /// Shows the rows of the ticked items; none ticked changes nothing.
    void LayoutRows();

    QComboBox* GetSystemCombo() const { return m_systems; }
    QTableWidget* GetTable(int row) const { return m_rows[size_t(row)].table; }
    CGraphChart* GetChart(int row) const { return m_rows[size_t(row)].chart; }
    QWidget* GetRow(int row) const { return m_rows[size_t(row)].widget; }
    int GetRowCount() const { return int(m_rows.size()); }
    /// Acoustic: the two radios and "Both"; structural: the four check boxes.
    QList<QAbstractButton*> GetItemButtons() const;
    QCheckBox* GetBothBox() const { return m_both; }
    QPushButton* GetOkButton() const { return m_ok; }

private:
    struct Row {
        QWidget* widget = nullptr;
        QTableWidget* table = nullptr;
        CGraphChart* chart = nullptr;
        bool laidOut = false;
    };
    void FillSystems();
    void FillRow(int row);
    void OnCellChanged(int row, int r, int c);
    void Paste(int row);
    void Copy(int row);

    CUserEtlDoc m_doc;
    std::vector<Row> m_rows;
    QSplitter* m_splitter = nullptr;
    QComboBox* m_systems = nullptr;
    QPushButton* m_ok = nullptr;
    QList<QAbstractButton*> m_itemButtons;
    QCheckBox* m_both = nullptr;
    bool m_filling = false;
};

/// Opens the window of the kind for the two models (or rebinds the open one; its title and
/// mode stay those of its first opening).
CUserEtlWindow* OpenUserEtls(QWidget* parent, int firstModel, int secondModel, int kind, bool editable);
/// The open window of the kind, null when none.
CUserEtlWindow* GetUserEtlWindow(int kind);
/// Closes the window of the kind.
void CloseUserEtlWindows(int kind);
