/*
 * Stores ranked power paths per band in one flat list and presents them as a text table. AddNode
 * fills the paths, the node getters read them through GetPath, and the table methods build cells
 * from those getters. GetTableColCount and GetTableRowCount give the extent that CopyToClipboard
 * walks when no rectangle limits it, and each copied cell comes from GetTableCellData. Serialize
 * writes the paths in list order, so band count and rank count together decide which path belongs
 * where.
 */
#include "model/CHSEADominantPathData.h"

#include "model/CHSEAOptions.h"
#include "model/CHSEAPath.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"


#include <algorithm>

IMPLEMENT_SERIAL(CHSEADominantPathData, CZoFuncElement)

CHSEADominantPathData::CHSEADominantPathData() : CZoFuncElement(QString(), 0, nullptr, kTypeId, 0) {}

CHSEADominantPathData::CHSEADominantPathData(const QString& subsystem, int bandCount, int rankCount,
                                             CMElement* parent)
    : CZoFuncElement(RevoContext().FormatString(RevoStr::DominantPathName, {subsystem}), bandCount, parent, kTypeId,
                     0),
      m_rankCount(std::max(rankCount, 0)),
      m_subsystem(subsystem)
{
    // A negative rank count was already raised to 0, so this product cannot wrap; each slot gets a
    // path at once, so AddNode need not create one.
    const size_t count = size_t(GetDataCount()) * size_t(m_rankCount);
    m_paths.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_paths.push_back(std::make_unique<CHSEAPath>());
}

CHSEADominantPathData::~CHSEADominantPathData() = default;

CHSEAPath* CHSEADominantPathData::GetPath(int band, int rank) const
{
    if (band < 0 || band >= GetDataCount() || rank < 0 || rank >= m_rankCount)
        return nullptr;
    // With 3 ranks, band 2 and rank 1 give index 2 * 3 + 1 = 7. The size check below also covers a
    // list shorter than the two counts promise.
    const size_t i = size_t(band) * size_t(m_rankCount) + size_t(rank);
    return i < m_paths.size() ? m_paths[i].get() : nullptr;
}

void CHSEADominantPathData::AddNode(int band, int rank, const QString& name, double value)
{
    if (CHSEAPath* path = GetPath(band, rank))
        path->AddNode(name, value);
}

int CHSEADominantPathData::GetNodeCount(int band, int rank) const
{
    const CHSEAPath* path = GetPath(band, rank);
    return path ? path->GetNodeCount() : 0;
}

QString CHSEADominantPathData::GetNodeName(int band, int rank, int i) const
{
    const CHSEAPath* path = GetPath(band, rank);
    const QString* name = path ? path->GetNodeName(i) : nullptr;
    return name ? *name : QString();
}

double CHSEADominantPathData::GetNodeValue(int band, int rank, int i) const
{
    const CHSEAPath* path = GetPath(band, rank);
    const double* value = path ? path->GetNodeValue(i) : nullptr;
    return value ? *value : 0.0;
}

int CHSEADominantPathData::GetMaxNodeCount(int band) const
{
    int most = 0;
    for (int q = 0; q < m_rankCount; ++q)
        most = std::max(most, GetNodeCount(band, q));
    return most;
}

// Finds the cut by comparing node names with a loaded string, so it works only while the nodes
// were named with that same text. The index of the first rank holding such a node equals the
// number of ranks before it, so a hit in rank 2 shows ranks 0 and 1.
int CHSEADominantPathData::GetShownRankCount(int band) const
{
    const QString noInflow = RevoContext().LoadString(RevoStr::PathStepLabel);
    for (int q = 0; q < m_rankCount; ++q) {
        const int count = GetNodeCount(band, q);
        for (int i = 0; i < count; ++i)
            if (GetNodeName(band, q, i) == noInflow)
                return q;
    }
    return m_rankCount;
}

int CHSEADominantPathData::GetTableColCount(int band) const
{
    // Two columns per shown rank, name and power, after the row-number column: 3 ranks give 7
    // columns.
    return 2 * GetShownRankCount(band) + 1;
}

int CHSEADominantPathData::GetTableRowCount(int band) const
{
    // The two extra rows are the header and the row naming the receiving subsystem, so 4 nodes
    // give 6 rows, 0 to 5.
    return GetMaxNodeCount(band) + 2;
}

QString CHSEADominantPathData::GetFreqIndicator(int band) const
{
    if (band < 0 || band >= GetDataCount())
        return QString();
    return CGfxUtil::GetManipulatedFrequencyString(DataIndex(band));
}

