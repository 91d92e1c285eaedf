// A small car for the tests of the set-up dialogs' rules: a target, a default and one further
// model, each with five plates, four cavities and the faces between them, and helpers to read
// name lists back.
#pragma once

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/tests/ElementTestFixtures.h"
#include "core/tests/HarloDocTestFixtures.h"
#include "element/CZoStringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

/// Plates 0 Dash, 1 Floor, 2 Roof, 3 Door-L, 4 Shaker (input); cavities 0 Cabin, 1 Engine,
/// 2 Outside (input), 3 Trunk -C.
inline void FillCar(CHarloModelData& model)
{
    model.CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
    const char* plates[] = {"Dash", "Floor", "Roof", "Door-L", "Shaker"};
    for (int i = 0; i < 5; ++i)
        model.GetSubsystemList(1).Add(MakeSubsystem(QString::fromLatin1(plates[i]), i == 4, i, 10.0, 1.0));
    const char* cavities[] = {"Cabin", "Engine", "Outside", "Trunk -C"};
    for (int i = 0; i < 4; ++i)
        model.GetSubsystemList(2).Add(MakeSubsystem(QString::fromLatin1(cavities[i]), i == 2, 10 + i, 3.0, 9.0));
    model.GetCavityFaceList().Add(new TAG_CAVITYFACE{0, 0, 1, 0});
    model.GetCavityFaceList().Add(new TAG_CAVITYFACE{1, 2, 0, 0});
    model.GetCavityFaceList().Add(new TAG_CAVITYFACE{2, 0, 2, 0});
    model.GetCavityFaceList().Add(new TAG_CAVITYFACE{3, 0, 2, 0});
    model.EnsureSystemGroups();
    model.SetTargetCavity(0);
}

inline std::unique_ptr<CHarloProject> MakeCarProject()
{
    auto project = std::make_unique<CHarloProject>(true);
    FillCar(*project->GetModel(0));
    FillCar(*project->GetModel(1));
    auto* b = new CHarloModelData(QStringLiteral("Model B"), nullptr, true);
    project->AddModel(b);
    FillCar(*b);
    return project;
}

/// A parts-group record of list `list` without components.
inline void AddRecord(CHarloModelData& model, int list, const char* number, const char* name)
{
    auto* p = new TAG_PARTSGROUP;
    p->strNumber = QString::fromUtf8(number);
    p->strName = QString::fromUtf8(name);
    p->nIndex = model.GetPartsGroupList(list).GetSize();
    model.GetPartsGroupList(list).Add(p);
}

inline QStringList Names(const CZoStringList* list)
{
    QStringList out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out << list->GetAt(i);
    return out;
}

inline void SetNames(CZoStringList* list, const QStringList& names)
{
    list->Clear();
    for (const QString& n : names)
        list->Add(n);
}
