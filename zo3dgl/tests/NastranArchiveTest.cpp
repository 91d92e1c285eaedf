// The imported Nastran model in the document's archive: both forms, what each keeps of the
// groups, labels that do not grow, roots without grouping or without elements, and damaged
// records refused.
#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DShape.h"

#include <gtest/gtest.h>

namespace {

/// A root filled the way the bulk-data reader fills one.
class BuiltRoot : public CNastranRoot {
public:
    BuiltRoot(int groupByPID) : CNastranRoot(QStringLiteral("body.bdf"), ZO_UNIT_MILLIMETER, 1.0f, groupByPID)
    {
        SetID(ZoId::Make(0, ZoId::kNastranRoot));
    }
    void Grid(DWORD id, float x, float y, float z) { SetGrid({id, x, y, z}); }
    void Shell(DWORD pid, const char* thickness, int mid) { SetThickness({pid, QString::fromLatin1(thickness), mid, mid, 1}); }
    void Mat(DWORD mid) { SetMaterial({mid, QStringLiteral("2.1+5"), QStringLiteral("0.3"), QStringLiteral("7.85-9")}); }
    void Element(DWORD eid, DWORD pid, std::initializer_list<DWORD> nodes)
    {
        const std::vector<DWORD> n(nodes);
        AddElement(eid, pid, n.data(), int(n.size()));
    }
    void Label() { SetInfo(true); }
};

/// The root of PIDs 5, 2, 5, 7 on four grid points; PID 5 has thickness and material.
csRef<BuiltRoot> FourElements(int groupByPID)
{
    csRef<BuiltRoot> root = new BuiltRoot(groupByPID);
    root->Grid(1, 0, 0, 0);
    root->Grid(2, 1, 0, 0);
    root->Grid(3, 1, 1, 0);
    root->Grid(4, 0, 1, 0);
    root->Shell(5, "     1.5", 1);
    root->Shell(7, "     2.0", 9);
    root->Mat(1);
    root->Element(10, 5, {1, 2, 3, 4});
    root->Element(11, 2, {1, 2, 3});
    root->Element(12, 5, {2, 3, 4});
    root->Element(13, 7, {1, 2, 3, 4, 9, 9}); // grid 9 was never read
    root->Label();
    return root;
}

csRef<CZo3DCAD> RoundTrip(CZo3DCAD& cad, bool full)
{
    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    if (full)
        cad.Serialize2(out);
    else
        cad.Serialize(out);
    csRef<CZo3DCAD> back = new CZo3DCAD;
    CArchive in(CArchive::load, &bytes);
    if (full)
        back->Serialize2(in);
    else
        back->Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    return back;
}

CNastranGroup* Group(const CZo3DCAD& cad, int i)
{
    return static_cast<CNastranGroup*>(cad.GetCAD(0)->GetGroup(i));
}

} // namespace

