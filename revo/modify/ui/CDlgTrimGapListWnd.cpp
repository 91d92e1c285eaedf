/*
 * Lists the trim gaps of a face in a read-only table and opens the layer dialog on one of them.
 * The rows come from m_gaps and are read again each time a layer dialog reports that it closed, so
 * the table follows the edits. The model and the database are held by guards: once one of them
 * goes, the list disables itself and ends as a cancel. Ending the list also closes the layer
 * dialog.
 */
#include "ui/CDlgTrimGapListWnd.h"

#include "ui/CDlgModifyLayerWnd.h"

#include "modeldb/CModelData.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimGap.h"
#include "framework/CZoModalLoop.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgTrimGapListWnd::CDlgTrimGapListWnd(CZoTrimMap* map, CASEAModelData* data, CModelData* model,
                                       CZoTrimDatabase* database, const QString& shell, const QString& cavity,
                                       QWidget* parent)
    : QDialog(parent)
    , m_gaps(map, data)
    , m_model(model)
    , m_database(database)
    , m_hadModel(model != nullptr)
    , m_hadDatabase(database != nullptr)
    , m_shell(shell)
    , m_cavity(cavity)
{
    setObjectName(QString::number(CTrimGapList::kResource));
    setWindowTitle(tr("Trim Gaps"));
    // Runs when the model or the database goes. Disabling the window at once stops further clicks
    // from reaching the gaps, while the reject is posted so that the dialog does not end inside
    // the notice itself.
    const auto gone = [this] {
        setEnabled(false);
        CZoModalLoop::Post(this, [this] { reject(); });
    };
    m_model.SetNotice(gone);
    m_database.SetNotice(gone);
    const QStringList headers = m_gaps.GetHeaders();
    m_list = new QTableWidget(0, int(headers.size()), this);
    m_list->setObjectName(QStringLiteral("4782"));
    m_list->setHorizontalHeaderLabels(headers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    // The first two columns get 30 and 100 pixels, the length and the band widths 70 each.
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->setColumnWidth(c, c == 0 ? 30 : c == 1 ? 100 : 70);

    auto* edit = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), tr("Edit"), this);
    edit->setObjectName(QStringLiteral("1013"));
    edit->setToolTip(tr("Layers of the selected gap"));
    // Without this, Return in the dialog could press Edit.
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, [this] { EditGap(m_list->currentRow()); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditGap(row); });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* tools = new QHBoxLayout;
    tools->addWidget(edit);
    tools->addStretch();
    tools->addWidget(box);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(tools);
    resize(640, 300);
    Fill();
}

CDlgTrimGapListWnd::~CDlgTrimGapListWnd() = default;

// Rebuilds the table from m_gaps. Each row is number, name and length followed by its widths;
// texts beyond the header count are dropped, and setItem() replaces and deletes the item that was
// in the cell.
void CDlgTrimGapListWnd::Fill()
{
    const auto rows = m_gaps.GetRows();
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const auto& row = rows[size_t(r)];
        QStringList texts{row.number, row.name, row.length};
        texts << row.widths;
        for (int c = 0; c < texts.size() && c < m_list->columnCount(); ++c)
            m_list->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
}

// A model or database that was null from the start does not block editing; only one that was given
// and has since gone does, which is why the m_had flags are kept beside the guards. With no
// current row the button passes -1, and a null from GetGap() ends the call.
void CDlgTrimGapListWnd::EditGap(int row)
{
    // The gaps live in the model's trim database: nothing is read once it or the model went.
    if ((m_hadModel && !m_model) || (m_hadDatabase && !m_database))
        return;
    CZoTrimGap* gap = m_gaps.GetGap(row);
    if (!gap)
        return;
    CloseModifyLayerDialog();
    CDlgModifyLayerWnd* dlg = OpenModifyLayerDialog(m_model.Get(), m_database.Get(), m_cavity, m_shell, gap, nullptr, this);
    if (!dlg)
        return;
    // m_edited stays true once set: an OK followed by a cancelled edit still counts as edited. The
    // table is refilled after either result.
    connect(dlg, &CDlgModifyLayerWnd::closedWith, this, [this](bool ok) {
        m_edited = m_edited || ok;
        Fill();
    });
}

// Both accept and reject end here, so the layer dialog is closed first however the list ends.
void CDlgTrimGapListWnd::done(int result)
{
    CloseModifyLayerDialog();
    QDialog::done(result);
}
