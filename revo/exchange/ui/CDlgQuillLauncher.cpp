/*
 * Runs a modeless window that connects to the post-processor, opens a project in it and passes the
 * application to a callback that does the import. The window is tied to one target model, whose
 * end closes it through LetGo, as do Cancel and a finished import. m_handingOver blocks every one
 * of these ways out while the callback runs, because the callback is called from inside accept.
 * The single open instance is tracked by g_launcher, which the free functions at the end manage.
 */
#include "exchange/ui/CDlgQuillLauncher.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include "exchange/QuillImportStringIds.h"
#include "exchange/RevoExchangeStringIds.h"

#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when the launcher is deleted some other way, for instance
// together with its parent, so a new one can be opened afterwards.
QPointer<CDlgQuillLauncher> g_launcher;

/// "Text (*.a)|*.a|All (*.*)|*.*||" as a Qt filter.
QString QtFilter(const QString& filter)
{
    // Splitting the example gives four parts, since the empty ones at the end are skipped. Every
    // second part, the bare pattern, is dropped because Qt reads the pattern from the parentheses:
    // the result is "Text (*.a);;All (*.*)".
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}

} // namespace

CDlgQuillLauncher::CDlgQuillLauncher(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Post-Processor Launcher"));
    // Closing never deletes the window directly; LetGo does that with deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_path = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setFixedWidth(28);
    m_open = new QPushButton(tr("Open and Show"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton* b : {m_browse, m_open, m_ok, m_cancel}) {
        // QDialog makes its push buttons auto-default, which would let Enter press one of them.
        // keyPressEvent blocks the key for the same reason.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(m_path);
    row->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    m_ok->setEnabled(false);
    m_open->setEnabled(false);
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(m_open, &QPushButton::clicked, this, [this] { OpenProject(true); });
    connect(m_ok, &QPushButton::clicked, this, &CDlgQuillLauncher::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgQuillLauncher::reject);
}

CDlgQuillLauncher::~CDlgQuillLauncher()
{
    // A post-processor this launcher started ends with it.
    m_server.Quit();
}

// The target must be set after OpenQuillLauncherDlg, which does not do it: without one, accept
// returns without doing anything.
void CDlgQuillLauncher::SetTarget(CHSEAProject* project)
{
    m_target.Reset(project);
    m_target.SetNotice([this] { LetGo(); });
}

CHSEAProject* CDlgQuillLauncher::GetTarget() const
{
    return m_target.Get();
}

// Looked up on every call, because the position can change while the launcher is open.
int CDlgQuillLauncher::GetTargetIndex() const
{
    return m_target ? RevoContext().IndexOfModelProject(m_target.Get()) : -1;
}

// Hides at once but deletes later, since it is reached from this object's own handlers and they
// must be able to return.
void CDlgQuillLauncher::LetGo()
{
    // The hand-over holds every command busy; it closes the launcher itself when it ends.
    if (m_handingOver)
        return;
    hide();
    // CloseQuillLauncherDlg may already have cleared the pointer, and another launcher may have
    // been opened since. Only this launcher's own entry may be removed.
    if (g_launcher == this)
        g_launcher = nullptr;
    deleteLater();
}

void CDlgQuillLauncher::keyPressEvent(QKeyEvent* event)
{
    // Enter in the path must never hand anything over.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Escape goes on to QDialog, which calls reject and so ends in LetGo. During a hand-over LetGo
    // returns at once and the window stays.
    QDialog::keyPressEvent(event);
}

// Outside a hand-over the base class turns closing a visible dialog into reject, so the title
// bar's close button also leads to LetGo.
void CDlgQuillLauncher::closeEvent(QCloseEvent* event)
{
    if (m_handingOver) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDlgQuillLauncher::SetPath(const QString& path)
{
    m_path->setText(path);
    EnableButtons(true);
}

void CDlgQuillLauncher::Browse()
{
    const QString path = CZoModalDialogs::OpenFileName(this, QString(), m_path->text(),
                                                      QtFilter(RevoExchangeText(RevoExchangeStr::FilterQuillProject)));
    if (!path.isEmpty())
        SetPath(path);
}

void CDlgQuillLauncher::EnableButtons(bool on)
{
    m_ok->setEnabled(on);
    m_open->setEnabled(on);
}

bool CDlgQuillLauncher::OpenProject(bool show)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = m_path->text();
    bool ok = false;
    try {
        // The order matters: an existing connection is reused, Connect runs only without one, and
        // the file is opened only when one of the two holds. SetVisible is inside the try as well,
        // so an exception from it also counts as a failed open.
        ok = (IsConnected() || m_server.Connect()) && m_server.OpenProjectFile(path);
        if (ok)
            m_server.SetVisible(show);
    } catch (const std::exception&) {
        ok = false;
    }
    // Restored before the message, so the box does not appear under the wait cursor, and reached
    // on the exception path too.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        const QString text = QuillImportText(QuillImportStr::MsgCannotOpen, {path});
        if (m_message)
            m_message(text);
        else
            CZoModalDialogs::Warning(this, windowTitle(), text);
    }
    return ok;
}

// Does not call QDialog::accept: the window is modeless and nobody waits for a result code. A
// failed open leaves it up with its path, ready for another try.
void CDlgQuillLauncher::accept()
{
    if (!m_target || m_handingOver)
        return;
    // A server left with another project (or none) opens the path shown first.
    bool current = false;
    if (IsConnected()) {
        try {
            // After Open and Show the paths match, so the import uses the project as it is and the
            // server stays visible. If the path was edited since, the comparison fails and the new
            // file is opened hidden.
            current = m_server.HasProject() && m_server.GetProjectPath() == m_path->text();
        } catch (const std::exception&) {
            current = false;
        }
    }
    if (!current && !OpenProject(false))
        return;
    if (!m_server.HasApplication())
        CZoCOMWrapper::ThrowAppNotAvailable();
    // Set before the callback, because events handled during the import could otherwise start a
    // second hand-over or close the window under it.
    m_handingOver = true;
    EnableButtons(false);
    m_cancel->setEnabled(false);
    const CDispatch application = m_server.GetAppDispatch();
    if (m_handover)
        m_handover(m_target.Get(), application);
    // Must be cleared before LetGo, which does nothing while it is set. The buttons stay disabled,
    // as the window is going anyway.
    m_handingOver = false;
    // The launcher's work is done: it goes, and the post-processor with it.
    LetGo();
}

void CDlgQuillLauncher::reject()
{
    LetGo();
}

// Null tells the caller that a launcher is already open; GetQuillLauncherDlg returns that one.
CDlgQuillLauncher* OpenQuillLauncherDlg(QWidget* parent)
{
    if (g_launcher)
        return nullptr;
    g_launcher = new CDlgQuillLauncher(parent);
    g_launcher->show();
    return g_launcher;
}

CDlgQuillLauncher* GetQuillLauncherDlg()
{
    return g_launcher;
}

void CloseQuillLauncherDlg()
{
    if (CDlgQuillLauncher* launcher = g_launcher) {
        // Cleared before the launcher is disposed of, so code running meanwhile no longer finds it
        // and LetGo leaves the pointer alone.
        g_launcher = nullptr;
        launcher->hide();
        // One that is handing over is inside its own handler: it goes once that returns.
        if (launcher->IsHandingOver())
            launcher->deleteLater();
        else
            CZoModalLoop::Dispose(launcher);
    }
}
