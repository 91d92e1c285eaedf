// The rendering toolkit behind the scene graph: it mirrors scene nodes into the toolkit's nodes,
// keeps the mirrors in step, draws and picks. It lives in a module of its own that is loaded the
// first time a mirror, a pick or a frame is needed, so a program that only reads and writes
// models (the automation server, one process per calculation item) never loads the toolkit nor
// the OpenGL and X libraries under it. Scene code asks for it only where a mirror exists or is
// about to be made.
#pragma once

#include "opvex/csTypes.h"

#include <QString>

#include <functional>

class SoNode;
class csCamera;
class csContext;
class csGroup;
class csNode;
struct csHit;

/// Draws a scene with a camera into a context; made by the toolkit, one per draw action.
class csDrawer {
public:
    virtual ~csDrawer() = default;
    virtual void apply(csContext& context, csCamera& camera, csNode& scene) = 0;
};

class csToolkit {
public:
    virtual ~csToolkit() = default;

    /// The mirror of a node with its present state (its children's mirrors in it), holding one
    /// reference, known to nodeOf.
    virtual SoNode* mirror(const csNode& node) = 0;
    /// What a mirror made in slices calls after each slice but the last, with the share of the
    /// node's work done (0 to 1); true stops the making.
    using SliceBreak = std::function<bool(double done)>;
    /// As mirror, for a node whose mirror takes long to make (a geometry of millions of points):
    /// the work goes in slices with `between` called after each, where the caller may let its
    /// events run (the node must not change meanwhile). Null, with nothing made, when `between`
    /// stopped it.
    virtual SoNode* mirrorInSlices(const csNode& node, const SliceBreak& between) = 0;
    /// Lets a mirror go when its node is destroyed.
    virtual void release(SoNode* mirror) = 0;
    /// The node a mirror stands for; null for toolkit nodes of no scene node.
    virtual csNode* nodeOf(const SoNode* mirror) = 0;
    /// Brings the mirror of a node that has one in step with the node's state.
    virtual void update(const csNode& node) = 0;
    /// A group with a mirror got a child at a live position, lost one, or had one replaced.
    virtual void insertChild(const csGroup& group, int liveIndex, csNode* child) = 0;
    virtual void removeChild(const csGroup& group, csNode* child) = 0;
    virtual void replaceChild(const csGroup& group, csNode* old, csNode* replacement) = 0;

    virtual bool pick(const csCamera& camera, csNode* root, int x, int y, int width, int height, csHit& hit) = 0;
    virtual bool project(const csCamera& camera, const csVec3f& world, int width, int height, float& x, float& y) = 0;
    /// A new id of an OpenGL context for the toolkit's caches.
    virtual unsigned uniqueCacheContext() = 0;
    /// Clears the current OpenGL surface (csContext's clear masks).
    virtual void clear(const csContext& context, int mask) = 0;
    virtual csDrawer* makeDrawer() = 0;

    /// The toolkit, loaded on first use; null when its module cannot be loaded (the reason in
    /// `error`, also written once to the log).
    static csToolkit* get(QString* error = nullptr);
    /// Called by the toolkit's module as it loads.
    static void install(csToolkit* kit);
};
