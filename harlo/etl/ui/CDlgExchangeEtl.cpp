/*
 * Lets the user choose a model to replace, the source of the replacing values, SYSTEMs and plates,
 * and hands those choices to the replacement run. The dialog holds only widgets; the choices live
 * in m_selection, which its handlers write and from which the lists are refilled. Choosing the
 * model to replace comes first, because it enables the source radios and fills the SYSTEM list,
 * whose current row then fills the plate list. SYSTEMs are tracked by name and watched by guards,
 * since their positions can shift while the dialog is open. Free functions at the end keep one
 * dialog for structural kinds and one for the rest.
 */
#include "etl/ui/CDlgExchangeEtl.h"

#include "etl/ui/CExchangeEtlPanelListCtrl.h"
#include "etl/ui/CUserEtlWindow.h"

#include "etl/CExchangeEtlPlateRevo.h"

#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/IHarloUserInteraction.h"

#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returned by reference so that Show can store a dialog and Close can clear it. The QPointer turns
// null by itself when a dialog deletes itself after closing, so a later Show makes a new one.
QPointer<CDlgExchangeEtl>& Instance(int kind)
{
    static QPointer<CDlgExchangeEtl> acoustic, structural;
    return IsStructuralKind(kind) ? structural : acoustic;
}

CDlgExchangeEtl* Show(int kind, QWidget* parent)
{
    QPointer<CDlgExchangeEtl>& dialog = Instance(kind);
    if (!dialog) {
        dialog = new CDlgExchangeEtl(kind, parent);
        dialog->show();
    }
    return dialog;
}

void Close(int kind)
{
    // At once, or hidden and gone once the program is idle (its OK's run may still use it).
    if (CDlgExchangeEtl* dialog = Instance(kind).data()) {
        // The pointer is cleared before the dialog is disposed of, because the dialog may live on
        // for a while; from here on Show makes a new one and GetExchangeEtlDialog returns null.
        Instance(kind).clear();
        CZoModalLoop::Dispose(dialog);
    }
}

} // namespace

