// The vertex set: the group each vertex sits in, id reuse, the duplicate test at its tolerance,
// mirror vertices, removal rules and the archive form.
#include "TestModel.h"

#include <gtest/gtest.h>

namespace {

int GroupOf(CZo3DVertexSet& set, DWORD id)
{
    CZo3DVertex* v = set.GetVertex(id);
    int found = -1;
    for (int g = 0; g < 3; ++g) {
        if (set.GetGroup(g)->GetVertex(id) == v) {
            EXPECT_EQ(found, -1) << "a vertex in two groups";
            found = g;
        }
    }
    return found;
}

} // namespace

TEST(VertexSetTest, EachVertexSitsInTheGroupItsReferencesSay)
{
    csRef<TestModel> model = new TestModel;
    CZo3DVertexSet& set = *model->GetVertexSet();
    const DWORD a = model->V(0, 0, 0), b = model->V(1, 0, 0), c = model->V(0, 1, 0), lone = model->V(5, 5, 5);
    EXPECT_EQ(GroupOf(set, a), ZO_REF_UNREFERENCED);

    const DWORD facet = model->F({a, b, c});
    const DWORD deletedFacet = model->F({b, c, lone});
    model->GetFacetSet()->GetFacet(deletedFacet)->SetDeleted(true);
    set.SetDeleted(lone, false); // re-sort now that its only facet is deleted

    struct Case {
        const char* what;
        DWORD vertex;
        int group;
        bool deletedFlag;
    };
    const Case cases[] = {
        {"used by a live facet", a, ZO_REF_REFERENCED, false},
        {"used by a live and a deleted facet", b, ZO_REF_REFERENCED, false},
        {"used only by a deleted facet", lone, ZO_REF_DELETED, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GroupOf(set, k.vertex), k.group) << k.what;
        EXPECT_EQ(set.GetVertex(k.vertex)->IsDeleted(), k.deletedFlag) << k.what;
    }

    // Deleting a vertex a live facet uses does not stick.
    set.SetDeleted(a, true);
    EXPECT_EQ(GroupOf(set, a), ZO_REF_REFERENCED);
    EXPECT_FALSE(set.GetVertex(a)->IsDeleted());

    // A reference that is no facet (a surface id) leaves the vertex deleted; dropping it frees it.
    const DWORD extra = model->V(9, 9, 9);
    set.AddRef(extra, ZoId::Make(1, ZoId::kSurface));
    EXPECT_EQ(GroupOf(set, extra), ZO_REF_DELETED);
    set.DelRef(extra, ZoId::Make(1, ZoId::kSurface));
    set.SetDeleted(extra, false);
    EXPECT_EQ(GroupOf(set, extra), ZO_REF_UNREFERENCED);

    // A facet's reference moves a vertex in and out of the referenced group.
    set.AddRef(extra, facet);
    EXPECT_EQ(GroupOf(set, extra), ZO_REF_REFERENCED);
    set.DelRef(extra, facet);
    EXPECT_EQ(GroupOf(set, extra), ZO_REF_UNREFERENCED);
}

TEST(VertexSetTest, IdsAreReusedLowestFirstAndTypedLookupsFail)
{
    csRef<TestModel> model = new TestModel;
    CZo3DVertexSet& set = *model->GetVertexSet();
    DWORD id = 0;
    set.GetUniqueID(ZoId::kVertex, id);
    EXPECT_EQ(id, (1u << 16) | 257);
    model->V(0, 0, 0);
    const DWORD second = model->V(1, 0, 0);
    model->V(2, 0, 0);
    set.Remove(second);
    EXPECT_EQ(model->V(3, 0, 0), second);
    EXPECT_EQ(set.GetVertex(second)->GetName(), QStringLiteral("Vertex #2"));

    try {
        set.GetVertex(ZoId::Make(1, ZoId::kFacet));
        ADD_FAILURE() << "a facet-typed id found a vertex";
    } catch (const CZoException& e) {
        EXPECT_EQ(e.GetCause(), CZoException::notFound);
        EXPECT_EQ(e.GetMessageA(), QStringLiteral("not found vertex"));
    }

    // A referenced vertex cannot be removed, and nothing changes.
    const DWORD a = model->V(0, 1, 0), b = model->V(0, 2, 1), c = model->V(1, 2, 0);
    model->F({a, b, c});
    try {
        set.Remove(a);
        ADD_FAILURE() << "a referenced vertex was removed";
    } catch (const CZoException& e) {
        EXPECT_EQ(e.GetCause(), CZoException::stillReferenced);
        EXPECT_EQ(e.GetMessageA(), QStringLiteral("Can not delete vertex."));
    }
    EXPECT_TRUE(set.IsMember(a));
}

