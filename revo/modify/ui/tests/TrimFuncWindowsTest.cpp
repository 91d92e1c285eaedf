// The function-trim dialog opened from the layer dialog, offscreen: a function's values typed into
// its table, the area density refused until it is a number above 0, and the layer dialog's OK or
// Cancel deciding whether any of it reaches the trim. The dialog is grabbed into dialog-shots/.
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgModifyTrimFuncWnd.h"

#include "modify/CFuncTableEdit.h"

#include "element/CZoFunc.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

CZoFunc* Func(const char* name, std::vector<double> values)
{
    auto* f = new CZoFunc(QString::fromLatin1(name), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        f->DataIndex(int(i)) = 500.0 * double(1 << i);
        f->DataValue(int(i)) = values[i];
    }
    return f;
}

CZoTrim FunctionTrim()
{
    CZoTrim t;
    t.SetKind(0);
    t.SetAreaDensity(2.0);
    t.SetFunc(CZoTrim::funcIL, Func("IL", {10, 20, 30}));
    t.SetFunc(CZoTrim::funcAbsorption, Func("Alpha", {0.2, 0.4, 0.6}));
    return t;
}

/// Types `texts` into whatever table the dialog opens.
std::function<bool(CFuncTableEdit&)> Typing(std::vector<QString> texts)
{
    return [texts](CFuncTableEdit& table) {
        QString error;
        return table.Read(texts, error);
    };
}

} // namespace

TEST(TrimFuncWindows, FunctionsAndDensityReachTheTrimOnlyThroughTheLayerDialogsOk)
{
    for (const bool layerOk : {true, false}) {
        SCOPED_TRACE(layerOk ? "layer OK" : "layer Cancel");
        CZoTrim trim = FunctionTrim();
        const CZoTrim before = trim;
        CZoTrimDatabase db;
        auto* layers = new CDlgModifyLayerWnd(nullptr, &db, QStringLiteral("Cavity"), QStringLiteral("Shell"), &trim, nullptr);
        layers->show();
        EXPECT_TRUE(layers->GetCheckBox(1020)->isChecked());
        layers->GetButton(2584)->click();
        CDlgModifyTrimFuncWnd* funcs = layers->GetTrimFuncDialog();
        ASSERT_NE(funcs, nullptr);
        // Only the functions the trim has can be opened.
        EXPECT_TRUE(funcs->GetButton(4006)->isEnabled());
        EXPECT_FALSE(funcs->GetButton(4007)->isEnabled());
        EXPECT_TRUE(funcs->GetButton(4008)->isEnabled());
        QPushButton* ok = funcs->findChild<QPushButton*>(QStringLiteral("1"));
        EXPECT_FALSE(ok->isEnabled());

        funcs->m_runTable = Typing({"0.1", "0.5", "0.9"});
        funcs->GetButton(4008)->click();
        EXPECT_TRUE(ok->isEnabled());
        funcs->GetScalarEdit()->setText(QStringLiteral("heavy"));
        ok->click();
        EXPECT_EQ(layers->GetTrimFuncDialog(), funcs); // refused, stays open
        funcs->GetScalarEdit()->setText(QStringLiteral("3"));
        if (layerOk) {
            QDir().mkpath(QStringLiteral("dialog-shots"));
            EXPECT_TRUE(funcs->grab().save(QDir::current().absoluteFilePath(QStringLiteral("dialog-shots/function-trim.png"))));
        }
        ok->click();
        QApplication::processEvents();
        EXPECT_EQ(layers->GetTrimFuncDialog(), nullptr);
        EXPECT_TRUE(trim == before); // still only the copy

        QPushButton* layerOkButton = layers->findChild<QPushButton*>(QStringLiteral("1"));
        EXPECT_TRUE(layerOkButton->isEnabled());
        if (layerOk)
            layerOkButton->click();
        else
            layers->reject();
        QApplication::processEvents();
        if (layerOk) {
            EXPECT_EQ(trim.GetAreaDensity(), 3.0);
            EXPECT_EQ(trim.GetAbsorption()->DataValue(2), 0.9);
        } else {
            EXPECT_TRUE(trim == before);
        }
    }
}
