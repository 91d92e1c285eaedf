// The Nastran bulk-data reader: any input reads or is refused with its file named, and what
// reads is written and read back to the same model: the same elements on the same corner points,
// and the same properties and materials, field by field.
#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/NastranFields.h"

#include <QBuffer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

/// One written element as the reader sees it: id, property, and its corners' coordinates.
struct Element {
    DWORD eid = 0;
    DWORD pid = 0;
    std::vector<std::array<float, 3>> corners;
    bool operator==(const Element&) const = default;
};

/// The elements an export writes, in its order: the shown groups' triangles and quadrilaterals
/// whose grid points were all read.
std::vector<Element> WrittenElements(const CNastranRoot& root)
{
    std::vector<Element> out;
    const CBulkGridMap& grids = root.GetGridMap();
    for (int g = 0; g < root.GetGroupCount(); ++g) {
        auto* group = static_cast<CNastranGroup*>(root.GetGroup(g));
        if (!group->IsVisible())
            continue;
        const CNastranEntity* entity = group->GetEntity();
        for (int i = 0; i < entity->GetElementCount(); ++i) {
            const CBulkElement* e = entity->GetElement(i);
            if (e->GetNodeCount() != 3 && e->GetNodeCount() != 4)
                continue;
            Element element{e->GetElementID(), entity->GetPID(), {}};
            bool complete = true;
            for (DWORD n : e->GetNodes()) {
                const TAG_BULKGRID* grid = grids.Find(n);
                if (!grid) {
                    complete = false;
                    break;
                }
                element.corners.push_back({grid->x, grid->y, grid->z});
            }
            if (complete)
                out.push_back(std::move(element));
        }
    }
    return out;
}

/// The value of a text field as the writer puts it into 8 columns.
double WrittenValue(const QString& text)
{
    double v = 0.0;
    if (!NastranField::ParseReal(NastranField::FitText(text.toStdString(), 8), v))
        Fail("a stored field is no number");
    return v;
}

double ReadValue(const QString& text)
{
    double v = 0.0;
    if (!NastranField::ParseReal(text.toStdString(), v))
        Fail("a field read back is no number");
    return v;
}

/// The whole bulk data the writer makes of a model; empty when an id does not fit its field.
QByteArray Write(CNastranRoot& root)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CZoArray pids;
    if (!root.Export(out, pids, 0, 0, 0) || !CNastranRoot::PutPID(out, root.GetPropertyMap())
        || !CNastranRoot::PutMat(out, root.GetMaterialMap()))
        return QByteArray();
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int groupByPID = int(size % 2);
    csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("input.bdf"), 2, 1.0f, groupByPID);
    try {
        root->ReadBuffer(bytes, QStringLiteral("input.bdf"));
    } catch (const CZoFileException& e) {
        if (!e.GetMessageA().startsWith(QLatin1String("input.bdf"))) {
            std::fprintf(stderr, "a refused file must be named: %s\n", qPrintable(e.GetMessageA()));
            std::abort();
        }
        return 0;
    }
    // Ids beyond the 8-column fields cannot be written: the export says so.
    const QByteArray written = Write(*root);
    if (written.isEmpty())
        return 0;
    csRef<CNastranRoot> again = new CNastranRoot(QStringLiteral("again.bdf"), 2, 1.0f, groupByPID);
    try {
        again->ReadBuffer(written, QStringLiteral("again.bdf"));
    } catch (const CZoFileException& e) {
        std::fprintf(stderr, "the writer's output was refused: %s\n", qPrintable(e.GetMessageA()));
        std::abort();
    }

    if (WrittenElements(*root) != WrittenElements(*again))
        Fail("the elements read back differ from those written");
    const CZoIdMap<TAG_BULKTH>& properties = again->GetPropertyMap();
    if (properties.GetCount() != root->GetPropertyMap().GetCount())
        Fail("properties were lost or added");
    root->GetPropertyMap().ForEach([&](DWORD pid, const TAG_BULKTH& th) {
        const TAG_BULKTH* back = properties.Find(pid);
        if (!back || back->mid1 != th.mid1 || back->mid2 != th.mid2 || back->bendingRatio != th.bendingRatio
            || ReadValue(back->thickness) != WrittenValue(th.thickness))
            Fail("a PSHELL reads back with other fields");
    });
    const CZoIdMap<TAG_BULKMAT>& materials = again->GetMaterialMap();
    if (materials.GetCount() != root->GetMaterialMap().GetCount())
        Fail("materials were lost or added");
    root->GetMaterialMap().ForEach([&](DWORD mid, const TAG_BULKMAT& mat) {
        const TAG_BULKMAT* back = materials.Find(mid);
        if (!back || ReadValue(back->E) != WrittenValue(mat.E) || ReadValue(back->NU) != WrittenValue(mat.NU)
            || ReadValue(back->RHO) != WrittenValue(mat.RHO))
            Fail("a MAT1 reads back with other fields");
    });
    return 0;
}
