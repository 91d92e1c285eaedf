#include "ui/C3DModelView2.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"

#include "zo3dgl/CZo3DDisplayNodes.h"
#include "zo3dgl/CZo3DWireSet.h"

#include "opvex/csCamera.h"
#include "opvex/csGroup.h"
#include "opvex/csShape.h"
#include "opvex/opPickVex.h"
#include "opvex/opVex.h"

#include <QMouseEvent>

#include <algorithm>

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

/// Sizes of what the view draws beside the model, as shares of the model's bounding radius.
constexpr float kAxesShare = 0.3f;
constexpr float kPointerShare = 0.03f;
constexpr float kSectionShare = 1.1f;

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
    // The wires name picked nodes: they go before the highlights give the scene its nodes back,
    // and both before the engine lets the scene go.
    if (m_pWires)
        m_pWires->RemoveAll();
    if (opVex* engine = GetEngine())
        engine->GetPicker()->RemoveAll();
    for (csNode* node : {static_cast<csNode*>(m_pAxesFrame), static_cast<csNode*>(m_pPointer),
                         static_cast<csNode*>(m_pSectionFrame), static_cast<csNode*>(m_pWires)}) {
        if (node)
            node->unref();
    }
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
    m_modelCentre = bound.center;
    m_modelRadius = bound.radius > 0.0f ? bound.radius : 1.0f;
    MakeDisplayNodes();
    ShowSelection();
}

void C3DModelView2::MakeDisplayNodes()
{
    opVex* engine = GetEngine();
    // The axes stand at the model's origin, long enough to be seen beside the model.
    m_pAxesFrame = new csTransform;
    m_pAxesFrame->ref();
    m_pAxes = new CZo3DAxes;
    m_pAxesFrame->addChild(m_pAxes);
    const float length = m_modelRadius * kAxesShare;
    m_pAxesFrame->setScale(csVec3f(length, length, length));
    m_pPointer = new CZo3DPointer;
    m_pPointer->ref();
    m_pPointer->SetRadius(m_modelRadius * kPointerShare);
    // The square is built about the axis through the origin: its frame moves it onto the model.
    m_pSectionFrame = new csTransform;
    m_pSectionFrame->ref();
    m_pSection = new CZo3DXSFace;
    m_pSectionFrame->addChild(m_pSection);
    m_pWires = new CZo3DWireSet;
    m_pWires->ref();
    // Drawn in order before the model.
    csGroup* root = engine->GetRoot();
    int at = 0;
    while (at < root->getChildCount() && root->getChild(at) != engine->GetScene())
        ++at;
    for (csNode* node : {static_cast<csNode*>(m_pAxesFrame), static_cast<csNode*>(m_pPointer),
                         static_cast<csNode*>(m_pSectionFrame), static_cast<csNode*>(m_pWires)})
        root->insertChild(at++, node);
    UpdateDisplayNodes();
}

void C3DModelView2::UpdateDisplayNodes()
{
    opVex* engine = GetEngine();
    if (!engine || !m_pAxes)
        return;
    m_pAxes->Show(m_axesShown);
    const QStringList selection = m_pDoc->GetSelection();
    csVec3f centre;
    C3DModelScene* scene = m_pDoc->GetScene();
    const bool onSubsystem = !selection.isEmpty() && scene && scene->GetCenter(selection.last(), centre);
    if (onSubsystem)
        m_pPointer->MoveTo(centre);
    m_pPointer->Show(m_pointerShown && onSubsystem);
    csVec3f shift = m_modelCentre;
    shift[m_sectionAxis] = 0.0f;
    m_pSectionFrame->setTranslation(shift);
    m_pSection->Set(m_sectionAxis, GetSectionPosition(), m_modelRadius * kSectionShare);
    m_pSection->Show(m_sectionShown);
    m_pWires->UpdateWire(engine->GetPicker());
    m_pWires->Show(m_wiresShown);
    engine->SetRedrawNeeded();
    Paint(1);
}

void C3DModelView2::ShowAxes(bool show)
{
    m_axesShown = show;
    UpdateDisplayNodes();
}

void C3DModelView2::ShowPointer(bool show)
{
    m_pointerShown = show;
    UpdateDisplayNodes();
}

void C3DModelView2::ShowSectionPlane(bool show)
{
    m_sectionShown = show;
    UpdateDisplayNodes();
}

void C3DModelView2::SetSectionPlane(int axis, double fraction)
{
    m_sectionAxis = std::clamp(axis, 0, 2);
    m_sectionFraction = std::clamp(fraction, 0.0, 1.0);
    UpdateDisplayNodes();
}

float C3DModelView2::GetSectionPosition() const
{
    if (!m_pSection)
        return 0.0f;
    return m_modelCentre[m_sectionAxis] + m_modelRadius * float(2.0 * m_sectionFraction - 1.0);
}

void C3DModelView2::ShowPickWires(bool show)
{
    m_wiresShown = show;
    UpdateDisplayNodes();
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
    // Wires whose subsystems were let go leave with their highlights; the new ones follow.
    UpdateDisplayNodes();
    Paint(1);
}

QString C3DModelView2::SubsystemAt(const QPoint& position) const
{
    opVex* engine = GetEngine();
    C3DModelScene* scene = m_pDoc->GetScene();
    csHit hit;
    // Only the model is picked: the axes, the plane and the wires drawn beside it are not.
    if (!engine || !scene || !engine->GetCamera()
        || !engine->GetCamera()->pick(scene, position.x(), position.y(), engine->GetWindowWidth(),
                                      engine->GetWindowHeight(), hit))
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
