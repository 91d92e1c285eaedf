// The picker that adds a function for one more input subsystem to a data set of the input power
// or input energy dialog, without its window. It offers the project's input subsystems that the
// data set has no function for yet; with the kind choice on, the kind of quantity (energy,
// pressure for cavities, velocity for shells) is chosen too.
#pragma once

#include <QString>
#include <QStringList>

class CHSEAGeneralData;
class CHSEAProject;
class CZoPowerFunc;

class CDlgAddInputSubsystem {
public:
    static constexpr int kResource = 5146;
    /// Kind choice (radio group 4305, 4306, 4309); none at start.
    static constexpr int kNoKind = -1;
    static constexpr int kEnergyKind = 1;    ///< radio 4305: every subsystem
    static constexpr int kPressureKind = 2;  ///< radio 4306: cavities (wave type 5 and above)
    static constexpr int kVelocityKind = 3;  ///< radio 4309: shells (wave type below 5)

    CDlgAddInputSubsystem(int modelIndex, CHSEAProject* project);

    int GetModelIndex() const { return m_modelIndex; }
    /// The data set that gets the functions (not owned) and whether the kind is asked; refills
    /// the subsystem box.
    void SetTarget(CHSEAGeneralData* dataSet, bool kinds);
    CHSEAGeneralData* GetTarget() const { return m_target; }
    bool AsksKind() const { return m_kinds; }

    /// The input subsystems the target has no function for, in table order; the choice is emptied.
    void FillSubsystemBox();
    const QStringList& GetCandidates() const { return m_candidates; }
    /// A subsystem chosen in the box: the kinds that do not fit its wave type are disabled.
    void ChooseSubsystem(const QString& name);
    const QString& GetChosenSubsystem() const { return m_chosen; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    bool IsKindEnabled(int kind) const;

    /// OK: the function of the chosen subsystem and kind, made in the target (which keeps it);
    /// null when nothing was chosen, the kind is missing or the target is gone. The picker stays.
    CZoPowerFunc* OnOK();

private:
    bool IsTargetAlive() const;

    int m_modelIndex;
    CHSEAProject* m_project;
    CHSEAGeneralData* m_target = nullptr;
    bool m_kinds = false;
    QStringList m_candidates;
    QString m_chosen;
    int m_kind = kNoKind;
    bool m_pressureEnabled = true;
    bool m_velocityEnabled = true;
};
