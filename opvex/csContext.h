// The drawing context of a view and the action that draws a scene into it. A context without
// an OpenGL surface (a program or test without a display) keeps every setting and counts the
// frames it was asked to draw, so everything but the pixels can be checked anywhere; a view that
// owns an OpenGL surface derives from it and makes that surface current before each frame.
#pragma once

#include "opvex/csTypes.h"

#include <memory>
#include <vector>

class csAppearance;
class csCamera;
class csDrawer;
class csNode;

class csContext {
public:
    /// Clear masks.
    static constexpr int COLOR_CLEAR = 1;
    static constexpr int DEPTH_CLEAR = 2;
    /// Depth function: pass when nearer or equal.
    static constexpr int LEQUAL_DFUNC = 3;
    /// Cull-face mode: back faces.
    static constexpr int BACK_CULL = 2;

    csContext();
    virtual ~csContext();
    csContext(const csContext&) = delete;
    csContext& operator=(const csContext&) = delete;

    /// True when frames reach an OpenGL surface that the owner has made current.
    virtual bool isGL() const { return false; }
    /// The toolkit's cache id of the OpenGL context (unique per context), given on first use.
    unsigned getCacheContext() const;

    void setViewport(int x, int y, int width, int height);
    void getViewport(int& x, int& y, int& width, int& height) const;
    void setLightingEnable(bool on) { m_lighting = on; }
    bool getLightingEnable() const { return m_lighting; }
    void setDepthTestEnable(bool on) { m_depthTest = on; }
    bool getDepthTestEnable() const { return m_depthTest; }
    void setDepthFunc(int f) { m_depthFunc = f; }
    int getDepthFunc() const { return m_depthFunc; }
    void setCullFace(int mode) { m_cullFace = mode; }
    int getCullFace() const { return m_cullFace; }
    void setLineSmoothEnable(bool on) { m_lineSmooth = on; }
    bool getLineSmoothEnable() const { return m_lineSmooth; }
    void setClearColor(const csVec4f& c) { m_clearColor = c; }
    const csVec4f& getClearColor() const { return m_clearColor; }
    /// Clears the surface (colour and/or depth) to the clear colour.
    void clear(int mask);

    /// An appearance in force for every shape drawn while it is pushed.
    void pushOverrideAppearance(csAppearance* app);
    void popOverrideAppearance();
    csAppearance* getOverrideAppearance() const { return m_overrides.empty() ? nullptr : m_overrides.back(); }

    /// Frames drawn into this context so far.
    int getFrameCount() const { return m_frames; }
    void countFrame() { ++m_frames; }

private:
    mutable unsigned m_cacheContext = 0;
    mutable bool m_hasCacheContext = false;
    int m_viewport[4] = {0, 0, 0, 0};
    bool m_lighting = false;
    bool m_depthTest = false;
    int m_depthFunc = LEQUAL_DFUNC;
    int m_cullFace = 0;
    bool m_lineSmooth = false;
    csVec4f m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<csAppearance*> m_overrides;
    int m_frames = 0;
};

/// Draws a scene with a camera into a context.
class csDrawAction {
public:
    csDrawAction();
    ~csDrawAction();
    csDrawAction(const csDrawAction&) = delete;
    csDrawAction& operator=(const csDrawAction&) = delete;

    void setContext(csContext* context) { m_context = context; }
    csContext* getContext() const { return m_context; }
    /// The camera that views (and culls) what is drawn.
    void setCullingCamera(csCamera* camera) { m_camera = camera; }
    csCamera* getCullingCamera() const { return m_camera; }
    /// Draws `node` into the context with the camera.
    void apply(csNode* node);

private:
    csContext* m_context = nullptr;
    csCamera* m_camera = nullptr;
    std::unique_ptr<csDrawer> m_drawer;
};
