// The 3D view of a model: the OpenGL view with the model's scene, framed from the front left
// above. A click selects the panel or cavity under the pointer (Ctrl adds to or takes from the
// selection); the selected subsystems are drawn highlighted, whoever selected them. The
// mouse-operation mode chooses how drags navigate: 0 turns and zooms about the centre, 1 turns
// about the eye and walks.
#pragma once

#include "ui/opMFCView.h"

#include <QImage>
#include <QPoint>

class C3DModelDoc2;

class C3DModelView2 : public opMFCView {
    Q_OBJECT
public:
    explicit C3DModelView2(C3DModelDoc2* doc, QWidget* parent = nullptr);
    ~C3DModelView2() override;

    C3DModelDoc2* GetDocument() const { return m_pDoc; }
    void SetMouseMode(int mode);
    int GetMouseMode() const { return m_mouseMode; }

    /// The subsystem drawn at a window position, empty when none (nothing is highlighted).
    QString SubsystemAt(const QPoint& position) const;
    /// Selects the subsystem at a window position (`add`: adds it, or takes it out when selected);
    /// a click on nothing clears the selection unless `add`.
    void PickAt(const QPoint& position, bool add);
    /// The window position of a subsystem's centre; false when it is not drawn.
    bool ProjectSubsystem(const QString& subsystem, QPoint& position) const;

    /// 0 perspective, 1 orthographic; false for another value or before the view has its engine.
    bool SetCameraType(int type);
    /// View point 0 to 5; false for another value or before the engine exists.
    bool SetViewPoint(int view);
    bool SpinMoveXY(float x, float y);
    bool MoveXY(float x, float y);
    bool MoveZ(float z);
    /// The frame the view shows now.
    QImage GrabImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnEngineReady();
    void OnDocumentChanged(int change);
    void ShowSelection();

    C3DModelDoc2* m_pDoc;
    int m_listener = 0;
    int m_mouseMode = 0;
    QPoint m_pressAt;
    bool m_pressed = false;
};
