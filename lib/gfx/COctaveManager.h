// Frequency-band tables: every data set, model and result keeps one to know its bands.
// Octave and one-third-octave tables use the nominal centre frequencies for display and
// lookup; their band edges come from the exact base-10 ratios (centre 1000 Hz x 10^(k/10),
// edges at 10^(+-1/20) of the exact centre for third octaves and 10^(+-3/20) for octaves),
// so neighbouring bands share one edge value and there is no gap between them.
#pragma once

#include "archive/CObject.h"

#include <QString>

#include <vector>

/// A table of contiguous frequency bands from a first to a last centre frequency.
class COctaveManager : public CObject {
    DECLARE_SERIAL(COctaveManager)

public:
    /// Domain types (as stored in files).
    static constexpr int kThirdOctave = 0;
    static constexpr int kOctave = 1;
    /// Bands of constant width; the width defaults to the first centre frequency.
    static constexpr int kConstantBandwidth = 2;
    /// No band table (what callers get when there is no model).
    static constexpr int kNoDomain = -1;

    /// Lowest and highest centre the octave tables reach (nominal values).
    static constexpr double kLowestNominal = 1.0;
    static constexpr double kHighestNominal = 100000.0;
    /// A constant-bandwidth table never holds more bands than this.
    static constexpr int kMaxConstantBands = 100000;

    /// An empty table (domain kNoDomain).
    COctaveManager();
    /// The bands of `domainType` whose centres run from the band that contains `firstCentre`
    /// to the band that contains `lastCentre`. An unknown domain, a frequency outside the
    /// supported range, or a first band above the last gives an empty table.
    /// `bandWidth` is used only by kConstantBandwidth (<= 0: the first centre).
    COctaveManager(int domainType, double firstCentre, double lastCentre, double bandWidth = 0.0);
    COctaveManager(const COctaveManager&) = default;
    COctaveManager& operator=(const COctaveManager&) = default;
    ~COctaveManager() override = default;

    /// Rebuilds the table (same rules as the constructor).
    void Set(int domainType, double firstCentre, double lastCentre, double bandWidth = 0.0);

    int GetDomainType() const { return m_domainType; }
    int GetFreqCount() const { return int(m_bands.size()); }
    bool IsEmpty() const { return m_bands.empty(); }

    /// Centre of band i in Hz (nominal for octave tables); 0 when i is out of range.
    double GetFreq(int i) const;
    /// Lower and upper edge of band i in Hz; 0 when i is out of range.
    double GetLowerFreq(int i) const;
    double GetUpperFreq(int i) const;
    /// Upper minus lower edge of band i in Hz; 0 when i is out of range.
    double GetBandWidth(int i) const;
    /// The band's label, for example "31.5", "1000", "1250" (no unit); empty out of range.
    QString GetFreqAsString(int i) const;

    /// The band whose lower edge is <= f and whose upper edge is > f, so a nominal centre
    /// (31.5), an exact one (31.62) or any frequency inside the band finds it; -1 outside.
    int GetIndex(double freq) const;

    /// Centres of the first and last band (0 when empty): what the table was built from.
    double GetStartFreq() const { return GetFreq(0); }
    double GetEndFreq() const { return GetFreq(GetFreqCount() - 1); }
    /// The width of a constant-bandwidth table (0 for the other domains).
    double GetConstantBandWidth() const { return m_bandWidth; }

    /// Same domain and same bands.
    bool operator==(const COctaveManager& other) const;
    bool operator!=(const COctaveManager& other) const { return !(*this == other); }

    /// A new copy of the same class (a COctaveManagerEx stays one).
    virtual COctaveManager* Clone() const;

    /// Writes the domain, first and last centre and the width; reading rebuilds the bands
    /// from them and refuses values that do not form a table of that domain.
    void Serialize(CArchive& ar) override;

private:
    struct Band {
        double centre;
        double lower;
        double upper;
    };

    int m_domainType = kNoDomain;
    double m_bandWidth = 0.0;
    std::vector<Band> m_bands;
};

/// A table of calculation frequencies: a copy of another table that a result owns
/// (results solved on a subset of the model's bands keep theirs in one).
class COctaveManagerEx : public COctaveManager {
    DECLARE_SERIAL(COctaveManagerEx)

public:
    COctaveManagerEx() = default;
    explicit COctaveManagerEx(const COctaveManager& source) : COctaveManager(source) {}
    COctaveManagerEx(int domainType, double firstCentre, double lastCentre, double bandWidth = 0.0)
        : COctaveManager(domainType, firstCentre, lastCentre, bandWidth)
    {
    }

    COctaveManager* Clone() const override { return new COctaveManagerEx(*this); }
    void Serialize(CArchive& ar) override;
};
