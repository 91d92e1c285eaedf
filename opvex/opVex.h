// The viewer engine of one 3D window: a small scene (an environment root with one directional
// light and the caller's scene group), a perspective and an orthographic camera, the camera
// block, the navigation arithmetic that turns mouse steps into camera moves, frame drawing into
// the window's context, a wireframe override, hit testing and the picker that highlights picked
// shapes. Frames are drawn only when something changed (the redraw-needed flag) or when the caller
// forces one. Window positions are pixels from the window's top-left corner.
#pragma once

#include "opvex/csTypes.h"
#include "opvex/tagCAMERAINFO.h"

class csAppearance;
class csCamera;
class csContext;
class csDirectionalLight;
class csDrawAction;
class csEnvironment;
class csGroup;
class csNode;
class csOrthoCamera;
class csPerspCamera;
class csShape;
class csType;
class opPickVex;
struct csHit;

class opVex {
public:
    /// The engine draws into `context` (not owned; it must outlive the engine).
    explicit opVex(csContext* context);
    virtual ~opVex();
    // One engine serves one window; two engines never share their scene objects.
    opVex(const opVex&) = delete;
    opVex& operator=(const opVex&) = delete;

    /// Default light and view.
    void Reset();

    csContext* GetContext() const;
    csEnvironment* GetRoot() const { return m_pRoot; }
    csGroup* GetScene() const { return m_pScene; }
    csCamera* GetCamera() const { return m_pCurrentCamera; }
    opPickVex* GetPicker() const { return m_pPicker; }

    // --- scene -------------------------------------------------------------------------------------
    void AddChild(csNode* node);
    /// Puts `replacement` in the place of `old` in every parent of `old`.
    void ReplaceChild(csNode* old, csNode* replacement);
    /// Makes the group the scene, frames it and makes that framing the home view.
    void ReplaceScene(csGroup* group);

    // --- colour and window -------------------------------------------------------------------------
    void SetBackgroundColor(const csVec4f& colour);
    void SetBackgroundColor(float r, float g, float b);
    void GetBackgroundColor(csVec4f& colour) const { colour = m_background; }
    void SetWindowSize(int width, int height);
    int GetWindowWidth() const { return m_width; }
    int GetWindowHeight() const { return m_height; }

    // --- camera ------------------------------------------------------------------------------------
    /// Field of view in degrees, clamped to 0..120.
    void SetFOV(float degrees);
    void SetClip(float nearClip, float farClip);
    /// 0 perspective, 1 orthographic; other values change nothing.
    void SetCameraType(int type);
    float GetOrthoCameraWidth() const;
    float GetOrthoCameraHeight() const;
    void SetOrthoCameraWidth(float w);
    void SetOrthoCameraHeight(float h);
    /// The horizontal and vertical field of view the perspective camera has (radians).
    void GetPerspectiveFOV(float& horizontal, float& vertical) const;

    // --- view point --------------------------------------------------------------------------------
    /// Frames a node (null: the scene) seen along `direction` with `up`.
    void SetViewPoint(csNode* node, const csVec3f& direction, const csVec3f& up);
    /// Frames a box about `centre`.
    void SetViewPoint(const csBoxBound& box, const csVec3f& centre, const csVec3f& direction, const csVec3f& up);
    void ResetViewPoint();
    /// Derives the orientation from eye, centre and up.
    void LookAt();

    // --- camera block ------------------------------------------------------------------------------
    void GetCameraInfo(tagCAMERAINFO& info) const { info = m_camera; }
    void SetCameraViewpoint(const tagCAMERAINFO& info);

