// Which face of a panel looks into which of its two cavities: face 0 is the side the panel's
// normal points to, face 1 the other. The geometry model answers for each cavity with a face and
// a signed distance (from the faces for a cavity the panel bounds, else from the centres); when
// both cavities come out on the same face, the farther one takes it, and a distance ratio of 3
// or less leaves the panel undecided. The undecided panels are collected for the caller's
// summary (sorted, each once).
//
// Models read from XML model files would first be decided by a ray cast through their 3D scene;
// the model program has no 3D scene of a model yet, so the distances decide every panel.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

class CModelData;
class CModelShell;

class CCalcFaceDirToCavity {
public:
    /// Distance ratio at or below which two cavities on one face leave a panel undecided.
    static constexpr double kDecidingRatio = 3.0;

    explicit CCalcFaceDirToCavity(const CModelData* model);
    virtual ~CCalcFaceDirToCavity() = default;

    /// Selects the panel and decides its faces: 1 when decided, 0 when not (or when the name is
    /// not a shell, which selects nothing). The faces of a new panel start unknown.
    int SetShell(const QString& panel);
    /// 0 or 1 for the face looking into `cavity` (exact name), -1 when neither does.
    int GetFaceOfCavity(const QString& cavity) const;
    int GetUndecidedCount() const { return m_undecided.GetCount(); }
    /// The i-th undecided panel; empty outside 0 .. count - 1.
    QString GetUndecidedName(int i) const;

protected:
    /// The geometry model's face of the panel towards the cavity (-1 when it cannot tell) and
    /// the signed distance of the cavity from the panel's plane.
    virtual int FaceToCavity(const QString& panel, const QString& cavity, double& distance) const;

private:
    int CalcFaceDirection();
    void AddUndecided();

    const CModelData* m_model;
    const CModelShell* m_shell = nullptr;
    QString m_faces[2];
    CZoSubsystemTable m_undecided;
};
