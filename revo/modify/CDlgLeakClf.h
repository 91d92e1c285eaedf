// The leak dialog without its window: the user picks two connected cavities, one of the shells
// between them, and adds, changes or deletes the shell's leaks (slits, round and rectangular
// holes). Every edit goes to the working copy of the model project's trim database; OK writes it
// back and recomputes the model at once, Cancel drops it. With symmetric copy on, each edit is
// repeated on the symmetric shell's leak at the same position unless that shell is locked. A
// locked shell lists no leaks and refuses every edit with the lock's message.
#pragma once

#include "modify/CDlgLeakProps.h"
#include "modify/CTrimEditSession.h"

#include <QString>
#include <QStringList>

#include <vector>

class CMElement;
class CZoLeak;
class CZoTrimMapSet;

class CDlgLeakClf {
public:
    static constexpr int kResource = 5075;

    struct ShellRow {
        QString name;
        QString mark; ///< "L" locked, "*" with leaks, else empty
    };
    struct LeakRow {
        QString name;
        QString type; ///< "Slit", "Circ", "Rect"
        QString depth;
        QString width; ///< a round hole's radius
        QString length;
        QString resistance;
    };

    explicit CDlgLeakClf(int modelIndex);
    ~CDlgLeakClf();
    CDlgLeakClf(const CDlgLeakClf&) = delete;
    CDlgLeakClf& operator=(const CDlgLeakClf&) = delete;

    CTrimEditSession& Session() { return m_session; }
    bool IsValid() const { return m_session.IsValid(); }
    bool IsSymmetricCopy() const { return m_symmetric; }

    // --- cavities and shells ---------------------------------------------------------------------
    /// The geometry model's cavities in model order.
    QStringList GetCavities() const;
    /// Chooses the first cavity; the second cavities are those connected with it in some band.
    void SelectFirstCavity(const QString& cavity);
    QString GetFirstCavity() const { return m_first; }
    const QStringList& GetSecondCavities() const { return m_seconds; }
    /// Chooses the second cavity and lists the shells between the two that have trims.
    void SelectSecondCavity(const QString& cavity);
    QString GetSecondCavity() const { return m_second; }
    const std::vector<ShellRow>& GetShellRows() const { return m_shells; }
    /// Chooses a listed shell (another name: none).
    void SelectShell(const QString& shell);
    QString GetShell() const { return m_shell; }
    /// The chosen shell's leaks in the copy; empty for a locked shell or none.
    std::vector<LeakRow> GetLeakRows() const;

    // --- edits (each true when it changed the copy; refusals show their message) ----------------
    /// The properties of a new leak of the chosen shell: "Leak<n+1>" and the plate's thickness
    /// as depth. False when no shell is chosen, it is locked or has no plate cross-section.
    bool PrepareNewLeak(CDlgLeakProps& props) const;
    /// The properties of the leak in `row`. A leak measured as an IL spectrum is not edited by
    /// its sizes: `ilTable` gets that spectrum instead (props stay as they were).
    bool PrepareEditLeak(int row, CDlgLeakProps& props, CMElement*& ilTable) const;
    /// The properties dialog's OK: a new leak appended or the edited one changed. False, with
    /// the message, for a refused value, a locked shell or a leak that is gone.
    bool ApplyProps(const CDlgLeakProps& props);
    /// Deletes the leak in `row` (and the partner's leak at the same position).
    bool DeleteLeak(int row);

    // --- OK ----------------------------------------------------------------------------------------
    /// Enabled after the first change while the copy differs from the model.
    bool IsOkEnabled() const;
    /// Writes the copy back, recomputes the model and marks the document modified.
    bool OnOK();

private:
    CZoTrimMapSet* WorkingSet(const QString& shell) const;
    /// The symmetric partner's set when symmetric copy is on, it exists, is not the shell's own
    /// and is not locked; else null.
    CZoTrimMapSet* EditablePartner(const QString& shell) const;
    void FillShellList();

    CTrimEditSession m_session;
    bool m_symmetric = false;
    bool m_edited = false;
    QString m_first;
    QString m_second;
    QString m_shell;
    QStringList m_seconds;
    std::vector<ShellRow> m_shells;
};
