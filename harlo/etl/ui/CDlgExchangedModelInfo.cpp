/*
 * Shows how a replaced model was made and offers a graph comparing it with the values used. The
 * constructor reads nearly everything from m_info once and fills the widgets; only the plate list
 * changes later, following the current SYSTEM. When m_info reports that its subject has gone, a
 * posted call closes the dialog. The free functions at the end keep a single dialog, which deletes
 * itself on closing.
 */
#include "etl/ui/CDlgExchangedModelInfo.h"

#include "etl/ui/CUserEtlWindow.h"

#include "core/HarloIds.h"

#include "framework/CZoModalLoop.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Turns null by itself once the closed dialog is deleted, so the test in
// ShowExchangedModelInfoDialog needs no other bookkeeping.
QPointer<CDlgExchangedModelInfo>& Instance()
{
    static QPointer<CDlgExchangedModelInfo> dialog;
    return dialog;
}

} // namespace

CDlgExchangedModelInfo::CDlgExchangedModelInfo(int model, QWidget* parent)
    : QDialog(parent)
    , m_info(model)
{
    setWindowTitle(QStringLiteral("Settings of Replaced Model"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("1) Model to replace ETLs"), this));
    auto* first = new QHBoxLayout;
    m_base = new QLabel(this);
    m_flanking = new QLabel(this);
    first->addWidget(m_base, 1);
    first->addWidget(m_flanking);
    layout->addLayout(first);
    layout->addWidget(new QLabel(QStringLiteral("2) Replacing ETL values from"), this));
    m_source = new QLabel(this);
    layout->addWidget(m_source);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("3) Replaced SYSTEMs"), this));
    m_systems = new QListWidget(this);
    left->addWidget(m_systems);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("4) Plates to Replace ETLs"), this));
    m_plates = new QTableWidget(0, 3, this);
    m_plates->setHorizontalHeaderLabels({QStringLiteral("Panels"), QStringLiteral("Cavity1"), QStringLiteral("Cavity2")});
    m_plates->verticalHeader()->setVisible(false);
    m_plates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 3; ++c)
        m_plates->setColumnWidth(c, 160);
    right->addWidget(m_plates);
    lists->addLayout(left, 1);
    lists->addLayout(right, 2);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    m_graph = new QPushButton(QStringLiteral("Show ETL Graph"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(m_graph);
    buttons->addStretch(1);
    buttons->addWidget(close);
    m_reason = new QLabel(this);
    m_reason->setWordWrap(true);
    layout->addWidget(m_reason);
    layout->addLayout(buttons);

    // A negative number means the base model cannot be found; the label then stays blank, while
    // the other texts are still shown.
    if (m_info.GetBaseModel() >= 0)
        m_base->setText(m_info.GetBaseName());
    m_source->setText(m_info.GetSourceText());
    m_flanking->setText(m_info.GetFlankingText());
    for (const auto& [index, name] : m_info.GetSystems()) {
        auto* item = new QListWidgetItem(name, m_systems);
        // The index is stored with the row, as the plates are looked up by SYSTEM index and not by
        // list row.
        item->setData(Qt::UserRole, index);
    }
    // A grey button says why (the model it replaced deleted since, say).
    const QString why = m_info.WhyNoGraph();
    m_graph->setEnabled(why.isEmpty());
    m_graph->setToolTip(why);
    m_reason->setText(why);
    m_reason->setVisible(!why.isEmpty());
    // Connected after the list is filled, so no plates are loaded until the user picks a SYSTEM.
    connect(m_systems, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem* item = m_systems->item(row))
            ShowPlates(item->data(Qt::UserRole).toInt());
    });
    // Reached only while the button is enabled, that is when WhyNoGraph gave an empty text as the
    // dialog was built.
    connect(m_graph, &QPushButton::clicked, this, [this] {
        OpenUserEtls(parentWidget(), m_info.GetBaseModel(), m_info.GetModel(), m_info.GetKind(), false);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(700, 450);
    // What it shows went (Delete Models, File > Close, a script): it closes. The notice comes while
    // the element is being destroyed, so the close waits for the event loop.
    m_info.SetGoneNotice([this] { CZoModalLoop::Post(this, [this] { CloseIfGone(); }); });
}

void CDlgExchangedModelInfo::CloseIfGone()
{
    // Asked again because this runs later, from the event loop, and closes only if the subject is
    // really gone by then.
    if (m_info.IsGone())
        close();
}

// Closes the windows of both kinds without asking m_info, so the clean-up does not depend on what
// is left of the model.
CDlgExchangedModelInfo::~CDlgExchangedModelInfo()
{
    CloseUserEtlWindows(kHarloKindAcoustic);
    CloseUserEtlWindows(kHarloKindStructural);
}

void CDlgExchangedModelInfo::keyPressEvent(QKeyEvent* event)
{
    // Swallowed here, as QDialog would otherwise reject the dialog on Escape; other keys keep
    // their usual effect.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Replaces the whole table with the plates of one SYSTEM. The cells are for display only, so
// unlike the replacement dialog it needs no flag to tell filling from editing.
void CDlgExchangedModelInfo::ShowPlates(int system)
{
    const auto plates = m_info.GetPlates(system);
    m_plates->setRowCount(int(plates.size()));
    for (int r = 0; r < plates.size(); ++r) {
        auto* name = new QTableWidgetItem(plates[r].name);
        name->setData(Qt::UserRole, plates[r].plate);
        m_plates->setItem(r, 0, name);
        m_plates->setItem(r, 1, new QTableWidgetItem(plates[r].side1));
        m_plates->setItem(r, 2, new QTableWidgetItem(plates[r].side2));
    }
}

CDlgExchangedModelInfo* ShowExchangedModelInfoDialog(int model, QWidget* parent)
{
    // While a dialog is open, both arguments are ignored: asking for another model returns the one
    // already shown. To show a different model, close the dialog first.
    if (!Instance()) {
        Instance() = new CDlgExchangedModelInfo(model, parent);
        Instance()->show();
    }
    return Instance();
}

void CloseExchangedModelInfoDialog()
{
    if (CDlgExchangedModelInfo* dialog = Instance().data()) {
        // Cleared first, so that a dialog whose disposal is delayed is no longer handed out and a
        // new one can be made meanwhile.
        Instance().clear();
        CZoModalLoop::Dispose(dialog);
    }
}
