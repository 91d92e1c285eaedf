// sea_fuzz_design_seed <seed folder>: the design project fuzz target's first inputs, written by
// the design program's own writer: a project as a new one starts, and the tests' small project
// with models, SYSTEMs and ETLs, so that mutations reach the stored values too.
#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/tests/HarloDocTestFixtures.h"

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
    const std::unique_ptr<CHarloProject> populated = MakePopulatedProject();
    for (const auto& [name, written] : {std::pair{"new.hlo", &project}, {"populated.hlo", populated.get()}}) {
        const QString path = seeds.filePath(QStringLiteral("design_project/") + QLatin1String(name));
        const QString error = CHarloDoc::WriteProjectFile(path, *written);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "sea_fuzz_design_seed: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
