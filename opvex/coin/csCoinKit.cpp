/*
 * Keeps a Coin (Open Inventor) mirror of each scene node that is to be drawn, and draws, picks and
 * projects through these mirrors. `make` builds a mirror, `keep` references it and records in
 * `m_nodes` which node it stands for, `update` copies changed fields into it and `release` lets it
 * go. Mirrors have fixed child slots that are later fetched by index with static casts, so the
 * order in which `make` and its helpers add children must match the order `update` expects. The
 * drawer and `pick` hang the same mirrors under a root of their own, and `pick` finds its way back
 * to scene nodes through `m_nodes`.
 */
#include "csCoinKit.h"

#include "opvex/csCamera.h"
#include "opvex/csContext.h"
#include "opvex/csGeometry.h"
#include "opvex/csGroup.h"
#include "opvex/csLight.h"
#include "opvex/csShape.h"
#include "opvex/opPickVex.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbLine.h>
#include <Inventor/SbMatrix.h>
#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoRenderManager.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoLineDetail.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoEnvironment.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/nodes/SoTriangleStripSet.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void InitCoin()
{
    // Coin must be started before the first of its nodes is made. The static's initialiser runs
    // once, however many entry points call this.
    static const bool done = [] {
        SoDB::init();
        return true;
    }();
    (void)done;
}

SbVec3f toSb(const csVec3f& v) { return SbVec3f(v[0], v[1], v[2]); }
SbColor toColor(const csVec3f& v) { return SbColor(v[0], v[1], v[2]); }
csVec3f fromSb(const SbVec3f& v) { return csVec3f(v[0], v[1], v[2]); }

/// Rotation by `angle` radians about `axis`; a zero axis gives no rotation.
SbRotation toRotation(const csVec3f& axis, float angle)
{
    // A zero axis has no direction to normalise, so it must not reach the SbRotation constructor.
    if (axis.length() <= 0.0f || angle == 0.0f)
        return SbRotation::identity();
    return SbRotation(toSb(axis), angle);
}

// --- nodes with fields ----------------------------------------------------------------------------

void SetMaterial(SoMaterial* m, const csMaterial& n)
{
    // Coin's material has no separate ambient intensity, so it is multiplied into the colour: 0.8
    // at intensity 0.25 becomes 0.2.
    m->ambientColor = toColor(n.getAmbientColor() * n.getAmbientIntensity());
    m->diffuseColor = toColor(n.getDiffuseColor());
    m->specularColor = toColor(n.getSpecularColor());
    m->emissiveColor = toColor(n.getEmissiveColor());
    m->shininess = n.getShininess();
    m->transparency = n.getTransparency();
}

// An appearance's mirror: [material, light model, draw style, shape hints].
void SetAppearance(SoGroup* g, const csAppearance& n)
{
    // The casts rely on the order in which MakeAppearance adds its children. Slot 0, the material,
    // is not touched here; `update` exchanges it.
    auto* lightModel = static_cast<SoLightModel*>(g->getChild(1));
    auto* drawStyle = static_cast<SoDrawStyle*>(g->getChild(2));
    lightModel->model = n.getLightEnable() ? SoLightModel::PHONG : SoLightModel::BASE_COLOR;
    if (n.getPolyMode() == csAppearance::LINE_PMODE) {
        drawStyle->style = SoDrawStyle::LINES;
        drawStyle->style.setIgnored(FALSE);
    } else {
        drawStyle->style = SoDrawStyle::FILLED;
        // An ignored style leaves the inherited one in force, so an appearance that fills its
        // polygons does not cancel a line style set above it.
        drawStyle->style.setIgnored(TRUE);
    }
}

SoNode* MakeAppearance(const csAppearance& n)
{
    // A plain group, not a separator: the state its children set has to reach the geometries that
    // follow it in the shape's separator.
    auto* g = new SoGroup;
    // Without a material a plain SoMaterial holds slot 0, so the later indices stay right. It is
    // not recorded in `m_nodes`, which is how `update` tells it from a real material's mirror.
    g->addChild(n.getMaterial() ? n.getMaterial()->coinNode() : static_cast<SoNode*>(new SoMaterial));
    g->addChild(new SoLightModel);
    auto* drawStyle = new SoDrawStyle;
    // This node is only there for the polygon style. Width, point size and pattern are ignored so
    // that its defaults do not replace inherited values.
    drawStyle->lineWidth.setIgnored(TRUE);
    drawStyle->pointSize.setIgnored(TRUE);
    drawStyle->linePattern.setIgnored(TRUE);
    g->addChild(drawStyle);
    // Both faces lit, none culled.
    auto* hints = new SoShapeHints;
    // It takes the pair: a known vertex order with an unknown shape type makes Coin light both
    // sides, while a solid shape type would make it cull the back faces.
    hints->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
    hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
    g->addChild(hints);
    // Runs last because it fetches the light model and the draw style by index.
    SetAppearance(g, n);
    return g;
}

