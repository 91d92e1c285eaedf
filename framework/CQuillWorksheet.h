// Proxies of the post-processor's objects: a part's worksheet with its layers, and one
// configuration entry.
#pragma once

#include "framework/CZoCOMObject.h"

#include <QString>

struct CQuillLeak;

class CQuillWorksheet : public CZoCOMObject {
public:
    long GetLayerCount();
    QString GetLayerPartNo(long i);
    QString GetLayerMaterialNo(long i);
    /// True unless the layer's edit side is exactly "FRONT".
    bool IsLayerBackSide(long i);
    /// The thickness text read as a number the way the C library's atof reads it (leading
    /// number, rest ignored, 0 when none), but without regard to locale.
    double GetLayerThickness(long i);
    float GetLayerArea(long i);
    QString GetLayerGroupNo(long i);
    bool AddSubsystemLayer(const QString& subsystem, long number, const QString& text1,
                           const QString& text2, float value, bool flag);
    float GetPartNoHoleArea(const QString& text1, const QString& text2, long number);

    // Subsystems of the worksheet (indexes passed to the server as they are).
    long GetSubsystemCount();
    QString GetSubsystemName(long i);
    long GetSubsystemCavityCount(long i);
    QString GetSubsystemCavity(long i, long cavity);
    /// Empty when the subsystem has no cavity of its own.
    QString GetSubsystemSurfaceCavity(long i);
    QString GetSubsystemPartNo(long i);
    QString GetSubsystemMaterialNo(long i);
    QString GetSubsystemThickness(long i);

    long GetLeakCount();
    /// Reads leak i into `leak`; false after showing the server's message when a call fails (the
    /// record keeps what was read).
    bool GetLeak(long i, CQuillLeak& leak);

    /// atof's reading of `text`, locale-free.
    static double LeadingNumber(const QString& text);
};

class CQuillConfig : public CZoCOMObject {
public:
    QString GetKeyword();
    QString GetValue();
};
