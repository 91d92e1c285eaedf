/*
 * Builds a displayable scene from a model and then recolours, shows, hides and looks up its parts
 * by subsystem name. Make copies vertices, then facets, then builds a surface per face, and hands
 * the facet ids to AddCavities, which needs those facets to exist. Both steps fill the same
 * tables: one from name to switches and shapes, the other from shape back to name. The painting,
 * visibility and lookup methods work from these tables and do not go back to the model. A shape's
 * first look is saved when it is repainted, so that the default colours can return.
 */
#include "modeldb/C3DModelScene.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelGeometry.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/CZo3DFacet.h"
#include "zo3dgl/CZo3DSurface.h"
#include "zo3dgl/CZo3DVertexSet.h"

#include "opvex/csGeometry.h"

#include <cmath>

namespace {

const csVec3f kFlatPanel(0.74f, 0.77f, 0.81f);
const csVec3f kCurvedPanel(0.60f, 0.68f, 0.80f);
const csVec3f kGlass(0.55f, 0.78f, 0.95f);
constexpr float kGlassTransparency = 0.45f;
constexpr float kCavityTransparency = 0.75f;

/// A pale colour per cavity, going round the hues.
csVec3f CavityColour(int i)
{
    // Steps of 0.618034 round the hue circle keep successive cavities far apart in hue. For i = 1,
    // h is about 3.708, so sector 3 applies with f = 0.708 and q = 0.292.
    const float h = std::fmod(float(i) * 0.618034f, 1.0f) * 6.0f;
    const float f = h - std::floor(h);
    const float q = 1.0f - f;
    csVec3f c;
    switch (int(h) % 6) {
    case 0: c = {1, f, 0}; break;
    case 1: c = {q, 1, 0}; break;
    case 2: c = {0, 1, f}; break;
    case 3: c = {0, q, 1}; break;
    case 4: c = {f, 0, 1}; break;
    default: c = {1, 0, q}; break;
    }
    // Squeezes each channel from 0..1 into 0.4..1, which makes the colour pale. The (0, 0.292, 1)
    // of i = 1 becomes about (0.4, 0.575, 1).
    return c * 0.6f + csVec3f(0.4f, 0.4f, 0.4f);
}

// Colour and transparency go on both sides, so a panel looks alike from either side. Look keeps a
// single transparency and relies on the two sides being equal here.
void Paint(CZo3DShape* shape, const csVec3f& colour, float transparency)
{
    shape->SetColor(colour, ZO_FRONT);
    shape->SetColor(colour, ZO_BACK);
    shape->GetMaterial(ZO_FRONT)->setTransparency(transparency);
    shape->GetMaterial(ZO_BACK)->setTransparency(transparency);
    shape->GetMaterial(ZO_FRONT)->setSpecularColor(csVec3f(0.3f, 0.3f, 0.3f));
    shape->GetMaterial(ZO_FRONT)->setShininess(0.3f);
}

} // namespace

const csType* C3DModelScene::getClassType()
{
    static const csType type("C3DModelScene", CZo3DGroup::getClassType());
    return &type;
}

C3DModelScene::C3DModelScene()
{
    // The sets and groups become children of the scene, and the members are plain pointers for
    // quick access to them.
    m_pVertices = new CZo3DVertexSet(this);
    m_pFacets = new CZo3DFacetSet(this);
    m_pSurfaces = new CZo3DSurfaceSet(this);
    m_pCavities = new CZo3DGroup;
    addChild(m_pVertices);
    addChild(m_pFacets);
    addChild(m_pSurfaces);
    addChild(m_pCavities);
    m_pCAD = new CZo3DCAD;
    addChild(m_pCAD);
    // Vertex markers and loose vertices are not part of the picture.
    m_pVertices->GetGroup(ZO_REF_REFERENCED)->Show(false);
    m_pVertices->Show(false);
    // Cavities start hidden as a whole through their parent group; ShowSubsystem and
    // ShowAllCavities switch that parent on.
    m_pCavities->Show(false);
}

C3DModelScene::~C3DModelScene() = default;

