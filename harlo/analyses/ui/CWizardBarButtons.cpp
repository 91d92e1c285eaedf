/*
 * Builds a bar's row of buttons and finds them again by the object name "Button<id>", which Make
 * and Find must form alike.
 */
#include "analyses/ui/CWizardBarButtons.h"

#include "framework/ui/CColorButton.h"
#include "shell/CZoDlgWizard.h"

#include <QHBoxLayout>

void CWizardBarButtons::Make(QWidget& bar, std::initializer_list<Button> buttons, int width,
                             const std::function<void(int)>& command)
{
    // Without this a child widget does not paint its palette's window colour.
    bar.setAutoFillBackground(true);
    QPalette pal = bar.palette();
    pal.setColor(QPalette::Window, QColor(QRgb(CZoDlgWizard::kBackground)));
    bar.setPalette(pal);
    // The layout installs itself on the bar, so the bar must not have one already.
    auto* row = new QHBoxLayout(&bar);
    for (const Button& b : buttons) {
        auto* button = new CColorButton(QString::fromLatin1(b.text), &bar);
        button->setObjectName(QStringLiteral("Button%1").arg(b.id));
        button->SetMultiLine(true);
        button->SetColors(Qt::black, QColor(QRgb(CZoDlgWizard::kPassed)));
        button->setMinimumSize(b.id == kClose ? 60 : width, 40);
        row->addWidget(button);
        // The click comes long after Make has returned, so the lambda holds copies of the id and
        // the command, not references to the arguments.
        const int id = b.id;
        QObject::connect(button, &QPushButton::clicked, &bar, [command, id] { command(id); });
    }
}

CColorButton* CWizardBarButtons::Find(const QWidget& bar, int id)
{
    return bar.findChild<CColorButton*>(QStringLiteral("Button%1").arg(id));
}
