// What the window tests of the model program share to act as a script on the program a user
// started: the automation server behind the program's call gate, a call by path and member, and
// what the client reads back; and the sample with a result served so to a script.
#pragma once

#include "ResultViewsSupport.h"

#include "ui/CRevoWinApp.h"

#include "automation/AppProxy.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "automation/CRevoCallGate.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace revo_win_test {

/// The answer to a call that would change the document while a long operation runs.
inline const QString kBusyAnswer = QStringLiteral("1 The model program is busy with a long operation.");
/// The answer to the same call while a modal dialog waits for the user.
inline const QString kWaitingForDialogAnswer = QStringLiteral("1 The model program is waiting for a dialog to close.");

/// What the client reads: "answered", the error's code and text, or why the object failed.
inline QString ScriptOutcome(const std::function<void()>& call)
{
    try {
        call();
        return QStringLiteral("answered");
    } catch (const COleDispatchException& e) {
        return QStringLiteral("%1 %2").arg(e.m_wCode).arg(e.m_strDescription);
    } catch (const COleException& e) {
        return e.m_strText; // an object that is gone
    }
}

/// A script's view of `app`: its calls go through the program's call gate.
class ScriptCalls {
public:
    explicit ScriptCalls(CRevoWinApp& app) : m_proxy(std::make_unique<AppProxy>(&app))
    {
        CRevoCallGate::Install(m_server);
        m_appPath = m_server.Export(m_proxy.get(), QString());
    }
    ScriptCalls(const ScriptCalls&) = delete;
    ScriptCalls& operator=(const ScriptCalls&) = delete;

    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(path, QStringLiteral("c1"), QString::fromLatin1(member), flags, args);
    }
    const QString& AppPath() const { return m_appPath; }
    QString DocPath() { return Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path; }
    QString ModelPath(int index)
    {
        return Call(DocPath(), "ModelProject", DISPATCH_PROPERTYGET, {index}).value<CAutoObjectRef>().path;
    }

private:
    CAutoServer m_server;
    std::unique_ptr<AppProxy> m_proxy;
    QString m_appPath;
};

/// The sample with a result (SampleResultFixture) served to a script through the program's call
/// gate: what the window tests that script the program share.
class ScriptedResultFixture : public result_views_test::SampleResultFixture {
public: // the tests' cases use these
    using SampleResultFixture::m_app;
    using SampleResultFixture::m_base;
    using SampleResultFixture::m_env;
    using SampleResultFixture::m_frame;
    using SampleResultFixture::m_result;
    using SampleResultFixture::MakeHoodResult;

    void SetUp() override
    {
        SampleResultFixture::SetUp();
        m_script = std::make_unique<ScriptCalls>(m_app);
        m_appPath = m_script->AppPath();
    }

    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_script->Call(path, member, flags, args);
    }
    /// What the client reads: "answered", the error's code and text, or why the object failed.
    static QString Outcome(const std::function<void()>& call) { return ScriptOutcome(call); }
    QString DocPath() { return m_script->DocPath(); }
    /// A read a client makes: the program answers it whatever runs (the document's file name,
    /// empty without a document).
    QString Read() { return Outcome([this] { Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET); }); }

    std::unique_ptr<ScriptCalls> m_script;
    QString m_appPath;
};

} // namespace revo_win_test
