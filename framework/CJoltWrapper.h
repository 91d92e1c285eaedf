// The wrapper of the "Jolt.Application" sibling; it also holds the project's input data group.
#pragma once

#include "framework/CZoCOMWrapper.h"

class CJoltWrapper : public CZoCOMWrapper {
public:
    static const QString kClassName;

    ~CJoltWrapper() override;
    bool Connect() override;
    void SetVisible(bool show) override;
    bool IsVisible() override;
    /// On success the project is the application's "Project" and the input data group that
    /// project's "InputDataGroup"; code 2 when no project came back.
    bool OpenProjectFile(const QString& path) override;
    /// The application's "Save"; code 1 without an application.
    bool Save() override;
    /// The held project driver (no new reference).
    CDispatch GetProjectFile() override;
    /// The application's "ProjectFile" as text; code 1 without an application.
    QString GetProjectPath() override;
    void Quit() override;

    /// Full path of the sibling's program file (callers take its folder).
    QString GetModuleFileName();
    const CDispatch& GetInputDataGroup() const { return m_inputDataGroup; }

protected:
    CDispatch m_inputDataGroup;
};
