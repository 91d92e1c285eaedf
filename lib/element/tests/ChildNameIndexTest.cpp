// The index of children by name answers what a scan of the children in order answers, after
// every way the children can change: appended one after another, inserted in front, renamed
// (directly, through a rename of the subtree, by reading the child again), moved, sorted, taken
// by another parent, deleted, all removed.
#include "element/CChildNameIndex.h"
#include "element/CMElement.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// What a scan finds: the first child of the name with the type id, if one is asked for.
CMElement* Scan(const CMElement& parent, const QString& name, int typeId)
{
    for (CMElement* child : parent.GetChildren())
        if (child->GetName() == name && (typeId < 0 || child->GetID() == typeId))
            return child;
    return nullptr;
}

bool TypeSeven(const CMElement* e)
{
    return e->GetID() == 7;
}

} // namespace

TEST(ChildNameIndexTest, AnswersAsAScanAfterEveryChange)
{
    CMElement parent(QStringLiteral("parent"));
    CMElement other(QStringLiteral("other"));
    CChildNameIndex all;
    CChildNameIndex sevens(&TypeSeven);
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("gone")};
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const QString& name : names) {
            EXPECT_EQ(all.Find(parent, name), Scan(parent, name, -1)) << name.toStdString();
            EXPECT_EQ(sevens.Find(parent, name), Scan(parent, name, 7)) << name.toStdString();
        }
    };
    // Appended as the containers append, the index told of each.
    auto append = [&](const QString& name, int typeId) {
        const quint64 before = parent.GetChildrenGeneration();
        CMElement* child = parent.AddChild(new CMElement(name, nullptr, typeId));
        all.Appended(parent, child, before);
        sevens.Appended(parent, child, before);
        return child;
    };
    CMElement* a = append(QStringLiteral("a"), 7);
    check("first");
    CMElement* b = append(QStringLiteral("b"), 1);
    append(QStringLiteral("c"), 7);
    append(QStringLiteral("b"), 7); // a second "b": the first stays the answer, of its type
    check("appended");

    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"made with the parent", [&] { new CMElement(QStringLiteral("d"), &parent, 7); }},
        {"inserted in front", [&] { parent.InsertChild(0, new CMElement(QStringLiteral("c"), nullptr, 1)); }},
        {"renamed", [&] { b->SetName(QStringLiteral("x")); }},
        {"renamed to a name before it", [&] { a->SetName(QStringLiteral("c")); }},
        {"renamed in the subtree", [&] { parent.ReplaceName(QStringLiteral("c"), QStringLiteral("y")); }},
        {"moved", [&] { parent.MoveChild(parent.GetChildCount() - 1, 0); }},
        {"sorted", [&] { parent.SortByName(); }},
        {"appended again by a container",
         [&] {
             const quint64 before = parent.GetChildrenGeneration();
             parent.AddChild(a); // already a child: moved to the end
             all.Appended(parent, a, before);
             sevens.Appended(parent, a, before);
         }},
        {"taken by another parent", [&] { other.AddChild(parent.GetChild(0)); }},
        {"renamed while another parent holds it", [&] { other.GetChild(0)->SetName(QStringLiteral("gone")); }},
        {"deleted and kept",
         [&] {
             std::unique_ptr<CMElement> kept(parent.GetChild(1));
             ASSERT_TRUE(parent.DeleteChild(1, false));
             kept->SetName(QStringLiteral("e")); // no longer a child: not found
         }},
        {"deleted", [&] { parent.DeleteChild(0); }},
        {"deleted by its own destructor", [&] { delete parent.GetChild(0); }},
        {"added after the deletes", [&] { append(QStringLiteral("e"), 7); }},
        {"all removed", [&] { parent.RemoveAll(); }},
        {"appended to none", [&] { append(QStringLiteral("a"), 7); }},
    };
    for (const auto& s : steps) {
        s.change();
        check(s.step);
    }
}