    // --- navigation --------------------------------------------------------------------------------
    void SetNavigationMode(int mode) { m_navigationMode = mode; }
    int GetNavigationMode() const { return m_navigationMode; }
    void SetRotationAxis(int axis) { m_rotationAxis = axis; }
    void SetFixAxis(int axis) { SetRotationAxis(axis); }
    int GetRotationAxis() const { return m_rotationAxis; }
    /// kind 0 spin, 1 move across the view, 2 zoom.
    void Navigate(float dx, float dy, int kind);
    void NavigateSpin(float dx, float dy);
    void NavigateMoveXY(float dx, float dy);
    void NavigateMoveZ(float d);
    /// Replays the zoom accumulated since the last ResetViewPoint in wheel-notch steps.
    void RestoreMoveZ();
    /// Turns the eye about the centre, in quarter turns.
    void RotateAroundCtr(float a, float b, float c);
    /// Turns the view about the eye, in quarter turns.
    void RotateAroundPos(float a, float b, float c);
    /// Travels eye and centre together, in move steps.
    void Move(float a, float b, float c);
    void RotateAxis(int, float) {}
    float GetAccumulatedZoom() const { return m_accumulatedZoom; }

    // --- light -------------------------------------------------------------------------------------
    void SetDirection(const csVec3f& direction);
    void GetDirection(csVec3f& direction) const;
    void ResetDirection();
    void SetAutoDirectionalLight(int on) { m_autoLight = on; }
    int GetAutoDirectionalLight() const { return m_autoLight; }
    csDirectionalLight* GetLight() const { return m_pLight; }

    // --- drawing -----------------------------------------------------------------------------------
    /// Draws a frame when something changed or when forced; 1 when it drew.
    unsigned char UpdateFrame(unsigned char force);
    void ClearScene();
    /// Draws `node` (null: the root).
    void DrawScene(csNode* node);
    void SetWireFrameMode(unsigned char mode);
    unsigned char GetWireFrameMode() const { return m_wireframe; }
    /// True while a change waits for the next frame.
    bool IsRedrawNeeded() const { return m_redraw != 0; }
    bool IsOverridePending() const { return m_overridePending != 0; }
    /// The picker's way to ask for a frame.
    void SetRedrawNeeded() { m_redraw = 1; }

    // --- picking -----------------------------------------------------------------------------------
    unsigned char HitTest(int x, int y, csHit& hit) const;
    /// Highlights the shape at (x, y) unless `type` is given and the shape is not of it.
    csShape* Pick(int x, int y, const csType* type);
    /// Removes the highlight of the shape at (x, y); the shape hit, whether it was picked or not.
    csShape* Unpick(int x, int y);
    /// The window position of a world point; false when behind the camera or without a window.
    bool ProjectToWindow(const csVec3f& world, float& x, float& y) const;

protected:
    void Init(csContext* context);
    void ConfigureCamera();

private:
    void PlaceCameras(const csVec3f& eye);
    csVec3f Eye() const { return {m_camera.eye[0], m_camera.eye[1], m_camera.eye[2]}; }
    csVec3f Center() const { return {m_camera.center[0], m_camera.center[1], m_camera.center[2]}; }
    csVec3f Up() const { return {m_camera.up[0], m_camera.up[1], m_camera.up[2]}; }
    void SetEye(const csVec3f& v);
    void SetCenter(const csVec3f& v);
    void SetUp(const csVec3f& v);
    /// Pre-multiplies the free rotations of `a`, `b`, `c` quarter turns into `m`.
    void FreeRotations(float a, float b, float c, csMatrix4f& m) const;

    csContext* m_pContext = nullptr;
    csDrawAction* m_pDrawAction = nullptr;
    csEnvironment* m_pRoot = nullptr;
    csGroup* m_pScene = nullptr;
    csDirectionalLight* m_pLight = nullptr;
    csAppearance* m_pOverride = nullptr;
    csCamera* m_pCurrentCamera = nullptr;
    csPerspCamera* m_pPerspCamera = nullptr;
    csOrthoCamera* m_pOrthoCamera = nullptr;
    opPickVex* m_pPicker = nullptr;
    csVec4f m_background{0.0f, 0.0f, 0.0f, 1.0f};
    tagCAMERAINFO m_camera;
    tagCAMERAINFO m_home;
    int m_width = 0;
    int m_height = 0;
    int m_navigationMode = 0;
    unsigned char m_wireframe = 0;
    unsigned char m_redraw = 0;
    unsigned char m_overridePending = 0;
    int m_rotationAxis = -1;
    int m_autoLight = 1;
    float m_accumulatedZoom = 0.0f;
};
