/*
 * Turns a settings text into the offered third-octave bands and the preselected first and last
 * band. Init parses the text and lays the bands out, and falls back to the built-in frequencies
 * when either step fails. The selections are positions in the offered list, counted from its
 * lowest band, so labels and selections share one numbering.
 */
#include "modify/CConfigFreqChoice.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CHSEARegOptions.h"

// The outputs may be partly overwritten when this returns false, so callers use them only after
// true; fields past the fifth are ignored.
bool CConfigFreqChoice::ParseSetting(const QString& text, double& lowest, double& highest, double& first, double& last)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < 5)
        return false;
    bool ok = false;
    fields[0].trimmed().toInt(&ok); // read and not used
    if (!ok)
        return false;
    double* values[] = {&lowest, &highest, &first, &last};
    for (int i = 0; i < 4; ++i) {
        *values[i] = fields[i + 1].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

QString CConfigFreqChoice::ReadSetting()
{
    const QString name = RevoModifyText(RevoModifyStr::RegFreqConfig);
    CHSEARegOptions options;
    QString text;
    if (name.isEmpty() || !options.Open() || !options.ReadString(name, text))
        return {};
    return text;
}

bool CConfigFreqChoice::Lay(double lowest, double highest, double first, double last)
{
    m_bands = COctaveManager(COctaveManager::kThirdOctave, lowest, highest);
    const int base = m_bands.GetIndex(lowest);
    const int a = m_bands.GetIndex(first);
    const int b = m_bands.GetIndex(last);
    // Preselected bands outside the table would hand the import a band of 0 Hz.
    if (m_bands.IsEmpty() || base < 0 || a < 0 || b < 0)
        return false;
    m_domainType = m_bands.GetDomainType();
    // Indexes are made relative to the lowest offered band: with the defaults 100 Hz becomes 0 and
    // 5000 Hz, 17 third-octave steps higher, becomes 17.
    m_start = a - base;
    m_end = b - base;
    Choose(m_start, m_end);
    return true;
}

void CConfigFreqChoice::Init(const QString& setting)
{
    double lowest = 0.0, highest = 0.0, first = 0.0, last = 0.0;
    if (ParseSetting(setting, lowest, highest, first, last) && Lay(lowest, highest, first, last))
        return;
    Lay(kDefaultLowest, kDefaultHighest, kDefaultFirst, kDefaultLast);
}

QStringList CConfigFreqChoice::GetLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_bands.GetFreqCount(); ++i)
        labels << m_bands.GetFreqAsString(i);
    return labels;
}

void CConfigFreqChoice::Choose(int start, int end)
{
    m_start = start;
    m_end = end;
    if (m_start >= 0 && m_end >= 0 && m_end < m_start)
        m_end = m_start;
}
