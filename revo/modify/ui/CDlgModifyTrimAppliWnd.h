// The trim application table: every shell of the trim dialog's working database with the cavity
// (and face name) of each face, red where the face carries trims. A click on a face moves the
// trim dialog to that cavity and shell; the swap button exchanges the trims of the current row's
// two faces; the system menu exports the trim information. One instance at most, a child of the
// trim dialog.
#pragma once

#include "modify/CDlgModifyTrimAppli.h"

#include <QDialog>

class CDlgModifyTrimWnd;
class QPushButton;
class QTableWidget;

class CDlgModifyTrimAppliWnd : public QDialog {
    Q_OBJECT
public:
    CDlgModifyTrimAppliWnd(CZoTrimDatabase* working, CDlgModifyTrimWnd* parent);
    ~CDlgModifyTrimAppliWnd() override;

    CDlgModifyTrimAppli& Logic() { return m_logic; }
    QTableWidget* GetGrid() const { return m_grid; }
    QPushButton* GetSwapButton() const { return m_swap; }

    void RefillTable();
    /// A click on a cell.
    void OnCellClicked(int row, int column);
    /// The swap button on the grid's current row.
    void OnSwap();
    /// "Export trim info...": asks for the file and writes it; false when cancelled or failed.
    bool ExportTrimInfo(const QString& path = QString());

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CDlgModifyTrimAppli m_logic;
    CDlgModifyTrimWnd* m_trimDialog;
    QTableWidget* m_grid;
    QPushButton* m_swap;
};

CDlgModifyTrimAppliWnd* OpenModifyTrimAppliDialog(CZoTrimDatabase* working, CDlgModifyTrimWnd* parent);
CDlgModifyTrimAppliWnd* GetModifyTrimAppliDialog();
void CloseModifyTrimAppliDialog();