CDlgExchangeEtl::CDlgExchangeEtl(int kind, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_selection(kind)
{
    const bool structural = IsStructuralKind(kind);
    setWindowTitle(structural ? QStringLiteral("Make a new Structural ETL Replaced Model.")
                              : QStringLiteral("Make a new Acoustic ETL Replaced Model."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The windows that show the user-definition model's values go before it does.
    m_selection.SetBeforeUserModelDeleted([kind] { CloseUserEtlWindows(kind); });
    // The plate list's radiation ratios come from the model program, one process per dialog.
    if (structural)
        m_selection.SetPlateData(std::make_unique<CExchangeEtlPlateRevo>());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("1) Select a Models to replace ETLs."), this));
    auto* first = new QHBoxLayout;
    m_replaced = new QComboBox(this);
    first->addWidget(m_replaced, 1);
    if (structural) {
        first->addWidget(new QLabel(QStringLiteral("without flanking"), this));
    } else {
        // Both flanking radios are made for the acoustic dialog only. In the structural one they
        // stay null, which IsWithoutFlanking relies on and callers of the two getters must expect.
        m_with = new QRadioButton(QStringLiteral("with flanking"), this);
        m_without = new QRadioButton(QStringLiteral("without flanking"), this);
        m_without->setChecked(true);
        // Each pair is a choice of its own: a source chosen below keeps the flanking choice.
        auto* flanking = new QButtonGroup(this);
        flanking->addButton(m_with);
        flanking->addButton(m_without);
        first->addWidget(m_with);
        first->addWidget(m_without);
    }
    layout->addLayout(first);

    layout->addWidget(new QLabel(QStringLiteral("2) Select replacing ETL values."), this));
    auto* sources = new QGridLayout;
    m_fromModelRadio = new QRadioButton(QStringLiteral("Reaplce ETL values from another model."), this);
    m_userRadio = new QRadioButton(QStringLiteral("Reaplce ETL values from user difinition values."), this);
    m_from = new QComboBox(this);
    m_define = new QPushButton(QStringLiteral("Define User ETLs"), this);
    auto* source = new QButtonGroup(this);
    source->addButton(m_fromModelRadio);
    source->addButton(m_userRadio);
    sources->addWidget(m_fromModelRadio, 0, 0);
    sources->addWidget(m_from, 0, 1);
    sources->addWidget(m_userRadio, 1, 0);
    sources->addWidget(m_define, 1, 1);
    layout->addLayout(sources);

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("3) Selecte SYSTEMs to Replace ETLs"), this));
    m_systemList = new QListWidget(this);
    left->addWidget(m_systemList);
    lists->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(structural ? QStringLiteral("4) Select Plates to Replace ETLs")
                                           : QStringLiteral("4) Select Plates to Replace ETLs of Insulation"),
                                this));
    auto* plates = new CExchangeEtlPanelListCtrl(this);
    // The structural list's cavity column offers the two sides of the plate's face.
    if (structural)
        plates->SetDropListColumn(1);
    m_plates = plates;
    m_plates->verticalHeader()->setVisible(false);
    m_plates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column order must match the cells ShowPlates sets: column 0 carries the tick and the
    // plate number, and the structural list has two more value columns after its single cavity
    // column.
    const QStringList columns = structural ? QStringList{QStringLiteral("Panels"), QStringLiteral("Cavity"),
                                                         QStringLiteral("Panel Err. [dB]"), QStringLiteral("Rad Max/Current [dB]")}
                                           : QStringList{QStringLiteral("Panels"), QStringLiteral("Cavity1"),
                                                         QStringLiteral("Cavity2")};
    m_plates->setColumnCount(int(columns.size()));
    m_plates->setHorizontalHeaderLabels(columns);
    for (int c = 0; c < columns.size(); ++c)
        m_plates->setColumnWidth(c, c < 2 || !structural ? 160 : 100);
    right->addWidget(m_plates);
    m_checkAll = new QCheckBox(QStringLiteral("&Check All"), this);
    right->addWidget(m_checkAll);
    lists->addLayout(right, 2);
    layout->addLayout(lists, 1);

    auto* options = new QHBoxLayout;
    const QStringList names = structural ? QStringList{QStringLiteral("Radiation"), QStringLiteral("Dissipation (Panel)"),
                                                       QStringLiteral("Transmission Decay"), QStringLiteral("Dissipation (Source)")}
                                         : QStringList{QStringLiteral("Insutation"), QStringLiteral("Absorption (Source)")};
    // The order of the names is the order of the flags RunReplacement passes on, so a name moved
    // here moves its flag too.
    for (const QString& name : names) {
        auto* box = new QCheckBox(name, this);
        box->setChecked(true);
        m_options.append(box);
        options->addWidget(box);
    }
    options->addStretch(1);
    layout->addLayout(options);
    layout->addWidget(new QLabel(QStringLiteral("5) Options (Using the options below will cause longer calculation time.)"), this));
    m_makeCorvel = new QCheckBox(QStringLiteral("Make a new Corvel project file for a ETL replaced model.\n(You can make the Corvel project file later from [Model Info.]menu.)"), this);
    m_calcAll = new QCheckBox(structural ? QStringLiteral("Calculate new ETL values of all related Target cavities.\n(If this option is not used, only ETL values for main target cavity will be calculated.)")
                                         : QStringLiteral("Calculate new ETL values of all related Target/Source cavities.\n(If this option is not used, only ETL values for main target cavity will be calculated.)"),
                              this);
    // The project supplies the starting state of both options; without a project they start
    // unticked.
    if (CHarloProject* project = m_selection.GetProject()) {
        m_makeCorvel->setChecked(project->GetMakeCorvelProject() != 0);
        m_calcAll->setChecked(project->GetCalcAllCavities() != 0);
    }
    layout->addWidget(m_makeCorvel);
    layout->addWidget(m_calcAll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    for (const auto& item : m_selection.GetModels())
        m_replaced->addItem(item.text, item.data);
    // A combo box makes its first entry current when it is filled, so the choice is reset to show
    // that no model has been picked yet. The source controls below stay grey until
    // OnReplacedChosen enables them.
    m_replaced->setCurrentIndex(-1);
    m_from->setEnabled(false);
    m_define->setEnabled(false);
    m_fromModelRadio->setEnabled(false);
    m_userRadio->setEnabled(false);
    m_makeCorvel->setEnabled(false);
    m_selection.DeleteUserDefinitionModel();

    // The activated signal comes from the user's choice and not from changes made in code, so
    // RefillModels can clear and refill both combo boxes without running these handlers.
    connect(m_replaced, &QComboBox::activated, this, &CDlgExchangeEtl::OnReplacedChosen);
    connect(m_from, &QComboBox::activated, this, [this](int) { m_selection.SetFromModel(m_from->currentData().toInt()); });
    connect(m_fromModelRadio, &QRadioButton::toggled, this, &CDlgExchangeEtl::OnSourceRadio);
    connect(m_userRadio, &QRadioButton::toggled, this, &CDlgExchangeEtl::OnSourceRadio);
    connect(m_define, &QPushButton::clicked, this, &CDlgExchangeEtl::OnDefineUserEtls);
    connect(m_systemList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is current; item() then gives null and the plates are left
        // alone.
        if (QListWidgetItem* item = m_systemList->item(row))
            ShowPlates(SystemIndexOf(item->data(Qt::UserRole).toString()));
    });
    connect(m_plates, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Filling the table fires this signal as well, so m_filling keeps ShowPlates from writing
        // its own values back as if the user had ticked them. Only column 0 has a tick.
        if (m_filling || item->column() != 0)
            return;
        m_selection.SetPlateChecked(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        SyncCheckAll();
    });
    // Each changed tick runs the itemChanged handler above, which stores it in m_selection and
    // calls SyncCheckAll. With three unticked plates, the first one set turns the box off again
    // and the third turns it back on; the loop is not disturbed, because it works from the
    // argument and SyncCheckAll blocks the box's signal.
    connect(m_checkAll, &QCheckBox::toggled, this, [this](bool all) {
        for (int r = 0; r < m_plates->rowCount(); ++r)
            m_plates->item(r, 0)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { RunReplacement(); });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    resize(760, 620);
}

