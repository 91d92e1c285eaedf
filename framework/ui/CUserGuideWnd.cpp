/*
 * Shows a Markdown guide in a single non-modal window. Open creates the window when g_guide is
 * null and otherwise brings the existing one forward. Closing deletes the window, which clears the
 * QPointer, so a later Open builds a new one and reads the guide again.
 */
#include "framework/ui/CUserGuideWnd.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kBuiltInGuide = QStringLiteral(":/docs/user-guide.md");
QPointer<CUserGuideWnd> g_guide;

} // namespace

QString CUserGuideWnd::GuidePath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/docs/user-guide.md");
    // isFile also turns down a folder of that name, which exists() would accept.
    return QFileInfo(beside).isFile() ? beside : kBuiltInGuide;
}

CUserGuideWnd::CUserGuideWnd(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("UserGuide"));
    setWindowTitle(tr("User Guide"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_browser->setOpenExternalLinks(true);
    const QString path = GuidePath();
    // The guide's images ("images/...") stand beside it.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    // A guide that cannot be opened still gives a window, with the path and the error as its text.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_browser->setMarkdown(QString::fromUtf8(file.readAll()));
    else
        m_browser->setPlainText(tr("The user guide cannot be read: %1\n%2").arg(path, file.errorString()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    // The Close button has the reject role, so its click arrives as rejected; close() then
    // triggers the deletion set by WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    resize(760, 640);
}

CUserGuideWnd* CUserGuideWnd::Open(QWidget* parent)
{
    // The parent counts only on creation; a later call with another parent reuses the window as it
    // is.
    if (!g_guide)
        g_guide = new CUserGuideWnd(parent);
    g_guide->show();
    g_guide->raise();
    g_guide->activateWindow();
    return g_guide;
}

CUserGuideWnd* CUserGuideWnd::Current()
{
    return g_guide;
}
