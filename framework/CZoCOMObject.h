// The base of every proxy of an object inside another application: it holds one remote object
// and every typed member of a proxy starts from GetDispatch, so an empty proxy fails each of
// them with the same "ZO_COM:Null Dispatch" exception.
#pragma once

#include "automation/CDispatch.h"

class CZoCOMObject {
public:
    CZoCOMObject() = default;
    /// Releases the held object.
    virtual ~CZoCOMObject();
    CZoCOMObject(const CZoCOMObject&) = delete;
    CZoCOMObject& operator=(const CZoCOMObject&) = delete;

    /// The proxy now holds `dispatch` (the object it held before is let go); an empty driver
    /// empties the proxy.
    void AttachDispatch(CDispatch dispatch);
    /// A new driver on the held object; code 2 "ZO_COM:Null Dispatch" without one.
    CDispatch GetDispatch() const;
    bool HasDispatch() const { return m_dispatch.GetIDispatch() != nullptr; }
    void ReleaseDispatch() { m_dispatch.ReleaseDispatch(); }

protected:
    CDispatch m_dispatch;
};
