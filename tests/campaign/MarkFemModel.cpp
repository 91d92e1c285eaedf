// The campaign's preparation: marks one model of a design project as the FEM program's model, as
// an import of a FEM model leaves it, with its first structural SYSTEM's parts' ETL there, so that
// the structural design sheets over it offer the FEM transfer. No window of the program does this.
//
//   campaign-mark-fem <project.hlo> <model index>
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "presentation/CHarloSheetDoc.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int index = args.size() == 3 ? args[2].toInt(&ok) : -1;
    if (!ok) {
        std::fprintf(stderr, "usage: campaign-mark-fem <project.hlo> <model index>\n");
        return 2;
    }
    QString error;
    std::unique_ptr<CHarloProject> project = CHarloDoc::ReadProjectFile(args[1], &error);
    if (!project) {
        std::fprintf(stderr, "campaign-mark-fem: %s\n", qPrintable(error));
        return 1;
    }
    CHarloModelData* model = index >= 0 && index < project->GetModelCount() ? project->GetModel(index) : nullptr;
    CHarloSystemGroup* group = model ? model->GetSystemGroup(kHarloKindStructural) : nullptr;
    if (!group || group->GetSystemCount() == 0) {
        std::fprintf(stderr, "campaign-mark-fem: model %d has no structural SYSTEM\n", index);
        return 1;
    }
    group->GetSystem(0)->GetOrAddPartsEtl(model->GetOctaveManager(), 0);
    model->SetSourceType(CHarloSheetDoc::kFennicSource);
    model->SetID(CHarloSheetDoc::kFemModelType);
    error = CHarloDoc::WriteProjectFile(args[1], *project);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "campaign-mark-fem: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
