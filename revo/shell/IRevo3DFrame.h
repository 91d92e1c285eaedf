// The 3D model window as the program's logic and its automation see it: the operations its
// frame answers (camera, view points, navigation steps, showing all cavities or shells, the
// view's image) and the camera block. A frame whose 3D view is missing answers each with failure.
#pragma once

#include "opvex/tagCAMERAINFO.h"

class IRevo3DFrame {
public:
    virtual ~IRevo3DFrame() = default;

    /// Copies the 3D view's picture to the clipboard; false when it could not.
    virtual bool CopyViewImage() = 0;
    virtual bool ShowAllCavities(bool show) = 0;
    virtual bool ShowAllShells(bool show) = 0;
    /// 0 perspective, 1 orthographic.
    virtual bool SetCameraType(int type) = 0;
    /// One of the six view points 0 to 5 (front, back, the sides, below, above).
    virtual bool SetViewPoint(int view) = 0;
    /// Turns the view by a mouse step of (x, y) pixels.
    virtual bool SpinMoveXY(int x, int y) = 0;
    /// Moves the view across by (x, y) pixels.
    virtual bool MoveXY(int x, int y) = 0;
    /// Zooms by z pixels of mouse travel.
    virtual bool MoveZ(int z) = 0;
    /// The orthographic camera's size; 0 without a view.
    virtual float GetOrthoWidth() const = 0;
    virtual float GetOrthoHeight() const = 0;
    virtual bool SetOrthoWidth(float width) = 0;
    virtual bool SetOrthoHeight(float height) = 0;
    virtual bool GetCameraInfo(tagCAMERAINFO& info) const = 0;
    virtual bool SetCameraInfo(const tagCAMERAINFO& info) = 0;
};
