/*
 * Edits pass through the document: a typed, pasted or dropped value is written to m_doc, and
 * Refresh then rewrites every row's table and graph from it. The constructor builds the rows but
 * leaves them and the SYSTEM list empty until Rebind binds two models. m_filling is shared by
 * FillRow, Paste and OnCellChanged and marks cell changes made by the code, so that they are not
 * taken for typing. The functions at the end keep one window per kind in a static QPointer.
 */
#include "etl/ui/CUserEtlWindow.h"

#include "graph/CGraphChart.h"

#include "core/HarloIds.h"

#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QAbstractButton>

#include <cmath>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The reference lets the callers fill or clear the slot itself. A window deleted by its own close
// sets the QPointer to null, so the next opening finds the slot free.
QPointer<CUserEtlWindow>& Instance(int kind)
{
    static QPointer<CUserEtlWindow> acoustic, structural;
    return IsStructuralKind(kind) ? structural : acoustic;
}

const QColor kHeaderColor(204, 255, 204);
const QColor kValueColor(255, 255, 204);
const QColor kCurrentColor(0, 128, 255);
const QColor kNewColor(123, 54, 120);

QString Number(double v) { return QString::asprintf("%.1f", v); }

} // namespace

CUserEtlWindow::CUserEtlWindow(int kind, bool editable, QWidget* parent)
    : QWidget(parent)
    , m_doc(kind)
{
    m_doc.SetEditable(editable);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_systems = new QComboBox(this);
    m_systems->setMinimumWidth(180);
    bar->addWidget(m_ok);
    bar->addWidget(new QLabel(QStringLiteral("SYSTEM:"), this));
    bar->addWidget(m_systems);
    if (IsStructuralKind(kind)) {
        for (const char* text : {"Radiation", "Dissipation\n(Panel)", "Transmission\nDecay", "Dissipation\n(Source)"}) {
            auto* box = new QCheckBox(QString::fromLatin1(text), this);
            box->setChecked(true);
            m_itemButtons.append(box);
            bar->addWidget(box);
            connect(box, &QCheckBox::clicked, this, [this] { LayoutRows(); });
        }
    } else {
        auto* group = new QButtonGroup(this);
        for (const char* text : {"Insulation", "Absorption\n(Source)"}) {
            auto* radio = new QRadioButton(QString::fromLatin1(text), this);
            group->addButton(radio);
            m_itemButtons.append(radio);
            bar->addWidget(radio);
            connect(radio, &QRadioButton::clicked, this, [this] { LayoutRows(); });
        }
        m_itemButtons[0]->setChecked(true);
        m_both = new QCheckBox(QStringLiteral("Both"), this);
        bar->addWidget(m_both);
        connect(m_both, &QCheckBox::toggled, this, [this](bool both) {
            // Both shows both rows; leaving it shows Insulation alone.
            for (QAbstractButton* b : m_itemButtons)
                b->setEnabled(!both);
            // Checking Insulation also unchecks Absorption through the button group. If Absorption
            // was chosen before Both, it is therefore not restored.
            if (!both)
                m_itemButtons[0]->setChecked(true);
            // The radios are connected to clicked, which setChecked does not emit, so the rows are
            // laid out here.
            LayoutRows();
        });
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    m_splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(m_splitter, 1);
    // Row i, the document's item i and button i belong together by index; LayoutRows relies on
    // that order.
    for (int i = 0; i < m_doc.GetItemTypes().size(); ++i) {
        Row row;
        auto* split = new QSplitter(Qt::Horizontal, m_splitter);
        row.widget = split;
        row.table = new QTableWidget(split);
        row.table->verticalHeader()->setVisible(false);
        row.chart = new CGraphChart(split);
        split->setSizes({kTableWidth, 400});
        m_splitter->addWidget(split);
        // The handlers capture the index and not the Row, because m_rows still grows and push_back
        // may move its elements.
        connect(row.table, &QTableWidget::cellChanged, this, [this, i](int r, int c) { OnCellChanged(i, r, c); });
        // WidgetShortcut limits the key to the table with the focus; with a wider context the
        // tables of several rows would compete for it.
        auto* copy = new QShortcut(QKeySequence::Copy, row.table, nullptr, nullptr, Qt::WidgetShortcut);
        connect(copy, &QShortcut::activated, this, [this, i] { Copy(i); });
        auto* paste = new QShortcut(QKeySequence::Paste, row.table, nullptr, nullptr, Qt::WidgetShortcut);
        connect(paste, &QShortcut::activated, this, [this, i] { Paste(i); });
        // While dragging only the tip follows the point; the document changes on the drop.
        connect(row.chart, &CGraphChart::PointDragging, this, [this, i](int, int index, double value, const QPoint& at) {
            const QList<double> freqs = m_doc.GetFreqs(i);
            const QString tip = QString::asprintf("%dHz - %.2f", int(freqs.value(index)), value);
            QToolTip::showText(m_rows[size_t(i)].chart->mapToGlobal(at + QPoint(10, -10)), tip, m_rows[size_t(i)].chart);
        });
        // The refresh brings the table in line: with a current value of 23, a point dropped at 30
        // shows the difference 7.0.
        connect(row.chart, &CGraphChart::PointDropped, this, [this, i](int, int index, double value) {
            QToolTip::hideText();
            m_doc.SetNewValue(i, index, value);
            Refresh();
        });
        m_rows.push_back(row);
    }
    // OK has nothing to apply, since each edit is already in the document.
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);
    // activated comes only from the user's choice, not from setCurrentIndex, so FillSystems has to
    // select its SYSTEM itself.
    connect(m_systems, &QComboBox::activated, this, [this](int) {
        m_doc.SelectSystem(m_systems->currentData().toInt());
        Refresh();
    });
    resize(1100, 700);
}

