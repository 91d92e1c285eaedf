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
#include "analyses/tests/L6SampleParts.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloIds.h"
#include "gfx/COctaveManager.h"
#include "presentation/CHarloSheetDoc.h"
#include "automation/CProjectManager.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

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
    L6SampleParts::NameParts(project);
    CHarloSystem* systems[2] = {nullptr, nullptr};
    for (int slot = 0; slot < 2; ++slot) {
        CHarloModelData* model = project.GetModel(models[slot]);
        const COctaveManager* bands = model->GetOctaveManager();
        systems[slot] = L6SampleParts::AcousticSystem(model, systems[0]);
        if (!systems[slot] || !bands) {
            std::fprintf(stderr, "campaign-prepare-design: model %d has no acoustic SYSTEM\n", models[slot]);
            return false;
        }
        CMirelData* felt = L6SampleParts::FeltAndCarpet(systems[slot], bands, slot);
        // A case of the two layers not calculated yet: the flat sample's Calculate IL/Alpha runs it.
        felt->GetFlatSample()->AddCase({0, 1}, {2.0, 10.0});
        if (slot == 1) {
            // The second model's part materials as read before.
            auto* datum = new CTakPart(systems[slot]->GetOrAddPartsGroup());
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
