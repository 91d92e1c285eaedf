/*
 * Checks the containers that hold names, keyed values, plain values and owned objects. Both name
 * tables go through the same typed tests, and further tests press on the lookup of
 * CZoSubsystemTable, whose answers must follow each add, delete, rename and copy. Where archives
 * are involved, objects or hand-made bytes go into a buffer that a second archive reads. The array
 * test counts living objects to show who deletes what.
 */
#include "element/CZoArray.h"
#include "element/CZoStdDataList.h"
#include "element/CZoStringList.h"
#include "element/CZoSubsystemTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Empty, because the typed tests need only the type: each runs once per table class, with
// TypeParam standing for it.
template <class Table>
class NameTableTest : public ::testing::Test {};
using NameTables = ::testing::Types<CZoStringList, CZoSubsystemTable>;
TYPED_TEST_SUITE(NameTableTest, NameTables);

TYPED_TEST(NameTableTest, OrderedNamesWithExactLookup)
{
    TypeParam t;
    EXPECT_EQ(t.Add(QStringLiteral("Roof")), 0);
    EXPECT_EQ(t.Add(QStringLiteral("Floor-F")), 1);
    EXPECT_EQ(t.Add(QStringLiteral("Roof")), 2); // repeated texts are kept
    EXPECT_EQ(t.Add(QStringLiteral("Cabin")), 3);
    EXPECT_EQ(t.GetCount(), 4);
    EXPECT_EQ(t[1], QStringLiteral("Floor-F"));
    // Reading outside the table gives an empty string at either end instead of failing.
    EXPECT_EQ(t[4], QString());
    EXPECT_EQ(t[-1], QString());

    struct Case { const char* name; int index; };
    // A repeated name gives its first place. Case, a missing ending or a trailing blank each make
    // it another name, and the empty text is not found because none was stored.
    for (const Case& c : {Case{"Roof", 0}, Case{"Floor-F", 1}, Case{"Cabin", 3}, Case{"roof", -1},
                          Case{"Floor", -1}, Case{"Roof ", -1}, Case{"", -1}})
        EXPECT_EQ(t.GetIndex(QString::fromLatin1(c.name)), c.index) << c.name;

    // Deleting moves the later names (and their lookups) down.
    EXPECT_TRUE(t.Delete(QStringLiteral("Roof")));
    // Only the first "Roof" was deleted. The table is now Floor-F, Roof, Cabin, so the name is
    // still found, at the place of the second one.
    EXPECT_EQ(t.GetIndex(QStringLiteral("Roof")), 1);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Floor-F")), 0);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Cabin")), 2);
    EXPECT_TRUE(t.Delete(0));
    EXPECT_FALSE(t.Delete(5));
    EXPECT_FALSE(t.Delete(QStringLiteral("Nowhere")));
    EXPECT_EQ(t.GetIndex(QStringLiteral("Floor-F")), -1);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Cabin")), 1);

    // Renaming must drop the old name from the lookup as well as enter the new one.
    t.SetAt(0, QStringLiteral("Dash"));
    EXPECT_EQ(t.GetIndex(QStringLiteral("Roof")), -1);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Dash")), 0);

    // Assignment copies; the copy is independent.
    TypeParam copy;
    // An entry held before the assignment must not survive it.
    copy.Add(QStringLiteral("old"));
    copy = t;
    EXPECT_TRUE(copy == t);
    copy.Add(QStringLiteral("more"));
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(copy.GetIndex(QStringLiteral("more")), 2);
    EXPECT_EQ(t.GetIndex(QStringLiteral("more")), -1);

    t.Clear();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Dash")), -1);
}