// A light's mirror: [environment (its ambient share), directional light].
void SetLight(SoGroup* g, const csDirectionalLight& n)
{
    // The casts rely on `make` adding the environment first and the light second.
    auto* ambient = static_cast<SoEnvironment*>(g->getChild(0));
    auto* light = static_cast<SoDirectionalLight*>(g->getChild(1));
    // A zero direction would make the toolkit's light undefined: keep the last usable one.
    if (n.getDirection().length() > 0.0f)
        light->direction = toSb(n.getDirection());
    light->intensity = n.getIntensity();
    // Switching the light off does not reach the environment node, which has no such switch, so
    // the ambient share has to be set to zero separately below.
    light->on = n.isOn();
    // The ambient share lights every surface the same, as the environment's ambient light.
    ambient->ambientIntensity = n.isOn() ? n.getAmbientIntensity() : 0.0f;
}

void SetCamera(SoCamera* camera, const csCamera& n)
{
    csVec3f axis;
    float angle = 0.0f;
    n.getOrientation(axis, angle);
    camera->position = toSb(n.getPosition());
    // The orientation is stored as an axis and an angle in radians; a zero axis leaves the camera
    // unrotated.
    camera->orientation = toRotation(axis, angle);
    // Near and far are used exactly as given, since CoinDrawer turns automatic clipping off.
    camera->nearDistance = n.getNear();
    camera->farDistance = n.getFar();
    // The camera's own fields fix the view volume; the window's shape does not stretch it.
    camera->viewportMapping = SoCamera::LEAVE_ALONE;
    // The static casts below hold because `make` picks the orthographic node for a csOrthoCamera
    // and the perspective node for every other camera.
    if (const auto* persp = dynamic_cast<const csPerspCamera*>(&n)) {
        // The vertical angle is the camera's height angle; the aspect makes the horizontal
        // angle come out as set.
        auto* p = static_cast<SoPerspectiveCamera*>(camera);
        // The lower limit keeps tan(v / 2) away from zero, as it is the divisor of the aspect
        // ratio below.
        const float v = persp->getVerticalFOV() > 1e-6f ? persp->getVerticalFOV() : 1e-6f;
        const float h = persp->getHorizontalFOV() > 1e-6f ? persp->getHorizontalFOV() : 1e-6f;
        p->heightAngle = v;
        // The ratio is that of the tangents, not of the angles: 90 degrees across and 60 degrees
        // up give 1 / 0.577 = 1.73, not 1.5.
        p->aspectRatio = std::tan(h * 0.5f) / std::tan(v * 0.5f);
    } else if (const auto* ortho = dynamic_cast<const csOrthoCamera*>(&n)) {
        auto* o = static_cast<SoOrthographicCamera*>(camera);
        o->height = ortho->getHeight();
        // An aspect of zero or less would leave the view volume without a width, so a square one
        // is used instead.
        o->aspectRatio = ortho->getAspect() > 0.0f ? ortho->getAspect() : 1.0f;
    }
}

int CoinWhich(int which)
{
    // Tested before the sign, so that this value cannot be taken for "no child" whatever its
    // number is.
    if (which == csSwitch::ALL_CHILDREN)
        return SO_SWITCH_ALL;
    if (which < 0)
        return SO_SWITCH_NONE;
    // The index needs no shift, because MakeGroup puts no nodes of its own into a switch.
    return which;
}

// SoTransform scales first, then rotates, then translates, whatever the order of the assignments
// here. Its centre and scale orientation keep their defaults.
void SetTransform(SoTransform* t, const csTransform& n)
{
    csVec3f axis;
    float angle = 0.0f;
    n.getRotation(axis, angle);
    t->translation = toSb(n.getTranslation());
    t->rotation = toRotation(axis, angle);
    t->scaleFactor = toSb(n.getScale());
}

// The highlight's material overrides the materials of everything below it.
SoNode* HighlightAppearance(const opHighlight& n)
{
    const csAppearance* app = n.getHighlightAppearance();
    // Without a material an empty group takes the slot, so child 0 still exists for `update` to
    // replace and ChildOffset's count of 1 stays true.
    if (!app || !app->getMaterial())
        return new SoGroup;
    SoNode* material = app->getMaterial()->coinNode();
    // The flag is set on the material's own mirror, not on a copy, so later changes that `update`
    // makes to the material show in the highlight too.
    material->setOverride(TRUE);
    return material;
}

// --- geometries -----------------------------------------------------------------------------------

