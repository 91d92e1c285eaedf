// The start dialog (dialog 1150, "Harlo Tool Project File"): a new project, an existing project
// file, or one of the recently used files from a list; "Version" shows the About box. It works
// through the program's own commands, so it behaves as the File menu does. Closing it any other
// way leaves the program without a project.
#pragma once

#include <QDialog>

class CHarloApp;
class CHarloCommandTarget;
class CSXButton;
class IHarloCommandUi;
class QPushButton;
class QTreeWidget;

class CDlgProjectFile : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1150;

    CDlgProjectFile(CHarloApp& app, CHarloCommandTarget& commands, IHarloCommandUi& ui, QWidget* parent = nullptr);

    /// Refills the list from the recent-file list (newest first).
    void FillHistory();

    QTreeWidget* HistoryList() const { return m_list; }
    CSXButton* NewButton() const { return m_new; }
    CSXButton* OpenButton() const { return m_open; }
    CSXButton* HistoryButton() const { return m_history; }
    QPushButton* VersionButton() const { return m_version; }

    void OnNewFile();
    void OnOpenFile();
    void OnOpenFromHistory();
    void OnVersion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CHarloApp& m_app;
    CHarloCommandTarget& m_commands;
    IHarloCommandUi& m_ui;
    CSXButton* m_new;
    CSXButton* m_open;
    CSXButton* m_history;
    QPushButton* m_version;
    QTreeWidget* m_list;
};
