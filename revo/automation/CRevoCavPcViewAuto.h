// The cavity power-contribution viewer as an automation object (the 14 members of its table).
// One viewer per result is open at a time: opening one for a result closes the result's open
// one. The viewer lives until CloseWindow's posted close is handled, until another is opened
// for its result, or until its result is deleted; its object then fails every call.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <memory>

class CAutoObject;
class CCavPcView;
class CHSEAResultData;
class CMElement;
class CRevoDocAuto;

class CRevoCavPcViewAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    /// Closes the result's open viewer and opens a new one for `cavity` (with its wave mark);
    /// `owner` (may be null) hears of the tables the viewer adds to the result.
    static CRevoCavPcViewAuto* Open(CHSEAResultData* result, const QString& cavity, CRevoDocAuto* owner);
    /// The result's open viewer, null when none.
    static CRevoCavPcViewAuto* Find(const CHSEAResultData* result);
    /// Closes (deletes) the result's open viewer at once.
    static void Close(const CHSEAResultData* result);

    ~CRevoCavPcViewAuto() override;

    CCavPcView& View() const { return *m_view; }
    const CHSEAResultData* GetResultKey() const;
    unsigned GetSerial() const { return m_serial; }

    // --- members, in table order -----------------------------------------------------------------
    CAutoObject* CurrentData();                      // 1
    CAutoObject* CurrentOAData();                    // 2
    void SwitchToSplContributionView();              // 3
    void SwitchToSplView();                          // 4
    void SwitchToContributionView();                 // 5
    void SwitchToEachPartContributionView();         // 6
    void SwitchToTrimAbsorptionView();               // 7
    void SwitchToFlatView();                         // 8
    void SwitchToAWeightView();                      // 9
    bool CopyCurrentData();                          // 10
    void CloseWindow();                              // 11
    CAutoObject* GetTransmissionPowerData();         // 12
    CAutoObject* GetAbsorptionPowerData();           // 13
    CAutoObject* GetAbsorptionCoefficientData();     // 14

private:
    CRevoCavPcViewAuto(std::unique_ptr<CCavPcView> view, unsigned serial);
    CCavPcView& Live() const;

    std::unique_ptr<CCavPcView> m_view;
    unsigned m_serial;
};
