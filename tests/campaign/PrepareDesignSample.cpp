// The campaign's preparation of its copy of the design sample, for what no window of the program
// makes:
// - one model marked as the FEM program's model, as an import of a FEM model leaves it, with its
//   structural SYSTEMs' parts' ETLs there, so that the structural design sheets over it offer
//   the FEM transfer;
// - L6 results of the first acoustic SYSTEM of models 1 and 2 (part "Felt", row 1, and "Carpet"),
//   as a calculation leaves them, with the first model's part materials not read yet: they come
//   from the post-processor project "felt.quill" set on it, through worksheet "FELT-WS"; Felt's
//   flat sample has a case not calculated yet.
//
//   campaign-prepare-design <project.hlo> <FEM model index>
#include "analyses/CMakeL6Results.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"
#include "presentation/CHarloSheetDoc.h"
#include "automation/CProjectManager.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

CMirelData* Group(CHarloSystem* system, int type)
{
    CMirelData* root = system->GetOrAddMirelData();
    auto* whole = static_cast<CMirelData*>(root->FindOneChild(1));
    if (!whole)
        whole = new CMirelData(system->GetName(), 1, root);
    auto* except = static_cast<CMirelData*>(whole->FindOneChild(CMakeL6Results::kExceptLeaks));
    if (!except)
        except = new CMirelData(QStringLiteral("Except Leaks"), CMakeL6Results::kExceptLeaks, whole);
    auto* group = static_cast<CMirelData*>(except->FindOneChild(type));
    if (!group)
        group = new CMirelData(QStringLiteral("All Trims"), type, except);
    return group;
}

CMirelData* Part(CHarloSystem* system, int type, const QString& number, const QString& name, const COctaveManager* bands,
                 double base, double ratio)
{
    auto* part = new CMirelData(QStringLiteral("[%1]%2").arg(number, name), 10, Group(system, type));
    part->Init(bands->GetFreqCount(), 0.0);
    for (int b = 0; b < bands->GetFreqCount(); ++b) {
        part->GetFunc()->DataIndex(b) = bands->GetFreq(b);
        part->SetValue(b, CMirelData::IsAbsorptionType(type) ? std::min(0.95, base * (b + 1)) : base + 0.8 * b);
    }
    part->m_ratio = ratio;
    return part;
}

bool MarkFem(CHarloProject& project, int index)
{
    CHarloModelData* model = index >= 0 && index < project.GetModelCount() ? project.GetModel(index) : nullptr;
    CHarloSystemGroup* group = model ? model->GetSystemGroup(kHarloKindStructural) : nullptr;
    if (!group || group->GetSystemCount() == 0) {
        std::fprintf(stderr, "campaign-prepare-design: model %d has no structural SYSTEM\n", index);
        return false;
    }
    // The parts' ETLs are named after the SYSTEM's target cavity: the project's target first, as
    // the program sets it on opening the project.
    if (project.GetTargetModel() >= 0)
        CProjectManager(&project).SetTarget(project.GetTargetModel());
    // Every structural SYSTEM's: the steering transfers from whichever sheet it opened.
    for (int i = 0; i < group->GetSystemCount(); ++i)
        group->GetSystem(i)->GetOrAddPartsEtl(model->GetOctaveManager(), 0);
    model->SetSourceType(CHarloSheetDoc::kFennicSource);
    model->SetID(CHarloSheetDoc::kFemModelType);
    return true;
}