// The body runs before the members are destroyed, so the windows showing user values close while
// m_selection still exists.
CDlgExchangeEtl::~CDlgExchangeEtl()
{
    CloseUserEtlWindows(m_kind);
}

bool CDlgExchangeEtl::event(QEvent* event)
{
    // Other windows may have changed models or SYSTEMs while this one was in the background, so
    // both are read again before the base class handles the activation.
    if (event->type() == QEvent::WindowActivate) {
        RefillModels();
        RefillSystems();
    }
    return QDialog::event(event);
}

// Entries carry the model number as data, and the choice is restored by that number and not by
// row. With models 0, 1 and 2 and model 1 to be replaced, the second box offers 0 and 2, so model
// 2 is found at row 1. A number no longer listed gives row -1, which shows no choice.
void CDlgExchangeEtl::RefillModels()
{
    m_replaced->clear();
    for (const auto& item : m_selection.GetModels())
        m_replaced->addItem(item.text, item.data);
    const int replaced = m_selection.GetReplacedModel();
    m_replaced->setCurrentIndex(m_replaced->findData(replaced));
    m_from->clear();
    if (replaced < 0)
        return;
    for (const auto& item : m_selection.GetModels())
        if (item.data != replaced)
            m_from->addItem(item.text, item.data);
    m_from->setCurrentIndex(m_from->findData(m_selection.GetFromModel()));
}

void CDlgExchangeEtl::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape. Accepting the event here also keeps it from
    // travelling on to the parent.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgExchangeEtl::OnReplacedChosen(int comboIndex)
{
    if (comboIndex < 0)
        return;
    // The number is read before anything is cleared, since comboIndex refers to the entries as
    // they stand now.
    const int model = m_replaced->itemData(comboIndex).toInt();
    m_from->clear();
    for (const auto& item : m_selection.SetReplacedModel(model))
        m_from->addItem(item.text, item.data);
    m_from->setCurrentIndex(-1);
    // The deletion of a user-definition model may have moved the models: fill the choice anew.
    m_replaced->clear();
    for (const auto& item : m_selection.GetModels())
        m_replaced->addItem(item.text, item.data);
    // The selection is asked for the number again instead of reusing the local one, which may be
    // out of date after the call to SetReplacedModel.
    m_replaced->setCurrentIndex(m_replaced->findData(m_selection.GetReplacedModel()));
    m_fromModelRadio->setEnabled(true);
    m_userRadio->setEnabled(true);
    m_makeCorvel->setEnabled(m_selection.CanMakeCorvel());
    // Emptying the list first leaves RefillSystems no ticks and no current SYSTEM to carry over,
    // so a newly chosen model starts with every SYSTEM unticked and no plates shown.
    m_systemList->clear();
    m_plates->setRowCount(0);
    SyncCheckAll();
    RefillSystems();
}

