// The band contribution viewers as automation objects: the input-contribution viewer (11
// members) and the power-contribution viewer (14 members) at one band. Each lists at most the
// target's contributors at the chosen band in the chosen display mode. Opening one for a result
// closes the result's open one of its kind; it lives until CloseWindow's posted close is
// handled, another is opened, or its result is deleted.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <memory>

class CBandContView;
class CHSEAResultData;
class CIcView;
class CPcView;
class CRevoDocAuto;

/// What both band viewers answer.
class CRevoBandViewAuto : public CAutoObject {
public:
    ~CRevoBandViewAuto() override;
    CBandContView& View() const { return *m_view; }
    const CHSEAResultData* GetResultKey() const;
    unsigned GetSerial() const { return m_serial; }

    int SubsystemCount() const;
    QString Subsystem(int i) const;
    double CurrentValue(int i) const;
    int FreqCount() const;
    double Freq(int band) const;
    void SetFreqIndex(int band);
    void SwitchToPercentView();
    void SwitchToLinearView();
    void SwitchToDecibelView();
    bool CopyCurrentData();

protected:
    CRevoBandViewAuto(std::unique_ptr<CBandContView> view, unsigned serial);

    std::unique_ptr<CBandContView> m_view;
    unsigned m_serial;
};

class CRevoIcViewAuto : public CRevoBandViewAuto {
    DECLARE_AUTO_CLASS()
public:
    static CRevoIcViewAuto* Open(CHSEAResultData* result, const QString& target, CRevoDocAuto* owner);
    static CRevoIcViewAuto* Find(const CHSEAResultData* result);
    static void Close(const CHSEAResultData* result);
    ~CRevoIcViewAuto() override;
    void CloseWindow();

private:
    using CRevoBandViewAuto::CRevoBandViewAuto;
};

class CRevoPcViewAuto : public CRevoBandViewAuto {
    DECLARE_AUTO_CLASS()
public:
    static CRevoPcViewAuto* Open(CHSEAResultData* result, const QString& target, CRevoDocAuto* owner);
    static CRevoPcViewAuto* Find(const CHSEAResultData* result);
    static void Close(const CHSEAResultData* result);
    ~CRevoPcViewAuto() override;
    CPcView& PcView() const;
    void SwitchToContributionView();
    void SwitchToEachPartContributionView();
    void SwitchToTrimAbsorptionView();
    void CloseWindow();

private:
    using CRevoBandViewAuto::CRevoBandViewAuto;
};
