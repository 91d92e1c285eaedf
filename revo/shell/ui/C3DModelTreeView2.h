// The tree pane of a 3D model window: the shells and the cavities the scene shows, each with a
// check box that shows or hides it, and a selection that follows the window's document both
// ways. The two group items show or hide all shells or all cavities. Imported CAD files follow
// under a third group, each file with its groups, each shown or hidden by its check box.
#pragma once

#include <QTreeWidget>

class C3DModelDoc2;

class C3DModelTreeView2 : public QTreeWidget {
    Q_OBJECT
public:
    explicit C3DModelTreeView2(C3DModelDoc2* doc, QWidget* parent = nullptr);
    ~C3DModelTreeView2() override;

    void ShowAllCavities(bool show);
    void ShowAllShells(bool show);
    /// The item of a subsystem, null when the tree does not list it.
    QTreeWidgetItem* FindSubsystem(const QString& name) const;
    QTreeWidgetItem* GetShellGroup() const { return m_pShells; }
    QTreeWidgetItem* GetCavityGroup() const { return m_pCavities; }
    /// The group of imported CAD files, null when none was imported.
    QTreeWidgetItem* GetCADGroup() const { return m_pCAD; }
    /// The item of an imported file (group -1) or of one of its groups; null when not listed.
    QTreeWidgetItem* FindCADItem(int root, int group) const;

private:
    void Fill();
    void SyncFromDocument();
    void OnSelectionChanged();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void FillCAD();
    void SyncCAD();

    C3DModelDoc2* m_pDoc;
    int m_listener = 0;
    QTreeWidgetItem* m_pShells = nullptr;
    QTreeWidgetItem* m_pCavities = nullptr;
    QTreeWidgetItem* m_pCAD = nullptr;
    bool m_syncing = false;
};
