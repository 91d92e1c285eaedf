// The FEM transfer bar over a structural design sheet: three steps on the sheet's models that
// came from the Fennic sibling as FEM models. "Settings of Area Density of Panels" edits the
// panels' area densities (a change drops the results made with the old ones), "Calculate
// Equivalent Stiffness" computes the stiffness ratios and shows them, "Calculate Vibration
// Velocity Level" computes dVVL and graphs it. One bar at a time; each step closes it once its
// result is open. It holds its models by guard and hands their positions at each step: Set As
// Default moves them.
#pragma once

#include "analyses/ui/CWizardBarButtons.h"
#include "element/CMElementGuard.h"
#include "element/CZoArray.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CColorButton;
class CFemCalc;

class CDlgWizTransferToFem : public QWidget {
    Q_OBJECT
public:
    enum Id { kClose = CWizardBarButtons::kClose, kAreaDensity = 1321, kStiffness = 1322, kVelocityLevel = 1323 };

    CDlgWizTransferToFem(const CZoArray<int>& models, const CZoArray<int>& femModels, const QString& system,
                         QWidget* parent = nullptr);
    ~CDlgWizTransferToFem() override;

    /// The open bar, null when none.
    static CDlgWizTransferToFem* Current();
    /// Closes an open bar and opens a new one, once the panel densities of the sheet's models
    /// that have none are imported (the model program); a failure there throws, with no bar open.
    static CDlgWizTransferToFem* Show(const CZoArray<int>& models, const CZoArray<int>& femModels,
                                      const QString& system, QWidget* parent);
    /// How the bar makes its calculations (tests give the model program's answers).
    using CalcMaker = std::function<std::unique_ptr<CFemCalc>()>;
    static void SetCalcMaker(CalcMaker make);
    /// How the area-density step asks: true when a density was changed.
    using DensityDialog = std::function<bool(const QString& system, const CZoArray<int>& femModels, QWidget* parent)>;
    static void SetDensityDialog(DensityDialog ask);

    CColorButton* Button(int id) const;
    void OnCommand(int id);

private:
    static std::unique_ptr<CFemCalc> MakeCalc();
    /// Where the models held stand now; the models gone are left out.
    static CZoArray<int> Positions(const std::vector<CMElementHandle>& models);
    static std::vector<CMElementHandle> Hold(const CZoArray<int>& positions);

    std::vector<CMElementHandle> m_models;
    std::vector<CMElementHandle> m_femModels;
    QString m_system;
};
