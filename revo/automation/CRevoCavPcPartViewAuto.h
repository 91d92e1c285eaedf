// The cavity power-contribution-by-part viewer as an automation object (the 5 members of its
// table). Opening one for a result closes the result's open one; it lives until CloseWindow's
// posted close is handled, another is opened for its result, or its result is deleted.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <memory>

class CCavPcPartView;
class CHSEAResultData;
class CRevoDocAuto;

class CRevoCavPcPartViewAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    static CRevoCavPcPartViewAuto* Open(CHSEAResultData* result, const QString& cavity, CRevoDocAuto* owner);
    static CRevoCavPcPartViewAuto* Find(const CHSEAResultData* result);
    static void Close(const CHSEAResultData* result);

    ~CRevoCavPcPartViewAuto() override;
    CCavPcPartView& View() const { return *m_view; }
    const CHSEAResultData* GetResultKey() const;
    unsigned GetSerial() const { return m_serial; }

    // --- members, in table order -----------------------------------------------------------------
    CAutoObject* CurrentData();                  // 1
    void SwitchToEachPartContributionView();     // 2
    void SwitchToTrimAbsorptionView();           // 3
    bool CopyCurrentData();                      // 4
    void CloseWindow();                          // 5

private:
    CRevoCavPcPartViewAuto(std::unique_ptr<CCavPcPartView> view, unsigned serial);

    std::unique_ptr<CCavPcPartView> m_view;
    unsigned m_serial;
};
