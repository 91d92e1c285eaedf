/*
 * Builds the two-pane map window and keeps its colour-range controls in step with the project. Bar
 * clicks go through OnCommand, which closes the window, copies a pane or applies the range. An
 * applied range goes to the project and the document, and the bar is then reloaded from the
 * project. Document updates reach the bar through the left pane's Updated signal. The range fields
 * are read when the check box is clicked; typing alone changes nothing.
 */
#include "ui/CTdistMapFrame.h"

#include "framework/CZoCommandGuard.h"

#include "ui/CTdistMapView.h"

#include "presentation/CTdistMapDoc.h"

#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoDocTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

CTdistMapFrame::CTdistMapFrame(CTdistMapDoc& doc, QWidget* parent)
    : CHarloDocFrame(doc, QStringLiteral("CTdistMapView"), nullptr, parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("TdistMapFrame"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("Bar5370"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    const auto button = [this, bar, row](int id, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(QStringLiteral("Button%1").arg(id));
        b->setToolTip(tip);
        b->setFixedWidth(id == Close ? 28 : 90);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    };
    button(Close, QStringLiteral("X"), QString());
    button(CopyLeft, QStringLiteral("Copy Left"), QStringLiteral("Copies the left map to the clipboard."));
    button(CopyRight, QStringLiteral("Copy Right"), QStringLiteral("Copies the right map to the clipboard."));
    m_fix = new QCheckBox(QStringLiteral("Fix Range of Colors"), bar);
    m_fix->setObjectName(QStringLiteral("Check27005"));
    row->addWidget(m_fix);
    // The clicked signal comes from the user's click and not from setChecked, so reloading the bar
    // in OnUpdateColorRange does not run the command again.
    connect(m_fix, &QCheckBox::clicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(FixRange); }); });
    m_lower = new QLineEdit(bar);
    m_lower->setObjectName(QStringLiteral("Edit1311"));
    m_upper = new QLineEdit(bar);
    m_upper->setObjectName(QStringLiteral("Edit1312"));
    for (QLineEdit* e : {m_lower, m_upper}) {
        // The validator still lets unfinished text such as "-" or an empty field stand, which is
        // why OnFixColorRange checks the conversion itself.
        e->setValidator(new QIntValidator(e));
        e->setFixedWidth(50);
    }
    row->addWidget(m_lower);
    row->addWidget(new QLabel(QStringLiteral("-"), bar));
    row->addWidget(m_upper);
    row->addWidget(new QLabel(QStringLiteral("mm"), bar));
    row->addStretch(1);
    auto* splitter = new QSplitter(Qt::Horizontal, body);
    for (int slot = 0; slot < 2; ++slot) {
        m_views[slot] = new CTdistMapView(doc, slot, splitter);
        splitter->addWidget(m_views[slot]);
    }
    splitter->setSizes({500, 500});
    // Both panes are views of the same document, so one connection is enough; connecting the
    // second as well would reload the bar twice per update.
    connect(m_views[0], &CTdistMapView::Updated, this, &CTdistMapFrame::OnUpdateColorRange);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    setWidget(body);
    resize(1000, 560);
}

CTdistMapFrame::~CTdistMapFrame() = default;

void CTdistMapFrame::InitialUpdate(bool makeVisible)
{
    // The constructor leaves the fields empty, so they are filled before the base class goes on to
    // show the window.
    OnUpdateColorRange();
    CHarloDocFrame::InitialUpdate(makeVisible);
}

void CTdistMapFrame::CloseFrame()
{
    m_bClosingWithDocument = true;
    // The panes leave the document before the base class closes the frame. Their destructors call
    // Detach again, which then no longer touches the document.
    for (CTdistMapView* v : m_views)
        v->Detach();
    CHarloDocFrame::CloseFrame();
}

void CTdistMapFrame::OnUpdateColorRange()
{
    // Without a project the bar shows an unfixed range of 0 to 0.
    const CHarloProject* project = m_doc.GetProject();
    const bool fixed = project && project->GetFixColorRange();
    m_fix->setChecked(fixed);
    m_lower->setText(QString::number(project ? project->GetColorRangeMin() : 0));
    m_upper->setText(QString::number(project ? project->GetColorRangeMax() : 0));
    // The ends can be edited only while the range is not fixed: to change a fixed range the user
    // clears the box, types and checks it again.
    m_lower->setEnabled(!fixed);
    m_upper->setEnabled(!fixed);
}

void CTdistMapFrame::OnFixColorRange()
{
    CHarloProject* project = m_doc.GetProject();
    if (!project)
        return;
    // toInt gives 0 for text that is not a number, so the flags are needed to tell that from a
    // typed 0.
    bool okLow = false, okHigh = false;
    const int low = m_lower->text().toInt(&okLow);
    const int high = m_upper->text().toInt(&okHigh);
    if (m_fix->isChecked() && (!okLow || !okHigh)) {
        // A range that is not two whole numbers is not fixed.
        HarloUser().ShowMessage(QStringLiteral("Enter an integer."));
        // Nothing has been stored yet at this point, so clearing the box brings it back in line
        // with a project whose range is not fixed.
        m_fix->setChecked(false);
        return;
    }
    project->SetFixColorRange(m_fix->isChecked() ? 1 : 0);
    m_doc.SetColorRange(low, high);
    // The bar is read back from the project, so it shows what was stored and locks or frees the
    // fields to match.
    OnUpdateColorRange();
}

QImage CTdistMapFrame::GrabPane(int slot) const
{
    const CTdistMapView* view = GetView(slot);
    // A new QImage has undefined pixels; Draw paints the whole rectangle white before anything
    // else. The picture has the pane's present size, so resizing the window changes what is
    // copied.
    QImage image(view->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view->Draw(painter, QRect(QPoint(0, 0), view->size()));
    return image;
}

void CTdistMapFrame::OnCommand(int id)
{
    switch (id) {
    case Close:
        close();
        break;
    case FixRange:
        OnFixColorRange();
        break;
    case CopyLeft:
    case CopyRight:
    case CopyLeftQuiet:
    case CopyRightQuiet: {
        const int slot = id == CopyRight || id == CopyRightQuiet ? 1 : 0;
        QClipboard* clipboard = QApplication::clipboard();
        if (!clipboard)
            return;
        clipboard->setImage(GrabPane(slot));
        // The quiet commands copy the same picture without a message.
        if (id == CopyLeft || id == CopyRight)
            HarloUser().ShowMessage(kImageCopied);
        break;
    }
    default:
        break;
    }
}
