// The wrapper of the SEA modelling sibling ("Corvel.Application"). Besides the project it holds
// the project's model project (its "Project" object), taken on connect and on open and let go
// with the project. Through the model project the design program reads the target subsystems
// and moves analytical and hybrid model data and user-defined CLFs in and out of the sibling.
//
// The members that fill a proxy take it as a plain CZoCOMObject (the element and data-set
// proxies live with the design program); a null proxy gives false and sends nothing.
#pragma once

#include "framework/CZoCOMWrapper.h"

#include <QString>
#include <QStringList>

class CZoCOMObject;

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
    /// The project's "Project" object asked anew (a driver of the caller's own); code 2
    /// "ZO_COM:Project not available" without a project.
    CDispatch GetModelProjectDispatch() const;

    /// Fills `proxy` with the project's "Project" element; false when none came back. Code 2
    /// "ZO_COM:Project not available" without a project.
    bool GetProject(CZoCOMObject* proxy) const;
    /// The application's version text; code 1 without an application.
    QString GetVersion() const;

    // Members of the model project. Without a project they give the empty result named; with
    // a project but no model project they throw code 2 "HSEA_COM:Model Project not available".
    /// Empty text without a project.
    QString GetMainTargetSubsystem() const;
    /// Replaces `list` by the target subsystems and gives their count (0, and nothing sent,
    /// without a project). Code 2 "HSEASys_COM:GetTargetSubsystemList" when the sibling gives
    /// no list.
    long GetTargetSubsystemList(QStringList* list) const;
    /// Fills `proxy` with the first element of the analytical model data; false without a
    /// project, without the data or when it is empty (the proxy then keeps what it held).
    bool GetASEAModelData(CZoCOMObject* proxy) const;
    /// Exports the object of `proxy` to `path`; true only when the sibling answers the boolean
    /// true. An empty proxy throws code 2 "ZO_COM:Null Dispatch".
    bool ExportData(const QString& path, const CZoCOMObject& proxy, bool flag) const;
    /// Imports `path`; true with the imported object in `proxy` when the sibling answers one.
    bool ImportData(const QString& path, CZoCOMObject* proxy, bool flag) const;
    /// Fills `proxy` with the data set called `name` (number and flag as the sibling takes them).
    bool FindOneName(const QString& name, long number, bool flag, CZoCOMObject* proxy) const;

    // Members of the project; code 2 "ZO_COM:Project not available" without one.
    /// Creates a user-defined data set of `kind` called `name` and fills `proxy` with it.
    bool AddUserDefineData(const QString& name, short kind, CZoCOMObject* proxy) const;
    bool ReplaceASEAModel(const QString& path, bool flag1, bool flag2) const;

protected:
    /// False without a project; with one, the model project (code 2 when it is missing).
    bool ModelProjectOfProject(CDispatch* modelProject) const;
    /// Attaches `object` to `proxy` when one came back.
    static bool Fill(CZoCOMObject* proxy, CDispatch object);

    CDispatch m_modelProject;
};