/// Primitive lengths that fit in `available` points: lengths beyond the points are dropped,
/// so a damaged geometry draws less instead of reading past its points.
std::vector<int32_t> FittingLengths(const csLengthArray& lengths, int primCount, int available, int minLength)
{
    // With 10 points, a minimum of 3 and lengths 4, 5, 3, the first two use 9 points, the third
    // would need 12, and the result is 4, 5.
    std::vector<int32_t> out;
    int used = 0;
    // The declared count may exceed the list of lengths; the smaller one limits the loop.
    const int count = std::min(primCount, int(lengths.size()));
    for (int i = 0; i < count; ++i) {
        const int len = lengths[size_t(i)];
        // The loop stops rather than skips: primitives lie one after another in the points, so
        // where the next one starts depends on this length. The minimum also stops zero and
        // negative lengths.
        if (len < minLength || used + len > available)
            break;
        out.push_back(len);
        used += len;
    }
    return out;
}

// Without a coordinate set the count is 0, so the primitives fitted to it come out empty.
int PointCount(const csPointGeometry& n) { return n.getCoordSet() ? n.getCoordSet()->getCount() : 0; }

/// Points copied in one slice of a mirror made in slices: a few tens of milliseconds.
constexpr int kSlicePoints = 1 << 18;

/// Copies `count` vectors into `field` slice by slice, calling `between` after each slice but
/// the last with the share done of the work from `before` to `after`; false when it stopped.
template <class Source>
bool CopyVectors(SoMFVec3f& field, const Source& source, int count, const csToolkit::SliceBreak* between,
                 double before, double after)
{
    // The field gets its full size once, so the slices write in place and the array does not grow
    // between them.
    field.setNum(count);
    for (int first = 0; first < count; first += kSlicePoints) {
        // 600,000 points make three slices ending at 262,144, 524,288 and 600,000, with `between`
        // called after the first two.
        const int last = std::min(count, first + kSlicePoints);
        // Editing is opened and closed for each slice, so the field is not left open for editing
        // while `between` runs.
        SbVec3f* dst = field.startEditing();
        for (int i = first; i < last; ++i)
            dst[i] = toSb(source[i]);
        field.finishEditing();
        // The share is interpolated: halfway through a copy from 0.0 to 0.5 it reports 0.25. When
        // `between` returns true the copy stops, and the caller must throw the half-filled node
        // away.
        if (between && last < count && (*between)(before + (after - before) * double(last) / double(count)))
            return false;
    }
    return true;
}

/// Deletes a toolkit node that nothing holds.
void Discard(SoNode* node)
{
    // A new Coin node has a reference count of 0 and is deleted only when the count falls back to
    // 0, hence the ref before the unref. Children held by nothing else go with it.
    node->ref();
    node->unref();
}

/// The points (and normals) of a geometry into `group`; false, with nothing added, when
/// `between` stopped it.
bool FillPoints(SoGroup* group, const csPointGeometry& n, const csToolkit::SliceBreak* between = nullptr)
{
    const csCoordSet3f* points = n.getCoordSet();
    const csNormalSet3f* normalSet = n.getNormalSet();
    const int count = PointCount(n);
    // Normals are drawn only when there is one per point; otherwise the toolkit makes them.
    const bool withNormals = normalSet && normalSet->getCount() == count && count > 0;
    // The new nodes stay out of the group until both copies are complete, which is how a stopped
    // copy leaves the group as it was.
    auto* coords = new SoCoordinate3;
    // With normals to follow, the points are the first half of the work and the normals the
    // second.
    if (!CopyVectors(coords->point, *points, count, between, 0.0, withNormals ? 0.5 : 1.0)) {
        Discard(coords);
        return false;
    }
    SoNormal* normals = nullptr;
    if (withNormals) {
        normals = new SoNormal;
        // CopyVectors makes no call after its last slice, so the break between points and normals
        // is made here.
        if ((between && (*between)(0.5)) || !CopyVectors(normals->vector, *normalSet, count, between, 0.5, 1.0)) {
            // Neither node has a parent yet, so each must be discarded by itself.
            Discard(coords);
            Discard(normals);
            return false;
        }
    }
    group->addChild(coords);
    if (normals) {
        group->addChild(normals);
        auto* binding = new SoNormalBinding;
        binding->value = SoNormalBinding::PER_VERTEX;
        group->addChild(binding);
    }
    return true;
}

