// Turns the mouse of a 3D view into navigation: the last three steps are averaged (0.7, 0.2,
// 0.1, newest first) so jerky input moves the camera smoothly without lagging; the left button
// spins, the right one moves across the view, both together zoom, the wheel zooms by notches.
// Holding Shift or Ctrl suspends navigation without losing track of the pointer.
#pragma once

#include <functional>

class opMouseTracker {
public:
    /// Receives (dx, dy, kind): kind 0 spin, 1 move, 2 zoom.
    using Navigator = std::function<void(float, float, int)>;

    explicit opMouseTracker(Navigator navigate = {}) : m_navigate(std::move(navigate)) {}
    void SetNavigator(Navigator navigate) { m_navigate = std::move(navigate); }

    /// A button went down at (x, y): the step history starts afresh there.
    void Press(int x, int y, bool left);
    void Release(bool left);
    bool IsLeftDown() const { return m_leftDown; }
    bool IsRightDown() const { return m_rightDown; }

    /// The pointer moved to (x, y) with those buttons held. True when it navigated (the view
    /// should then draw). With `suspended` (Shift or Ctrl held) only the position is taken.
    bool Move(int x, int y, bool leftHeld, bool rightHeld, bool suspended);
    /// A wheel turn of `delta` (120 a notch): a zoom of 0.2 per unit.
    void Wheel(int delta);

    /// The smoothed steps to (x, y) from the last position; updates the history only.
    void TranslateMouseMove(int x, int y, float& dx, float& dy);
    int GetLastX() const { return m_lastX; }
    int GetLastY() const { return m_lastY; }

private:
    Navigator m_navigate;
    int m_histX[3] = {0, 0, 0}; ///< oldest, middle, newest
    int m_histY[3] = {0, 0, 0};
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_leftDown = false;
    bool m_rightDown = false;
};
