/*
 * Gives automation clients objects for elements: one class for elements outside the document's
 * tree, and a factory that picks the wrapper for a data set. A detached object stores no element
 * pointer; Element() asks the finder again on each call, so GetName raises once the element is
 * gone. The factory is registered while the statics of this file are initialised.
 */
#include "automation/CRevoDataSetAuto.h"

#include "automation/CRevoAutoArgs.h"

#include "element/CMElement.h"

const CAutoClass& CRevoDetachedElementAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("Revo.DetachedElement"));
        c.Get(QStringLiteral("Name"), &CRevoDetachedElementAuto::GetName); // 1
        return c;
    }();
    return cls;
}

CRevoDetachedElementAuto::CRevoDetachedElementAuto(RevoAliveToken alive, std::function<CMElement*()> find)
    : m_alive(std::move(alive)), m_find(std::move(find))
{
    SetClientOwned(true);
}

CMElement* CRevoDetachedElementAuto::Element() const
{
    // The token is read first, so the finder is not called once its holder is gone; an empty
    // finder counts as not found.
    CMElement* element = (m_alive && *m_alive && m_find) ? m_find() : nullptr;
    if (!element)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return element;
}

QString CRevoDetachedElementAuto::GetName() const
{
    return Element()->GetName();
}

// --- the objects of data sets --------------------------------------------------------------------

#include "automation/CASEAModelDataAuto.h"
#include "automation/CGClfDataAuto.h"
#include "automation/CHSEAGeneralDataAuto.h"
#include "automation/CHSEAModelDataAuto.h"

#include "model/CASEAModelData.h"
#include "model/CGClfData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"

namespace {

// The derived kinds are tried before the plain model data wrapper. An element of none of these
// types, or a null one, gives null.
CRevoElementAuto* MakeDataSetObject(CRevoDocAuto* owner, CMElement* element)
{
    if (auto* data = dynamic_cast<CSEAModelData*>(element)) {
        if (CASEAModelData* asea = data->AsASEAData())
            return new CASEAModelDataAuto(owner, asea);
        if (CHSEAModelData* hsea = data->AsHSEAData())
            return new CHSEAModelDataAuto(owner, hsea);
        return new CSEAModelDataAuto(owner, data);
    }
    if (auto* global = dynamic_cast<CGClfData*>(element))
        return new CGClfDataAuto(owner, global);
    if (auto* general = dynamic_cast<CHSEAGeneralData*>(element))
        return new CHSEAGeneralDataAuto(owner, general);
    return nullptr;
}

const bool g_registered = CRevoElementAuto::RegisterFactory(&MakeDataSetObject);

} // namespace
