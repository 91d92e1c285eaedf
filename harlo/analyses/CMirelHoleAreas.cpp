/*
 * Adds up hole areas over the worksheets found for the SYSTEM's parts and lays them out as tables.
 * Load asks Sum for each figure, first with an empty subsystem name for the list table, then once
 * per subsystem. Sum has ReadSheets run before it looks at a worksheet; the proxies and layer part
 * numbers kept there serve the object for its whole life. Exceptions from the server pass straight
 * through to the caller, and `out` is then only partly filled.
 */
#include "analyses/CMirelHoleAreas.h"

#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CQuillWorksheet.h"
#include "framework/CQuillWrapper.h"

struct CMirelHoleAreas::Sheet {
    CQuillWorksheet proxy;
    QStringList layerParts; ///< as stored, for the server's own lookup
    QStringList untagged;   ///< the same without their bracket tags, for matching
};

CMirelHoleAreas::CMirelHoleAreas(CQuillWrapper& quill, const QStringList& worksheetParts)
    : m_quill(quill), m_worksheetParts(worksheetParts)
{
}

CMirelHoleAreas::~CMirelHoleAreas() = default;

void CMirelHoleAreas::ReadSheets()
{
    if (m_read)
        return;
    // m_read is set only at the very end, so a read that threw halfway is started again on the
    // next call. Without this clear the sheets already kept would be listed twice and their holes
    // counted double.
    m_sheets.clear();
    for (const QString& name : m_worksheetParts) {
        const long index = m_quill.FindWorksheet(name);
        if (index < 0)
            continue;
        auto sheet = std::make_unique<Sheet>();
        // A worksheet the server lists but cannot give would make every figure too small.
        if (!m_quill.GetWorksheet(index, sheet->proxy))
            throw CHarloUserException();
        const long layers = CQuillWrapper::CheckedCount(sheet->proxy.GetLayerCount(), QStringLiteral("LayerCount"));
        for (long i = 0; i < layers; ++i) {
            QString part = sheet->proxy.GetLayerPartNo(i);
            sheet->layerParts << part;
            StripBracketTag(part);
            sheet->untagged << part;
        }
        m_sheets.push_back(std::move(sheet));
    }
    m_read = true;
}

namespace {

/// The server is sent an empty text, never an empty argument.
QString Text(const QString& s)
{
    return s.isNull() ? QString::fromLatin1("", 0) : s;
}

} // namespace

double CMirelHoleAreas::Sum(const QString& subsystemName, const QString& partNumber, bool all)
{
    ReadSheets();
    const QString subsystem = Text(subsystemName);
    double sum = 0.0;
    for (const auto& sheet : m_sheets) {
        if (partNumber.isEmpty()) {
            sum += sheet->proxy.GetPartNoHoleArea(subsystem, Text(QString()), all ? 1 : 0);
            continue;
        }
        const qsizetype layer = sheet->untagged.indexOf(partNumber);
        if (layer >= 0)
            sum += sheet->proxy.GetPartNoHoleArea(subsystem, Text(sheet->layerParts[layer]), all ? 1 : 0);
    }
    return sum;
}

bool CMirelHoleAreas::Load(const QStringList& partNumbers, const QStringList& subsystems, Tables& out,
                           const std::function<bool()>& cancelled, const std::function<void()>& step)
{
    out = Tables();
    // Two parts give three entries: the sum for all parts at 0, then the parts at 1 and 2, so part
    // k is found at k + 1. Cancelling is asked only after a part's figure, hence not at all when
    // the part list is empty.
    auto fill = [&](const QString& subsystem, std::vector<double>& table) {
        table.push_back(Sum(subsystem, QString(), true));
        for (const QString& part : partNumbers) {
            table.push_back(Sum(subsystem, part, false));
            if (cancelled && cancelled())
                return false;
        }
        if (step)
            step();
        return true;
    };
    if (!fill(QString(), out.list))
        return false;
    out.subsystems.resize(size_t(subsystems.size()));
    for (qsizetype s = 0; s < subsystems.size(); ++s) {
        if (!fill(subsystems[s], out.subsystems[size_t(s)]))
            return false;
    }
    return true;
}
