// What every dialog that edits a model project's trim database shares: a working copy of the
// database that the dialog edits, the user locks that keep parts of it out of reach, the check of
// typed values, and the commit on OK. Until the commit the model project is untouched (not even a
// modified mark), so Cancel leaves the document as it was and not marked modified. The commit
// writes the copy back, gives the shells their trim masses and reports the changed model to the
// document (recompute, hybrid rebuild, modified mark, re-merge offer).
#pragma once

#include "element/CMElementGuard.h"

#include <QString>

#include <functional>

#include <memory>

class CASEAModelData;
class CHSEAProject;
class CModelData;
class CZoTrimDatabase;
class CZoTrimLayer;
class CZoTrimMapSet;

class CTrimEditSession {
public:
    /// How a typed value is checked.
    enum class ENumber { Any, NotNegative, Positive };

    /// The model project of `modelIndex` (or `project` when given) and its working copy.
    explicit CTrimEditSession(int modelIndex, CHSEAProject* project = nullptr);
    ~CTrimEditSession();
    CTrimEditSession(const CTrimEditSession&) = delete;
    CTrimEditSession& operator=(const CTrimEditSession&) = delete;

    /// False when the model project has no analytical data with a trim database.
    bool IsValid() const { return m_work != nullptr; }
    int GetModelIndex() const { return m_modelIndex; }
    /// The model project and its parts; null once they are gone.
    CHSEAProject* GetModelProject() const;
    CASEAModelData* GetAnalyticalData() const { return IsGone() ? nullptr : m_data; }
    CModelData* GetModelData() const { return IsGone() ? nullptr : m_model; }
    /// The model project's own database: read only until the commit.
    CZoTrimDatabase* GetModelDatabase() const;
    /// True once the model project, its analytical data or its database went (the document
    /// closed, reopened or replaced under the dialog): nothing is compared or written any more.
    bool IsGone() const;
    /// `gone` runs once when the edited data go; it must not touch them.
    void SetGoneNotice(std::function<void()> gone);
    /// The copy the dialog edits.
    CZoTrimDatabase* GetWorkingDatabase() const { return m_work.get(); }

    /// True when the copy differs from the model's database (modified marks included).
    bool HasChanges() const;

    /// Locks: a locked set or layer is neither changed nor read out through a dialog.
    static bool IsLocked(const CZoTrimMapSet* set) { return set && IsLockedSet(*set); }
    bool IsLockedLayer(const CZoTrimLayer* layer) const;
    /// False, with the lock's message, when the set is locked.
    static bool CheckEditable(const CZoTrimMapSet* set);

    /// Reads a typed value: false, with a message naming `field`, when it is not a number or
    /// breaks `rule`.
    static bool ReadNumber(const QString& text, const QString& field, ENumber rule, double& value);

    /// Puts the model's state of one shell back into the copy; false when either set is missing.
    bool RestoreSet(const QString& name);

    /// OK of a modeless dialog: the copy goes into the model, the shells take their trim masses
    /// (unless `trimMasses` is false) and the document hears of the change. False (nothing
    /// written) when the session is not valid or the copy changed a locked set.
    bool Commit(bool trimMasses = true);
    /// OK of a dialog run by the new-model import: the copy goes into the model and nothing more
    /// (the import carries on).
    bool CommitDatabaseOnly();

private:
    static bool IsLockedSet(const CZoTrimMapSet& set);
    bool WriteBack();

    void Gone();

    int m_modelIndex;
    CMElementPtr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;
    CMElementGuard m_dataGuard;
    CModelData* m_model = nullptr; ///< belongs to m_data
    CMElementPtr<CZoTrimDatabase> m_modelDb;
    std::function<void()> m_gone;
    std::unique_ptr<CZoTrimDatabase> m_work;
};
