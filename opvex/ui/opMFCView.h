// The OpenGL view that hosts one viewer engine: it makes the drawing context and the engine
// when the widget first gets its surface, hands size changes on, turns mouse drags and the wheel
// into smoothed navigation, and draws a frame only when the engine says something changed. A base
// for the 3D views of the programs, which fill the scene and add their own commands.
#pragma once

#include "opvex/opMouseTracker.h"

#include <QOpenGLWidget>

#include <memory>

class csContext;
class opVex;

class opMFCView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit opMFCView(QWidget* parent = nullptr);
    ~opMFCView() override;

    /// The engine; null until the view has its OpenGL surface.
    opVex* GetEngine() const { return m_pEngine.get(); }
    /// The last size the widget had (kept also before the engine exists).
    int GetViewWidth() const { return m_width; }
    int GetViewHeight() const { return m_height; }
    opMouseTracker& Mouse() { return m_mouse; }

signals:
    /// The engine was made (the scene can be filled from now on).
    void engineReady();

protected:
    /// Makes the context and the engine (once) and gives the engine the stored size.
    void InitCosmo();
    /// Asks for a frame when the engine needs one, or always with `force`.
    virtual void Paint(int force);

    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::unique_ptr<csContext> m_pContext;
    std::unique_ptr<opVex> m_pEngine;
    int m_width = 0;
    int m_height = 0;
    opMouseTracker m_mouse;
};
