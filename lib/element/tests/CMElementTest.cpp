/*
 * Checks how a tree of named, typed elements is searched, rearranged, copied, renamed and taken
 * apart. The fixture builds the same small tree afresh for each of its tests; the root is a plain
 * member, and the others are created on the heap with their parent given, which attaches them to
 * it. Tests then change the tree and compare the names of an element's children, or of a result
 * list, joined with commas, so that order and membership are checked in one string. Pointers kept
 * by the fixture stay usable only until their element is deleted.
 */
#include "element/CMElement.h"
#include "element/ElementTypes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A class below CMElement with a field of its own. It gives the class lookups something to tell
// apart and shows whether a copy keeps the real class. The default arguments let it be created
// without any, as reading from an archive needs.
class CTestSubElement : public CMElement {
    DECLARE_SERIAL(CTestSubElement)
public:
    CTestSubElement(const QString& name = QString(), CMElement* parent = nullptr, int typeId = 0)
        : CMElement(name, parent, typeId) {}
    int32_t m_extra = 0;
    // The base part comes first, then the schema, then the field. Loading has to read in the same
    // order, or the values would be taken from the wrong bytes.
    void Serialize(CArchive& ar) override
    {
        CMElement::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteSchema(1);
            ar << m_extra;
        } else {
            ar.ReadSchema(1, "CTestSubElement");
            ar >> m_extra;
        }
    }
};
IMPLEMENT_SERIAL(CTestSubElement, CMElement)

QString Names(const CMElement& e)
{
    QStringList names;
    for (const CMElement* c : e.GetChildren())
        names << c->GetName();
    return names.join(QLatin1Char(','));
}

QString Names(const CMElementList& list)
{
    QStringList names;
    for (const CMElement* c : list)
        names << c->GetName();
    return names.join(QLatin1Char(','));
}

// root(0)
//   Roof(36)            <- a
//     Panel(4)          <- a1
//       Deep(2)         <- a11
//   Floor(4)            <- b
//     Roof(2)           <- b1
//   Panel(36, subclass) <- c
class ElementTreeTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so each parent exists before the child that
    // is attached to it. Reordering these lines would pass an unset pointer as a parent.
    CMElement root{QStringLiteral("Root"), nullptr, 0};
    CMElement* a = new CMElement(QStringLiteral("Roof"), &root, 36);
    CMElement* a1 = new CMElement(QStringLiteral("Panel"), a, 4);
    CMElement* a11 = new CMElement(QStringLiteral("Deep"), a1, 2);
    CMElement* b = new CMElement(QStringLiteral("Floor"), &root, 4);
    CMElement* b1 = new CMElement(QStringLiteral("Roof"), b, 2);
    CMElement* c = new CTestSubElement(QStringLiteral("Panel"), &root, 36);
};

TEST_F(ElementTreeTest, LookupsFollowTreeOrder)
{
    struct Case {
        const char* what;
        const CMElement* found;
        const CMElement* expected;
    };
    // Tree order here is root, a, a1, a11, b, b1, c. Type 2 therefore gives a11, three levels
    // down, before b1 at two. The search by type or class starts with the element itself, while
    // the one by name starts below it. A type of -1 accepts any type.
    const Case cases[] = {
        {"FindOne(type) on itself", root.FindOne(0), &root},
        {"FindOne(type) first in tree order", root.FindOne(36), a},
        {"FindOne(type) depth before breadth", root.FindOne(2), a11},
        {"FindOne(type) from a subtree", b->FindOne(2), b1},
        {"FindOne(type) absent", root.FindOne(99), nullptr},
        {"FindOne(type) flat skips grandchildren", root.FindOne(2, false), nullptr},
        {"FindOne(type) flat finds a child", root.FindOne(4, false), b},
        {"FindOne(name) depth first", root.FindOne(QStringLiteral("Panel")), a1},
        {"FindOne(name, type)", root.FindOne(QStringLiteral("Panel"), 36), c},
        {"FindOne(name, type) deep", root.FindOne(QStringLiteral("Roof"), 2), b1},
        {"FindOne(name) flat", root.FindOne(QStringLiteral("Panel"), -1, false), c},
        {"FindOne(name) is a descendant, never itself", root.FindOne(QStringLiteral("Root")), nullptr},
        {"FindOne(name) is exact", root.FindOne(QStringLiteral("roof")), nullptr},
        {"FindOne(class) on itself", root.FindOne(RUNTIME_CLASS(CMElement)), &root},
        {"FindOne(class) derived", root.FindOne(RUNTIME_CLASS(CTestSubElement)), c},
        {"FindOne(class) absent below", a->FindOne(RUNTIME_CLASS(CTestSubElement)), nullptr},
        {"FindOneChild(type)", root.FindOneChild(4), b},
        {"FindOneChild(type) not a grandchild", root.FindOneChild(2), nullptr},
        {"FindOneChild(name)", root.FindOneChild(QStringLiteral("Roof")), a},
        {"FindOneChild(name, type)", root.FindOneChild(QStringLiteral("Roof"), 2), nullptr},
        {"FindOneChild(class)", root.FindOneChild(RUNTIME_CLASS(CTestSubElement)), c},
        {"FindOneChild(class) base matches first", root.FindOneChild(RUNTIME_CLASS(CMElement)), a},
        {"FindOneChild on a leaf", a11->FindOneChild(2), nullptr},
    };
    for (const Case& t : cases)
        EXPECT_EQ(t.found, t.expected) << t.what;

    struct FindCase {
        int type;
        bool recursive;
        const char* expected;
    };
    // Find leaves out the element it is called on, unlike FindOne by type: type 0, which only the
    // root has, gives an empty list.
    const FindCase finds[] = {{2, true, "Deep,Roof"}, {4, true, "Panel,Floor"}, {4, false, "Floor"},
                              {36, true, "Roof,Panel"}, {0, true, ""}, {99, true, ""}};
    for (const FindCase& f : finds) {
        CMElementList list;
        const int n = root.Find(f.type, list, f.recursive);
        EXPECT_EQ(Names(list), QString::fromLatin1(f.expected)) << f.type;
        // The count equals the list's size only because the list was empty before the call;
        // further down one element is found and the list holds two.
        EXPECT_EQ(n, list.GetSize());
    }
    CMElementList list;
    list.Add(&root);
    EXPECT_EQ(root.Find(RUNTIME_CLASS(CTestSubElement), list), 1);
    EXPECT_EQ(Names(list), QStringLiteral("Root,Panel")) << "Find appends";
}

