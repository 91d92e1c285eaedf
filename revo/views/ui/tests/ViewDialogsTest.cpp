// The colour bar and the axis settings dialog on their own: one of each at a time, typed limits
// refused with their message and nothing changed, the linked viewer redrawn, a fixed range kept,
// the axis dialog's enabling and its scope over every table window.
#include "views/ui/CDlgColorBar.h"
#include "views/ui/CDlgCustomGraph.h"

#include "views/CTableSettings.h"
#include "views/RevoViewsStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CMElement.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <QImage>

#include <QLabel>

#include <memory>

#include <gtest/gtest.h>

namespace {

QString LastMessage()
{
    return RevoContext().UserInteraction().TakeLastMessage();
}

} // namespace

TEST(ViewDialogsTest, ColorBarChecksTypedLimitsAndRedrawsItsViewer)
{
    CMElement result(QStringLiteral("R1"));
    CDlgColorBar* bar = OpenColorBarDialog(nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(OpenColorBarDialog(nullptr), nullptr);
    EXPECT_EQ(GetColorBarDialog(), bar);

    bar->SetValues(1, &result, {543, 300, 20});
    EXPECT_EQ(bar->windowTitle(), RevoViewsFormat(RevoViewsStr::ColorBarCaption, {"linear"}));
    ASSERT_EQ(bar->GetList()->rowCount(), 11);
    EXPECT_EQ(bar->GetList()->item(0, 0)->text(), "55.0");
    // The colours as the list paints them: the centre of each colour cell.
    bar->show();
    const QImage shown = bar->GetList()->viewport()->grab().toImage();
    const auto painted = [&](int row) {
        const QPoint centre = bar->GetList()->visualItemRect(bar->GetList()->item(row, 1)).center();
        return QColor(shown.pixel(centre * shown.devicePixelRatio()));
    };
    EXPECT_EQ(painted(1), QColor(255, 0, 0));
    EXPECT_EQ(painted(10), QColor(0, 0, 255));
    EXPECT_EQ(bar->GetExponentEdit()->text(), "x10^1");
    LastMessage();

    const struct {
        const char* max;
        const char* min;
        int message;
    } refused[] = {{"abc", "0", RevoViewsStr::MsgLimitNotNumber},
                   {"60", "x", RevoViewsStr::MsgLimitNotNumber},
                   {"10", "10", RevoViewsStr::MsgLimitOrder}};
    for (const auto& c : refused) {
        bar->GetMaxEdit()->setText(c.max);
        bar->GetMinEdit()->setText(c.min);
        bar->accept();
        EXPECT_EQ(LastMessage(), RevoViewsText(c.message)) << c.max << " " << c.min;
        EXPECT_EQ(bar->GetScaleData().GetMaxText(), "55.0");
        EXPECT_TRUE(bar->isVisible()) << "the bar stays open";
    }

    // Without a viewer of the result the limits apply and the user is told.
    bar->GetMaxEdit()->setText("40");
    bar->GetMinEdit()->setText("10");
    bar->accept();
    EXPECT_EQ(LastMessage(), RevoViewsText(RevoViewsStr::MsgNoLinkedViewer));
    EXPECT_EQ(bar->GetList()->item(0, 0)->text(), "40.0");
    EXPECT_TRUE(bar->GetExponentEdit()->text().isEmpty());
    CMElement* redrawn = nullptr;
    CDlgColorBar::SetViewerRefresher([&](CMElement* r) {
        redrawn = r;
        return true;
    });
    bar->accept();
    EXPECT_EQ(redrawn, &result);
    EXPECT_TRUE(LastMessage().isEmpty());
    CDlgColorBar::SetViewerRefresher({});

    // A fixed range keeps the limits while the viewer's values change.
    bar->GetFixedRangeBox()->setChecked(true);
    bar->SetValues(2, &result, {90, 10});
    EXPECT_EQ(bar->GetList()->item(0, 0)->text(), "40.0");
    EXPECT_TRUE(bar->windowTitle().contains("dB"));

    // Escape ends the bar.
    QPointer<CDlgColorBar> alive(bar);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(alive.isNull());
    EXPECT_EQ(GetColorBarDialog(), nullptr);
}

TEST(ViewDialogsTest, AxisSettingsEnableTheDifferenceAxisForComparisonsAndReachEveryWindow)
{
    CMElement data(QStringLiteral("SPL"));
    CMElement comp(QStringLiteral("SPL Comparison"));
    CDlgCustomGraph* dialog = OpenCustomGraphDialog(nullptr);
    ASSERT_EQ(OpenCustomGraphDialog(nullptr), dialog) << "the open dialog is shown again";
    dialog->SetTableLister([&] { return QList<CMElement*>{&data, &comp}; });
    QList<CMElement*> applied;
    QObject::connect(dialog, &CDlgCustomGraph::settingsApplied, [&](const QList<CMElement*>& e) { applied = e; });

    dialog->SetDocument(&data, false);
    EXPECT_FALSE(dialog->GetDiffAuto()->isEnabled());
    EXPECT_FALSE(dialog->GetShare()->isEnabled());
    EXPECT_FALSE(dialog->GetMainMin()->isEnabled()) << "automatic: no range to type";
    dialog->GetMainManual()->click();
    EXPECT_TRUE(dialog->GetMainMin()->isEnabled());

    dialog->SetDocument(&comp, true);
    EXPECT_TRUE(dialog->GetDiffAuto()->isEnabled());
    EXPECT_FALSE(dialog->GetDiffMin()->isEnabled());
    dialog->GetDiffManual()->click();
    EXPECT_TRUE(dialog->GetDiffMin()->isEnabled());
    dialog->GetDiffMin()->setText("-6");
    dialog->GetDiffMax()->setText("6");
    dialog->GetShare()->setValue(0.4);
    // Scope "every window" from a comparison writes the difference axis into plain tables too.
    dialog->GetScopeAll()->setChecked(true);
    dialog->accept();
    EXPECT_EQ(applied, (QList<CMElement*>{&data, &comp}));
    EXPECT_EQ(DiffAxisRange(&data), std::make_pair(-6.0, 6.0));
    EXPECT_EQ(DiffAxisRange(&comp), std::make_pair(-6.0, 6.0));

    // A range that is not a number is refused with nothing written.
    dialog->GetScopeAll()->setChecked(false);
    dialog->GetMainManual()->click();
    dialog->GetMainMin()->setText("low");
    applied.clear();
    dialog->accept();
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(LastMessage(), RevoViewsText(RevoViewsStr::MsgLimitNotNumber));
    CloseCustomGraphDialog();
    EXPECT_EQ(GetCustomGraphDialog(), nullptr);
}

// A logarithmic value axis has no 0: a manual minimum of 0 or below is refused with the reason,
// where a linear axis takes it.
TEST(ViewDialogsTest, AxisSettingsRefuseAMinimumOfZeroOnALogarithmicAxisAndSayWhy)
{
    const struct {
        const char* name;
        int scale; ///< the table's scale setting: 1 linear, 2 logarithmic
        const char* min;
        bool applied;
    } cases[] = {
        {"logarithmic, 0", 2, "0", false},
        {"logarithmic, below 0", 2, "-1", false},
        {"logarithmic, above 0", 2, "1e-4", true},
        {"linear, 0", 1, "0", true},
    };
    CDlgCustomGraph* dialog = OpenCustomGraphDialog(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMElement data(QStringLiteral("Power"));
        SetTableIntSetting(&data, TableKey::ScaleType, c.scale);
        QList<CMElement*> applied;
        const QMetaObject::Connection connection = QObject::connect(
            dialog, &CDlgCustomGraph::settingsApplied, [&](const QList<CMElement*>& e) { applied = e; });
        dialog->SetDocument(&data, false);
        dialog->GetMainManual()->click();
        dialog->GetMainMin()->setText(QString::fromLatin1(c.min));
        dialog->GetMainMax()->setText(QStringLiteral("10"));
        LastMessage();
        dialog->accept();
        QObject::disconnect(connection);
        EXPECT_EQ(applied.size(), c.applied ? 1 : 0);
        const QString message = LastMessage();
        if (c.applied) {
            EXPECT_EQ(MainAxisRange(&data, false, 1.0, 2.0), std::make_pair(QString::fromLatin1(c.min).toDouble(), 10.0));
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            CCustomGraphSettings stored;
            stored.Read(&data);
            EXPECT_NE(stored.mainMode, 1) << "nothing written";
            EXPECT_TRUE(message.contains(QStringLiteral("logarithmic"))) << message.toStdString();
        }
    }
    CloseCustomGraphDialog();
}

TEST(ViewDialogsTest, AxisSettingsLetGoOfAWindowsElementOnceItIsDestroyed)
{
    auto element = std::make_unique<CMElement>(QStringLiteral("SPL Comparison"));
    CDlgCustomGraph* dialog = OpenCustomGraphDialog(nullptr);
    QList<CMElement*> applied{nullptr};
    QObject::connect(dialog, &CDlgCustomGraph::settingsApplied, [&](const QList<CMElement*>& e) { applied = e; });
    dialog->SetDocument(element.get(), true);
    ASSERT_TRUE(dialog->GetMainAuto()->isEnabled());

    // Destroyed by a path nobody announced (a recalculation, the document reopened).
    element.reset();
    EXPECT_EQ(dialog->GetDocument(), nullptr);
    for (QWidget* control : std::initializer_list<QWidget*>{dialog->GetMainAuto(), dialog->GetMainManual(),
                                                             dialog->GetDiffAuto(), dialog->GetShare()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLabel*>()->text().isEmpty());
    // Apply writes nowhere.
    dialog->accept();
    EXPECT_EQ(applied, QList<CMElement*>{nullptr});
    CloseCustomGraphDialog();
}

// The bar keeps the result it was fed by last only as a key to its viewer. Once that result is
// destroyed, another one made where it lay is no viewer of the bar's: Apply tells the user that
// no viewer is linked instead of redrawing the newcomer's viewer with the old scale.
TEST(ViewDialogsTest, ColorBarLinksNoViewerOnceItsResultIsDestroyed)
{
    LastMessage();
    CDlgColorBar* bar = OpenColorBarDialog(nullptr);
    ASSERT_NE(bar, nullptr);
    // One place for both results, so that the second is found at the first's address.
    alignas(CMElement) unsigned char place[sizeof(CMElement)];
    auto* fed = new (place) CMElement(QStringLiteral("Hood 1 mW"));
    bar->SetValues(2, fed, {90, 10});
    ASSERT_EQ(bar->GetLinkedResult(), fed);
    fed->~CMElement();
    EXPECT_EQ(bar->GetLinkedResult(), nullptr);
    auto* newcomer = new (place) CMElement(QStringLiteral("Hood 2 mW"));
    QStringList asked;
    CDlgColorBar::SetViewerRefresher([&](CMElement* r) {
        asked << (r ? r->GetName() : QStringLiteral("none"));
        return r != nullptr;
    });
    bar->accept();
    CDlgColorBar::SetViewerRefresher({});
    EXPECT_TRUE(asked.isEmpty() || asked == QStringList{QStringLiteral("none")}) << asked.join(' ').toStdString();
    EXPECT_EQ(LastMessage(), RevoViewsText(RevoViewsStr::MsgNoLinkedViewer));
    newcomer->~CMElement();
    CloseColorBarDialog();
}
