// The design program's project file (".hlo"): a project or an error, never anything else.
#include "FuzzSupport.h"

#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("input.hlo"));
    QString error;
    std::unique_ptr<CHarloProject> project = CHarloDoc::ReadProjectFile(path, &error);
    if (!project && error.isEmpty()) {
        std::fprintf(stderr, "a refused project file must say why\n");
        std::abort();
    }
    return 0;
}
