#include "ui/CDlgProgress.h"

#include "shell/CHarloCommandTarget.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CWindowTitleFit.h"
#include "framework/ui/CZoCancelButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

/// The window of one progress instance; the window goes with the sink (and the instance). While
/// it shows, a long operation runs: the program is busy (its commands wait), whoever started it,
/// and the window is the operation's run, modal for the whole program from its first showing.
class CProgressSink : public IProgressSink {
public:
    explicit CProgressSink(CDlgProgress* window) : m_window(window), m_run(std::in_place, CZoModalLoop::Kind::Work, window)
    {
        window->show(); // a dialog with a parent opens centred over it
        window->activateWindow();
    }
    ~CProgressSink() override
    {
        if (m_window)
            m_window->Detach();
        m_run.reset();
        CZoModalLoop::Dispose(m_window.data());
    }
    void ShowState(const CProgressState& state) override
    {
        if (m_window)
            m_window->ShowState(state);
    }
    void EnableCancel(bool enable) override
    {
        if (m_window)
            m_window->EnableCancel(enable);
    }
    // Only the window's Cancel takes input meanwhile, and no call closes what the work holds.
    void PumpMessages() override { CZoModalLoop::Pump(m_window); }

private:
    CHarloCommandTarget::CBusyScope m_busy;
    QPointer<CDlgProgress> m_window;
    std::optional<CZoModalLoop::CScope> m_run;
};

class CImportSink : public CImportMessageState::ISink {
public:
    CImportSink() : m_window(new CDlgMsgImport())
    {
        m_window->show();
        const CZoModalLoop::COperation named(QStringLiteral("Loading..."));
        CZoModalLoop::Pump();
    }
    ~CImportSink() override { CZoModalLoop::Dispose(m_window.data()); }
    void ShowMessage(const QString& text) override
    {
        if (m_window)
            m_window->SetMessage(text);
    }

private:
    QPointer<CDlgMsgImport> m_window;
};

} // namespace

QEvent::Type CProgressCancelEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(QEvent::User + kMessage));
    return type;
}

CDlgProgress::CDlgProgress(CProgressState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_state(&state)
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    const char* names[3] = {"Line1301", "Line1302", "Line1303"};
    for (int i = 0; i < 3; ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setObjectName(QLatin1String(names[i]));
        m_lines[i]->setMinimumWidth(360);
        layout->addWidget(m_lines[i]);
    }
    // The third line is not cut: it wraps, and the window keeps room for two lines of it and
    // grows when it needs more.
    m_lines[2]->setWordWrap(true);
    m_lines[2]->setMinimumHeight(2 * m_lines[2]->fontMetrics().lineSpacing());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto* row = new QHBoxLayout();
    m_bar->setObjectName(QStringLiteral("Bar1138"));
    m_bar->setTextVisible(false);
    row->addWidget(m_bar, 1);
    // No key the user meant for another window stops the operation.
    CZoCancelButton::Apply(m_cancel);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgProgress::OnCancel);
    // The caption changes with every time estimate, also from the timer: the window keeps
    // the width of each one.
    CWindowTitleFit::Keep(*this);
}

void CDlgProgress::ShowState(const CProgressState& state)
{
    m_lines[0]->setText(state.GetFirstLine());
    m_lines[1]->setText(state.GetSecondLine());
    m_lines[2]->setText(state.GetThirdLine());
    // A wrapped third line asks for the height of its lines; the window grows with it.
    m_lines[2]->setMinimumHeight(std::max(2 * m_lines[2]->fontMetrics().lineSpacing(),
                                          m_lines[2]->heightForWidth(m_lines[2]->width())));
    m_bar->setRange(std::min(state.GetLow(), state.GetHigh()), std::max(state.GetLow(), state.GetHigh()));
    m_bar->setValue(state.GetPosition());
    setWindowTitle(state.GetCaption());
    // What the main windows' status bars name when the program refuses the user meanwhile.
    setStatusTip(state.GetFirstLine());
    m_cancel->setEnabled(state.IsCancelEnabled());
}

void CDlgProgress::Detach()
{
    m_state = nullptr;
    m_cancel->setEnabled(false);
}

void CDlgProgress::EnableCancel(bool enable)
{
    m_cancel->setEnabled(enable);
}

QString CDlgProgress::LineText(int line) const
{
    return line >= 0 && line < 3 ? m_lines[line]->text() : QString();
}

void CDlgProgress::OnCancel()
{
    if (!m_state)
        return;
    m_state->OnCancel();
    if (QObject* owner = m_state->GetParent()) {
        CProgressCancelEvent message(this);
        QCoreApplication::sendEvent(owner, &message);
    }
}

void CDlgProgress::keyPressEvent(QKeyEvent* event)
{
    // Escape neither cancels nor closes: only the Cancel button stops an operation.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgProgress::closeEvent(QCloseEvent* event)
{
    // The operation that opened the window closes it.
    event->ignore();
}

void CDlgProgress::timerEvent(QTimerEvent* event)
{
    if (m_state) {
        m_state->UpdateTimeCaption();
        setWindowTitle(m_state->GetCaption());
    }
    QDialog::timerEvent(event);
}

void CDlgProgress::Install()
{
    SetProgressSinkFactory([](CProgressState& state, QObject* parent) -> std::unique_ptr<IProgressSink> {
        // Without a parent of its own the window hangs from the modal dialog that runs (a
        // bar's Calculate): beside it, that dialog's modality would keep the user from Cancel.
        QWidget* owner = qobject_cast<QWidget*>(parent);
        if (!owner)
            owner = QApplication::activeModalWidget();
        return std::make_unique<CProgressSink>(new CDlgProgress(state, owner));
    });
    CImportMessageState::SetSinkFactory([] { return std::make_unique<CImportSink>(); });
}

void CDlgProgress::Uninstall()
{
    SetProgressSinkFactory(nullptr);
    CImportMessageState::SetSinkFactory(nullptr);
}

CDlgMsgImport::CDlgMsgImport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("MessageWindow"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_text->setObjectName(QStringLiteral("Line1301"));
    m_text->setMinimumWidth(340);
    layout->addWidget(m_text);
    auto* loading = new QLabel(QStringLiteral("Loading..."), this);
    loading->setAlignment(Qt::AlignCenter);
    layout->addWidget(loading);
}

void CDlgMsgImport::SetMessage(const QString& text)
{
    m_text->setText(text);
    m_text->repaint();
}

QString CDlgMsgImport::GetMessage() const
{
    return m_text->text();
}

void CDlgMsgImport::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
