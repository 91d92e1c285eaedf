// The object core: ids and the ordered id map, names and ids made unique, depth-limited
// searches, updates along references (also when a damaged file makes them loop), the archive
// records of objects, groups and shapes, and duplication.
#include "zo3dgl/CZo3DShape.h"
#include "zo3dgl/CZoIdMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A 3D object whose update is recorded, with the flag it had at the time.
class Recorder : public CZo3DGroup {
public:
    explicit Recorder(DWORD id, std::vector<std::pair<DWORD, bool>>* log) : m_log(log) { SetID(id); }
    void Update() override
    {
        m_log->push_back({GetID(), IsModified()});
        CZo3DGroup::Update();
    }

private:
    std::vector<std::pair<DWORD, bool>>* m_log;
};

std::vector<DWORD> Walk(const CZoIdMap<int>& map)
{
    std::vector<DWORD> keys;
    map.ForEach([&](DWORD k, int) { keys.push_back(k); });
    return keys;
}

template <class T>
T* RoundTrip(const T& object)
{
    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    out.WriteObject(&object);
    CArchive in(CArchive::load, &bytes);
    T* back = ZoReadObject<T>(in);
    EXPECT_EQ(in.Remaining(), 0u);
    return back;
}

} // namespace

TEST(ObjectCoreTest, IdMapWalksBucketsInOrderNewestFirst)
{
    CZoIdMap<int> map;
    // Buckets: (key >> 4) mod 17. 0x10 and 0x120 share bucket 1, 0x20 is bucket 2, 0x110 bucket 0.
    for (DWORD k : {0x10u, 0x120u, 0x20u, 0x110u})
        map.SetAt(k, int(k));
    EXPECT_EQ(Walk(map), (std::vector<DWORD>{0x110, 0x120, 0x10, 0x20}));
    // Storing under a present key keeps its place.
    map.SetAt(0x10, 7);
    EXPECT_EQ(Walk(map), (std::vector<DWORD>{0x110, 0x120, 0x10, 0x20}));
    EXPECT_EQ(*map.Find(0x10), 7);
    EXPECT_TRUE(map.IsVisitedAfter(0x10, 0x120));
    EXPECT_FALSE(map.IsVisitedAfter(0x110, 0x20));
    map.RemoveKey(0x120);
    EXPECT_EQ(Walk(map), (std::vector<DWORD>{0x110, 0x10, 0x20}));

    // The lowest free running number of a type, holes filled first.
    CZoIdMap<int> ids;
    DWORD id = 0;
    ASSERT_TRUE(ids.FirstFreeId(257, id));
    EXPECT_EQ(id, (1u << 16) | 257);
    for (DWORD n : {1u, 2u, 3u, 70u})
        ids.SetAt(ZoId::Make(n, 257), 0);
    ids.SetAt(ZoId::Make(4, 33), 0); // another type takes nothing of 257's numbers
    ASSERT_TRUE(ids.FirstFreeId(257, id));
    EXPECT_EQ(ZoId::Number(id), 4u);
    ids.RemoveKey(ZoId::Make(2, 257));
    ASSERT_TRUE(ids.FirstFreeId(257, id));
    EXPECT_EQ(ZoId::Number(id), 2u);
}

TEST(ObjectCoreTest, ReferencesAreASetWithPositions)
{
    CZoObject o(QString(), 5);
    EXPECT_EQ(o.GetName(), QString(""));
    EXPECT_TRUE(o.AddRef(7));
    EXPECT_TRUE(o.AddRef(7));
    EXPECT_EQ(o.GetRefCount(), 1);
    EXPECT_FALSE(o.DelRef(8));
    EXPECT_FALSE(o.SetRef(-1, 1));
    EXPECT_FALSE(o.SetRef(1, 1));
    int index = 0;
    EXPECT_FALSE(o.GetRefIndex(9, index));
    EXPECT_EQ(index, -1);
    o.SetRefCount(3);
    EXPECT_EQ(o.GetRefs(), (CZoArray{7, 0, 0}));
}

