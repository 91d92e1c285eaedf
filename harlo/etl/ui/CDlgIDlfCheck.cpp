/*
 * Shows a report file as a table with bands, subsystems and values, and can copy it to the
 * clipboard as text. A static object registers a viewer with CExchangeEtl at load time, so a
 * finished report opens the dialog and goes to LoadReport without that code knowing the window.
 * Only one dialog exists at a time, and a new report replaces the rows of the last.
 */
#include "etl/ui/CDlgIDlfCheck.h"

#include "etl/CExchangeEtl.h"

#include "core/IHarloUserInteraction.h"

#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPointer<CDlgIDlfCheck>& Instance()
{
    static QPointer<CDlgIDlfCheck> dialog;
    return dialog;
}

const QColor kHeaderColor(204, 255, 204);
const QColor kValueColor(255, 255, 204);

/// The replacement's report goes to this dialog once the windows are loaded.
struct ViewerInstaller {
    // Runs during static initialisation, so the viewer is registered without any call from
    // start-up code. The object has no other use and must stay in this file to take effect.
    ViewerInstaller()
    {
        CExchangeEtl::SetReportViewer([](const QString& path) {
            // Reuses the open dialog if there is one, so reports that follow each other do not
            // pile up windows.
            if (CDlgIDlfCheck* dialog = ShowIDlfCheckDialog(nullptr))
                dialog->LoadReport(path);
        });
    }
} g_installer;

} // namespace

CDlgIDlfCheck::CDlgIDlfCheck(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Intrinsic DLF Check"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("X"), this);
    close->setFixedSize(24, 24);
    m_copy = new QPushButton(QStringLiteral("Copy Table"), this);
    m_file = new QLabel(this);
    bar->addWidget(close);
    bar->addWidget(m_copy);
    bar->addWidget(m_file, 1);
    layout->addLayout(bar);
    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels(kHeaders);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnWidth(0, 80);
    m_table->setColumnWidth(1, 200);
    m_table->setColumnWidth(2, 80);
    m_table->verticalHeader()->setFixedWidth(40);
    layout->addWidget(m_table, 1);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(TableText());
        HarloUser().ShowMessage(QStringLiteral("The table data were copied to clipboard."));
    });
    resize(460, 400);
}

void CDlgIDlfCheck::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape, so the key ends here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgIDlfCheck::LoadReport(const QString& path)
{
    m_file->setText(QFileInfo(path).fileName());
    CIDlfReport report;
    QString error;
    // A failed load shows the reader's error and returns before the table is touched.
    if (!report.Load(path, &error)) {
        HarloUser().ShowMessage(error);
        return;
    }
    // Spans are not tied to the contents, so cells merged for the previous report would otherwise
    // stay merged over the new rows.
    m_table->clearSpans();
    m_table->setRowCount(int(report.GetRows().size()));
    for (int r = 0; r < report.GetRows().size(); ++r) {
        const CIDlfReport::Row& row = report.GetRows()[r];
        auto* header = new QTableWidgetItem(QString::number(r + 1));
        header->setBackground(kHeaderColor);
        m_table->setVerticalHeaderItem(r, header);
        // The band column starts empty in every row; the loop over the bands fills in the first
        // row of each.
        const QString texts[3] = {QString(), row.subsystem, row.value};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setBackground(kValueColor);
            m_table->setItem(r, c, item);
        }
    }
    // A band starting at row 4 with a count of 3 writes its name in row 4 and merges rows 4 to 6.
    // A single row needs no span. This must follow the row loop, because item() gives null until
    // the cells exist.
    for (const CIDlfReport::Band& band : report.GetBands()) {
        m_table->item(band.first, 0)->setText(band.band);
        if (band.count > 1)
            m_table->setSpan(band.first, 0, band.count, 1);
    }
}

// Builds tab-separated lines that paste into a spreadsheet. The leading tab leaves a blank above
// the row numbers, so header and rows both have four fields. A band's name appears only in its
// first row, as merged cells below it hold empty text.
QString CDlgIDlfCheck::TableText() const
{
    QString text = QLatin1Char('\t') + kHeaders.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < m_table->rowCount(); ++r) {
        text += QString::number(r + 1);
        for (int c = 0; c < m_table->columnCount(); ++c)
            text += QLatin1Char('\t') + (m_table->item(r, c) ? m_table->item(r, c)->text() : QString());
        text += QLatin1Char('\n');
    }
    return text;
}

CDlgIDlfCheck* ShowIDlfCheckDialog(QWidget* parent)
{
    // The parent matters only when the dialog is made; an open one keeps the parent it has.
    if (!Instance()) {
        Instance() = new CDlgIDlfCheck(parent);
        Instance()->show();
    }
    return Instance();
}

CDlgIDlfCheck* GetIDlfCheckDialog() { return Instance(); }

void CloseIDlfCheckDialog()
{
    if (CDlgIDlfCheck* dialog = Instance().data()) {
        // Cleared before disposal, so a report arriving while the old dialog is still on its way
        // out opens a new one.
        Instance().clear();
        CZoModalLoop::Dispose(dialog);
    }
}
