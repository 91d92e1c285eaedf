// The document of a 3D model window: the scene made from one model's geometry and what the
// window shows of it: the selected subsystems and which subsystems are visible. The windows
// that show it (the 3D view, the tree of subsystems, the project window) listen to it, so a
// selection made in one is shown in all.
#pragma once

#include "element/CMElementGuard.h"

#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class C3DModelScene;
class CModelData;
class CZo3DCADRoot;

class C3DModelDoc2 {
public:
    /// What changed.
    enum Change { SelectionChanged = 1, VisibilityChanged = 2, CADChanged = 4, ColorsChanged = 8, CADStored = 16 };
    using Listener = std::function<void(int change)>;

    C3DModelDoc2();
    ~C3DModelDoc2();
    C3DModelDoc2(const C3DModelDoc2&) = delete;
    C3DModelDoc2& operator=(const C3DModelDoc2&) = delete;

    /// Makes the scene of the model's geometry, with the CAD models kept with the model; false
    /// (and no scene) when it has none. A CAD record that cannot be read leaves the scene
    /// without CAD geometry and says why in GetCADError.
    bool LoadFromModel(CModelData* model);
    /// The model shown (not owned), null before a load, after ForgetModel and once the model is
    /// destroyed by whatever path.
    const CModelData* GetModelData() const;
    /// Called once when the model shown is destroyed while the document names it, announced or
    /// not; it runs while the model goes and must not touch it.
    void SetModelGoneNotice(CMElementGuard::Notice gone) { m_model.SetNotice(std::move(gone)); }
    /// Why the CAD models kept with the model could not be shown; empty when they were.
    const QString& GetCADError() const { return m_cadError; }
    /// The model is about to be deleted: the document no longer names it (its scene stays).
    void ForgetModel();
    C3DModelScene* GetScene() const { return m_pScene; }

    /// The selected subsystems; names the scene does not show are dropped.
    void SetSelection(const QStringList& subsystems);
    const QStringList& GetSelection() const { return m_selection; }
    /// Adds a subsystem to the selection, or takes it out when selected.
    void ToggleSelection(const QString& subsystem);

    /// Shows or hides one subsystem.
    void ShowSubsystem(const QString& subsystem, bool show);
    // What the commands of the window do.
    void ShowSelected();
    void HideSelected();
    /// Shown subsystems hide and hidden ones show.
    void ToggleShow();
    void ShowAllShells(bool show);
    void ShowAllCavities(bool show);
    bool AreShellsShown() const { return m_shellsShown; }
    bool AreCavitiesShown() const { return m_cavitiesShown; }

    /// Paints subsystems in colours of their own (red, green, blue from 0 to 1), as the result
    /// views colour them by level; names the scene does not show are skipped.
    void SetSubsystemColors(const std::vector<std::pair<QString, std::array<double, 3>>>& colours);
    /// A result map: the named subsystems in their colours and every other one the scene shows
    /// grey (C3DModelScene::SetSubsystemGrey), so that only subsystems with a value look painted.
    void SetMapColors(const std::vector<std::pair<QString, std::array<double, 3>>>& colours);
    /// Every subsystem in its own colour again.
    void SetDefaultColors();
    /// Whether the colours shown come from data that may not leave the program (a locked
    /// model's): a picture of the window is then refused. Set after the colours; default colours
    /// clear it.
    void SetShownDataLocked(bool locked) { m_shownDataLocked = locked; }
    bool IsShownDataLocked() const { return m_shownDataLocked; }

    /// Imports a CAD file beside the model (kind 0 IGES, 1 Nastran; units, scale and grouping by
    /// property are the Nastran reader's). Null when the file was imported already (the library
    /// says so) or there is no scene; a bad file, an unreadable one or Cancel raise the
    /// library's exception and change nothing.
    /// The imported root is kept with the model (Nastran models only: IGES curves are not kept).
    /// The reader's progress covers the whole import, named part by part: the read, the record
    /// kept with the model (written on a worker), the picture (made geometry by geometry); its
    /// Cancel works in each, and the container and the model are changed only at the end.
    CZo3DCADRoot* ImportCAD(const QString& path, int type, int units, float scale, bool groupByPID);
    /// Shows or hides one group of an imported CAD root (the root itself when group is -1);
    /// the state is kept with the model.
    void ShowCADGroup(int root, int group, bool show);

    /// Called on every change until the returned id is removed.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    void Notify(int change);
    void RestoreCAD();
    /// Writes the CAD record into the model; true when it changed.
    bool StoreCAD();

    // A guard: the model may go without a word (its analytical data emptied or replaced).
    CMElementPtr<CModelData> m_model;
    QString m_cadError;
    C3DModelScene* m_pScene = nullptr;
    QStringList m_selection;
    bool m_shellsShown = true;
    bool m_cavitiesShown = false;
    bool m_shownDataLocked = false;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListener = 1;
};
