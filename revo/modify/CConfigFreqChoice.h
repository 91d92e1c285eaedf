// The rules of the frequency band dialog that a new model without bands asks: a domain type and
// a first and last band, both boxes listing third-octave bands whatever the type. The bands
// offered and the preselection come from a settings value "n,lowest,highest,first,last" (Hz)
// that the program never writes; without a usable one, 100 Hz to 10 kHz with 100 Hz and 5 kHz.
#pragma once

#include "gfx/COctaveManager.h"

#include <QString>
#include <QStringList>

class CConfigFreqChoice {
public:
    static constexpr int kResource = 5113;
    static constexpr double kDefaultLowest = 100.0;
    static constexpr double kDefaultHighest = 10000.0;
    static constexpr double kDefaultFirst = 100.0;
    static constexpr double kDefaultLast = 5000.0;

    /// The four frequencies of a settings value; false when fewer than five fields read.
    static bool ParseSetting(const QString& text, double& lowest, double& highest, double& first, double& last);
    /// The settings value (named by string 7011); empty when absent.
    static QString ReadSetting();

    /// Lays out the bands from a settings value (empty or unusable: the defaults).
    void Init(const QString& setting);

    const COctaveManager& GetBands() const { return m_bands; }
    /// Labels of the offered bands, in band order.
    QStringList GetLabels() const;

    int GetDomainType() const { return m_domainType; }
    void SetDomainType(int type) { m_domainType = type; }
    int GetStartIndex() const { return m_start; }
    int GetEndIndex() const { return m_end; }
    /// Both boxes' selections (-1: none); a last band below the first becomes the first.
    void Choose(int start, int end);

    /// Centres of the chosen third-octave bands (0 when none is chosen).
    double GetStartFreq() const { return m_bands.GetFreq(m_start); }
    double GetEndFreq() const { return m_bands.GetFreq(m_end); }

private:
    bool Lay(double lowest, double highest, double first, double last);

    COctaveManager m_bands;
    int m_domainType = -1;
    int m_start = -1;
    int m_end = -1;
};
