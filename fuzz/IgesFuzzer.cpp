// The IGES reader: any input reads or is refused with its file named.
#include "zo3dgl/CIGESRoot.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    csRef<CIGESRoot> root = new CIGESRoot(QStringLiteral("input.igs"));
    // Few segments: the fuzzer's time goes into reading, not into drawing curves.
    root->SetTessellation(1.0f, 4);
    try {
        root->ReadBuffer(bytes, QStringLiteral("input.igs"));
    } catch (const CZoFileException& e) {
        if (!e.GetMessageA().startsWith(QLatin1String("input.igs"))) {
            std::fprintf(stderr, "a refused file must be named: %s\n", qPrintable(e.GetMessageA()));
            std::abort();
        }
    }
    return 0;
}