TEST_F(ElementTreeTest, OwnershipAndDeletion)
{
    EXPECT_EQ(a->GetParent(), &root);
    // An index outside the children gives null, not a failure.
    EXPECT_EQ(root.GetChild(3), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);

    // Adding an element of another parent moves it.
    EXPECT_EQ(b->AddChild(a11), a11);
    EXPECT_EQ(a11->GetParent(), b);
    EXPECT_EQ(a1->GetChildCount(), 0);
    EXPECT_EQ(Names(*b), QStringLiteral("Roof,Deep"));

    // No cycles: an element cannot take itself or an ancestor.
    EXPECT_EQ(a1->AddChild(a), nullptr);
    EXPECT_EQ(a->AddChild(a), nullptr);
    EXPECT_EQ(a->GetParent(), &root);
    EXPECT_EQ(a1->GetParent(), a);
    EXPECT_EQ(root.AddChild(nullptr), nullptr);

    // Taking a child out without deleting hands it back unparented.
    EXPECT_TRUE(root.DeleteChild(b, false));
    // The caller now owns b with everything below it, here b1 and the a11 moved there above.
    std::unique_ptr<CMElement> taken(b);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(Names(root), QStringLiteral("Roof,Panel"));
    // b is no longer a child of root, so there is nothing to take out; the indices below are
    // refused in the same way.
    EXPECT_FALSE(root.DeleteChild(b));
    EXPECT_FALSE(root.DeleteChild(5));
    EXPECT_FALSE(root.DeleteChild(-1));

    // Deleting an element directly leaves no dangling pointer in its parent.
    delete a1;
    // a11 went to b above, so only a1 itself was deleted, and its destructor took it out of a.
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_TRUE(root.DeleteChild(0));
    EXPECT_EQ(Names(root), QStringLiteral("Panel"));
    root.RemoveAll();
    EXPECT_EQ(root.GetChildCount(), 0);

    // Clear(true) deletes every listed element once, also when a listed one holds another.
    auto* x = new CMElement(QStringLiteral("x"));
    auto* y = new CMElement(QStringLiteral("y"), x);
    auto* z = new CMElement(QStringLiteral("z"), taken.get());
    // y goes first and leaves x, then x is listed twice, and z still hangs below the taken
    // element. Deleting entry by entry without regard to this would free x twice; had x come
    // first, y would have died with it. z must also vanish from its parent, which keeps only its
    // former children.
    CMElementList list;
    list.Add(y);
    list.Add(x);
    list.Add(x);
    list.Add(z);
    list.Clear(true);
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(Names(*taken), QStringLiteral("Roof,Deep"));
}

TEST_F(ElementTreeTest, MoveChildAndInsert)
{
    struct Case {
        int from, to;
        bool ok;
        const char* expected;
    };
    // The target is the index the child has afterwards. Moving 0 to 2 takes a out, leaving b,c,
    // and puts it behind c; moving 0 to 1 gives b,a,c. Either index outside 0 to 2 is refused and
    // changes nothing.
    const Case cases[] = {
        {0, 2, true, "b,c,a"}, {2, 0, true, "c,a,b"}, {1, 1, true, "a,b,c"},
        {0, 1, true, "b,a,c"}, {3, 0, false, "a,b,c"}, {0, 3, false, "a,b,c"}, {-1, 0, false, "a,b,c"},
    };
    for (const Case& t : cases) {
        CMElement p;
        for (const char* n : {"a", "b", "c"})
            new CMElement(QString::fromLatin1(n), &p);
        EXPECT_EQ(p.MoveChild(t.from, t.to), t.ok) << t.from << "->" << t.to;
        EXPECT_EQ(Names(p), QString::fromLatin1(t.expected)) << t.from << "->" << t.to;
    }
    CMElement p;
    new CMElement(QStringLiteral("a"), &p);
    p.InsertChild(0, new CMElement(QStringLiteral("first")));
    // An index past the end appends, where MoveChild would refuse it.
    p.InsertChild(99, new CMElement(QStringLiteral("last")));
    EXPECT_EQ(Names(p), QStringLiteral("first,a,last"));
    // Re-inserting a child of the same parent moves it.
    p.InsertChild(0, p.GetChild(2));
    EXPECT_EQ(Names(p), QStringLiteral("last,first,a"));
}

