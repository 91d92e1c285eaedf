// The wrapper of the "Bex2.Application" sibling.
#pragma once

#include "framework/CZoCOMWrapper.h"

class CBexWrapper : public CZoCOMWrapper {
public:
    static const QString kClassName;

    /// Creates the application; its current project, when it has one, becomes the project.
    bool Connect() override;
    void SetVisible(bool show) override;
    bool IsVisible() override;
    /// True when the application opened the file and reports a project.
    bool OpenProjectFile(const QString& path) override;
    /// The project's "Save"; false without a project.
    bool Save() override;
    /// A new driver on the application's "ProjectFile"; null without an application.
    CDispatch GetProjectFile() override;
    /// The project's "FilePathName"; code 2 without a project.
    QString GetProjectPath() override;
    void Quit() override;

    /// Three dot-separated numbers and a build number in parentheses.
    QString GetVersion();
    long GetProcessID();
};
