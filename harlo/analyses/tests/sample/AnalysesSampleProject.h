/*
 * Gives each test its own throwaway project and stands in for both the open document and the user.
 * SetUp copies the files, reads the project and then installs the fixture through the two setters,
 * keeping the pointers they return. TearDown puts those pointers back before it destroys the
 * project. Messages raised in between collect in m_shown, which tests print when a calculation
 * fails.
 */
#pragma once
// A copy of the sample design project (examples/sample-car.hlo) opened as the current document,
// with private settings, real model-program processes and every model set to the pair
// "Calculate ETLs" calculates: the project's target cavity, every source.
#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"
#include "SeaTestPaths.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class AnalysesSampleProject : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    // A failed ASSERT returns from here at once, but gtest still runs TearDown, possibly with
    // m_project and both previous pointers still null.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_settings.path());
        CAtomicFile::SetMarkerFolder(m_settings.filePath(QStringLiteral("markers")));
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))))
                << name;
        QString error;
        m_project = CHarloDoc::ReadProjectFile(GetPathName(), &error);
        ASSERT_TRUE(m_project) << error.toStdString();
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
        for (int m = 0; m < m_project->GetModelCount(); ++m) {
            m_project->GetModel(m)->SetTargetCavity(m_project->GetTargetModel());
            m_project->GetModel(m)->SetSourceCavity(m_project->GetCurrentSource());
        }
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
        // Destroyed only after the fixture has stopped being the current document, so GetProject
        // is not reached through it meanwhile.
        m_project.reset();
        CAtomicFile::SetMarkerFolder(QString());
        CSettingsStore::SetRootPath(QString());
    }
    CHarloProject* GetProject() const override { return m_project.get(); }
    // Does not depend on m_project, so SetUp can use it to read the project.
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("sample-car.hlo")); }
    void ShowMessage(const QString& text) override
    {
        // Guards the append only; tests read m_shown without the lock, after the calculation has
        // returned.
        std::lock_guard lock(m_mutex);
        m_shown << text;
    }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    // A derived fixture may replace it mid-test, which invalidates model and SYSTEM pointers taken
    // earlier.
    std::unique_ptr<CHarloProject> m_project;
    std::mutex m_mutex;
    QStringList m_shown;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};