// Compares the offered SYSTEMs with those listed and returns early when nothing changed. Otherwise
// it notes ticks and current SYSTEM by name, rebuilds rows and guards together, and puts both
// back.
void CDlgExchangeEtl::RefillSystems()
{
    // Reset before the early return below, or a later deletion would find the flag still set and
    // never queue a refill.
    m_refillQueued = false;
    const QList<CExchangeEtlSelection::Item> offered = m_selection.GetSystems();
    // The same SYSTEMs, none of them gone: the list stays as the user left it.
    bool same = offered.size() == m_systemList->count() && offered.size() == qsizetype(m_systemGuards.size());
    // Names alone are not enough: a SYSTEM deleted and made again under the same name looks equal,
    // but its old guard is empty, so the row needs a new one.
    for (int i = 0; same && i < offered.size(); ++i)
        same = offered[i].text == m_systemList->item(i)->data(Qt::UserRole).toString() && m_systemGuards[size_t(i)]->Get();
    if (same)
        return;
    // Names survive a shift of positions. If A and B are ticked and A is deleted, B comes back
    // ticked although it now stands one row higher.
    QSet<QString> ticked;
    for (int i = 0; i < m_systemList->count(); ++i)
        if (m_systemList->item(i)->checkState() == Qt::Checked)
            ticked.insert(m_systemList->item(i)->data(Qt::UserRole).toString());
    const QListWidgetItem* current = m_systemList->currentItem();
    const QString shown = current ? current->data(Qt::UserRole).toString() : QString();
    // The guards go with the rows they belong to; guard i must always stand for row i, as the
    // comparison above assumes.
    m_systemGuards.clear();
    // Keeps currentRowChanged quiet until the end of the method. Without it, clearing the list and
    // setting the current row would load plates again, which in the structural dialog means
    // waiting for the model program.
    const QSignalBlocker quiet(m_systemList);
    m_systemList->clear();
    const CHarloProject* project = m_selection.GetProject();
    const CHarloSystemGroup* common = project ? project->GetSystemGroup(m_kind, 1) : nullptr;
    const QPointer<CDlgExchangeEtl> self(this);
    int shownRow = -1;
    for (const auto& item : offered) {
        auto* entry = new QListWidgetItem(item.text, m_systemList);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(ticked.contains(item.text) ? Qt::Checked : Qt::Unchecked);
        entry->setData(Qt::UserRole, item.text);
        if (item.text == shown)
            shownRow = m_systemList->count() - 1;
        // Deleted by Define SYSTEM or any other path: the list is filled anew, not here while
        // the SYSTEM is going.
        CHarloSystem* system = common ? common->GetSystem(item.data) : nullptr;
        // A guard is added for each row, even when no SYSTEM was found, so that both counts stay
        // equal.
        m_systemGuards.push_back(std::make_unique<CMElementGuard>(system, [self] {
            // The flag merges notices: three SYSTEMs deleted in one go queue a single refill,
            // which then reads the final state.
            if (!self || self->m_refillQueued)
                return;
            self->m_refillQueued = true;
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->RefillSystems(); }, Qt::QueuedConnection);
        }));
    }
    // The plates shown belong to the model to replace, not to a SYSTEM's place: they stay while
    // their SYSTEM does.
    m_systemList->setCurrentRow(shownRow);
    // A SYSTEM was shown and is no longer offered, so its plates must not stay on screen and be
    // ticked. When none was shown, there is nothing to empty.
    if (shownRow < 0 && !shown.isEmpty()) {
        m_plates->setRowCount(0);
        SyncCheckAll();
    }
}

// Turns a name into the position it has at this moment. The result should be used at once and not
// stored, as a deletion can shift it; with equal names the first one wins.
int CDlgExchangeEtl::SystemIndexOf(const QString& name) const
{
    for (const auto& item : m_selection.GetSystems())
        if (item.text == name)
            return item.data;
    return -1;
}

bool CDlgExchangeEtl::IsWithoutFlanking() const
{
    // A null m_with means the structural dialog, so the answer there is always true.
    return !m_with || !m_with->isChecked();
}

// Both radios are connected here, so a switch runs this twice, once for each button. That does no
// harm, as the result depends only on their current state.
void CDlgExchangeEtl::OnSourceRadio()
{
    m_from->setEnabled(m_fromModelRadio->isChecked());
    m_define->setEnabled(m_userRadio->isChecked());
}

void CDlgExchangeEtl::OnDefineUserEtls()
{
    const int user = m_selection.DefineUserEtls();
    // A negative number means there is no user-definition model to open.
    if (user < 0)
        return;
    OpenUserEtls(parentWidget(), m_selection.GetReplacedModel(), user, m_kind, true);
}

