/*
 * Hands elements of the document's tree to automation clients. Make asks the registered factories
 * in turn for an object of the element's own class and falls back to a plain one. Later calls
 * reach the element through Element(), which checks a tree element with the owner each time.
 */
#include "shell/CRevoElementAuto.h"

#include "shell/CRevoAutoArgs.h"
#include "shell/CRevoDocAuto.h"

#include "element/CMElement.h"

#include <vector>

namespace {
// Built on first use, so a factory registered during another file's static initialisation finds
// the list ready.
std::vector<CRevoElementAuto::Factory>& Factories()
{
    static std::vector<CRevoElementAuto::Factory> factories;
    return factories;
}
} // namespace

const CAutoClass& CRevoElementAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("Revo.Element"));
        c.Get(QStringLiteral("Name"), &CRevoElementAuto::GetName); // 1
        return c;
    }();
    return cls;
}

CRevoElementAuto::CRevoElementAuto(CRevoDocAuto* owner, CMElement* element)
    : m_pOwner(owner), m_pElement(element)
{
    SetClientOwned(true);
}

// The raw pointer is taken before the move because m_pElement is declared ahead of m_owned;
// swapping the members would leave it null.
CRevoElementAuto::CRevoElementAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned)
    : m_pOwner(owner), m_pElement(owned.get()), m_owned(std::move(owned))
{
    SetClientOwned(true);
}

bool CRevoElementAuto::RegisterFactory(Factory factory)
{
    Factories().push_back(factory);
    return true;
}

CRevoElementAuto* CRevoElementAuto::Make(CRevoDocAuto* owner, CMElement* element)
{
    for (Factory factory : Factories())
        if (CRevoElementAuto* object = factory(owner, element))
            return object;
    return new CRevoElementAuto(owner, element);
}

CRevoElementAuto::~CRevoElementAuto()
{
    if (m_pOwner && !m_owned)
        m_pOwner->ForgetElementObject(this);
}

CMElement* CRevoElementAuto::Element() const
{
    // An owned element is outside the tree, so the owner is not asked.
    if (m_owned)
        return m_owned.get();
    if (!m_pOwner || !m_pOwner->IsLiveElement(m_pElement))
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return m_pElement;
}

QString CRevoElementAuto::GetName() const
{
    return Element()->GetName();
}