C3DModelScene* C3DModelScene::Make(const CModelData& model)
{
    const CModelGeometry* g = model.GetGeometry();
    const CModelSubsystemSet* subsystems = model.GetSubsystemSet();
    if (!g || g->GetFacets().empty() || !subsystems)
        return nullptr;
    // The reference held here keeps the scene alive while it is built, and releases it if an
    // exception leaves the function.
    csRef<C3DModelScene> scene = new C3DModelScene;
    scene->SetName(model.GetName());

    // Translates the model's vertex numbers into the ids the vertex set hands out, since facets
    // name their corners by model number.
    std::map<int, DWORD> vertexId;
    for (const CModelGeometry::Vertex& v : g->GetVertices()) {
        const csVec3f p(float(v.x), float(v.y), float(v.z));
        vertexId[v.number] = scene->m_pVertices->AddVertex(p, false, 0, 0.0f);
    }
    // Facet ids grouped by face number. Surfaces are built from these groups first, and
    // AddCavities reuses them afterwards.
    std::map<int, std::vector<DWORD>> facetsOfFace;
    for (const CModelGeometry::Facet& f : g->GetFacets()) {
        CZoArray ids;
        for (int v : f.vertices)
            ids.push_back(vertexId.count(v) ? vertexId[v] : 0);
        try {
            facetsOfFace[f.face].push_back(scene->m_pFacets->AddFacet(ids, ZO_FACET_POLYGON, false, 0));
        } catch (const CZoException&) {
            // A facet that cannot be drawn (points on one line) is left out of the picture.
        }
    }

    for (const CModelFace* face : subsystems->GetFacesList()) {
        auto it = facetsOfFace.find(face->GetNumber());
        // A face without facets has nothing to draw, and a face number above the limit cannot be
        // packed into a surface id. Either way the face gets no picture.
        if (it == facetsOfFace.end() || face->GetNumber() > int(ZoId::kMaxRunningNumber))
            continue;
        // Null for a face that names no shell of the model, which is treated below as an opening.
        const CModelShell* shell = model.GetShell(face->GetShell());
        csVec3f colour = kFlatPanel;
        float transparency = 0.0f;
        if (shell) {
            // Glass is tested before the subsystem kind, so a curved glass panel is painted as
            // glass.
            if (shell->GetXSection().contains(QLatin1String("Glass"), Qt::CaseInsensitive)) {
                colour = kGlass;
                transparency = kGlassTransparency;
            } else if (shell->GetSubsystemType() == ModelSubsystemKind::CurvedShell) {
                colour = kCurvedPanel;
            }
        }
        // Collects this face's nodes first, because they go into the tables only if the face
        // belongs to a shell.
        Picture picture;
        try {
            const DWORD id = scene->m_pSurfaces->AddSurface(CZoArray(it->second.begin(), it->second.end()), false,
                                                            ZoId::Make(DWORD(face->GetNumber()), ZoId::kSurface));
            CZo3DSurface* surface = scene->m_pSurfaces->GetSurface(id);
            surface->SetName(shell ? shell->GetName() : face->GetName());
            Paint(surface->GetBody(), colour, transparency);
            picture.switches.push_back(surface);
            picture.shapes.push_back(surface->GetBody());
        } catch (const CZoException&) {
            // Facets without one outline: drawn as they are.
            for (DWORD f : it->second) {
                CZo3DFacet* facet = scene->m_pFacets->GetFacet(f);
                Paint(facet->GetShape(), colour, transparency);
                picture.switches.push_back(facet);
                picture.shapes.push_back(facet->GetShape());
            }
        }
        // Openings are hidden and get no table entry, so SubsystemOf returns an empty name for
        // their shapes.
        if (!shell) {
            // An opening belongs to the picture of its cavities.
            for (CZo3DGroup* s : picture.switches)
                s->Show(false);
            continue;
        }
        // A shell may own several faces. Its name is listed once, while the switches and shapes of
        // all its faces gather in one picture.
        if (!scene->m_shellNames.contains(shell->GetName()))
            scene->m_shellNames << shell->GetName();
        Picture& p = scene->m_pictures[shell->GetName()];
        for (CZo3DGroup* s : picture.switches)
            p.switches.push_back(s);
        for (csShape* s : picture.shapes) {
            p.shapes.push_back(s);
            scene->m_subsystemOf[s] = shell->GetName();
        }
    }
    scene->AddCavities(model, facetsOfFace);
    // Hands over a scene with no references: ref raises the count to 2, clearing the csRef lowers
    // it to 1, and unrefNoDelete brings it to 0 without deleting. Simply returning scene.get()
    // would let the csRef destroy the scene on exit.
    C3DModelScene* made = scene.get();
    made->ref();
    scene = nullptr;
    made->unrefNoDelete();
    return made;
}

void C3DModelScene::AddCavities(const CModelData& model, const std::map<int, std::vector<DWORD>>& facetsOfFace)
{
    const CModelSubsystemSet* subsystems = model.GetSubsystemSet();
    int index = 0;
    for (CMElement* e : subsystems->GetSubsystemsList(ModelSubsystemKind::Cavity, 0)) {
        const auto* cavity = DynamicDowncast<CModelCavity>(e);
        if (!cavity)
            continue;
        auto* shape = new CZo3DShape;
        shape->SetName(cavity->GetName());
        for (const CModelFace* face : model.GetFacesOfCavity(cavity->GetName())) {
            auto it = facetsOfFace.find(face->GetNumber());
            if (it == facetsOfFace.end())
                continue;
            for (DWORD f : it->second)
                shape->addGeometry(m_pFacets->GetFacet(f)->GetGeometry());
        }
        if (shape->getGeometryCount() == 0) {
            // A new node has a count of zero, so taking and dropping one reference deletes it.
            shape->ref();
            shape->unref(); // nothing to show: let it go
            continue;
        }
        // The index advances only for cavities that are drawn, so an empty one does not use up a
        // colour.
        Paint(shape, CavityColour(index++), kCavityTransparency);
        auto* group = new CZo3DGroup;
        group->SetName(cavity->GetName());
        group->addChild(shape);
        m_pCavities->addChild(group);
        m_cavityNames << cavity->GetName();
        // The group is what gets switched, the shape is what gets picked and painted.
        m_pictures[cavity->GetName()] = Picture{{group}, {shape}};
        m_subsystemOf[shape] = cavity->GetName();
    }
}

