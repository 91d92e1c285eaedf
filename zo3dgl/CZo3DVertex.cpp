/*
 * A vertex draws itself as a box and holds its position in m_center, with the box's centre as a
 * copy. Moving it, resetting a move and loading go through SetCenter, which keeps the two equal
 * and reports a change to the watcher.
 */
#include "zo3dgl/CZo3DVertex.h"

#include "zo3dgl/CZo3DMath.h"

#include "opvex/csGeometry.h"

IMPLEMENT_SERIAL(CZo3DVertex, CZo3DModelShape)

const csType* CZo3DVertex::getClassType()
{
    static const csType type("CZo3DVertex", CZo3DModelShape::getClassType());
    return &type;
}

CZo3DVertex::CZo3DVertex(CZo3DModel* model)
    : CZo3DModelShape(model)
{
    Init();
}

CZo3DVertex::~CZo3DVertex() = default;

void CZo3DVertex::Init()
{
    m_pBox = new csBox;
    addGeometry(m_pBox);
}

void CZo3DVertex::SetCenter(const csVec3f& centre)
{
    const csVec3f from = m_center;
    m_center = centre;
    m_pBox->setCenter(centre);
    // The watcher is told last, with the old position, because it reads the new one from the
    // vertex; setting an equal centre tells it nothing.
    if (m_pWatcher && from != centre)
        m_pWatcher->VertexMoved(this, from);
}

void CZo3DVertex::SetSize(float size)
{
    m_pBox->setSize(csVec3f(size, size, size));
}

float CZo3DVertex::GetSize() const
{
    return m_pBox->getSize()[0];
}

int CZo3DVertex::GetSide(int sym) const
{
    csCoordSet3f one(1);
    one[0] = m_center;
    return CZo3DMath::WhichSide(one, sym);
}

void CZo3DVertex::Serialize(CArchive& ar)
{
    CZo3DShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_center[0] << m_center[1] << m_center[2] << GetSize();
    } else {
        csVec3f c;
        float size = 0;
        ar >> c[0] >> c[1] >> c[2] >> size;
        SetCenter(c);
        SetSize(size);
    }
}

CArchive& operator>>(CArchive& ar, CZo3DVertex*& out)
{
    out = ZoReadObject<CZo3DVertex>(ar);
    return ar;
}
