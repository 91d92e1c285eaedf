// The TL/IL/absorption results of a SYSTEM ("Mirel Data - %s"). Here only the element that
// holds them and its storage; the analyses fill its children.
#pragma once

#include "element/CMElement.h"

class CMirelData : public CMElement {
    DECLARE_SERIAL(CMirelData)
public:
    static constexpr uint8_t kSchema = 1;

    CMirelData() = default;
    CMirelData(const QString& name, int type, CMElement* parent) : CMElement(name, parent, type) {}

    void Serialize(CArchive& ar) override;
};

/// The first child whose name, with a leading "[tag]" removed, equals `name`; null when none.
CMElement* FindChildByUntaggedName(const CMElement* element, const QString& name);
