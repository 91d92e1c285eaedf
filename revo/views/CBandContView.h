// What the band contribution viewers show, without a window: for one result and one target
// subsystem, how much each subsystem contributes at one band, largest first, in percent, in
// linear units or in decibels. CIcView lists the sources of the target's energy; CPcView the
// power flowing into the target and, for a cavity target, the power each bounding shell passes
// (view 1) or its trims absorb (view 2). The contribution tables stay children of the result;
// the cavity power contribution belongs to the viewer.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CCavPowerCont;
class CHSEAPowerContribution;
class CHSEAResultData;
class CInputContribution;
class CMElement;
class CZoFuncElement;

class CBandContView {
public:
    using Announce = std::function<void(CMElement*)>;
    enum Mode { kPercent = 0, kLinear = 1, kDecibel = 2 };
    static constexpr double kNoLevel = -307.0;
    /// The chart and the colour bar show at most this many subsystems.
    static constexpr int kMaxBars = 20;

    virtual ~CBandContView();
    CBandContView(const CBandContView&) = delete;
    CBandContView& operator=(const CBandContView&) = delete;

    CHSEAResultData* GetResult() const { return m_pResult; }
    const QString& GetTarget() const { return m_target; }
    int GetMode() const { return m_mode; }
    /// -1 until the table has bands.
    int GetBand() const { return m_band; }
    int GetFreqCount() const;
    double GetFreq(int band) const;
    /// The band's label as the band combo shows it ("%sHz").
    QString GetBandLabel(int band) const;

    void SetMode(int mode);
    /// False (nothing changed) for a band outside the table.
    bool SetBand(int band);

    /// The listed subsystems and their values in the current mode (and view), largest first.
    const QStringList& GetNames() const { return m_names; }
    const std::vector<double>& GetValues() const { return m_values; }
    /// The chart title of the current band and view.
    virtual QString GetTitle() const = 0;
    /// The value-axis title with its unit and, when k is not 0, the power of ten k.
    virtual QString GetAxisTitle(int exponent) const = 0;
    /// "%s\t[unit]" and a line per listed subsystem: the clipboard text of the current band.
    QString WriteCurrentData() const;

    /// Lists the values of the current band, mode and view anew.
    virtual void Compute() = 0;

protected:
    CBandContView(CHSEAResultData* result, const QString& target);
    const CZoFuncElement* Table() const;
    /// 10 log10 x, -307 when x is not positive.
    static double Decibel(double x);

    CHSEAResultData* m_pResult;
    QString m_target;
    QString m_tableName;
    int m_band = -1;
    int m_mode = kPercent;
    QStringList m_names;
    std::vector<double> m_values;
};

class CIcView : public CBandContView {
public:
    CIcView(CHSEAResultData* result, const QString& target, const Announce& announce = Announce());
    QString GetTitle() const override;
    QString GetAxisTitle(int exponent) const override;
    void Compute() override;

private:
    CInputContribution* Contribution() const;
};

class CPcView : public CBandContView {
public:
    enum View { kContribution = 0, kEachPart = 1, kTrimAbsorption = 2 };

    CPcView(CHSEAResultData* result, const QString& target, const Announce& announce = Announce());
    ~CPcView() override;

    int GetView() const { return m_view; }
    /// Views 1 and 2 need the cavity power contribution; without it they keep the list.
    void SetView(int view);
    const CCavPowerCont* GetCavPowerCont() const { return m_cavPowerCont.get(); }
    QString GetTitle() const override;
    QString GetAxisTitle(int exponent) const override;
    void Compute() override;

private:
    CHSEAPowerContribution* Contribution() const;

    int m_view = kContribution;
    std::unique_ptr<CCavPowerCont> m_cavPowerCont;
};
