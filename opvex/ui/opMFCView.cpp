/*
 * Ties the life of the drawing context and the engine to the widget's OpenGL surface and passes Qt
 * events on to them. initializeGL makes the pair, and resizeGL stores the size even while there is
 * no engine. Mouse events go to m_mouse, whose callback calls Navigate on the engine; Paint then
 * only schedules an update, so the drawing itself happens later, in paintGL.
 */
#include "ui/opMFCView.h"

#include "opvex/csContext.h"
#include "opvex/opVex.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QWheelEvent>

namespace {

/// The view's OpenGL surface as the engine's drawing context.
class opGLContext : public csContext {
public:
    bool isGL() const override { return true; }
};

} // namespace

opMFCView::opMFCView(QWidget* parent)
    : QOpenGLWidget(parent)
    , m_mouse([this](float dx, float dy, int kind) {
        // The tracker may report a step before initializeGL has run; it is dropped then.
        if (m_pEngine)
            m_pEngine->Navigate(dx, dy, kind);
    })
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // The format must be set before the widget is first shown, because its OpenGL context is
    // created from it.
    setFormat(format);
    setMouseTracking(true);
}

opMFCView::~opMFCView()
{
    // The engine's toolkit objects may hold OpenGL caches of this context.
    if (m_pEngine && context())
        makeCurrent();
    // The engine goes first, as it was given a bare pointer to the context.
    m_pEngine.reset();
    m_pContext.reset();
}

void opMFCView::InitCosmo()
{
    if (!m_pEngine) {
        m_pContext = std::make_unique<opGLContext>();
        m_pContext->setDepthTestEnable(true);
        m_pContext->setDepthFunc(csContext::LEQUAL_DFUNC);
        m_pContext->setCullFace(csContext::BACK_CULL);
        m_pEngine = std::make_unique<opVex>(m_pContext.get());
        m_pEngine->SetWindowSize(m_width, m_height);
        emit engineReady();
        return;
    }
    // Reached when initializeGL runs again for a new surface: the engine and its scene stay, and
    // engineReady is not emitted twice.
    m_pEngine->SetWindowSize(m_width, m_height);
}

void opMFCView::Paint(int force)
{
    if (m_pEngine && (force || m_pEngine->IsRedrawNeeded()))
        update();
}

void opMFCView::initializeGL()
{
    InitCosmo();
}

void opMFCView::resizeGL(int w, int h)
{
    m_width = w;
    m_height = h;
    if (m_pEngine)
        m_pEngine->SetWindowSize(w, h);
}

void opMFCView::paintGL()
{
    if (!m_pEngine)
        return;
    // The toolkit draws into the widget's framebuffer in device pixels.
    const qreal ratio = devicePixelRatioF();
    // The engine keeps the logical size, only the viewport is scaled: 320 x 240 at ratio 1.5 gives
    // 480 x 360.
    m_pContext->setViewport(0, 0, int(m_width * ratio), int(m_height * ratio));
    context()->functions()->glEnable(GL_DEPTH_TEST);
    // The widget's framebuffer is not kept between paints: every paint draws a whole frame.
    m_pEngine->UpdateFrame(1);
}

void opMFCView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_mouse.Press(p.x(), p.y(), event->button() == Qt::LeftButton);
    QOpenGLWidget::mousePressEvent(event);
}

void opMFCView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_mouse.Release(event->button() == Qt::LeftButton);
    QOpenGLWidget::mouseReleaseEvent(event);
}

void opMFCView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool suspended = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (m_mouse.Move(p.x(), p.y(), event->buttons() & Qt::LeftButton, event->buttons() & Qt::RightButton, suspended))
        Paint(0);
    QOpenGLWidget::mouseMoveEvent(event);
}

void opMFCView::wheelEvent(QWheelEvent* event)
{
    if (m_pEngine) {
        m_mouse.Wheel(event->angleDelta().y());
        Paint(0);
    }
    QOpenGLWidget::wheelEvent(event);
}
