// A document host that answers like a user from a queue and records what the document showed,
// and helpers that make small model projects and documents for the document tests.
#pragma once

#include "SeaTestPaths.h"

#include "shell/CModuleInfo.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/IRevoDocHost.h"

#include "framework/CVerRes.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "settings/CSettingsStore.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

namespace revo_doc_test {

class RecordingUserInteraction : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        messages << text;
        NoteMessage(text); // as the program does: a failed automation call reports it
        if (answers.empty())
            return (flags & 0xF) == kOk ? kIdOk : kIdCancel;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList messages;
    std::deque<int> answers;
};

class TestHost : public IRevoDocHost {
public:
    IRevoUserInteraction& UserInteraction() override { return ui; }
    bool IsInteractive() const override { return interactive; }
    int GetSelectedModelIndex() const override { return selected; }
    void AddProjectTab(const QString& name, CHSEAProject*) override { tabs << name; }
    void RemoveProjectTab(int index) override
    {
        if (index >= 0 && index < tabs.size())
            tabs.removeAt(index);
    }
    void RenameProjectTab(int index, const QString& name) override
    {
        if (index >= 0 && index < tabs.size())
            tabs[index] = name;
    }
    void RemoveAllProjectTabs() override { tabs.clear(); }
    void ElementRemoving(int, CMElement* e) override { removed.push_back(e); }
    QString AskSaveFile(const CRevoFileDialogRequest& request) override
    {
        lastSaveRequest = request;
        return savePath;
    }
    bool RunOpenCheckDialog(ERevoOpenCheckDialog d) override
    {
        openChecks.push_back(int(d));
        return false;
    }
    bool EditMergeOrder(CHSEAProject*, CMElement*) override
    {
        ++mergeDialogs;
        return false;
    }

    RecordingUserInteraction ui;
    bool interactive = false;
    int selected = -1;
    QStringList tabs;
    std::vector<CMElement*> removed;
    QString savePath;
    CRevoFileDialogRequest lastSaveRequest;
    std::vector<int> openChecks;
    int mergeDialogs = 0;
};

/// A temporary folder that also holds the settings the model data reads, and the running
/// program's version block.
class DocTestEnvironment {
public:
    explicit DocTestEnvironment(int build = 15)
    {
        CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("settings")));
        SetProgramBuild(build);
    }
    ~DocTestEnvironment()
    {
        CVerRes::UnregisterModule(CModuleInfo::RunningProgramPath());
        CSettingsStore::SetRootPath(QString());
    }
    /// The running program becomes version 2.10.3 with this build.
    static void SetProgramBuild(int build)
    {
        CVerRes::RegisterModule(CModuleInfo::RunningProgramPath(),
                                ProgramVersionBlock::Make(2, 10, 3, build, QStringLiteral("Revo"), QStringLiteral("(c)")));
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

/// A model project with analytical data over octave bands 125 to 4000 Hz.
inline std::unique_ptr<CHSEAProject> MakeModelProject(const QString& name)
{
    auto p = std::make_unique<CHSEAProject>(name);
    auto* data = new CASEAModelData(p.get());
    data->SetFreqInfo(1, 125.0, 4000.0);
    return p;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QString SourceDir() { return SeaSourceDir(); }

} // namespace revo_doc_test
