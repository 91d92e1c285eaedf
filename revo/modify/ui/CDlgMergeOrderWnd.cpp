/*
 * Sorts data sets into a merged list, whose order counts, and a list of those left out. Every
 * button and a double click in either list go through OnCommand, which changes m_logic and then
 * has Refresh rebuild both lists from it. The lists are therefore only views, and a row number is
 * what links an item to the logic. Commit is called on OK alone.
 */
#include "ui/CDlgMergeOrderWnd.h"

#include "framework/CZoCommandGuard.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CDlgMergeOrderWnd::CDlgMergeOrderWnd(CHSEAProject* project, CSEAModelData* base, QWidget* parent)
    : QDialog(parent)
    , m_logic(project, base)
{
    setObjectName(QString::number(CDlgMergeOrder::kResource));
    setWindowTitle(tr("Merge Order of User Data"));
    m_base = new QComboBox(this);
    m_base->setObjectName(QStringLiteral("4539"));
    m_base->addItems(m_logic.GetBaseNames());
    // A base name that is not in the box gives -1, so the box shows no choice.
    m_base->setCurrentIndex(m_base->findText(m_logic.GetBaseName()));
    m_merged = new QListWidget(this);
    m_merged->setObjectName(QStringLiteral("4233"));
    m_rest = new QListWidget(this);
    m_rest->setObjectName(QStringLiteral("4373"));

    auto* moves = new QVBoxLayout;
    const struct {
        int id;
        QStyle::StandardPixmap icon;
        const char* tip;
    } buttons[] = {{4537, QStyle::SP_ArrowLeft, "Merge the selected data set"},
                   {4633, QStyle::SP_MediaSeekBackward, "Merge all data sets"},
                   {4538, QStyle::SP_ArrowRight, "Do not merge the selected data set"},
                   {4634, QStyle::SP_MediaSeekForward, "Merge no data set"},
                   {4535, QStyle::SP_ArrowUp, "Merge the selected data set earlier"},
                   {4536, QStyle::SP_ArrowDown, "Merge the selected data set later"}};
    moves->addStretch();
    for (const auto& b : buttons) {
        auto* button = new QPushButton(style()->standardIcon(b.icon), QString(), this);
        // The same number names the button for GetButton and selects the action in OnCommand.
        button->setObjectName(QString::number(b.id));
        button->setToolTip(tr(b.tip));
        button->setAutoDefault(false);
        // The id is copied into the lambda because the table it comes from is local to the
        // constructor.
        connect(button, &QPushButton::clicked, this, [this, id = b.id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        moves->addWidget(button);
    }
    moves->addStretch();

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgMergeOrderWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Base"), this), 0, 0);
    grid->addWidget(m_base, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Merged, in order"), this), 1, 1);
    grid->addWidget(new QLabel(tr("Not merged"), this), 1, 3);
    grid->addWidget(m_merged, 2, 1);
    grid->addLayout(moves, 2, 2);
    grid->addWidget(m_rest, 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(box);
    resize(560, 320);

    connect(m_base, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { m_logic.SelectBase(m_base->itemText(index)); });
    // The double click makes the item current first, so the command moves just that one, as the
    // arrow button would.
    connect(m_rest, &QListWidget::itemDoubleClicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(4537); }); });
    connect(m_merged, &QListWidget::itemDoubleClicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(4538); }); });
    connect(m_rest, &QListWidget::itemSelectionChanged, this, &CDlgMergeOrderWnd::UpdateButtons);
    connect(m_merged, &QListWidget::itemSelectionChanged, this, &CDlgMergeOrderWnd::UpdateButtons);
    // Comes last, since UpdateButtons uses the buttons without a null check.
    Refresh();
}

CDlgMergeOrderWnd::~CDlgMergeOrderWnd() = default;

QPushButton* CDlgMergeOrderWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CDlgMergeOrderWnd::Refresh()
{
    const auto fill = [](QListWidget* list, const QStringList& names, int keep) {
        list->clear();
        list->addItems(names);
        // A remembered row beyond the end becomes the last one; none stays none.
        if (keep >= 0 && list->count() > 0)
            list->setCurrentRow(std::min(keep, list->count() - 1));
    };
    // Both rows are read before filling, because clearing a list loses its current row.
    const int merged = m_merged->currentRow();
    const int rest = m_rest->currentRow();
    fill(m_merged, m_logic.GetMerged(), merged);
    fill(m_rest, m_logic.GetNotMerged(), rest);
    // Needed even though selection changes also call it: a list left without a current row may
    // report no change.
    UpdateButtons();
}

void CDlgMergeOrderWnd::UpdateButtons()
{
    // An item can be current without being selected, for example after a Ctrl-click, so both are
    // checked. Otherwise the row counts as -1 and all three buttons for the merged list are off.
    const int row = m_merged->currentItem() && m_merged->currentItem()->isSelected() ? m_merged->currentRow() : -1;
    GetButton(4538)->setEnabled(row >= 0);
    GetButton(4535)->setEnabled(row > 0);
    // The last row cannot move down: with three sets, row 2 gives 2 + 1 < 3, which is false.
    // Likewise row 0 cannot move up.
    GetButton(4536)->setEnabled(row >= 0 && row + 1 < m_merged->count());
    GetButton(4537)->setEnabled(m_rest->currentItem() && m_rest->currentItem()->isSelected());
}

// Refresh keeps row numbers, not names. After a set is removed from row 1, row 1 holds the next
// set and stays selected, so repeated clicks work down the list.
void CDlgMergeOrderWnd::OnCommand(int id)
{
    const int merged = m_merged->currentRow();
    switch (id) {
    case 4537: m_logic.Add(m_rest->currentRow()); break;
    case 4633: m_logic.AddAll(); break;
    case 4538: m_logic.Remove(merged); break;
    case 4634: m_logic.RemoveAll(); break;
    case 4535:
        if (m_logic.MoveUp(merged))
            m_merged->setCurrentRow(merged - 1);
        break;
    case 4536:
        if (m_logic.MoveDown(merged))
            m_merged->setCurrentRow(merged + 1);
        break;
    default: break;
    }
    Refresh();
}

// Cancel is connected straight to QDialog::reject and so ends the dialog without Commit.
void CDlgMergeOrderWnd::accept()
{
    m_logic.Commit();
    QDialog::accept();
}
