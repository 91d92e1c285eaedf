// The camera block: the state of a 3D view's camera as 18 consecutive 32-bit values. It travels
// between the view, the program around it and the program's automation clients.
#pragma once

#include <cstdint>

struct tagCAMERAINFO {
    float eye[3] = {0.0f, 0.0f, 0.0f};    ///< eye position
    float up[3] = {0.0f, 1.0f, 0.0f};     ///< up vector, as given (not made square to the view)
    float center[3] = {0.0f, 0.0f, -1.0f}; ///< the point looked at
    float axis[3] = {0.0f, 0.0f, -1.0f};  ///< orientation axis, derived from eye, centre and up
    float angle = 0.0f;                   ///< orientation angle in degrees
    float fov = 45.0f;                    ///< field of view in degrees, 0 to 120
    float nearClip = 0.1f;                ///< near clipping distance
    float farClip = 100.0f;               ///< far clipping distance
    float moveStep = 1.0f;                ///< world distance of one unit of Move
    int32_t type = 0;                     ///< 0 perspective, 1 orthographic

    /// Value i (0..16) of the 17 reals, in block order.
    float Real(int i) const;
    void SetReal(int i, float v);
};

static_assert(sizeof(tagCAMERAINFO) == 18 * 4, "the camera block is 18 32-bit values");

inline float tagCAMERAINFO::Real(int i) const
{
    if (i < 3)
        return eye[i];
    if (i < 6)
        return up[i - 3];
    if (i < 9)
        return center[i - 6];
    if (i < 12)
        return axis[i - 9];
    switch (i) {
    case 12: return angle;
    case 13: return fov;
    case 14: return nearClip;
    case 15: return farClip;
    default: return moveStep;
    }
}

inline void tagCAMERAINFO::SetReal(int i, float v)
{
    if (i < 3)
        eye[i] = v;
    else if (i < 6)
        up[i - 3] = v;
    else if (i < 9)
        center[i - 6] = v;
    else if (i < 12)
        axis[i - 9] = v;
    else if (i == 12)
        angle = v;
    else if (i == 13)
        fov = v;
    else if (i == 14)
        nearClip = v;
    else if (i == 15)
        farClip = v;
    else
        moveStep = v;
}
