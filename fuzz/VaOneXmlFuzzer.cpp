// The VA One XML import into the small sample document's base model: the model library's XML
// reader and the importer behind it. A refused file must say why and leave the trim database as
// it was; whatever the input did is undone before the next one, so every input meets the same
// document.
#include "FuzzSupport.h"
#include "SmallDocument.h"

#include "exchange/CVAOneXmlImporter.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "modeldb/CModelData.h"
#include "trim/CZoTrimDatabase.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CRevoDoc* doc = &SmallDocument::Shared();
    CASEAModelData* analytical = doc->GetProject().GetModelProject(0)->GetASEAData();
    CZoTrimDatabase* trims = analytical->GetTrimDatabase();
    static const CZoTrimDatabase* const pristine = [trims] {
        auto* copy = new CZoTrimDatabase();
        *copy = *trims;
        return copy;
    }();
    const QString version = analytical->GetModelData()->GetXmlVersion();

    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("input.xml"));
    CVAOneXmlImporter importer;
    if (!importer.ImportFromXml(path, analytical, true, true)) {
        if (importer.GetLastError().isEmpty()) {
            std::fprintf(stderr, "a refused file must say why\n");
            std::abort();
        }
        if (!(*trims == *pristine)) {
            std::fprintf(stderr, "a refused file changed the trim database\n");
            std::abort();
        }
    }
    *trims = *pristine;
    analytical->GetModelData()->SetXmlVersion(version);
    return 0;
}
