// The data tip anchors at a point inside its owner and hides when the pointer leaves the few
// pixels around it, or on a key.
#include "framework/ui/CZoDataTipCtrl.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(ZoDataTipCtrl, HidesWhenThePointerLeavesTheMargin)
{
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    CZoDataTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.SetUseCapture(false);
    tip.SetTip(50, 40, QStringLiteral("12.5 dB"));
    const QPoint anchor = owner.mapToGlobal(QPoint(50, 40));
    EXPECT_EQ(tip.GetAnchor(), anchor);
    tip.ShowTip(1);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.pos(), tip.geometry().topLeft());

    EXPECT_FALSE(tip.HandleMouseMove(anchor + QPoint(2, -2)));
    EXPECT_TRUE(tip.isVisible());
    EXPECT_TRUE(tip.HandleMouseMove(anchor + QPoint(3, 0)));
    EXPECT_FALSE(tip.isVisible());

    // A point outside the owner keeps the anchor but takes the text.
    tip.SetTip(500, 40, QStringLiteral("other"));
    EXPECT_EQ(tip.GetAnchor(), anchor);
    EXPECT_EQ(tip.GetText(), QStringLiteral("other"));

    tip.ShowTip(1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&owner, &key);
    EXPECT_FALSE(tip.isVisible());
}

} // namespace