/// A geometry's toolkit nodes into `group`; false when `between` stopped the copy of its points.
bool FillGeometry(SoGroup* group, const csGeometry& geometry, const csToolkit::SliceBreak* between = nullptr)
{
    if (const auto* n = dynamic_cast<const csTriSet*>(&geometry)) {
        if (!FillPoints(group, *n, between))
            return false;
        // Three points make a triangle: 5 declared triangles over 10 points are cut to 3, and the
        // tenth point is not drawn.
        const int tris = std::min(n->getPrimCount(), PointCount(*n) / 3);
        auto* faces = new SoFaceSet;
        faces->numVertices.setNum(tris);
        int32_t* nv = faces->numVertices.startEditing();
        for (int i = 0; i < tris; ++i)
            nv[i] = 3;
        faces->numVertices.finishEditing();
        group->addChild(faces);
    } else if (const auto* n = dynamic_cast<const csTriStripSet*>(&geometry)) {
        if (!FillPoints(group, *n, between))
            return false;
        // A strip needs at least 3 points; at the first shorter one the list ends.
        const std::vector<int32_t> lengths = FittingLengths(n->getPrimLengths(), n->getPrimCount(), PointCount(*n), 3);
        auto* strips = new SoTriangleStripSet;
        strips->numVertices.setValues(0, int(lengths.size()), lengths.data());
        // A new `numVertices` holds one default value meaning "all the remaining points". Writing
        // an empty list would leave it there, so the size is set as well.
        strips->numVertices.setNum(int(lengths.size()));
        group->addChild(strips);
    } else if (const auto* n = dynamic_cast<const csTriFanSet*>(&geometry)) {
        // The toolkit has no fan: each fan becomes its triangles (first point, k, k + 1).
        if (!FillPoints(group, *n, between))
            return false;
        const std::vector<int32_t> lengths = FittingLengths(n->getPrimLengths(), n->getPrimCount(), PointCount(*n), 3);
        std::vector<int32_t> index;
        int start = 0;
        for (int32_t len : lengths) {
            // A fan of 5 points from `start` 0 gives (0,1,2), (0,2,3) and (0,3,4). The next fan
            // then starts at point 5.
            for (int k = 1; k + 1 < len; ++k) {
                index.push_back(start);
                index.push_back(start + k);
                index.push_back(start + k + 1);
                index.push_back(SO_END_FACE_INDEX);
            }
            start += len;
        }
        auto* faces = new SoIndexedFaceSet;
        faces->coordIndex.setValues(0, int(index.size()), index.data());
        // A new index field already holds one default value; setting the size removes it when no
        // fan fits.
        faces->coordIndex.setNum(int(index.size()));
        group->addChild(faces);
    } else if (const auto* n = dynamic_cast<const csLineStripSet*>(&geometry)) {
        auto* style = new SoDrawStyle;
        style->style.setIgnored(TRUE);
        style->pointSize.setIgnored(TRUE);
        style->linePattern.setIgnored(TRUE);
        style->lineWidth = n->getLineWidth();
        // Added before the points are copied, so after a stopped copy the style is still in the
        // group. `make` discards the whole group then.
        group->addChild(style);
        if (!FillPoints(group, *n, between))
            return false;
        // A line needs at least 2 points.
        const std::vector<int32_t> lengths = FittingLengths(n->getPrimLengths(), n->getPrimCount(), PointCount(*n), 2);
        auto* lines = new SoLineSet;
        lines->numVertices.setValues(0, int(lengths.size()), lengths.data());
        lines->numVertices.setNum(int(lengths.size()));
        group->addChild(lines);
    } else if (const auto* n = dynamic_cast<const csBox*>(&geometry)) {
        // Coin's cube is centred on the origin, so it is moved to its centre first. The geometry's
        // own separator keeps the move from the geometries beside it.
        auto* move = new SoTranslation;
        move->translation = toSb(n->getCenter());
        group->addChild(move);
        auto* cube = new SoCube;
        cube->width = n->getSize()[0];
        cube->height = n->getSize()[1];
        cube->depth = n->getSize()[2];
        group->addChild(cube);
    } else if (const auto* n = dynamic_cast<const csSphere*>(&geometry)) {
        auto* move = new SoTranslation;
        move->translation = toSb(n->getCenter());
        group->addChild(move);
        auto* sphere = new SoSphere;
        sphere->radius = n->getRadius();
        group->addChild(sphere);
    } else if (const auto* n = dynamic_cast<const csScreenAlignedText*>(&geometry)) {
        auto* move = new SoTranslation;
        move->translation = toSb(n->getPosition());
        group->addChild(move);
        auto* font = new SoFont;
        font->size = n->getSize();
        group->addChild(font);
        auto* text = new SoText2;
        // The UTF-8 bytes are a temporary that lives until the end of this statement; the field
        // takes its own copy.
        text->string = n->getText().toUtf8().constData();
        group->addChild(text);
    }
    // A geometry of any other kind adds nothing and still counts as done.
    return true;
}

// --- groups ---------------------------------------------------------------------------------------

/// How many toolkit nodes of a group's own come before its children's mirrors.
int ChildOffset(const csGroup& group)
{
    // These counts must match what MakeGroup puts in front of the children; `insertChild` adds
    // them to a child's index.
    if (dynamic_cast<const csTransform*>(&group) || dynamic_cast<const opHighlight*>(&group))
        return 1;
    // This is the environment's present light count, so lights added since must have been put into
    // the mirror by `update` before a child is inserted, or the child lands too far back.
    if (const auto* env = dynamic_cast<const csEnvironment*>(&group))
        return env->getLightCount();
    return 0;
}

