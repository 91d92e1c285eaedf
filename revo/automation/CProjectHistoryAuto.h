// A model project's history handed to a client: who made the model, from which file, with which
// program version and when. Its eight properties are read-only. The history is held beside the
// project's element tree, so the object checks at every call that its model project is still in
// the document and still holds that history (a reset replaces it): otherwise it raises 4/11913.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>

#include <memory>

class CHSEAProject;
class CProjectHistory;
class CRevoDocAuto;

class CProjectHistoryAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    /// The history `project` holds now; `owner` is the document's object, which may go first.
    CProjectHistoryAuto(CRevoDocAuto* owner, CHSEAProject* project);

    // --- members, in table order ---------------------------------------------------------------
    QString PathName() const;      // 1
    QString FileName() const;      // 2
    double CreationDate() const;   // 3: days since 30 December 1899, local time
    double ModifiedDate() const;   // 4
    QString AppName() const;       // 5
    QString AppVersion() const;    // 6
    QString RevoModelName() const; // 7
    QString Note() const;          // 8

private:
    const CProjectHistory& History() const;

    std::shared_ptr<const bool> m_alive; // false once the document's object is gone
    CRevoDocAuto* m_pOwner;
    CHSEAProject* m_pProject;
    quint64 m_projectLife; // tells the project from a later element at its address
    const CProjectHistory* m_pHistory;
};
