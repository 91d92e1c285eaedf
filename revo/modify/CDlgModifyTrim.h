// The trim modification dialog without its window: the user picks a cavity and one of the shells
// that face it, and edits the trims on that shell's face towards the cavity (add, delete, applied
// areas, the face's space, the share of the shell that trims leave out, a shell's restore, and
// through the layer and damping dialogs the trims' make-up). Every edit goes to the working copy
// of the model project's trim database (CTrimEditSession); OK commits it, Cancel drops it. With
// symmetric copy on, each edit is repeated on the symmetric shell unless that one is locked. A
// locked shell lists no trims and refuses every edit with the lock's message.
#pragma once

#include "modify/CTrimEditSession.h"

#include <QString>
#include <QStringList>

#include <vector>

class CDlgTrimCalcOption;
class CModelShell;
class CZoTrim;
class CZoTrimMap;
class CZoTrimMapSet;

class CDlgModifyTrim {
public:
    static constexpr int kResource = 5072;

    struct ShellRow {
        QString name;
        QString mark;   ///< "L" locked, "*" modified, else empty
        double area = 0.0; ///< m^2
    };
    struct TrimRow {
        double areaPercent = 0.0;
        double areaM2 = 0.0;
        double thicknessMm = 0.0;
        double dampingMm = 0.0; ///< damping layers after the shell's own plate
    };
    /// The trims a layer or damping edit works on; each but `trim` may be null.
    struct TrimTargets {
        CZoTrim* trim = nullptr;
        CZoTrim* otherFace = nullptr;
        CZoTrim* partner = nullptr;
        CZoTrim* partnerOtherFace = nullptr;
    };

    /// The model project of `modelIndex`; `modal` for the new-model import's use.
    CDlgModifyTrim(int modelIndex, bool modal);
    ~CDlgModifyTrim();
    CDlgModifyTrim(const CDlgModifyTrim&) = delete;
    CDlgModifyTrim& operator=(const CDlgModifyTrim&) = delete;

    CTrimEditSession& Session() { return m_session; }
    bool IsValid() const { return m_session.IsValid(); }
    bool IsModal() const { return m_modal; }
    bool IsSymmetricCopy() const { return m_symmetric; }

    /// The cavity and shell chosen last, kept for the next opening.
    static QString RememberedCavity();
    static QString RememberedShell();
    static void ForgetChoices();

    // --- cavity and shell ------------------------------------------------------------------------
    /// The geometry model's cavities in model order.
    QStringList GetCavities() const;
    /// Chooses the cavity and refills the shell list (which re-chooses the remembered shell).
    void SelectCavity(const QString& cavity);
    QString GetCavity() const { return s_cavity; }
    const std::vector<ShellRow>& GetShellRows() const { return m_shells; }
    /// Chooses a shell of the list (an empty name or one not listed: none).
    void SelectShell(const QString& shell);
    QString GetShell() const;
    /// The chosen shell's face map towards the cavity; null when none.
    CZoTrimMap* GetCurrentMap() const { return m_map; }
    CZoTrimMapSet* GetCurrentSet() const;
    /// True when a shell is chosen and not locked: the editing controls follow it.
    bool CanEdit() const;
    double GetShellArea() const;
    /// The current map's trims; empty for a locked shell or none.
    std::vector<TrimRow> GetTrimRows() const;
    /// The space (thickness in mm, second value) and excluded share (%) of the current map.
    void GetFaceValues(double& spaceMm, double& spaceValue, double& excludePercent) const;
    /// The chosen shell's other face: its cavity becomes the chosen one; false without it.
    bool ShowOtherFace();

    // --- edits (each true when it changed the copy; refusals show their message) ----------------
    bool AddTrim();
    bool DeleteTrim(int row);
    /// A typed applied area: column 1 in percent, column 2 in m^2.
    bool SetAppliedArea(int row, int column, const QString& text);
    /// Typed space thickness (mm) and second value.
    bool SetSpace(const QString& thicknessMm, const QString& value);
    /// Typed excluded share (%); a change below 0.1 points is ignored.
    bool SetExcludedShare(const QString& percent);
    /// Takes the chosen shell (and its partner) back from the model's database.
    bool RestoreShell();
    /// The trims of row `row` for the layer dialog (trim and partner) or the damping dialog
    /// (all four); empty targets for a locked shell or no such row.
    TrimTargets GetTrimTargets(int row) const;
    /// The layer or damping dialog ended with OK on row `row`: the faces it touched are marked.
    void TrimEdited(int row, bool bothFaces);
    /// Another window changed the copy (the application table's face swap).
    void NoteEdited();
    /// The options dialog's fields from the copy and the document.
    void FillCalcOptions(CDlgTrimCalcOption& options) const;
    /// Its OK: the fields go into the copy and the document's rebuild choice.
    void ApplyCalcOptions(const CDlgTrimCalcOption& options);

    // --- OK ----------------------------------------------------------------------------------------
    /// Enabled from the start in the modal use, else while the copy differs from the model.
    bool IsOkEnabled() const;
    /// Commits (the modal use only writes the database back); false when refused.
    bool OnOK();

private:
    void FillShellList();
    /// The face of a set towards the chosen cavity (or, for a symmetric shell, its partner).
    int FaceOf(const CZoTrimMapSet* set) const;
    CZoTrimMap* FaceMap(const QString& shell) const;
    CZoTrimMap* OtherFaceMap(const QString& shell) const;
    /// The symmetric partner's name when symmetric copy is on, it has an unlocked set and is not
    /// the shell itself; else empty.
    QString EditablePartner(const QString& shell) const;
    bool AddStep(CZoTrimMap* map, double area);
    void CopyAreas(const CZoTrimMap* from, CZoTrimMap* to) const;
    const CModelShell* Shell(const QString& name) const;

    CTrimEditSession m_session;
    bool m_modal;
    bool m_symmetric = false;
    bool m_edited = false;
    int m_buildMode = -1; ///< the rebuild choice of the options dialog, given to the document on OK
    std::vector<ShellRow> m_shells;
    CZoTrimMap* m_map = nullptr;

    static QString s_cavity;
    static QString s_shell;
};