TEST(ElementTest, SortByNameIsCaseInsensitiveAndStable)
{
    CMElement p;
    const char* names[] = {"roof", "Floor", "b", "Roof", "a10", "A2", "roof"};
    // The type id records the position before sorting, so elements of equal name can be told apart
    // afterwards.
    for (int i = 0; i < 7; ++i)
        new CMElement(QString::fromLatin1(names[i]), &p, i);
    p.SortByName();
    // Names that differ only in case are ordered by an exact comparison, upper case first: "Roof",
    // made fourth, comes before the "roof" made first. Digits compare as characters, so a10 comes
    // before A2.
    EXPECT_EQ(Names(p), QStringLiteral("a10,A2,b,Floor,Roof,roof,roof"));
    // Equal names keep their former order.
    EXPECT_EQ(p.GetChild(5)->GetID(), 0);
    EXPECT_EQ(p.GetChild(6)->GetID(), 6);
}

TEST_F(ElementTreeTest, DuplicateIsADeepIndependentCopy)
{
    // These values show that the copy carries the subclass's own field and the data list, not only
    // names and structure.
    static_cast<CTestSubElement*>(c)->m_extra = 77;
    a1->GetZoStdDataList().SetDouble(7, 2.5);
    a1->GetZoStdDataList().SetString(39, QStringLiteral("header"));

    // Into its own subtree: the copy is made first, so this cannot loop.
    CMElement* copy = root.Duplicate(a11);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), a11);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Root"));
    EXPECT_EQ(Names(*copy), QStringLiteral("Roof,Floor,Panel"));
    // The type is needed here: the copy has two elements named Panel, and the other has type 36.
    const CMElement* copyA1 = copy->FindOne(QStringLiteral("Panel"), 4);
    ASSERT_NE(copyA1, nullptr);
    EXPECT_NE(copyA1, a1);
    EXPECT_EQ(copyA1->GetZoStdDataList(), a1->GetZoStdDataList());
    EXPECT_EQ(copyA1->GetChild(0)->GetName(), QStringLiteral("Deep"));
    const auto* copyC = DynamicDowncast<CTestSubElement>(copy->FindOneChild(RUNTIME_CLASS(CTestSubElement)));
    ASSERT_NE(copyC, nullptr);
    EXPECT_EQ(copyC->m_extra, 77);

    // Changing the copy leaves the original alone.
    copy->FindOne(QStringLiteral("Floor"))->SetName(QStringLiteral("Changed"));
    EXPECT_EQ(b->GetName(), QStringLiteral("Floor"));

    // Without a parent the copy belongs to the caller, who must delete it.
    std::unique_ptr<CMElement> loose(b->Duplicate(nullptr));
    EXPECT_EQ(loose->GetParent(), nullptr);
    EXPECT_EQ(Names(*loose), QStringLiteral("Roof"));
}

TEST_F(ElementTreeTest, RenamesAndUniqueNames)
{
    // The whole subtree is renamed, so both a and b1 count.
    EXPECT_EQ(root.ReplaceName(QStringLiteral("Roof"), QStringLiteral("Top")), 2);
    EXPECT_EQ(a->GetName(), QStringLiteral("Top"));
    EXPECT_EQ(b1->GetName(), QStringLiteral("Top"));
    // The element itself is renamed too, though a search by name would not return it.
    EXPECT_EQ(root.ReplaceName(QStringLiteral("Root"), QStringLiteral("R")), 1);

    // A free name comes back unchanged; a taken one gets the first free number from 2 on. The call
    // only proposes a name: "Floor (2)" is offered until a child really has it.
    EXPECT_EQ(root.MakeUniqueChildName(QStringLiteral("Wall")), QStringLiteral("Wall"));
    EXPECT_EQ(root.MakeUniqueChildName(QStringLiteral("Floor")), QStringLiteral("Floor (2)"));
    new CMElement(QStringLiteral("Floor (2)"), &root);
    EXPECT_EQ(root.MakeUniqueChildName(QStringLiteral("Floor")), QStringLiteral("Floor (3)"));
    // Only direct children count.
    EXPECT_EQ(root.MakeUniqueChildName(QStringLiteral("Deep")), QStringLiteral("Deep"));
}

} // namespace