TEST(VertexSetTest, DuplicateTestTakesTheNearestWithinItsToleranceInclusive)
{
    csRef<TestModel> model = new TestModel;
    CZo3DVertexSet& set = *model->GetVertexSet();
    const DWORD a = model->V(0, 0, 0);
    const DWORD b = model->V(0.25f, 0, 0);
    struct Case {
        csVec3f point;
        float tolerance;
        DWORD expected; // 0: no duplicate
    };
    const Case cases[] = {
        // Equally near: the one the map walks later; a's bucket (15) comes after b's (14).
        {{0.125f, 0, 0}, 0.125f, a},
        {{0.5f, 0, 0}, 0.25f, b},    // exactly at the tolerance counts
        {{0.5f, 0, 0}, 0.2f, 0},
        {{0.01f, 0, 0}, 0.5f, a},
    };
    for (const Case& c : cases) {
        DWORD found = 0;
        EXPECT_EQ(set.FindVertex(c.point, found, c.tolerance), c.expected != 0);
        EXPECT_EQ(found, c.expected);
        if (c.expected == 0)
            continue;
        try {
            set.AddVertex(c.point, true, 0, c.tolerance);
            ADD_FAILURE() << "no duplicate reported";
        } catch (const CZo3DModelException& e) {
            EXPECT_EQ(e.GetCause(), CZoException::alreadyExists);
            EXPECT_EQ(e.GetObjectID(), c.expected);
        }
    }

    // A deleted duplicate is taken back into use; with references but no live facet it falls
    // straight back into the deleted group.
    set.SetDeleted(a, true);
    EXPECT_THROW(set.AddVertex(csVec3f(0, 0, 0), true, 0, 0.001f), CZo3DModelException);
    EXPECT_FALSE(set.GetVertex(a)->IsDeleted());
    set.AddRef(b, ZoId::Make(7, ZoId::kSurface));
    EXPECT_THROW(set.AddVertex(csVec3f(0.25f, 0, 0), true, 0, 0.001f), CZo3DModelException);
    EXPECT_TRUE(set.GetVertex(b)->IsDeleted());

    // The grid follows a vertex that moves.
    set.SetCenter(a, csVec3f(10, 0, 0));
    DWORD found = 0;
    EXPECT_TRUE(set.FindVertex(csVec3f(10, 0, 0.001f), found, 0.01f));
    EXPECT_EQ(found, a);
    EXPECT_FALSE(set.FindVertex(csVec3f(0, 0, 0), found, 0.01f));
}

TEST(VertexSetTest, MirrorVertices)
{
    csRef<TestModel> model = new TestModel;
    CZo3DVertexSet& set = *model->GetVertexSet();
    const DWORD onPlane = model->V(1, 0.004f, 0);
    const DWORD off = model->V(1, 2, 3);
    EXPECT_EQ(set.AddVertex(onPlane, ZO_SYM_ZX_POSITIVE, true), onPlane);
    EXPECT_EQ(set.AddVertex(off, 0, true), 0u);
    const DWORD mirror = set.AddVertex(off, ZO_SYM_ZX_POSITIVE, true);
    EXPECT_NE(mirror, off);
    EXPECT_EQ(set.GetVertex(mirror)->GetCenter(), csVec3f(1, -2, 3));
    // Its place is taken now: the same call gives the existing vertex.
    EXPECT_EQ(set.AddVertex(off, ZO_SYM_ZX_POSITIVE, true), mirror);
}

TEST(VertexSetTest, ArchiveDropsDeletedVerticesAndKeepsGroupLooks)
{
    csRef<TestModel> model = new TestModel;
    CZo3DVertexSet& set = *model->GetVertexSet();
    const DWORD a = model->V(0, 0, 0);
    const DWORD gone = model->V(1, 0, 0);
    set.SetDeleted(gone, true);
    set.GetGroup(ZO_REF_UNREFERENCED)->SetColor(csVec3f(0.1f, 0.2f, 0.3f));
    set.SetSize(0.5f);

    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    out.WriteObject(&set);

    csRef<TestModel> other = new TestModel;
    CArchive in(CArchive::load, &bytes);
    csRef<CZo3DVertexSet> back = ZoReadObject<CZo3DVertexSet>(in);
    back->SetModel(other);
    EXPECT_EQ(back->GetMemberCount(), 1);
    EXPECT_TRUE(back->IsMember(a));
    EXPECT_FALSE(back->IsMember(gone));
    csVec3f colour;
    back->GetGroup(ZO_REF_UNREFERENCED)->GetColor(colour);
    EXPECT_EQ(colour, csVec3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(back->GetGroup(ZO_REF_UNREFERENCED)->GetSize(), 0.5f);
    EXPECT_EQ(back->GetVertex(a)->GetSize(), 0.5f);
    DWORD found = 0;
    EXPECT_TRUE(back->FindVertex(csVec3f(0, 0, 0), found, 0.01f));

    // A vertex under an id the set holds already: a damaged file, refused.
    QByteArray twice;
    CArchive w(CArchive::store, &twice);
    csRef<CZo3DVertexSet> bad = new CZo3DVertexSet(other);
    bad->AddVertex(csVec3f(0, 0, 0), false, ZoId::Make(4, 257), 0);
    bad->Serialize(w);
    csRef<CZo3DVertexSet> twin = new CZo3DVertexSet(other);
    twin->AddVertex(csVec3f(1, 0, 0), false, ZoId::Make(4, 257), 0);
    CArchive r(CArchive::load, &twice);
    EXPECT_THROW(twin->Serialize(r), CArchiveException);
}
