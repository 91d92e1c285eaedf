/*
 * Puts a viewer behind a scriptable object and files that object in a map keyed by the result it
 * shows. Open clears the result's place, builds the viewer, wraps it with a new serial number and
 * registers it; the destructor takes the entry out again. Script calls go straight to the wrapped
 * viewer, and a view switch is followed by a change notice to the registry.
 */
#include "automation/CRevoCavPcPartViewAuto.h"

#include "automation/CRevoViewerRegistry.h"
#include "views/CCavPcPartView.h"

#include "element/CZoVecFunc.h"
#include "model/CHSEAResultData.h"

using Viewers = CRevoViewerMap<CRevoCavPcPartViewAuto>;

const CAutoClass& CRevoCavPcPartViewAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using V = CRevoCavPcPartViewAuto;
        CAutoClass c(QStringLiteral("CDlgCavPcPartView"));
        c.Get(QStringLiteral("CurrentData"), &V::CurrentData)                                                // 1
            .WriteMethod(QStringLiteral("SwitchToEachPartContributionView"), &V::SwitchToEachPartContributionView) // 2
            .WriteMethod(QStringLiteral("SwitchToTrimAbsorptionView"), &V::SwitchToTrimAbsorptionView)        // 3
            .WriteMethod(QStringLiteral("CopyCurrentData"), &V::CopyCurrentData)                              // 4
            .WriteMethod(QStringLiteral("CloseWindow"), &V::CloseWindow);                                     // 5
        return c;
    }();
    return cls;
}

CRevoCavPcPartViewAuto* CRevoCavPcPartViewAuto::Open(CHSEAResultData* result, const QString& cavity,
                                                     CRevoDocAuto* owner)
{
    if (!result)
        return nullptr;
    // Must come before Register: Close looks up by result, so later it would find the new object.
    Close(result);
    auto view = std::make_unique<CCavPcPartView>(result, cavity, CRevoViewerRegistry::MakeAnnounce(result, owner));
    auto* object = new CRevoCavPcPartViewAuto(std::move(view), CRevoViewerRegistry::NextSerial());
    Viewers::Register(result, object);
    return object;
}

CRevoCavPcPartViewAuto* CRevoCavPcPartViewAuto::Find(const CHSEAResultData* result) { return Viewers::Find(result); }
void CRevoCavPcPartViewAuto::Close(const CHSEAResultData* result) { Viewers::Close(result); }

CRevoCavPcPartViewAuto::CRevoCavPcPartViewAuto(std::unique_ptr<CCavPcPartView> view, unsigned serial)
    : m_view(std::move(view)), m_serial(serial)
{
    SetClientOwned(false);
}

// The key is read through m_view, which still exists here because members are destroyed after the
// destructor body.
CRevoCavPcPartViewAuto::~CRevoCavPcPartViewAuto() { Viewers::Forget(GetResultKey(), this); }

const CHSEAResultData* CRevoCavPcPartViewAuto::GetResultKey() const { return m_view->GetResult(); }

CAutoObject* CRevoCavPcPartViewAuto::CurrentData()
{
    return CRevoViewerRegistry::CopyShown(m_view->GetCurrentData(), m_view->GetResult());
}

void CRevoCavPcPartViewAuto::SwitchToEachPartContributionView()
{
    // The viewer's name for the each-part contribution is transmission; absorption is its other
    // view here.
    m_view->SetView(CCavPcPartView::kTransmission);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoCavPcPartViewAuto::SwitchToTrimAbsorptionView()
{
    m_view->SetView(CCavPcPartView::kAbsorption);
    CRevoViewerRegistry::ViewerChanged(this);
}

bool CRevoCavPcPartViewAuto::CopyCurrentData()
{
    return CRevoViewerRegistry::CopyCurrentData(m_view->WriteCurrentData(), {m_view->GetResult(), m_view->GetReference()});
}

// Passes the key and serial instead of a pointer, so the posted request does not rest on this
// object still existing; a later viewer of the same result carries its own serial.
void CRevoCavPcPartViewAuto::CloseWindow() { Viewers::PostClose(GetResultKey(), m_serial); }
