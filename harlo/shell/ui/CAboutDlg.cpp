#include "ui/CAboutDlg.h"

#include "shell/HarloAppStringIds.h"

#include "framework/CVerRes.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
    , m_line1301(new QLabel(this))
    , m_line1302(new QLabel(this))
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(HarloAppText(HarloAppStr::AboutCaption));
    // The texts come from the program file, so the box follows the version block and holds no
    // version number of its own.
    CVerRes res;
    res.Load(QCoreApplication::applicationFilePath());
    m_line1301->setText(QStringLiteral("%1\r\nVersion. %2").arg(res.GetFileDescription(), res.GetFileVersionText()));
    m_line1302->setText(res.GetLegalCopyright());

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/harlo/101.svg")).pixmap(32, 32));
    auto* texts = new QVBoxLayout();
    texts->addWidget(m_line1301);
    texts->addWidget(m_line1302);
    auto* top = new QHBoxLayout();
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

// An id other than 1301 and 1302 gives an empty string.
QString CAboutDlg::GetLine(int id) const
{
    return id == 1301 ? m_line1301->text() : id == 1302 ? m_line1302->text() : QString();
}
