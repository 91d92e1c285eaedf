/*
 * Lets the user set fixed or automatic axis ranges for chart windows through one modeless dialog.
 * SetDocument binds an element and loads its stored settings into the controls, UpdateEnabling
 * greys out what does not apply, and accept reads the controls back, checks them, writes them and
 * emits settingsApplied with the elements written. The bound element is held through a guard whose
 * notice leads to ElementGone, so the dialog can outlive it. The open, get and close functions
 * share one file-level pointer to the dialog.
 */
#include "views/ui/CDlgCustomGraph.h"

#include "framework/CZoModalLoop.h"

#include "views/CTableSettings.h"
#include "views/RevoViewsStringIds.h"
#include "views/ui/CHSEADataGraphView.h"
#include "views/ui/CViewClipboard.h"

#include "model/IRevoUserInteraction.h"

#include "element/CMElement.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Becomes null by itself when the dialog is deleted, by its close button or with its parent, so
// the next open creates a new one.
QPointer<CDlgCustomGraph> g_dialog;

const QString kLogMinimumMessage =
    QStringLiteral("The value axis is logarithmic: it has no 0 or below. Enter a minimum above 0.");

// Ten significant digits without trailing zeros: 0.5 shows as 0.5, one third as 0.3333333333, and
// very small or large values switch to exponent form.
QString Number(double v)
{
    return QString::number(v, 'g', 10);
}

bool ReadNumber(QLineEdit* edit, double& out)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

CDlgCustomGraph::CDlgCustomGraph(QWidget* parent)
    : QDialog(parent), m_name(new QLabel(this)), m_mainAuto(new QRadioButton(tr("Automatic"), this)),
      m_mainManual(new QRadioButton(tr("Manual"), this)), m_diffAuto(new QRadioButton(tr("Automatic"), this)),
      m_diffManual(new QRadioButton(tr("Manual"), this)), m_mainMin(new QLineEdit(this)),
      m_mainMax(new QLineEdit(this)), m_diffMin(new QLineEdit(this)), m_diffMax(new QLineEdit(this)),
      m_share(new QDoubleSpinBox(this)), m_scopeThis(new QRadioButton(tr("This window"), this)),
      m_scopeAll(new QRadioButton(tr("Every data table and comparison window"), this))
{
    setObjectName(QStringLiteral("CustomGraph"));
    setWindowTitle(tr("Graph Settings"));
    // The notice comes while the element is being destroyed, maybe on a worker: the controls
    // follow once the event loop runs there.
    m_element.SetNotice([this] {
        // A queued call is dropped by Qt if the dialog is destroyed before the event loop delivers
        // it.
        if (QThread::currentThread() == thread())
            ElementGone();
        else
            QMetaObject::invokeMethod(this, &CDlgCustomGraph::ElementGone, Qt::QueuedConnection);
    });
    m_share->setRange(0.1, 0.9);
    m_share->setSingleStep(0.05);
    // The spin box rounds to these two decimals, so a stored share of 0.333 shows, and is read
    // back, as 0.33.
    m_share->setDecimals(2);
    m_share->setValue(0.2);
    // One group for each pair: choosing a mode for one axis must not uncheck the other axis's mode
    // or the scope.
    auto* mainGroup = new QButtonGroup(this);
    mainGroup->addButton(m_mainAuto, 0);
    mainGroup->addButton(m_mainManual, 1);
    auto* diffGroup = new QButtonGroup(this);
    diffGroup->addButton(m_diffAuto, 0);
    diffGroup->addButton(m_diffManual, 1);
    auto* scope = new QButtonGroup(this);
    scope->addButton(m_scopeThis, 0);
    scope->addButton(m_scopeAll, 1);
    m_scopeThis->setChecked(true);
    // idClicked comes from clicks and not from setChecked, so code that sets the radios has to
    // call UpdateEnabling itself.
    connect(mainGroup, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
    connect(diffGroup, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });

    auto* mainBox = new QGroupBox(tr("Value axis"), this);
    auto* mainForm = new QFormLayout(mainBox);
    auto* mainModes = new QHBoxLayout;
    mainModes->addWidget(m_mainAuto);
    mainModes->addWidget(m_mainManual);
    mainForm->addRow(mainModes);
    mainForm->addRow(tr("Minimum"), m_mainMin);
    mainForm->addRow(tr("Maximum"), m_mainMax);
    auto* diffBox = new QGroupBox(tr("Difference axis"), this);
    auto* diffForm = new QFormLayout(diffBox);
    auto* diffModes = new QHBoxLayout;
    diffModes->addWidget(m_diffAuto);
    diffModes->addWidget(m_diffManual);
    diffForm->addRow(diffModes);
    diffForm->addRow(tr("Minimum"), m_diffMin);
    diffForm->addRow(tr("Maximum"), m_diffMax);
    diffForm->addRow(tr("Share of the height"), m_share);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this);
    // The Ok role keeps Enter and the accepted signal working; the text says Apply because accept
    // leaves the dialog open.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Apply"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCustomGraph::accept);
    // close() also deletes the dialog once OpenCustomGraphDialog has set WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(mainBox);
    layout->addWidget(diffBox);
    layout->addWidget(m_scopeThis);
    layout->addWidget(m_scopeAll);
    layout->addWidget(buttons);
    // Nothing is bound yet, so this disables the controls of both axes until SetDocument is
    // called.
    UpdateEnabling();
}

