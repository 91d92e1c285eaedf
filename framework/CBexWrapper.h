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

    /// "ExportModelNtf" on the project: writes the project's model as a model file to `path`
    /// (option 1: the whole model). The method's own answer; false when the server does not know
    /// the member. Raises code 2 "ZO_COM:Project not available" without a project; a server
    /// failure arrives as its dispatch exception.
    bool ExportModelNtf(const QString& path, long option);

    /// Three dot-separated numbers and a build number in parentheses.
    QString GetVersion();
    long GetProcessID();
};