TEST(NastranArchiveTest, BothFormsRestoreGroupsLabelsAndOutlines)
{
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    csRef<BuiltRoot> root = FourElements(1);
    cad->AddCAD(root);
    const QString label = QStringLiteral("     1.5(mm) 2.1+5(N/mm^2) 0.3 7.85-9(ton/mm^3)");
    ASSERT_EQ(root->GetGroupCount(), 3);
    EXPECT_EQ(static_cast<CNastranGroup*>(root->GetGroup(0))->GetName(), QStringLiteral("PID 5 ") + label);
    static_cast<CNastranGroup*>(root->GetGroup(1))->Show(false);

    for (bool full : {false, true}) {
        csRef<CZo3DCAD> back = RoundTrip(*cad, full);
        ASSERT_EQ(back->GetCADCount(), 1);
        auto* r = static_cast<CNastranRoot*>(back->GetCAD(0));
        EXPECT_EQ(r->GetID(), ZoId::Make(0, ZoId::kNastranRoot));
        EXPECT_EQ(r->GetName(), QStringLiteral("body.bdf"));
        EXPECT_EQ(r->GetGridMap().GetCount(), 4);
        TAG_BULKTH th;
        ASSERT_TRUE(r->LookupTh(5, th));
        EXPECT_EQ(th.thickness, QStringLiteral("     1.5"));
        TAG_BULKMAT mat;
        ASSERT_TRUE(r->LookupMat(1, mat));
        EXPECT_EQ(mat.RHO, QStringLiteral("7.85-9"));
        ASSERT_EQ(r->GetGroupCount(), 3);
        // Named and coloured by position; PID 2 hidden again only by the full form.
        EXPECT_EQ(Group(*back, 0)->GetName(), QStringLiteral("PID 5 ") + label) << full;
        EXPECT_EQ(Group(*back, 1)->GetName(), QStringLiteral("PID 2")) << full;
        EXPECT_EQ(Group(*back, 1)->IsVisible(), !full);
        csVec3f colour;
        Group(*back, 2)->GetColor(colour);
        EXPECT_EQ(colour, csVec3f(1, 0, 0));
        CNastranEntity* e = Group(*back, 0)->GetEntity();
        EXPECT_EQ(e->GetPID(), 5u);
        ASSERT_EQ(e->GetElementCount(), 2);
        const auto nodes = e->GetElement(0)->GetNodes();
        EXPECT_EQ(std::vector<DWORD>(nodes.begin(), nodes.end()), (std::vector<DWORD>{1, 2, 3, 4}));
        EXPECT_EQ(e->GetOutline(0).size(), 5u) << "closed outline";
        EXPECT_EQ(e->GetShape()->GetID(), ZoId::Make(0, ZoId::kNastranShape));
        EXPECT_EQ(e->GetShape()->getName(), QStringLiteral("body.bdf PID 5 ") + label + QStringLiteral(" (NASTRAN)"));
        EXPECT_TRUE(CZo3DCADEntity::IsCADGeometry(e->GetShape()));
        // The element on a missing grid point is kept, without an outline.
        CNastranEntity* seven = Group(*back, 2)->GetEntity();
        ASSERT_EQ(seven->GetElementCount(), 1);
        EXPECT_TRUE(seven->GetOutline(0).empty());
        EXPECT_FLOAT_EQ(seven->getScale()[0], 0.001f);
    }

    // The full form, saved and loaded again and again: names do not grow.
    csRef<CZo3DCAD> again = RoundTrip(*cad, true);
    for (int i = 0; i < 3; ++i)
        again = RoundTrip(*again, true);
    EXPECT_EQ(Group(*again, 0)->GetName(), QStringLiteral("PID 5 ") + label);
}

TEST(NastranArchiveTest, OneGroupOrNoneComeBackAsStored)
{
    // Without grouping: one group, named by the last element's PID after loading, colour entry 0.
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    cad->AddCAD(FourElements(0));
    EXPECT_EQ(static_cast<CNastranGroup*>(cad->GetCAD(0)->GetGroup(0))->GetName(),
              QStringLiteral("Nastran Geometry      2.0(mm)"));
    csRef<CZo3DCAD> back = RoundTrip(*cad, false);
    ASSERT_EQ(back->GetCAD(0)->GetGroupCount(), 1);
    EXPECT_EQ(Group(*back, 0)->GetName(), QStringLiteral("PID 7      2.0(mm)"));
    csVec3f colour;
    Group(*back, 0)->GetColor(colour);
    EXPECT_EQ(colour, csVec3f(0, 0, 1));
    EXPECT_EQ(Group(*back, 0)->GetEntity()->GetElementCount(), 4);

    // No elements: the maps as stored and no groups.
    csRef<CZo3DCAD> empty = new CZo3DCAD;
    csRef<BuiltRoot> bare = new BuiltRoot(1);
    bare->Grid(1, 0, 0, 0);
    bare->Shell(3, "1.0", 0);
    empty->AddCAD(bare);
    back = RoundTrip(*empty, false);
    auto* r = static_cast<CNastranRoot*>(back->GetCAD(0));
    EXPECT_EQ(r->GetGroupCount(), 0);
    EXPECT_EQ(r->GetGridMap().GetCount(), 1);
    TAG_BULKTH th;
    EXPECT_TRUE(r->LookupTh(3, th));
}

TEST(NastranArchiveTest, DamagedRecordsAreRefused)
{
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    cad->AddCAD(FourElements(1));
    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    cad->Serialize(out);
    // Every cut of the record fails cleanly.
    for (int cut = 1; cut < bytes.size(); cut += 7) {
        QByteArray part = bytes.left(bytes.size() - cut);
        csRef<CZo3DCAD> back = new CZo3DCAD;
        CArchive in(CArchive::load, &part);
        EXPECT_THROW(back->Serialize(in), CArchiveException) << cut;
    }
    // A grid count far beyond the data is refused before anything is made.
    QByteArray huge;
    CArchive w(CArchive::store, &huge);
    w.WriteCount(1);
    w << int32_t(CZo3DCAD::NASTRAN);
    csRef<CNastranRoot> root = new CNastranRoot;
    root->CZo3DCADRoot::Serialize(w);
    w << 1.0f << int32_t(1) << QString();
    w.WriteCount(uint64_t(1) << 27);
    csRef<CZo3DCAD> back = new CZo3DCAD;
    CArchive in(CArchive::load, &huge);
    EXPECT_THROW(back->Serialize(in), CArchiveException);
}
