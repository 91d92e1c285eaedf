// Proxy of one face of a shell's trims: the cavity it faces and the trims lying on it.
#pragma once

#include "automation/CZoCOM_MElement.h"

#include <QString>

class CZoCOM_Trim;

class CZoCOM_TrimFace : public CZoCOM_MElement {
public:
    /// Marks the face as changed (or not) after an edit of its trims.
    void SetModifiedFlag(bool flag) const;
    /// The name of the cavity on this face.
    QString GetCavity() const;
    long GetTrimCount() const;
    /// Fills `proxy` with trim i; false (the proxy as it was) when none came back.
    bool GetTrim(long i, CZoCOM_Trim* proxy) const;
    double GetTotalTrimArea() const;
};
