// What the tests of the modification dialogs share: a document of model projects made from the
// sample car's model file and text, with an input-subsystem table, recorded messages and the
// project window's notifications.
#pragma once

#include "SeaTestPaths.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CMElement.h"
#include "element/CZoSubsystemTable.h"
#include "settings/CSettingsStore.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace modify_test {

/// Records messages and progress; answers questions with `answer`.
class RecordingUI : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned) override
    {
        messages << text;
        return onMessage ? onMessage(text) : answer;
    }
    void SetStatusText(const QString& text) override
    {
        statusTexts << text;
        if (onStatus)
            onStatus();
    }
    void BeginProgress() override { ++begun; }
    void EndProgress() override { ++ended; }
    void StepProgress() override { ++steps; }

    QStringList messages;
    QStringList statusTexts;
    std::function<void()> onStatus;
    /// Shows the message instead of answering at once (window tests).
    std::function<int(const QString&)> onMessage;
    int answer = kIdOk;
    int begun = 0;
    int ended = 0;
    int steps = 0;
};

/// The open document: model projects (owned), options, input subsystems and what the project
/// window was told.
class TestDocument : public IRevoProjectContext {
public:
    TestDocument() : m_scope(this)
    {
        CSettingsStore::SetRootPath(m_settings.path());
    }
    ~TestDocument() override { CSettingsStore::SetRootPath(QString()); }

    CHSEAProject* GetModelProject(int index) const override
    {
        if (index == -1)
            index = selected;
        return index >= 0 && index < int(projects.size()) ? projects[size_t(index)].get() : nullptr;
    }
    int IndexOfModelProject(const CHSEAProject* project) const override
    {
        for (size_t i = 0; i < projects.size(); ++i)
            if (projects[i].get() == project)
                return int(i);
        return -1;
    }
    CHSEAOptions* GetActiveOptions() const override { return const_cast<CHSEAOptions*>(&options); }
    bool IsInputSubsystem(const QString& name) const override { return inputs.GetIndex(name) >= 0; }
    CZoSubsystemTable GetInputSubsystemTable() const override { return inputs; }
    QString GetDocumentPath() const override { return QString(); }
    IRevoUserInteraction& UserInteraction() const override { return const_cast<RecordingUI&>(ui); }
    void NotifyElementAdded(int index, CMElement* element) override { added.push_back({index, element}); }
    void NotifyElementRemoving(int index, CMElement* element) override { removed.push_back({index, element}); }
    void SetDocumentModified() override { ++modifiedMarks; }

    /// A model project read from the sample car's model file and text; null on failure.
    CHSEAProject* AddSampleModel(const QString& name)
    {
        auto project = std::make_unique<CHSEAProject>(name);
        const QString file = SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf");
        CASEAModelData* data = project->ImportASEAData(file, nullptr, false, 1, 0, 1);
        if (!data || !data->Recalculate(true))
            return nullptr;
        projects.push_back(std::move(project));
        return projects.back().get();
    }

    struct Note {
        int index;
        CMElement* element;
    };
    std::vector<std::unique_ptr<CHSEAProject>> projects;
    CHSEAOptions options;
    CZoSubsystemTable inputs;
    RecordingUI ui;
    std::vector<Note> added;
    std::vector<Note> removed;
    int modifiedMarks = 0;
    int selected = 0;

private:
    QTemporaryDir m_settings;
    CRevoContextScope m_scope;
};

} // namespace modify_test
