#include "ui/C3DModelTreeView2.h"

#include "shell/Revo3DStringIds.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"

C3DModelTreeView2::C3DModelTreeView2(C3DModelDoc2* doc, QWidget* parent)
    : QTreeWidget(parent), m_pDoc(doc)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    Fill();
    connect(this, &QTreeWidget::itemSelectionChanged, this, &C3DModelTreeView2::OnSelectionChanged);
    connect(this, &QTreeWidget::itemChanged, this, &C3DModelTreeView2::OnItemChanged);
    m_listener = m_pDoc->AddListener([this](int) { SyncFromDocument(); });
}

C3DModelTreeView2::~C3DModelTreeView2()
{
    m_pDoc->RemoveListener(m_listener);
}

void C3DModelTreeView2::Fill()
{
    m_syncing = true;
    clear();
    m_pShells = new QTreeWidgetItem(this, {Revo3DText(Revo3DStr::TreeShells)});
    m_pCavities = new QTreeWidgetItem(this, {Revo3DText(Revo3DStr::TreeCavities)});
    for (QTreeWidgetItem* group : {m_pShells, m_pCavities}) {
        group->setFlags((group->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsSelectable);
        group->setExpanded(true);
    }
    if (const C3DModelScene* scene = m_pDoc->GetScene()) {
        for (const QString& s : scene->GetShellNames())
            (new QTreeWidgetItem(m_pShells, {s}))->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        for (const QString& c : scene->GetCavityNames())
            (new QTreeWidgetItem(m_pCavities, {c}))->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    m_syncing = false;
    SyncFromDocument();
    expandAll();
}

QTreeWidgetItem* C3DModelTreeView2::FindSubsystem(const QString& name) const
{
    for (QTreeWidgetItem* group : {m_pShells, m_pCavities}) {
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0) == name)
                return group->child(i);
    }
    return nullptr;
}

void C3DModelTreeView2::SyncFromDocument()
{
    const C3DModelScene* scene = m_pDoc->GetScene();
    if (!scene || m_syncing)
        return;
    m_syncing = true;
    m_pShells->setCheckState(0, m_pDoc->AreShellsShown() ? Qt::Checked : Qt::Unchecked);
    m_pCavities->setCheckState(0, m_pDoc->AreCavitiesShown() ? Qt::Checked : Qt::Unchecked);
    const QStringList& selected = m_pDoc->GetSelection();
    for (QTreeWidgetItem* group : {m_pShells, m_pCavities}) {
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* item = group->child(i);
            item->setCheckState(0, scene->IsSubsystemShown(item->text(0)) ? Qt::Checked : Qt::Unchecked);
            item->setSelected(selected.contains(item->text(0)));
        }
    }
    if (!selected.isEmpty())
        if (QTreeWidgetItem* first = FindSubsystem(selected.front()))
            scrollToItem(first);
    m_syncing = false;
}

void C3DModelTreeView2::OnSelectionChanged()
{
    if (m_syncing)
        return;
    QStringList names;
    for (QTreeWidgetItem* item : selectedItems())
        if (item->parent())
            names << item->text(0);
    m_syncing = true;
    m_pDoc->SetSelection(names);
    m_syncing = false;
}

void C3DModelTreeView2::OnItemChanged(QTreeWidgetItem* item, int)
{
    if (m_syncing || !m_pDoc->GetScene())
        return;
    const bool shown = item->checkState(0) == Qt::Checked;
    if (item == m_pShells) {
        ShowAllShells(shown);
        return;
    }
    if (item == m_pCavities) {
        ShowAllCavities(shown);
        return;
    }
    m_pDoc->ShowSubsystem(item->text(0), shown);
}

void C3DModelTreeView2::ShowAllCavities(bool show)
{
    m_pDoc->ShowAllCavities(show);
}

void C3DModelTreeView2::ShowAllShells(bool show)
{
    m_pDoc->ShowAllShells(show);
}
