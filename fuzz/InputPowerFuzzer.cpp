// Input-power files (the one-watt text the design program writes, and input-power data texts),
// imported into the base model of the small sample document as the automation member does: an
// input-power data set whose every input has its power, or nothing.
#include "FuzzSupport.h"
#include "SmallDocument.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CZoPowerFunc.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CRevoDoc* doc = &SmallDocument::Shared();
    CHSEAProject* project = doc->GetProject().GetModelProject(0);
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("1W[input].txt"));
    const int children = project->GetChildCount();
    CMElement* element = project->ImportDataFile(path, false);
    if (auto* set = DynamicDowncast<CHSEAGeneralData>(element); set && set->GetKind() == CHSEAGeneralData::kInputPowers) {
        const CZoSubsystemTable& inputs = set->GetSubsystemTable();
        for (int i = 0; i < inputs.GetCount(); ++i)
            if (!set->FindInputPowerFunc(inputs.GetAt(i))) {
                std::fprintf(stderr, "an input-power set was read with an input that has no power\n");
                std::abort();
            }
    }
    if (element)
        project->DeleteChild(element);
    if (project->GetChildCount() != children) {
        std::fprintf(stderr, "an input-power import left an element behind\n");
        std::abort();
    }
    return 0;
}
