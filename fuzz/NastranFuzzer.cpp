// The Nastran bulk-data reader: any input reads or is refused with its file named, and what
// reads is written and read back.
#include "zo3dgl/CNastranRoot.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("input.bdf"), 2, 1.0f, size % 2);
    try {
        root->ReadBuffer(bytes, QStringLiteral("input.bdf"));
    } catch (const CZoFileException& e) {
        if (!e.GetMessageA().startsWith(QLatin1String("input.bdf"))) {
            std::fprintf(stderr, "a refused file must be named: %s\n", qPrintable(e.GetMessageA()));
            std::abort();
        }
        return 0;
    }
    // What the writer makes of a model it read, the reader takes back.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CZoArray pids;
    if (!root->Export(out, pids, 0, 0, 0) || !CNastranRoot::PutPID(out, root->GetPropertyMap())
        || !CNastranRoot::PutMat(out, root->GetMaterialMap())) {
        // Ids beyond the 8-column fields cannot be written: the export says so.
        return 0;
    }
    csRef<CNastranRoot> again = new CNastranRoot(QStringLiteral("again.bdf"), 2, 1.0f, 1);
    try {
        again->ReadBuffer(out.data(), QStringLiteral("again.bdf"));
    } catch (const CZoFileException& e) {
        std::fprintf(stderr, "the writer's output was refused: %s\n", qPrintable(e.GetMessageA()));
        std::abort();
    }
    return 0;
}
