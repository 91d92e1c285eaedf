// A script's CloseProjectFile as the automation server passes it to the program: through the
// call gate, which answers it busy while a modal dialog runs.
#pragma once

#include "ui/CHarloCallGate.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloApp.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

/// "ran", or the error's code and text ("1 The design program is waiting for a dialog to close.").
inline QString ScriptCloseProjectFile(CHarloApp& app)
{
    CAutoMember member;
    member.name = QStringLiteral("CloseProjectFile");
    member.reads = false;
    try {
        CHarloCallGate::Run(member, false, [&app] {
            CAppProxy(&app).CloseProjectFile();
            return QVariant();
        });
        return QStringLiteral("ran");
    } catch (const COleDispatchException& e) {
        return QStringLiteral("%1 %2").arg(e.m_wCode).arg(QString::fromUtf8(e.what()));
    }
}

inline const QString kHarloBusyInDialog = QStringLiteral("1 The design program is waiting for a dialog to close.");

/// A script's CloseProjectFile while a dialog runs: answered busy, and the project stays open.
inline void ExpectCloseAnsweredBusy(CHarloApp& app)
{
    EXPECT_EQ(ScriptCloseProjectFile(app), kHarloBusyInDialog);
    EXPECT_NE(app.GetHarloDoc(), nullptr) << "the project went under the dialog";
}
