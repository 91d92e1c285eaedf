// Proxy of the trims of one shell: its two faces (one towards each cavity), its leaks and its
// damping layers. Edits act in the model program at once; callers then set the modified flag
// of the face they changed.
#pragma once

#include "automation/CZoCOM_MElement.h"

#include <QString>

class CZoCOM_Leak;
class CZoCOM_TrimFace;
class CZoCOM_TrimLayer;

class CZoCOM_Trims : public CZoCOM_MElement {
public:
    /// Fills `proxy` with face 0 or 1; false (the proxy as it was) when none came back.
    bool GetTrimFace(long face, CZoCOM_TrimFace* proxy) const;
    /// The face (0 or 1) towards `cavity`, compared exactly (case and blanks count); -1 when
    /// neither face faces it or a face cannot be read.
    long FindTrimFace(const QString& cavity) const;
    double GetShellArea() const;
    double GetShellPerimeter() const;
    void SetModifiedFlag(long face, bool flag) const;

    long GetLeakCount() const;
    bool GetLeak(long i, CZoCOM_Leak* proxy) const;
    void DeleteLeak(long i) const;
    void DeleteAllLeaks() const;

    long GetDampingLayerCount() const;
    bool GetDampingLayer(long i, CZoCOM_TrimLayer* proxy) const;
    void DeleteDampingLayer(long i) const;
};
