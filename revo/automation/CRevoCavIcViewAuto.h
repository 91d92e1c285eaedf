// The cavity input-contribution viewer as an automation object (the 9 members of its table).
// Opening one for a result closes the result's open one; it lives until CloseWindow's posted
// close is handled, another is opened for its result, or its result is deleted.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <memory>

class CCavIcView;
class CHSEAResultData;
class CRevoDocAuto;

class CRevoCavIcViewAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    /// Closes the result's open viewer and opens a new one for `cavity` (with its wave mark).
    static CRevoCavIcViewAuto* Open(CHSEAResultData* result, const QString& cavity, CRevoDocAuto* owner);
    static CRevoCavIcViewAuto* Find(const CHSEAResultData* result);
    static void Close(const CHSEAResultData* result);

    ~CRevoCavIcViewAuto() override;
    CCavIcView& View() const { return *m_view; }
    const CHSEAResultData* GetResultKey() const;
    unsigned GetSerial() const { return m_serial; }

    // --- members, in table order -----------------------------------------------------------------
    CAutoObject* CurrentData();              // 1
    CAutoObject* CurrentOAData();            // 2
    void SwitchToSplContributionView();      // 3
    void SwitchToSplView();                  // 4
    void SwitchToContributionView();         // 5
    void SwitchToFlatView();                 // 6
    void SwitchToAWeightView();              // 7
    bool CopyCurrentData();                  // 8
    void CloseWindow();                      // 9

private:
    CRevoCavIcViewAuto(std::unique_ptr<CCavIcView> view, unsigned serial);

    std::unique_ptr<CCavIcView> m_view;
    unsigned m_serial;
};
