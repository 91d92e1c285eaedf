// A group of global CLFs below a global CLF data element: the couplings that hold only while
// one source subsystem is driven (named by its plain name), or the common group that holds for
// every source. Its children are CLF functions.
#pragma once

#include "element/CMElement.h"

#include <cstdint>

class CGClfGroup : public CMElement {
    DECLARE_SERIAL(CGClfGroup)
public:
    static constexpr uint16_t kSchema = 1;
    /// Name of the group that holds for every source.
    static QString CommonGroupName() { return QStringLiteral("Common Global CLFs"); }

    explicit CGClfGroup(const QString& name = QString(), CMElement* parent = nullptr);

    /// The element part (name and the CLF functions) and the schema.
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;
};
