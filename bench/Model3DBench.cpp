// The 3D model library's costs that grow with the model: adding vertices with the duplicate
// test, adding facets (each checked against the facets there are), and a pick on a scene of
// 100,000 triangles. The time per item should stay flat from a thousand items to tens of
// thousands; a pick should take well under 20 ms.
#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DSurface.h"
#include "zo3dgl/CZo3DVertexSet.h"

#include "opvex/csCamera.h"
#include "opvex/csContext.h"
#include "opvex/csGeometry.h"
#include "opvex/csGroup.h"
#include "opvex/csShape.h"
#include "opvex/opVex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

class BenchModel : public CZo3DModel {
public:
    BenchModel()
    {
        m_v = new CZo3DVertexSet(this);
        m_f = new CZo3DFacetSet(this);
        m_s = new CZo3DSurfaceSet(this);
        addChild(m_v);
        addChild(m_f);
        addChild(m_s);
    }
    CZo3DVertexSet* GetVertexSet() override { return m_v; }
    CZo3DFacetSet* GetFacetSet() override { return m_f; }
    CZo3DSurfaceSet* GetSurfaceSet() override { return m_s; }

private:
    CZo3DVertexSet* m_v;
    CZo3DFacetSet* m_f;
    CZo3DSurfaceSet* m_s;
};

/// Points of a square grid with spacing 0.05 m, side by side.
csVec3f GridPoint(int i, int side)
{
    return csVec3f(0.05f * float(i % side), 0.05f * float(i / side), 0.0f);
}

void BM_AddVerticesWithDuplicateTest(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (auto _ : state) {
        csRef<BenchModel> model = new BenchModel;
        CZo3DVertexSet* set = model->GetVertexSet();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(set->AddVertex(GridPoint(i, side), true, 0, 0.01f));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddVerticesWithDuplicateTest)->Arg(1000)->Arg(8000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_AddFacetsWithDuplicateTest(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n)))) + 1;
    for (auto _ : state) {
        state.PauseTiming();
        csRef<BenchModel> model = new BenchModel;
        CZo3DVertexSet* vertices = model->GetVertexSet();
        std::vector<DWORD> ids;
        for (int i = 0; i < side * side; ++i)
            ids.push_back(vertices->AddVertex(GridPoint(i, side), false, 0, 0.0f));
        CZo3DFacetSet* facets = model->GetFacetSet();
        state.ResumeTiming();
        for (int k = 0; k < n; ++k) {
            const int x = k % (side - 1), y = k / (side - 1);
            const CZoArray quad{ids[size_t(y * side + x)], ids[size_t(y * side + x + 1)],
                                ids[size_t((y + 1) * side + x + 1)], ids[size_t((y + 1) * side + x)]};
            benchmark::DoNotOptimize(facets->AddFacet(quad, ZO_FACET_POLYGON, true, 0));
        }
        state.PauseTiming();
        model = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddFacetsWithDuplicateTest)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

/// A scene of `shapes` panels of `perShape` triangles each, laid out as a wavy sheet.
csGroup* TriangleScene(int shapes, int perShape)
{
    auto* scene = new csGroup;
    const int columns = int(std::sqrt(double(shapes)));
    for (int s = 0; s < shapes; ++s) {
        auto* coords = new csCoordSet3f(perShape * 3);
        const float ox = float(s % columns), oy = float(s / columns);
        for (int t = 0; t < perShape; ++t) {
            const float fx = ox + float(t % 10) * 0.1f, fy = oy + float(t / 10) * 0.1f;
            const float z = 0.2f * std::sin(fx) * std::cos(fy);
            (*coords)[3 * t] = csVec3f(fx, fy, z);
            (*coords)[3 * t + 1] = csVec3f(fx + 0.1f, fy, z);
            (*coords)[3 * t + 2] = csVec3f(fx, fy + 0.1f, z);
        }
        // Normals as the facets give them (one per corner).
        auto* normals = new csNormalSet3f(perShape * 3);
        for (int i = 0; i < perShape * 3; ++i)
            (*normals)[i] = csVec3f(0, 0, 1);
        auto* tris = new csTriSet;
        tris->setCoordSet(coords);
        tris->setNormalSet(normals);
        tris->setPrimCount(perShape);
        auto* shape = new csShape;
        shape->addGeometry(tris);
        scene->addChild(shape);
    }
    return scene;
}

void BM_PickOn100kTriangles(benchmark::State& state)
{
    csContext context;
    opVex engine(&context);
    engine.SetWindowSize(800, 600);
    engine.ReplaceScene(TriangleScene(1000, 100));
    engine.SetViewPoint(nullptr, csVec3f(0.2f, -0.3f, 1.0f), csVec3f(0, 1, 0));
    csHit hit;
    engine.HitTest(400, 300, hit); // the drawing mirror is made once, as when the view first draws
    int x = 0;
    for (auto _ : state) {
        x = (x + 37) % 800;
        benchmark::DoNotOptimize(engine.HitTest(x, 300, hit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickOn100kTriangles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
