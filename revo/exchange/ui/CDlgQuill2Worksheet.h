// The worksheet dialog of the live post-processor import: the worksheets (parts) of the running
// post-processor's project, checked for import; and the subsystem dialog opened from it, which
// leaves single shells of one worksheet out through the importer's exclusion table.
#pragma once

#include "element/CZoSubsystemTable.h"
#include "framework/CQuillWrapper.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QPushButton;
class QTreeWidget;

class CDlgQuill2Worksheet : public QDialog {
    Q_OBJECT
public:
    explicit CDlgQuill2Worksheet(QWidget* parent = nullptr);

    /// The running post-processor (not started here, never ended here) and its project.
    void SetApplication(const CDispatch& application);
    /// The importer's table of shells left out; without one there is no subsystem button.
    void SetExclusionTable(CZoSubsystemTable* table) { m_excluded = table; }
    /// The checked worksheet indexes in list order (filled by OK).
    void GetSelection(std::vector<int>& selection) const { selection = m_selection; }

    /// Lists the worksheets; the dialog calls it when shown.
    void FillList();
    QTreeWidget* GetList() const { return m_list; }
    QCheckBox* GetAllCheck() const { return m_all; }
    QPushButton* GetSubsystemButton() const { return m_subsystems; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnCheckAll();
    void OnClickList();
    void OnSubsystems();

    CQuillWrapper m_server;
    CZoSubsystemTable* m_excluded = nullptr;
    std::vector<int> m_selection;
    QTreeWidget* m_list;
    QCheckBox* m_all;
    QPushButton* m_subsystems;
    bool m_filled = false;
};

class CDlgQuill2Subsystem : public QDialog {
    Q_OBJECT
public:
    explicit CDlgQuill2Subsystem(QWidget* parent = nullptr);

    void SetApplication(const CDispatch& application);
    void SetExclusionTable(CZoSubsystemTable* table) { m_excluded = table; }
    void SetWorksheet(int index) { m_worksheet = index; }

    /// Lists the worksheet's subsystems, checked unless excluded; the dialog calls it when shown.
    void FillList();
    QTreeWidget* GetList() const { return m_list; }
    QCheckBox* GetAllCheck() const { return m_all; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CQuillWrapper m_server;
    CZoSubsystemTable* m_excluded = nullptr;
    int m_worksheet = -1;
    QTreeWidget* m_list;
    QCheckBox* m_all;
    bool m_filled = false;
};
