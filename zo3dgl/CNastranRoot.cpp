#include "zo3dgl/CNastranRoot.h"

#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DShape.h"

// --- element outline ------------------------------------------------------------------------------

const csType* CBulkElement::getClassType()
{
    static const csType type("CBulkElement", csLineStripSet::getClassType());
    return &type;
}

CBulkElement::CBulkElement(DWORD eid, const DWORD* nodes, int count, const CBulkGridMap& grids)
    : m_eid(eid), m_nodes(nodes, nodes + (count > 0 ? count : 0))
{
    std::vector<csVec3f> points;
    for (DWORD id : m_nodes) {
        const TAG_BULKGRID* grid = grids.Find(id);
        if (!grid)
            return; // a grid point that was never read: the outline draws nothing
        points.emplace_back(grid->x, grid->y, grid->z);
    }
    if (points.empty())
        return;
    points.push_back(points.front());
    auto* coords = new csCoordSet3f(int(points.size()));
    coords->points() = points;
    setCoordSet(coords);
    setPrimLengths({int(points.size())});
    setPrimCount(1);
}

// --- entity ---------------------------------------------------------------------------------------

const csType* CNastranEntity::getClassType()
{
    static const csType type("CNastranEntity", CZo3DCADEntity::getClassType());
    return &type;
}

CNastranEntity::CNastranEntity()
{
    m_pShape = new CZo3DShape;
    m_pShape->ref();
    m_pShape->SetID(ZoId::Make(0, ZoId::kNastranShape));
    AddObject(m_pShape);
}

CNastranEntity::~CNastranEntity()
{
    m_pShape->unref();
}

bool CNastranEntity::EqualShape(const csNode* node) const
{
    return node == static_cast<const csNode*>(m_pShape);
}

int CNastranEntity::GetElementCount() const
{
    return m_pShape->getGeometryCount();
}

CBulkElement* CNastranEntity::GetElement(int i) const
{
    return static_cast<CBulkElement*>(m_pShape->getGeometry(i));
}

void CNastranEntity::AddElement(DWORD eid, const DWORD* nodes, int count, const CBulkGridMap& grids,
                                const QString& fileName)
{
    m_pShape->addGeometry(new CBulkElement(eid, nodes, count, grids));
    m_info = QStringLiteral("%1 %2 (NASTRAN)").arg(fileName, getName());
    m_pShape->setName(m_info);
}

void CNastranEntity::SetInfo(const QString& text)
{
    const QString base = m_info.left(std::max<qsizetype>(0, m_info.size() - 9));
    m_pShape->setName(QStringLiteral("%1%2 (NASTRAN)").arg(base, text));
}

void CNastranEntity::Serialize(CArchive& ar, const CBulkGridMap& grids, const QString& fileName)
{
    if (ar.IsStoring()) {
        m_pShape->SetID(ZoId::Make(0, ZoId::kNastranShape));
        m_pShape->Serialize(ar);
        ar << m_pid << m_info;
        ar.WriteCount(uint64_t(GetElementCount()));
        for (int i = 0; i < GetElementCount(); ++i) {
            const CBulkElement* e = GetElement(i);
            ar << int32_t(e->GetNodeCount()) << e->GetElementID();
            for (DWORD n : e->GetNodes())
                ar << n;
        }
        return;
    }
    m_pShape->Serialize(ar);
    m_pShape->SetID(ZoId::Make(0, ZoId::kNastranShape));
    ar >> m_pid >> m_info;
    const uint64_t count = ar.ReadCount(2 * sizeof(int32_t));
    for (uint64_t i = 0; i < count; ++i) {
        int32_t k = 0;
        DWORD eid = 0;
        ar >> k >> eid;
        if (k != 3 && k != 4 && k != 6)
            ar.Fail(QStringLiteral("a Nastran element with %1 grid points").arg(k));
        DWORD nodes[6] = {};
        for (int j = 0; j < k; ++j)
            ar >> nodes[j];
        m_pShape->addGeometry(new CBulkElement(eid, nodes, k, grids));
        m_info = QStringLiteral("%1 %2 (NASTRAN)").arg(fileName, getName());
        m_pShape->setName(m_info);
    }
}

// --- group ----------------------------------------------------------------------------------------

const csType* CNastranGroup::getClassType()
{
    static const csType type("CNastranGroup", CZo3DCADGroup::getClassType());
    return &type;
}

CNastranGroup::CNastranGroup(const QString& name)
    : CZo3DCADGroup(name)
{
    m_pEntity = new CNastranEntity;
    m_pEntity->ref();
    m_pEntity->setName(name);
    AddEntity(m_pEntity);
}

CNastranGroup::~CNastranGroup()
{
    m_pEntity->unref();
}

// --- root -----------------------------------------------------------------------------------------

const csVec3f CNastranRoot::kPidColours[6] = {
    {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f},
    {1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}, {0.75f, 1.0f, 0.25f},
};

const csType* CNastranRoot::getClassType()
{
    static const csType type("CNastranRoot", CZo3DCADRoot::getClassType());
    return &type;
}

CNastranRoot::CNastranRoot()
    : CZo3DCADRoot(QString())
{
}

CNastranRoot::CNastranRoot(const QString& name, int units, float scale, int groupByPID)
    : CZo3DCADRoot(name)
    , m_scale(float(CZo3DMath::GetScaleInMeter(units, scale)))
    , m_groupByPID(groupByPID)
{
}

int CNastranRoot::Read(const QString&)
{
    throw CZoException(GetID(), 0, QStringLiteral("Reading Nastran bulk-data files is not available in this version."));
}

