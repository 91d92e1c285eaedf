/*
 * Lets automation clients read and drive the two viewers that show contributions at one band. The
 * shared base owns the view and answers from it; members that change the band or the display mode
 * then tell CRevoViewerRegistry. Each derived class uses its own map keyed by result, so viewers
 * of both kinds can be open for one result. Open closes the result's old viewer, builds the view
 * and the object around it, and registers the object; the destructor takes the entry out again,
 * while CloseWindow only posts the close.
 */
#include "automation/CRevoBandViewAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoViewerRegistry.h"
#include "views/CBandContView.h"

#include "model/CHSEAResultData.h"

using IcViewers = CRevoViewerMap<CRevoIcViewAuto>;
using PcViewers = CRevoViewerMap<CRevoPcViewAuto>;

// --- shared members ---------------------------------------------------------------------------------

CRevoBandViewAuto::CRevoBandViewAuto(std::unique_ptr<CBandContView> view, unsigned serial)
    : m_view(std::move(view)), m_serial(serial)
{
    // The viewer owns itself like a window: clients' references do not keep it.
    SetClientOwned(false);
}

// Defaulted here, where CBandContView is complete: the header only declares it, and the unique_ptr
// needs the full type to delete the view.
CRevoBandViewAuto::~CRevoBandViewAuto() = default;

// Reads the key from the view, so m_view must be set. The derived destructors may still call this,
// because the base's members outlive their bodies.
const CHSEAResultData* CRevoBandViewAuto::GetResultKey() const { return m_view->GetResult(); }

// Counts the values, yet Subsystem uses the same count for the names, so the view must keep both
// lists equally long. The count is taken anew at each call.
int CRevoBandViewAuto::SubsystemCount() const { return int(m_view->GetValues().size()); }

QString CRevoBandViewAuto::Subsystem(int i) const
{
    // Indexes start at 0: with 3 contributors 0 to 2 pass, and 3 raises the out-of-range error.
    // The last argument, 1, is the position of `i` in the client's call, not a lower bound.
    CRevoAutoArgs::CheckIndex(i, SubsystemCount(), 1);
    return m_view->GetNames()[i];
}

double CRevoBandViewAuto::CurrentValue(int i) const
{
    CRevoAutoArgs::CheckIndex(i, SubsystemCount(), 1);
    return m_view->GetValues()[size_t(i)];
}

int CRevoBandViewAuto::FreqCount() const { return m_view->GetFreqCount(); }

double CRevoBandViewAuto::Freq(int band) const
{
    // Takes any band of the view, not just the chosen one, and leaves the choice as it is.
    CRevoAutoArgs::CheckIndex(band, FreqCount(), 1);
    return m_view->GetFreq(band);
}

void CRevoBandViewAuto::SetFreqIndex(int band)
{
    // Checked before the view is touched, so a bad index raises with the old band still set and no
    // change reported. With 5 bands, 4 is the last one accepted.
    CRevoAutoArgs::CheckIndex(band, FreqCount(), 1);
    m_view->SetBand(band);
    // Comes after SetBand, so that whatever reacts to the change finds the new band in the view.
    CRevoViewerRegistry::ViewerChanged(this);
}

