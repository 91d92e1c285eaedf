// The "Parts" group under a SYSTEM: the parts the post-processor import found for it.
#pragma once

#include "core/HarloIds.h"
#include "element/CMElement.h"

class CTakPart;

class CTakPartsGroup : public CMElement {
    DECLARE_SERIAL(CTakPartsGroup)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kTypeId = HarloType::PartsGroup;

    /// The archive's constructor: empty name, no parent, type -1.
    CTakPartsGroup() : CMElement(QString(), nullptr, -1) {}
    CTakPartsGroup(const QString& name, CMElement* parent, int typeId = kTypeId) : CMElement(name, parent, typeId) {}

    /// Child i when it is a part; null outside the children or for another kind.
    CTakPart* GetPart(int i) const;
    /// First child part with exactly that part id; null when none.
    CTakPart* FindPart(const QString& partId) const;

    void Serialize(CArchive& ar) override;
};
