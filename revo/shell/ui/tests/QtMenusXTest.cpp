// Qt's own menus, opened as a user opens them through the X server: a data table window's system
// menu (a right click on its title bar) and the Graph Settings spin box's menu (a right click on
// it). Qt runs each in a loop of its own; while one is up a script's Save, RemoveModelProject(2)
// and CloseProjectFile are answered busy in the words for a menu, and the document, its models and
// the window under the menu stay. They went through before, and the window and its document went
// under the open menu. (The main window's tool bar fits any width the window takes: its extension
// is the framework's test's, framework/ui/tests/RunInputXTest.cpp.)
#include "ScriptedWindowsSupport.h"

#include "views/ui/CDlgCustomGraph.h"

#include "automation/CRevoAutoArgs.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "shell/CRevoProject.h"

#include "element/CZoVecFunc.h"

#include "SeaXInput.h"

#include <QDoubleSpinBox>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace revo_win_test;

namespace {

class QtMenusXTest : public scripted_windows::ScriptedSampleFixture {
public:
    /// Events handled as the main loop does until the program has read what was sent so far, and
    /// two turns more (a menu's run ends in the turn after it hid).
    void SettleInput()
    {
        ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), [] { QCoreApplication::processEvents(); }));
        for (int turn = 0; turn < 2; ++turn)
            QCoreApplication::processEvents();
        Settle();
    }

    /// The one-watt energies a solve keeps in the selected model's analytical data (the data
    /// table shows them), or null.
    CMElement* Energies()
    {
        CHSEAProject* model = m_app.GetModelProject(m_app.GetSelectedModelIndex());
        CASEAModelData* data = model ? model->GetASEAData(false) : nullptr;
        return data ? data->GetWorkFunc(QStringLiteral("1W Hood-F")) : nullptr;
    }

    QByteArray SavedBytes()
    {
        QFile file(m_app.GetDocument()->GetPathName());
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
};

TEST_F(QtMenusXTest, AScriptsWritesUnderQtsOwnMenusAreAnsweredBusy)
{
    ASSERT_TRUE(sea_x_input::Available());

    const struct {
        const char* name;
        /// Shows what the menu opens on; the window that must stay.
        std::function<QWidget*(QtMenusXTest&)> show;
        /// The user's click that opens the menu.
        std::function<bool(QtMenusXTest&, QWidget*)> open;
    } menus[] = {
        {"a data table window's system menu",
         [](QtMenusXTest& t) -> QWidget* {
             CMElement* energies = t.Energies();
             QWidget* table = energies ? t.m_frame->OpenDataTableWindow(energies, t.m_frame) : nullptr;
             auto* child = table ? qobject_cast<QMdiSubWindow*>(table->parentWidget()) : nullptr;
             if (child)
                 child->showNormal();
             return child;
         },
         [](QtMenusXTest&, QWidget* child) {
             QStyleOptionTitleBar option;
             option.initFrom(child);
             const int height = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, child);
             return sea_x_input::Click(child, QPoint(child->width() / 2, height / 2), Qt::RightButton);
         }},
        {"the Graph Settings spin box's menu",
         [](QtMenusXTest& t) -> QWidget* {
             // On a comparison of the model's energies, whose share of the height is a spin box.
             CDlgCustomGraph* dialog = OpenCustomGraphDialog(t.m_frame);
             if (dialog)
                 dialog->SetDocument(t.Energies(), true);
             return dialog;
         },
         [](QtMenusXTest&, QWidget* dialog) {
             QDoubleSpinBox* spin = static_cast<CDlgCustomGraph*>(dialog)->GetShare();
             return spin && spin->isEnabled() && spin->isVisible()
                    && sea_x_input::Click(spin, QPoint(4, spin->height() / 2), Qt::RightButton);
         }},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.name);
        ASSERT_TRUE(OpenFreshSample(0));
        const QString path = m_app.GetDocument()->GetPathName();
        const int models = m_app.GetDocument()->GetProject().GetModelProjectCount();
        const QByteArray saved = SavedBytes();
        const QPointer<QWidget> window = menu.show(*this);
        ASSERT_FALSE(window.isNull());
        Settle();
        ASSERT_NO_FATAL_FAILURE(SettleInput());

        QStringList outcomes;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!open || !outcomes.isEmpty())
                return;
            outcomes << Outcome([&] { Call(DocPath(), "Save", DISPATCH_METHOD); })
                     << Outcome([&] { Call(DocPath(), "RemoveModelProject", DISPATCH_METHOD, {2}); })
                     << Outcome([&] { Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD); });
            open->close();
        });
        watch.start();
        ASSERT_TRUE(menu.open(*this, window));
        ASSERT_NO_FATAL_FAILURE(SettleInput());
        watch.stop();

        ASSERT_FALSE(outcomes.isEmpty()) << "no menu came up";
        const QString busy = QStringLiteral("1 %1").arg(CRevoAutoArgs::BusyInMenuText());
        EXPECT_EQ(outcomes.join(QLatin1Char('\n')).toStdString(), QStringList(3, busy).join(QLatin1Char('\n')).toStdString());
        ASSERT_NE(m_app.GetDocument(), nullptr) << "the document closed under the menu";
        EXPECT_EQ(m_app.GetDocument()->GetPathName(), path);
        EXPECT_EQ(m_app.GetDocument()->GetProject().GetModelProjectCount(), models);
        EXPECT_EQ(SavedBytes(), saved) << "saved under the menu";
        EXPECT_FALSE(window.isNull()) << "the window went under its menu";
        if (window)
            window->close();
        Settle();
    }
}

} // namespace