TYPED_TEST(NameTableTest, SerializeRoundTrip)
{
    TypeParam t;
    // An empty text, text outside ASCII and a repeated name must all come back in their places.
    for (const char* n : {"Roof", "", "日本", "Roof"})
        t.Add(QString::fromUtf8(n));
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    out.WriteObject(&t);
    CArchive in(CArchive::load, &buf);
    // The allow list names the only class accepted from the archive. The object read belongs to
    // the caller.
    std::unique_ptr<TypeParam> r(in.ReadObjectAs<TypeParam>(CClassAllowList{TypeParam::GetThisClass()}));
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r == t);
    // Equal contents do not prove that lookups work after reading, so they are asked for
    // separately.
    EXPECT_EQ(r->GetIndex(QStringLiteral("Roof")), 0);
    EXPECT_EQ(r->GetIndex(QString::fromUtf8("日本")), 2);
}

TEST(SubsystemTable, LargeTableKeepsItsIndexInStep)
{
    CZoSubsystemTable t;
    const int n = 2500;
    for (int i = 0; i < n; ++i)
        t.Add(QStringLiteral("Panel %1-F").arg(i));
    for (int i = 0; i < n; i += 97)
        ASSERT_EQ(t.GetIndex(QStringLiteral("Panel %1-F").arg(i)), i);
    // All later names move down by one: 11 is found at 10, and the last, 2499, at 2498 = n - 2.
    t.Delete(10);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Panel 10-F")), -1);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Panel 11-F")), 10);
    EXPECT_EQ(t.GetIndex(QStringLiteral("Panel 2499-F")), n - 2);
}

// Small tables are searched in order and large ones hashed: every size around the change, with a
// repeated name, grown by Add, shrunk by Delete and renamed by SetAt, finds each name's first place.
TEST(SubsystemTable, LookupsHoldAcrossTheSizeWhereTheIndexStarts)
{
    // The expected place comes from a plain scan from the front, which stops at i at the latest. A
    // failed ASSERT leaves only this lambda, not the test.
    auto expectFirstPlaces = [](const CZoSubsystemTable& t, const char* step) {
        for (int i = 0; i < t.GetCount(); ++i) {
            int first = 0;
            while (t.GetAt(first) != t.GetAt(i))
                ++first;
            ASSERT_EQ(t.GetIndex(t.GetAt(i)), first) << step << ", " << t.GetCount() << " names";
        }
        EXPECT_EQ(t.GetIndex(QStringLiteral("absent")), -1) << step;
    };
    for (int size = 0; size <= 20; ++size) {
        CZoSubsystemTable t;
        // The name returns at 4, 9, 14 and 19. A lookup that kept the last place instead of the
        // first would fail from size 5 on.
        for (int i = 0; i < size; ++i)
            t.Add(i % 5 == 4 ? QStringLiteral("P1") : QStringLiteral("P%1").arg(i)); // P1 comes back
        expectFirstPlaces(t, "added");
        if (size == 0)
            continue;
        // Copied before the rename, so that checking t afterwards would reveal a lookup shared
        // between the two.
        CZoSubsystemTable renamed = t;
        renamed.SetAt(0, QStringLiteral("P1")); // now first at 0
        expectFirstPlaces(renamed, "renamed");
        expectFirstPlaces(t, "copy renamed"); // the copy changed alone
        // P0 goes and P1 moves from 1 to 0; its repeats move too. At size 1 this leaves an empty
        // table.
        t.Delete(0);
        expectFirstPlaces(t, "deleted");
    }
}

