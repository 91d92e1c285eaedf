// The acoustic (92), structural (123) or replacing (112) SYSTEM group of a model: its children
// are the SYSTEMs, possibly followed by other elements. It hands the model's plate and cavity
// lists and the current target and source cavity down to its SYSTEMs.
#pragma once

#include "core/HarloRecords.h"
#include "element/CMElement.h"

#include <QString>

class CHarloSystem;
class CZoStringList;

class CHarloSystemGroup : public CMElement {
    DECLARE_SERIAL(CHarloSystemGroup)
public:
    static constexpr uint8_t kSchema = 1;

    CHarloSystemGroup(); // for the archive
    /// Named "SYSTEM Group (ST)" for 123, "SYSTEM Group (AC)" for 92, "SYSTEM Group" otherwise.
    CHarloSystemGroup(int type, CMElement* parent);

    /// Children of type 93 or 124.
    int GetSystemCount() const;
    CHarloSystem* GetSystem(int i) const;
    int GetEnabledSystemCount() const;
    CHarloSystem* GetEnabledSystem(int i) const;
    /// Position among all SYSTEMs of the i-th enabled one, -1 outside.
    int GetEnabledSystemIndex(int i) const;
    /// Position among all children of the first child of exactly that name, -1 when none.
    int FindSystemIndex(const QString& name) const;
    /// That child when it is a SYSTEM, else null.
    CHarloSystem* FindSystem(const QString& name) const;
    /// The child of that name when it exists; else a new SYSTEM of type 124 (kind 1) or 93.
    CMElement* AddSystem(const QString& name, int kind);

    /// Stores list 0, 1 or 2 here and in every SYSTEM; list 2 also grows the level matrices.
    void SetSubsystemList(int index, TagSubsystemList* list);
    TagSubsystemList* GetSubsystemList(int index) const;
    /// Every SYSTEM with fewer than n rows gets an n x n matrix (new cells -1).
    void GrowLevelMatrices(int n);
    void ClearMarks();
    int GetTargetCavity() const { return m_nTargetCavity; }
    int GetSourceCavity() const { return m_nSourceCavity; }
    void SetTargetCavity(int i);
    void SetSourceCavity(int i);

    /// By name, then every non-SYSTEM child moved behind the SYSTEMs in its relative order.
    void SortByName();
    /// Distinct non-null grouping names in SYSTEM order; returns the count.
    int GetGroupNames(CZoStringList& out) const;
    /// Positions among SYSTEMs whose grouping name equals `name`; returns the count.
    int GetSystemsOfGroup(const QString& name, CZoArray<int>& out) const;
    /// "Group%d" with the smallest unused number from 1.
    QString NewGroupName() const;

    void Serialize(CArchive& ar) override;

    friend CArchive& operator>>(CArchive& ar, CHarloSystemGroup*& group);

private:
    TagSubsystemList* m_pSubsystems[3] = {nullptr, nullptr, nullptr};
    int m_nType = 0;
    int m_nTargetCavity = -1;
    int m_nSourceCavity = -1;
};

/// True for a SYSTEM element (type 93 or 124).
bool IsSystemElement(const CMElement* element);
