#include "modify/CCalcFaceDirToCavity.h"

#include "modeldb/C3DModelScene.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelShell.h"

#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DSurface.h"
#include "zo3dgl/CZo3DVertexSet.h"

#include "opvex/csGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

struct CCalcFaceDirToCavity::Scene {
    C3DModelScene* scene = nullptr; ///< referenced while the calculator lives
    double size = 0.0;              ///< diagonal of the box around the scene's bounding sphere
    /// Triangles of each cavity's boundary, made once per calculator: an import casts up to two
    /// rays for every panel.
    mutable std::map<QString, csVec3fArray> cavityTriangles;

    ~Scene()
    {
        if (scene)
            scene->unref();
    }

    /// The triangles of a face's drawn surface appended to `out`; false without a surface.
    bool AppendFace(const CModelFace& face, csVec3fArray& out) const
    {
        const DWORD id = ZoId::Make(DWORD(face.GetNumber()), ZoId::kSurface);
        CZo3DSurface* const* surface = scene->GetSurfaceSet()->GetIdMap().Find(id);
        if (!surface || !*surface)
            return false;
        CZoArray facets;
        (*surface)->GetFacetList(facets);
        for (DWORD f : facets) {
            const CZo3DFacet* facet = scene->GetFacetSet()->GetFacet(f);
            if (!facet)
                return false;
            csCoordSet3f triangles;
            facet->GetTriSet(triangles);
            out.insert(out.end(), triangles.points().begin(), triangles.points().end());
        }
        return true;
    }

    /// True when every edge of the triangles is shared by an even number of them: only then does
    /// the parity of a ray's crossings tell inside from outside. A schematic picture (a patch per
    /// face, as the sample car draws) is not closed, and the distances decide its panels.
    static bool IsClosed(const csVec3fArray& triangles)
    {
        using Point = std::array<float, 3>;
        std::map<std::pair<Point, Point>, int> edges;
        auto key = [](const csVec3f& a, const csVec3f& b) {
            const Point p{a[0], a[1], a[2]}, q{b[0], b[1], b[2]};
            return p < q ? std::make_pair(p, q) : std::make_pair(q, p);
        };
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            for (int k = 0; k < 3; ++k)
                ++edges[key(triangles[i + size_t(k)], triangles[i + size_t((k + 1) % 3)])];
        if (edges.empty())
            return false;
        for (const auto& e : edges)
            if (e.second % 2 != 0)
                return false;
        return true;
    }

    /// The cavity's closed boundary triangles; null when a face of it has no drawn surface or
    /// the boundary is open.
    const csVec3fArray* CavityTriangles(const CModelData& model, const QString& cavity) const
    {
        auto it = cavityTriangles.find(cavity);
        if (it != cavityTriangles.end())
            return it->second.empty() ? nullptr : &it->second;
        csVec3fArray triangles;
        bool complete = true;
        for (const CModelFace* face : model.GetFacesOfCavity(cavity))
            complete = complete && face && AppendFace(*face, triangles);
        if (!complete || !IsClosed(triangles))
            triangles.clear();
        const csVec3fArray& kept = cavityTriangles[cavity] = std::move(triangles);
        return kept.empty() ? nullptr : &kept;
    }
};

CCalcFaceDirToCavity::CCalcFaceDirToCavity(const CModelData* model) : m_model(model)
{
    if (!model || !model->IsXmlModel())
        return;
    C3DModelScene* scene = C3DModelScene::Make(*model);
    if (!scene)
        return;
    scene->ref();
    m_scene = std::make_unique<Scene>();
    m_scene->scene = scene;
    csSphereBound sphere;
    scene->getSphereBound(sphere);
    // The box around the sphere is a cube of side 2r: its diagonal is 2r times root 3.
    m_scene->size = sphere.isEmpty() ? 0.0 : 2.0 * double(sphere.radius) * std::sqrt(3.0);
}

CCalcFaceDirToCavity::~CCalcFaceDirToCavity() = default;

bool CCalcFaceDirToCavity::HasScene() const
{
    return m_scene != nullptr;
}

