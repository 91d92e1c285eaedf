// The document of the power-contribution overview: for one input power, the power-contribution
// case of each model turned into percentage shares of the total power per band and contributing
// subsystem, the subsystems ordered into a panel group and a cavity group with a colour each,
// the (at most 100) subsystems the graph shows, and the whole as tab-separated text.
#pragma once

#include "shell/CHarloResultDoc.h"

#include <cstdint>

class CCasePcData;
class CHarloProject;

class CPcOverviewDoc : public CHarloResultDoc {
public:
    static constexpr int kMaxShown = 100;
    static constexpr double kFloor = 1e-10;

    /// What one case shows.
    struct Case {
        const CCasePcData* data = nullptr;
        int modelIndex = -1;
        QString modelName;
        std::vector<double> freqs;              ///< band centres
        QStringList entries;                    ///< panel group first, then cavity group
        std::vector<int> sources;               ///< per entry, the case's subsystem it sums
        std::vector<std::vector<double>> share; ///< [band][entry], percent, at least kFloor
        std::vector<uint32_t> colours;          ///< per entry, 0x00BBGGRR
        std::vector<int> shown;                 ///< entries shown, in the order chosen
        int lastPanelEntry = -1;
    };

    CPcOverviewDoc() = default;

    /// Keeps the models that have a case (in order) with their names.
    void SetCases(const CZoArray<int>& models, const std::vector<CMElement*>& cases);
    /// Takes the routing's models, cases, title and subtitle, then rebuilds.
    void Rebuild() override;
    /// The cases' shares come from the models' case data: the window closes once one is gone.
    bool ClosesWhenElementGone() const override { return true; }
    /// Rebuilds every case's shares, colours and shown entries.
    void UpdateCurves();

    int GetCurveCount() const { return int(m_cases.size()); }
    const Case& GetCase(int c) const { return m_cases[size_t(c)]; }
    bool IsEntryShown(int c, int entry) const;
    const QString& GetGraphTitle() const { return GetRouteData().title; }
    const QString& GetSubtitle() const { return GetRouteData().subtitle; }

    /// The clipboard text: title, subtitle, and per case its model, a header and a line per band.
    QString WriteText() const;

    /// Hue 0..359, saturation and value 0..255, as a COLORREF (R + 256 G + 65536 B).
    static uint32_t HsvToRgb(int hue, int saturation, int value);
    /// m colours: hues spread over 350 degrees, values and saturations stepped in groups of 7,
    /// placed in slots by a generator that restarts at every call.
    static std::vector<uint32_t> MakeColourTable(int m, int valueSpan, int saturationDivisor);

private:
    void BuildCase(Case& c) const;

    std::vector<Case> m_cases;
};
