// What the model program's SEA data needs of the application shell: the open document's model
// projects and options, the string table, version texts, settings location and the user. The
// shell installs its implementation with SetRevoProjectContext; without one a headless context
// (no document, English texts, cautious answers) stands in, and tests install their own.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

class CHSEAOptions;
class CHSEAProject;
class CMElement;
class IRevoUserInteraction;

class IRevoProjectContext {
public:
    virtual ~IRevoProjectContext() = default;

    // --- the open document ---------------------------------------------------------------------
    /// Model project `index` of the open document (0 the base model; -1 the one selected in the
    /// project window); null when out of range or no document is open.
    virtual CHSEAProject* GetModelProject(int index) const = 0;
    /// Position of the model project in the document, -1 when absent or null.
    virtual int IndexOfModelProject(const CHSEAProject* project) const = 0;
    /// The hybrid-SEA options of the document's project; null when no document is open.
    virtual CHSEAOptions* GetActiveOptions() const = 0;
    /// True when the name equals an entry of the project's table of input subsystems.
    virtual bool IsInputSubsystem(const QString& name) const = 0;
    /// A copy of the project's table of input subsystems, in table order (empty without one).
    virtual CZoSubsystemTable GetInputSubsystemTable() const;
    /// The open document's file path (empty when unsaved or none).
    virtual QString GetDocumentPath() const = 0;
    /// True when model project 0 has analytical data whose first subsystem has the bending or
    /// cavity wave code; false without such a project, data or subsystem.
    virtual bool IsSingleWaveModel(bool warn) const;

    // --- texts and program identity ------------------------------------------------------------
    /// The string table's text of `id` (the built-in English text by default).
    virtual QString LoadString(int id) const;
    /// The program's name, also the name of project histories ("Revo").
    virtual QString GetApplicationName() const;
    /// "%d.%d.%d build(%d)" of the program.
    virtual QString GetFileVersion() const;
    /// File description and compact version, one blank between, for the headers of data files.
    virtual QString GetVersionStamp() const;
    /// The application's registry key (the maker's name) that settings keys are formed with.
    virtual QString GetRegistryKey() const;

    // --- the user and the main frame -------------------------------------------------------------
    virtual IRevoUserInteraction& UserInteraction() const = 0;
    /// The project window lets go of an element that is about to be deleted.
    virtual void NotifyElementRemoving(int projectIndex, CMElement* element);
    /// The project window shows an element just added to a model project.
    virtual void NotifyElementAdded(int projectIndex, CMElement* element);
    /// The values of an element and of those below it changed where they stand (a solve): the
    /// windows that show them are filled again.
    virtual void NotifyValuesChanged(CMElement* element);

    // --- the document's modified mark ------------------------------------------------------------
    /// How often the document has been marked modified (0 without a document): a dialog that
    /// took back all it changed sees from it whether anything else changed meanwhile.
    virtual quint64 GetChangeCount() const { return 0; }
    virtual bool IsDocumentModified() const { return false; }
    /// Puts back the mark such a dialog found before its first change.
    virtual void RestoreDocumentModified(bool /*modified*/) {}
    /// Marks the document modified by a change made at once, without a recalculation.
    virtual void SetDocumentModified() {}

    // --- committing a changed model project ------------------------------------------------------
    /// A dialog changed model project `index`: recompute its analytical data (with `recalc`), and
    /// the document rebuilds what depends on it and is marked modified. Without a document only
    /// the analytical data is recomputed.
    virtual void SetModelModified(int index, bool recalc);
    /// Offers to merge the project's user data sets again after a change; nonzero when merged.
    virtual int OfferRemerge(int /*index*/) { return 0; }
    /// Before an import that is followed by a hybrid rebuild: the document notes whether the
    /// selected model project's merged user data sets will have to be merged again (the rebuild
    /// offers it). Without a document there is nothing merged.
    virtual void CheckRemergeNeeded() {}
    /// The document's hybrid rebuild choice (1 without a document) and its change.
    virtual int GetHybridBuildMode() const { return 1; }
    virtual void SetHybridBuildMode(int /*mode*/) {}

    // --- helpers -------------------------------------------------------------------------------
    /// LoadString(id) with each "%s" replaced by the next argument.
    QString FormatString(int id, const QStringList& args = QStringList()) const;
    /// Shows the text of `id` formatted with `args`; returns the answer.
    int Message(int id, const QStringList& args = QStringList(), unsigned flags = 0x30) const;
};

/// The installed context; the headless one when none is installed.
IRevoProjectContext& RevoContext();
/// Installs `context` (not owned) for the whole program; null restores the headless one.
void SetRevoProjectContext(IRevoProjectContext* context);

/// Installs a context for one scope (tests) and restores the previous one afterwards.
class CRevoContextScope {
public:
    explicit CRevoContextScope(IRevoProjectContext* context);
    ~CRevoContextScope();
    CRevoContextScope(const CRevoContextScope&) = delete;
    CRevoContextScope& operator=(const CRevoContextScope&) = delete;

private:
    IRevoProjectContext* m_previous;
};
