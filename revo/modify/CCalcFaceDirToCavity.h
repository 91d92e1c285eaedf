// Which face of a panel looks into which of its two cavities: face 0 is the side the panel's
// normal points to, face 1 the other. The geometry model answers for each cavity with a face and
// a signed distance (from the faces for a cavity the panel bounds, else from the centres); when
// both cavities come out on the same face, the farther one takes it, and a distance ratio of 3
// or less leaves the panel undecided. The undecided panels are collected for the caller's
// summary (sorted, each once).
//
// A model read from an XML model file is first decided through its 3D scene: a ray leaves the
// middle of the panel's first drawn triangle along the drawn normal, and an odd number of
// crossings with a cavity's drawn boundary puts that cavity on face 0. The distances decide when
// the model has no scene or the ray cannot be cast, also when the cavity's drawn boundary is not
// closed (a parity means nothing there).
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <memory>

class CModelData;
class CModelShell;

class CCalcFaceDirToCavity {
public:
    /// Distance ratio at or below which two cavities on one face leave a panel undecided.
    static constexpr double kDecidingRatio = 3.0;

    explicit CCalcFaceDirToCavity(const CModelData* model);
    virtual ~CCalcFaceDirToCavity();
    CCalcFaceDirToCavity(const CCalcFaceDirToCavity&) = delete;
    CCalcFaceDirToCavity& operator=(const CCalcFaceDirToCavity&) = delete;

    /// True when the panels are decided through a 3D scene first.
    bool HasScene() const;

    /// Selects the panel and decides its faces: 1 when decided, 0 when not (or when the name is
    /// not a shell, which selects nothing). The faces of a new panel start unknown.
    int SetShell(const QString& panel);
    /// 0 or 1 for the face looking into `cavity` (exact name), -1 when neither does.
    int GetFaceOfCavity(const QString& cavity) const;
    int GetUndecidedCount() const { return m_undecided.GetCount(); }
    /// The i-th undecided panel; empty outside 0 .. count - 1.
    QString GetUndecidedName(int i) const;
    /// 0 when the selected panel's drawn normal looks into `cavity`, 1 when it looks away, -1
    /// when the ray cannot be cast (no scene, no drawn surface, an open boundary, no usable
    /// triangle).
    int CastRayToCavity(const QString& cavity) const;

protected:
    /// The geometry model's face of the panel towards the cavity (-1 when it cannot tell) and
    /// the signed distance of the cavity from the panel's plane.
    virtual int FaceToCavity(const QString& panel, const QString& cavity, double& distance) const;

private:
    struct Scene;
    int CalcFaceDirection();
    int DecideByDistances(const QString& c1, const QString& c2);
    void AddUndecided();

    const CModelData* m_model;
    const CModelShell* m_shell = nullptr;
    QString m_faces[2];
    CZoSubsystemTable m_undecided;
    std::unique_ptr<Scene> m_scene; ///< null unless the model came from an XML model file
};
