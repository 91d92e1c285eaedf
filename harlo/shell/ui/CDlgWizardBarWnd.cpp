/*
 * Builds a frameless row of coloured buttons for one of three bars and carries out the step that
 * is clicked. The constructor picks the buttons and decides once, from the project's state at that
 * time, which are enabled and what the closing button says. AddStep files each button under its id
 * and connects it to RunStep, which reads the id together with m_bar, since the same id means
 * different steps on different bars. SetAnchor has to be called before the bar is shown, because
 * showEvent does the placing.
 */
#include "ui/CDlgWizardBarWnd.h"

#include "shell/CHarloApp.h"
#include "shell/CZoDlgWizard.h"

#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "framework/ui/CColorButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace {

// Reads the number as 0xRRGGBB and makes it opaque: 0x336699 gives red 0x33, green 0x66 and blue
// 0x99.
QColor Colour(unsigned rgb)
{
    return QColor(QRgb(rgb));
}

} // namespace

CDlgWizardBarWnd::CDlgWizardBarWnd(Bar bar, CHarloApp& app, int model, bool corvel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_bar(bar), m_app(app), m_nModel(model)
{
    // Indexed by the value of Bar, so the order must follow the enum: AddModel is 1 and gives
    // "Dlg5347".
    const int ids[] = {24169, 5347, 24167};
    setObjectName(QStringLiteral("Dlg%1").arg(ids[int(bar)]));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Colour(CZoDlgWizard::kBackground));
    setPalette(palette);
    // AddStep adds to layout(), so the layout must exist before the first step.
    new QHBoxLayout(this);

    const CHarloDoc* doc = app.GetHarloDoc();
    const CHarloProject* project = doc ? doc->GetProject() : nullptr;
    const int level = project ? GetProgressLevel(project) : 0;
    const unsigned passed = CZoDlgWizard::kPassed;
    QString close = QStringLiteral("Close");
    switch (bar) {
    case Bar::SetTargetModel:
        AddStep(1321, QStringLiteral("From a Revo\nproject file"), passed);
        AddStep(1322, QStringLiteral("From a Corvel\nproject file"), passed)->setEnabled(corvel);
        AddStep(1323, QStringLiteral("From a Fennic\nproject file"), passed);
        close = CModelWizardRules::CloseText(level, 20);
        break;
    case Bar::AddModel:
        AddStep(1321, QStringLiteral("From a Revo\n project file"), passed);
        AddStep(1322, QStringLiteral("From a Corvel\nproject file"), passed)->setEnabled(corvel);
        AddStep(1323, QStringLiteral("From a Fennic\nproject file."), passed);
        AddStep(1324, QStringLiteral("From another\nHarlo project file"), passed);
        AddStep(1325, QStringLiteral("Delete\nModels"), CZoDlgWizard::kDeleteStep);
        close = CModelWizardRules::CloseText(level, 30);
        break;
    case Bar::ModelInfo: {
        const auto offered = project ? CModelWizardRules::ModelInfo(*project, model) : CModelWizardRules::InfoButtons();
        AddStep(1321, QStringLiteral("Show Model\nSettings"), passed)->setEnabled(offered.showSettings);
        AddStep(1322, QStringLiteral("Set As\n Default Model"), passed)->setEnabled(offered.setDefault);
        AddStep(1324, QStringLiteral("Make Corvel\nProject File"), passed)->setEnabled(offered.makeCorvel);
        break;
    }
    }
    // Id 2 is the closing button on each bar; added last, it stands at the right end in a
    // left-to-right layout.
    AddStep(2, close, passed);
}

CColorButton* CDlgWizardBarWnd::AddStep(int id, const QString& text, unsigned face)
{
    auto* button = new CColorButton(text, this);
    button->setObjectName(QStringLiteral("Button%1").arg(id));
    button->SetMultiLine(true);
    button->SetColors(Qt::black, Colour(face));
    button->setMinimumSize(id == 2 ? 60 : 110, 40);
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id] { RunStep(id); });
    m_steps[id] = button;
    return button;
}

CColorButton* CDlgWizardBarWnd::Step(int id) const
{
    // An id this bar does not have, such as 1324 on the target bar, gives null.
    const auto it = m_steps.find(id);
    return it == m_steps.end() ? nullptr : it->second;
}

void CDlgWizardBarWnd::SetAnchor(QWidget* anchor, int corner, int alignment)
{
    m_pAnchor = anchor;
    m_nCorner = corner;
    m_nAlignment = alignment;
}

void CDlgWizardBarWnd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_pAnchor && parentWidget()) {
        // The size must be settled first, as Place works from it. The anchor is turned into screen
        // coordinates because move places a top-level window on the screen.
        adjustSize();
        const QRect anchor(m_pAnchor->mapToGlobal(QPoint(0, 0)), m_pAnchor->size());
        move(CZoDlgWizard::Place(anchor, m_nCorner, size(), m_nAlignment));
    }
}

void CDlgWizardBarWnd::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close a bar; "Close", "Skip" or a step does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgWizardBarWnd::RunStep(int id)
{
    CHarloDoc* doc = m_app.GetHarloDoc();
    CColorButton* button = Step(id);
    // RunStep can be called without a click, so a disabled or absent step is turned away here too.
    if (!doc || !button || !button->isEnabled())
        return;
    // The rules are told on the first two bars whatever text the button shows; the information bar
    // just closes.
    if (id == 2) {
        if (m_bar == Bar::SetTargetModel)
            CModelWizardRules::SkipTarget(*doc->GetProject());
        else if (m_bar == Bar::AddModel)
            CModelWizardRules::SkipAddModel(*doc->GetProject());
        reject();
        return;
    }
    // The bar goes first: the step opens dialogs of its own.
    hide();
    switch (m_bar) {
    case Bar::SetTargetModel:
        // Ids 1321, 1322 and 1323 become 0, 1 and 2.
        doc->SetTargetModel(id - 1321);
        break;
    case Bar::AddModel:
        // The last branch takes any other id, so a new step on this bar needs its own test before
        // it.
        if (id <= 1323)
            doc->AddNewModel(id - 1321);
        else if (id == 1324)
            doc->ImportDesignModels();
        else
            doc->ShowDeleteModels();
        break;
    case Bar::ModelInfo:
        if (id == 1321)
            doc->EditModelInfo(m_nModel);
        else if (id == 1322)
            doc->SwitchToDefaultModel(m_nModel);
        else
            doc->MakeCorvelProject(m_nModel);
        break;
    }
    // Hiding sets no result; this marks that a step ran, while the closing button leaves Rejected.
    accept();
}
