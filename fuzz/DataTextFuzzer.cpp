// The data files a model project imports: one data set as a tagged text or as an archive, the
// experimental SEA data text, and the hybrid model text with its one-watt input powers. Each is
// read into the base model of the small sample document; a refused file adds nothing to it.
#include "FuzzSupport.h"
#include "SmallDocument.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "model/CHSEAProject.h"

#include <cstdio>
#include <cstdlib>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CRevoDoc& doc = SmallDocument::Shared();
    CHSEAProject* project = doc.GetProject().GetModelProject(0);
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("input.txt"));
    const int children = project->GetChildCount();
    for (bool archive : {false, true})
        if (CMElement* element = project->ImportDataFile(path, archive))
            project->DeleteChild(element);
    if (project->GetChildCount() != children) {
        std::fprintf(stderr, "a data import left an element behind\n");
        std::abort();
    }
    project->ImportExperimentalSEAData(path, false, 0);
    const int before = project->GetChildCount();
    if (!doc.GetProject().ImportModelDataFile(project, path) && project->GetChildCount() != before) {
        std::fprintf(stderr, "a refused hybrid model text left an element behind\n");
        std::abort();
    }
    // The hybrid data set a read adds goes again, so the next input meets the same project.
    while (project->GetChildCount() > children)
        project->DeleteChild(project->GetChildCount() - 1);
    return 0;
}
