/*
 * Scans a solve result for negative modal energies and keeps the findings per frequency band, with
 * formatted texts for a list. FindNegativeEnergies has to run before the records mean anything;
 * until then each band is empty.
 */
#include "modify/CDlgEnergyCheck.h"

#include "model/CHSEAResultData.h"

#include "element/CZoVecFunc.h"

#include <algorithm>

CDlgEnergyCheck::CDlgEnergyCheck(CHSEAResultData* result)
    : m_result(result)
{
    if (m_result)
        m_bands.resize(size_t(m_result->GetFreqCount()));
}

bool CDlgEnergyCheck::FindNegativeEnergies()
{
    // Old findings are dropped first, so the check can be repeated and a missing energy vector
    // leaves no stale records.
    for (auto& band : m_bands)
        band.clear();
    const CZoVecFunc* energies = m_result ? m_result->GetModalEnergyData(0) : nullptr;
    if (!energies)
        return false;
    const std::vector<int>& flags = m_result->GetBandFlags();
    // The smallest of the three sizes bounds the loop: 20 bands, 18 data rows and 20 flags check
    // bands 0 to 17.
    const int bands = std::min({int(m_bands.size()), energies->GetDataCount(), int(flags.size())});
    bool found = false;
    for (int b = 0; b < bands; ++b) {
        if (!flags[size_t(b)])
            continue;
        for (int c = 0; c < energies->GetSubsystemCount(); ++c) {
            if (energies->DataValue(b, c) < 0.0) {
                m_bands[size_t(b)].push_back({energies->GetSubsystem(c), c});
                found = true;
            }
        }
    }
    return found;
}

QString CDlgEnergyCheck::GetBandLabel(int band) const
{
    if (!m_result || band < 0 || band >= GetBandCount())
        return QString();
    return QString::asprintf("%g", m_result->GetFreq(band));
}

const std::vector<ErrSubsystem>& CDlgEnergyCheck::GetRecords(int band) const
{
    // A static empty list lets an out-of-range band return a valid reference.
    static const std::vector<ErrSubsystem> none;
    return band >= 0 && band < GetBandCount() ? m_bands[size_t(band)] : none;
}

QString CDlgEnergyCheck::GetEnergyText(int band, const ErrSubsystem& record) const
{
    const CZoVecFunc* energies = m_result ? m_result->GetModalEnergyData(0) : nullptr;
    if (!energies || band < 0 || band >= energies->GetDataCount() || record.column < 0
        || record.column >= energies->GetSubsystemCount())
        return QString();
    return QString::asprintf("%11.2e", energies->DataValue(band, record.column));
}
