// The wrapper of the SEA modelling sibling ("Corvel.Application"). Besides the project it holds
// the project's model project (its "Project" object), taken on connect and on open and let go
// with the project.
#pragma once

#include "framework/CZoCOMWrapper.h"

class CHSEASysWrapper : public CZoCOMWrapper {
public:
    static const QString kClassName;

    ~CHSEASysWrapper() override;
    /// Creates the application; its current project and that project's model project are taken
    /// when present.
    bool Connect() override;
    /// The application's "Visible" (a method of this sibling).
    void SetVisible(bool show) override;
    bool IsVisible() override;
    /// The project is what "OpenProjectFile" returns; true when its model project came back.
    bool OpenProjectFile(const QString& path) override;
    bool Save() override;
    CDispatch GetProjectFile() override;
    /// The project's "Path"; code 2 without a project.
    QString GetProjectPath() override;
    void Quit() override;
    /// Sends "Close" to a held project, then lets the model project and the project go.
    void CloseProject() override;
    void ReleaseAll() override;

    /// A new driver on the model project; code 2 "HSEA_COM:Model Project not available" without one.
    CDispatch GetModelProject() const;
    /// The wrapper's own model-project driver; the same code 2 without one.
    const CDispatch& RequireModelProject() const;
    bool HasModelProject() const { return m_modelProject.GetIDispatch() != nullptr; }

protected:
    CDispatch m_modelProject;
};
