// Proxies of the post-processor's objects: a part's worksheet with its layers, and one
// configuration entry.
#pragma once

#include "framework/CZoCOMObject.h"

#include <QString>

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

    /// atof's reading of `text`, locale-free.
    static double LeadingNumber(const QString& text);
};

class CQuillConfig : public CZoCOMObject {
public:
    QString GetKeyword();
    QString GetValue();
};
