#include "opvex/csContext.h"

#include "opvex/csCamera.h"
#include "opvex/csCoin.h"
#include "opvex/csShape.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoRenderManager.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoSeparator.h>

#include <GL/gl.h>

csContext::csContext()
{
    csCoin::init();
    m_cacheContext = SoGLCacheContextElement::getUniqueCacheContext();
}

csContext::~csContext() = default;

void csContext::setViewport(int x, int y, int width, int height)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void csContext::getViewport(int& x, int& y, int& width, int& height) const
{
    x = m_viewport[0];
    y = m_viewport[1];
    width = m_viewport[2];
    height = m_viewport[3];
}

void csContext::clear(int mask)
{
    if (!isGL())
        return;
    GLbitfield bits = 0;
    if (mask & COLOR_CLEAR)
        bits |= GL_COLOR_BUFFER_BIT;
    if (mask & DEPTH_CLEAR)
        bits |= GL_DEPTH_BUFFER_BIT;
    glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3]);
    glClearDepth(1.0);
    glClear(bits);
}

void csContext::pushOverrideAppearance(csAppearance* app)
{
    m_overrides.push_back(app);
}

void csContext::popOverrideAppearance()
{
    if (!m_overrides.empty())
        m_overrides.pop_back();
}

// --- draw action --------------------------------------------------------------------------------

csDrawAction::csDrawAction() = default;

csDrawAction::~csDrawAction()
{
    delete m_manager;
    if (m_top)
        m_top->unref();
}

void csDrawAction::apply(csNode* node)
{
    if (!m_context || !node)
        return;
    m_context->countFrame();
    if (!m_context->isGL() || !m_camera)
        return;

    if (!m_top) {
        m_top = new SoSeparator;
        m_top->ref();
        m_override = new SoDrawStyle;
        m_override->lineWidth.setIgnored(TRUE);
        m_override->pointSize.setIgnored(TRUE);
        m_override->linePattern.setIgnored(TRUE);
        m_top->addChild(m_override);
        m_top->addChild(new SoSeparator); // camera slot
        m_top->addChild(new SoSeparator); // scene slot
        m_manager = new SoRenderManager;
        m_manager->setSceneGraph(m_top);
        m_manager->setAutoClipping(SoRenderManager::NO_AUTO_CLIPPING);
        m_manager->getGLRenderAction()->setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND);
    }
    if (m_top->getChild(1) != m_camera->coinNode())
        m_top->replaceChild(1, m_camera->coinNode());
    if (m_top->getChild(2) != node->coinNode())
        m_top->replaceChild(2, node->coinNode());

    // Wireframe: an overriding line style while the context's override appearance draws lines.
    const csAppearance* over = m_context->getOverrideAppearance();
    const bool lines = over && over->getPolyMode() == csAppearance::LINE_PMODE;
    m_override->style = lines ? SoDrawStyle::LINES : SoDrawStyle::FILLED;
    m_override->style.setIgnored(!lines);
    m_override->setOverride(lines);

    int x = 0, y = 0, w = 0, h = 0;
    m_context->getViewport(x, y, w, h);
    if (w < 1 || h < 1)
        return;
    SbViewportRegion region{short(w), short(h)};
    region.setViewportPixels(short(x), short(y), short(w), short(h));
    m_manager->setViewportRegion(region);
    m_manager->getGLRenderAction()->setCacheContext(m_context->getCacheContext());

    if (m_context->getDepthTestEnable()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (m_context->getLineSmoothEnable()) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
    m_manager->render(FALSE, FALSE);
}