QList<QAbstractButton*> CUserEtlWindow::GetItemButtons() const
{
    QList<QAbstractButton*> out = m_itemButtons;
    if (m_both)
        out.append(m_both);
    return out;
}

// The models are bound first because the offered SYSTEMs and the values come from them. Each call
// goes back to the first SYSTEM offered.
void CUserEtlWindow::Rebind(int firstModel, int secondModel)
{
    m_doc.SetSystem(firstModel, secondModel);
    FillSystems();
    Refresh();
    LayoutRows();
}

void CUserEtlWindow::FillSystems()
{
    m_systems->clear();
    // The item data carries the document's index of the SYSTEM, which need not be the position in
    // the combo box.
    for (const auto& [index, name] : m_doc.GetOfferedSystems())
        m_systems->addItem(name, index);
    if (m_systems->count() > 0) {
        m_systems->setCurrentIndex(0);
        m_doc.SelectSystem(m_systems->currentData().toInt());
    } else {
        m_doc.SelectSystem(-1);
    }
}

void CUserEtlWindow::Refresh()
{
    for (int i = 0; i < GetRowCount(); ++i)
        FillRow(i);
}

// Both value lists are read by band index, so they must be as long as the list of frequencies.
void CUserEtlWindow::FillRow(int i)
{
    Row& row = m_rows[size_t(i)];
    const QList<double> freqs = m_doc.GetFreqs(i);
    const QList<double> current = m_doc.GetValues(0, i);
    const QList<double> fresh = m_doc.GetValues(1, i);
    // Setting items and texts emits cellChanged. Without the flag OnCellChanged would call
    // Refresh, which would come back here.
    m_filling = true;
    // Rows are laid out once; later refreshes rewrite the values.
    if (!row.laidOut || row.table->rowCount() != freqs.size()) {
        const QStringList headers = m_doc.GetHeaders();
        row.table->clear();
        row.table->setColumnCount(freqs.isEmpty() ? 0 : 4);
        row.table->setRowCount(int(freqs.size()));
        if (!freqs.isEmpty()) {
            row.table->setHorizontalHeaderLabels(headers);
            row.table->setColumnWidth(0, 50);
            for (int c = 1; c < 4; ++c)
                row.table->setColumnWidth(c, 70);
        }
        // Every cell gets an item here, so the value loop below can use item() without a null
        // check.
        for (int r = 0; r < freqs.size(); ++r) {
            row.table->setRowHeight(r, 18);
            for (int c = 0; c < 4; ++c) {
                auto* item = new QTableWidgetItem;
                item->setBackground(c == 0 ? kHeaderColor : (c < 3 ? kValueColor : QColor(Qt::white)));
                Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
                // The mode goes into the flags only when a row is laid out; a later change of it
                // would not reach the existing cells.
                if (c == 3 && m_doc.IsEditable())
                    flags |= Qt::ItemIsEditable;
                item->setFlags(flags);
                row.table->setItem(r, c, item);
            }
        }
        // A row without bands stays marked as not laid out, so the first bands to arrive bring
        // headers and items.
        row.laidOut = !freqs.isEmpty();
    }
    for (int r = 0; r < freqs.size(); ++r) {
        row.table->item(r, 0)->setText(QString::number(freqs[r], 'g', 6));
        row.table->item(r, 1)->setText(Number(current[r]));
        row.table->item(r, 2)->setText(Number(fresh[r]));
        // A new value of 19 against a current 22 shows -3.0, the form in which the user types it.
        row.table->item(r, 3)->setText(Number(fresh[r] - current[r]));
    }
    m_filling = false;

    CGraphChart* chart = row.chart;
    chart->ClearSeries();
    const int type = m_doc.GetItemTypes()[i];
    chart->SetTitles(CUserEtlDoc::ItemTitle(type), QString());
    if (!freqs.isEmpty()) {
        // The axis ends at whole decades: bands from 100 to 5000 Hz give 100 and 10000. This needs
        // positive frequencies in ascending order.
        const double low = std::pow(10.0, std::floor(std::log10(freqs.first())));
        const double high = std::pow(10.0, std::ceil(std::log10(freqs.last())));
        chart->SetBandAxis(QStringLiteral("Freq.[Hz]"), freqs, low, high);
    }
    chart->SetValueAxis(0, QString());
    const QStringList legends = m_doc.GetLegends();
    chart->AddSeries(0, legends[0], freqs, current, kCurrentColor);
    // Only the new values can be dragged. ClearSeries removed the earlier series, so dragging is
    // enabled again at each filling.
    const int fresher = chart->AddSeries(0, legends[1], freqs, fresh, kNewColor);
    chart->EnableDrag(fresher);
}

