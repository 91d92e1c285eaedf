// The 3D view of a model: the OpenGL view with the model's scene, framed from the front left
// above. A click selects the panel or cavity under the pointer (Ctrl adds to or takes from the
// selection); the selected subsystems are drawn highlighted, whoever selected them. The
// mouse-operation mode chooses how drags navigate: 0 turns and zooms about the centre, 1 turns
// about the eye and walks.
// Beside the model the view draws the coordinate axes at the model's origin (shown at first), a
// pointer sphere on the last selected subsystem, a translucent section plane normal to one axis
// that the user slides through the model, and pick wires joining each selected subsystem to the
// one selected before it; each can be shown or hidden. The plane can cut the model's drawing
// away on its far side. Clicks pick the model only, never these.
#pragma once

#include "ui/opMFCView.h"

#include "opvex/csTypes.h"

#include <QImage>
#include <QPoint>

class C3DModelDoc2;
class CZo3DAxes;
class CZo3DPointer;
class CZo3DWireSet;
class CZo3DXSFace;
class csTransform;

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

    // What the view draws beside the model. Each setting holds before the engine exists too.
    void ShowAxes(bool show);
    bool AreAxesShown() const { return m_axesShown; }
    /// The pointer marks the centre of the last selected subsystem (hidden while none is).
    void ShowPointer(bool show);
    bool IsPointerShown() const { return m_pointerShown; }
    void ShowSectionPlane(bool show);
    bool IsSectionPlaneShown() const { return m_sectionShown; }
    /// The plane normal to `axis` (0 x, 1 y, 2 z) at `fraction` (0 to 1, clamped) of the model's
    /// extent along that axis.
    void SetSectionPlane(int axis, double fraction);
    int GetSectionAxis() const { return m_sectionAxis; }
    double GetSectionFraction() const { return m_sectionFraction; }
    /// The plane's coordinate along its axis; 0 before the engine exists.
    float GetSectionPosition() const;
    /// While the plane is shown and cutting, the model beyond it (towards the axis' positive
    /// side) is not drawn, and a click there picks nothing.
    /// Whether the drawing is cut now.
    void ShowPickWires(bool show);
    bool ArePickWiresShown() const { return m_wiresShown; }

    /// The display nodes, null before the engine exists.
    CZo3DAxes* GetAxes() const { return m_pAxes; }
    CZo3DPointer* GetPointer() const { return m_pPointer; }
    CZo3DXSFace* GetSectionFace() const { return m_pSection; }
    CZo3DWireSet* GetWireSet() const { return m_pWires; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnEngineReady();
    void OnDocumentChanged(int change);
    void ShowSelection();
    void MakeDisplayNodes();
    void UpdateDisplayNodes();

    C3DModelDoc2* m_pDoc;
    int m_listener = 0;
    int m_mouseMode = 0;
    QPoint m_pressAt;
    bool m_pressed = false;

    bool m_axesShown = true;
    bool m_pointerShown = false;
    bool m_sectionShown = false;
    bool m_wiresShown = true;
    int m_sectionAxis = 0;
    double m_sectionFraction = 0.5;
    // Placed in the engine's root beside the model's scene; referenced here as well.
    csTransform* m_pAxesFrame = nullptr;
    CZo3DAxes* m_pAxes = nullptr;
    CZo3DPointer* m_pPointer = nullptr;
    csTransform* m_pSectionFrame = nullptr;
    CZo3DXSFace* m_pSection = nullptr;
    CZo3DWireSet* m_pWires = nullptr;
    csVec3f m_modelCentre;
    float m_modelRadius = 0.0f;
};