void CRevoBandViewAuto::SwitchToPercentView()
{
    m_view->SetMode(CBandContView::kPercent);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoBandViewAuto::SwitchToLinearView()
{
    m_view->SetMode(CBandContView::kLinear);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoBandViewAuto::SwitchToDecibelView()
{
    m_view->SetMode(CBandContView::kDecibel);
    CRevoViewerRegistry::ViewerChanged(this);
}

bool CRevoBandViewAuto::CopyCurrentData()
{
    // The second argument is a list of the results involved. There is one here; the cavity viewer
    // passes its reference as well.
    return CRevoViewerRegistry::CopyCurrentData(m_view->WriteCurrentData(), {m_view->GetResult()});
}

// --- input contribution at one band ---------------------------------------------------------------------

const CAutoClass& CRevoIcViewAuto::AutoClass()
{
    // Built on the first call and kept for the program's life, so later calls return a reference
    // to the same table.
    static const CAutoClass cls = [] {
        using V = CRevoIcViewAuto;
        CAutoClass c(QStringLiteral("CDlgIcView"));
        // The inherited members have pointers of the base class's type even when written &V::,
        // while CloseWindow is V's own; the table has to accept both. Get or WriteMethod also
        // records whether a member reads, which CRevoCallGate::Run goes by while the program is
        // busy.
        c.Get(QStringLiteral("SubsystemCount"), &V::SubsystemCount)                 // 1
            .Get(QStringLiteral("Subsystem"), &V::Subsystem)                        // 2
            .Get(QStringLiteral("CurrentValue"), &V::CurrentValue)                  // 3
            .Get(QStringLiteral("FreqCount"), &V::FreqCount)                        // 4
            .Get(QStringLiteral("Freq"), &V::Freq)                                  // 5
            .WriteMethod(QStringLiteral("SetFreqIndex"), &V::SetFreqIndex)          // 6
            .WriteMethod(QStringLiteral("SwitchToPercentView"), &V::SwitchToPercentView) // 7
            .WriteMethod(QStringLiteral("SwitchToLinearView"), &V::SwitchToLinearView)   // 8
            .WriteMethod(QStringLiteral("SwitchToDecibelView"), &V::SwitchToDecibelView) // 9
            .WriteMethod(QStringLiteral("CopyCurrentData"), &V::CopyCurrentData)    // 10
            .WriteMethod(QStringLiteral("CloseWindow"), &V::CloseWindow);           // 11
        return c;
    }();
    return cls;
}

CRevoIcViewAuto* CRevoIcViewAuto::Open(CHSEAResultData* result, const QString& target, CRevoDocAuto* owner)
{
    // Without a result there is no key to register under; the caller gets null and no open viewer
    // is closed.
    if (!result)
        return nullptr;
    // Has to precede Register, since the old and the new viewer share the same key.
    Close(result);
    auto view = std::make_unique<CIcView>(result, target, CRevoViewerRegistry::MakeAnnounce(result, owner));
    // Plain new, because the inherited constructor stays protected and make_unique could not call
    // it. The returned pointer is not the caller's to delete.
    auto* object = new CRevoIcViewAuto(std::move(view), CRevoViewerRegistry::NextSerial());
    IcViewers::Register(result, object);
    return object;
}

CRevoIcViewAuto* CRevoIcViewAuto::Find(const CHSEAResultData* result) { return IcViewers::Find(result); }
void CRevoIcViewAuto::Close(const CHSEAResultData* result) { IcViewers::Close(result); }
// Done here and not in the base, since the map is typed by the derived class. Passing `this` along
// with the key says which viewer is going.
CRevoIcViewAuto::~CRevoIcViewAuto() { IcViewers::Forget(GetResultKey(), this); }
// The close is handled later, so the object outlives the call that asks for it. The serial
// identifies this viewer, as another may be open for the same result by then.
void CRevoIcViewAuto::CloseWindow() { IcViewers::PostClose(GetResultKey(), m_serial); }

// --- power contribution at one band ---------------------------------------------------------------------

const CAutoClass& CRevoPcViewAuto::AutoClass()
{
    // The three view members take places 7 to 9, so SwitchToPercentView is 10 here but 7 in the
    // input-contribution table; the numbers do not carry over between the classes.
    static const CAutoClass cls = [] {
        using V = CRevoPcViewAuto;
        CAutoClass c(QStringLiteral("CDlgPcView"));
        c.Get(QStringLiteral("SubsystemCount"), &V::SubsystemCount)                                             // 1
            .Get(QStringLiteral("Subsystem"), &V::Subsystem)                                                    // 2
            .Get(QStringLiteral("CurrentValue"), &V::CurrentValue)                                              // 3
            .Get(QStringLiteral("FreqCount"), &V::FreqCount)                                                    // 4
            .Get(QStringLiteral("Freq"), &V::Freq)                                                              // 5
            .WriteMethod(QStringLiteral("SetFreqIndex"), &V::SetFreqIndex)                                      // 6
            .WriteMethod(QStringLiteral("SwitchToContributionView"), &V::SwitchToContributionView)              // 7
            .WriteMethod(QStringLiteral("SwitchToEachPartContributionView"), &V::SwitchToEachPartContributionView)   // 8
            .WriteMethod(QStringLiteral("SwitchToTrimAbsorptionView"), &V::SwitchToTrimAbsorptionView)          // 9
            .WriteMethod(QStringLiteral("SwitchToPercentView"), &V::SwitchToPercentView)                        // 10
            .WriteMethod(QStringLiteral("SwitchToLinearView"), &V::SwitchToLinearView)                          // 11
            .WriteMethod(QStringLiteral("SwitchToDecibelView"), &V::SwitchToDecibelView)                        // 12
            .WriteMethod(QStringLiteral("CopyCurrentData"), &V::CopyCurrentData)                                // 13
            .WriteMethod(QStringLiteral("CloseWindow"), &V::CloseWindow);                                       // 14
        return c;
    }();
    return cls;
}

CRevoPcViewAuto* CRevoPcViewAuto::Open(CHSEAResultData* result, const QString& target, CRevoDocAuto* owner)
{
    if (!result)
        return nullptr;
    // Closes through PcViewers only, so an input-contribution viewer of the same result stays
    // open.
    Close(result);
    auto view = std::make_unique<CPcView>(result, target, CRevoViewerRegistry::MakeAnnounce(result, owner));
    auto* object = new CRevoPcViewAuto(std::move(view), CRevoViewerRegistry::NextSerial());
    PcViewers::Register(result, object);
    return object;
}

CRevoPcViewAuto* CRevoPcViewAuto::Find(const CHSEAResultData* result) { return PcViewers::Find(result); }
void CRevoPcViewAuto::Close(const CHSEAResultData* result) { PcViewers::Close(result); }
CRevoPcViewAuto::~CRevoPcViewAuto() { PcViewers::Forget(GetResultKey(), this); }
void CRevoPcViewAuto::CloseWindow() { PcViewers::PostClose(GetResultKey(), m_serial); }

// The cast is unchecked and relies on Open, which passes a CPcView to a constructor that would
// accept any CBandContView.
CPcView& CRevoPcViewAuto::PcView() const { return static_cast<CPcView&>(*m_view); }
void CRevoPcViewAuto::SwitchToContributionView()
{
    // Picks which contributions are shown, through CPcView; the percent, linear and decibel
    // members set the display mode separately through the base.
    PcView().SetView(CPcView::kContribution);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoPcViewAuto::SwitchToEachPartContributionView()
{
    PcView().SetView(CPcView::kEachPart);
    CRevoViewerRegistry::ViewerChanged(this);
}
void CRevoPcViewAuto::SwitchToTrimAbsorptionView()
{
    PcView().SetView(CPcView::kTrimAbsorption);
    CRevoViewerRegistry::ViewerChanged(this);
}
