/*
 * Runs two modeless dialogs around one CPostProcessingSelection: the main one shows its SYSTEM
 * ticks and frequency ranges, the second adds ranges to it. The widgets only mirror the selection,
 * so a handler changes the selection first and then redraws with RefreshChecks or FillRangeList.
 * For an export the selection is validated, names and flags are wrapped in a CDialogRows, and
 * COutput does the writing. Static QPointers shared by the Show, Get and Close functions track the
 * open dialogs. The flag array belongs to the caller and has to outlive the main dialog.
 */
#include "etl/ui/CDlgPostProcessing.h"

#include "automation/IOutputSummary.h"
#include "core/CHarloDoc.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"

#include "framework/CZoModalLoop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPointer<CDlgPostProcessing>& Dialog()
{
    // The QPointer turns null by itself when the dialog is destroyed, so a dialog that deleted
    // itself on close counts as not open at the next Show call.
    static QPointer<CDlgPostProcessing> dialog;
    return dialog;
}

QPointer<CDlgSelAveFreq>& AveDialog()
{
    static QPointer<CDlgSelAveFreq> dialog;
    return dialog;
}

const QString kTicked = QStringLiteral("X");
const QString kUnticked = QStringLiteral(" ");
const QColor kNameColor(255, 255, 204);

/// The summary rows as the dialog holds them: names and output flags. The dialog does not know
/// the summary's kind (0, as a fresh output has it).
class CDialogRows : public IOutputSummary {
public:
    // Copies the name list but keeps only the pointer to the flags, so the array must stay alive
    // as long as this object.
    CDialogRows(const QStringList& systems, const CZoArray<int>* flags, int kind)
        : m_systems(systems), m_flags(flags), m_nKind(kind)
    {
    }
    int GetKind() const override { return m_nKind; }
    // Nothing is recomputed: the names given to the constructor come back as they are.
    QStringList UpdateEtlMatrix() override { return m_systems; }
    int GetOutputFlag(int row) const override
    {
        // A null array, a negative row or a row past the end reads as 0. With 3 flags, row 2 gives
        // the last one and row 3 gives 0.
        return m_flags && row >= 0 && row < m_flags->GetSize() ? (*m_flags)[row] : 0;
    }

private:
    QStringList m_systems;
    const CZoArray<int>* m_flags;
    int m_nKind;
};

} // namespace

