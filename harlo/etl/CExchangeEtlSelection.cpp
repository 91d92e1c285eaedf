#include "etl/CExchangeEtlSelection.h"

#include "etl/CExchangeEtlAc.h"
#include "etl/CExchangeEtlSt.h"

#include "etl/EtlFuncTypes.h"
#include "etl/IExchangeEtlPlateData.h"

#include "automation/CProjectManager.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxCalc.h"

#include <cmath>

CExchangeEtlSelection::CExchangeEtlSelection(int kind)
    : m_project(GetCurrentHarloProject())
    , m_kind(kind)
    , m_nameKind(IsStructuralKind(kind) ? 5 : 0)
{
}

CExchangeEtlSelection::~CExchangeEtlSelection() = default;

void CExchangeEtlSelection::SetPlateData(std::unique_ptr<IExchangeEtlPlateData> data) { m_plateData = std::move(data); }

int CExchangeEtlSelection::IndexOf(const CHarloModelData* model) const
{
    const CHarloProject* project = m_project.Get();
    for (int i = 0; model && project && i < project->GetModelCount(); ++i)
        if (project->GetModel(i) == model)
            return i;
    return -1;
}

int CExchangeEtlSelection::GetReplacedModel() const
{
    return IndexOf(m_replaced.Get());
}

int CExchangeEtlSelection::GetFromModel() const
{
    return IndexOf(m_from.Get());
}

CHarloProject* CExchangeEtlSelection::GetProject() const
{
    return m_project.Get();
}

CHarloModelData* CExchangeEtlSelection::Replaced() const
{
    return m_replaced.Get();
}

void CExchangeEtlSelection::SetFromModel(int model)
{
    m_from.Reset(m_project ? m_project->GetModel(model) : nullptr);
}

QList<CExchangeEtlSelection::Item> CExchangeEtlSelection::GetModels() const
{
    QList<Item> out;
    for (int i = 0; m_project && i < m_project->GetModelCount(); ++i)
        out.append({m_project->GetModel(i)->GetName(), i});
    return out;
}

QList<CExchangeEtlSelection::Item> CExchangeEtlSelection::SetReplacedModel(int model)
{
    // Held across the deletion, which may move it up by one (or delete it, when it was chosen).
    const CMElementPtr<CHarloModelData> chosen(m_project ? m_project->GetModel(model) : nullptr);
    if (chosen.Get() != m_replaced.Get())
        DeleteUserDefinitionModel();
    m_replaced.Reset(chosen.Get());
    QList<Item> out;
    const CHarloProject* project = m_project.Get();
    for (int i = 0; project && i < project->GetModelCount(); ++i) {
        if (project->GetModel(i) != m_replaced.Get())
            out.append({project->GetModel(i)->GetName(), i});
    }
    return out;
}

bool CExchangeEtlSelection::CanMakeCorvel() const
{
    const CHarloModelData* model = Replaced();
    return model && model->GetSourceType() == 1;
}

QList<CExchangeEtlSelection::Item> CExchangeEtlSelection::GetSystems() const
{
    QList<Item> out;
    const CHarloModelData* model = Replaced();
    const CHarloSystemGroup* common = m_project ? m_project->GetSystemGroup(m_kind, 1) : nullptr;
    if (!model || !common)
        return out;
    const CHarloSystemGroup* group = model->GetSystemGroup(m_kind);
    for (int i = 0; i < common->GetSystemCount(); ++i) {
        const CHarloSystem* system = common->GetSystem(i);
        QString mapped;
        if (!system->IsEnabled() || !m_project->MapName(mapped, GetReplacedModel(), m_nameKind, system->GetName()))
            continue;
        const CHarloSystem* own = group ? group->FindSystem(mapped) : nullptr;
        if (own && model->IsSystemOnTarget(own))
            out.append({system->GetName(), i});
    }
    return out;
}

