/*
 * Checks the tree of part data: a group holds parts, a part holds materials, dampings, plates,
 * leaks and trim records, and a material holds layers. An element joins the parent passed to its
 * constructor, so the order of creation fixes the child indices used later. The tests cover the
 * merging of equal layers, sorting and lookup by id, an archive round trip of a whole tree, and
 * material records with an unusual property count.
 */
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"

#include "archive/CArchive.h"
#include "element/CZoFunc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The allow list names the base class CMElement, and the tree mixes several classes derived from
// it, so the list has to admit derived classes for the read to succeed. The caller owns the
// returned root.
template <class T>
std::unique_ptr<T> Reread(const CMElement& element)
{
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&element);
    CArchive in(CArchive::load, &buffer);
    return std::unique_ptr<T>(in.ReadObjectAs<T>(CClassAllowList{RUNTIME_CLASS(CMElement)}));
}

// Gives null when the child is of another class, so the tests assert the result before using it.
CTakPartLayer* Layer(const CMElement& e, int i)
{
    return DynamicDowncast<CTakPartLayer>(e.GetChild(i));
}

} // namespace

TEST(CTakPartMaterial, AddLayerKeepsOneLayerPerSheetLayerAndFace)
{
    CTakPartMaterial material;
    // The first three numbers form the key. Of the four calls, the second repeats the key 2, 1, 0
    // and is dropped, and the other two change one number each, which leaves three layers with the
    // first values intact.
    material.AddLayer(2, 1, 0, 0.005, 1.25);
    material.AddLayer(2, 1, 0, 0.010, 9.0); // same place, other values: ignored
    material.AddLayer(2, 1, 1, 0.005, 1.25);
    material.AddLayer(3, 1, 0, 0.005, 1.25);
    ASSERT_EQ(material.GetChildCount(), 3);
    const CTakPartLayer* first = Layer(material, 0);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->GetThickness(), 0.005);
    EXPECT_DOUBLE_EQ(first->GetArea(), 1.25);
    EXPECT_EQ(first->GetID(), 115);
    // The space after "S=" belongs to the expected text, as do the three decimals and the exponent
    // of the area.
    EXPECT_EQ(first->GetName(), QStringLiteral("Sheet:2, Layer:1, Face:0, t=0.005, S= 1.250e+00"));
}

TEST(CTakPart, SortChildrenByIdUsesLeadingDigits)
{
    CTakPart part;
    part.SetPart(QStringLiteral("P7"), QStringLiteral("Dash insulator"));
    EXPECT_EQ(part.GetName(), QStringLiteral("[P7] Dash insulator"));
    const char* ids[] = {"10", "9", "felt", "9b", "2"};
    for (const char* id : ids) {
        auto* m = new CTakPartMaterial(&part);
        m->SetLabels(QString::fromLatin1(id), QStringLiteral("n"), QStringLiteral("x"));
    }
    // Ids compare as numbers, so "10" comes after "9", and "felt", which has no leading digits,
    // sorts ahead of "2". Pulling "2" forward into the second slot exchanges it with "9", which
    // lands behind "9b".
    part.SortChildrenById();
    QStringList order;
    for (CMElement* c : part.GetChildren())
        order << static_cast<CTakPartData*>(c)->GetId();
    // "9" and "9b" both read as 9; the exchange sort is not stable and leaves them swapped.
    EXPECT_EQ(order, (QStringList{"felt", "2", "9b", "9", "10"}));
    EXPECT_EQ(part.GetChild(0)->GetName(), QStringLiteral("[felt] n / x"));
    // Lookup compares the whole text with its case, unlike the sort, so "9b" is not taken for "9".
    EXPECT_EQ(part.FindChildById(QStringLiteral("9b")), part.GetChild(2));
    EXPECT_EQ(part.FindChildById(QStringLiteral("FELT")), nullptr);
}

