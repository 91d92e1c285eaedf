// Every command of the menus and the tool bar, run on the sample document as a user runs it:
// an enabled command opens a window, changes what the program holds or shows, or says
// something. One that does none of these is a dead end, and this test names it.
#include "RevoWinTestSupport.h"

#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "automation/AppProxy.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoVersionCheck.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"

#include "element/CZoUnfixVecFunc.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace revo_win_test;

namespace {

/// The latest-version server is never reached from a test.
class NoVersionServer : public IRevoVersionFetcher {
public:
    bool Fetch(const QUrl&, const QString&, QByteArray*) override { return false; }
};

int CountItems(const QTreeWidgetItem* item)
{
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i)
        n += CountItems(item->child(i));
    return n;
}

int CountElements(const CMElement* e)
{
    int n = 1;
    for (const CMElement* c : e->GetChildren())
        n += CountElements(c);
    return n;
}

QByteArray FileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()
                                       : QByteArray();
}

/// A keyed item the walk puts into the document it opened: a document opened anew lacks it,
/// even where it takes the address of the one before.
constexpr int kWalkMarker = 9999;

/// What a user can see of the program and what it holds, as text.
QString Fingerprint(CRevoWinApp& app, const std::vector<QUrl>& opened)
{
    QStringList out;
    CMainFrame* frame = app.GetMainFrame();
    const CRevoDoc* doc = app.GetDocument();
    out << QStringLiteral("document %1 %2 %3 %4")
               .arg(doc ? doc->GetKeyedData().GetString(kWalkMarker) : QString())
               .arg(doc ? doc->GetPathName() : QString())
               .arg(doc && doc->IsModified())
               .arg(doc ? QFileInfo(doc->GetPathName()).lastModified().toMSecsSinceEpoch() : 0);
    out << frame->windowTitle();
    CDockTreeWnd* projectWindow = frame->GetProjectWindow();
    out << QStringLiteral("project window %1 tab %2").arg(projectWindow->isVisible()).arg(projectWindow->GetActiveTabIndex());
    for (int t = 0; t < projectWindow->GetTabCount(); ++t) {
        const CMTreeCtrl* tree = projectWindow->GetTree(t);
        int items = 0;
        QStringList roots;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            items += CountItems(tree->topLevelItem(i));
            roots << tree->topLevelItem(i)->text(0);
        }
        out << QStringLiteral("tab %1 %2 items %3").arg(t).arg(roots.join(u',')).arg(items);
    }
    if (doc) {
        for (int i = 0; i < app.GetModelProjectCount(); ++i)
            out << QStringLiteral("model %1 elements %2").arg(app.GetModelProject(i)->GetName()).arg(CountElements(app.GetModelProject(i)));
        const CHSEAOptions* options = app.GetActiveOptions();
        out << QStringLiteral("options %1 %2 %3").arg(options->m_decimalPlaces).arg(options->m_weightingFilter).arg(options->m_symmetricCopy);
        out << QStringLiteral("inputs %1").arg(app.GetActiveProject()->GetInputSubsystems().GetCount());
    }
    out << QStringLiteral("language %1").arg(app.GetCurrentLanguage());
    QStringList tables;
    for (QMdiSubWindow* sub : frame->GetMdiArea()->subWindowList())
        tables << sub->windowTitle();
    QMdiSubWindow* active = frame->GetMdiArea()->activeSubWindow();
    out << QStringLiteral("tables %1 active %2").arg(tables.join(u','), active ? active->windowTitle() : QString());
    out << QStringLiteral("clipboard %1 %2").arg(QApplication::clipboard()->text()).arg(QApplication::clipboard()->image().width());
    out << QStringLiteral("settings %1").arg(QString::fromLatin1(FileHash(CSettingsStore::FilePath())));
    out << QStringLiteral("urls %1").arg(opened.size());
    return out.join(u'\n');
}

std::set<QWidget*> VisibleWindows(QWidget* frame)
{
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != frame)
            out.insert(w);
    return out;
}