// Also called from outside through the public interface. It reads the rows from m_selection, so
// ticks made earlier come back when the user returns to a SYSTEM.
void CDlgExchangeEtl::ShowPlates(int system)
{
    m_filling = true;
    // The structural list waits for the model program.
    const bool structural = IsStructuralKind(m_kind);
    if (structural)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto rows = m_selection.GetPlates(system);
    if (structural)
        QApplication::restoreOverrideCursor();
    // Surplus rows are dropped and remaining ones reused; setItem deletes the cell it replaces, so
    // the old items need no clean-up.
    m_plates->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* name = new QTableWidgetItem(rows[r].name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(rows[r].checked ? Qt::Checked : Qt::Unchecked);
        // The plate number kept here is what the itemChanged handler passes to SetPlateChecked;
        // the row number alone would not do.
        name->setData(Qt::UserRole, rows[r].plate);
        m_plates->setItem(r, 0, name);
        auto* side = new QTableWidgetItem(rows[r].side1);
        side->setData(CExchangeEtlPanelListCtrl::kChoicesRole, rows[r].sides);
        m_plates->setItem(r, 1, side);
        if (IsStructuralKind(m_kind)) {
            m_plates->setItem(r, 2, new QTableWidgetItem(rows[r].panelError));
            m_plates->setItem(r, 3, new QTableWidgetItem(rows[r].radiation));
        } else {
            m_plates->setItem(r, 2, new QTableWidgetItem(rows[r].side2));
        }
    }
    // Cleared only after the last cell is set. SyncCheckAll then runs once for the finished table.
    m_filling = false;
    SyncCheckAll();
}

void CDlgExchangeEtl::SyncCheckAll()
{
    // The box tells the state of the plates shown, whatever was ticked for another SYSTEM.
    bool all = m_plates->rowCount() > 0;
    for (int r = 0; r < m_plates->rowCount() && all; ++r)
        all = m_plates->item(r, 0) && m_plates->item(r, 0)->checkState() == Qt::Checked;
    // Without the blocker, switching the box off here would fire toggled and untick every plate
    // the user had ticked.
    const QSignalBlocker quiet(m_checkAll);
    m_checkAll->setChecked(all);
}

// Gathers the choices from the widgets, runs the replacement and closes the dialog only if it ran.
// Plates are not gathered here, since their ticks are already in m_selection.
CExchangeEtlSelection::Outcome CDlgExchangeEtl::RunReplacement()
{
    CZoArray<int> systems, options;
    // The ticked SYSTEMs where they stand now; one deleted since it was ticked is left out.
    for (int i = 0; i < m_systemList->count(); ++i) {
        if (m_systemList->item(i)->checkState() != Qt::Checked)
            continue;
        if (const int at = SystemIndexOf(m_systemList->item(i)->data(Qt::UserRole).toString()); at >= 0)
            systems.Add(at);
    }
    // One flag per box in the order of creation: four for structural, two for acoustic. With only
    // the first acoustic box ticked the array is 1, 0.
    for (QCheckBox* box : m_options)
        options.Add(box->isChecked() ? 1 : 0);
    // Declared outside the try so that the exception path can return it as constructed.
    CExchangeEtlSelection::Outcome outcome;
    try {
        outcome = m_selection.Run(systems, options, IsWithoutFlanking(), m_makeCorvel->isChecked(),
                                  m_calcAll->isChecked());
    } catch (const CHarloUserException&) {
        // The reason was shown; the dialog stays open.
        return outcome;
    }
    if (!outcome.message.isEmpty())
        HarloUser().ShowMessage(outcome.message);
    // A run that did not take place leaves the dialog open with its choices, so the user can
    // correct them. The outcome is a local, so it can still be returned after close().
    if (outcome.ran)
        close();
    return outcome;
}

CDlgExchangeEtl* ShowExchangeEtlAcDialog(QWidget* parent) { return Show(kHarloKindAcoustic, parent); }
CDlgExchangeEtl* ShowExchangeEtlStDialog(QWidget* parent) { return Show(kHarloKindStructural, parent); }
// Only looks the dialog up and never creates it; the result is null when none is open.
CDlgExchangeEtl* GetExchangeEtlDialog(int kind) { return Instance(kind); }
void CloseExchangeEtlAcDialog() { Close(kHarloKindAcoustic); }
void CloseExchangeEtlStDialog() { Close(kHarloKindStructural); }
