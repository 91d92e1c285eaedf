// sea_fuzz_design_seed <seed folder>: the design project fuzz target's first input, a project as
// a new one starts, written by the design program's own writer.
#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sea_fuzz_design_seed <seed folder>\n");
        return 2;
    }
    const QDir seeds(QString::fromLocal8Bit(argv[1]));
    seeds.mkpath(QStringLiteral("design_project"));
    const CHarloProject project(true);
    const QString error = CHarloDoc::WriteProjectFile(seeds.filePath(QStringLiteral("design_project/new.hlo")), project);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "sea_fuzz_design_seed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
