// The picker that adds a function for one more input subsystem to a data set of the input power
// or input energy dialog, without its window. It offers the project's input subsystems that the
// data set has no function for yet; with the kind choice on, the kind of quantity (energy,
// pressure for cavities, velocity for shells) is chosen too.
#pragma once

#include "element/CMElementGuard.h"

#include <QString>
#include <QStringList>

#include <functional>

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

    /// The project and the data set are held by guards, the model's position looked up at use.
    CDlgAddInputSubsystem(int modelIndex, CHSEAProject* project);

    /// The model project's position now; -1 once it went.
    int GetModelIndex() const;
    /// Called (from within its deletion, touching nothing of it) when the model project or the
    /// target data set goes.
    void SetGone(const std::function<void()>& gone);
    /// The data set that gets the functions (not owned) and whether the kind is asked; refills
    /// the subsystem box.
    void SetTarget(CHSEAGeneralData* dataSet, bool kinds);
    /// The data set; null once it went.
    CHSEAGeneralData* GetTarget() const;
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

    CMElementPtr<CHSEAProject> m_project;
    CMElementPtr<CHSEAGeneralData> m_target;
    bool m_kinds = false;
    QStringList m_candidates;
    QString m_chosen;
    int m_kind = kNoKind;
    bool m_pressureEnabled = true;
    bool m_velocityEnabled = true;
};
