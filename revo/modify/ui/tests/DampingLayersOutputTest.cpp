// The damping-layer dialog's spectrum buttons: a layer whose Young's modulus or loss factor
// depends on frequency shows its E(f) or loss-factor(f) button, and the button lists the
// spectrum in the program's output window. Its properties with their units.
#include "../../tests/ModifyTestSupport.h"

#include "ui/CDlgModifyDampingLayersWnd.h"
#include "modify/ui/CDlgOutput.h"

#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace modify_test;

TEST(DampingLayersOutputTest, SpectrumButtonsListTheLayersSpectrumInTheOutputWindow)
{
    TestDocument doc;
    CZoTrimDatabase database;
    CZoTrim trim;
    auto* plate = new CZoTrimLayer;
    plate->m_dThickness = 0.001;
    trim.AddBaseLayer(plate);
    // A damping layer whose Young's modulus is given at two frequencies, its loss factor not.
    auto* layer = new CZoTrimLayer;
    layer->m_dThickness = 0.002;
    layer->SetEDependsOnFreq(true);
    layer->SetEFreqCount(2);
    layer->EFreq(0) = 100.0;
    layer->Ef(0) = 1.5e9;
    layer->EFreq(1) = 1000.0;
    layer->Ef(1) = 2.25e9;
    trim.AddBaseLayer(layer);

    CDlgModifyDampingLayersWnd dialog(&database, QStringLiteral("Floor"), &trim, nullptr, nullptr, nullptr);
    QPushButton* young = dialog.GetButton(1017);
    QPushButton* loss = dialog.GetButton(1018);
    ASSERT_TRUE(young && loss);
    auto* grid = dialog.findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    emit grid->cellClicked(0, 0); // the plate: its spectra are the shell dialog's
    EXPECT_FALSE(young->isVisibleTo(&dialog));
    emit grid->cellClicked(1, 0);
    EXPECT_TRUE(young->isVisibleTo(&dialog));
    EXPECT_FALSE(loss->isVisibleTo(&dialog));

    ASSERT_EQ(CDlgOutput::Instance(), nullptr);
    young->click();
    ASSERT_NE(CDlgOutput::Instance(), nullptr);
    EXPECT_TRUE(CDlgOutput::Instance()->isVisible());
    // One line of frequency and value per point, as the window shows them.
    EXPECT_EQ(CDlgOutput::GetText().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("100\t1.500000e+09"), QStringLiteral("1000\t2.250000e+09")}));
    delete CDlgOutput::Instance();
}

// The properties of a damping layer name their units, and a viscoelastic layer's modulus reads
// in fixed notation.
TEST(DampingLayersOutputTest, PropertiesNameTheirUnits)
{
    TestDocument doc;
    CZoTrimDatabase database;
    CZoTrim trim;
    auto* plate = new CZoTrimLayer;
    plate->m_dThickness = 0.001;
    trim.AddBaseLayer(plate);
    auto* layer = new CZoTrimLayer;
    layer->m_dThickness = 0.002;
    layer->m_dDensity = 1500.0;
    layer->m_dE = 4.0e5;
    layer->m_dG = 1.35e5;
    trim.AddBaseLayer(layer);
    CDlgModifyDampingLayersWnd dialog(&database, QStringLiteral("Floor"), &trim, nullptr, nullptr, nullptr);
    auto* grid = dialog.findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    emit grid->cellClicked(1, 0);
    const struct {
        int id;
        const char* label;
        const char* text;
    } fields[] = {{CDlgModifyDampingLayers::kDensity, "Density (kg/m^3)", "1500"},
                  {CDlgModifyDampingLayers::kYoung, "Young's modulus (Pa)", "400000"},
                  {CDlgModifyDampingLayers::kShear, "Shear modulus (Pa)", "135000"}};
    for (const auto& f : fields) {
        QLineEdit* edit = dialog.GetEdit(f.id);
        ASSERT_NE(edit, nullptr) << f.id;
        EXPECT_EQ(edit->text(), QLatin1String(f.text)) << f.id;
        QString label;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->buddy() == edit)
                label = l->text();
        EXPECT_EQ(label, QLatin1String(f.label)) << f.id;
    }
}
