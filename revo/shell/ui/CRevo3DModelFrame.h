// The model program's 3D model window: the tree of shells and cavities beside the 3D view of a
// model's geometry, in an MDI child of the main frame. It answers the camera, view-point,
// navigation, show-all and image operations that the document's automation and the main frame
// send it, keeps its selection in step with the project window, and closes when the model it
// shows is deleted. One such window is open at a time. While it reads a CAD file it stays: it
// holds the document the reader fills.
#pragma once

#include "shell/IRevo3DFrame.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class C3DModelDoc2;
class C3DModelTreeView2;
class C3DModelView2;
class CDockTreeWnd;
class CMTreeCtrl;
class CMElement;
class QAction;
class QSplitter;

class CRevo3DModelFrame : public QWidget, public IRevo3DFrame {
    Q_OBJECT
public:
    /// A window on a loaded document (which it owns).
    explicit CRevo3DModelFrame(std::unique_ptr<C3DModelDoc2> doc, QWidget* parent = nullptr);
    ~CRevo3DModelFrame() override;

    /// The open 3D model window, null when none.
    static CRevo3DModelFrame* GetOpenFrame();
    /// Selects a subsystem (wave mark or not) in the open 3D model window; nothing without one.
    static void SelectInOpenFrame(const QString& subsystem);

    C3DModelDoc2* GetDocument() const { return m_pDoc.get(); }
    /// The view pane; the tree pane.
    C3DModelView2* Get3DView() const { return m_pView; }
    C3DModelTreeView2* GetTreePane() const { return m_pTree; }

    /// Imports a CAD file beside the model: IGES by its extension (".igs", ".iges"), Nastran bulk
    /// data otherwise, with the Nastran reader's unit, scale and grouping. A bad file is
    /// reported in a message box, Cancel quietly; false in both cases and the picture stays.
    /// While the file is read the program is busy (every command waits, a script's change is
    /// refused) and the reader's progress is a window of this one; false at once while a read
    /// runs already.
    bool ImportCADFile(const QString& path, int units = 2, float scale = 1.0f, bool groupByPID = true);
    /// Whether a CAD file is being read.
    bool IsImporting() const { return m_importing; }
    /// Writes the last imported Nastran model as bulk data; false (after a message) when it
    /// cannot be written.
    bool ExportNastranFile(const QString& path);
    QAction* GetImportCADAction() const { return m_pImportCAD; }
    QAction* GetExportNastranAction() const { return m_pExportNastran; }
    /// Toggles of what the view draws beside the model, and the section plane's axis and place
    /// (slider 0 to 100 across the model).
    QAction* GetAxesAction() const { return m_pAxesAction; }
    QAction* GetPointerAction() const { return m_pPointerAction; }
    QAction* GetSectionAction() const { return m_pSectionAction; }
    QAction* GetWiresAction() const { return m_pWiresAction; }
    class QComboBox* GetSectionAxisBox() const { return m_pSectionAxis; }
    class QSlider* GetSectionSlider() const { return m_pSectionSlider; }

    /// From now on a subsystem selected here is selected in the project window, and one
    /// selected there is selected here.
    void LinkProjectWindow(CDockTreeWnd* projectWindow);

    /// Tells the user when the CAD models kept with the model could not be read (the window is
    /// then shown without them).
    void ReportStoredCAD();

    // --- IRevo3DFrame ------------------------------------------------------------------------------
    bool CopyViewImage() override;
    bool ShowAllCavities(bool show) override;
    bool ShowAllShells(bool show) override;
    bool SetCameraType(int type) override;
    bool SetViewPoint(int view) override;
    bool SpinMoveXY(int x, int y) override;
    bool MoveXY(int x, int y) override;
    bool MoveZ(int z) override;
    float GetOrthoWidth() const override;
    float GetOrthoHeight() const override;
    bool SetOrthoWidth(float width) override;
    bool SetOrthoHeight(float height) override;
    bool GetCameraInfo(tagCAMERAINFO& info) const override;
    bool SetCameraInfo(const tagCAMERAINFO& info) override;

signals:
    /// The model shown is being deleted: the window closes.
    void modelGone();

protected:
    /// Refused while a CAD file is read (the reader works in this window's document): the read is
    /// cancelled instead, and the window closes once it has returned.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnElementDeleting(CMElement* dying);
    void ClearProjectSelection(const class CModelData* model);
    void OnDocumentSelection();
    void OnProjectSelection(CMTreeCtrl* tree);
    void OnImportCAD();
    /// Closes the window (its frame in the main window).
    void CloseWindow();
    void OnExportNastran();
    void UpdateCADActions();
    void AddDisplayTools(class QToolBar* toolBar);

    std::unique_ptr<C3DModelDoc2> m_pDoc;
    QSplitter* m_pSplitter;
    QAction* m_pImportCAD;
    QAction* m_pExportNastran;
    QAction* m_pAxesAction = nullptr;
    QAction* m_pPointerAction = nullptr;
    QAction* m_pSectionAction = nullptr;
    QAction* m_pWiresAction = nullptr;
    class QComboBox* m_pSectionAxis = nullptr;
    class QSlider* m_pSectionSlider = nullptr;
    C3DModelTreeView2* m_pTree;
    C3DModelView2* m_pView;
    QPointer<CDockTreeWnd> m_pProjectWindow;
    int m_watchId = 0;
    int m_listener = 0;
    bool m_linking = false;
    bool m_importing = false;
    bool m_closeAfterImport = false;
};
