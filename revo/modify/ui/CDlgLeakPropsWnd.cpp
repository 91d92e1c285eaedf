/*
 * Edits a private copy of one leak's properties and gives it to a callback on OK; the leak itself
 * is not written here. The constructor fills the controls from the copy, ReadControls carries them
 * back, and ShowKindPicture adapts the picture, the first size's label and the second size's field
 * to the kind. A click on a kind runs both in that order, and accept reads the controls before
 * calling the callback. The field ids are the keys of m_edits and m_props.m_text as well as the
 * object names of the fields.
 */
#include "ui/CDlgLeakPropsWnd.h"

#include "ui/IModifyDialogHost.h"

#include "element/CZoFunc.h"
#include "trim/CZoLeak.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
/// A sketch of the kind: a plate in section with the leak's opening and its sizes.
QPixmap KindPicture(int kind)
{
    QPixmap pixmap(180, 110);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(190, 190, 200));
    if (kind == CDlgLeakProps::kCircle) {
        p.drawRect(20, 15, 140, 80);
        p.setBrush(Qt::white);
        // Centre 90 and radius 22 put the edges at 68 and 112, which is where the diameter line
        // below starts and ends.
        p.drawEllipse(QPointF(90, 55), 22, 22);
        p.drawLine(68, 55, 112, 55);
        p.drawText(QRectF(70, 57, 40, 16), Qt::AlignCenter, QStringLiteral("W"));
    } else {
        p.drawRect(20, 15, 140, 80);
        p.setBrush(Qt::white);
        // The opening is painted white over the grey plate, and its labels are placed from its
        // edges. For the slit, the bottom is 58 and the right edge 150, so L starts at y = 60 and
        // W at x = 152.
        const QRectF hole = kind == CDlgLeakProps::kSlit ? QRectF(30, 50, 120, 8) : QRectF(60, 35, 60, 40);
        p.drawRect(hole);
        p.drawText(QRectF(hole.left(), hole.bottom() + 2, hole.width(), 16), Qt::AlignCenter, QStringLiteral("L"));
        p.drawText(QRectF(hole.right() + 2, hole.top() - 4, 14, 16), Qt::AlignLeft, QStringLiteral("W"));
    }
    p.drawText(QRectF(0, 95, 180, 15), Qt::AlignCenter, QObject::tr("D: depth through the plate"));
    return pixmap;
}
} // namespace

