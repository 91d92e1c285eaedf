// What the window tests of the design program share: the application with its main frame (under
// Qt's offscreen platform), a settings root of their own, answers to the message boxes, and a
// populated project written to a file.
#pragma once

#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include "shell/CHarloDocument.h"

#include "core/CHarloDoc.h"
#include "core/tests/ElementTestFixtures.h"
#include "core/tests/HarloDocTestFixtures.h"
#include "framework/CZoDocument.h"
#include "settings/CSettingsStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class HarloWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_app = std::make_unique<CHarloWinApp>();
        ASSERT_TRUE(m_app->CreateMainFrame());
        // Questions and messages go to the recording interface, not to message boxes.
        m_ui = std::make_unique<RecordingUi>();
        CZoDocument::SetSaveQuestion([this](CZoDocument&) { return saveAnswer; });
    }
    void TearDown() override
    {
        m_app.reset();
        m_ui.reset();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }

    QString WriteProject(const CHarloProject& project, const QString& name = QStringLiteral("project.hlo"))
    {
        const QString path = Path(name);
        EXPECT_EQ(CHarloDoc::WriteProjectFile(path, project), QString());
        return path;
    }
    /// The populated project opened as the project document.
    CHarloDocument* OpenPopulated()
    {
        m_app->OpenDocumentFile(WriteProject(*MakePopulatedProject()));
        return m_app->GetProjectDocument();
    }
    CHarloProject* Project() { return m_app->GetHarloDoc() ? m_app->GetHarloDoc()->GetProject() : nullptr; }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<RecordingUi> m_ui;
    int saveAnswer = CZoDocument::kSaveNo;
};
