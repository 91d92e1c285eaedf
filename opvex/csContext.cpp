/*
 * Links a view's drawing state to the toolkit, which does the clearing and drawing. The context
 * mostly stores settings, and clear() does nothing without an OpenGL surface. The draw action
 * needs its context and camera set before apply(); it makes its drawer on the first frame that
 * needs one and keeps it for later frames.
 */
#include "opvex/csContext.h"

#include "opvex/csToolkit.h"

csContext::csContext() = default;

csContext::~csContext() = default;

unsigned csContext::getCacheContext() const
{
    // The flag is set only when a toolkit answered, so a 0 returned without one is not final and
    // the next call asks again.
    if (!m_hasCacheContext) {
        csToolkit* kit = csToolkit::get();
        m_cacheContext = kit ? kit->uniqueCacheContext() : 0;
        m_hasCacheContext = kit != nullptr;
    }
    return m_cacheContext;
}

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
    if (csToolkit* kit = csToolkit::get())
        kit->clear(*this, mask);
}

void csContext::pushOverrideAppearance(csAppearance* app)
{
    // No reference is taken here: the appearance must stay alive until it is popped.
    m_overrides.push_back(app);
}

void csContext::popOverrideAppearance()
{
    if (!m_overrides.empty())
        m_overrides.pop_back();
}

// --- draw action --------------------------------------------------------------------------------

csDrawAction::csDrawAction() = default;

csDrawAction::~csDrawAction() = default;

void csDrawAction::apply(csNode* node)
{
    if (!m_context || !node)
        return;
    // Counted ahead of the OpenGL and camera checks, so contexts without a surface count frames
    // too.
    m_context->countFrame();
    if (!m_context->isGL() || !m_camera)
        return;
    if (!m_drawer) {
        csToolkit* kit = csToolkit::get();
        if (!kit)
            return;
        m_drawer.reset(kit->makeDrawer());
    }
    m_drawer->apply(*m_context, *m_camera, *node);
}
