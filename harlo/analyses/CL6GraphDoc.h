// The common base of the part-level (L6) result documents: one material part (its row in the
// models' part-name lists) of two models, each with the SYSTEM an acoustic design sheet shows.
// A derived document recomputes what it shows from the project in UpdateData and writes its
// copy text; it keeps values, never pointers into the result tree, so a recalculation that
// replaces the tree leaves nothing dangling. Its models and SYSTEMs are held by guards: a model
// keeps its curve when Set As Default moves it, and a deleted SYSTEM or model reads null and
// calls the document's notice, so that its window closes.
#pragma once

#include "analyses/CL6SheetPair.h"

#include <QString>
#include <QStringList>

#include <functional>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CMirelData;

class CL6GraphDoc {
public:
    /// Binds the current project (null when none is open).
    CL6GraphDoc();
    explicit CL6GraphDoc(CHarloProject* project);
    virtual ~CL6GraphDoc();

    CHarloProject* GetProject() const { return m_pProject; }
    /// What the opener stores: the two models with their SYSTEMs and the part's row.
    void SetData(int model0, CHarloSystem* system0, int model1, CHarloSystem* system1, int row);
    void SetRow(int row) { m_row = row; }
    int GetRow() const { return m_row; }
    /// The slot model's position now; -1 when it was never set or is gone.
    int GetModelIndex(int slot) const;
    CHarloModelData* GetModel(int slot) const;
    CHarloSystem* GetSystem(int slot) const;
    /// Whether a model or SYSTEM that was stored is gone since.
    bool HasLostData() const;
    /// Called (on the destroying thread, while it is going) when a stored model or SYSTEM goes.
    void SetGoneNotice(std::function<void()> gone);
    /// Always two: the two models.
    int GetCurveCount() const { return 2; }
    const QStringList& GetCurveNames() const { return m_names; }
    /// The part's display name (the Default model's name at the row).
    const QString& GetTitle() const { return m_title; }

    /// The slot model's part name at the row; false when the row is -1 or the name is empty.
    bool GetPartName(int slot, QString& name) const;
    /// The part's result in a group of the slot SYSTEM's whole-SYSTEM results; null when none.
    CMirelData* GetPartResult(int slot, const QString& name, int group) const;

    /// The opener stored new models, SYSTEMs or row (before it recomputes).
    virtual void OnDataStored() {}
    /// Recomputes what the document shows.
    virtual void UpdateData() = 0;
    /// The window's copy text (tab-separated).
    virtual QString WriteText() const = 0;

protected:
    static int Slot(int slot) { return CL6SheetPair::Slot(slot); }
    /// Curve names become the models' names, the title the Default model's name at the row.
    void UpdateNames();
    /// SYSTEM 0's name, empty without one.
    QString SystemName() const;

    CHarloProject* m_pProject = nullptr;
    CL6SheetPair m_pair;
    int m_row = -1;
    QStringList m_names{QString(), QString()};
    QString m_title;
};
