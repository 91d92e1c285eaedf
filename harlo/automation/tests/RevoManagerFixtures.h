// What the calculation-manager tests share: a design project whose file lies in a private folder
// (the shared functions find the project folder through the current document), messages
// collected instead of shown, and small lookups into the model's results.
#pragma once

#include "core/CCasePcData.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "framework/CZoMessageSink.h"

#include "SeaRevoServer.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

class ManagerTestDocument : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    explicit ManagerTestDocument(const QString& folder)
        : m_path(QDir(folder).filePath(QStringLiteral("design.hlo")))
    {
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
        m_previousSink = CZoMessageSink::SetHandler([this](const QString& text) { shown << text; });
    }
    ~ManagerTestDocument() override
    {
        CZoMessageSink::SetHandler(m_previousSink);
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_path; }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    /// A model linked to `revoFile` with the given input-power files, target and bands.
    CHarloModelData* AddModel(const QString& name, const QString& revoFile, const QStringList& inputFiles,
                              const QStringList& cavities, int target, int domain, double first,
                              double last)
    {
        CHarloModelData* model = project.GetOrAddModel(name);
        for (const QString& name : cavities) {
            auto* s = new TAG_SUBSYSTEM;
            s->strName = name;
            model->GetSubsystemList(2).Add(s);
        }
        model->EnsureSystemGroups();
        model->SetTargetCavity(target);
        model->CreateOctaveManager(domain, first, last);
        CRevoProject* link = model->GetLink();
        link->SetProjectFile(revoFile);
        CZoStringList files;
        for (const QString& f : inputFiles)
            files.Add(f);
        link->SetInputPowerFiles(files);
        return model;
    }

    CHarloProject project{true};
    QStringList shown;

private:
    QString m_path;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
    CZoMessageSink::Handler m_previousSink;
};

/// The model's case of input i and kind (0 output, 1 input contribution, 2 TP, 3 AP).
inline const CCasePcData* CaseOf(const CHarloModelData& model, int input, int kind)
{
    return dynamic_cast<const CCasePcData*>(model.GetCaseData(input, kind));
}

using SeaRevoServer::ProcessGone;
