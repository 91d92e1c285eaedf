// The function-trim dialog opened from the layer dialog, offscreen: a function's values typed into
// its table, the area density refused until it is a number above 0, and the layer dialog's OK or
// Cancel deciding whether any of it reaches the trim. The dialog is grabbed into dialog-shots/.
// The layer dialog's properties with their units and number forms.
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgModifyTrimFuncWnd.h"

#include "modify/CFuncTableEdit.h"

#include "element/CZoFunc.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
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

// Every property the layer dialog shows for a layer names its unit, and its values read as the
// quantity needs: fixed notation for a foam's moduli, e-notation for a steel plate's.
TEST(TrimFuncWindows, LayerPropertiesNameTheirUnitsAndReadInFixedNotation)
{
    CZoTrim trim;
    trim.SetKind(1);
    auto* foam = new CZoTrimLayer(CZoTrimLayer::foam);
    foam->m_dThickness = 0.01;
    foam->m_dDensity = 30.0;
    foam->m_dE = 2.0e5;
    foam->m_dG = 7.5e4;
    foam->m_dFlowRes = 14142.1;
    foam->m_dPoisson = 0.33;
    foam->m_dVCL = 6.5e-5;
    foam->m_dTCL = 0.00039;
    trim.AddLayer(foam);
    auto* plate = new CZoTrimLayer(CZoTrimLayer::plate);
    plate->m_dThickness = 0.0008;
    plate->m_dDensity = 7850.0;
    plate->m_dE = 2.1e11;
    plate->m_dG = 8.08e10;
    trim.AddLayer(plate);
    CZoTrimDatabase db;
    db.SetTrimCalcMethod(0);
    auto* layers = new CDlgModifyLayerWnd(nullptr, &db, QStringLiteral("Cavity"), QStringLiteral("Shell"), &trim, nullptr);
    layers->show();
    QApplication::processEvents();

    // The label a user reads beside each property's edit.
    const auto label = [layers](int id) {
        for (QLabel* l : layers->findChildren<QLabel*>())
            if (l->buddy() == layers->GetEdit(id))
                return l->text();
        return QStringLiteral("(no label)");
    };
    const struct {
        int id;
        const char* label;
    } labels[] = {{4706, "Density (kg/m^3)"},
                  {4707, "Young's modulus (Pa)"},
                  {4709, "Shear modulus (Pa)"},
                  {4708, "Flow resistivity (N s/m^4)"},
                  {4788, "Viscous characteristic length (m)"},
                  {4789, "Thermal characteristic length (m)"}};
    for (const auto& l : labels)
        EXPECT_EQ(label(l.id), QLatin1String(l.label)) << l.id;

    const struct {
        int layer, id;
        const char* text;
    } values[] = {{0, 4706, "30"},       {0, 4707, "200000"},    {0, 4709, "75000"}, {0, 4708, "14142.1"},
                  {0, 4788, "6.50e-05"}, {0, 4789, "0.000390"},  {1, 4706, "7850"},    {1, 4707, "2.10e+11"},
                  {1, 4709, "8.08e+10"}};
    for (const auto& v : values) {
        layers->SetCurrentLayer(v.layer);
        QApplication::processEvents();
        EXPECT_EQ(layers->GetEdit(v.id)->text(), QLatin1String(v.text)) << v.layer << " " << v.id;
        EXPECT_TRUE(layers->GetEdit(v.id)->isVisible()) << v.layer << " " << v.id;
    }
    layers->reject();
    QApplication::processEvents();
}
