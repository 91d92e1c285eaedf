// A small design project for the summary's tests: three models ("Target", "Default", "Mod", in
// display order 1, 2, 3) on eleven third-octave bands, each with one target cavity "Cab" and the
// SYSTEMs named by the test in both groups, all touching the cavity. ETL functions are written
// with constant band values, so every band average is the value itself.
#pragma once

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "etl/EtlFuncTypes.h"
#include "gfx/COctaveManager.h"

#include <QStringList>

#include <gtest/gtest.h>

/// The current document with the test's project; it records the messages shown.
class SummaryTestDocument : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    SummaryTestDocument()
    {
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    ~SummaryTestDocument() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return {}; }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString& text) override
    {
        shown << text;
        return answer;
    }

    CHarloProject project{true};
    QStringList shown;
    Answer answer = Answer::Yes;

private:
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

namespace SummaryFixture {

/// Adds "Mod" and gives every model its bands, its cavity, its SYSTEMs (same names in all
/// models, mapped one to one) and display orders 1, 2, 3.
inline void Build(CHarloProject& project, const QStringList& systems)
{
    auto* mod = new CHarloModelData(QStringLiteral("Mod"), nullptr, true);
    project.AddModel(mod);
    for (int m = 0; m < project.GetModelCount(); ++m) {
        CHarloModelData* model = project.GetModel(m);
        model->SetDisplayOrder(m + 1);
        model->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
        auto* cab = new TAG_SUBSYSTEM;
        cab->strName = QStringLiteral("Cab");
        model->GetSubsystemList(2).Add(cab);
        model->EnsureSystemGroups();
        for (int kind : {kHarloKindAcoustic, kHarloKindStructural}) {
            CHarloSystemGroup* group = model->GetSystemGroup(kind);
            group->SetSubsystemList(2, &model->GetSubsystemList(2));
            for (int i = 0; i < systems.size(); ++i) {
                auto* s = static_cast<CHarloSystem*>(group->AddSystem(systems[i], kind));
                s->SetEnabled(i + 1);
                s->AddPanel(i);
            }
        }
        for (int i = 0; i < systems.size(); ++i) {
            auto* g = new TAG_PARTSGROUP;
            g->strName = systems[i];
            g->cavities2.Add(0);
            model->GetPartsGroupList(2).Add(g);
        }
        for (int list : {0, 5}) {
            for (const QString& s : systems)
                model->GetNameList(list)->Add(s);
        }
        model->SetTargetCavity(0);
    }
    project.RefreshFreqBands();
    project.SetTargetModel(0);
}

inline CHarloSystem* System(CHarloProject& project, int model, const QString& name, int kind = kHarloKindAcoustic)
{
    return project.GetSystemGroup(kind, model)->FindSystem(name);
}

inline void Fill(CZoFunc* f, double v)
{
    for (int i = 0; i < f->GetDataCount(); ++i)
        f->DataValue(i) = v;
}

/// A child of an ETL function, all bands `v`.
inline CZoFunc* Child(CZoFunc* parent, const char* name, int type, double v, const COctaveManager* bands)
{
    CZoFunc* f = GetOrAddEtlFunc(QString::fromLatin1(name), type, parent, bands);
    Fill(f, v);
    return f;
}

/// The plain SYSTEM ETL with its three components (absorption target, source, insulation).
inline CZoFunc* SetComponents(CHarloProject& project, int model, const QString& system, double target,
                              double source, double insulation, int kind = kHarloKindAcoustic)
{
    const COctaveManager* bands = project.GetModel(model)->GetOctaveManager();
    CZoFunc* plain = System(project, model, system, kind)->GetOrAddSystemEtl(false, bands);
    Fill(plain, target + source + insulation);
    Child(plain, EtlText::AbsorptionTarget, EtlType::AbsorptionTarget, target, bands);
    Child(plain, EtlText::AbsorptionSource, EtlType::AbsorptionSource, source, bands);
    Child(plain, EtlText::Insulation, EtlType::Insulation, insulation, bands);
    return plain;
}

/// The flanking SYSTEM ETL with "ER", "Exp. ER" and "ER (Base Model)".
inline CZoFunc* SetEr(CHarloProject& project, int model, const QString& system, double er, double expEr,
                      double erBase, int kind = kHarloKindAcoustic)
{
    const COctaveManager* bands = project.GetModel(model)->GetOctaveManager();
    CZoFunc* flanking = System(project, model, system, kind)->GetOrAddSystemEtl(true, bands);
    Child(flanking, EtlText::Er, EtlType::Er, er, bands);
    Child(flanking, EtlText::ExpEr, EtlType::ExpEr, expEr, bands);
    Child(flanking, EtlText::ErBase, EtlType::ErBase, erBase, bands);
    return flanking;
}

} // namespace SummaryFixture
