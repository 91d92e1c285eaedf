// A model-program server inside the test process: the application object exported as a client
// would reach it, the sample document open, a one-watt input "P1" at the engine bay and the base
// model project's path. Calls go straight to the server, so the leak checker sees all of it.
#pragma once

#include "RevoTestDocument.h"

#include "automation/AppProxy.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoServer.h"
#include "model/CHSEAProject.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RevoInProcessFixture : public ::testing::Test {
protected:
    static inline const QString kClient = QStringLiteral("c1");

    void SetUp() override
    {
        RevoTestDocument::EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_appPath = m_server.Export(&m_proxy, QString());
        const QString path = m_dir.filePath(QStringLiteral("car.revo"));
        const QString error = RevoTestDocument::Write(path);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        ASSERT_TRUE(Call(m_appPath, "OpenProjectFile", DISPATCH_METHOD, {path}).toBool());
        m_docPath = m_server.Export(GetDocumentAuto(m_app), kClient);
        ASSERT_FALSE(Path(Call(m_docPath, "Add1WInputPowerData", DISPATCH_METHOD,
                               {QStringLiteral("P1"), QStringLiteral("Engine bay")}))
                         .isEmpty());
        m_model = Path(Call(m_docPath, "ModelProject", DISPATCH_PROPERTYGET, {0}));
        ASSERT_FALSE(m_model.isEmpty());
    }

    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(path, kClient, QString::fromLatin1(member), flags, args);
    }
    static QString Path(const QVariant& v) { return v.value<CAutoObjectRef>().path; }
    CHSEAProject* Base() { return GetDocumentAuto(m_app)->GetDocument()->GetProject().GetModelProject(0); }

    QTemporaryDir m_dir;
    CRevoApp m_app;
    AppProxy m_proxy{&m_app};
    CAutoServer m_server;
    QString m_appPath;
    QString m_docPath;
    QString m_model;
};