/// The toolkit group of a group, without its children's mirrors.
SoGroup* MakeGroup(const csGroup& group)
{
    if (const auto* s = dynamic_cast<const csSwitch*>(&group)) {
        auto* sw = new SoSwitch;
        sw->whichChild = CoinWhich(s->getWhichChild());
        return sw;
    }
    if (const auto* t = dynamic_cast<const csTransform*>(&group)) {
        // The separator keeps the transform from moving the siblings that follow this group.
        auto* sep = new SoSeparator;
        auto* transform = new SoTransform;
        SetTransform(transform, *t);
        sep->addChild(transform);
        return sep;
    }
    if (const auto* env = dynamic_cast<const csEnvironment*>(&group)) {
        auto* sep = new SoSeparator;
        // Lights go in before the children, since a Coin light affects only what is traversed
        // after it; the separator ends their effect with the group.
        for (int i = 0; i < env->getLightCount(); ++i)
            sep->addChild(env->getLight(i)->coinNode());
        return sep;
    }
    if (const auto* hl = dynamic_cast<const opHighlight*>(&group)) {
        auto* sep = new SoSeparator;
        sep->addChild(HighlightAppearance(*hl));
        return sep;
    }
    return new SoGroup;
}

/// Draws a scene with a camera through the toolkit's render manager.
class CoinDrawer : public csDrawer {
public:
    ~CoinDrawer() override
    {
        // The manager goes first, as it still refers to the scene graph under `m_top`. Both
        // pointers are null when nothing was ever drawn.
        delete m_manager;
        if (m_top)
            m_top->unref();
    }

    // Needs the context's GL context to be current, as it issues GL calls itself besides
    // rendering.
    void apply(csContext& context, csCamera& camera, csNode& scene) override
    {
        // The root is built at the first draw and kept, so later frames only exchange slots and
        // can reuse Coin's caches.
        if (!m_top) {
            m_top = new SoSeparator;
            // This reference is the drawer's own, given back in the destructor.
            m_top->ref();
            m_override = new SoDrawStyle;
            m_override->lineWidth.setIgnored(TRUE);
            m_override->pointSize.setIgnored(TRUE);
            m_override->linePattern.setIgnored(TRUE);
            m_top->addChild(m_override);
            m_top->addChild(new SoSeparator); // camera slot
            m_top->addChild(new SoSeparator); // scene slot
            m_manager = new SoRenderManager;
            m_manager->setSceneGraph(m_top);
            // Without this the manager would replace the near and far distances that SetCamera
            // copied.
            m_manager->setAutoClipping(SoRenderManager::NO_AUTO_CLIPPING);
            m_manager->getGLRenderAction()->setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND);
        }
        // The slots are exchanged only when the node differs, because each replacement notifies
        // the graph and invalidates caches above it.
        if (m_top->getChild(1) != camera.coinNode())
            m_top->replaceChild(1, camera.coinNode());
        if (m_top->getChild(2) != scene.coinNode())
            m_top->replaceChild(2, scene.coinNode());

        // Wireframe: an overriding line style while the context's override appearance draws lines.
        const csAppearance* over = context.getOverrideAppearance();
        const bool lines = over && over->getPolyMode() == csAppearance::LINE_PMODE;
        m_override->style = lines ? SoDrawStyle::LINES : SoDrawStyle::FILLED;
        // Ignored and without override, the node has no effect, and each appearance's own style
        // applies.
        m_override->style.setIgnored(!lines);
        m_override->setOverride(lines);

        int x = 0, y = 0, w = 0, h = 0;
        context.getViewport(x, y, w, h);
        // An empty viewport draws nothing, though the slots and the override style are already up
        // to date.
        if (w < 1 || h < 1)
            return;
        SbViewportRegion region{short(w), short(h)};
        region.setViewportPixels(short(x), short(y), short(w), short(h));
        m_manager->setViewportRegion(region);
        // Coin keeps display lists and textures per cache context, so contexts that do not share
        // GL objects need different numbers.
        m_manager->getGLRenderAction()->setCacheContext(context.getCacheContext());

        if (context.getDepthTestEnable()) {
            glEnable(GL_DEPTH_TEST);
            // LEQUAL lets a fragment through at the same depth as one already drawn, so of two
            // coincident surfaces the later one shows.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        if (context.getLineSmoothEnable()) {
            glEnable(GL_LINE_SMOOTH);
            glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        } else {
            glDisable(GL_LINE_SMOOTH);
        }
        // Neither colour nor depth is cleared here; that is left to `csCoinKit::clear`, so several
        // scenes can be drawn over each other.
        m_manager->render(FALSE, FALSE);
    }