CDlgPostProcessing::CDlgPostProcessing(const QStringList& systems, CZoArray<int>* flags, QWidget* parent, int kind)
    : QDialog(parent)
    , m_selection(GetCurrentHarloProject(), systems, flags, kind)
    , m_flags(flags)
    , m_nKind(kind)
{
    setWindowTitle(QStringLiteral("Post Processing"));
    // Closing also deletes the dialog, so code that keeps a pointer to it across a close needs a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("X"), this);
    close->setFixedSize(24, 24);
    m_output = new QPushButton(QStringLiteral("Output to Excel"), this);
    m_output->setStyleSheet(QStringLiteral("background-color: rgb(204, 153, 255); color: black;"));
    top->addWidget(close);
    top->addWidget(m_output);
    top->addStretch(1);
    left->addLayout(top);
    m_checkAll = new QCheckBox(QStringLiteral("Check All"), this);
    left->addWidget(m_checkAll);
    m_grid = new QTableWidget(int(systems.size()), 3, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("SYSTEM"), QString(), QString()});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 30);
    m_grid->setColumnWidth(1, 30);
    m_grid->setColumnWidth(2, 150);
    for (int r = 0; r < systems.size(); ++r) {
        m_grid->setRowHeight(r, 25);
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setBackground(kNameColor);
        m_grid->setItem(r, 0, number);
        // Each row needs its tick item before RefreshChecks runs, because that dereferences
        // item(r, 1) without a test.
        auto* tick = new QTableWidgetItem(kUnticked);
        tick->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 1, tick);
        auto* name = new QTableWidgetItem(systems[r]);
        name->setBackground(kNameColor);
        m_grid->setItem(r, 2, name);
    }
    left->addWidget(m_grid, 1);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Average Frequency[Hz]"), this));
    m_ranges = new QTableWidget(0, 2, this);
    m_ranges->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("End")});
    m_ranges->verticalHeader()->setVisible(false);
    m_ranges->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ranges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ranges->setColumnWidth(0, 55);
    m_ranges->setColumnWidth(1, 55);
    right->addWidget(m_ranges, 1);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_delete = new QPushButton(QStringLiteral("Delet"), this);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    right->addLayout(buttons);
    layout->addLayout(right);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_output, &QPushButton::clicked, this, [this] { OutputToExcel(); });
    connect(m_add, &QPushButton::clicked, this, [this] { ShowAveFreqDialog(this); });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        // Selected blocks are flattened to row numbers, so blocks 0-1 and 4-4 give 0, 1, 4. They
        // are collected before the deletion because FillRangeList then rebuilds the rows.
        for (const QTableWidgetSelectionRange& range : m_ranges->selectedRanges())
            for (int r = range.topRow(); r <= range.bottomRow(); ++r)
                rows.append(r);
        if (rows.isEmpty())
            return;
        m_selection.DeleteRanges(rows);
        FillRangeList();
    });
    connect(m_checkAll, &QCheckBox::toggled, this, [this](bool all) {
        m_selection.SetAll(all);
        RefreshChecks();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Only the middle column holds ticks; a click on the number or the name changes nothing.
        // Cells are not editable, so this handler is the way a single tick is flipped by hand.
        if (c != 1)
            return;
        m_selection.SetTicked(r, !m_selection.IsTicked(r));
        RefreshChecks();
    });
    // The tick cells were created blank, so the state the selection starts with has to be drawn
    // once here.
    RefreshChecks();
    FillRangeList();
    resize(480, 520);
}

// The range dialog holds a raw pointer to this one, so it is closed here whichever way this dialog
// goes away.
CDlgPostProcessing::~CDlgPostProcessing() { CloseAveFreqDialog(); }

void CDlgPostProcessing::CheckOnlySystem(int row)
{
    m_selection.CheckOnlySystem(row);
    RefreshChecks();
}

// Writes the selection's state into the tick cells. The cells are never read back, so code that
// changes ticks through GetSelection() has to call this afterwards.
void CDlgPostProcessing::RefreshChecks()
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->item(r, 1)->setText(m_selection.IsTicked(r) ? kTicked : kUnticked);
}

// Can be called repeatedly: setRowCount drops surplus rows, and setItem deletes the item it
// replaces, as the table owns its items.
void CDlgPostProcessing::FillRangeList()
{
    const auto ranges = m_selection.GetRangeTexts();
    m_ranges->setRowCount(int(ranges.size()));
    for (int i = 0; i < ranges.size(); ++i) {
        m_ranges->setItem(i, 0, new QTableWidgetItem(ranges[i].first));
        m_ranges->setItem(i, 1, new QTableWidgetItem(ranges[i].second));
    }
}

// Returns the result of ExportSystemEtls, or false when validation or an exception stops it. A
// failed validation may leave the message empty, and then nothing is shown.
bool CDlgPostProcessing::OutputToExcel()
{
    QString message;
    if (!m_selection.Validate(&message)) {
        if (!message.isEmpty())
            HarloUser().ShowMessage(message);
        return false;
    }
    CDialogRows rows(m_selection.GetSystems(), m_flags, m_nKind);
    bool ok = false;
    // Starts as Failed because an exception skips the GetStop call. A general exception therefore
    // shows its own text and then the failed message below.
    COutput::Stop stop = COutput::Stop::Failed;
    try {
        COutput output;
        ok = output.ExportSystemEtls(m_selection.GetModels(), rows);
        stop = output.GetStop();
    } catch (const COutputNotAvailable& e) {
        // Returns at once, so this text is not followed by the failed message.
        HarloUser().ShowMessage(QString::fromUtf8(e.what()));
        return false;
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromUtf8(e.what()));
    }
    // The user's own stop is no failure: a file dialog cancelled has nothing to tell.
    if (ok)
        HarloUser().ShowMessage(CHarloDoc::kProcessComplete);
    else if (stop == COutput::Stop::Cancelled)
        HarloUser().ShowMessage(CHarloDoc::kProcessCancelled);
    else if (stop != COutput::Stop::FileNotChosen)
        HarloUser().ShowMessage(CHarloDoc::kProcessFailed);
    return ok;
}

