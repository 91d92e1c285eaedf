// Proxy of one layer database of the post-processor, and the layer-material record it fills.
#pragma once

#include "framework/CZoCOMObject.h"

#include <QString>
#include <QStringList>

#include <array>

/// One layer material as the post-processor describes it; every value stays text.
struct CQuillLayerMaterial {
    static constexpr int kItemCount = 18;
    std::array<QString, kItemCount> items;
    std::array<QString, kItemCount> itemEquations;
    bool youngsTable = false;
    QStringList youngsFreqs;
    QStringList youngsValues;
    bool lossTable = false;
    QStringList lossFreqs;
    QStringList lossValues;
};

class CQuillMaterialDb : public CZoCOMObject {
public:
    /// Fills `record` from the database's material of that name; false when it has none.
    bool GetMaterial(const QString& name, CQuillLayerMaterial& record);
};
