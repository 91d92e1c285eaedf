#include "automation/CRevoCavPcViewAuto.h"

#include "shell/CCavPcView.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "shell/CRevoProject.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>

namespace {

std::map<const CHSEAResultData*, CRevoCavPcViewAuto*>& OpenViewers()
{
    static std::map<const CHSEAResultData*, CRevoCavPcViewAuto*> viewers;
    return viewers;
}

unsigned g_nextSerial = 1;

/// A client's own copy of a function the viewer shows.
CAutoObject* CopyFor(const CZoFuncElement* shown, const CMElement* source)
{
    if (const auto* vec = dynamic_cast<const CZoVecFunc*>(shown)) {
        auto copy = std::make_unique<CZoVecFunc>(vec->GetName(), vec->GetSubsystemTable(), vec->GetDataCount());
        *copy = *vec;
        return CRevoElementAuto::MakeOwned(std::move(copy), source);
    }
    if (const auto* func = dynamic_cast<const CZoFunc*>(shown)) {
        auto copy = std::make_unique<CZoFunc>(func->GetName(), func->GetDataCount());
        *copy = *func;
        return CRevoElementAuto::MakeOwned(std::move(copy), source);
    }
    return nullptr;
}

} // namespace

const CAutoClass& CRevoCavPcViewAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using V = CRevoCavPcViewAuto;
        CAutoClass c(QStringLiteral("CDlgCavPcView"));
        c.Get(QStringLiteral("CurrentData"), &V::CurrentData)                                            // 1
            .Get(QStringLiteral("CurrentOAData"), &V::CurrentOAData)                                     // 2
            .Method(QStringLiteral("SwitchToSplContributionView"), &V::SwitchToSplContributionView)      // 3
            .Method(QStringLiteral("SwitchToSplView"), &V::SwitchToSplView)                              // 4
            .Method(QStringLiteral("SwitchToContributionView"), &V::SwitchToContributionView)            // 5
            .Method(QStringLiteral("SwitchToEachPartContributionView"), &V::SwitchToEachPartContributionView) // 6
            .Method(QStringLiteral("SwitchToTrimAbsorptionView"), &V::SwitchToTrimAbsorptionView)        // 7
            .Method(QStringLiteral("SwitchToFlatView"), &V::SwitchToFlatView)                            // 8
            .Method(QStringLiteral("SwitchToAWeightView"), &V::SwitchToAWeightView)                      // 9
            .Method(QStringLiteral("CopyCurrentData"), &V::CopyCurrentData)                              // 10
            .Method(QStringLiteral("CloseWindow"), &V::CloseWindow)                                      // 11
            .Method(QStringLiteral("GetTransmissionPowerData"), &V::GetTransmissionPowerData)            // 12
            .Method(QStringLiteral("GetAbsorptionPowerData"), &V::GetAbsorptionPowerData)                // 13
            .Method(QStringLiteral("GetAbsorptionCoefficientData"), &V::GetAbsorptionCoefficientData);   // 14
        return c;
    }();
    return cls;
}

CRevoCavPcViewAuto* CRevoCavPcViewAuto::Open(CHSEAResultData* result, const QString& cavity, CRevoDocAuto* owner)
{
    if (!result)
        return nullptr;
    // A deleted result takes its viewers with it (installed here so that it holds whenever a
    // viewer exists).
    CHSEAResultData::SetCloseViewersHandler([](CHSEAResultData* gone) { CRevoCavPcViewAuto::Close(gone); });
    Close(result);
    auto announce = [owner, result](CMElement* element) {
        if (!owner)
            return;
        CHSEAProject* project = DynamicDowncast<CHSEAProject>(result->GetParent());
        const int index = project ? owner->GetDocument()->GetProject().IndexOfModelProject(project) : -1;
        owner->GetDocument()->NotifyElementAdded(index, element);
    };
    auto view = std::make_unique<CCavPcView>(result, cavity, announce);
    auto* object = new CRevoCavPcViewAuto(std::move(view), g_nextSerial++);
    OpenViewers()[result] = object;
    return object;
}

CRevoCavPcViewAuto* CRevoCavPcViewAuto::Find(const CHSEAResultData* result)
{
    auto it = OpenViewers().find(result);
    return it != OpenViewers().end() ? it->second : nullptr;
}

void CRevoCavPcViewAuto::Close(const CHSEAResultData* result)
{
    auto it = OpenViewers().find(result);
    if (it == OpenViewers().end())
        return;
    CRevoCavPcViewAuto* object = it->second;
    OpenViewers().erase(it);
    delete object;
}

CRevoCavPcViewAuto::CRevoCavPcViewAuto(std::unique_ptr<CCavPcView> view, unsigned serial)
    : m_view(std::move(view)), m_serial(serial)
{
    // The viewer owns itself like a window: clients' references do not keep it.
    SetClientOwned(false);
}

CRevoCavPcViewAuto::~CRevoCavPcViewAuto()
{
    auto it = OpenViewers().find(m_view->GetResult());
    if (it != OpenViewers().end() && it->second == this)
        OpenViewers().erase(it);
}

CCavPcView& CRevoCavPcViewAuto::Live() const
{
    return *m_view;
}

CAutoObject* CRevoCavPcViewAuto::CurrentData()
{
    // A copy: the viewer computes its shown data anew on every switch.
    return CopyFor(Live().GetCurrentData(), Live().GetResult());
}

CAutoObject* CRevoCavPcViewAuto::CurrentOAData()
{
    return CopyFor(Live().GetCurrentOAData(), Live().GetResult());
}

void CRevoCavPcViewAuto::SwitchToSplContributionView() { Live().SetView(CCavPcView::kSplContribution); }
void CRevoCavPcViewAuto::SwitchToSplView() { Live().SetView(CCavPcView::kSpl); }
void CRevoCavPcViewAuto::SwitchToContributionView() { Live().SetView(CCavPcView::kContribution); }
void CRevoCavPcViewAuto::SwitchToEachPartContributionView() { Live().SetView(CCavPcView::kEachPart); }
void CRevoCavPcViewAuto::SwitchToTrimAbsorptionView() { Live().SetView(CCavPcView::kTrimAbsorption); }
void CRevoCavPcViewAuto::SwitchToFlatView() { Live().SetWeighting(0); }
void CRevoCavPcViewAuto::SwitchToAWeightView() { Live().SetWeighting(1); }

bool CRevoCavPcViewAuto::CopyCurrentData()
{
    // The automation server runs without a window system and so without a clipboard.
    return false;
}

void CRevoCavPcViewAuto::CloseWindow()
{
    // Posted, as a window's close: the object answers until the call has returned.
    const CHSEAResultData* result = m_view->GetResult();
    const unsigned serial = m_serial;
    auto close = [result, serial] {
        CRevoCavPcViewAuto* open = Find(result);
        if (open && open->m_serial == serial)
            Close(result);
    };
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), close, Qt::QueuedConnection);
    else
        close();
}

CAutoObject* CRevoCavPcViewAuto::GetTransmissionPowerData()
{
    return CRevoElementAuto::MakeOwned(Live().MakeTransmissionPowerData(), Live().GetResult());
}

CAutoObject* CRevoCavPcViewAuto::GetAbsorptionPowerData()
{
    return CRevoElementAuto::MakeOwned(Live().MakeAbsorptionPowerData(), Live().GetResult());
}

CAutoObject* CRevoCavPcViewAuto::GetAbsorptionCoefficientData()
{
    return CRevoElementAuto::MakeOwned(Live().MakeAbsorptionCoefficientData(), Live().GetResult());
}
