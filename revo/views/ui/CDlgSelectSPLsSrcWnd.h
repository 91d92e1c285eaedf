// The window of the cavity input-contribution viewer's source list (template 5087): a
// three-state check list, the third-state box, the all box and the clear-selection command.
// The states and the viewer's messages are CDlgSelectSPLsSrc's; one window at a time.
#pragma once

#include "shell/CDlgSelectSPLsSrc.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QListWidgetItem;

class CDlgSelectSPLsSrcWnd : public QDialog {
    Q_OBJECT
public:
    /// The open list's logic (owned by its process-wide slot).
    CDlgSelectSPLsSrc& GetLogic() const { return *m_logic; }

    /// Keeps the table (owned by the caller) and refills the list.
    void SetSubsystemTable(const CZoSubsystemTable* table);
    /// Shows the logic's states again.
    void Refresh();

    QListWidget* GetList() const { return m_list; }
    QCheckBox* GetThirdStateBox() const { return m_third; }
    QCheckBox* GetAllBox() const { return m_all; }
    /// Command 1029.
    void OnClearSelection();

    friend CDlgSelectSPLsSrcWnd* OpenSelectSPLsSrcWindow(QWidget*, CDlgSelectSPLsSrc::Notify);
    friend void CloseSelectSPLsSrcWindow();

protected:
    /// The close box only hides the window.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    CDlgSelectSPLsSrcWnd(CDlgSelectSPLsSrc* logic, QWidget* parent);
    ~CDlgSelectSPLsSrcWnd() override;
    void OnItemChanged(QListWidgetItem* item);
    void OnRowChanged(int row);

    CDlgSelectSPLsSrc* m_logic;
    QListWidget* m_list;
    QCheckBox* m_third;
    QCheckBox* m_all;
    bool m_syncing = false;
};

/// Opens the one source list with `notifyWindow` as parent; null while one is open.
CDlgSelectSPLsSrcWnd* OpenSelectSPLsSrcWindow(QWidget* notifyWindow, CDlgSelectSPLsSrc::Notify notify);
/// The open list, null when none.
CDlgSelectSPLsSrcWnd* GetSelectSPLsSrcWindow();
/// Destroys the open list; nothing when none is open.
void CloseSelectSPLsSrcWindow();
