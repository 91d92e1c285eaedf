/*
 * Makes the model document the automation tests open. Write creates a new document in a CRevoApp,
 * imports the sample model as its base project and saves it, returning a text for the step that
 * failed.
 */
#include "RevoTestDocument.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include <QCoreApplication>
#include <QFile>

QString RevoTestDocument::SampleModelPath()
{
    // The environment variable overrides the folder compiled in, and the .ntf file is taken before
    // the .xml one when both exist.
    const QString root = qEnvironmentVariable("SEA_SOURCE_DIR", QStringLiteral(SEA_SOURCE_DIR_DEFAULT));
    for (const char* name : {"/examples/sample-car.ntf", "/examples/sample-car.xml"}) {
        const QString path = root + QLatin1String(name);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

QString RevoTestDocument::Write(const QString& path)
{
    CRevoApp app;
    CRevoDoc* doc = app.OpenDocumentFile(QString());
    if (!doc)
        return QStringLiteral("no new document");
    const QString model = SampleModelPath();
    if (model.isEmpty())
        return QStringLiteral("no sample model");
    if (!doc->GetProject().CreateBaseModelProject(model, 1, 0, 1))
        return QStringLiteral("the sample model was not imported");
    if (!doc->OnSaveDocument(path))
        return doc->GetLastError().isEmpty() ? QStringLiteral("not saved") : doc->GetLastError();
    return QString();
}

void RevoTestDocument::EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char arg0[] = "revo_automation_tests";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
}