namespace {

/// Mean over the model's structural band range of the SYSTEM's panel energy ratio less the
/// measured one at the plate ("%.1f"); empty when either is missing.
QString PanelError(const CHarloModelData& model, const CHarloSystem& system, const QString& plate)
{
    const CZoFunc* flanking = system.GetSystemEtl(true);
    const auto* er = flanking ? DynamicDowncast<CZoVecFunc>(flanking->FindOneChild(EtlType::PanelEr)) : nullptr;
    const auto* exp = flanking ? DynamicDowncast<CZoVecFunc>(flanking->FindOneChild(EtlType::PanelExpEr)) : nullptr;
    const int column = er ? er->GetIndex(plate) : -1;
    const int expColumn = exp ? exp->GetIndex(plate) : -1;
    if (column < 0 || expColumn < 0)
        return QString();
    const int first = std::max(0, model.GetFreqRangeStart(kHarloKindStructural));
    const int last = std::min({model.GetFreqRangeEnd(kHarloKindStructural), er->GetDataCount() - 1, exp->GetDataCount() - 1});
    if (last < first)
        return QString();
    // The bands' differences averaged by the project's one rule: a band without a measured
    // (or calculated) ratio is no difference.
    CZoFunc diff(QString(), last + 1);
    for (int b = 0; b <= last; ++b) {
        const double a = er->DataValue(b, column);
        const double m = exp->DataValue(b, expColumn);
        diff.DataValue(b) = a > CGfxCalc::kNoData && m > CGfxCalc::kNoData ? a - m : CGfxCalc::kNoData;
    }
    bool any = false;
    for (int b = first; b <= last && !any; ++b)
        any = diff.DataValue(b) > CGfxCalc::kNoData;
    return any ? QString::asprintf("%.1f", CProjectManager::GetBandAverage(&diff, first, last)) : QString();
}

/// Mean over the model's structural band range of 10 log10(ER x TDLF / CLF): the measured
/// energy ratio from the plate to the cavity and the cavity's measured total DLF (base model
/// project) against the plate's CLF into the cavity (the model's own model project) - how far
/// the plate radiates below what the measurement allows ("%.1f"). Empty when a band has no
/// positive CLF or ratio.
QString RadiationRatio(IExchangeEtlPlateData& data, const CHarloModelData& model, const QString& plate,
                       const QString& cavity)
{
    QList<double> clf, tdlf, er;
    if (!data.GetClfArray(plate, cavity, clf) || !data.GetExpTDlfArray(cavity, tdlf)
        || !data.GetExpErArray(plate, cavity, er))
        return QString();
    const int first = std::max(0, model.GetFreqRangeStart(kHarloKindStructural));
    const int last = std::min({model.GetFreqRangeEnd(kHarloKindStructural), int(clf.size()) - 1,
                               int(tdlf.size()) - 1, int(er.size()) - 1});
    if (last < first)
        return QString();
    double sum = 0.0;
    for (int b = first; b <= last; ++b) {
        if (!(clf[b] > 0.0))
            return QString();
        const double ratio = er[b] * tdlf[b] / clf[b];
        if (!(ratio > 0.0) || !std::isfinite(ratio))
            return QString();
        sum += 10.0 * std::log10(ratio);
    }
    return QString::asprintf("%.1f", sum / (last - first + 1));
}

} // namespace

QList<CExchangeEtlSelection::PlateRow> CExchangeEtlSelection::GetPlates(int systemIndex) const
{
    QList<PlateRow> out;
    const CHarloModelData* model = Replaced();
    const CHarloSystemGroup* common = m_project ? m_project->GetSystemGroup(m_kind, 1) : nullptr;
    const CHarloSystem* system = common ? common->GetSystem(systemIndex) : nullptr;
    QString mapped;
    if (!model || !system || !m_project->MapName(mapped, GetReplacedModel(), m_nameKind, system->GetName()))
        return out;
    const CHarloSystemGroup* group = model->GetSystemGroup(m_kind);
    const CHarloSystem* own = group ? group->FindSystem(mapped) : nullptr;
    if (!own)
        return out;
    const bool structural = IsStructuralKind(m_kind);
    // The radiation ratios need the model's project in the model program: without it the list
    // stays empty.
    CHarloModelData* values = structural && m_plateData ? Replaced() : nullptr;
    if (values && !m_plateData->Open(*values))
        return out;
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(model, own, plates, cavities, structural);
    const TagSubsystemList& plateList = model->GetSubsystemList(1);
    const TagSubsystemList& cavityList = model->GetSubsystemList(2);
    auto cavityName = [&](int c) {
        const TAG_SUBSYSTEM* s = c >= 0 ? cavityList.GetAt(c) : nullptr;
        return s ? s->strName : QString();
    };
    for (int q : plates) {
        const TAG_SUBSYSTEM* plate = plateList.GetAt(q);
        const TAG_CAVITYFACE* face = FindCavityFace(q, model->GetCavityFaceList());
        if (!plate || (structural && !face))
            continue;
        PlateRow row;
        row.name = plate->strName;
        row.plate = q;
        if (structural) {
            row.checked = face->nFlag != 0;
            // The cavity of the face: its first side when that is a cavity, else its second
            // side when that is one, else its first side.
            const QString first = cavityName(face->nCavity1), second = cavityName(face->nCavity2);
            row.side1 = IsCavityName(first) ? first : (IsCavityName(second) ? second : first);
            for (const QString& side : {first, second})
                if (!side.isEmpty())
                    row.sides << side;
            if (!row.side1.isEmpty()) {
                row.panelError = PanelError(*model, *own, plate->strName);
                if (values)
                    row.radiation = RadiationRatio(*m_plateData, *model, plate->strName, row.side1);
            }
        } else {
            row.checked = plate->nReserved != 0;
            if (face) {
                row.side1 = cavityName(face->nCavity1);
                row.side2 = cavityName(face->nCavity2);
            }
        }
        out.append(row);
    }
    return out;
}

