// A small design project for the L6 tests: "Target", "Default" and "Mod" (model indexes 0, 1,
// 2) on third-octave bands 100 Hz to 1 kHz ("Mod" on octave bands 125 Hz to 1 kHz), with the
// SYSTEM "Dash" in Default and Mod and the TL/IL/absorption part results of its whole SYSTEM.
// Part names (name list 2) by row: Default "P1", "Felt", "Carpet", "", "Mat"; Mod the same
// but row 3 "Grommet". The test document records every message shown.
#pragma once

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"

#include <QStringList>

#include <initializer_list>

class L6TestDocument : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    explicit L6TestDocument(QString path = QString()) : m_path(std::move(path))
    {
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    ~L6TestDocument() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_path; }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString& text) override
    {
        shown << text;
        return Answer::No;
    }

    CHarloProject project{true};
    QStringList shown;

private:
    QString m_path;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

namespace L6Fixture {

inline CHarloSystem* Dash(CHarloProject& project, int model)
{
    CHarloSystemGroup* group = project.GetModel(model)->GetSystemGroup(kHarloKindAcoustic);
    const int i = group->FindSystemIndex(QStringLiteral("Dash"));
    return i >= 0 ? group->GetSystem(i) : nullptr;
}

/// The group element of a type under the SYSTEM's whole-SYSTEM "Except Leaks", made when missing.
inline CMirelData* Group(CHarloSystem* system, int type)
{
    CMirelData* root = system->GetOrAddMirelData();
    auto* whole = static_cast<CMirelData*>(root->FindOneChild(1));
    if (!whole)
        whole = new CMirelData(system->GetName(), 1, root);
    auto* except = static_cast<CMirelData*>(whole->FindOneChild(3));
    if (!except)
        except = new CMirelData(QStringLiteral("Except Leaks"), 3, whole);
    auto* group = static_cast<CMirelData*>(except->FindOneChild(type));
    if (!group)
        group = new CMirelData(QStringLiteral("All Trims"), type, except);
    return group;
}

/// A part result "[number]name" in a group, one value per band of `bands`.
inline CMirelData* Part(CHarloSystem* system, int type, const QString& number, const QString& name, double ratio,
                        std::initializer_list<double> values = {}, const COctaveManager* bands = nullptr)
{
    auto* part = new CMirelData(QStringLiteral("[%1]%2").arg(number, name), 10, Group(system, type));
    if (bands) {
        part->Init(bands->GetFreqCount(), 0.0);
        int i = 0;
        for (double v : values) {
            part->GetFunc()->DataIndex(i) = bands->GetFreq(i);
            part->SetValue(i++, v);
        }
    }
    part->m_ratio = ratio;
    return part;
}

inline void Build(CHarloProject& project)
{
    project.AddModel(new CHarloModelData(QStringLiteral("Mod"), nullptr, true));
    const QStringList names[3] = {
        {},
        {QStringLiteral("P1"), QStringLiteral("Felt"), QStringLiteral("Carpet"), QString(), QStringLiteral("Mat")},
        {QStringLiteral("P1"), QStringLiteral("Felt"), QStringLiteral("Carpet"), QStringLiteral("Grommet"),
         QStringLiteral("Mat")}};
    for (int m = 0; m < 3; ++m) {
        CHarloModelData* model = project.GetModel(m);
        if (m == 2)
            model->CreateOctaveManager(COctaveManager::kOctave, 125.0, 1000.0);
        else
            model->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
        for (const QString& n : names[m])
            model->GetNameList(2)->Add(n);
        // The results live under the SYSTEM's target cavity "Cab".
        auto* cab = new TAG_SUBSYSTEM;
        cab->strName = QStringLiteral("Cab");
        model->GetSubsystemList(2).Add(cab);
        model->EnsureSystemGroups();
        CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
        group->SetSubsystemList(2, &model->GetSubsystemList(2));
        if (m > 0)
            group->AddSystem(QStringLiteral("Dash"), kHarloKindAcoustic);
        model->SetTargetCavity(0);
    }
    project.RefreshFreqBands();
}

} // namespace L6Fixture