CDlgLeakPropsWnd::CDlgLeakPropsWnd(const CDlgLeakProps& props, std::function<bool(const CDlgLeakProps&)> apply,
                                   QWidget* parent)
    : QDialog(parent)
    , m_props(props)
    , m_apply(std::move(apply))
{
    setObjectName(QString::number(CDlgLeakProps::kResource));
    setWindowTitle(tr("Leak Properties"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* form = new QFormLayout;
    auto* name = new QLineEdit(m_props.m_name, this);
    name->setObjectName(QString::number(CDlgLeakProps::kName));
    m_edits[CDlgLeakProps::kName] = name;
    form->addRow(CDlgLeakProps::FieldName(CDlgLeakProps::kName), name);

    m_kind = new QButtonGroup(this);
    auto* kinds = new QHBoxLayout;
    // The position in this table is the button id and also the kind value: 0 slit, 1 circle, 2
    // rectangle. Reordering the rows would change which kind a radio button sets.
    const std::pair<int, const char*> kindRadios[] = {{4305, "Slit"}, {4306, "Circle"}, {4309, "Rectangle"}};
    for (int k = 0; k < 3; ++k) {
        auto* radio = new QRadioButton(tr(kindRadios[k].second), this);
        radio->setObjectName(QString::number(kindRadios[k].first));
        radio->setEnabled(m_props.IsKindEnabled());
        m_kind->addButton(radio, k);
        kinds->addWidget(radio);
    }
    // A kind without a button gives null and leaves all three unchecked; ReadControls then keeps
    // the kind as it was.
    if (QAbstractButton* radio = m_kind->button(m_props.m_kind))
        radio->setChecked(true);
    form->addRow(tr("Kind"), kinds);

    for (int field : {CDlgLeakProps::kDepth, CDlgLeakProps::kFirstSize, CDlgLeakProps::kSecondSize,
                      CDlgLeakProps::kResistance}) {
        auto* edit = new QLineEdit(m_props.m_text[field], this);
        edit->setObjectName(QString::number(field));
        m_edits[field] = edit;
        auto* label = new QLabel(CDlgLeakProps::FieldName(field), this);
        // This label is remembered because its text changes with the kind.
        if (field == CDlgLeakProps::kFirstSize)
            m_firstLabel = label;
        form->addRow(label, edit);
    }

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("4783"));
    m_picture->setFrameShape(QFrame::Box);

    // The measured spectra of an existing leak.
    const CZoLeak* leak = m_props.GetLeak();
    // The cast gives null for a leak that is not a slit and for no leak at all, so the width
    // button is hidden in both cases.
    const auto* slit = dynamic_cast<const CZoSlitLeak*>(leak);
    auto* tables = new QHBoxLayout;
    auto* tl = new QPushButton(tr("TL..."), this);
    tl->setObjectName(QStringLiteral("4006"));
    tl->setAutoDefault(false);
    tl->setEnabled(leak && leak->GetTL());
    // The lambda holds the plain leak pointer, so the leak must live as long as this window; the
    // leak dialog closes the window before it deletes a leak. The spectrum is looked up again at
    // the click rather than remembered.
    connect(tl, &QPushButton::clicked, this, [leak] {
        if (leak && leak->GetTL())
            ModifyDialogHost().OpenTableWindow(leak->GetTL());
    });
    auto* width = new QPushButton(tr("Width..."), this);
    width->setObjectName(QStringLiteral("4800"));
    width->setAutoDefault(false);
    width->setVisible(slit && slit->GetWidthFunc());
    connect(width, &QPushButton::clicked, this, [slit] {
        if (slit && slit->GetWidthFunc())
            ModifyDialogHost().OpenTableWindow(slit->GetWidthFunc());
    });
    tables->addWidget(tl);
    tables->addWidget(width);
    tables->addStretch();

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgLeakPropsWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addLayout(form, 1);
    middle->addWidget(m_picture, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addLayout(tables);
    layout->addWidget(box);

    // The signal comes from clicks only, not from setChecked, which is why the constructor calls
    // ShowKindPicture itself. The controls are read first so that the picture follows the new
    // kind.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) {
        ReadControls();
        ShowKindPicture();
    });
    ShowKindPicture();
}

CDlgLeakPropsWnd::~CDlgLeakPropsWnd() = default;

// Uses find, because indexing the map with an unknown id would insert a null field that
// ReadControls would then dereference.
QLineEdit* CDlgLeakPropsWnd::GetEdit(int id) const
{
    auto it = m_edits.find(id);
    return it != m_edits.end() ? it->second : nullptr;
}

QPushButton* CDlgLeakPropsWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// Copies the texts as typed, without parsing them; judging them is left to the callback. The name
// has its own member and is therefore skipped in the loop.
void CDlgLeakPropsWnd::ReadControls()
{
    m_props.m_name = m_edits[CDlgLeakProps::kName]->text();
    if (m_kind->checkedId() >= 0)
        m_props.m_kind = m_kind->checkedId();
    for (auto& [field, edit] : m_edits)
        if (field != CDlgLeakProps::kName)
            m_props.m_text[field] = edit->text();
}

// Works from m_props, not from the radio buttons, so ReadControls must have run after a change of
// kind.
void CDlgLeakPropsWnd::ShowKindPicture()
{
    m_shownPicture = m_props.m_kind;
    m_picture->setPixmap(KindPicture(m_props.m_kind));
    m_edits[CDlgLeakProps::kSecondSize]->setEnabled(m_props.IsSecondSizeEnabled());
    // A round hole is given by its diameter.
    m_firstLabel->setText(m_props.m_kind == CDlgLeakProps::kCircle ? tr("Diameter (m)")
                                                                   : CDlgLeakProps::FieldName(CDlgLeakProps::kFirstSize));
}

void CDlgLeakPropsWnd::accept()
{
    ReadControls();
    // With no callback, or when it returns false, the window stays open and the user can correct
    // the values.
    if (!m_apply || !m_apply(m_props))
        return;
    QDialog::accept();
}
