#include "ui/CDlgCadProgress.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoCancelButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
/// How often the program's events are handled while a reader works: often enough to feel live,
/// rarely enough to cost nothing beside the reading.
constexpr qint64 kPumpEveryMs = 40;
} // namespace

CDlgCadProgress::CDlgCadProgress(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Reading CAD file"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_bar = new QProgressBar(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCadProgress::reject);
    // The read's only button: no stray key may press it (Escape and the close box still do).
    CZoCancelButton::Apply(buttons->button(QDialogButtonBox::Cancel));
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
    resize(360, sizeHint().height());
    show();
}

CDlgCadProgress::~CDlgCadProgress()
{
    // Deleted with its owner rather than by the reader: the reader stops at its next check.
    ForgetCadProgressDlg(this);
}

void CDlgCadProgress::Install(QWidget* owner)
{
    SetCadProgressFactory([owner = QPointer<QWidget>(owner)]() -> ICadProgress* {
        return new CDlgCadProgress(owner ? owner.data() : QApplication::activeWindow());
    });
}

void CDlgCadProgress::SetRange(int low, int high)
{
    m_bar->setRange(low, high);
    m_bar->setValue(low);
}

void CDlgCadProgress::SetPos(int position)
{
    m_bar->setValue(position);
}

void CDlgCadProgress::SetText(const QString& text)
{
    m_text->setText(text);
    m_pumpedAt = -1; // a new text (the import's next part) is drawn at the next check
}

QString CDlgCadProgress::GetText() const
{
    return m_text->text();
}

int CDlgCadProgress::CheckCancel()
{
    // Each step of the bar is drawn (at most 200 a read), and between steps a few times a second.
    if (!m_sincePump.isValid() || m_sincePump.elapsed() >= kPumpEveryMs || m_bar->value() != m_pumpedAt) {
        m_pumpedAt = m_bar->value();
        // Only the Cancel takes input meanwhile, and no call closes what the reader fills.
        CZoModalLoop::Pump(this);
        m_sincePump.restart();
    }
    const int cancel = m_cancel;
    m_cancel = 0;
    return cancel;
}

void CDlgCadProgress::reject()
{
    // Cancel and Escape: the reader stops at its next line and closes the dialog.
    Cancel();
}

void CDlgCadProgress::closeEvent(QCloseEvent* event)
{
    Cancel();
    event->ignore();
}