void CDlgCustomGraph::SetDocument(CMElement* element, bool comparison)
{
    // Bound before the controls are filled, because UpdateEnabling at the end asks the guard
    // whether there is an element.
    m_element.Reset(element);
    m_comparison = comparison;
    CCustomGraphSettings s;
    s.Read(element);
    m_name->setText(element ? element->GetName() : QString());
    // A mode other than 1 counts as automatic. In an exclusive group, unchecking the checked
    // button has no effect; the call that passes true does the switch and unchecks its partner, so
    // both calls are needed to cover both directions.
    m_mainManual->setChecked(s.mainMode == 1);
    m_mainAuto->setChecked(s.mainMode != 1);
    m_diffManual->setChecked(s.diffMode == 1);
    m_diffAuto->setChecked(s.diffMode != 1);
    m_mainMin->setText(Number(s.mainMin));
    m_mainMax->setText(Number(s.mainMax));
    m_diffMin->setText(Number(s.diffMin));
    m_diffMax->setText(Number(s.diffMax));
    m_share->setValue(s.share);
    UpdateEnabling();
}

// Relies on the guard being empty by the time the notice is handled. The limit fields keep their
// last text, greyed, until the next SetDocument.
void CDlgCustomGraph::ElementGone()
{
    if (m_element)
        return; // bound to another element meanwhile
    m_name->clear();
    UpdateEnabling();
}

// Limits can be edited only while their axis is manual, and the difference axis only for a
// comparison. The scope radios are left alone.
void CDlgCustomGraph::UpdateEnabling()
{
    const bool bound = m_element.Get() != nullptr;
    m_mainAuto->setEnabled(bound);
    m_mainManual->setEnabled(bound);
    m_mainMin->setEnabled(bound && m_mainManual->isChecked());
    m_mainMax->setEnabled(bound && m_mainManual->isChecked());
    const bool diff = bound && m_comparison;
    m_diffAuto->setEnabled(diff);
    m_diffManual->setEnabled(diff);
    m_share->setEnabled(diff);
    m_diffMin->setEnabled(diff && m_diffManual->isChecked());
    m_diffMax->setEnabled(diff && m_diffManual->isChecked());
}

// Does not call QDialog::accept, which would close the dialog. All checks come before the first
// write, so a refused entry changes no element.
void CDlgCustomGraph::accept()
{
    CMElement* element = m_element.Get();
    // The element may have been destroyed while the dialog stayed open.
    if (!element)
        return;
    CCustomGraphSettings s;
    s.mainMode = m_mainManual->isChecked() ? 1 : 0;
    s.diffMode = m_diffManual->isChecked() ? 1 : 0;
    s.share = m_share->value();
    // Only the ranges of manual axes are read: an automatic axis keeps what was stored.
    const struct {
        bool used;
        QLineEdit* edit;
        double* value;
    } fields[] = {{s.mainMode == 1, m_mainMin, &s.mainMin},
                  {s.mainMode == 1, m_mainMax, &s.mainMax},
                  {m_comparison && s.diffMode == 1, m_diffMin, &s.diffMin},
                  {m_comparison && s.diffMode == 1, m_diffMax, &s.diffMax}};
    // Stops at the first bad field and selects its text for retyping. Text in an unused field is
    // passed over: with the value axis automatic, "abc" in its minimum does not block applying.
    for (const auto& f : fields) {
        if (f.used && !ReadNumber(f.edit, *f.value)) {
            CViewClipboard::Message(RevoViewsText(RevoViewsStr::MsgLimitNotNumber), IRevoUserInteraction::kIconWarning);
            f.edit->setFocus();
            f.edit->selectAll();
            return;
        }
    }
    // A logarithmic axis has no zero: such a range could only be dropped when drawn.
    if (s.mainMode == 1 && s.mainMin <= 0.0 && !m_comparison && CHSEADataGraphView::IsLogarithmic(element)) {
        // Exactly 0 is refused like a negative minimum; 0.001 passes.
        CViewClipboard::Message(kLogMinimumMessage, IRevoUserInteraction::kIconWarning);
        m_mainMin->setFocus();
        m_mainMin->selectAll();
        return;
    }
    // Without a lister the wide scope falls back to the bound element. With one, its list replaces
    // this one, so the bound element is written only if the lister names it.
    QList<CMElement*> targets{element};
    if (m_scopeAll->isChecked() && m_lister)
        targets = m_lister();
    // Only elements whose Write answered true are reported. The signal goes out even when the list
    // is empty.
    QList<CMElement*> written;
    for (CMElement* e : targets)
        if (s.Write(e, m_comparison))
            written << e;
    emit settingsApplied(written);
}

// `parent` counts only when a dialog is created; an open one keeps the parent it has.
CDlgCustomGraph* OpenCustomGraphDialog(QWidget* parent)
{
    if (!g_dialog) {
        g_dialog = new CDlgCustomGraph(parent);
        g_dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Set before the first show, since changing window flags hides a visible window.
        g_dialog->setWindowFlag(Qt::Tool);
        g_dialog->setModal(false);
    }
    // Also brings back a minimised dialog.
    g_dialog->showNormal();
    g_dialog->raise();
    return g_dialog;
}

CDlgCustomGraph* GetCustomGraphDialog()
{
    return g_dialog;
}

void CloseCustomGraphDialog()
{
    if (g_dialog) {
        CDlgCustomGraph* dialog = g_dialog;
        // Cleared before the disposal, so that from here on the get function answers null and an
        // open creates a fresh dialog instead of reviving this one.
        g_dialog = nullptr;
        CZoModalLoop::Dispose(dialog);
    }
}
