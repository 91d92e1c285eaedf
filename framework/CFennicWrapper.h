// The wrapper of the "Fennic.Application" sibling, with the members of its project that the
// project manager reads (model and input indexes travel as 32-bit integers).
#pragma once

#include "framework/CZoCOMWrapper.h"

class CFennicWrapper : public CZoCOMWrapper {
public:
    static const QString kClassName;

    bool Connect() override;
    void SetVisible(bool show) override;
    bool IsVisible() override;
    /// On success the project is the application's "ProjectFile" object.
    bool OpenProjectFile(const QString& path) override;
    /// The application's "Save"; code 1 without an application.
    bool Save() override;
    /// The held project driver (no new reference).
    CDispatch GetProjectFile() override;
    /// The application's "ProjectFilePath"; code 1 without an application.
    QString GetProjectPath() override;
    void Quit() override;

    QString GetVersion();
    long GetProcessID();
    /// Window handles mean nothing here; the value still travels as an unsigned 32-bit number.
    void SetClientHWnd(unsigned long handle);

    // Project members; code 2 without a project.
    QString GetTargetCavityName();
    /// The model program's project file of model `model`.
    QString GetRevoProjectFilePath(long model);
    long GetRevoModelIndex(long model);
    QString GetRevoModelName(long model);
    long GetWorkingProcessId();
    /// Without argument for a negative index.
    bool ExportProcessModel(long index);
    long GetInputPowerCount(long model);
    QString GetInputPowerFilePath(long model, long input);
    QString GetInputPowerDataName(long model, long input);
};