void CUserEtlWindow::OnCellChanged(int i, int r, int c)
{
    if (m_filling || c != 3 || !m_doc.IsEditable())
        return;
    Q_UNUSED(r);
    // Every row takes its typed difference again, as after a paste.
    QTableWidget* table = m_rows[size_t(i)].table;
    // The refresh must wait until the loop is over, because it would overwrite the texts of rows
    // not read yet.
    for (int row = 0; row < table->rowCount(); ++row)
        m_doc.SetDifference(i, row, table->item(row, 3) ? table->item(row, 3)->text() : QString());
    Refresh();
}

// Takes the first selected range only, with tabs between cells and a line end after every row, the
// last included.
void CUserEtlWindow::Copy(int i)
{
    QTableWidget* table = m_rows[size_t(i)].table;
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.isEmpty())
        return;
    const QTableWidgetSelectionRange& range = ranges.first();
    QString text;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            if (c > range.leftColumn())
                text += QLatin1Char('\t');
            text += table->item(r, c) ? table->item(r, c)->text() : QString();
        }
        text += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void CUserEtlWindow::Paste(int i)
{
    QTableWidget* table = m_rows[size_t(i)].table;
    if (!m_doc.IsEditable() || table->rowCount() == 0)
        return;
    // Skipping empty parts keeps the final line end of a copied block from counting as one more
    // row.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The paste fills from the top of the selection, wherever the current cell is in it.
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    int start = ranges.isEmpty() ? table->currentRow() : ranges.first().topRow();
    for (const QTableWidgetSelectionRange& range : ranges)
        start = std::min(start, range.topRow());
    // Without a selection or a current cell the row is -1, and the paste starts at row 0.
    start = std::max(0, start);
    m_filling = true;
    // Lines beyond the last band are dropped. Of each line only the text before the first tab
    // counts, and it goes to the difference column whichever column is selected.
    for (int k = 0; k < lines.size() && start + k < table->rowCount(); ++k)
        table->item(start + k, 3)->setText(lines[k].section(QLatin1Char('\t'), 0, 0).trimmed());
    m_filling = false;
    // One call applies the whole paste, since the flag held back the signals of the single cells.
    OnCellChanged(i, start, 3);
}

void CUserEtlWindow::LayoutRows()
{
    QList<bool> shown;
    if (m_both && m_both->isChecked())
        shown = {true, true};
    else
        for (QAbstractButton* b : m_itemButtons)
            shown.append(b->isChecked());
    if (!shown.contains(true))
        return;
    // Hidden rows are still filled by Refresh, so they are up to date when shown again.
    for (int i = 0; i < GetRowCount() && i < shown.size(); ++i)
        m_rows[size_t(i)].widget->setVisible(shown[i]);
}

CUserEtlWindow* OpenUserEtls(QWidget* parent, int firstModel, int secondModel, int kind, bool editable)
{
    QPointer<CUserEtlWindow>& window = Instance(kind);
    if (!window) {
        window = new CUserEtlWindow(kind, editable, parent);
        // With a parent the widget would otherwise be embedded in it instead of being a window of
        // its own.
        window->setWindowFlag(Qt::Window, true);
        window->GetDocument().SetSystem(firstModel, secondModel);
        // The title is built from the bound models, hence SetSystem before it, although Rebind
        // binds them again.
        window->setWindowTitle(window->GetDocument().GetTitle());
    }
    window->Rebind(firstModel, secondModel);
    window->show();
    return window;
}

CUserEtlWindow* GetUserEtlWindow(int kind) { return Instance(kind); }

void CloseUserEtlWindows(int kind)
{
    if (CUserEtlWindow* window = Instance(kind).data()) {
        // Cleared first, so GetUserEtlWindow returns null from here on, whenever the object itself
        // goes.
        Instance(kind).clear();
        CZoModalLoop::Dispose(window);
    }
}
