/*
 * Builds the thickness map for up to two models from their distribution files. Rebuild takes the
 * models and the part from the route data, asks the installed provider for the file paths and
 * passes them to Import. Import reads both files before it touches any slot, then lets Derive work
 * out bounds, parts and cells for each. The thickness range is shared by both slots and feeds the
 * colour range, whose change notifies the views.
 */
#include "presentation/CTdistMapDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPartList = 2;
} // namespace

CTdistMapDoc::FileProvider& CTdistMapDoc::TdistFileProvider()
{
    // Returned by reference, so assigning to the result installs the provider. Until then it is
    // empty, which Rebuild tests for.
    static FileProvider provider;
    return provider;
}

CHarloProject* CTdistMapDoc::GetProject() const
{
    return GetCurrentHarloProject();
}

QString CTdistMapDoc::GetModelPartName(int modelIndex, int partIndex) const
{
    const CHarloProject* project = GetProject();
    const CZoStringList* list = project && modelIndex >= 0 ? project->GetNameList(kPartList, modelIndex) : nullptr;
    // A missing project, list or index gives an empty name, which Derive takes as "show every
    // part".
    return list && partIndex >= 0 && partIndex < list->GetCount() ? list->GetAt(partIndex) : QString();
}

int CTdistMapDoc::GetModelIndex(int slot) const
{
    const CZoArray<int>& models = GetRouteData().models;
    // Any slot other than 1 is read as slot 0.
    const int s = slot == 1 ? 1 : 0;
    return s < models.GetSize() ? models[s] : -1;
}

void CTdistMapDoc::Rebuild()
{
    const std::vector<double>& v = GetRouteData().values;
    const int models[2] = {GetModelIndex(0), GetModelIndex(1)};
    // The part index is the fifth route value. With fewer values it is -1, which leads to an empty
    // part name.
    const int part = v.size() > 4 ? int(v[4]) : -1;
    QString paths[2];
    // A model without its file is skipped: the provider has said why. Without a provider
    // nothing could say it, so the map does.
    const FileProvider& provider = TdistFileProvider();
    if (!provider)
        HarloUser().ShowMessage(kNoFile);
    m_fileRead = false;
    for (int slot = 0; slot < 2 && provider; ++slot) {
        if (models[slot] < 0)
            continue;
        paths[slot] = provider(slot, models[slot], part);
        // This records that a path was supplied for at least one slot; it is set before the files
        // are parsed.
        m_fileRead = m_fileRead || !paths[slot].isEmpty();
    }
    QString error;
    // Import runs even when both paths are empty, so that the slots are cleared and take the new
    // models' names.
    if (!Import(models, paths, part, error))
        HarloUser().ShowMessage(error);
}

bool CTdistMapDoc::Import(const int models[2], const QString paths[2], int partIndex, QString& error)
{
    const CHarloProject* project = GetProject();
    // Both files are read into local slots first. If either fails, the function returns with the
    // slots, the range and the part name as they were.
    CTdistSlot read[2];
    for (int s = 0; s < 2; ++s) {
        const CHarloModelData* model = project ? project->GetModel(models[s]) : nullptr;
        if (!model)
            continue;
        read[s].modelName = model->GetName();
        if (paths[s].isEmpty())
            continue;
        CTdistFile file;
        if (!file.Read(paths[s], error))
            return false;
        read[s].gridSize = file.gridSize;
        read[s].outlines = std::move(file.outlines);
        read[s].points = std::move(file.points);
    }
    // Every slot starts empty, so a slot without a file never shows an older part under the
    // new part's name.
    m_thicknessMin = 0.0;
    // The range is reset once for both slots, since Derive only widens it. Cells are always
    // positive, so the minimum stays 0 and the maximum ends as the thickest cell of the two
    // models.
    m_thicknessMax = 0.0;
    for (int s = 0; s < 2; ++s) {
        m_slots[s] = std::move(read[s]);
        // An empty model name marks a slot whose model was not found, so no part name is looked up
        // for it.
        Derive(m_slots[s], GetModelPartName(m_slots[s].modelName.isEmpty() ? -1 : models[s], partIndex));
    }
    m_partName = GetModelPartName(1, partIndex);
    // SetColorRange ignores its arguments when the range is not fixed and uses the thickness
    // range, which is complete only after both slots are derived.
    if (CHarloProject* p = GetProject(); p && !p->GetFixColorRange())
        SetColorRange(0, 0);
    return true;
}