private:
    SoRenderManager* m_manager = nullptr;
    // Children: 0 the wireframe override, 1 the camera, 2 the scene. The override comes first so
    // that it acts on all below.
    SoSeparator* m_top = nullptr;
    SoDrawStyle* m_override = nullptr;
};

// Installs the toolkit as the module loads. It is never destroyed: nodes that outlive static
// destruction still let their mirrors go through it.
const bool g_installed = [] {
    // Only the kit object is made here; Coin itself waits for the first call that runs InitCoin.
    csToolkit::install(new csCoinKit);
    return true;
}();

} // namespace

csCoinKit::csCoinKit() = default;

// Returns a node without a reference, which `keep` then takes. `between` is passed on to
// geometries alone, so only a geometry can give null.
SoNode* csCoinKit::make(const csNode& node, const SliceBreak* between) const
{
    if (const auto* g = dynamic_cast<const csGroup*>(&node)) {
        SoGroup* group = MakeGroup(*g);
        for (int i = 0; i < g->getChildCount(); ++i)
            group->addChild(g->getChild(i)->coinNode());
        return group;
    }
    if (const auto* s = dynamic_cast<const csShape*>(&node)) {
        auto* sep = new SoSeparator;
        // Slot 0 is filled even without an appearance, so the geometries always start at child 1.
        sep->addChild(s->getAppearance() ? s->getAppearance()->coinNode() : static_cast<SoNode*>(new SoGroup));
        for (int i = 0; i < s->getGeometryCount(); ++i)
            sep->addChild(s->getGeometry(i)->coinNode());
        return sep;
    }
    if (const auto* geometry = dynamic_cast<const csGeometry*>(&node)) {
        auto* sep = new SoSeparator;
        if (!FillGeometry(sep, *geometry, between)) {
            // Discards the separator with whatever was already put into it.
            Discard(sep);
            return nullptr;
        }
        return sep;
    }
    if (const auto* m = dynamic_cast<const csMaterial*>(&node)) {
        auto* material = new SoMaterial;
        SetMaterial(material, *m);
        return material;
    }
    if (const auto* a = dynamic_cast<const csAppearance*>(&node))
        return MakeAppearance(*a);
    if (const auto* l = dynamic_cast<const csDirectionalLight*>(&node)) {
        // A plain group lets the light and the ambient share reach the nodes after it; a separator
        // would shut them in.
        auto* g = new SoGroup;
        g->addChild(new SoEnvironment);
        g->addChild(new SoDirectionalLight);
        SetLight(g, *l);
        return g;
    }
    if (const auto* c = dynamic_cast<const csCamera*>(&node)) {
        SoCamera* camera = dynamic_cast<const csOrthoCamera*>(c) ? static_cast<SoCamera*>(new SoOrthographicCamera)
                                                                  : static_cast<SoCamera*>(new SoPerspectiveCamera);
        SetCamera(camera, *c);
        return camera;
    }
    // A node that draws nothing.
    return new SoGroup;
}

SoNode* csCoinKit::mirror(const csNode& node)
{
    InitCoin();
    return keep(make(node), node);
}

SoNode* csCoinKit::mirrorInSlices(const csNode& node, const SliceBreak& between)
{
    InitCoin();
    SoNode* made = make(node, &between);
    // A stopped mirror is neither referenced nor recorded, so the caller has nothing to release.
    return made ? keep(made, node) : nullptr;
}

SoNode* csCoinKit::keep(SoNode* made, const csNode& node)
{
    // This reference keeps the mirror alive while it has no parent, and when a parent drops it;
    // `release` gives it back.
    made->ref();
    // The const is cast away because `pick` hands out changeable nodes. The map holds a bare
    // pointer, so a mirror must be released before its node is gone.
    m_nodes[made] = const_cast<csNode*>(&node);
    return made;
}

void csCoinKit::release(SoNode* mirror)
{
    // Erased before the unref, which may delete the mirror, so the map does not keep the key of a
    // deleted node.
    m_nodes.erase(mirror);
    mirror->unref();
}

csNode* csCoinKit::nodeOf(const SoNode* mirror)
{
    auto it = m_nodes.find(mirror);
    // Null marks a Coin node with no scene node of its own, such as a transform slot, a cube or a
    // placeholder material.
    return it == m_nodes.end() ? nullptr : it->second;
}