bool CNastranRoot::LookupTh(DWORD pid, TAG_BULKTH& out) const
{
    return m_properties.Lookup(pid, out);
}

bool CNastranRoot::LookupMat(DWORD mid, TAG_BULKMAT& out) const
{
    return m_materials.Lookup(mid, out);
}

void CNastranRoot::AddElement(DWORD eid, DWORD pid, const DWORD* nodes, int count)
{
    CNastranGroup* group = nullptr;
    if (m_groupByPID) {
        for (int i = 0; i < GetGroupCount() && !group; ++i) {
            auto* g = static_cast<CNastranGroup*>(GetGroup(i));
            if (g->GetEntity()->GetPID() == pid)
                group = g;
        }
        if (!group) {
            const int before = GetGroupCount();
            group = new CNastranGroup(QStringLiteral("PID %1").arg(pid));
            AddGroup(group);
            group->SetColor(kPidColours[before % 6]);
        }
    } else {
        if (GetGroupCount() == 0)
            AddGroup(new CNastranGroup(QStringLiteral("Nastran Geometry")));
        group = static_cast<CNastranGroup*>(GetGroup(0));
    }
    CNastranEntity* entity = group->GetEntity();
    entity->SetPID(pid);
    entity->setScale(csVec3f(m_scale, m_scale, m_scale));
    entity->AddElement(eid, nodes, count, m_grids, GetName());
}

void CNastranRoot::SetInfo(bool renameGroups)
{
    m_properties.ForEach([&](DWORD, const TAG_BULKTH& th) {
        TAG_BULKMAT mat;
        const QString text = m_materials.Lookup(DWORD(th.mid1), mat)
            ? QStringLiteral("%1(mm) %2(N/mm^2) %3 %4(ton/mm^3)").arg(th.thickness, mat.E, mat.NU, mat.RHO)
            : QStringLiteral("%1(mm)").arg(th.thickness);
        for (int i = 0; i < GetGroupCount(); ++i) {
            auto* group = static_cast<CNastranGroup*>(GetGroup(i));
            if (group->GetEntity()->GetPID() != th.pid)
                continue;
            group->GetEntity()->SetInfo(text);
            if (renameGroups)
                group->SetName(QStringLiteral("%1 %2").arg(group->GetName(), text));
        }
    });
}

void CNastranRoot::SerializeAll(CArchive& ar, bool full)
{
    CZo3DCADRoot::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_scale << int32_t(m_groupByPID) << m_text;
        ar.WriteCount(uint64_t(m_grids.GetCount()));
        m_grids.ForEach([&](DWORD, const TAG_BULKGRID& g) { ar << g.id << g.x << g.y << g.z; });
        ar.WriteCount(uint64_t(m_properties.GetCount()));
        m_properties.ForEach([&](DWORD, const TAG_BULKTH& t) {
            ar << t.pid << t.thickness << t.mid1 << t.mid2 << t.bendingRatio;
        });
        ar.WriteCount(uint64_t(m_materials.GetCount()));
        m_materials.ForEach([&](DWORD, const TAG_BULKMAT& m) { ar << m.mid << m.RHO << m.NU << m.E; });
        ar.WriteCount(uint64_t(GetGroupCount()));
        for (int i = 0; i < GetGroupCount(); ++i) {
            auto* group = static_cast<CNastranGroup*>(GetGroup(i));
            ar << group->GetEntity()->GetPID();
            if (full)
                group->CZo3DGroup::Serialize(ar);
            group->GetEntity()->Serialize(ar, m_grids, GetName());
        }
        return;
    }
    int32_t groupByPID = 0;
    ar >> m_scale >> groupByPID >> m_text;
    m_groupByPID = groupByPID;
    const uint64_t g = ar.ReadCount(4 * sizeof(float));
    for (uint64_t i = 0; i < g; ++i) {
        TAG_BULKGRID grid;
        ar >> grid.id >> grid.x >> grid.y >> grid.z;
        m_grids.SetAt(grid.id, grid);
    }
    const uint64_t p = ar.ReadCount(sizeof(DWORD) + 1 + 3 * sizeof(int32_t));
    for (uint64_t i = 0; i < p; ++i) {
        TAG_BULKTH th;
        ar >> th.pid >> th.thickness >> th.mid1 >> th.mid2 >> th.bendingRatio;
        m_properties.SetAt(th.pid, th);
    }
    const uint64_t m = ar.ReadCount(sizeof(DWORD) + 3);
    for (uint64_t i = 0; i < m; ++i) {
        TAG_BULKMAT mat;
        ar >> mat.mid >> mat.RHO >> mat.NU >> mat.E;
        m_materials.SetAt(mat.mid, mat);
    }
    const uint64_t n = ar.ReadCount(sizeof(DWORD));
    for (uint64_t i = 0; i < n; ++i) {
        DWORD pid = 0;
        ar >> pid;
        csRef<CNastranGroup> group = new CNastranGroup(QStringLiteral("PID %1").arg(pid));
        if (full) {
            group->CZo3DGroup::Serialize(ar);
            group->SetName(group->GetName()); // the stored name becomes the shown one too
        }
        AddGroup(group);
        group->SetColor(kPidColours[i % 6]);
        CNastranEntity* entity = group->GetEntity();
        entity->SetPID(pid);
        entity->setScale(csVec3f(m_scale, m_scale, m_scale));
        entity->Serialize(ar, m_grids, GetName());
    }
    SetInfo(!full);
}

void CNastranRoot::Serialize(CArchive& ar)
{
    SerializeAll(ar, false);
}

void CNastranRoot::Serialize2(CArchive& ar)
{
    SerializeAll(ar, true);
}
