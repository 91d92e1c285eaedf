// Internal to the scene graph's sources: the rendering toolkit's headers and the helpers that
// tie scene nodes to their toolkit mirrors. Never included by a public header.
#pragma once

#include "opvex/csNode.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/nodes/SoNode.h>

namespace csCoin {

/// Initialises the toolkit once per process; every mirror is made after it.
void init();

/// Records which scene node a toolkit node mirrors (picking maps hits back through it).
void enter(const SoNode* coin, csNode* node);
void leave(const SoNode* coin);
csNode* lookup(const SoNode* coin);

inline SbVec3f toSb(const csVec3f& v) { return SbVec3f(v[0], v[1], v[2]); }
inline SbColor toColor(const csVec3f& v) { return SbColor(v[0], v[1], v[2]); }
inline csVec3f fromSb(const SbVec3f& v) { return csVec3f(v[0], v[1], v[2]); }
/// Rotation by `angle` radians about `axis`; a zero axis gives no rotation.
SbRotation toRotation(const csVec3f& axis, float angle);

} // namespace csCoin
