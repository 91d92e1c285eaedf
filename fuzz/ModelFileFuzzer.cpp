// The model files of the model database (".ntf" text and ".xml"): a model or an error.
#include "FuzzSupport.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelFile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CModelData model(nullptr);
    QString error;
    if (!CModelFile::ReadBuffer(bytes, QStringLiteral("input.ntf"), model, &error) && error.isEmpty()) {
        std::fprintf(stderr, "a refused model file must say why\n");
        std::abort();
    }
    return 0;
}
