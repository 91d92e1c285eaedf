/*
 * Shows the document's shells, cavities and imported CAD as check-box rows and keeps both sides in
 * step. Fill builds the tree once, from the constructor; after that the document's listener calls
 * SyncFromDocument, which copies visibility and selection into the rows, and FillCAD first when
 * the CAD has changed. The other way, the two item slots pass the user's clicks to the document.
 * Both directions share m_syncing: while it is set, the slots ignore signals that the code's own
 * updates raise.
 */
#include "ui/C3DModelTreeView2.h"

#include "shell/Revo3DStringIds.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"

#include "zo3dgl/CZo3DCAD.h"

#include <QHeaderView>

namespace {
// What a CAD item shows: the root's index and the group's (-1 for the file itself).
constexpr int kCADRootRole = Qt::UserRole + 1;
constexpr int kCADGroupRole = Qt::UserRole + 2;
} // namespace

C3DModelTreeView2::C3DModelTreeView2(C3DModelDoc2* doc, QWidget* parent)
    : QTreeWidget(parent), m_pDoc(doc)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A name is never cut ("Wheelhouse f..."): the column is as wide as the widest name and the
    // tree scrolls sideways in a narrow pane.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    Fill();
    connect(this, &QTreeWidget::itemSelectionChanged, this, &C3DModelTreeView2::OnSelectionChanged);
    connect(this, &QTreeWidget::itemChanged, this, &C3DModelTreeView2::OnItemChanged);
    m_listener = m_pDoc->AddListener([this](int change) {
        // The CAD rows are rebuilt before the sync, because new rows have no check state until
        // SyncCAD gives them one.
        if (change & C3DModelDoc2::CADChanged)
            FillCAD();
        SyncFromDocument();
    });
}

C3DModelTreeView2::~C3DModelTreeView2()
{
    // The listener holds this tree's pointer, so it must go first; the document has to outlive the
    // tree.
    m_pDoc->RemoveListener(m_listener);
}

