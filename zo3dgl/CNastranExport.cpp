// The bulk-data writer of an imported Nastran model: the stamp line that marks the file as the
// program's own, GRID cards (the large-field GRID* form when a coordinate does not fit 8 columns
// exactly), CTRIA3 and CQUAD4 elements of the shown groups, then every PSHELL and MAT1 card.
// Every field fits its columns, so the reader gets back what was written.
#include "zo3dgl/CNastranRoot.h"

#include "zo3dgl/NastranFields.h"

#include <QSaveFile>

#include <string>
#include <unordered_map>

namespace {

using NastranField::FitText;
using NastranField::FormatReal;

constexpr DWORD kMaxSmallId = 99999999; // the largest id that fits 8 columns

/// Appends "%8d".
void AppendInt(std::string& out, long long value)
{
    const std::string digits = std::to_string(value);
    if (digits.size() < 8)
        out.append(8 - digits.size(), ' ');
    out += digits;
}

void AppendText(std::string& out, const QString& text, int width)
{
    out += FitText(text.toStdString(), width);
}

/// A GRID card, or GRID* with its continuation when a coordinate needs more than 8 columns to
/// read back as it is.
void AppendGrid(std::string& out, DWORD id, const TAG_BULKGRID& grid)
{
    const float xyz[3] = {grid.x, grid.y, grid.z};
    std::string small[3];
    bool exact = true;
    for (int i = 0; i < 3; ++i) {
        bool fits = false;
        small[i] = FormatReal(xyz[i], 8, &fits);
        exact = exact && fits;
    }
    if (exact) {
        out += "GRID    ";
        AppendInt(out, id);
        out.append(8, ' ');
        for (const std::string& s : small)
            out += std::string(8 - s.size(), ' ') + s;
        out += "\r\n";
        return;
    }
    auto large = [](float v) {
        const std::string s = FormatReal(v, 16);
        return std::string(16 - s.size(), ' ') + s;
    };
    const std::string idText = std::to_string(id);
    out += "GRID*   " + std::string(16 - idText.size(), ' ') + idText + std::string(16, ' ') + large(grid.x) + large(grid.y)
        + "\r\n*       " + large(grid.z) + "\r\n";
}

bool Write(QIODevice& file, const std::string& text)
{
    return file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

/// Fails the export when an id would not fit its 8 columns.
bool FitsSmallField(DWORD id)
{
    return id <= kMaxSmallId;
}

/// A whole number that "%8d" writes in its 8 columns.
bool FitsIntField(int32_t value)
{
    return value >= -9999999 && value <= int32_t(kMaxSmallId);
}

} // namespace

DWORD CNastranEntity::Export(QIODevice& file, const CBulkGridMap& grids, DWORD& gridCounter, DWORD firstElement, DWORD pid)
{
    std::unordered_map<DWORD, DWORD> renumbered; // grid id of the file -> id written
    DWORD elementCounter = firstElement;
    DWORD counter = gridCounter;
    std::string out;
    m_skipped = 0;
    for (int i = 0; i < GetElementCount(); ++i) {
        const CBulkElement* e = GetElement(i);
        const int n = e->GetNodeCount();
        if (n != 3 && n != 4)
            continue; // 6-node triangles are not written, nor their grid points
        bool complete = true;
        for (DWORD g : e->GetNodes())
            complete = complete && grids.Contains(g);
        if (!complete) {
            // A grid point that was never read has no coordinates to write: the element stays out.
            ++m_skipped;
            continue;
        }
        DWORD written[4];
        for (int k = 0; k < n; ++k) {
            const DWORD g = e->GetNodes()[size_t(k)];
            auto [it, fresh] = renumbered.try_emplace(g, counter);
            if (fresh) {
                AppendGrid(out, counter, *grids.Find(g));
                ++counter;
            }
            written[k] = it->second;
        }
        const DWORD eid = firstElement ? elementCounter : e->GetElementID();
        const DWORD prop = pid ? pid : m_pid;
        if (!FitsSmallField(eid) || !FitsSmallField(prop) || !FitsSmallField(counter))
            throw CZoException(0, 0, QStringLiteral("An id above %1 does not fit the bulk-data fields.").arg(kMaxSmallId));
        out += n == 3 ? "CTRIA3  " : "CQUAD4  ";
        AppendInt(out, eid);
        AppendInt(out, prop);
        for (int k = 0; k < n; ++k)
            AppendInt(out, written[k]);
        out += "\r\n";
        ++elementCounter;
        if (out.size() > (1u << 20)) {
            if (!Write(file, out))
                throw CZoException(0, 0, file.errorString());
            out.clear();
        }
    }
    if (!Write(file, out))
        throw CZoException(0, 0, file.errorString());
    gridCounter = counter;
    return elementCounter;
}

void CNastranEntity::Export(QIODevice& file, const CBulkGridMap& grids, DWORD pid)
{
    std::string out;
    std::unordered_map<DWORD, bool> seen;
    m_skipped = 0;
    for (int i = 0; i < GetElementCount(); ++i) {
        for (DWORD g : GetElement(i)->GetNodes()) {
            if (seen.try_emplace(g, true).second) {
                if (const TAG_BULKGRID* grid = grids.Find(g))
                    AppendGrid(out, g, *grid);
            }
        }
    }
    for (int i = 0; i < GetElementCount(); ++i) {
        const CBulkElement* e = GetElement(i);
        const int n = e->GetNodeCount();
        if (n != 3 && n != 4)
            continue;
        bool complete = true;
        for (DWORD g : e->GetNodes())
            complete = complete && grids.Contains(g);
        if (!complete) {
            ++m_skipped;
            continue;
        }
        out += n == 3 ? "CTRIA3  " : "CQUAD4  ";
        AppendInt(out, e->GetElementID());
        AppendInt(out, pid ? pid : m_pid);
        for (DWORD g : e->GetNodes())
            AppendInt(out, g);
        out += "\r\n";
    }
    if (!Write(file, out))
        throw CZoException(0, 0, file.errorString());
}

bool CNastranRoot::Export(QIODevice& file, CZoArray& pids, DWORD firstGrid, DWORD firstElement, DWORD firstPID)
{
    DWORD gridCounter = firstGrid ? firstGrid : 1;
    DWORD pidCounter = firstPID;
    DWORD elementCounter = firstElement;
    int skipped = 0;
    try {
        for (int i = 0; i < GetGroupCount(); ++i) {
            auto* group = static_cast<CNastranGroup*>(GetGroup(i));
            if (!group->IsVisible())
                continue; // hidden groups are not written and take no property id
            CNastranEntity* entity = group->GetEntity();
            elementCounter = entity->Export(file, m_grids, gridCounter, firstElement ? elementCounter : 0,
                                            firstPID ? pidCounter : 0);
            skipped += entity->GetSkippedCount();
            pids.push_back(entity->GetPID());
            ++pidCounter;
        }
    } catch (const CZoException&) {
        return false;
    }
    m_nextGrid = gridCounter;
    m_nextElement = elementCounter;
    m_skipped = skipped;
    return true;
}

bool CNastranRoot::PutPID(QIODevice& file, const CZoIdMap<TAG_BULKTH>& properties)
{
    std::string out;
    bool fits = true;
    properties.ForEach([&](DWORD, const TAG_BULKTH& th) {
        // The reader takes these fields as reals, so a file may give 333333+3; written out in
        // full it would push the fields after it out of their columns.
        fits = fits && FitsSmallField(th.pid) && FitsIntField(th.mid1) && FitsIntField(th.mid2)
            && FitsIntField(th.bendingRatio);
        out += "PSHELL  ";
        AppendInt(out, th.pid);
        AppendInt(out, th.mid1);
        AppendText(out, th.thickness, 8);
        AppendInt(out, th.mid2);
        AppendInt(out, th.bendingRatio);
        out += "\r\n";
    });
    return fits && Write(file, out);
}

bool CNastranRoot::PutMat(QIODevice& file, const CZoIdMap<TAG_BULKMAT>& materials)
{
    std::string out;
    bool fits = true;
    materials.ForEach([&](DWORD, const TAG_BULKMAT& mat) {
        fits = fits && FitsSmallField(mat.mid);
        out += "MAT1    ";
        AppendInt(out, mat.mid);
        AppendText(out, mat.E, 8);
        out.append(8, ' ');
        AppendText(out, mat.NU, 8);
        AppendText(out, mat.RHO, 8);
        out += "\r\n";
    });
    return fits && Write(file, out);
}

bool CNastranRoot::Export(const QString& path, const char* header)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The stamp first: the reader holds a file that begins with it to be whole.
    std::string out(CNastranRoot::kStamp);
    out += "\r\n";
    if (header) {
        // Each header line becomes a comment; an empty line ends the header, and the last line
        // written is always "$" alone.
        std::string_view rest(header);
        while (true) {
            const size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const bool tooLong = line.size() > 255;
            out += '$';
            out.append(line.substr(0, 255));
            out += "\r\n";
            if (line.empty())
                break;
            if (tooLong || nl == std::string_view::npos) {
                out += "$\r\n";
                break;
            }
            rest.remove_prefix(nl + 1);
        }
    }
    CZoArray pids;
    // ENDDATA last: a stamped file without it was cut at a line end, which the line end alone
    // cannot tell.
    if (!Write(file, out) || !Export(file, pids, 0, 0, 0) || !PutPID(file, m_properties) || !PutMat(file, m_materials)
        || !Write(file, "ENDDATA\r\n"))
        return false;
    return file.commit();
}
