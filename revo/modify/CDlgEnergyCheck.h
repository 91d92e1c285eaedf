// The modal energy check after a solve, without its window: the subsystems whose modal energy
// came out negative, band by band, as the check dialog lists them.
#pragma once

#include <QString>

#include <vector>

class CHSEAResultData;

/// One subsystem found by a check. The last three fields belong to the loss-factor matrix check
/// and stay unset here.
struct ErrSubsystem {
    QString name;
    int column = -1;           ///< the subsystem's column in the result's modal-energy vector
    double ratio = 0.0;
    double margin = 0.0;
    double correction = 0.0;
};

class CDlgEnergyCheck {
public:
    static constexpr int kResource = 5094;

    /// `result` is not owned.
    explicit CDlgEnergyCheck(CHSEAResultData* result);

    /// Fills the records of every band whose calculation flag is set; true when a subsystem has
    /// a negative modal energy in some band.
    bool FindNegativeEnergies();

    CHSEAResultData* GetResult() const { return m_result; }
    int GetBandCount() const { return int(m_bands.size()); }
    /// "%g" of the band's frequency.
    QString GetBandLabel(int band) const;
    /// The records of a band (empty out of range).
    const std::vector<ErrSubsystem>& GetRecords(int band) const;
    /// "%11.2e" of the record's modal energy in the band.
    QString GetEnergyText(int band, const ErrSubsystem& record) const;

private:
    CHSEAResultData* m_result;
    std::vector<std::vector<ErrSubsystem>> m_bands;
};
