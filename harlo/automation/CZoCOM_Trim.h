// Proxy of one trim on a face: its layers and damping layers, applied area and insertion loss.
#pragma once

#include "framework/CZoCOMObject.h"

class CZoCOM_TrimLayer;

class CZoCOM_Trim : public CZoCOMObject {
public:
    long GetLayerCount() const;
    /// Fills `proxy` with layer i; false (the proxy as it was) when none came back. A null
    /// proxy gives false and sends nothing.
    bool GetLayer(long i, CZoCOM_TrimLayer* proxy) const;
    void DeleteLayer(long i) const;
    void DeleteAllLayers() const;
    double GetAppliedArea() const;
    bool GetUserDefinedFlag() const;
    /// The trim's insertion loss in frequency band `band`.
    double GetIL(long band) const;

    long GetDampingLayerCount() const;
    bool GetDampingLayer(long i, CZoCOM_TrimLayer* proxy) const;
    void DeleteDampingLayer(long i) const;
};
