// One vertex of a model, drawn as a small box at its position; its references are the facets
// that use it. Named "Vertex #n" by the vertex set.
#pragma once

#include "zo3dgl/CZo3DShape.h"

class csBox;

/// Told when a vertex it indexes moves.
class IZo3DVertexWatcher {
public:
    virtual ~IZo3DVertexWatcher() = default;
    virtual void VertexMoved(class CZo3DVertex* vertex, const csVec3f& from) = 0;
};

class CZo3DVertex : public CZo3DModelShape {
    DECLARE_SERIAL(CZo3DVertex)
public:
    explicit CZo3DVertex(CZo3DModel* model = nullptr);
    ~CZo3DVertex() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// The marker's centre, which is the vertex's position.
    void SetCenter(const csVec3f& centre);
    void GetCenter(csVec3f& centre) const { centre = m_center; }
    const csVec3f& GetCenter() const { return m_center; }
    /// Marker size on all three axes.
    void SetSize(float size);
    float GetSize() const;
    void StartMove() { m_moveStart = m_center; }
    void ResetMove() { SetCenter(m_moveStart); }
    /// The side of a mirror plane the vertex lies on (EZoSide).
    int GetSide(int sym) const;

    /// Shape part, centre x, y, z and marker size.
    void Serialize(CArchive& ar) override;

    /// The index that must hear of moves (null: none).
    void SetWatcher(IZo3DVertexWatcher* watcher) { m_pWatcher = watcher; }
    IZo3DVertexWatcher* GetWatcher() const { return m_pWatcher; }

private:
    void Init();

    csBox* m_pBox = nullptr;
    csVec3f m_center;
    csVec3f m_moveStart;
    IZo3DVertexWatcher* m_pWatcher = nullptr;
};

CArchive& operator>>(CArchive& ar, CZo3DVertex*& out);
