/*
 * Runs the three FEM steps of a design sheet from a small tool window. Show imports the plate
 * data, builds the bar and records it in a QPointer that Current reads. The bar keeps handles to
 * its models, and OnCommand turns them back into positions before a step hands them to a CFemCalc
 * made for that step. Maker and Dialog hold replaceable functions; while they are empty, the real
 * calculation and the real dialog are used.
 */
#include "analyses/ui/CDlgWizTransferToFem.h"

#include "framework/CZoCommandGuard.h"

#include "framework/ui/CZoModalDialogs.h"

#include "analyses/CFemCalc.h"
#include "analyses/ui/CDlgPlateDensity.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"

#include "framework/ui/CColorButton.h"
#include "shell/CHarloApp.h"

#include <QPointer>

namespace {

// The QPointer goes null by itself when the bar is deleted, so nobody has to clear it on close.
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
    : QWidget(parent, Qt::Tool), m_models(Hold(models)), m_femModels(Hold(femModels)), m_system(system)
{
    setObjectName(QStringLiteral("Dialog24189"));
    setWindowTitle(QStringLiteral("Transfer to FEM"));
    // Closing deletes the bar through the event loop, not on the spot, so OnCommand may call
    // close() and still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    CWizardBarButtons::Make(*this,
                            {{kAreaDensity, "Settings of Area\nDensity of Panels"},
                             {kStiffness, "Calculate\nEquivalent Stiffness"},
                             {kVelocityLevel, "Calculate Vibration\nVelocity Level"},
                             {kClose, "Close"}},
                            130, [this](int id) { CZoCommandGuard::Run([&] { OnCommand(id); }); });
}

// Positions without a model are skipped, and with no current project the result is empty, so it
// may be shorter than the list given.
std::vector<CMElementHandle> CDlgWizTransferToFem::Hold(const CZoArray<int>& positions)
{
    const CHarloProject* project = GetCurrentHarloProject();
    std::vector<CMElementHandle> out;
    for (int i = 0; project && i < positions.GetSize(); ++i)
        if (CHarloModelData* model = project->GetModel(positions[i]))
            out.emplace_back(model);
    return out;
}

// Searches the project for each handle and keeps the order of the handles. If the models held
// stood at 2 and 5, the first has moved to 0 and the second is gone, the result is {0}.
CZoArray<int> CDlgWizTransferToFem::Positions(const std::vector<CMElementHandle>& models)
{
    const CHarloProject* project = GetCurrentHarloProject();
    CZoArray<int> out;
    for (const CMElementHandle& held : models)
        for (int i = 0; project && held.Get() && i < project->GetModelCount(); ++i)
            if (project->GetModel(i) == held.Get()) {
                out.Add(i);
                break;
            }
    return out;
}

CDlgWizTransferToFem::~CDlgWizTransferToFem() = default;

CDlgWizTransferToFem* CDlgWizTransferToFem::Current() { return Instance().data(); }

CDlgWizTransferToFem* CDlgWizTransferToFem::Show(const CZoArray<int>& models, const CZoArray<int>& femModels,
                                                 const QString& system, QWidget* parent)
{
    // The old bar is hidden at once but deleted only by the event loop, as its own code may still
    // be running further up the stack.
    if (CDlgWizTransferToFem* open = Instance().data()) {
        open->hide();
        open->deleteLater();
    }
    // The panels' plate data, once per model: models that have them are skipped. A model program
    // that cannot give them ends the command here, before any bar is there.
    MakeCalc()->ImportPanelDensity(models);
    auto* bar = new CDlgWizTransferToFem(models, femModels, system, parent);
    Instance() = bar;
    bar->show();
    return bar;
}

void CDlgWizTransferToFem::SetCalcMaker(CalcMaker make) { Maker() = std::move(make); }

void CDlgWizTransferToFem::SetDensityDialog(DensityDialog ask) { Dialog() = std::move(ask); }

std::unique_ptr<CFemCalc> CDlgWizTransferToFem::MakeCalc()
{
    return Maker() ? Maker()() : std::make_unique<CFemCalc>();
}

CColorButton* CDlgWizTransferToFem::Button(int id) const
{
    return CWizardBarButtons::Find(*this, id);
}

// Close is handled before the positions are looked up, so it works even when all models are gone.
// The other commands do nothing, and leave the bar open, when no FEM model is left.
void CDlgWizTransferToFem::OnCommand(int id)
{
    if (id == kClose) {
        close();
        return;
    }
    const CZoArray<int> models = Positions(m_models);
    const CZoArray<int> femModels = Positions(m_femModels);
    if (femModels.GetSize() == 0)
        return;
    const QStringList systems{m_system};
    switch (id) {
    case kAreaDensity: {
        bool changed = false;
        if (Dialog()) {
            changed = Dialog()(m_system, femModels, this);
        } else {
            CDlgPlateDensity dialog(m_system, femModels, this);
            CZoModalDialogs::Exec(dialog);
            changed = dialog.IsChanged();
        }
        // The reset covers all models of the sheet, not just the FEM models whose densities were
        // edited. The bar stays open after this step.
        if (changed)
            MakeCalc()->ResetResults(models, systems);
        return;
    }
    case kStiffness: {
        std::unique_ptr<CFemCalc> calc = MakeCalc();
        // A failed calculation leaves the bar open and opens no result.
        if (!calc->CalcStiffnessRatio(femModels, systems))
            return;
        std::vector<CMElement*> ratios;
        calc->GetStiffnessRatios(m_system, femModels, ratios);
        if (CHarloApp* app = CHarloApp::Current())
            app->OpenStiffnessRatio(ratios, m_system);
        close();
        return;
    }
    case kVelocityLevel: {
        std::unique_ptr<CFemCalc> calc = MakeCalc();
        calc->CalcDVVL(femModels, systems);
        std::vector<CMElement*> functions;
        QStringList names;
        calc->GetDVVLGraphData(m_system, femModels, functions, names);
        if (CHarloApp* app = CHarloApp::Current())
            app->OpenEtlGraph(femModels, functions, names, QStringLiteral("Delta VVL [dB]"), QString());
        close();
        return;
    }
    default:
        return;
    }
}