bool C3DModelScene::SetSubsystemColor(const QString& subsystem, const csVec3f& colour)
{
    // Level colours are read against each other: no translucency.
    return PaintSubsystem(subsystem, colour, false);
}

bool C3DModelScene::SetSubsystemGrey(const QString& subsystem)
{
    return PaintSubsystem(subsystem, NoValueGrey(), true);
}

bool C3DModelScene::PaintSubsystem(const QString& subsystem, const csVec3f& colour, bool keepTranslucency)
{
    auto it = m_pictures.find(subsystem);
    if (it == m_pictures.end())
        return false;
    for (csShape* s : it->second.shapes) {
        auto* shape = dynamic_cast<CZo3DShape*>(s);
        if (!shape)
            continue;
        // Saves the look only on the first repaint, so that a second colour does not overwrite the
        // original one.
        if (!m_madeLook.count(shape))
            m_madeLook[shape] = Look{shape->GetMaterial(ZO_FRONT)->getDiffuseColor(),
                                     shape->GetMaterial(ZO_BACK)->getDiffuseColor(),
                                     shape->GetMaterial(ZO_FRONT)->getTransparency()};
        // Translucency comes from the saved look, not the current material. Glass made at 0.45 and
        // painted opaque by a level colour returns to 0.45 when greyed.
        Paint(shape, colour, keepTranslucency ? m_madeLook[shape].transparency : 0.0f);
    }
    return true;
}

void C3DModelScene::SetDefaultColors()
{
    for (auto& [shape, look] : m_madeLook) {
        shape->SetColor(look.back, ZO_BACK);
        shape->SetColor(look.front, ZO_FRONT);
        shape->GetMaterial(ZO_FRONT)->setTransparency(look.transparency);
        shape->GetMaterial(ZO_BACK)->setTransparency(look.transparency);
    }
    // Forgets the saved looks once restored; the next repaint saves them afresh.
    m_madeLook.clear();
}

QString C3DModelScene::SubsystemOf(const csNode* node) const
{
    auto it = m_subsystemOf.find(node);
    return it == m_subsystemOf.end() ? QString() : it->second;
}

std::vector<csShape*> C3DModelScene::ShapesOf(const QString& subsystem) const
{
    auto it = m_pictures.find(subsystem);
    return it == m_pictures.end() ? std::vector<csShape*>() : it->second.shapes;
}

bool C3DModelScene::GetCenter(const QString& subsystem, csVec3f& centre) const
{
    csSphereBound all;
    for (const csShape* s : ShapesOf(subsystem)) {
        csSphereBound b;
        s->getSphereBound(b);
        all.extendBy(b);
    }
    // No shapes, or an unknown name, leaves the sphere empty, and centre is then not written.
    if (all.isEmpty())
        return false;
    centre = all.center;
    return true;
}

bool C3DModelScene::ShowSubsystem(const QString& subsystem, bool show)
{
    auto it = m_pictures.find(subsystem);
    if (it == m_pictures.end())
        return false;
    for (CZo3DGroup* s : it->second.switches)
        s->Show(show);
    // A cavity's own switch has no visible effect while the parent group is off. Hiding one cavity
    // leaves the parent on for the others.
    if (show && IsCavity(subsystem))
        m_pCavities->Show(true);
    return true;
}

bool C3DModelScene::IsSubsystemShown(const QString& subsystem) const
{
    auto it = m_pictures.find(subsystem);
    if (it == m_pictures.end() || it->second.switches.empty())
        return false;
    if (IsCavity(subsystem) && !m_pCavities->IsVisible())
        return false;
    // ShowSubsystem sets all switches of a picture alike, so the first one answers for the rest.
    return it->second.switches.front()->IsVisible();
}

void C3DModelScene::ShowAllShells(bool show)
{
    for (const QString& name : m_shellNames)
        ShowSubsystem(name, show);
}

void C3DModelScene::ShowAllCavities(bool show)
{
    for (const QString& name : m_cavityNames)
        ShowSubsystem(name, show);
    // Set last and in both directions, because ShowSubsystem turns the parent on but does not turn
    // it off.
    m_pCavities->Show(show);
}