void C3DModelTreeView2::Fill()
{
    m_syncing = true;
    clear();
    // clear() has already deleted the CAD branch. Without this reset FillCAD would delete it a
    // second time.
    m_pCAD = nullptr;
    m_pShells = new QTreeWidgetItem(this, {Revo3DText(Revo3DStr::TreeShells)});
    m_pCavities = new QTreeWidgetItem(this, {Revo3DText(Revo3DStr::TreeCavities)});
    for (QTreeWidgetItem* group : {m_pShells, m_pCavities}) {
        // A heading has a check box but cannot be selected, so it never mixes with the subsystem
        // names in the selection.
        group->setFlags((group->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsSelectable);
        group->setExpanded(true);
    }
    if (const C3DModelScene* scene = m_pDoc->GetScene()) {
        for (const QString& s : scene->GetShellNames())
            (new QTreeWidgetItem(m_pShells, {s}))->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        for (const QString& c : scene->GetCavityNames())
            (new QTreeWidgetItem(m_pCavities, {c}))->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    // The guard comes down before the sync, since SyncFromDocument returns at once while it is
    // set.
    m_syncing = false;
    FillCAD();
    SyncFromDocument();
    expandAll();
}

void C3DModelTreeView2::FillCAD()
{
    // The old value is put back at the end, so a call made with the guard already up does not
    // lower it.
    const bool syncing = m_syncing;
    m_syncing = true;
    // Deleting the item takes it and its children out of the tree; on the first call the pointer
    // is null and nothing happens.
    delete m_pCAD;
    m_pCAD = nullptr;
    CZo3DCAD* cad = m_pDoc->GetScene() ? m_pDoc->GetScene()->GetCAD() : nullptr;
    if (cad && cad->GetCADCount() > 0) {
        m_pCAD = new QTreeWidgetItem(this, {Revo3DText(Revo3DStr::TreeCAD)});
        m_pCAD->setFlags(Qt::ItemIsEnabled);
        const Qt::ItemFlags checkable = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        for (int r = 0; r < cad->GetCADCount(); ++r) {
            CZo3DCADRoot* root = cad->GetCAD(r);
            auto* file = new QTreeWidgetItem(m_pCAD, {root->GetName()});
            file->setFlags(checkable);
            file->setData(0, kCADRootRole, r);
            // The pair of indices identifies the row later: the first file carries 0 and -1, its
            // second group 0 and 1.
            file->setData(0, kCADGroupRole, -1);
            for (int g = 0; g < root->GetGroupCount(); ++g) {
                auto* group = new QTreeWidgetItem(file, {root->GetGroup(g)->GetName()});
                group->setFlags(checkable);
                group->setData(0, kCADRootRole, r);
                group->setData(0, kCADGroupRole, g);
            }
        }
        m_pCAD->setExpanded(true);
        for (int r = 0; r < m_pCAD->childCount(); ++r)
            m_pCAD->child(r)->setExpanded(true);
    }
    m_syncing = syncing;
}

// Relies on SyncFromDocument holding m_syncing. Otherwise each setCheckState would come back
// through OnItemChanged as if the user had clicked.
void C3DModelTreeView2::SyncCAD()
{
    CZo3DCAD* cad = m_pDoc->GetScene() ? m_pDoc->GetScene()->GetCAD() : nullptr;
    if (!cad || !m_pCAD)
        return;
    // Rows and CAD roots are matched by index alone. Both counts bound the loop, so a tree and a
    // CAD list of different lengths are never read past the shorter one.
    for (int r = 0; r < m_pCAD->childCount() && r < cad->GetCADCount(); ++r) {
        QTreeWidgetItem* file = m_pCAD->child(r);
        CZo3DCADRoot* root = cad->GetCAD(r);
        file->setCheckState(0, root->IsVisible() ? Qt::Checked : Qt::Unchecked);
        for (int g = 0; g < file->childCount() && g < root->GetGroupCount(); ++g)
            file->child(g)->setCheckState(0, root->GetGroup(g)->IsVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

// For example (0, -1) gives the first file and (0, 2) its third group, or null if that file has
// only two.
QTreeWidgetItem* C3DModelTreeView2::FindCADItem(int root, int group) const
{
    if (!m_pCAD || root < 0 || root >= m_pCAD->childCount())
        return nullptr;
    QTreeWidgetItem* file = m_pCAD->child(root);
    if (group < 0)
        return file;
    return group < file->childCount() ? file->child(group) : nullptr;
}

QTreeWidgetItem* C3DModelTreeView2::FindSubsystem(const QString& name) const
{
    // Shells are searched first, so a name found in both groups yields the shell's row.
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
    // Also stops a notification that arrives while OnSelectionChanged is handing over the
    // selection, so the rows are not reselected or scrolled under the user's hand.
    if (!scene || m_syncing)
        return;
    m_syncing = true;
    m_pShells->setCheckState(0, m_pDoc->AreShellsShown() ? Qt::Checked : Qt::Unchecked);
    m_pCavities->setCheckState(0, m_pDoc->AreCavitiesShown() ? Qt::Checked : Qt::Unchecked);
    const QStringList& selected = m_pDoc->GetSelection();
    for (QTreeWidgetItem* group : {m_pShells, m_pCavities}) {
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* item = group->child(i);
            // The row's text is the key to the scene and to the selection, so it must stay exactly
            // the subsystem's name.
            item->setCheckState(0, scene->IsSubsystemShown(item->text(0)) ? Qt::Checked : Qt::Unchecked);
            item->setSelected(selected.contains(item->text(0)));
        }
    }
    SyncCAD();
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
    // Headings have no parent and CAD rows carry a root index; what passes both tests is a shell
    // or a cavity.
    for (QTreeWidgetItem* item : selectedItems())
        if (item->parent() && !item->data(0, kCADRootRole).isValid())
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
    // The headings are recognised by pointer before anything else, as their text would otherwise
    // reach ShowSubsystem as a name. m_syncing stays down here, so a notification from the
    // document can bring the other boxes in line.
    if (item == m_pShells) {
        ShowAllShells(shown);
        return;
    }
    if (item == m_pCavities) {
        ShowAllCavities(shown);
        return;
    }
    if (item->data(0, kCADRootRole).isValid()) {
        m_pDoc->ShowCADGroup(item->data(0, kCADRootRole).toInt(), item->data(0, kCADGroupRole).toInt(), shown);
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