void csCoinKit::update(const csNode& node)
{
    // Without a mirror there is nothing to bring up to date; one made later reads the fields as
    // they are then.
    if (!node.hasCoinNode())
        return;
    SoNode* coin = node.coinNode();
    if (const auto* s = dynamic_cast<const csSwitch*>(&node)) {
        static_cast<SoSwitch*>(coin)->whichChild = CoinWhich(s->getWhichChild());
    } else if (const auto* t = dynamic_cast<const csTransform*>(&node)) {
        // Child 0 is the SoTransform that MakeGroup put in front of the children.
        SetTransform(static_cast<SoTransform*>(static_cast<SoGroup*>(coin)->getChild(0)), *t);
    } else if (const auto* env = dynamic_cast<const csEnvironment*>(&node)) {
        // Lights come first, in their order; a light added since is put in its place.
        auto* g = static_cast<SoGroup*>(coin);
        for (int i = 0; i < env->getLightCount(); ++i) {
            SoNode* light = env->getLight(i)->coinNode();
            // With a mirror [A, child] and lights A, B, position 1 holds the child instead of B,
            // so B is inserted there and the child moves to 2.
            if (i >= g->getNumChildren() || g->getChild(i) != light)
                g->insertChild(light, i);
        }
    } else if (const auto* hl = dynamic_cast<const opHighlight*>(&node)) {
        static_cast<SoGroup*>(coin)->replaceChild(0, HighlightAppearance(*hl));
    } else if (const auto* shape = dynamic_cast<const csShape*>(&node)) {
        // The appearance, then the geometries: a shape holds few, so all are put in again.
        auto* sep = static_cast<SoSeparator*>(coin);
        // Removing the children does not delete their mirrors, since `keep` holds a reference to
        // each.
        sep->removeAllChildren();
        sep->addChild(shape->getAppearance() ? shape->getAppearance()->coinNode() : static_cast<SoNode*>(new SoGroup));
        for (int i = 0; i < shape->getGeometryCount(); ++i)
            sep->addChild(shape->getGeometry(i)->coinNode());
    } else if (const auto* geometry = dynamic_cast<const csGeometry*>(&node)) {
        auto* sep = static_cast<SoSeparator*>(coin);
        sep->removeAllChildren();
        // Without `between` the copy runs in one go and cannot be stopped, so the result needs no
        // check.
        FillGeometry(sep, *geometry);
    } else if (const auto* m = dynamic_cast<const csMaterial*>(&node)) {
        SetMaterial(static_cast<SoMaterial*>(coin), *m);
    } else if (const auto* a = dynamic_cast<const csAppearance*>(&node)) {
        auto* g = static_cast<SoGroup*>(coin);
        SoNode* material = a->getMaterial() ? a->getMaterial()->coinNode() : nullptr;
        // With a material the slot is replaced when it holds another node. Without one it is
        // replaced only if it still holds some material's mirror; a placeholder already there
        // stays.
        if (material ? g->getChild(0) != material : nodeOf(g->getChild(0)) != nullptr)
            g->replaceChild(0, material ? material : static_cast<SoNode*>(new SoMaterial));
        SetAppearance(g, *a);
    } else if (const auto* l = dynamic_cast<const csDirectionalLight*>(&node)) {
        SetLight(static_cast<SoGroup*>(coin), *l);
    } else if (const auto* c = dynamic_cast<const csCamera*>(&node)) {
        SetCamera(static_cast<SoCamera*>(coin), *c);
    }
}

void csCoinKit::insertChild(const csGroup& group, int liveIndex, csNode* child)
{
    auto* g = static_cast<SoGroup*>(group.coinNode());
    // `liveIndex` counts children only: behind two lights, child 1 goes to position 3.
    const int at = ChildOffset(group) + liveIndex;
    if (at >= g->getNumChildren())
        g->addChild(child->coinNode());
    else
        g->insertChild(child->coinNode(), at);
}

void csCoinKit::removeChild(const csGroup& group, csNode* child)
{
    auto* g = static_cast<SoGroup*>(group.coinNode());
    // The position is searched, not computed, so no offset is needed. A child that is not in the
    // mirror gives -1 and is passed over.
    const int at = g->findChild(child->coinNode());
    if (at >= 0)
        g->removeChild(at);
}

void csCoinKit::replaceChild(const csGroup& group, csNode* old, csNode* replacement)
{
    auto* g = static_cast<SoGroup*>(group.coinNode());
    // The old child's position is kept, so the order of the siblings does not change.
    const int at = g->findChild(old->coinNode());
    if (at >= 0)
        g->replaceChild(at, replacement->coinNode());
}

