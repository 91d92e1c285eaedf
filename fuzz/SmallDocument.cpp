/*
 * Builds a document in memory by importing a model file into a newly appended project, then
 * constructs further model data over that project's database; one such document is kept for the
 * life of the process.
 */
#include "SmallDocument.h"

#include "FuzzSupport.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CZoData.h"
#include "gfx/COctaveManager.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CLockPassword.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace SmallDocument {

std::unique_ptr<CRevoDoc> Make(const QString& examples, QString* error)
{
    CLockPassword::SetNewRecordIterations(1);
    auto doc = std::make_unique<CRevoDoc>();
    CHSEAProject* project =
        doc->GetProject().AppendModelProject(std::make_unique<CHSEAProject>(QStringLiteral("Base Model")));
    CZoData bands(QStringLiteral("Bands"), nullptr, -1, COctaveManager::kOctave, 250.0, 1000.0);
    const QString model = QDir(examples).filePath(QStringLiteral("sample-car.ntf"));
    if (!project->ImportASEAData(model, &bands, false, 1, 0, 0)) {
        *error = QStringLiteral("the model file %1 cannot be imported").arg(model);
        // Returning here destroys the document together with the project appended to it, so no
        // half-filled document gets out.
        return nullptr;
    }
    new CHSEAModelData(project->GetASEADataBase(), project);
    return doc;
}

CRevoDoc& Shared()
{
    // The initializer runs on the first call only, so changes a caller makes stay visible to later
    // callers. The name "x" merely yields a path whose folder part is taken.
    static CRevoDoc* doc = [] {
        QString error;
        std::unique_ptr<CRevoDoc> made = Make(QFileInfo(FuzzSupport::Example(QStringLiteral("x"))).path(), &error);
        if (!made) {
            std::fprintf(stderr, "fuzz: %s\n", qPrintable(error));
            std::exit(2);
        }
        // Releasing ownership means no destructor runs at exit, when other statics may already be
        // gone.
        return made.release();
    }();
    return *doc;
}

} // namespace SmallDocument
