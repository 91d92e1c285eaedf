// The analytical SEA model text (".dat") read beside the sample model file, the way a model
// import reads it: the model and its text become analytical data, or nothing does.
#include "FuzzSupport.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CLockPassword.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    static const QString model = [] {
        const QString path = FuzzSupport::Folder() + QStringLiteral("/model.ntf");
        if (!QFile::copy(FuzzSupport::Example(QStringLiteral("sample-car.ntf")), path)) {
            std::fprintf(stderr, "fuzz: cannot copy the sample model\n");
            std::exit(2);
        }
        return path;
    }();
    FuzzSupport::WriteInput(data, size, QStringLiteral("model.dat"));
    CHSEAProject project(QStringLiteral("Fuzz"));
    CASEAModelData* read = project.ImportASEAData(model, nullptr, false, 1, 0, 1);
    if (!read && project.GetASEAData(false)) {
        std::fprintf(stderr, "a refused text left analytical data behind\n");
        std::abort();
    }
    return 0;
}
