/*
 * Edits the volume points of cavities through m_rules, which holds the working data while the
 * widgets display it. Choosing a cavity, adding, deleting or importing changes m_rules first, and
 * FillPointList then rebuilds the list from it. The model project is written by Commit when the
 * user presses OK; Cancel goes straight to QDialog::reject and skips that step.
 */
#include "ui/CDlgCavityVolWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "modify/RevoModifyStringIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CDlgCavityVolWnd::CDlgCavityVolWnd(CHSEAProject* project, QWidget* parent)
    : QDialog(parent), m_rules(project), m_cavities(new QComboBox(this)), m_points(new QTreeWidget(this)),
      m_edit(new QLineEdit(this))
{
    setObjectName(QString::number(CDlgCavityVol::kResource));
    setWindowTitle(tr("Cavity Volume Points"));
    m_cavities->setObjectName(QStringLiteral("4779"));
    m_points->setObjectName(QStringLiteral("1022"));
    m_edit->setObjectName(QStringLiteral("4566"));
    m_edit->setPlaceholderText(QStringLiteral("x,y,z"));
    m_points->setRootIsDecorated(false);
    m_points->setAlternatingRowColors(true);
    m_points->setHeaderLabels({tr("No."), tr("X[m]"), tr("Y[m]"), tr("Z[m]")});
    // Otherwise the Z column would take up the spare width and no longer match X and Y.
    m_points->header()->setStretchLastSection(false);
    m_points->setColumnWidth(0, 40);
    for (int c = 0; c < 4; ++c) {
        if (c > 0)
            m_points->setColumnWidth(c, 90);
        m_points->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("4537"));
    auto* remove = new QPushButton(tr("Delete"), this);
    remove->setObjectName(QStringLiteral("4538"));
    auto* import = new QPushButton(tr("Import..."), this);
    import->setObjectName(QStringLiteral("4793"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Cavity:"), this), 0, 0);
    grid->addWidget(m_cavities, 0, 1, 1, 2);
    grid->addWidget(m_points, 1, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Point (x,y,z) [m]:"), this), 2, 0);
    grid->addWidget(m_edit, 2, 1);
    grid->addWidget(add, 2, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(remove);
    row->addWidget(import);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(row);
    layout->addWidget(buttons);

    m_cavities->addItems(m_rules.GetCavities());
    // addItems selects the first cavity, so the index is put back to -1 and the dialog opens with
    // none chosen. Both steps come before the connect below and therefore do not reach m_rules.
    m_cavities->setCurrentIndex(-1);
    // currentIndexChanged also fires for changes made by code, so setting the combo index from
    // outside loads that cavity's points as a click does.
    connect(m_cavities, &QComboBox::currentIndexChanged, this, [this] {
        m_rules.ChooseCavity(m_cavities->currentText());
        FillPointList();
    });
    connect(add, &QPushButton::clicked, this, &CDlgCavityVolWnd::AddPoint);
    connect(m_edit, &QLineEdit::returnPressed, this, &CDlgCavityVolWnd::AddPoint);
    connect(remove, &QPushButton::clicked, this, &CDlgCavityVolWnd::DeletePoint);
    connect(import, &QPushButton::clicked, this, &CDlgCavityVolWnd::Import);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCavityVolWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 380);
}

// Rebuilds the whole list, which also drops the current row. The items appear in the order of
// GetRows, and DeletePoint relies on that.
void CDlgCavityVolWnd::FillPointList()
{
    m_points->clear();
    for (const CDlgCavityVol::Row& r : m_rules.GetRows()) {
        // The 'g' format shows six significant digits, so 1234.5678 appears as 1234.57. This
        // shortens the display; the points themselves stay in m_rules.
        auto* item = new QTreeWidgetItem(m_points, {QString::number(r.number), QString::number(r.point.x, 'g'),
                                                    QString::number(r.point.y, 'g'), QString::number(r.point.z, 'g')});
        for (int c = 0; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Hands over the raw text and leaves the parsing to m_rules. If it is refused the list stays as it
// is. The text remains in the field in both cases, ready to be corrected or varied for the next
// point.
void CDlgCavityVolWnd::AddPoint()
{
    if (m_rules.AddPoint(m_edit->text()))
        FillPointList();
}

void CDlgCavityVolWnd::DeletePoint()
{
    // Without a current item the row is -1, and m_rules decides what to do with it. Otherwise the
    // position in the list is the index of the point.
    const int row = m_points->currentItem() ? m_points->indexOfTopLevelItem(m_points->currentItem()) : -1;
    if (m_rules.DeletePoint(row))
        FillPointList();
}

// Asks for a file and lets m_rules read it. An empty path means the user cancelled, and a failed
// import leaves the list alone.
void CDlgCavityVolWnd::Import()
{
    const QString path = CZoModalDialogs::OpenFileName(this, RevoModifyText(RevoModifyStr::TitleCavityPointsImport),
                                                      QString(), RevoModifyText(RevoModifyStr::FilterCavityPointsImport));
    if (path.isEmpty())
        return;
    // The chosen cavity's imported points show at once.
    if (m_rules.ImportWorkbook(path))
        FillPointList();
}

void CDlgCavityVolWnd::accept()
{
    // Commit must come before the dialog closes, because a caller may read the model project as
    // soon as it sees the accepted result.
    m_rules.Commit();
    QDialog::accept();
}