QString CHSEADominantPathData::GetTableCellData(int row, int col, int band, int precision) const
{
    if (band < 0 || band >= GetDataCount() || row < 0 || col < 0)
        return QString();
    if (row == 0) {
        if (col == 0)
            return GetFreqIndicator(band) + QStringLiteral("Hz");
        const int q = (col - 1) / 2;
        return (col % 2 == 1) ? QStringLiteral("Rank #%1").arg(q + 1) : QStringLiteral("Net Power (W)");
    }
    if (col == 0)
        return QString::number(row);
    // Columns 1 and 2 belong to rank 0, columns 3 and 4 to rank 1.
    const int q = (col - 1) / 2;
    const int count = GetNodeCount(band, q);
    if (col % 2 == 1) {
        if (row == 1)
            return q < m_rankCount ? m_subsystem : QString();
        // Names start one row lower than values because row 1 shows the subsystem itself. Row 2
        // thus pairs the name of node 0 with the value of node 1, and the last node's name stands
        // beside an empty power cell.
        return row - 2 < count ? GetNodeName(band, q, row - 2) : QString();
    }
    // One digit more than the decimal places is asked for, so a precision of 2 gives 3 significant
    // digits.
    return count >= row ? CNumberText::Significant(GetNodeValue(band, q, row - 1), precision + 1) : QString();
}

void CHSEADominantPathData::GetSelection(int row, int col, int band, QStringList& list) const
{
    list << GetTableCellData(row, col, band, 0);
}

bool CHSEADominantPathData::CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const
{
    const CHSEAOptions* options = RevoContext().GetActiveOptions();
    const int precision = options ? options->m_decimalPlaces : 2;
    const bool all = flag != 0;
    // A set flag wins over a rectangle, which is then ignored along with the band.
    const bool useRect = !all && rect;
    int firstBand = 0;
    int lastBand = GetDataCount() - 1;
    if (useRect) {
        if (band < 0 || band >= GetDataCount())
            return false;
        firstBand = lastBand = band;
    }
    for (int b = firstBand; b <= lastBand; ++b) {
        // Starting at 1 leaves out the header row and the row numbers; with the flag set they are
        // written separately below.
        int left = 1, right = GetTableColCount(b) - 1, top = 1, bottom = GetTableRowCount(b) - 1;
        if (useRect) {
            // The rectangle's corners may come in either order, and both edges are included. It
            // may also cover row 0 or column 0, which then yield header cells.
            left = std::min(rect->left, rect->right);
            right = std::max(rect->left, rect->right);
            top = std::min(rect->top, rect->bottom);
            bottom = std::max(rect->top, rect->bottom);
        }
        if (all) {
            out += GetTableCellData(0, 0, b, precision);
            for (int c = left; c <= right; ++c)
                out += QLatin1Char('\t') + GetTableCellData(0, c, b, precision);
            out += QStringLiteral("\r\n");
        }
        for (int r = top; r <= bottom; ++r) {
            if (all)
                out += GetTableCellData(r, 0, b, precision) + QLatin1Char('\t');
            for (int c = left; c <= right; ++c) {
                if (c > left)
                    out += QLatin1Char('\t');
                out += GetTableCellData(r, c, b, precision);
            }
            out += QStringLiteral("\r\n");
        }
        if (b < lastBand)
            out += QStringLiteral("\r\n");
    }
    return true;
}

void CHSEADominantPathData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CZoFuncElement::Serialize(ar);
        ar.WriteSchema(kSchema);
        ar << m_subsystem << int32_t(m_rankCount);
        for (const auto& path : m_paths)
            ar.WriteObject(path.get());
        return;
    }
    // The old paths go before the base part is read, because that may change the band count they
    // were laid out for.
    m_paths.clear();
    m_rankCount = 0;
    CZoFuncElement::Serialize(ar);
    ar.ReadSchema(kSchema, "CHSEADominantPathData");
    QString subsystem;
    int32_t ranks = 0;
    ar >> subsystem >> ranks;
    // The product is taken in 64 bits, with a negative rank count as 0, so a damaged count cannot
    // wrap to a small one. A path takes at least a byte in the file, so more paths than remaining
    // bytes cannot be real, and this is checked before memory is reserved.
    const uint64_t count = uint64_t(GetDataCount()) * uint64_t(ranks < 0 ? 0 : ranks);
    if (ranks < 0 || count > ar.Remaining())
        ar.Fail(QStringLiteral("dominant paths: %1 ranks over %2 bands do not fit the file").arg(ranks).arg(GetDataCount()));
    std::vector<std::unique_ptr<CHSEAPath>> paths;
    paths.reserve(size_t(count));
    const CClassAllowList allowed{RUNTIME_CLASS(CHSEAPath)};
    for (uint64_t i = 0; i < count; ++i) {
        std::unique_ptr<CHSEAPath> path(ar.ReadObjectAs<CHSEAPath>(allowed));
        if (!path)
            ar.Fail(QStringLiteral("dominant paths: a path is missing"));
        paths.push_back(std::move(path));
    }
    // The members change together, only after the whole list has been read.
    m_subsystem = subsystem;
    m_rankCount = ranks;
    m_paths = std::move(paths);
}
