// The weak element handle: null and told once its element is destroyed by any path, silent for
// every other element, and safe when a notice destroys guards of the same element.
#include "element/CMElement.h"
#include "element/CMElementGuard.h"
#include "element/CZoFunc.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

TEST(ElementGuardTest, NullAndToldOnceWhicheverWayTheElementGoes)
{
    // Each way an element dies: deleted itself, with its parent, with a grandparent, removed by
    // its parent, its parent emptied, a function owned outside the tree.
    struct Case {
        const char* name;
        void (*kill)(CMElement* root, CMElement* child, CMElement* grandchild);
        bool guardRoot; // else the grandchild is guarded
        bool rootGoes;
    } cases[] = {
        {"deleted", [](CMElement*, CMElement*, CMElement* g) { delete g; }, false, false},
        {"parent deleted", [](CMElement*, CMElement* c, CMElement*) { delete c; }, false, false},
        {"grandparent deleted", [](CMElement* r, CMElement*, CMElement*) { delete r; }, false, true},
        {"child removed", [](CMElement*, CMElement* c, CMElement* g) { c->DeleteChild(g); }, false, false},
        {"parent emptied", [](CMElement*, CMElement* c, CMElement*) { c->RemoveAll(); }, false, false},
        {"root deleted", [](CMElement* r, CMElement*, CMElement*) { delete r; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = new CMElement(QStringLiteral("root"));
        auto* child = new CMElement(QStringLiteral("child"), root);
        auto* grandchild = new CZoFunc(QStringLiteral("f"), 3, child);
        CMElement* watched = c.guardRoot ? root : grandchild;
        int told = 0;
        CMElementGuard guard(watched, [&] {
            ++told;
            EXPECT_EQ(guard.Get(), nullptr); // already null when told
        });
        CMElementGuard other(new CMElement(QStringLiteral("unrelated")));
        EXPECT_EQ(guard.Get(), watched);
        c.kill(root, child, grandchild);
        EXPECT_EQ(told, 1);
        EXPECT_FALSE(guard);
        EXPECT_TRUE(other);
        if (!c.rootGoes)
            delete root;
        delete other.Get();
        EXPECT_FALSE(other);
        EXPECT_EQ(told, 1);
    }
}

TEST(ElementGuardTest, DetachingKeepsTheElementAndResetMovesTheWatch)
{
    auto parent = std::make_unique<CMElement>(QStringLiteral("parent"));
    auto* first = new CMElement(QStringLiteral("first"), parent.get());
    int told = 0;
    CMElementGuard guard(first, [&] { ++told; });
    // Handed out of the tree (as an undo or a move does): still alive, still guarded.
    std::unique_ptr<CMElement> detached(first);
    parent->DeleteChild(first, false);
    EXPECT_EQ(guard.Get(), first);
    auto second = std::make_unique<CMElement>(QStringLiteral("second"));
    guard.Reset(second.get());
    detached.reset();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(guard.Get(), second.get());
    guard.Reset(nullptr);
    second.reset();
    EXPECT_EQ(told, 0);
}

TEST(ElementGuardTest, ANoticeMayDestroyOtherGuardsOfTheSameElement)
{
    // A window closing on the notice takes its other guards (maybe of the same element) along.
    auto* element = new CMElement(QStringLiteral("e"));
    auto second = std::make_unique<CMElementGuard>(element);
    int secondTold = 0;
    second->SetNotice([&] { ++secondTold; });
    int firstTold = 0;
    auto first = std::make_unique<CMElementGuard>(element, [&] {
        ++firstTold;
        second.reset();
    });
    std::unique_ptr<CMElementGuard> third;
    third = std::make_unique<CMElementGuard>(element, [&] {
        // A notice that destroys its own guard.
        third.reset();
    });
    delete element;
    EXPECT_EQ(firstTold + secondTold, 1);
    EXPECT_EQ(first->Get(), nullptr);
    EXPECT_EQ(third, nullptr);
}

TEST(ElementGuardTest, ElementsDyingOnOtherThreadsWhileGuardsComeAndGo)
{
    // Worker threads destroy their own temporary elements while the user-interface thread guards
    // and lets go of others.
    auto kept = std::make_unique<CMElement>(QStringLiteral("kept"));
    std::thread worker([] {
        for (int i = 0; i < 20000; ++i)
            delete new CZoFunc(QStringLiteral("tmp"), 2);
    });
    for (int i = 0; i < 20000; ++i) {
        CMElementGuard guard(kept.get());
        ASSERT_EQ(guard.Get(), kept.get());
    }
    worker.join();
}

} // namespace
