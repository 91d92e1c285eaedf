// The CLF magnification XML read into the analytical data of the small sample document's base
// model: every factor read is a finite number of 0 or more, and a refused file changes no entry.
#include "FuzzSupport.h"
#include "SmallDocument.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CZoFunc.h"
#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAProject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CRevoDoc* doc = &SmallDocument::Shared();
    CASEAModelData* analytical = doc->GetProject().GetModelProject(0)->GetASEAData();
    CClfMagData& mag = analytical->GetClfMagData();
    mag.RemoveAll();
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("input.xml"));
    if (!analytical->ImportClfMagXml(path)) {
        if (mag.GetCount() != 0) {
            std::fprintf(stderr, "a refused file left entries behind\n");
            std::abort();
        }
        return 0;
    }
    for (int i = 0; i < mag.GetCount(); ++i)
        if (const CZoFunc* f = mag.GetFunctionAt(i))
            for (int b = 0; b < f->GetDataCount(); ++b)
                if (!std::isfinite(f->DataValue(b)) || f->DataValue(b) < 0.0) {
                    std::fprintf(stderr, "a factor that is not a finite number of 0 or more was read\n");
                    std::abort();
                }
    return 0;
}
