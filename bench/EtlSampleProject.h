/*
 * Sets up everything in the constructor: settings, session bus check, file copies, then the
 * project read. The first step to fail ends the setup with project still null, so callers test
 * project before use and find the bus or copy failure in error. Only after a successful read does
 * the object register itself as both document context and user interaction.
 */
#pragma once
// The shipped sample design project, copied into a private folder and opened as the current
// document, for the benchmarks that calculate its ETLs on real model programs.

#include "automation/CDispatch.h"
#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

struct EtlSampleProject : IHarloDocumentContext, IHarloUserInteraction {
    // Declared before project, so it is destroyed after it: the folder still exists while the
    // project is torn down.
    QTemporaryDir dir;
    QTemporaryDir settings;
    std::unique_ptr<CHarloProject> project;
    QString error;

    EtlSampleProject()
    {
        // Must come before the write below, so that the program path lands in the temporary
        // settings folder.
        CSettingsStore::SetRootPath(settings.path());
        CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM));
        CDispatch::SetStartTimeout(120000);
        if (!QDBusConnection::sessionBus().isConnected()) {
            error = QStringLiteral("no session bus");
            return;
        }
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"}) {
            const QString from = QStringLiteral(SEA_SOURCE_DIR "/examples/") + QLatin1String(name);
            if (!QFile::copy(from, dir.filePath(QLatin1String(name)))) {
                error = QStringLiteral("cannot copy ") + from;
                return;
            }
        }
        project = CHarloDoc::ReadProjectFile(dir.filePath(QStringLiteral("sample-car.hlo")), &error);
        if (project) {
            SetCurrentHarloDocument(this);
            SetHarloUserInteraction(this);
        }
    }
    CHarloProject* GetProject() const override { return project.get(); }
    QString GetPathName() const override { return dir.filePath(QStringLiteral("sample-car.hlo")); }
    void ShowMessage(const QString&) override {}
    // Answers at once, so a question cannot stall an unattended run.
    Answer AskYesNo(const QString&) override { return Answer::No; }
};
