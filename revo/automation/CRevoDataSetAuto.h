// Objects of elements that live outside the document's tree but belong to something in it (the
// CLF magnifications of an analytical data set, the functions of a client's own user data). Such
// an object finds its element anew on every call and fails cleanly once the element or its
// holder is gone; it answers the element's `Name` like an element of the tree.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>

#include <functional>
#include <memory>

class CMElement;

/// A token the holder of out-of-tree elements resets when it goes.
using RevoAliveToken = std::shared_ptr<bool>;

class CRevoDetachedElementAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    /// `find` gives the element now (null: gone); it is asked only while `alive` holds true.
    CRevoDetachedElementAuto(RevoAliveToken alive, std::function<CMElement*()> find);

    /// The element; raises 4/11913 when it or its holder is gone.
    CMElement* Element() const;
    QString GetName() const;

private:
    RevoAliveToken m_alive;
    std::function<CMElement*()> m_find;
};
