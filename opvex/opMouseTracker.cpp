/*
 * Turns mouse positions into smoothed movements for a navigation callback: Press() clears the
 * history, Move() blends the last three steps, and Wheel() calls back directly.
 */
#include "opvex/opMouseTracker.h"

void opMouseTracker::Press(int x, int y, bool left)
{
    for (int i = 0; i < 3; ++i)
        m_histX[i] = m_histY[i] = 0;
    m_lastX = x;
    m_lastY = y;
    (left ? m_leftDown : m_rightDown) = true;
}

void opMouseTracker::Release(bool left)
{
    (left ? m_leftDown : m_rightDown) = false;
}

void opMouseTracker::TranslateMouseMove(int x, int y, float& dx, float& dy)
{
    m_histX[0] = m_histX[1];
    m_histX[1] = m_histX[2];
    // Moving right counts as negative. A step of 10 right after a press gives dx = -7, then -2 and
    // -1 over two further calls at the same place.
    m_histX[2] = m_lastX - x;
    m_histY[0] = m_histY[1];
    m_histY[1] = m_histY[2];
    m_histY[2] = y - m_lastY;
    dx = 0.7f * float(m_histX[2]) + 0.2f * float(m_histX[1]) + 0.1f * float(m_histX[0]);
    dy = 0.7f * float(m_histY[2]) + 0.2f * float(m_histY[1]) + 0.1f * float(m_histY[0]);
}

bool opMouseTracker::Move(int x, int y, bool leftHeld, bool rightHeld, bool suspended)
{
    bool navigated = false;
    if (!suspended) {
        float dx = 0, dy = 0;
        TranslateMouseMove(x, y, dx, dy);
        int kind = -1;
        // Both buttons give kind 2, which the wheel also sends.
        if (leftHeld)
            kind = rightHeld ? 2 : 0;
        else if (rightHeld)
            kind = 1;
        if (kind >= 0 && m_navigate) {
            m_navigate(dx, dy, kind);
            navigated = true;
        }
    }
    // Updated even while suspended, so navigation resumes without a jump.
    m_lastX = x;
    m_lastY = y;
    return navigated;
}

void opMouseTracker::Wheel(int delta)
{
    if (m_navigate)
        m_navigate(0.0f, float(delta) * 0.2f, 2);
}