int CCalcFaceDirToCavity::CastRayToCavity(const QString& cavity) const
{
    if (!m_scene || !m_shell || cavity.isEmpty() || !m_model->GetCavity(cavity))
        return -1;
    const csVec3fArray* boundary = m_scene->CavityTriangles(*m_model, cavity);
    const CModelFace* face = m_shell->GetFirstFace();
    if (!boundary || !face)
        return -1;
    CZo3DSurface* const* surface =
        m_scene->scene->GetSurfaceSet()->GetIdMap().Find(ZoId::Make(DWORD(face->GetNumber()), ZoId::kSurface));
    if (!surface || !*surface)
        return -1;
    CZoArray frame;
    if ((*surface)->GetFrameVertexList(frame) < 3)
        return -1;
    csVec3f p0, p1;
    CZo3DVertexSet* vertices = m_scene->scene->GetVertexSet();
    if (!vertices->GetCenter(frame[0], p0) || !vertices->GetCenter(frame[1], p1))
        return -1;
    csVec3fArray own;
    if (!m_scene->AppendFace(*face, own))
        return -1;
    // The panel's triangle that runs along its outline's first edge, in its own winding: its
    // winding gives the drawn normal.
    int found = -1;
    csVec3f p2;
    for (size_t i = 0; found < 0 && i + 2 < own.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            if (own[i + size_t(k)] == p0 && own[i + size_t((k + 1) % 3)] == p1) {
                p2 = own[i + size_t((k + 2) % 3)];
                found = int(i);
                break;
            }
        }
    }
    if (found < 0)
        return -1;
    const csVec3f start = (p0 + p1 + p2) * 0.33333334f;
    csVec3f normal = (p1 - p0).cross(p2 - p0);
    if (normal.normalize() <= 0.0f)
        return -1;
    const csVec3f end = start + normal * float(1.2 * m_scene->size);
    // The panel's own triangle in the cavity's boundary is where the ray starts: it never counts.
    int skip = -1;
    for (size_t i = 0; skip < 0 && i + 2 < boundary->size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const csVec3f* t = &(*boundary)[i];
            if (t[k] == p0 && t[(k + 1) % 3] == p1 && t[(k + 2) % 3] == p2) {
                skip = int(i);
                break;
            }
        }
    }
    const int crossings = CZo3DMath::FindIntersections(skip, *boundary, start, end);
    return crossings % 2 == 1 ? 0 : 1;
}

int CCalcFaceDirToCavity::FaceToCavity(const QString& panel, const QString& cavity, double& distance) const
{
    distance = 0.0;
    return m_model ? m_model->GetFaceToCavity(panel, cavity, distance) : -1;
}

int CCalcFaceDirToCavity::SetShell(const QString& panel)
{
    const CModelShell* shell = m_model ? m_model->GetShell(panel) : nullptr;
    if (!shell)
        return 0;
    m_shell = shell;
    // Another panel's cavities must never answer for this one.
    m_faces[0].clear();
    m_faces[1].clear();
    return CalcFaceDirection();
}

void CCalcFaceDirToCavity::AddUndecided()
{
    if (m_undecided.GetIndex(m_shell->GetName()) >= 0)
        return;
    m_undecided.Add(m_shell->GetName());
    QStringList names;
    for (int i = 0; i < m_undecided.GetCount(); ++i)
        names << m_undecided.GetAt(i);
    std::sort(names.begin(), names.end());
    m_undecided.Clear();
    for (const QString& n : names)
        m_undecided.Add(n);
}

int CCalcFaceDirToCavity::CalcFaceDirection()
{
    const QString panel = m_shell->GetName();
    QString c1, c2;
    m_model->FindConnectedCavities(panel, c1, c2);
    if (c1.isEmpty()) {
        // Without two cavities there is nothing to decide from; the panel is reported.
        AddUndecided();
        return 0;
    }
    if (m_scene) {
        const int k = CastRayToCavity(c1);
        if (k >= 0) {
            m_faces[k] = c1;
            m_faces[1 - k] = c2;
            return 1;
        }
        const int j = CastRayToCavity(c2);
        if (j >= 0) {
            m_faces[j] = c2;
            m_faces[1 - j] = c1;
            return 1;
        }
        // A ray that cannot be cast is no verdict on the panel: the distances still decide it,
        // and only a panel they cannot decide is reported.
    }
    return DecideByDistances(c1, c2);
}

int CCalcFaceDirToCavity::DecideByDistances(const QString& c1, const QString& c2)
{
    const QString panel = m_shell->GetName();
    double d1 = 0.0, d2 = 0.0;
    const int b = FaceToCavity(panel, c1, d1);
    const int a = FaceToCavity(panel, c2, d2);
    if (b < 0) {
        AddUndecided();
        return 0;
    }
    if (a == b) {
        // Both on one side: the farther cavity takes that side.
        if (std::abs(d1) > std::abs(d2)) {
            m_faces[b] = c1;
            m_faces[1 - b] = c2;
        } else {
            m_faces[1 - a] = c1;
            m_faces[a] = c2;
        }
        const double lo = std::min(std::abs(d1), std::abs(d2));
        const double hi = std::max(std::abs(d1), std::abs(d2));
        if (lo > 0.0 && hi / lo <= kDecidingRatio) {
            AddUndecided();
            return 0;
        }
        return 1;
    }
    m_faces[b] = c1;
    if (a >= 0)
        m_faces[a] = c2;
    return 1;
}

int CCalcFaceDirToCavity::GetFaceOfCavity(const QString& cavity) const
{
    if (!cavity.isEmpty() && m_faces[0] == cavity)
        return 0;
    if (!cavity.isEmpty() && m_faces[1] == cavity)
        return 1;
    return -1;
}

QString CCalcFaceDirToCavity::GetUndecidedName(int i) const
{
    return i >= 0 && i < m_undecided.GetCount() ? m_undecided.GetAt(i) : QString();
}
