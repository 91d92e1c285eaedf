// What the window tests that drive the model program by script share: the sample with a result
// (SampleResultFixture) served by an automation server behind the program's call gate, the calls
// a client makes and what it reads back, and the paths of docs/window-holds.md that destroy what
// the windows of revo/shell/ui/ hold. The table's rows of that folder are split between two test
// programs: the 3D window's row needs OpenGL (WindowHoldsTableGLTest), every other row is checked
// offscreen (WindowHoldsTableTest); each checks that it has a case for each of its rows.
#pragma once

#include "ResultViewsSupport.h"
#include "RevoScriptCalls.h"
#include "SeaWindowHolds.h"

#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"
#include "shell/RevoCommandIds.h"

#include "automation/CAutoVariant.h"
#include "automation/COleException.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace scripted_windows {

inline const QString kBusy = revo_win_test::kBusyAnswer;
inline const QString kWaitingForDialog = revo_win_test::kWaitingForDialogAnswer;
inline const QString kAnswered = QStringLiteral("answered");

/// The rows of revo/shell/ui/ whose windows draw with OpenGL: their cases run under a display.
inline const QSet<QString>& RowsDrawnWithOpenGL()
{
    static const QSet<QString> keys = {QStringLiteral("CRevo3DModelFrame")};
    return keys;
}

/// The rows of revo/shell/ui/ one test program owns: those drawn with OpenGL, or all the others.
inline std::vector<sea_window_holds::Row> ShellRows(bool drawnWithOpenGL)
{
    std::vector<sea_window_holds::Row> rows;
    for (const sea_window_holds::Row& row : sea_window_holds::RowsIn(QStringLiteral("revo"), {QStringLiteral("revo/shell/ui/")}))
        if (RowsDrawnWithOpenGL().contains(sea_window_holds::KeyOf(row)) == drawnWithOpenGL)
            rows.push_back(row);
    return rows;
}

class ScriptedSampleFixture : public revo_win_test::ScriptedResultFixture {
public: // the cases' steps use the fixture's helpers
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString ModelPath(int index) { return m_script->ModelPath(index); }
    QString BasePath() { return ModelPath(0); }

    /// A fresh copy of the sample open, with a result of the model at `model` solved and listed
    /// in the project window as a solve lists it, that model's tab active; false when it fails.
    bool OpenFreshSample(int model)
    {
        const QString copy = m_env.CopySample();
        if (!(m_app.GetDocument() ? m_app.ReopenDocumentFile(copy) : m_app.OpenDocumentFile(copy)))
            return false;
        Settle();
        m_base = m_app.GetModelProject(model);
        if (!m_base)
            return false;
        m_result = MakeHoodResult(m_base->GetASEAData(), QStringLiteral("Inputs"), QStringLiteral("Hood 1 mW"), 1e-3);
        if (!m_result)
            return false;
        m_app.GetDocument()->NotifyElementAdded(model, m_result);
        m_frame->GetProjectWindow()->SetActiveTab(model);
        return true;
    }
    /// Runs a menu command as the user does; false when it is missing or disabled.
    bool Press(int command)
    {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(command);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        Settle();
        return true;
    }
    /// Every question answered Yes (or OK), as the user who asked for the command does.
    void AnswerQuestionsYes()
    {
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
            m_env.messages << text;
            return (flags & 0xF) == IRevoUserInteraction::kYesNo ? IRevoUserInteraction::kIdYes
                                                                 : IRevoUserInteraction::kIdOk;
        });
    }

    /// A path of the table applied to what a window on the model at `model` holds: `target` (an
    /// element of that model, a direct child of the model project for Remove) for Delete and
    /// Remove. Import and Recalc are the window's own (the case gives them). What the client
    /// read of the scripted call, "answered" for a path without one.
    QString ApplyScripted(const QString& path, int model, CMElement* target)
    {
        if (path == QLatin1String("Remove")) {
            const int n = m_base->IndexOfChild(target);
            if (n < 0)
                return QStringLiteral("no child of the model to remove");
            return Outcome([&] { Call(ModelPath(model), "Remove", DISPATCH_METHOD, {n, true}); });
        }
        if (path == QLatin1String("Remove Model"))
            return Outcome([&] { Call(DocPath(), "RemoveModelProject", DISPATCH_METHOD, {model}); });
        if (path == QLatin1String("Reopen"))
            return Outcome([&] { Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {m_env.CopySample()}); });
        if (path == QLatin1String("Close"))
            return Outcome([&] { Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD); });
        return QStringLiteral("no scripted form of ") + path;
    }
    /// The scripted paths a row names, in its order.
    static QStringList ScriptedPaths(const QStringList& paths)
    {
        QStringList out;
        for (const QString& p : paths)
            if (p == QLatin1String("Remove") || p == QLatin1String("Remove Model") || p == QLatin1String("Reopen")
                || p == QLatin1String("Close"))
                out << p;
        return out;
    }
    /// A scripted path taken while `window`'s own modal child (of class `childClass`, run by
    /// `runChild`) is open: it is answered that a dialog waits, and the window and the child stay. The child is
    /// then cancelled. `target` gives what the path applies to (see ApplyScripted).
    void ExpectBusyUnderChild(QPointer<QWidget>& window, const std::function<void(QWidget*)>& runChild,
                              const QString& childClass, const QString& path, int model,
                              const std::function<CMElement*()>& target)
    {
        QStringList children;
        QString during;
        bool stayed = false;
        {
            revo_win_test::ModalAnswers answers([&](QDialog* dialog) {
                children << QString::fromLatin1(dialog->metaObject()->className());
                during = ApplyScripted(path, model, target());
                Settle();
                stayed = !window.isNull() && window->isVisible() && dialog->isVisible();
                dialog->reject();
            });
            runChild(window);
        }
        EXPECT_EQ(children, QStringList{childClass});
        EXPECT_EQ(during, kWaitingForDialog);
        EXPECT_TRUE(stayed);
    }
    /// The project window's Delete on `target` (selected in its model's tree), the question
    /// answered Yes; false when the command cannot be given.
    bool DeleteInProjectWindow(int model, CMElement* target)
    {
        CMTreeCtrl* tree = m_frame->GetProjectWindow()->GetTree(model);
        if (!tree || !tree->SelectElement(target))
            return false;
        AnswerQuestionsYes();
        return Press(RevoCmd::EditDelete);
    }
};

} // namespace scripted_windows