TEST(ObjectCoreTest, UniqueIdsAndNamesFillHolesAndIgnoreCase)
{
    CZoGroup root(QStringLiteral("root"), 99);
    DWORD id = 0;
    root.GetUniqueID(33, id);
    EXPECT_EQ(id, (1u << 16) | 33);
    auto* sub = new CZoGroup(QStringLiteral("Panel"), ZoId::Make(1, 33));
    root.AddChild(sub);
    sub->AddChild(new CZoObject(QStringLiteral("panel~1"), ZoId::Make(3, 33)));
    root.GetUniqueID(33, id);
    EXPECT_EQ(ZoId::Number(id), 2u) << "number 3 is taken two levels down";

    struct Case {
        QString given;
        bool changed;
        QString result;
    };
    const Case cases[] = {
        {QStringLiteral("Panel"), true, QStringLiteral("Panel~2")},
        {QStringLiteral("PANEL"), true, QStringLiteral("PANEL~2")},
        {QStringLiteral("Roof"), false, QStringLiteral("Roof")},
    };
    for (const Case& c : cases) {
        QString name = c.given;
        EXPECT_EQ(root.GetUniqueName(name, -1), c.changed) << c.given.toStdString();
        EXPECT_EQ(name, c.result);
    }

    // Every running number taken: the message, then cause 1 with the group's own id.
    CZoGroup full(QStringLiteral("full"), 77);
    for (DWORD n = 1; n <= ZoId::kMaxRunningNumber; ++n)
        full.AddChild(new CZoObject(QString(), ZoId::Make(n, 5)));
    QString shown;
    auto old = ZoSetMessageHandler([&](const QString& t) { shown = t; });
    try {
        full.GetUniqueID(5, id);
        ADD_FAILURE() << "no exception";
    } catch (const CZoException& e) {
        EXPECT_EQ(e.GetCause(), CZoException::tooManyObjects);
        EXPECT_EQ(e.GetObjectID(), 77u);
    }
    ZoSetMessageHandler(old);
    EXPECT_EQ(shown, QStringLiteral("Too Many Objects. (>0xFFFF)"));
}

TEST(ObjectCoreTest, SearchesStopAtTheirDepth)
{
    CZoGroup root;
    auto* a = new CZoGroup(QStringLiteral("Roof front"), 1);
    auto* b = new CZoObject(QStringLiteral("roof rear"), 2);
    root.AddChild(a);
    a->AddChild(b);
    struct Case {
        int depth;
        size_t byName;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{-1, 2}}) {
        CZoPtrArray<CZoObject> out;
        root.Find(QStringLiteral("ROOF"), out, c.depth, false);
        EXPECT_EQ(out.size(), 0u) << "substring search keeps case";
        out.clear();
        root.Find(QStringLiteral("oof"), out, c.depth, false);
        EXPECT_EQ(out.size(), c.byName) << c.depth;
    }
    CZoObject* found = nullptr;
    EXPECT_TRUE(root.Find(QStringLiteral("ROOF REAR"), found, -1));
    EXPECT_EQ(found, b);
    EXPECT_FALSE(root.Find(b, 1));
    EXPECT_TRUE(root.Find(b, 2));
    // AddChild of a child changes nothing; ReplaceChild does not adopt.
    a->AddChild(b);
    EXPECT_EQ(a->GetChildCount(), 1);
    auto* c = new CZoObject(QStringLiteral("c"), 3);
    EXPECT_TRUE(a->ReplaceChild(b, c, true));
    EXPECT_EQ(c->GetParent(), nullptr);
}