// The bands are read from the parent's selection once, here. Both boxes list the same bands, and
// each entry carries its band index as data for AddRange.
CDlgSelAveFreq::CDlgSelAveFreq(CDlgPostProcessing* parent)
    : QDialog(parent)
    , m_parent(parent)
{
    setWindowTitle(QStringLiteral("Average Frequency[Hz]"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Start"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("End"), this), 0, 2);
    m_start = new QComboBox(this);
    m_end = new QComboBox(this);
    layout->addWidget(m_start, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Hz -"), this), 1, 1);
    layout->addWidget(m_end, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Hz"), this), 1, 3);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    add->setDefault(true);
    layout->addWidget(add, 2, 0);
    layout->addWidget(cancel, 2, 2);
    const QStringList bands = parent->GetSelection().GetBandTexts();
    for (int i = 0; i < bands.size(); ++i) {
        m_start->addItem(bands[i], i);
        m_end->addItem(bands[i], i);
    }
    // Starts on the widest range: 5 bands give indices 0 and 4. Without bands neither box has a
    // current entry, and AddRange returns early.
    m_start->setCurrentIndex(0);
    m_end->setCurrentIndex(int(bands.size()) - 1);
    connect(add, &QPushButton::clicked, this, &CDlgSelAveFreq::AddRange);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void CDlgSelAveFreq::AddRange()
{
    if (m_start->currentIndex() < 0 || m_end->currentIndex() < 0)
        return;
    // An empty answer means the range was taken, and the parent's list is redrawn. The dialog
    // stays open either way, so several ranges can be added in a row.
    const QString message = m_parent->GetSelection().AddRange(m_start->currentData().toInt(), m_end->currentData().toInt());
    if (!message.isEmpty()) {
        HarloUser().ShowMessage(message);
        return;
    }
    m_parent->FillRangeList();
}

CDlgPostProcessing* ShowPostProcessingDialog(const QStringList& systems, CZoArray<int>* flags, QWidget* parent, int kind)
{
    // An open dialog is returned as it is; the systems, flags, parent and kind of this call are
    // then ignored.
    if (!Dialog()) {
        Dialog() = new CDlgPostProcessing(systems, flags, parent, kind);
        Dialog()->show();
    }
    return Dialog();
}

CDlgPostProcessing* GetPostProcessingDialog() { return Dialog(); }

void ClosePostProcessingDialog()
{
    CloseAveFreqDialog();
    // At once, or hidden and gone once the program is idle (its output's run may still use it).
    if (CDlgPostProcessing* dialog = Dialog().data()) {
        // Cleared before the disposal, so the dialog already counts as closed while Dispose may
        // still be keeping it, and a new one can be shown meanwhile.
        Dialog().clear();
        CZoModalLoop::Dispose(dialog);
    }
}

// The parent must not be null, as the constructor reads its selection. An already open range
// dialog keeps its first parent, whatever is passed here.
CDlgSelAveFreq* ShowAveFreqDialog(CDlgPostProcessing* parent)
{
    if (!AveDialog()) {
        AveDialog() = new CDlgSelAveFreq(parent);
        AveDialog()->show();
    }
    return AveDialog();
}

CDlgSelAveFreq* GetAveFreqDialog() { return AveDialog(); }

// Reached both from ClosePostProcessingDialog and from the main dialog's destructor; the second
// call finds the pointer null and does nothing.
void CloseAveFreqDialog()
{
    if (CDlgSelAveFreq* dialog = AveDialog().data()) {
        AveDialog().clear();
        CZoModalLoop::Dispose(dialog);
    }
}
