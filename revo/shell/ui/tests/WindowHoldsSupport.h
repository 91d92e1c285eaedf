// What the model program's one-table window tests share (docs/window-holds.md): the sample open
// in the program a user started, a solved result on a model that can be removed, listed in the
// project window, the automation server behind the program's call gate, and each destroying path
// of the table applied as a user or a script applies it.
#pragma once

#include "ResultViewsSupport.h"
#include "RevoScriptCalls.h"

#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"

#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"

#include "automation/CAutoVariant.h"
#include "automation/COleException.h"

#include "model/IRevoUserInteraction.h"

#include "element/CZoFunc.h"
#include "element/ElementTypes.h"

#include "SeaWindowHolds.h"

#include <QAction>
#include <QCoreApplication>

#include <functional>
#include <memory>

namespace window_holds_test {

/// What a script's change is answered while a modal dialog of the windows waits.
inline const QString kWaitingForDialog = revo_win_test::kWaitingForDialogAnswer;
/// The model the result is solved on: removable, unlike the base model.
inline const QString kModel = QStringLiteral("Modified 1");

/// The paths a script can take (the others need the menus, which a modal dialog blocks).
inline bool IsScripted(const QString& path)
{
    return path == QLatin1String("Remove") || path == QLatin1String("Remove Model") || path == QLatin1String("Reopen")
           || path == QLatin1String("Close") || path == QLatin1String("Recalc");
}

class WindowHoldsFixture : public revo_win_test::ScriptedResultFixture {
public: // the table's cases use these
    void SetUp() override
    {
        ScriptedResultFixture::SetUp();
        // The user who asked for a path answers its question Yes; a copy closed is not saved.
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
            m_env.messages << text;
            switch (flags & 0xF) {
            case IRevoUserInteraction::kYesNo: return IRevoUserInteraction::kIdYes;
            case IRevoUserInteraction::kYesNoCancel: return IRevoUserInteraction::kIdNo;
            default: return IRevoUserInteraction::kIdOk;
            }
        });
    }
    void TearDown() override { Settle(); }

    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    /// A fresh copy of the sample with a result on kModel, listed in its project window tab.
    void Fresh()
    {
        if (m_app.GetDocument()) {
            ASSERT_NE(m_app.ReopenDocumentFile(m_env.CopySample()), nullptr);
        } else {
            ASSERT_NE(m_app.OpenDocumentFile(m_env.CopySample()), nullptr);
        }
        Settle();
        m_index = -1;
        for (int i = 0; i < m_app.GetModelProjectCount(); ++i)
            if (m_app.GetModelProject(i)->GetName() == kModel)
                m_index = i;
        ASSERT_GT(m_index, 0);
        m_base = m_app.GetModelProject(m_index);
        m_result = MakeHoodResult(m_base->GetASEAData(), QStringLiteral("Inputs"), QStringLiteral("Hood 1 mW"), 1e-3);
        ASSERT_NE(m_result, nullptr);
        m_app.GetDocument()->NotifyElementAdded(m_index, m_result);
        m_frame->GetProjectWindow()->SetActiveTab(m_index);
        Settle();
    }

    QString ModelPath() { return Call(DocPath(), "ModelProject", DISPATCH_PROPERTYGET, {m_index}).value<CAutoObjectRef>().path; }
    QString ResultPath()
    {
        return Call(ModelPath(), "Child", DISPATCH_PROPERTYGET, {m_base->IndexOfChild(m_result)}).value<CAutoObjectRef>().path;
    }
    void Press(int command)
    {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
        Settle();
    }

    /// Applies one destroying path of the table to the result (or its model, or the document).
    void Apply(const QString& path)
    {
        if (path == QLatin1String("Delete")) {
            m_frame->GetProjectWindow()->SetActiveTab(m_index);
            CMTreeCtrl* tree = m_frame->GetProjectWindow()->GetTree(m_index);
            ASSERT_NE(tree, nullptr);
            ASSERT_TRUE(tree->SelectElement(m_result));
            Press(RevoCmd::EditDelete);
        } else if (path == QLatin1String("Remove Model")) {
            m_frame->GetProjectWindow()->SetActiveTab(m_index);
            Press(RevoCmd::RemoveModel);
        } else if (path == QLatin1String("Close")) {
            Press(RevoCmd::FileClose);
            ASSERT_EQ(m_app.GetDocument(), nullptr);
        } else {
            ASSERT_EQ(Script(path), QStringLiteral("answered"));
        }
        if (path != QLatin1String("Recalc")) // a recalculation keeps the result
            m_result = nullptr;
        Settle();
    }

    /// The same path by a script: what the client reads.
    QString Script(const QString& path)
    {
        return Outcome([&] {
            if (path == QLatin1String("Remove"))
                Call(ModelPath(), "Remove", DISPATCH_METHOD, {m_base->IndexOfChild(m_result), true});
            else if (path == QLatin1String("Remove Model"))
                Call(DocPath(), "RemoveModelProject", DISPATCH_METHOD, {m_index});
            else if (path == QLatin1String("Reopen"))
                Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {m_env.CopySample()});
            else if (path == QLatin1String("Close"))
                Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD);
            else if (path == QLatin1String("Recalc")) {
                // Its input raised tenfold first: the recalculated result reads otherwise.
                for (CMElement* child : m_result->GetChildren())
                    if (auto* input = dynamic_cast<CZoFunc*>(child); input && child->GetID() == ElementType::InputPowerFunc)
                        for (int b = 0; b < input->GetDataCount(); ++b)
                            input->DataValue(b) *= 10.0;
                Call(ResultPath(), "Update", DISPATCH_METHOD, {QVariant()});
            }
            else
                ADD_FAILURE() << "no script takes the path " << path.toStdString();
        });
    }

    int m_index = -1;
};

} // namespace window_holds_test
