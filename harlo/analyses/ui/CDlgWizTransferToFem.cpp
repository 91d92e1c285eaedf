#include "analyses/ui/CDlgWizTransferToFem.h"

#include "analyses/CFemCalc.h"
#include "analyses/ui/CDlgPlateDensity.h"

#include "framework/ui/CColorButton.h"
#include "shell/CHarloApp.h"

#include <QPointer>

namespace {

QPointer<CDlgWizTransferToFem>& Instance()
{
    static QPointer<CDlgWizTransferToFem> bar;
    return bar;
}

CDlgWizTransferToFem::CalcMaker& Maker()
{
    static CDlgWizTransferToFem::CalcMaker make;
    return make;
}

CDlgWizTransferToFem::DensityDialog& Dialog()
{
    static CDlgWizTransferToFem::DensityDialog ask;
    return ask;
}

} // namespace

CDlgWizTransferToFem::CDlgWizTransferToFem(const CZoArray<int>& models, const CZoArray<int>& femModels,
                                           const QString& system, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_models(models), m_femModels(femModels), m_system(system)
{
    setObjectName(QStringLiteral("Dialog24189"));
    setWindowTitle(QStringLiteral("Transfer to FEM"));
    setAttribute(Qt::WA_DeleteOnClose);
    CWizardBarButtons::Make(*this,
                            {{kAreaDensity, "Settings of Area\nDensity of Panels"},
                             {kStiffness, "Calculate\nEquivalent Stiffness"},
                             {kVelocityLevel, "Calculate Vibration\nVelocity Level"},
                             {kClose, "Close"}},
                            130, [this](int id) { OnCommand(id); });
    // The panels' plate data, once per model: models that have them are skipped.
    MakeCalc()->ImportPanelDensity(m_models);
}

CDlgWizTransferToFem::~CDlgWizTransferToFem() = default;

CDlgWizTransferToFem* CDlgWizTransferToFem::Current() { return Instance().data(); }

CDlgWizTransferToFem* CDlgWizTransferToFem::Show(const CZoArray<int>& models, const CZoArray<int>& femModels,
                                                 const QString& system, QWidget* parent)
{
    if (CDlgWizTransferToFem* open = Instance().data()) {
        open->hide();
        open->deleteLater();
    }
    auto* bar = new CDlgWizTransferToFem(models, femModels, system, parent);
    Instance() = bar;
    bar->show();
    return bar;
}

void CDlgWizTransferToFem::SetCalcMaker(CalcMaker make) { Maker() = std::move(make); }

void CDlgWizTransferToFem::SetDensityDialog(DensityDialog ask) { Dialog() = std::move(ask); }

std::unique_ptr<CFemCalc> CDlgWizTransferToFem::MakeCalc() const
{
    return Maker() ? Maker()() : std::make_unique<CFemCalc>();
}

CColorButton* CDlgWizTransferToFem::Button(int id) const
{
    return CWizardBarButtons::Find(*this, id);
}

void CDlgWizTransferToFem::OnCommand(int id)
{
    if (id == kClose) {
        close();
        return;
    }
    if (m_femModels.GetSize() == 0)
        return;
    const QStringList systems{m_system};
    switch (id) {
    case kAreaDensity: {
        bool changed = false;
        if (Dialog()) {
            changed = Dialog()(m_system, m_femModels, this);
        } else {
            CDlgPlateDensity dialog(m_system, m_femModels, this);
            dialog.exec();
            changed = dialog.IsChanged();
        }
        if (changed)
            MakeCalc()->ResetResults(m_models, systems);
        return;
    }
    case kStiffness: {
        std::unique_ptr<CFemCalc> calc = MakeCalc();
        if (!calc->CalcStiffnessRatio(m_femModels, systems))
            return;
        std::vector<CMElement*> ratios;
        calc->GetStiffnessRatios(m_system, m_femModels, ratios);
        if (CHarloApp* app = CHarloApp::Current())
            app->OpenStiffnessRatio(ratios, m_system);
        close();
        return;
    }
    case kVelocityLevel: {
        std::unique_ptr<CFemCalc> calc = MakeCalc();
        calc->CalcDVVL(m_femModels, systems);
        std::vector<CMElement*> functions;
        QStringList names;
        calc->GetDVVLGraphData(m_system, m_femModels, functions, names);
        if (CHarloApp* app = CHarloApp::Current())
            app->OpenEtlGraph(m_femModels, functions, names, QStringLiteral("Delta VVL [dB]"), QString());
        close();
        return;
    }
    default:
        return;
    }
}
