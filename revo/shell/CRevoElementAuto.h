// An element of the open document's tree (a model project, a data set) as an automation object.
// The element stays owned by its parent; the object only points at it. Every call first makes
// sure the element is still in the document's tree, so a client that keeps an object of an
// element that has since been deleted gets an error instead of reaching freed memory.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>

#include <memory>

class CMElement;
class CRevoDocAuto;

class CRevoElementAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    CRevoElementAuto(CRevoDocAuto* owner, CMElement* element);
    /// An element outside the tree that belongs to this object alone (a table or result made
    /// for one client); it goes with the object.
    CRevoElementAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned);
    ~CRevoElementAuto() override;

    /// Elements with members of their own (model projects, results, data sets) get the object of
    /// their class: each factory answers for its elements and gives null for others.
    using Factory = CRevoElementAuto* (*)(CRevoDocAuto* owner, CMElement* element);
    static bool RegisterFactory(Factory factory);
    /// The object of the element's class; a plain element object when no factory answers.
    static CRevoElementAuto* Make(CRevoDocAuto* owner, CMElement* element);

    /// The element when it is still in the tree; raises 4/11913 otherwise.
    CMElement* Element() const;
    /// The element pointer as handed out, without any check (for the owner's bookkeeping).
    CMElement* RawElement() const { return m_pElement; }
    CRevoDocAuto* Owner() const { return m_pOwner; }
    /// The owner lets go of the object (the document closed): every later call fails.
    void Detach() { m_pOwner = nullptr; }

    QString GetName() const;

private:
    CRevoDocAuto* m_pOwner;
    CMElement* m_pElement;
    std::unique_ptr<CMElement> m_owned;
};
