/*
 * Holds a dialog's working copy of a link's input-power files: SetInputsFromLink fills it, the add
 * and remove calls edit it, and CollectInputPowers joins the rows into paths again. The link
 * itself is only read here. Removal takes positions in the unsorted list, so an index into the
 * copy from SortedInputRows must be mapped back first.
 */
#include "shell/CModelSourceInputs.h"

#include "shell/HarloDlgStringIds.h"

#include "core/CRevoProject.h"
#include "core/IHarloUserInteraction.h"

#include <QFileInfo>

#include <algorithm>

namespace {

CModelSourceInputs::InputRow RowOf(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo gives "." as the path of a bare name, so "a.txt" gets an empty folder, while
    // "./a.txt" has a slash and keeps ".".
    return {info.fileName(), info.path() == QLatin1String(".") && !path.contains(u'/') ? QString() : info.path()};
}

} // namespace

void CModelSourceInputs::SetInputsFromLink(const CRevoProject& link)
{
    m_inputs.clear();
    for (int i = 0; i < link.GetInputPowerFileCount(); ++i)
        m_inputs.push_back(RowOf(link.GetInputPowerFile(i)));
}

std::vector<CModelSourceInputs::InputRow> CModelSourceInputs::SortedInputRows() const
{
    std::vector<InputRow> rows = m_inputs;
    std::stable_sort(rows.begin(), rows.end(), [](const InputRow& a, const InputRow& b) { return a.file < b.file; });
    return rows;
}

void CModelSourceInputs::AddInputFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const InputRow row = RowOf(path);
        // A path that ends in a slash has no file name.
        if (row.file.isEmpty())
            continue;
        const bool listed = std::any_of(m_inputs.begin(), m_inputs.end(), [&](const InputRow& r) { return r.file == row.file; });
        if (!listed)
            m_inputs.push_back(row);
    }
}

bool CModelSourceInputs::RemoveInputRows(std::vector<int> rows)
{
    if (rows.empty())
        return false;
    if (HarloUser().AskYesNo(HarloDlgText(HarloDlgStr::AskDeleteSelected)) != IHarloUserInteraction::Answer::Yes)
        return false;
    // Erasing from the highest index down keeps the lower ones valid, and a repeated index would
    // take a second row: {1, 3, 1} becomes 3, 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        if (r >= 0 && r < int(m_inputs.size()))
            m_inputs.erase(m_inputs.begin() + r);
    }
    return true;
}

QStringList CModelSourceInputs::CollectInputPowers() const
{
    QStringList out;
    for (const InputRow& row : m_inputs)
        out << (row.folder.isEmpty() ? row.file : row.folder + u'/' + row.file);
    return out;
}
