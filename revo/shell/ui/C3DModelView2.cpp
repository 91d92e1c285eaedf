#include "ui/C3DModelView2.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"

#include "opvex/csCamera.h"
#include "opvex/csShape.h"
#include "opvex/opPickVex.h"
#include "opvex/opVex.h"

#include <QMouseEvent>

namespace {

/// The two vectors of each view point: the direction the eye lies in, and up.
struct ViewPointVectors {
    csVec3f direction;
    csVec3f up;
};
const ViewPointVectors kViewPoints[6] = {
    {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}},  {{0, 1, 0}, {0, 0, 1}},
};

/// Where the window first looks from: in front of the car, on its left, above it.
const csVec3f kHomeDirection(-0.75f, 0.85f, 0.6f);
const csVec3f kHomeUp(0, 0, 1);

/// A press and release this close together is a click, not a drag.
constexpr int kClickSlop = 3;

} // namespace

C3DModelView2::C3DModelView2(C3DModelDoc2* doc, QWidget* parent)
    : opMFCView(parent), m_pDoc(doc)
{
    setMinimumSize(200, 150);
    connect(this, &opMFCView::engineReady, this, &C3DModelView2::OnEngineReady);
    m_listener = m_pDoc->AddListener([this](int change) { OnDocumentChanged(change); });
}

C3DModelView2::~C3DModelView2()
{
    m_pDoc->RemoveListener(m_listener);
    // The highlights give the scene its nodes back before the engine lets the scene go.
    if (opVex* engine = GetEngine())
        engine->GetPicker()->RemoveAll();
}

void C3DModelView2::OnEngineReady()
{
    opVex* engine = GetEngine();
    if (C3DModelScene* scene = m_pDoc->GetScene())
        engine->ReplaceScene(scene);
    engine->SetBackgroundColor(0.93f, 0.94f, 0.96f);
    engine->SetNavigationMode(m_mouseMode);
    // Clipping planes by the model's size (set before the home view, which keeps them).
    csSphereBound bound;
    engine->GetScene()->getSphereBound(bound);
    if (bound.radius > 0.0f)
        engine->SetClip(bound.radius * 0.01f, bound.radius * 20.0f);
    engine->SetViewPoint(nullptr, kHomeDirection, kHomeUp);
    ShowSelection();
}

void C3DModelView2::SetMouseMode(int mode)
{
    m_mouseMode = mode;
    if (opVex* engine = GetEngine())
        engine->SetNavigationMode(mode);
}

void C3DModelView2::OnDocumentChanged(int change)
{
    if (change & C3DModelDoc2::SelectionChanged)
        ShowSelection();
    if (opVex* engine = GetEngine())
        engine->SetRedrawNeeded();
    Paint(0);
}

void C3DModelView2::ShowSelection()
{
    opVex* engine = GetEngine();
    C3DModelScene* scene = m_pDoc->GetScene();
    if (!engine || !scene)
        return;
    opPickVex* picker = engine->GetPicker();
    picker->RemoveAll();
    for (const QString& subsystem : m_pDoc->GetSelection()) {
        for (csShape* shape : scene->ShapesOf(subsystem)) {
            // The scene is not moved: a shape's coordinates are the world's.
            csHit hit;
            hit.shape = shape;
            picker->AddObject(hit, 0.0f);
        }
    }
    Paint(1);
}

QString C3DModelView2::SubsystemAt(const QPoint& position) const
{
    opVex* engine = GetEngine();
    C3DModelScene* scene = m_pDoc->GetScene();
    csHit hit;
    if (!engine || !scene || !engine->HitTest(position.x(), position.y(), hit))
        return QString();
    return scene->SubsystemOf(hit.shape);
}

void C3DModelView2::PickAt(const QPoint& position, bool add)
{
    const QString subsystem = SubsystemAt(position);
    if (add) {
        if (!subsystem.isEmpty())
            m_pDoc->ToggleSelection(subsystem);
        return;
    }
    m_pDoc->SetSelection(subsystem.isEmpty() ? QStringList() : QStringList{subsystem});
}

bool C3DModelView2::ProjectSubsystem(const QString& subsystem, QPoint& position) const
{
    opVex* engine = GetEngine();
    C3DModelScene* scene = m_pDoc->GetScene();
    csVec3f centre;
    float x = 0, y = 0;
    if (!engine || !scene || !scene->GetCenter(subsystem, centre) || !engine->ProjectToWindow(centre, x, y))
        return false;
    position = QPoint(int(x), int(y));
    return true;
}

bool C3DModelView2::SetCameraType(int type)
{
    opVex* engine = GetEngine();
    if (!engine || (type != 0 && type != 1))
        return false;
    engine->SetCameraType(type);
    Paint(1);
    return true;
}

bool C3DModelView2::SetViewPoint(int view)
{
    opVex* engine = GetEngine();
    if (!engine || view < 0 || view > 5)
        return false;
    engine->SetViewPoint(nullptr, kViewPoints[view].direction, kViewPoints[view].up);
    Paint(1);
    return true;
}

bool C3DModelView2::SpinMoveXY(float x, float y)
{
    opVex* engine = GetEngine();
    if (!engine)
        return false;
    engine->NavigateSpin(x, y);
    Paint(0);
    return true;
}

bool C3DModelView2::MoveXY(float x, float y)
{
    opVex* engine = GetEngine();
    if (!engine)
        return false;
    engine->NavigateMoveXY(x, y);
    Paint(0);
    return true;
}

bool C3DModelView2::MoveZ(float z)
{
    opVex* engine = GetEngine();
    if (!engine)
        return false;
    engine->NavigateMoveZ(z);
    Paint(0);
    return true;
}

QImage C3DModelView2::GrabImage()
{
    return grabFramebuffer();
}

void C3DModelView2::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_pressed = true;
    }
    opMFCView::mousePressEvent(event);
}

void C3DModelView2::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        const QPoint at = event->position().toPoint();
        if ((at - m_pressAt).manhattanLength() <= kClickSlop)
            PickAt(at, event->modifiers() & Qt::ControlModifier);
    }
    opMFCView::mouseReleaseEvent(event);
}
