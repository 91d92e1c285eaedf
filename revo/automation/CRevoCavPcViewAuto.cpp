/*
 * Lets scripts drive a cavity contribution viewer and take its data out as tables. Open replaces
 * whatever viewer the result has, and the map keyed by result then serves Find, Close and the
 * posted close. Members reach the viewer through Live, change its view or weighting and then tell
 * the registry, in that order, so that a listener reads the new state. Data leaves in two ways: as
 * copies of what is shown, or as tables the viewer makes on request.
 */
#include "automation/CRevoCavPcViewAuto.h"

#include "views/CCavPcView.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "automation/CRevoViewerRegistry.h"
#include "shell/CRevoProject.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"


using Viewers = CRevoViewerMap<CRevoCavPcViewAuto>;

const CAutoClass& CRevoCavPcViewAuto::AutoClass()
{
    // Built once, on the first call, and shared by every object of the class. The numbers beside
    // the entries match those in the header, so a member added or moved has to change in both
    // places.
    static const CAutoClass cls = [] {
        using V = CRevoCavPcViewAuto;
        CAutoClass c(QStringLiteral("CDlgCavPcView"));
        c.Get(QStringLiteral("CurrentData"), &V::CurrentData)                                            // 1
            .Get(QStringLiteral("CurrentOAData"), &V::CurrentOAData)                                     // 2
            .WriteMethod(QStringLiteral("SwitchToSplContributionView"), &V::SwitchToSplContributionView) // 3
            .WriteMethod(QStringLiteral("SwitchToSplView"), &V::SwitchToSplView)                         // 4
            .WriteMethod(QStringLiteral("SwitchToContributionView"), &V::SwitchToContributionView)       // 5
            .WriteMethod(QStringLiteral("SwitchToEachPartContributionView"), &V::SwitchToEachPartContributionView) // 6
            .WriteMethod(QStringLiteral("SwitchToTrimAbsorptionView"), &V::SwitchToTrimAbsorptionView)   // 7
            .WriteMethod(QStringLiteral("SwitchToFlatView"), &V::SwitchToFlatView)                       // 8
            .WriteMethod(QStringLiteral("SwitchToAWeightView"), &V::SwitchToAWeightView)                 // 9
            .WriteMethod(QStringLiteral("CopyCurrentData"), &V::CopyCurrentData)                         // 10
            .WriteMethod(QStringLiteral("CloseWindow"), &V::CloseWindow)                                 // 11
            .ReadMethod(QStringLiteral("GetTransmissionPowerData"), &V::GetTransmissionPowerData)        // 12
            .ReadMethod(QStringLiteral("GetAbsorptionPowerData"), &V::GetAbsorptionPowerData)            // 13
            .ReadMethod(QStringLiteral("GetAbsorptionCoefficientData"), &V::GetAbsorptionCoefficientData);   // 14
        return c;
    }();
    return cls;
}

CRevoCavPcViewAuto* CRevoCavPcViewAuto::Open(CHSEAResultData* result, const QString& cavity, CRevoDocAuto* owner)
{
    // A null result opens nothing and leaves open viewers alone; the check comes first because the
    // result is the key for closing and registering.
    if (!result)
        return nullptr;
    Close(result);
    // Besides the cavity and the announcer, this viewer takes a starting weighting, which the two
    // weighting switches below can change later.
    auto view = std::make_unique<CCavPcView>(result, cavity, CRevoViewerRegistry::MakeAnnounce(result, owner),
                                             CRevoViewerRegistry::DefaultWeighting());
    // The object takes over the viewer here and is itself held by a raw pointer; registering it is
    // what lets Find and Close reach it afterwards.
    auto* object = new CRevoCavPcViewAuto(std::move(view), CRevoViewerRegistry::NextSerial());
    Viewers::Register(result, object);
    return object;
}

CRevoCavPcViewAuto* CRevoCavPcViewAuto::Find(const CHSEAResultData* result)
{
    return Viewers::Find(result);
}

void CRevoCavPcViewAuto::Close(const CHSEAResultData* result)
{
    Viewers::Close(result);
}

CRevoCavPcViewAuto::CRevoCavPcViewAuto(std::unique_ptr<CCavPcView> view, unsigned serial)
    : m_view(std::move(view)), m_serial(serial)
{
    // The viewer owns itself like a window: clients' references do not keep it.
    SetClientOwned(false);
}

CRevoCavPcViewAuto::~CRevoCavPcViewAuto()
{
    // Has to run while m_view is alive, since the key comes from the viewer; the destructor body
    // is early enough, as members go after it.
    Viewers::Forget(GetResultKey(), this);
}

const CHSEAResultData* CRevoCavPcViewAuto::GetResultKey() const
{
    // The key is not stored separately, so it cannot drift from the result the viewer shows.
    return m_view->GetResult();
}

// The one way by which the script members below get at the viewer. It returns a reference without
// a test, so m_view must be set, as Open does before the object is registered.
CCavPcView& CRevoCavPcViewAuto::Live() const
{
    return *m_view;
}

CAutoObject* CRevoCavPcViewAuto::CurrentData()
{
    // A copy: the viewer computes its shown data anew on every switch.
    return CRevoViewerRegistry::CopyShown(Live().GetCurrentData(), Live().GetResult());
}

CAutoObject* CRevoCavPcViewAuto::CurrentOAData()
{
    // Copied in the same way as CurrentData, but from the viewer's separate OA data.
    return CRevoViewerRegistry::CopyShown(Live().GetCurrentOAData(), Live().GetResult());
}

void CRevoCavPcViewAuto::SwitchToSplContributionView()
{
    Live().SetView(CCavPcView::kSplContribution);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcViewAuto::SwitchToSplView()
{
    Live().SetView(CCavPcView::kSpl);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcViewAuto::SwitchToContributionView()
{
    Live().SetView(CCavPcView::kContribution);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcViewAuto::SwitchToEachPartContributionView()
{
    Live().SetView(CCavPcView::kEachPart);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcViewAuto::SwitchToTrimAbsorptionView()
{
    Live().SetView(CCavPcView::kTrimAbsorption);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcViewAuto::SwitchToFlatView()
{
    // Weighting has its own setter, apart from the view: 0 stands for flat and 1 for A-weighted.
    Live().SetWeighting(0);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcViewAuto::SwitchToAWeightView()
{
    Live().SetWeighting(1);
    CRevoViewerRegistry::ViewerChanged(this);
}

bool CRevoCavPcViewAuto::CopyCurrentData()
{
    // The viewer writes out its data first; the result and the reference go along as a pair.
    return CRevoViewerRegistry::CopyCurrentData(Live().WriteCurrentData(), {Live().GetResult(), Live().GetReference()});
}

void CRevoCavPcViewAuto::CloseWindow()
{
    // Posted, as a window's close: the object answers until the call has returned.
    Viewers::PostClose(GetResultKey(), m_serial);
}

CAutoObject* CRevoCavPcViewAuto::GetTransmissionPowerData()
{
    // Unlike CurrentData, this does not copy the shown data: the viewer makes a table for the
    // call, and the object returned is created as its owner.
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
