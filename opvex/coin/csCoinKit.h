// The scene graph's toolkit on Coin3D: mirrors of scene nodes, drawing and picking. Built as a
// module of its own that the scene graph loads on first need (see opvex/csToolkit.h).
#pragma once

#include "opvex/csToolkit.h"

#include <unordered_map>

class SoGroup;

class csCoinKit : public csToolkit {
public:
    csCoinKit();

    SoNode* mirror(const csNode& node) override;
    SoNode* mirrorInSlices(const csNode& node, const SliceBreak& between) override;
    void release(SoNode* mirror) override;
    csNode* nodeOf(const SoNode* mirror) override;
    void update(const csNode& node) override;
    void insertChild(const csGroup& group, int liveIndex, csNode* child) override;
    void removeChild(const csGroup& group, csNode* child) override;
    void replaceChild(const csGroup& group, csNode* old, csNode* replacement) override;

    bool pick(const csCamera& camera, csNode* root, int x, int y, int width, int height, csHit& hit) override;
    bool project(const csCamera& camera, const csVec3f& world, int width, int height, float& x, float& y) override;
    unsigned uniqueCacheContext() override;
    void clear(const csContext& context, int mask) override;
    csDrawer* makeDrawer() override;

private:
    /// The mirror of `node`, its points copied in slices with `between` called after each
    /// (null: at once); null when `between` stopped it.
    SoNode* make(const csNode& node, const SliceBreak* between = nullptr) const;
    SoNode* keep(SoNode* made, const csNode& node);

    std::unordered_map<const SoNode*, csNode*> m_nodes;
};
