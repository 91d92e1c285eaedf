// The rules of "Edit Input Subsystems" without its widgets: a working list of the model's input
// subsystems of one kind, candidates to add (through the modeless picker) and deletions; OK
// writes the input marks, clears the SYSTEM results of the kind and the model's target-cavity
// names. Cancel changes nothing.
#pragma once

#include <QStringList>

class CHarloModelData;
class CHarloProject;

class CDlgEditInputSubsystems {
public:
    CDlgEditInputSubsystems(CHarloProject* project, int model, int kind);

    /// The working list (what the list box shows, sorted).
    QStringList Names() const;
    /// The picker's choices: plates (kind 1), non-"-C" cavities (kind 2) or both, not yet listed.
    QStringList Candidates() const;
    /// The candidate a typed name names (case and surrounding spaces aside), spelled as the model
    /// spells it; empty when it names none.
    QString FindCandidate(const QString& typed) const;
    /// What the picker says to a typed name that names no candidate.
    static QString NotACandidateText(const QString& typed);
    /// A pick from the picker; false when it is no candidate (listed already, or no subsystem of
    /// the kind).
    bool Add(const QString& name);
    /// Asks 2116 and removes the names; false when nothing was removed.
    bool Delete(const QStringList& names);
    bool IsChanged() const { return m_bChanged; }
    /// OK: true closes the dialog; declining 2167 keeps it open.
    bool Ok();

private:
    QList<int> Lists() const;

    CHarloProject* m_pProject;
    CHarloModelData* m_pModel;
    int m_nKind;
    QStringList m_names;
    bool m_bChanged = false;
};
