/*
 * Exercises the link element through its setters, its assignment operator and the archive. The
 * link settings are compared as a whole through HasSameLink, while the element name gets its own
 * check, because assignment leaves it alone and the archive restores it. The archive tests write
 * an object record to a byte buffer and load it, or a cut-off piece of it, with an allow list that
 * names just this class.
 */
#include "core/CRevoProject.h"

#include "archive/CArchive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CZoStringList List(std::initializer_list<const char*> items)
{
    CZoStringList l;
    for (const char* s : items)
        l.Add(QString::fromUtf8(s));
    return l;
}

// The store archive is still open while the load archive reads, so this works only if WriteObject
// has put all its bytes in the buffer by the time it returns. The caller owns the object that
// comes back.
std::unique_ptr<CRevoProject> Reread(const CRevoProject& link)
{
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&link);
    CArchive in(CArchive::load, &buffer);
    return std::unique_ptr<CRevoProject>(in.ReadObjectAs<CRevoProject>(CClassAllowList{RUNTIME_CLASS(CRevoProject)}));
}

} // namespace

TEST(CRevoProject, NewLinkHasTheDefaults)
{
    CMElement model(QStringLiteral("m"));
    auto* link = new CRevoProject(&model);
    EXPECT_EQ(link->GetParent(), &model);
    EXPECT_EQ(link->GetID(), 89);
    EXPECT_TRUE(link->GetName().isEmpty());
    EXPECT_EQ(link->GetModelProjectIndex(), 0);
    EXPECT_EQ(link->GetModelProjectName(), QStringLiteral("Base Model"));
    EXPECT_EQ(link->GetSeatCode(), 0);
    EXPECT_EQ(link->GetInputPowerFileCount(), 0);
    EXPECT_EQ(link->FindInputPower(QStringLiteral("x")), -1);
}

TEST(CRevoProject, ProjectFileNamesTheElementAfterItsTitle)
{
    // Only the last suffix of the last path component is dropped: the dot in the folder "v1.2"
    // does not count, and "sedan.a.revo" keeps its inner dot as "sedan.a".
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data/cars/sedan.revo", "sedan"},
        {"/data/cars/sedan", "sedan"},
        {"/data/v1.2/sedan.a.revo", "sedan.a"},
    };
    for (const Case& c : cases) {
        CRevoProject link;
        link.SetProjectFile(QString::fromUtf8(c.path));
        EXPECT_EQ(link.GetName(), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(link.GetProjectFile(), QString::fromUtf8(c.path));
    }
}

TEST(CRevoProject, DataNamesFollowTheFileCount)
{
    CRevoProject link;
    // Data names are held by file index. Cutting the list from three files to two keeps name 0,
    // and an index without a name reads as empty instead of failing.
    link.SetInputPowerFiles(List({"/p/a.txt", "/p/b.txt", "/p/c.txt"}));
    link.SetInputPowerDataName(0, QStringLiteral("A-data"));
    link.SetInputPowerDataName(2, QStringLiteral("C-data"));
    link.SetInputPowerFiles(List({"/p/a.txt", "/p/b.txt"}));
    EXPECT_EQ(link.GetInputPowerFileCount(), 2);
    EXPECT_EQ(link.GetInputPowerDataName(0), QStringLiteral("A-data"));
    EXPECT_EQ(link.GetInputPowerDataName(1), QString());
    EXPECT_EQ(link.GetInputPowerDataName(2), QString()); // gone with the third file
    EXPECT_EQ(link.GetInputPowerName(1), QStringLiteral("b"));
}

TEST(CRevoProject, FindInputPowerComparesTitlesExactly)
{
    CRevoProject link;
    // A title is the file name without folder and suffix. The search for "front" therefore passes
    // over "Front" at 0 and stops at 2, and "rear.dat" misses because the title is "rear".
    link.SetInputPowerFiles(List({"/p/Front.txt", "/q/rear.dat", "/r/front.txt"}));
    EXPECT_EQ(link.FindInputPower(QStringLiteral("Front")), 0);
    EXPECT_EQ(link.FindInputPower(QStringLiteral("front")), 2);
    EXPECT_EQ(link.FindInputPower(QStringLiteral("REAR")), -1);
    EXPECT_EQ(link.FindInputPower(QStringLiteral("rear.dat")), -1);
}

TEST(CRevoProject, SeatTexts)
{
    // Code -1 selects the free text given to SetSeat. The other codes ignore that text, although
    // each case passes it, and codes outside the fixed set read as "N/A".
    struct Case {
        int code;
        const char* text;
    } cases[] = {{0, "All Seats"}, {1, "Front Seat"}, {2, "Rear Seat"}, {3, "Driver's Seat"},
                 {4, "Passenger's Seat"}, {7, "N/A"}, {-2, "N/A"}, {-1, "Row 3 left"}};
    for (const Case& c : cases) {
        CRevoProject link;
        link.SetSeat(c.code, QStringLiteral("Row 3 left"));
        EXPECT_EQ(link.GetSeatText(), QString::fromUtf8(c.text)) << c.code;
    }
}

TEST(CRevoProject, AssignmentCopiesLinkFieldsOnly)
{
    CRevoProject a;
    a.SetProjectFile(QStringLiteral("/p/a.revo"));
    a.SetModelProjectIndex(3);
    a.SetModelProjectName(QStringLiteral("Trim B"));
    a.SetSeat(-1, QStringLiteral("mid"));
    a.SetMainTargetCavity(QStringLiteral("Cabin"));
    a.SetInputPowerFiles(List({"/p/x.txt"}));
    a.SetInputPowerDataName(0, QStringLiteral("x1"));
    CRevoProject b;
    // Setting a project file also renames an element, so this name shows that assignment copies
    // the file without taking that path.
    b.SetName(QStringLiteral("keep"));
    b = a;
    EXPECT_TRUE(b.HasSameLink(a));
    EXPECT_EQ(b.GetName(), QStringLiteral("keep"));
}

TEST(CRevoProject, ArchiveRoundTripKeepsEveryField)
{
    CRevoProject a;
    a.SetProjectFile(QStringLiteral("/p/ünï.revo"));
    a.SetModelProjectIndex(2);
    a.SetModelProjectName(QStringLiteral("Mod"));
    a.SetSeat(-1, QStringLiteral("Row 3"));
    a.SetMainTargetCavity(QStringLiteral("Cabin"));
    a.SetInputPowerFiles(List({"/p/x.txt", "/p/y.txt"}));
    a.SetInputPowerDataName(1, QStringLiteral("y-data"));
    auto b = Reread(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->HasSameLink(a));
    EXPECT_EQ(b->GetName(), a.GetName());
    EXPECT_EQ(b->GetID(), 89);
}

TEST(CRevoProject, TruncatedLinkFailsCleanly)
{
    CRevoProject a;
    a.SetProjectFile(QStringLiteral("/p/a.revo"));
    a.SetInputPowerFiles(List({"/p/x.txt", "/p/y.txt"}));
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&a);
    // Tries each proper prefix, the empty one included, and stops short of the full length, which
    // would load. The delete matters only if a read wrongly succeeds; then the object is freed and
    // the expectation fails.
    for (qsizetype n = 0; n < buffer.size(); ++n) {
        QByteArray part = buffer.left(n);
        CArchive in(CArchive::load, &part);
        EXPECT_THROW(delete in.ReadObject(CClassAllowList{RUNTIME_CLASS(CRevoProject)}), CArchiveException) << n;
    }
}
