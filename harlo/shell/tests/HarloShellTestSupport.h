// What the tests of the design program's application share: a settings root of their own, a
// recording user interface, and a populated project written to a file and opened as the
// application's project document.
#pragma once

#include "shell/CHarloApp.h"
#include "shell/CHarloDocument.h"

#include "core/CHarloDoc.h"
#include "core/tests/ElementTestFixtures.h"
#include "core/tests/HarloDocTestFixtures.h"
#include "settings/CSettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class HarloShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
    }
    void TearDown() override { CSettingsStore::SetRootPath(QString()); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    /// Writes `project` as `name` in the test folder; the path written.
    QString WriteProject(const CHarloProject& project, const QString& name = QStringLiteral("project.hlo"))
    {
        const QString path = Path(name);
        EXPECT_EQ(CHarloDoc::WriteProjectFile(path, project), QString());
        return path;
    }

    /// The populated project opened as `app`'s project document.
    CHarloDocument* OpenPopulated(CHarloApp& app)
    {
        app.RegisterTemplates();
        const QString path = WriteProject(*MakePopulatedProject());
        app.OpenDocumentFile(path);
        return app.GetProjectDocument();
    }

    QTemporaryDir m_dir;
    RecordingUi m_ui;
};
