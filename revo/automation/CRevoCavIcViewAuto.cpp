/*
 * Gives automation clients the cavity input-contribution viewer of a result. The object owns a
 * CCavIcView and forwards to it: the switching members set its view or its weighting and then
 * report the change, and the data members hand out what it currently shows through
 * CRevoViewerRegistry. A map keyed by result finds the open viewer; Open replaces the entry, the
 * destructor removes it, and CloseWindow posts a close for later.
 */
#include "automation/CRevoCavIcViewAuto.h"

#include "automation/CRevoViewerRegistry.h"
#include "views/CCavIcView.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CHSEAResultData.h"

using Viewers = CRevoViewerMap<CRevoCavIcViewAuto>;

const CAutoClass& CRevoCavIcViewAuto::AutoClass()
{
    // Filled once, on first use. The entries stand in the order of the header's numbered members,
    // so keep the two lists in step when adding one.
    static const CAutoClass cls = [] {
        using V = CRevoCavIcViewAuto;
        CAutoClass c(QStringLiteral("CDlgCavIcView"));
        c.Get(QStringLiteral("CurrentData"), &V::CurrentData)                                       // 1
            .Get(QStringLiteral("CurrentOAData"), &V::CurrentOAData)                                // 2
            .WriteMethod(QStringLiteral("SwitchToSplContributionView"), &V::SwitchToSplContributionView) // 3
            .WriteMethod(QStringLiteral("SwitchToSplView"), &V::SwitchToSplView)                    // 4
            .WriteMethod(QStringLiteral("SwitchToContributionView"), &V::SwitchToContributionView)  // 5
            .WriteMethod(QStringLiteral("SwitchToFlatView"), &V::SwitchToFlatView)                  // 6
            .WriteMethod(QStringLiteral("SwitchToAWeightView"), &V::SwitchToAWeightView)            // 7
            .WriteMethod(QStringLiteral("CopyCurrentData"), &V::CopyCurrentData)                    // 8
            .WriteMethod(QStringLiteral("CloseWindow"), &V::CloseWindow);                           // 9
        return c;
    }();
    return cls;
}

CRevoCavIcViewAuto* CRevoCavIcViewAuto::Open(CHSEAResultData* result, const QString& cavity, CRevoDocAuto* owner)
{
    if (!result)
        return nullptr;
    // Frees the result's place in the map before the new viewer registers under the same key.
    Close(result);
    // The weighting starts from the registry's default, so a client that needs a certain one
    // should set it after opening.
    auto view = std::make_unique<CCavIcView>(result, cavity, CRevoViewerRegistry::MakeAnnounce(result, owner),
                                             CRevoViewerRegistry::DefaultWeighting());
    auto* object = new CRevoCavIcViewAuto(std::move(view), CRevoViewerRegistry::NextSerial());
    Viewers::Register(result, object);
    return object;
}

CRevoCavIcViewAuto* CRevoCavIcViewAuto::Find(const CHSEAResultData* result) { return Viewers::Find(result); }
void CRevoCavIcViewAuto::Close(const CHSEAResultData* result) { Viewers::Close(result); }

CRevoCavIcViewAuto::CRevoCavIcViewAuto(std::unique_ptr<CCavIcView> view, unsigned serial)
    : m_view(std::move(view)), m_serial(serial)
{
    // The viewer owns itself like a window: clients' references do not keep it.
    SetClientOwned(false);
}

// m_view is destroyed only after this body, so the key can still be read from it.
CRevoCavIcViewAuto::~CRevoCavIcViewAuto() { Viewers::Forget(GetResultKey(), this); }

const CHSEAResultData* CRevoCavIcViewAuto::GetResultKey() const { return m_view->GetResult(); }

CAutoObject* CRevoCavIcViewAuto::CurrentData()
{
    // Passes the view's result along with the data, but not the reference that CopyCurrentData
    // also names.
    return CRevoViewerRegistry::CopyShown(m_view->GetCurrentData(), m_view->GetResult());
}

CAutoObject* CRevoCavIcViewAuto::CurrentOAData()
{
    return CRevoViewerRegistry::CopyShown(m_view->GetCurrentOAData(), m_view->GetResult());
}

void CRevoCavIcViewAuto::SwitchToSplContributionView()
{
    m_view->SetView(CCavIcView::kSplContribution);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavIcViewAuto::SwitchToSplView()
{
    m_view->SetView(CCavIcView::kSpl);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavIcViewAuto::SwitchToContributionView()
{
    m_view->SetView(CCavIcView::kContribution);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavIcViewAuto::SwitchToFlatView()
{
    // Weighting 0 is flat and 1 is A. It is set apart from SetView, so choosing a weighting does
    // not itself pick another view.
    m_view->SetWeighting(0);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavIcViewAuto::SwitchToAWeightView()
{
    m_view->SetWeighting(1);
    CRevoViewerRegistry::ViewerChanged(this);
}

bool CRevoCavIcViewAuto::CopyCurrentData()
{
    // Names both the result and the view's reference, since the written data may involve either.
    return CRevoViewerRegistry::CopyCurrentData(m_view->WriteCurrentData(), {m_view->GetResult(), m_view->GetReference()});
}

// Only posts the close, so this call returns on a living object; the serial tells this viewer from
// a later one opened for the same result.
void CRevoCavIcViewAuto::CloseWindow() { Viewers::PostClose(GetResultKey(), m_serial); }
