/*
 * Builds a tree of a project's history once, in the constructor, and does not refresh it
 * afterwards. AddItem writes one history into a row and calls itself for the histories below it,
 * so the tree has the same nesting as the data. A null history leaves the tree empty.
 */
#include "ui/CDlgProjectHistory.h"

#include "model/CProjectHistory.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Picks a standard icon of the widget's style by the kind of program; a kind not listed gets the
// question mark.
QIcon KindIcon(const QWidget* w, int kind)
{
    switch (kind) {
    case CProjectHistory::kRevo: return w->style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    case CProjectHistory::kQuill: return w->style()->standardIcon(QStyle::SP_FileDialogContentsView);
    case CProjectHistory::kBex:
    case CProjectHistory::kCorvel: return w->style()->standardIcon(QStyle::SP_FileIcon);
    default: return w->style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    }
}

} // namespace

CDlgProjectHistory::CDlgProjectHistory(const CProjectHistory* history, QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this))
{
    setWindowTitle(tr("Project History"));
    m_tree->setObjectName(QStringLiteral("1070"));
    m_tree->setColumnCount(kColumnCount);
    m_tree->setHeaderLabels({tr("File"), tr("Version"), tr("Created"), tr("Modified"), tr("Path"), tr("Note")});
    // One width per column in the order of EColumn, as are the header labels; a new column needs
    // an entry in both. The widths add up to 1260, more than the 900 of the dialog, so the tree
    // scrolls sideways.
    const int widths[kColumnCount] = {300, 120, 120, 120, 300, 300};
    for (int c = 0; c < kColumnCount; ++c)
        m_tree->setColumnWidth(c, widths[c]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgProjectHistory::reject);
    if (history) {
        AddItem(history, nullptr);
        m_tree->expandAll();
    }
    resize(900, 300);
}

// With the local zone at UTC, 0 gives "1970/01/01 [00:00:00]".
QString CDlgProjectHistory::DateText(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd [HH:mm:ss]"));
}

// A null parent makes a top-level item; otherwise the row goes below the parent.
QTreeWidgetItem* CDlgProjectHistory::AddItem(const CProjectHistory* history, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    QString file = history->GetFileName();
    // These rows also carry the model name, as in "file [model]". Both texts go into one arg call,
    // so a "%2" within the file name is not taken for a placeholder.
    if (history->GetID() == CProjectHistory::kRevo)
        file = QStringLiteral("%1 [%2]").arg(file, history->GetRevoModelName());
    item->setText(kColFile, file);
    item->setIcon(kColFile, KindIcon(this, history->GetID()));
    item->setText(kColVersion, history->GetAppVersion());
    item->setText(kColCreated, DateText(history->GetCreationDate()));
    item->setText(kColModified, DateText(history->GetModifiedDate()));
    item->setText(kColPath, history->GetPathName());
    item->setText(kColNote, history->GetNote());
    // Children that are not a CProjectHistory are skipped, together with whatever lies below them.
    for (int i = 0; i < history->GetChildCount(); ++i)
        if (const auto* older = DynamicDowncast<CProjectHistory>(history->GetChild(i)))
            AddItem(older, item);
    return item;
}