TEST(ObjectCoreTest, SceneSearchesFindByIdTypeAndNodeName)
{
    csRef<CZo3DGroup> root = new CZo3DGroup;
    auto* plain = new csTransform; // any group is walked by the id and type searches
    auto* shape = new CZo3DShape;
    shape->SetID(ZoId::Make(4, 769));
    shape->SetName(QStringLiteral("Roof (shape)"));
    plain->addChild(shape);
    root->addChild(plain);
    auto* group = new CZo3DGroup;
    group->SetID(ZoId::Make(2, 50));
    group->SetName(QStringLiteral("Roof"));
    root->addChild(group);

    CZo3DObject* out = nullptr;
    EXPECT_EQ(root->Find3D(ZoId::Make(4, 769), out, -1), 1);
    EXPECT_EQ(out, static_cast<CZo3DObject*>(shape));
    EXPECT_EQ(root->Find3D(ZoId::Make(4, 769), out, 1), 0);
    CZoPtrArray<CZo3DObject> list;
    root->Find3D(WORD(769), list, -1);
    EXPECT_EQ(list.size(), 1u);
    list.clear();
    // The name search goes through 3D groups only: the shape under the plain transform is missed.
    root->Find3D(QStringLiteral("Roof (shape)"), list, -1);
    EXPECT_TRUE(list.empty());
    root->Find3D(QStringLiteral("Roof"), list, -1);
    EXPECT_EQ(list.size(), 1u);

    // A loaded group has no node name until SetName; a loaded shape has.
    csRef<CZo3DGroup> loadedGroup = RoundTrip(*group);
    csRef<CZo3DShape> loadedShape = RoundTrip(*shape);
    csRef<CZo3DGroup> holder = new CZo3DGroup;
    holder->addChild(loadedGroup);
    holder->addChild(loadedShape);
    list.clear();
    holder->Find3D(QStringLiteral("Roof"), list, 1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(loadedGroup->GetName(), QStringLiteral("Roof"));
    holder->Find3D(QStringLiteral("Roof (shape)"), list, 1);
    EXPECT_EQ(list.size(), 1u);
    loadedGroup->SetName(QStringLiteral("Roof"));
    list.clear();
    holder->Find3D(QStringLiteral("Roof"), list, 1);
    EXPECT_EQ(list.size(), 1u);
}

TEST(ObjectCoreTest, UpdatesFollowReferencesAndSurviveALoop)
{
    std::vector<std::pair<DWORD, bool>> log;
    csRef<CZo3DGroup> root = new CZo3DGroup;
    auto* vertex = new Recorder(ZoId::Make(1, 257), &log);
    auto* facet = new Recorder(ZoId::Make(1, 33), &log);
    auto* surface = new Recorder(ZoId::Make(1, 50), &log);
    root->addChild(vertex);
    root->addChild(facet);
    root->addChild(surface);
    vertex->AddRef(facet->GetID());
    facet->AddRef(surface->GetID());
    facet->AddRef(0xDEAD0000); // an id no object carries is skipped

    root->UpdateAll(0);
    EXPECT_TRUE(log.empty());
    vertex->SetModifiedFlag(true);
    root->UpdateAll(vertex->GetID());
    // The vertex's flag before its update reaches each object before that object's update.
    using L = std::vector<std::pair<DWORD, bool>>;
    EXPECT_EQ(log, (L{{vertex->GetID(), true}, {facet->GetID(), true}, {surface->GetID(), true}}));
    EXPECT_FALSE(surface->IsModified());

    // A damaged file makes the references loop: every update ends.
    surface->AddRef(vertex->GetID());
    log.clear();
    root->UpdateAll(vertex->GetID());
    EXPECT_EQ(log.size(), 3u);
    root->SetAllModifiedFlags(facet->GetID(), true);
    EXPECT_TRUE(vertex->IsModified());
    log.clear();
    root->UpdateAllList({vertex->GetID()});
    EXPECT_GE(log.size(), 3u);
}

TEST(ObjectCoreTest, ArchiveKeepsObjectsGroupsAndShapes)
{
    csRef<CZo3DGroup> group = new CZo3DGroup;
    group->SetID(ZoId::Make(3, 240));
    group->SetName(QStringLiteral("Body group"));
    group->AddRef(11);
    group->AddRef(12);
    group->Show(false);
    csRef<CZo3DGroup> back = RoundTrip(*group);
    EXPECT_EQ(back->GetID(), group->GetID());
    EXPECT_EQ(back->GetRefs(), group->GetRefs());
    EXPECT_FALSE(back->IsVisible());

    // Two faces given different colours come back with the last colour on both.
    csRef<CZo3DShape> shape = new CZo3DShape;
    shape->SetName(QStringLiteral("Hood"));
    shape->SetColor(csVec3f(1, 0, 0), ZO_FRONT);
    shape->SetColor(csVec3f(0, 0, 1), ZO_BACK);
    shape->GetMaterial(ZO_BACK)->setShininess(0.7f);
    shape->GetMaterial(ZO_FRONT)->setTransparency(0.25f);
    csRef<CZo3DShape> copy = RoundTrip(*shape);
    EXPECT_EQ(copy->GetMaterial(ZO_FRONT)->getDiffuseColor(), csVec3f(0, 0, 1));
    EXPECT_EQ(copy->GetMaterial(ZO_BACK)->getDiffuseColor(), csVec3f(0, 0, 1));
    EXPECT_EQ(copy->GetMaterial(ZO_BACK)->getShininess(), 0.7f);
    EXPECT_EQ(copy->GetMaterial(ZO_FRONT)->getTransparency(), 0.25f);
    EXPECT_EQ(copy->getName(), QStringLiteral("Hood"));

    // Duplicate: same id, name and references; a null parent keeps the source's parent.
    CZoGroup parent;
    auto* object = new CZoObject(QStringLiteral("Dash"), ZoId::Make(2, 33));
    object->AddRef(5);
    parent.AddChild(object);
    std::unique_ptr<CZoObject> dup(object->Duplicate(nullptr));
    EXPECT_EQ(dup->GetID(), object->GetID());
    EXPECT_EQ(dup->GetName(), QStringLiteral("Dash"));
    EXPECT_EQ(dup->GetRefs(), object->GetRefs());
    EXPECT_EQ(dup->GetParent(), &parent);
    EXPECT_EQ(parent.GetChildCount(), 1);

    // A damaged reference count is refused before anything is made.
    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    out.WriteObject(object);
    bytes.truncate(bytes.size() - 2);
    CArchive in(CArchive::load, &bytes);
    EXPECT_THROW(ZoReadObject<CZoObject>(in), CArchiveException);
}
