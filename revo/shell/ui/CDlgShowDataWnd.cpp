/*
 * Shows the list and radio buttons for a result's "show data" choice and passes the answer to the
 * logic object, which makes the function. The dialog closes with OK only if the logic accepts the
 * choice. Two channels, the element watch and a guard, report the loss of the result, and both
 * lead to ResultGone, which cancels the dialog.
 */
#include "ui/CDlgShowDataWnd.h"

#include "shell/CRevoElementWatch.h"

#include "model/CHSEAResultData.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgShowDataWnd::CDlgShowDataWnd(CRevoProject* project, int kind, CHSEAResultData* result, const QString& subsystem,
                                 QWidget* parent)
    : QDialog(parent), m_logic(project, kind, result, subsystem)
{
    setWindowTitle(subsystem);
    m_choice = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    const char* labels[] = {"This result", "Compare with extrapolation", "Compare with result"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(tr(labels[i]), this);
        radio->setObjectName(QString::number(4305 + i));
        // The ids 0 to 2 are passed to the logic's OnOK as the choice.
        m_choice->addButton(radio, i);
        layout->addWidget(radio);
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4782"));
    m_list->addItems(m_logic.ResultNames());
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgShowDataWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgShowDataWnd::reject);
    connect(m_choice->button(1), &QAbstractButton::clicked, this, &CDlgShowDataWnd::SelectOwnName);
    // The dialog pumps events while it runs: the result may be deleted meanwhile.
    m_watchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) {
        // Through the guard: a result gone before (announced or not) is never read.
        CMElement* result = m_resultGuard.Get();
        // The dying element may be an ancestor of the result, which then goes with it.
        if (result && CRevoElementWatch::IsInSubtree(result, dying))
            ResultGone();
    });
    m_resultGuard.Reset(result);
    m_resultGuard.SetNotice([this] { ResultGone(); });
}

void CDlgShowDataWnd::ResultGone()
{
    // Both channels can report the same deletion, so the flag lets only the first report cancel
    // the dialog.
    if (m_resultGone)
        return;
    m_resultGone = true;
    m_resultGuard.Reset(nullptr);
    reject();
}

// The watch's callback captures this dialog, so the subscription must not outlive it.
CDlgShowDataWnd::~CDlgShowDataWnd() { CRevoElementWatch::Instance().Unsubscribe(m_watchId); }

void CDlgShowDataWnd::SelectOwnName()
{
    const int own = m_logic.OwnNameIndex();
    if (own >= 0)
        m_list->setCurrentRow(own);
}

void CDlgShowDataWnd::accept()
{
    if (m_resultGone) {
        reject();
        return;
    }
    QListWidgetItem* item = m_list->currentItem();
    // The current item of a list can be one that is not selected, for instance after a
    // deselection; that counts as no name.
    const QString text = item && item->isSelected() ? item->text() : QString();
    // With no radio checked the id is -1. A false answer leaves the dialog open for another try.
    if (m_logic.OnOK(m_choice->checkedId(), text))
        QDialog::accept();
}
