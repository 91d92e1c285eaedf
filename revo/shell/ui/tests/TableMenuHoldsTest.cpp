// The menus that Qt would run by itself from a widget's actions run through the framework's one
// helper like every menu: while one is up a script's close of the document is answered busy and
// the window under it stays. Qt's own menu of the data table's grid was no run of the helper:
// the close went through, and the table window, deleted in the menu's loop, freed the menu Qt
// had made on the stack.
#include "ScriptedWindowsSupport.h"

#include "ui/CHSEADataTableWnd.h"

#include "automation/CRevoAutoArgs.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include "element/CZoVecFunc.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace revo_win_test;

namespace {

class TableMenuHoldsTest : public scripted_windows::ScriptedSampleFixture {};

TEST_F(TableMenuHoldsTest, AScriptsCloseWhileTheGridsMenuIsUpIsAnsweredBusy)
{
    CHSEAProject* model = m_app.GetModelProject(m_app.GetSelectedModelIndex());
    CASEAModelData* data = model ? model->GetASEAData(false) : nullptr;
    ASSERT_NE(data, nullptr);
    // The one-watt energies a solve keeps in the analytical data's work folder.
    CMElement* energies = data->GetWorkFunc(QStringLiteral("1W Hood-F"));
    ASSERT_NE(energies, nullptr);
    QPointer<QWidget> table = m_frame->OpenDataTableWindow(energies, m_frame);
    ASSERT_FALSE(table.isNull());
    QTableWidget* grid = table->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    Settle();

    // Inside the menu's loop: the script's close, then the menu closed as a user leaves it.
    QString outcome = QStringLiteral("the menu never came up");
    QStringList offered;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        watch.stop();
        for (QAction* a : menu->actions())
            offered << a->text();
        outcome = Outcome([&] { Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD); });
        menu->close();
    });
    watch.start();
    const QPoint at = grid->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    watch.stop();
    Settle();

    // Error 1, in the words for a menu.
    EXPECT_EQ(outcome.toStdString(), QStringLiteral("1 %1").arg(CRevoAutoArgs::BusyInMenuText()).toStdString());
    EXPECT_NE(m_app.GetDocument(), nullptr);
    ASSERT_FALSE(table.isNull());
    // The menu is the grid's own commands.
    QStringList own;
    for (QAction* a : grid->actions())
        own << a->text();
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(), own.join(QLatin1Char('|')).toStdString());
}

} // namespace