bool AddL6Results(CHarloProject& project)
{
    if (project.GetModelCount() < 3) {
        std::fprintf(stderr, "campaign-prepare-design: the sample has fewer than 3 models\n");
        return false;
    }
    const int models[2] = {1, 2};
    for (int m = 0; m < project.GetModelCount(); ++m) {
        CZoStringList* names = project.GetNameList(2, m);
        names->Clear();
        for (const char* n : {"Dash Insulator", "Felt", "Carpet"})
            names->Add(QLatin1String(n));
    }
    CHarloSystem* systems[2] = {nullptr, nullptr};
    for (int slot = 0; slot < 2; ++slot) {
        CHarloModelData* model = project.GetModel(models[slot]);
        CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
        const COctaveManager* bands = model->GetOctaveManager();
        if (!group || group->GetSystemCount() == 0 || !bands) {
            std::fprintf(stderr, "campaign-prepare-design: model %d has no acoustic SYSTEM\n", models[slot]);
            return false;
        }
        CHarloSystem* system = group->GetSystem(0);
        if (slot == 1 && group->FindSystemIndex(systems[0]->GetName()) >= 0)
            system = group->GetSystem(group->FindSystemIndex(systems[0]->GetName()));
        systems[slot] = system;
        const double shift = 2.0 * slot;
        Part(system, CMakeL6Results::kIlTargetWhole, QStringLiteral("12"), QStringLiteral("Felt"), bands, 3 + shift, 0.4);
        Part(system, CMakeL6Results::kAlphaTargetWhole, QStringLiteral("12"), QStringLiteral("Felt"), bands, 0.05 + 0.01 * slot, 0.4);
        Part(system, CMakeL6Results::kIlSourceWhole, QStringLiteral("31"), QStringLiteral("Carpet"), bands, 6 + shift, 0.7);
        Part(system, CMakeL6Results::kAlphaSourceWhole, QStringLiteral("31"), QStringLiteral("Carpet"), bands, 0.08, 0.7);
        CMirelData* felt = Part(system, CMakeL6Results::kTrimsTarget, QStringLiteral("12"), QStringLiteral("Felt"), bands, 3 + shift, 0.4);
        felt->m_area = 0.8 + slot;
        felt->m_mass = 0.6;
        felt->m_holeRatio = 0.02;
        felt->m_text = QStringLiteral("Supplier %1").arg(slot + 1);
        felt->m_thickness = {{0.004, 0.2}, {0.007, 0.3 + 0.2 * slot}, {0.0121, 0.1}};
        auto flat = std::make_unique<CFlatSampleData>();
        for (const auto& [material, t] : {std::pair{"M1", 2.0}, {"M2", 10.0}, {"M1", 3.5}}) {
            CFlatSampleData::CLayer layer;
            layer.partNo = QStringLiteral("12");
            layer.materialNo = QLatin1String(material);
            layer.type = QStringLiteral("Fiber");
            layer.materialName1 = QStringLiteral("Felt ") + layer.materialNo;
            layer.thickness = t;
            flat->AddLayer(layer);
        }
        // A case of the two layers not calculated yet: the flat sample's Calculate IL/Alpha runs it.
        flat->AddCase({0, 1}, {2.0, 10.0});
        felt->SetFlatSample(std::move(flat));
        Part(system, CMakeL6Results::kTrimsSource, QStringLiteral("31"), QStringLiteral("Carpet"), bands, 6 + shift, 0.7)->m_thickness = {{0.015, 1.2}};
        if (slot == 1) {
            // The second model's part materials as read before.
            auto* datum = new CTakPart(system->GetOrAddPartsGroup());
            datum->SetPart(QStringLiteral("12"), QStringLiteral("Felt"));
            auto* m1 = new CTakPartMaterial(datum);
            m1->SetLabels(QStringLiteral("M1"), QStringLiteral("Felt M1"), QString());
            m1->GetProperty(0) = 60.0;
        }
    }
    // The first model's: from its post-processor project, the worksheet that carries Felt on the
    // SYSTEM's first panel.
    CHarloModelData* model = project.GetModel(models[0]);
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, systems[0], plates, cavities, false);
    if (plates.GetSize() == 0) {
        std::fprintf(stderr, "campaign-prepare-design: the acoustic SYSTEM has no panel\n");
        return false;
    }
    auto* sheet = new TAG_PARTSGROUP;
    sheet->strNumber = QStringLiteral("FELT-WS");
    sheet->strName = QStringLiteral("Felt sheet");
    sheet->plates.Add(plates[0]);
    model->GetPartsGroupList(0).Add(sheet);
    // Under the panel's results the program finds by the panel's name (the calculation's, where
    // it made them).
    CMirelData* root = systems[0]->GetOrAddMirelData();
    const QString plate = model->GetSubsystemList(1).GetAt(plates[0])->strName;
    CMElement* panel = root->FindOne(plate);
    if (!panel)
        panel = new CMirelData(plate, 2, root);
    CMElement* except = panel->FindOneChild(CMakeL6Results::kExceptLeaks);
    if (!except)
        except = new CMirelData(QStringLiteral("Except Leaks"), CMakeL6Results::kExceptLeaks, panel);
    CMElement* trims = except->FindOneChild(CMakeL6Results::kTrimsTarget);
    if (!trims)
        trims = new CMirelData(QStringLiteral("All Trims"), CMakeL6Results::kTrimsTarget, except);
    (new CMirelData(QStringLiteral("[12]Felt"), 10, trims))->m_area = 0.6;
    model->SetQuillProjectFile(QStringLiteral("felt.quill"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int index = args.size() == 3 ? args[2].toInt(&ok) : -1;
    if (!ok) {
        std::fprintf(stderr, "usage: campaign-prepare-design <project.hlo> <FEM model index>\n");
        return 2;
    }
    QString error;
    std::unique_ptr<CHarloProject> project = CHarloDoc::ReadProjectFile(args[1], &error);
    if (!project) {
        std::fprintf(stderr, "campaign-prepare-design: %s\n", qPrintable(error));
        return 1;
    }
    if (!MarkFem(*project, index) || !AddL6Results(*project))
        return 1;
    error = CHarloDoc::WriteProjectFile(args[1], *project);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "campaign-prepare-design: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
