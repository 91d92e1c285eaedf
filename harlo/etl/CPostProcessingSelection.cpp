/*
 * Holds the choice of SYSTEMs and band ranges for post-processing. Ticks are local and reach the
 * caller's flag array through Validate or CheckOnlySystem, whereas ranges are edited directly in
 * the project. AddRange keeps those ranges sorted and free of duplicates, and the constructor
 * resets both flags and ranges, so an earlier selection does not survive.
 */
#include "etl/CPostProcessingSelection.h"

#include "core/CHarloProject.h"
#include "gfx/COctaveManager.h"

#include <algorithm>

CPostProcessingSelection::CPostProcessingSelection(CHarloProject* project, const QStringList& systems,
                                                   CZoArray<int>* flags, int kind)
    : m_pProject(project)
    , m_systems(systems)
    , m_pFlags(flags)
    , m_ticks(systems.size(), false)
{
    if (m_pFlags) {
        m_pFlags->RemoveAll();
        for (int i = 0; i < systems.size(); ++i)
            m_pFlags->Add(0);
    }
    if (!m_pProject)
        return;
    m_pProject->GetAverageFreqRanges().RemoveAll();
    // The summary shows its band range: an output over no range would refuse although the user
    // sees one, so that range is there from the start (the stored end may lie past the bands).
    const COctaveManager* bands = m_pProject->GetFreqBands();
    const int count = bands ? bands->GetFreqCount() : 0;
    // The clamp needs at least one band, as its upper limit would otherwise be -1. With 18 bands,
    // a stored end of 20 becomes 17.
    if (count > 0) {
        const int first = std::clamp(m_pProject->GetFreqRangeStart(kind), 0, count - 1);
        const int last = std::clamp(m_pProject->GetFreqRangeEnd(kind), 0, count - 1);
        AddRange(first, last);
    }
}

void CPostProcessingSelection::SetTicked(int row, bool ticked)
{
    if (row >= 0 && row < m_ticks.size())
        m_ticks[row] = ticked;
}

void CPostProcessingSelection::SetAll(bool ticked) { m_ticks.fill(ticked); }

// Sets the flags at once as well as the ticks, without waiting for Validate. A row outside the
// list clears everything.
void CPostProcessingSelection::CheckOnlySystem(int row)
{
    m_ticks.fill(false);
    SetTicked(row, true);
    for (int i = 0; m_pFlags && i < m_pFlags->GetSize(); ++i)
        (*m_pFlags)[i] = i == row ? 1 : 0;
}

QStringList CPostProcessingSelection::GetBandTexts() const
{
    QStringList out;
    const COctaveManager* bands = m_pProject ? m_pProject->GetFreqBands() : nullptr;
    for (int i = 0; bands && i < bands->GetFreqCount(); ++i)
        out << QString::number(static_cast<int>(bands->GetFreq(i)));
    return out;
}

// Accepts the two bands in either order: 7 and 3 are stored as 3 to 7. The returned text is a
// message for a range that already exists; it is empty after an insertion and also when a negative
// index or a missing project makes the call do nothing.
QString CPostProcessingSelection::AddRange(int a, int b)
{
    if (!m_pProject || a < 0 || b < 0)
        return QString();
    const AVEIFREQ range{std::min(a, b), std::max(a, b)};
    CZoArray<AVEIFREQ>& ranges = m_pProject->GetAverageFreqRanges();
    for (int i = 0; i < ranges.GetSize(); ++i) {
        if (ranges[i] == range) {
            const COctaveManager* bands = m_pProject->GetFreqBands();
            return QString::fromLatin1(kRegistered)
                .arg(QString::asprintf("%g", bands ? bands->GetFreq(range.nFirst) : 0.0),
                     QString::asprintf("%g", bands ? bands->GetFreq(range.nLast) : 0.0));
        }
    }
    // Finds the place by first band, then by last band. With (0,5) and (2,4) present, (2,3) goes
    // to position 1, between them.
    int at = 0;
    while (at < ranges.GetSize()
           && !(ranges[at].nFirst > range.nFirst || (ranges[at].nFirst == range.nFirst && ranges[at].nLast > range.nLast)))
        ++at;
    ranges.InsertAt(at, range);
    return QString();
}

void CPostProcessingSelection::DeleteRanges(QList<int> positions)
{
    if (!m_pProject)
        return;
    // Sorted, unique positions are removed from the back so that earlier ones stay valid: 3, 1, 1
    // becomes 1, 3, and 3 is removed before 1. Without this a repeated position would delete a
    // neighbour too.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    CZoArray<AVEIFREQ>& ranges = m_pProject->GetAverageFreqRanges();
    for (int i = int(positions.size()) - 1; i >= 0; --i) {
        if (positions[i] >= 0 && positions[i] < ranges.GetSize())
            ranges.RemoveAt(positions[i]);
    }
}

QList<std::pair<QString, QString>> CPostProcessingSelection::GetRangeTexts() const
{
    QList<std::pair<QString, QString>> out;
    const QStringList bands = GetBandTexts();
    if (!m_pProject)
        return out;
    const CZoArray<AVEIFREQ>& ranges = m_pProject->GetAverageFreqRanges();
    // Gives one pair per range in stored order, so a position here is one DeleteRanges accepts. A
    // band index past the list yields an empty text.
    for (int i = 0; i < ranges.GetSize(); ++i)
        out.append({bands.value(ranges[i].nFirst), bands.value(ranges[i].nLast)});
    return out;
}

bool CPostProcessingSelection::Validate(QString* message)
{
    if (m_models.size() <= 1)
        return false;
    bool any = false;
    // The ticks are copied to the flags before the range check, so the flags are already updated
    // when a missing range makes the call fail. Without a flag array nothing counts as ticked.
    for (int i = 0; m_pFlags && i < m_pFlags->GetSize(); ++i) {
        (*m_pFlags)[i] = m_ticks.value(i, false) ? 1 : 0;
        any = any || m_ticks.value(i, false);
    }
    if (!any) {
        if (message)
            *message = kNoSystem;
        return false;
    }
    if (!m_pProject || m_pProject->GetAverageFreqRanges().GetSize() == 0) {
        if (message)
            *message = kNoRange;
        return false;
    }
    return true;
}
