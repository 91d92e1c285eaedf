// An element of the open document's tree (a model project, a data set) as an automation object.
// The element stays owned by its parent; the object only points at it. Every call first makes
// sure the element is still in the document's tree, so a client that keeps an object of an
// element that has since been deleted gets an error instead of reaching freed memory.
//
// The element's own members (name, type id, children, copy, add, remove) are the base table of
// every element object; the document's tree changes only through them in ways it can store
// again: a child is added only where the parent's file may hold it.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class CHSEAProject;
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
    /// The same for an element outside the tree that the new object takes over: a factory
    /// answers by moving `element` into its object.
    using OwnedFactory = CRevoElementAuto* (*)(std::unique_ptr<CMElement>& element);
    static bool RegisterOwnedFactory(OwnedFactory factory);
    /// Null for a null element. `source` is the element of the tree the data was made from: data
    /// of a locked model project stays bound to that project (see Add).
    static CRevoElementAuto* MakeOwned(std::unique_ptr<CMElement> element, const CMElement* source);

    /// The model project an element of the tree lies in; null when none.
    static const CHSEAProject* ModelProjectOf(const CMElement* element);
    /// Binds an element outside the tree to the model project its data came from when that
    /// project is locked: such data may go back into that project only. `source` is what the
    /// data was calculated from: an element of the tree, or one outside it that another object
    /// holds, whose binding then passes on (a table of a one-watt solution, a copy of a copy).
    void BindToLockedSource(const CMElement* source);
    /// True when the object's data may go into the tree at `parent`: it is bound to no lock, or
    /// to that of the model project `parent` lies in.
    bool MayEnter(const CMElement* parent) const;

    /// The element when it is still in the tree; raises 4/11913 otherwise.
    CMElement* Element() const;
    /// The element pointer as handed out, without any check (for the owner's bookkeeping).
    CMElement* RawElement() const { return m_pElement; }
    /// The life id of that element (CMElement::GetLifeId), which a later element at the same
    /// address does not share.
    quint64 LifeId() const { return m_lifeId; }
    CRevoDocAuto* Owner() const { return m_pOwner; }
    /// The owner lets go of the object (the document closed, the element left the tree): every
    /// later call fails.
    void Detach() { m_pOwner = nullptr; }
    /// True when the object holds an element outside the tree.
    bool OwnsElement() const { return m_owned != nullptr; }

    // --- members, in table order -----------------------------------------------------------------
    QString GetName() const;                                     // 1
    void SetName(const QString& name);
    int GetID() const;                                           // 2
    int GetChildCount() const;                                   // 3
    CRevoElementAuto* GetChild(int n);                           // 4
    CRevoElementAuto* Duplicate(const QVariant& parent);         // 5
    bool Add(CAutoObject* child);                                // 6
    bool Remove(int n, bool destroy);                            // 7
    /// Internal fast path of the design program: every child's type id, in order, in one call.
    QList<int> GetChildIDs() const;                              // 8

protected:
    /// The object's element is about to carry data calculated from `source` (a re-solve on
    /// another model's data): in the tree it must lie in the model project whose lock holds that
    /// data, outside it takes that lock; otherwise raises the locked-model error of `member`.
    void TakeDataOf(const CMElement* source, const QString& member);
    /// The document's index of the model project the element lies in; -1 when none.
    int ProjectIndexOf(const CMElement* element) const;
    /// Marks the document changed when the element is in its tree.
    void MarkModified() const;

private:

    CRevoDocAuto* m_pOwner;
    CMElement* m_pElement;
    quint64 m_lifeId;
    std::unique_ptr<CMElement> m_owned;
    /// The locked model project the owned element's data came from, with its life id: only
    /// compared, never used, since the project may be gone (and its address taken again).
    struct LockedSource {
        const CHSEAProject* project = nullptr;
        quint64 life = 0;
    };
    static LockedSource LockOf(const CHSEAProject* project);
    /// The lock data calculated from `source` is bound to (see BindToLockedSource).
    static LockedSource LockFrom(const CMElement* source);
    static bool MayEnter(const LockedSource& lock, const CMElement* parent);
    /// The object that holds `root`, an element outside the tree; null when none.
    static const CRevoElementAuto* HolderOf(const CMElement* root);
    /// Enters or leaves the list of objects holding an element outside the tree.
    void HoldOwned(bool hold);
    LockedSource m_locked;
};