// Tables read one after another share what is equal and nothing else: a change to one read
// table leaves the others as they were read.
TEST(SubsystemTable, TablesReadInARowStayIndependent)
{
    CZoSubsystemTable big;
    for (int i = 0; i < 40; ++i)
        big.Add(QStringLiteral("Panel %1").arg(i));
    CZoSubsystemTable small;
    small.Add(QStringLiteral("Roof"));
    const CZoSubsystemTable big2 = big, big3 = big; // an object written twice would be a reference
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    // Equal tables come both directly after each other and with a different one between.
    for (const CZoSubsystemTable* t : std::initializer_list<const CZoSubsystemTable*>{&big, &big2, &small, &big3})
        out.WriteObject(t);
    CArchive in(CArchive::load, &buf);
    std::vector<std::unique_ptr<CZoSubsystemTable>> read;
    for (int k = 0; k < 4; ++k)
        read.emplace_back(in.ReadObjectAs<CZoSubsystemTable>(CClassAllowList{RUNTIME_CLASS(CZoSubsystemTable)}));
    EXPECT_TRUE(*read[0] == big && *read[1] == big && *read[2] == small && *read[3] == big);
    // Two tables that were equal when read are now changed in different ways. Each must show its
    // own change only, and the fourth, equal to them before, must show neither.
    read[1]->Add(QStringLiteral("New"));
    read[0]->SetAt(3, QStringLiteral("Renamed"));
    EXPECT_EQ(read[1]->GetIndex(QStringLiteral("New")), 40);
    EXPECT_EQ(read[1]->GetIndex(QStringLiteral("Panel 3")), 3);
    EXPECT_EQ(read[0]->GetIndex(QStringLiteral("New")), -1);
    EXPECT_EQ(read[0]->GetIndex(QStringLiteral("Panel 3")), -1);
    EXPECT_TRUE(*read[3] == big);
    EXPECT_EQ(read[3]->GetIndex(QStringLiteral("Panel 3")), 3);
    EXPECT_EQ(read[3]->GetIndex(QStringLiteral("Renamed")), -1);
}

TEST(StdDataList, TypedReadsWritesAndCopies)
{
    CZoStdDataList list;
    EXPECT_EQ(list.GetData(1), nullptr);
    EXPECT_EQ(list.GetInt(1, -5), -5);
    list.SetInt(1, 10);
    list.SetString(39, QStringLiteral("header"));
    list.SetDouble(2, -307.0);
    // The value needs more than 32 bits, and the unsigned one below would turn into -1 as a signed
    // int; both must come back whole.
    list.SetLong(257, int64_t(1) << 40);
    list.SetUInt(3, 0xFFFFFFFFu);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetInt(1), 10);
    EXPECT_EQ(list.GetString(39), QStringLiteral("header"));
    EXPECT_EQ(list.GetDouble(2), -307.0);
    EXPECT_EQ(list.GetLong(257), int64_t(1) << 40);
    EXPECT_EQ(list.GetUInt(3), 0xFFFFFFFFu);
    // Another type under the key reads as the default, never reinterpreted.
    EXPECT_EQ(list.GetDouble(1, 1.5), 1.5);
    EXPECT_EQ(list.GetString(2, QStringLiteral("d")), QStringLiteral("d"));

    // Writing an existing key replaces it in place, also with another type.
    list.SetString(1, QStringLiteral("now text"));
    EXPECT_EQ(list.GetCount(), 5);
    // The key keeps its place at the front although its value changed from a number to text.
    EXPECT_EQ(list.Find(1), 0);
    EXPECT_EQ(list.GetData(1)->GetType(), CZoStdData::typeString);
    EXPECT_EQ(list.Find(99), -1);

    auto* item = new CZoStdStringData(40, QStringLiteral("path"));
    list.Add(item);
    // The list holds the very object it was given, so a change made through the pointer is seen in
    // the list.
    EXPECT_EQ(list.GetData(40), item);
    item->SetValue(QStringLiteral("changed"));
    EXPECT_EQ(list.GetString(40), QStringLiteral("changed"));

    CZoStdDataList copy(list);
    EXPECT_TRUE(copy == list);
    copy.SetDouble(2, 1.0);
    EXPECT_FALSE(copy == list);
    EXPECT_EQ(list.GetDouble(2), -307.0);

    list.DeleteAt(0);
    // An index past the end changes nothing. Only key 1 has gone, which moves key 39 from 1 to 0.
    list.DeleteAt(99);
    EXPECT_EQ(list.GetData(1), nullptr);
    EXPECT_EQ(list.Find(39), 0);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(StdDataList, MalformedListsAreRefused)
{
    struct Case { const char* what; QByteArray bytes; };
    // Builds the bytes of one item: a type byte, a 16-bit 1, the key and a 32-bit value, 11 bytes
    // in all.
    auto item = [](uint8_t type, int32_t key) {
        QByteArray b;
        CArchive a(CArchive::store, &b);
        a << type << uint16_t(1) << key << int32_t(1);
        return b;
    };
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    const QByteArray head("\x01\x00\x02", 3); // schema 1, two items
    // The last case announces 0x40 = 64 items but supplies one.
    const Case cases[] = {
        {"unknown item type", head + item(9, 1) + item(1, 2)},
        {"key stored twice", head + item(1, 7) + item(1, 7)},
        {"newer list schema", QByteArray("\x02\x00\x00", 3)},
        {"count beyond the data", QByteArray("\x01\x00\x40", 3) + item(1, 1)},
    };
    for (const Case& c : cases) {
        QByteArray buf = c.bytes;
        CArchive in(CArchive::load, &buf);
        CZoStdDataList list;
        // This item makes a partial read visible: new items may replace it only once the whole
        // list has been read.
        list.SetInt(5, 5);
        EXPECT_THROW(list.Serialize(in), CArchiveException) << c.what;
        EXPECT_EQ(list.GetInt(5), 5) << "a failed read keeps the former items: " << c.what;
    }
}