void CExchangeEtlSelection::SetPlateChecked(int plate, bool checked)
{
    CHarloModelData* model = Replaced();
    if (!model)
        return;
    if (IsStructuralKind(m_kind)) {
        if (TAG_CAVITYFACE* face = FindCavityFace(plate, model->GetCavityFaceList()))
            face->nFlag = checked ? 1 : 0;
    } else if (TAG_SUBSYSTEM* s = model->GetSubsystemList(1).GetAt(plate)) {
        s->nReserved = checked ? 1 : 0;
    }
}

int CExchangeEtlSelection::FindUserDefinitionModel(const CHarloProject* project)
{
    for (int i = 2; project && i < project->GetModelCount(); ++i) {
        if (project->GetModel(i)->GetID() == HarloType::UserDefinitionModel)
            return i;
    }
    return -1;
}

int CExchangeEtlSelection::DefineUserEtls()
{
    const CHarloModelData* replaced = Replaced();
    if (!replaced)
        return -1;
    int index = FindUserDefinitionModel(m_project.Get());
    if (index < 0) {
        auto* model = static_cast<CHarloModelData*>(replaced->Duplicate(nullptr));
        model->SetID(HarloType::UserDefinitionModel);
        model->SetName(kUserModelName);
        index = m_project->AddModel(model);
        // It shares the ID of the model it stands beside: that is how the settings of a model
        // made from it say "User defined".
        model->SetModelId(replaced->GetModelId());
        model->EnsureSystemGroups();
        model->SetTargetCavity(replaced->GetTargetCavity());
        model->SetSourceCavity(replaced->GetSourceCavity());
    }
    m_from.Reset(m_project->GetModel(index));
    return index;
}

void CExchangeEtlSelection::DeleteUserDefinitionModel()
{
    const int index = FindUserDefinitionModel(m_project.Get());
    if (index < 0)
        return;
    // Windows that show its functions go before it does.
    if (m_beforeDelete)
        m_beforeDelete();
    // The guards forget it when it was the source (or the model to replace).
    m_project->DeleteModel(index);
}

CExchangeEtlSelection::Outcome CExchangeEtlSelection::Run(const CZoArray<int>& systems, const CZoArray<int>& options,
                                                          bool withoutFlanking, bool makeCorvel, bool calcAll)
{
    Outcome outcome;
    const int replaced = GetReplacedModel();
    const int from = GetFromModel();
    if (replaced < 0 || from < 0)
        return outcome;
    if (systems.GetSize() == 0) {
        outcome.message = kNoSystem;
        return outcome;
    }
    m_project->SetMakeCorvelProject(makeCorvel ? 1 : 0);
    m_project->SetCalcAllCavities(calcAll ? 1 : 0);
    std::unique_ptr<CExchangeEtl> engine;
    if (IsStructuralKind(m_kind))
        engine = std::make_unique<CExchangeEtlSt>();
    else
        engine = std::make_unique<CExchangeEtlAc>(withoutFlanking);
    for (int i = 0; i < engine->GetOptions().GetSize() && i < options.GetSize(); ++i)
        engine->GetOptions()[i] = options[i];

    outcome.ran = true;
    int added = -1;
    // A user exception (the message is shown) ends OK here; the dialog stays open.
    outcome.ok = engine->Execute(added, from, replaced, systems);
    outcome.recalcOk = engine->RecalculationSucceeded();
    const QStringList failures = engine->GetRecalcFailures();
    // The model the run added is known by identity: deleting the user-definition model below
    // moves the indexes of the models behind it.
    const CHarloModelData* made = m_project->GetModel(added);
    engine.reset();
    DeleteUserDefinitionModel();
    const int index = made ? m_project->GetModelGroup()->IndexOfChild(made) : -1;
    if (outcome.ok) {
        outcome.newModel = index;
        // A replacement whose new ETLs could not be calculated is no complete process.
        outcome.message = outcome.recalcOk ? CHarloDoc::kProcessComplete
                                           : QString::fromLatin1(CExchangeEtl::kRecalcFailed).arg(made->GetName());
        if (!outcome.recalcOk && !failures.isEmpty())
            outcome.message += QStringLiteral("\n\n") + failures.join(QLatin1Char('\n'));
        if (auto* doc = dynamic_cast<CHarloDoc*>(GetCurrentHarloDocument()); doc && !doc->GetPathName().isEmpty())
            doc->AutoSave();
    } else {
        if (index > 1)
            m_project->DeleteModel(index);
        outcome.message = CHarloDoc::kProcessFailed;
    }
    // The windows list the models as they were: the new one, and no user-definition model.
    if (IHarloDocumentContext* doc = GetCurrentHarloDocument())
        doc->RefreshAllWindows();
    return outcome;
}
