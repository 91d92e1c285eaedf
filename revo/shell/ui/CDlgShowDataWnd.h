// The window of the "show data" choice of a result (template 5109): how the vibration level of
// a plate or the SPL of a cavity is shown, alone or compared with another result. The choice
// itself is CDlgShowData's; this dialog shows its list and radio buttons.
#pragma once

#include "shell/CDlgShowData.h"

#include "element/CMElementGuard.h"

#include <QDialog>

class CHSEAResultData;
class CMElement;
class CRevoProject;
class QButtonGroup;
class QListWidget;

class CDlgShowDataWnd : public QDialog {
    Q_OBJECT
public:
    CDlgShowDataWnd(CRevoProject* project, int kind, CHSEAResultData* result, const QString& subsystem,
                    QWidget* parent = nullptr);
    ~CDlgShowDataWnd() override;

    /// The function made on OK (kept in the result); null before.
    CMElement* GetResultFunction() const { return m_logic.ResultFunction(); }

    QListWidget* GetList() const { return m_list; }
    QButtonGroup* GetChoice() const { return m_choice; }
    /// Radio 4306: the shown result's own name is selected in the list.
    void SelectOwnName();
    /// Stays open for no choice or a compared result that no longer exists; cancels when the
    /// shown result has been deleted meanwhile.
    void accept() override;

private:
    CDlgShowData m_logic;
    bool m_resultGone = false;
    int m_watchId = 0;
    CMElementGuard m_resultGuard; ///< the result; null once it is destroyed, announced or not
    void ResultGone();
    QListWidget* m_list;
    QButtonGroup* m_choice;
};