void CTdistMapDoc::Derive(CTdistSlot& slot, const QString& partName)
{
    // Outline bounds, truncated toward zero.
    slot.hasBounds = false;
    for (const auto& outline : slot.outlines)
        for (const iPOINT& p : outline) {
            const int x = int(p.x), y = int(p.y);
            // The first vertex sets all four bounds, so the values left from an earlier import do
            // not count. Later vertices can only widen them.
            if (!slot.hasBounds) {
                slot.minX = slot.maxX = x;
                slot.minY = slot.maxY = y;
                slot.hasBounds = true;
                continue;
            }
            slot.minX = std::min(slot.minX, x);
            slot.minY = std::min(slot.minY, y);
            slot.maxX = std::max(slot.maxX, x);
            slot.maxY = std::max(slot.maxY, y);
        }
    // Parts and materials in order of first appearance.
    slot.parts.clear();
    for (const TDIST& point : slot.points)
        for (const TDPART& layer : point.layers) {
            auto it = std::find_if(slot.parts.begin(), slot.parts.end(),
                                   [&layer](const PARTS& p) { return p.partKey == layer.partKey; });
            if (it == slot.parts.end()) {
                // Parts are told apart by key, but shown by name: those not matching the requested
                // part are listed yet hidden. Every material starts out shown.
                const int shown = partName.isEmpty() || partName == layer.partName ? 1 : 0;
                slot.parts.push_back({layer.partKey, layer.partName, shown, {{layer.material, 1}}});
            } else if (std::none_of(it->materials.begin(), it->materials.end(),
                                    [&layer](const MATERIAL& m) { return m.name == layer.material; })) {
                it->materials.push_back({layer.material, 1});
            }
        }
    // Cells: points whose summed thickness is positive.
    slot.cells.clear();
    for (const TDIST& point : slot.points) {
        // The sum runs over the parts flagged as shown, so the part list has to be complete before
        // the cells are built.
        const double v = SumPointThickness(point, slot.parts);
        if (!(v > 0.0))
            continue;
        slot.cells.push_back({v, point.x, point.y});
        m_thicknessMin = std::min(m_thicknessMin, v);
        m_thicknessMax = std::max(m_thicknessMax, v);
    }
    // A file without outlines still draws its cells: the bounds then are the cells' extent.
    if (!slot.hasBounds && !slot.cells.empty()) {
        double x0 = slot.cells[0].x, y0 = slot.cells[0].y, x1 = x0, y1 = y0;
        for (const TDNODE& c : slot.cells) {
            x0 = std::min(x0, double(c.x));
            y0 = std::min(y0, double(c.y));
            x1 = std::max(x1, double(c.x) + slot.gridSize);
            // A cell extends one grid size from its point, so the far edges include it. A single
            // cell at x = 10.5 with a grid of 5 spans 10.5 to 15.5, giving the bounds 10 and 16.
            y1 = std::max(y1, double(c.y) + slot.gridSize);
        }
        slot.minX = int(std::floor(x0));
        slot.minY = int(std::floor(y0));
        slot.maxX = int(std::ceil(x1));
        slot.maxY = int(std::ceil(y1));
        slot.hasBounds = true;
    }
}

double CTdistMapDoc::SumPointThickness(const TDIST& point, const std::vector<PARTS>& parts)
{
    double sum = 0.0;
    for (const PARTS& part : parts) {
        if (!part.shown)
            continue;
        // Derive lists each material once per part, so no layer is added twice.
        for (const MATERIAL& m : part.materials)
            if (m.shown)
                sum += GetPartMaterialThickness(point.layers, part.partKey, m.name);
    }
    return sum;
}

double CTdistMapDoc::GetPartMaterialThickness(const std::vector<TDPART>& layers, const QString& key,
                                              const QString& material)
{
    double v = 0.0;
    for (const TDPART& layer : layers) {
        if (layer.partKey != key || layer.material != material)
            continue;
        const double t = CTdistFile::LeadingNumber(layer.thickness.toUtf8());
        // Layers apply in file order. Thicknesses 1.2 and 0.8 add up to 2.0; a following ":" layer
        // of 1.0 sets the value to 1.0, and a plain 0.5 after it gives 1.5. Text without a number
        // counts as 0, so with ":" it clears the sum.
        v = layer.mode == QLatin1String(":") ? t : v + t;
    }
    return v;
}

void CTdistMapDoc::SetColorRange(int a, int b)
{
    CHarloProject* project = GetProject();
    if (!project)
        return;
    int low, high;
    if (project->GetFixColorRange()) {
        // A fixed range takes the two arguments in either order and holds the low end at 0 or
        // above: (5, -2) becomes 0 to 5.
        low = std::max(std::min(a, b), 0);
        high = std::max(a, b);
    } else {
        // Rounding outward to whole numbers keeps every cell inside the range; a maximum of 2.3
        // gives 3.
        low = int(std::floor(m_thicknessMin));
        high = int(std::ceil(m_thicknessMax));
    }
    project->SetColorRangeMin(low);
    project->SetColorRangeMax(high);
    // The views are notified only after both ends are stored, so a redraw finds the new range.
    UpdateAllViews(nullptr, 0x2400);
}