TEST(CTakPartsGroup, GetPartAndFindPart)
{
    CTakPartsGroup group(QStringLiteral("Parts"), nullptr);
    EXPECT_EQ(group.GetID(), 122);
    auto* a = new CTakPart(&group);
    a->SetPart(QStringLiteral("A1"), QStringLiteral("Carpet"));
    // GetPart counts children of every kind: this material occupies index 1, which yields null,
    // and the second part stays at index 2. Indices before the first and past the last child yield
    // null too.
    new CTakPartMaterial(&group); // another kind
    auto* b = new CTakPart(&group);
    b->SetPart(QStringLiteral("B2"), QStringLiteral("Roof"));
    struct Case {
        int i;
        CTakPart* part;
    } cases[] = {{-1, nullptr}, {0, a}, {1, nullptr}, {2, b}, {3, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(group.GetPart(c.i), c.part) << c.i;
    EXPECT_EQ(group.FindPart(QStringLiteral("B2")), b);
    EXPECT_EQ(group.FindPart(QStringLiteral("b2")), nullptr);
    // The default constructor leaves the id at -1; the constructor that takes a name sets 122.
    CTakPartsGroup archived;
    EXPECT_EQ(archived.GetID(), -1);
}

TEST(CTakPartData, TreeRoundTripKeepsEveryKindAndField)
{
    CTakPartsGroup group(QStringLiteral("Parts"), nullptr);
    auto* part = new CTakPart(&group);
    part->SetPart(QStringLiteral("12"), QStringLiteral("Floor"));
    part->SetLockNumber(4);
    auto* material = new CTakPartMaterial(part);
    material->SetLabels(QStringLiteral("3"), QStringLiteral("Felt"), QStringLiteral("20mm"));
    material->SetInt2(1);
    material->SetTypeName(QStringLiteral("Porous"));
    material->SetTypeIndex(5);
    // Every slot gets its own number and text, so a shifted or swapped property shows up after
    // reading.
    for (int i = 0; i < CTakPartMaterial::kPropertyCount; ++i) {
        material->GetProperty(i) = 0.5 * i;
        material->GetPropertyText(i) = QStringLiteral("p%1").arg(i);
    }
    material->AddLayer(1, 2, 1, 0.02, 3.5);
    auto* damping = new CTakPartDamping(part);
    damping->SetTexts(QStringLiteral("bitumen"), QStringLiteral("2mm"));
    damping->GetProperty(14) = 9.5;
    auto* plate = new CTakPartPlate(part);
    plate->SetTexts(QStringLiteral("steel"), QStringLiteral("0.8"));
    plate->AddEntry(QStringLiteral("Floor-F"), 3, QStringLiteral("a"));
    plate->AddEntry(QStringLiteral("Dash-F"), -1, QString());
    auto* leak = new CTakPartLeak(part, 118);
    leak->SetText(QStringLiteral("grommet"));
    leak->GetValue(4) = 0.25;
    // No setter ties the function to the leak. The parent and the type id given here are what lets
    // GetFunc find it on the copy.
    auto* func = new CZoFunc(QStringLiteral("TL"), 3, leak, CTakPartLeak::kFuncTypeId);
    func->DataValue(2) = 17.0;
    auto* hole = new CTakPartTrimHole(part);
    hole->SetValue(0.01);
    auto* gap = new CTakPartTrimGap(part);
    gap->SetValue(0.002);

    auto copy = Reread<CTakPartsGroup>(group);
    ASSERT_TRUE(copy);
    CTakPart* p = copy->FindPart(QStringLiteral("12"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetLockNumber(), 4);
    EXPECT_EQ(p->GetName(), QStringLiteral("[12] Floor"));
    // The casts below go by position, so the children must come back in the order in which they
    // were created.
    ASSERT_EQ(p->GetChildCount(), 6);

    auto* m = DynamicDowncast<CTakPartMaterial>(p->GetChild(0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetID(), 114);
    EXPECT_EQ(m->GetId(), QStringLiteral("3"));
    EXPECT_EQ(m->GetNote(), QStringLiteral("20mm"));
    // Never set above, so this checks that the default of -1 survives.
    EXPECT_EQ(m->GetInt1(), -1);
    EXPECT_EQ(m->GetInt2(), 1);
    EXPECT_EQ(m->GetTypeName(), QStringLiteral("Porous"));
    EXPECT_EQ(m->GetTypeIndex(), 5);
    for (int i = 0; i < CTakPartMaterial::kPropertyCount; ++i) {
        EXPECT_DOUBLE_EQ(m->GetProperty(i), 0.5 * i);
        EXPECT_EQ(m->GetPropertyText(i), QStringLiteral("p%1").arg(i));
    }
    ASSERT_TRUE(Layer(*m, 0));
    EXPECT_EQ(Layer(*m, 0)->GetFace(), 1);
    EXPECT_DOUBLE_EQ(Layer(*m, 0)->GetArea(), 3.5);

    auto* d = DynamicDowncast<CTakPartDamping>(p->GetChild(1));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetID(), 120);
    EXPECT_EQ(d->GetText1(), QStringLiteral("bitumen"));
    EXPECT_DOUBLE_EQ(d->GetProperty(14), 9.5);

    auto* pl = DynamicDowncast<CTakPartPlate>(p->GetChild(2));
    ASSERT_TRUE(pl);
    // These three plate values were not set above either; they are the defaults of a new plate,
    // carried through the archive.
    EXPECT_DOUBLE_EQ(pl->GetValue(1), 7800.0);
    EXPECT_DOUBLE_EQ(pl->GetValue(2), 210000000000.0);
    EXPECT_DOUBLE_EQ(pl->GetValue(3), 0.3125);
    ASSERT_EQ(pl->GetEntryCount(), 2);
    EXPECT_EQ(pl->GetEntryName(1), QStringLiteral("Dash-F"));
    EXPECT_EQ(pl->GetEntryValue(1), -1);
    EXPECT_EQ(pl->GetEntryText(0), QStringLiteral("a"));

    auto* lk = DynamicDowncast<CTakPartLeak>(p->GetChild(3));
    ASSERT_TRUE(lk);
    EXPECT_EQ(lk->GetID(), 118);
    EXPECT_DOUBLE_EQ(lk->GetValue(4), 0.25);
    ASSERT_TRUE(lk->GetFunc());
    EXPECT_DOUBLE_EQ(lk->GetFunc()->DataValue(2), 17.0);

    auto* h = DynamicDowncast<CTakPartTrimHole>(p->GetChild(4));
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(h->GetValue(), 0.01);
    auto* g = DynamicDowncast<CTakPartTrimGap>(p->GetChild(5));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetID(), 117);
    EXPECT_DOUBLE_EQ(g->GetValue(), 0.002);
}

TEST(CTakPartMaterial, PropertyCountOtherThanFifteen)
{
    // Hand-written material records: a count of 16 keeps the first 15; a negative or oversized
    // count is a damaged file.
    auto write = [](int count) {
        QByteArray buffer;
        CArchive ar(CArchive::store, &buffer);
        // The fields have to follow the order in which CTakPartMaterial::Serialize reads them.
        ar << uint8_t(3) << QStringLiteral("T") << int32_t(1) << int32_t(count);
        // Pair i holds i + 1, so slot 14 should read 15.0. No more than 16 pairs are written: a
        // count of 100000 announces far more data than follows, and -1 writes none.
        for (int i = 0; i < std::max(count, 0) && i < 16; ++i)
            ar << double(i + 1) << QStringLiteral("t");
        CTakPartData datum;
        // The base class data comes after the properties, so a reader that consumes the wrong
        // number of pairs would start this part at the wrong byte.
        datum.CTakPartData::Serialize(ar);
        return buffer;
    };
    {
        QByteArray buffer = write(16);
        CArchive in(CArchive::load, &buffer);
        CTakPartMaterial m;
        m.Serialize(in);
        EXPECT_DOUBLE_EQ(m.GetProperty(14), 15.0);
        // The sixteenth pair has no slot but must still be read and dropped. Left in the stream,
        // it would be taken for the base class data and bytes would remain.
        EXPECT_EQ(in.Remaining(), 0u);
    }
    {
        QByteArray buffer = write(3);
        CArchive in(CArchive::load, &buffer);
        CTakPartMaterial m;
        m.Serialize(in);
        EXPECT_DOUBLE_EQ(m.GetProperty(2), 3.0);
        // Slots beyond the stored count stay at zero.
        EXPECT_DOUBLE_EQ(m.GetProperty(3), 0.0);
    }
    for (int bad : {-1, 100000}) {
        QByteArray buffer = write(bad);
        CArchive in(CArchive::load, &buffer);
        CTakPartMaterial m;
        EXPECT_THROW(m.Serialize(in), CArchiveException) << bad;
    }
}
