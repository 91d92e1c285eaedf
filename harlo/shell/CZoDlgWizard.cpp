/*
 * Turns project state and geometry into plain values that a bar can apply: a position, a step's
 * state and colour, a button text, a set of visible buttons. Nothing is kept between calls. Only
 * SkipTarget and SkipAddModel change the project, both through RaiseProgressLevel.
 */
#include "shell/CZoDlgWizard.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"

QPoint CZoDlgWizard::Place(const QRect& anchor, int anchorCorner, const QSize& size, int alignment)
{
    QPoint p;
    switch (anchorCorner) {
    case 0: p = QPoint(anchor.left(), anchor.top()); break;
    // Width is added by hand because QRect::right() is one less: left 10 and width 50 give 60
    // here, not 59.
    case 1: p = QPoint(anchor.left() + anchor.width(), anchor.top()); break;
    case 3: p = QPoint(anchor.left() + anchor.width(), anchor.top() + anchor.height()); break;
    default: p = QPoint(anchor.left(), anchor.top() + anchor.height()); break;
    }
    // Shifts the bar so that its chosen corner lands on the point: with point (60, 40), size 20 by
    // 10 and alignment 3, the top-left is (40, 30).
    switch (alignment) {
    case 1: return {p.x() - size.width(), p.y()};
    case 2: return {p.x(), p.y() - size.height()};
    case 3: return {p.x() - size.width(), p.y() - size.height()};
    default: return p;
    }
}

CZoDlgWizard::Step CZoDlgWizard::UpdateStep(int progress, int level)
{
    Step s;
    s.enabled = progress >= level;
    // At progress 30, a step of level 20 is passed, 30 is current and 40 is unreachable.
    s.colour = progress == level ? kCurrent : (level < progress ? kPassed : kUnreachable);
    return s;
}

CZoDlgWizard::Step CZoDlgWizard::UpdateStepRange(int progress, int from, int to)
{
    if (progress < from)
        return {false, kUnreachable};
    // Both ends count as current: for 20 to 40, progress 20 and 40 are current and 41 is passed.
    return {true, to < progress ? kPassed : kCurrent};
}

QString CModelWizardRules::CloseText(int projectLevel, int limit)
{
    return projectLevel <= limit ? QStringLiteral("Skip") : QStringLiteral("Close");
}

void CModelWizardRules::SkipTarget(CHarloProject& project)
{
    RaiseProgressLevel(&project, 30);
}

void CModelWizardRules::SkipAddModel(CHarloProject& project)
{
    RaiseProgressLevel(&project, 40);
}

CModelWizardRules::InfoButtons CModelWizardRules::ModelInfo(const CHarloProject& project, int model)
{
    InfoButtons b;
    // An index out of range leaves every button off.
    const CHarloModelData* data = model >= 0 && model < project.GetModelCount() ? project.GetModel(model) : nullptr;
    if (!data)
        return b;
    const CRevoProject* link = data->GetLink();
    const bool linked = link && !link->GetProjectFile().isEmpty() && link->GetInputPowerFileCount() > 0;
    const bool replaced = data->GetID() == HarloType::ReplacedModelAc || data->GetID() == HarloType::ReplacedModelSt;
    b.showSettings = linked;
    b.setDefault = linked && model != 1 && !replaced;
    // Depends on the source type alone, so it can be offered for a model that is not linked.
    b.makeCorvel = data->GetSourceType() == 1;
    return b;
}
