// What the exchange tests share: a user interaction that keeps the messages it shows, a document
// of one model project, and a document of model projects kept in a list, which the model import
// fills.
#pragma once

#include "exchange/IModelImportTarget.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <memory>
#include <vector>

/// Keeps every message; a question (anything more than an OK button) gets `answer`.
class CRecordingUserInteraction : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        messages << text;
        return (flags & 0xF) == kOk ? kIdOk : answer;
    }
    QStringList messages;
    int answer = kIdOk;
};

/// The open document while it lives, holding the one model project the test sets.
class COneProjectContext : public IRevoProjectContext {
public:
    COneProjectContext() : m_scope(this) {}
    CHSEAProject* GetModelProject(int index) const override { return index == 0 ? project : nullptr; }
    int IndexOfModelProject(const CHSEAProject* p) const override { return p && p == project ? 0 : -1; }
    CHSEAOptions* GetActiveOptions() const override { return const_cast<CHSEAOptions*>(&options); }
    bool IsInputSubsystem(const QString&) const override { return false; }
    QString GetDocumentPath() const override { return QString(); }
    IRevoUserInteraction& UserInteraction() const override { return const_cast<CRecordingUserInteraction&>(ui); }

    CHSEAProject* project = nullptr;
    CHSEAOptions options;
    CRecordingUserInteraction ui;

private:
    CRevoContextScope m_scope;
};

/// The open document while it lives, its model projects kept in a list.
class CProjectListContext : public IRevoProjectContext {
public:
    CProjectListContext() : m_scope(this) {}
    CHSEAProject* GetModelProject(int index) const override
    {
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
    bool IsInputSubsystem(const QString&) const override { return false; }
    QString GetDocumentPath() const override { return QString(); }
    IRevoUserInteraction& UserInteraction() const override { return const_cast<CRecordingUserInteraction&>(ui); }

    std::vector<std::unique_ptr<CHSEAProject>> projects;
    CHSEAOptions options;
    CRecordingUserInteraction ui;

private:
    CRevoContextScope m_scope;
};

/// The list document as the model import's target, with what the import told it. Hybrid model
/// texts are recorded, not read.
class CListImportTarget : public CProjectListContext, public IModelImportTarget {
public:
    struct HybridText {
        int project;
        QByteArray bytes;
    };

    int GetModelProjectCount() const override { return int(projects.size()); }
    CHSEAProject* GetModelProject(int index) const override { return CProjectListContext::GetModelProject(index); }
    CHSEAOptions* GetOptions() const override { return GetActiveOptions(); }
    void Begin() override { ++begun; }
    CHSEAProject* CreateBaseModelProject(const QString& path, int o1, int o2, int o3) override
    {
        if (!projects.empty())
            return nullptr;
        projects.push_back(std::make_unique<CHSEAProject>(QStringLiteral("Base Model")));
        if (!projects.back()->ImportASEAData(path, nullptr, false, o1, o2, o3)) {
            projects.clear();
            return nullptr;
        }
        return projects.back().get();
    }
    CHSEAProject* AddModelProject(const QString& path, bool copyTrims) override
    {
        CASEAModelData* base = projects.empty() ? nullptr : projects[0]->GetASEAData();
        auto p = std::make_unique<CHSEAProject>(QStringLiteral("Model #%1").arg(projects.size()));
        if (!base || !p->ImportASEAData(path, base, copyTrims))
            return nullptr;
        projects.push_back(std::move(p));
        return projects.back().get();
    }
    void DiscardModelProject(CHSEAProject* project) override
    {
        for (auto it = projects.begin(); it != projects.end(); ++it)
            if (it->get() == project) {
                projects.erase(it);
                ++discarded;
                return;
            }
    }
    bool ImportModelDataFile(CHSEAProject* project, const QString& path) override
    {
        QFile f(path);
        hybridTexts.push_back({IndexOfModelProject(project), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
        return acceptHybrid;
    }
    void EditCavityVolumes() override { ++cavityDialogs; }
    void Commit(CHSEAProject* project) override { committed.push_back(project); }

    std::vector<CHSEAProject*> committed;
    std::vector<HybridText> hybridTexts;
    bool acceptHybrid = true; ///< the answer to a hybrid model text
    int begun = 0;
    int discarded = 0;
    int cavityDialogs = 0;
};