bool csCoinKit::pick(const csCamera& camera, csNode* root, int x, int y, int width, int height, csHit& hit)
{
    InitCoin();
    auto* top = new SoSeparator;
    // Applying an action refs and unrefs its root; without this reference the root would be
    // deleted after the first pass.
    top->ref();
    top->addChild(camera.coinNode());
    top->addChild(root->coinNode());

    // Bounding boxes cached in the scene's separators let the ray skip every shape it cannot
    // hit; the caches stay valid until something below them changes.
    const SbViewportRegion region{short(width), short(height)};
    SoGetBoundingBoxAction bounds(region);
    bounds.apply(root->coinNode());
    SoRayPickAction action{region};
    // Window rows count from the top and Coin's from the bottom: at a height of 600, row 0 becomes
    // 599.
    action.setPoint(SbVec2s(short(x), short(height - 1 - y)));
    // Lines and points have no area to hit, so the ray accepts them within 2 pixels.
    action.setRadius(2.0f);
    action.apply(top);

    bool found = false;
    if (const SoPickedPoint* picked = action.getPickedPoint()) {
        const SoPath* path = picked->getPath();
        csGeometry* geometry = nullptr;
        csShape* shape = nullptr;
        const SoNode* shapeCoin = nullptr;
        // The path is walked from the hit node upwards, so the innermost geometry and shape are
        // taken, and the walk ends at the shape.
        for (int i = path->getLength() - 1; i >= 0 && !shape; --i) {
            const SoNode* coin = path->getNode(i);
            csNode* node = nodeOf(coin);
            if (!node)
                continue;
            if (!geometry && node->isOfType(csGeometry::getClassType())) {
                geometry = static_cast<csGeometry*>(node);
            } else if (node->isOfType(csShape::getClassType())) {
                shape = static_cast<csShape*>(node);
                shapeCoin = coin;
            }
        }
        // Without a shape on the path `hit` stays untouched and the result is false.
        if (shape) {
            hit.shape = shape;
            hit.geometry = geometry;
            // The matrix is taken at the shape, so the translation that centres a box or sphere
            // inside its geometry's separator is not part of it.
            const SbMatrix& m = picked->getObjectToWorld(shapeCoin);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    hit.xform.m[r][c] = m[r][c];
            hit.point = fromSb(picked->getPoint());
            // Stays -1 unless a line was hit; then it is the index of the point where the picked
            // segment starts.
            hit.coordIndex = -1;
            const SoDetail* detail = picked->getDetail();
            if (detail && detail->isOfType(SoLineDetail::getClassTypeId()))
                hit.coordIndex = static_cast<const SoLineDetail*>(detail)->getPoint0()->getCoordinateIndex();
            const SbLine& line = action.getLine();
            hit.seg.pos = fromSb(line.getPosition());
            // SbLine keeps a unit direction, so the segment's length is far minus near: 100 for a
            // near of 1 and a far of 101.
            hit.seg.dir = fromSb(line.getDirection()) * (camera.getFar() - camera.getNear());
            found = true;
        }
    }
    // Deletes only the temporary root. The camera and scene mirrors live on through the references
    // taken in `keep`, and `hit` holds scene nodes, not Coin nodes.
    top->unref();
    return found;
}

bool csCoinKit::project(const csCamera& camera, const csVec3f& world, int width, int height, float& x, float& y)
{
    const auto* coin = static_cast<const SoCamera*>(camera.coinNode());
    // Zero makes Coin use the camera's own aspect ratio, as drawing does, so projected points
    // match the picture.
    const SbViewVolume volume = coin->getViewVolume(0.0f);
    const SbVec3f p = toSb(world);
    // A point level with the eye or behind it has no place on a perspective image, as the division
    // would fail or mirror it to the front. `x` and `y` are then left alone.
    if (volume.getProjectionDirection().dot(p - volume.getProjectionPoint()) <= 0.0f
        && volume.getProjectionType() == SbViewVolume::PERSPECTIVE)
        return false;
    SbVec3f screen;
    volume.projectToScreen(p, screen);
    // Coin gives 0 to 1 from the lower left: (0.25, 0.75) in an 800 by 600 window becomes (200,
    // 150) from the top left. Points beside the view give values outside the window and still
    // count as projected.
    x = screen[0] * float(width);
    y = (1.0f - screen[1]) * float(height);
    return true;
}

unsigned csCoinKit::uniqueCacheContext()
{
    InitCoin();
    return SoGLCacheContextElement::getUniqueCacheContext();
}

void csCoinKit::clear(const csContext& context, int mask)
{
    // A mask with neither bit leaves this at 0, and glClear then clears nothing.
    GLbitfield bits = 0;
    if (mask & csContext::COLOR_CLEAR)
        bits |= GL_COLOR_BUFFER_BIT;
    if (mask & csContext::DEPTH_CLEAR)
        bits |= GL_DEPTH_BUFFER_BIT;
    const csVec4f& c = context.getClearColor();
    glClearColor(c[0], c[1], c[2], c[3]);
    // 1.0 is the farthest depth, so the first fragment drawn at a pixel passes the LEQUAL test.
    glClearDepth(1.0);
    glClear(bits);
}

csDrawer* csCoinKit::makeDrawer()
{
    // Coin is started here because `apply` makes Coin nodes without starting it itself.
    InitCoin();
    return new CoinDrawer;
}
