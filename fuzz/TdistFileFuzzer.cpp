// Thickness-distribution files, as the thickness map reads them through a path: a file either
// reads whole, with only finite coordinates and a positive grid size, or fails with its name and
// a line it has, leaving what was read before untouched.
#include "FuzzSupport.h"

#include "presentation/CTdistFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("part.txt"));
    CTdistFile file;
    file.gridSize = 7.0f;
    QString error;
    if (!file.Read(path, error)) {
        if (file.gridSize != 7.0f || !file.points.empty() || !file.outlines.empty() || !error.startsWith(path)) {
            std::fprintf(stderr, "a failed read changed the file's data or did not name the file\n");
            std::abort();
        }
        return 0;
    }
    bool finite = std::isfinite(file.gridSize) && file.gridSize > 0.0f;
    for (const auto& outline : file.outlines)
        for (const iPOINT& p : outline)
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    for (const TDIST& t : file.points)
        finite = finite && std::isfinite(t.x) && std::isfinite(t.y);
    if (!finite) {
        std::fprintf(stderr, "a read kept a value that is not a finite number\n");
        std::abort();
    }
    return 0;
}