// Counts living objects. The implicit copy constructor does not raise the count while the
// destructor lowers it, so the number holds only as long as objects are not copied.
struct Counted {
    static inline int live = 0;
    int v;
    explicit Counted(int x) : v(x) { ++live; }
    ~Counted() { --live; }
};

TEST(Arrays, CopyingAndOwningArrays)
{
    CZoArray<int> a{1, 2, 3, 4};
    CZoArray<int> b = a;
    b[0] = 9;
    EXPECT_EQ(a[0], 1);
    a.InsertAt(1, 7);
    a.InsertAt(99, 8);
    // The index 99 appended. The extra parentheses keep the macro from splitting its argument at
    // the commas inside the braces.
    EXPECT_EQ(a, (CZoArray<int>{1, 7, 2, 3, 4, 8}));
    // Ten are asked for but only two remain from index 4, so the removal ends with the array; the
    // negative index below removes nothing.
    a.RemoveAt(4, 10);
    a.RemoveAt(-1);
    EXPECT_EQ(a, (CZoArray<int>{1, 7, 2, 3}));
    EXPECT_EQ(a.Find(2), 2);
    EXPECT_EQ(a.Find(5), -1);
    // Growing fills the new places with 0, and a negative size empties the array.
    a.SetSize(6);
    EXPECT_EQ(a[5], 0);
    a.SetSize(-3);
    EXPECT_TRUE(a.IsEmpty());

    {
        CZoPtrArray<Counted> p;
        p.Add(new Counted(1));
        p.Add(new Counted(2));
        p.InsertAt(0, new Counted(0));
        EXPECT_EQ(Counted::live, 3);
        EXPECT_EQ(p[2]->v, 2);
        EXPECT_EQ(p[3], nullptr);
        // The replaced object is deleted by the array: one more and one fewer leaves three.
        p.SetAt(1, new Counted(10));
        EXPECT_EQ(Counted::live, 3);
        // Detaching hands the object over without deleting it. The array is left with 10 and 2;
        // removing the first deletes it, so 2 and the detached object remain alive.
        std::unique_ptr<Counted> detached(p.Detach(0));
        EXPECT_EQ(detached->v, 0);
        EXPECT_EQ(p.GetSize(), 2);
        EXPECT_EQ(p.Find(p[1]), 1);
        p.RemoveAt(0);
        EXPECT_EQ(Counted::live, 2);
    }
    // The inner block has ended, so the array has deleted its last object and the unique_ptr the
    // detached one.
    EXPECT_EQ(Counted::live, 0);
}

} // namespace