/// Every command action of the menus (filled as when they open) and the tool bar, by id.
std::map<int, QAction*> CommandActions(CMainFrame* frame)
{
    std::map<int, QAction*> out;
    std::vector<QMenu*> menus;
    for (QAction* top : frame->menuBar()->actions())
        if (QMenu* menu = top->menu())
            menus.push_back(menu);
    for (size_t i = 0; i < menus.size(); ++i) {
        emit menus[i]->aboutToShow();
        for (QAction* a : menus[i]->actions()) {
            if (QMenu* sub = a->menu())
                menus.push_back(sub);
            else if (a->data().toInt() > 0)
                out[a->data().toInt()] = a;
        }
    }
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->data().toInt() > 0)
                out[a->data().toInt()] = a;
    return out;
}

/// The program with the sample document, put back as it was whenever a command changed it.
class CommandWalk {
public:
    explicit CommandWalk(WinTestEnvironment& env) : m_env(env)
    {
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), env.CopySample()}, 0, false);
        plan.registerActive = false;
        EXPECT_TRUE(m_app.Start(plan));
        Frame()->SetVersionFetcher(&m_server);
        Frame()->SetUrlOpener([this](const QUrl& url) { m_opened.push_back(url); });
        // The result menus list something: the base model gets one solved result, and that
        // document is the one every command starts from.
        CHSEAProject* base = m_app.GetModelProject(0);
        if (CAutoObject* handed = GetDocumentAuto(m_app)->Add1WInputPowerData(QStringLiteral("P1"), QStringLiteral("Engine bay")))
            if (handed->IsClientOwned())
                handed->OnFinalRelease();
        CZoData* input = base->FindGeneralData(QStringLiteral("P1"));
        EXPECT_NE(input, nullptr);
        auto* result = new CHSEAResultData(base->GetASEAData(), QStringLiteral("Solved"), base, nullptr);
        EXPECT_TRUE(input && result->SetInputPower(input, 0) && result->Update(base->GetASEAData(), 1, 0, 0));
        // And two tables to select and show: the base model's cavity TDLF leftover and its
        // initial cavity intrinsic DLFs.
        if (!base->GetASEAData()->FindCavityTDlfLeftoverData())
            EXPECT_NE(base->GetASEAData()->CreateCavityTDlfLeftoverData(), nullptr);
        EXPECT_NE(base->GetASEAData()->GetInitialCavityIDlfData(), nullptr);
        m_pristine = env.Path(QStringLiteral("walk.revo"));
        EXPECT_TRUE(m_app.GetDocument()->DoSave(m_pristine));
        QFile::copy(m_pristine, m_pristine + QStringLiteral(".orig"));
    }

    CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    CRevoWinApp& App() { return m_app; }

    /// No document (`tab` -1), or a fresh copy of the sample with model project `tab` selected:
    /// its analytical data, or with `table` the base model's cavity TDLF leftover, whose table
    /// window is open then, as is
    /// that of the initial cavity intrinsic DLFs, behind the active one of the modal densities.
    void Reset(int tab, bool table = false)
    {
        for (QWidget* w : VisibleWindows(Frame()))
            w->close();
        Frame()->GetMdiArea()->closeAllSubWindows();
        if (m_app.GetCurrentLanguage() != CZoWinApp::kLanguageEnglish)
            m_app.SetLanguage(CZoWinApp::kLanguageEnglish);
        Frame()->GetProjectWindow()->show();
        m_app.CloseAllDocuments();
        m_tab = tab;
        m_table = table;
        if (tab < 0) { // no document
            m_app.RefreshTitle();
            return;
        }
        QFile::remove(m_pristine);
        QFile::copy(m_pristine + QStringLiteral(".orig"), m_pristine);
        ASSERT_NE(m_app.OpenDocumentFile(m_pristine), nullptr);
        m_app.GetDocument()->GetKeyedData().SetString(kWalkMarker, QString::number(++m_opens));
        m_app.RefreshTitle();
        CDockTreeWnd* projectWindow = Frame()->GetProjectWindow();
        projectWindow->SetActiveTab(tab);
        CASEAModelData* data = m_app.GetModelProject(tab)->GetASEAData();
        CMElement* leftover = data ? data->FindCavityTDlfLeftoverData() : nullptr;
        if (table && leftover) {
            projectWindow->GetTree(tab)->SelectElement(leftover);
            Frame()->OpenTableWindow(leftover);
            Frame()->OpenTableWindow(data->FindInitialCavityIDlfData());
            Frame()->OpenTableWindow(data->GetModalDensity());
        } else if (data) {
            projectWindow->GetTree(tab)->SelectElement(data);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// Runs the command of `id` as a menu does; what it did, empty when it did nothing.
    QStringList Run(int id)
    {
        QAction* action = CommandActions(Frame())[id];
        if (!action || !action->isEnabled())
            return {QStringLiteral("disabled")};
        // Choosing the option already chosen (the language) is no command.
        if (action->isChecked() && action->actionGroup() && action->actionGroup()->isExclusive())
            return {QStringLiteral("disabled")};
        const QString before = Fingerprint(m_app, m_opened);
        const std::set<QWidget*> windowsBefore = VisibleWindows(Frame());
        const int messagesBefore = int(m_env.messages.size());
        QStringList modals;
        {
            // A modal window is seen and cancelled as a user would close it.
            ModalAnswers answers([&](QDialog* dialog) { dialog->reject(); });
            action->trigger();
            modals = answers.seen;
        }
        QCoreApplication::processEvents();

        QStringList effects;
        for (const QString& m : modals)
            effects << QStringLiteral("window ") + m;
        for (QWidget* w : VisibleWindows(Frame()))
            if (!windowsBefore.count(w))
                effects << QStringLiteral("window ") + QString::fromLatin1(w->metaObject()->className());
        for (int i = messagesBefore; i < m_env.messages.size(); ++i)
            effects << QStringLiteral("message ") + m_env.messages[i];
        if (Fingerprint(m_app, m_opened) != before)
            effects << QStringLiteral("state");
        // Whatever the command changed goes, so the next one starts from the sample again.
        if (!effects.isEmpty())
            Reset(m_tab, m_table);
        return effects;
    }

private:
    WinTestEnvironment& m_env;
    CRevoWinApp m_app;
    NoVersionServer m_server;
    std::vector<QUrl> m_opened;
    QString m_pristine;
    int m_tab = 0;
    bool m_table = false;
    int m_opens = 0;
};

TEST(EveryCommandTest, NoEnabledCommandIsSilent)
{
    WinTestEnvironment env;
    CommandWalk walk(env);
    int enabled = 0;
    QStringList silent;
    // Without a document; the base model, then a modified model, each with its analytical data
    // selected; then the base model with a table selected and shown.
    const struct {
        int tab;
        bool table;
    } passes[] = {{-1, false}, {0, false}, {1, false}, {0, true}};
    for (const auto& [tab, table] : passes) {
        walk.Reset(tab, table);
        std::vector<int> ids;
        for (const auto& [id, action] : CommandActions(walk.Frame()))
            ids.push_back(id);
        for (int id : ids) {
            const QStringList effects = walk.Run(id);
            if (effects == QStringList{QStringLiteral("disabled")})
                continue;
            ++enabled;
            if (effects.isEmpty())
                silent << QStringLiteral("%1 (tab %2%3): %4").arg(id).arg(tab).arg(table ? ", table" : "").arg(walk.Frame()->FindAction(id)
                                                                                     ? walk.Frame()->FindAction(id)->text()
                                                                                     : QString());
        }
    }
    EXPECT_TRUE(silent.isEmpty()) << "enabled commands that did nothing:\n" << silent.join(u'\n').toStdString();
    // The walk reached the commands: most of the menus work on the sample.
    EXPECT_GT(enabled, 150);
}

} // namespace
