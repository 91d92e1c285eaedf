/*
 * Exercises the locks that guard trim sets and trim parts, from handing out lock numbers to
 * storing them and refusing damaged lists. The fixture builds a project with a trim database and
 * attaches both protections to it; the tests then lock and unlock through these and read the lock
 * numbers back from the sets and parts. A lock lives in two places: the protection records its
 * number and password, and each guarded set or part carries the number, with 0 meaning free. Lock
 * numbers and list indexes are different things, so a number goes through IndexOfLock before
 * Unlock. The later tests work on archive bytes directly, covering password records, passwords
 * stored as typed and malformed lists.
 */
#include "ModelCoreTestSupport.h"

#include "model/CLockPassword.h"
#include "model/CModelProtection.h"

#include "archive/CArchive.h"
#include "element/CZoSubsystemTable.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "trim/CZoTrimPartsList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the selection that LockPanels takes. Names need not exist in the project, which one test
// uses on purpose.
CZoSubsystemTable ProtectionTable(const QStringList& names)
{
    CZoSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    return t;
}

// Turns a table into a string list, so a comparison checks order as well as content and a failure
// prints the names.
QStringList ProtectionNames(const CZoSubsystemTable& t)
{
    QStringList out;
    for (const QString& n : t.Names())
        out << n;
    return out;
}

// Renders each part as number and name, such as 20:Floor, so that one list comparison covers both
// fields and the order.
QStringList PartNames(const CZoTrimPartsList& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << QStringLiteral("%1:%2").arg(list.GetTrimPart(i)->GetPartNo()).arg(list.GetTrimPart(i)->GetPartName());
    return out;
}

/// A model project with shells A, B, E, trim sets A, B, E and parts 10, 20, 30.
class ModelProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lock logic is under test here, not the cost of the hash.
        m_iterations = CLockPassword::GetNewRecordIterations();
        // The iteration count is a static setting shared by the whole process, which is why the
        // old value is saved first and put back in TearDown.
        CLockPassword::SetNewRecordIterations(16);
        project.reset(MakeTestProject(QStringLiteral("Locked")));
        // The test project already has shells A and B; E is added so that there is a third panel
        // to leave free.
        project->GetSubsystemSet()->AddShell(new CModelShell(QStringLiteral("E")));
        db = new CZoTrimDatabase(QStringLiteral("Trim Database"), project->GetASEAData());
        // This order is the one SetLocks reports, so {1, 2, 0} reads as A under lock 1, B under
        // lock 2 and E free.
        for (const char* name : {"A", "B", "E"})
            db->AddTrimSet(new CZoTrimMapSet(QString::fromLatin1(name)));
        db->GetTrimPartsList().AddPart(10, QStringLiteral("Dash"));
        db->GetTrimPartsList().AddPart(20, QStringLiteral("Floor"));
        db->GetTrimPartsList().AddPart(30, QStringLiteral("Roof"));
        panels = project->GetPanelProtection();
        parts = project->GetTrimPartsProtection();
        // Attach finds the trim database through the project and returns it, so the database has
        // to exist by now. If either assertion fails, the test body does not run.
        ASSERT_EQ(panels->Attach(project.get()), db);
        ASSERT_EQ(parts->Attach(project.get()), db);
    }
    // Googletest runs this even after a fatal failure in SetUp, so the old iteration count is
    // restored then too.
    void TearDown() override { CLockPassword::SetNewRecordIterations(m_iterations); }
    // Returns the lock number of each trim set in database order, with 0 for a free set.
    QList<int> SetLocks() const
    {
        QList<int> out;
        for (int i = 0; i < db->GetTrimSetCount(); ++i)
            out << db->GetTrimSet(i)->GetLockNum();
        return out;
    }

    // Declared ahead of project because members are destroyed in reverse order, so the context
    // outlives the project that was made under it.
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project;
    // This pointer and the two below refer to objects reached through project. They are not owned
    // here and must not be used once project is reset.
    CZoTrimDatabase* db = nullptr;
    CPanelProtection* panels = nullptr;
    CTrimPartsProtection* parts = nullptr;
    int m_iterations = 0;
};

// A new lock takes the largest recorded number plus one, so gaps are not filled but a removed top
// number comes round again.
TEST_F(ModelProtectionTest, LockNumbersFollowTheLargestInUse)
{
    EXPECT_FALSE(panels->IsLocked());
    EXPECT_EQ(panels->GetMaxLockNumber(), 0);
    const CZoSubsystemTable none;
    // An empty table selects no set, yet the lock is still recorded and the panels count as
    // locked. A null table means the opposite: lock each free set.
    EXPECT_EQ(panels->LockPanels(QStringLiteral("a"), &none), 1); // first lock; locks nothing
    EXPECT_TRUE(panels->IsLocked());
    EXPECT_EQ(SetLocks(), QList<int>({0, 0, 0}));
    // Leaves 2 unused. The next lock gets 4, one more than the largest, and the records 1, 3, 4
    // put it at index 2.
    panels->SetLock(3, QStringLiteral("c"));
    EXPECT_EQ(panels->LockPanels(QStringLiteral("d"), &none), 4);
    EXPECT_EQ(panels->IndexOfLock(4), 2);
    // Unlock takes a position in the list, not a lock number. Passing 4 itself would be beyond the
    // three entries.
    panels->Unlock(panels->IndexOfLock(4));
    EXPECT_EQ(panels->IndexOfLock(4), -1);
    EXPECT_EQ(panels->LockPanels(QStringLiteral("d"), &none), 4); // reused
    EXPECT_EQ(panels->IndexOfLock(99), -1);
    // SetLock on a recorded number replaces the password in place.
    EXPECT_EQ(panels->SetLock(3, QStringLiteral("new")), 1);
    EXPECT_TRUE(panels->CheckPassword(3, QStringLiteral("new")));
    EXPECT_FALSE(panels->CheckPassword(3, QStringLiteral("c")));
    // The records are still 1, 3 and 4. Replacing the password added none, and the 1 returned by
    // SetLock is the index of number 3.
    EXPECT_EQ(panels->GetLockCount(), 3);
}

// Locks overlapping selections one after another and follows the owner of each set. A set already
// locked keeps its first lock, so removing a lock frees only the sets that carry its number.
TEST_F(ModelProtectionTest, PanelLocksSkipSetsAlreadyLockedAndUnlockOnlyTheirOwn)
{
    // X matches no trim set and is passed over, so lock 1 covers A alone.
    const CZoSubsystemTable a = ProtectionTable({QStringLiteral("A"), QStringLiteral("X")});
    ASSERT_EQ(panels->LockPanels(QStringLiteral("one"), &a), 1);
    EXPECT_EQ(SetLocks(), QList<int>({1, 0, 0}));
    const CZoSubsystemTable ab = ProtectionTable({QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_EQ(panels->LockPanels(QStringLiteral("two"), &ab), 2);
    EXPECT_EQ(SetLocks(), QList<int>({1, 2, 0})) << "A stays with lock 1";

    CZoSubsystemTable out;
    struct Case {
        int number;
        QStringList locked;
    };
    // Number 0 asks for the sets under any lock, and 7, which was never handed out, gives an empty
    // table. The table is reused between cases, so each call must clear it: after A and B for
    // number 0, number 1 leaves just A.
    for (const Case& c : {Case{0, {"A", "B"}}, Case{1, {"A"}}, Case{2, {"B"}}, Case{7, {}}}) {
        EXPECT_EQ(panels->GetLockedPanels(out, c.number), c.locked.size()) << c.number;
        EXPECT_EQ(ProtectionNames(out), c.locked) << c.number;
    }
    EXPECT_EQ(panels->GetUnlockedPanels(out), 1);
    EXPECT_EQ(ProtectionNames(out), QStringList({QStringLiteral("E")}));

    // Without a table every free set is taken.
    ASSERT_EQ(panels->LockPanels(QStringLiteral("all"), nullptr), 3);
    EXPECT_EQ(SetLocks(), QList<int>({1, 2, 3}));
    EXPECT_EQ(panels->GetUnlockedPanels(out), 0);

    // Frees B, which carried lock 2. A and E keep locks 1 and 3 with their passwords, although the
    // entry for 3 has moved up in the list.
    panels->Unlock(panels->IndexOfLock(2));
    EXPECT_EQ(SetLocks(), QList<int>({1, 0, 3}));
    EXPECT_FALSE(panels->HasLock(2));
    EXPECT_TRUE(panels->CheckPassword(1, QStringLiteral("one")));
    EXPECT_TRUE(panels->CheckPassword(3, QStringLiteral("all")));
    // Indexes just outside the list, one below and one past the end, are ignored, so both
    // remaining locks survive.
    panels->Unlock(-1);
    panels->Unlock(panels->GetLockCount());
    EXPECT_EQ(panels->GetLockCount(), 2);
}

// Part numbers are passed as text. Part 99 does not exist and is passed over, and part 20 stays
// with lock 1 when the second call names it again, so lock 2 gets only part 30.
TEST_F(ModelProtectionTest, PartLocksListLockedAndUnlockedParts)
{
    ASSERT_EQ(parts->LockParts(QStringLiteral("p"), {QStringLiteral("20"), QStringLiteral("99")}), 1);
    ASSERT_EQ(parts->LockParts(QStringLiteral("q"), {QStringLiteral("20"), QStringLiteral("30")}), 2);
    CZoTrimPartsList out;
    out.AddPart(5, QStringLiteral("stale")); // the list is emptied first
    EXPECT_EQ(parts->GetLockedParts(out, 0), 2);
    EXPECT_EQ(PartNames(out), QStringList({QStringLiteral("20:Floor"), QStringLiteral("30:Roof")}));
    EXPECT_EQ(parts->GetLockedParts(out, 1), 1);
    EXPECT_EQ(PartNames(out), QStringList({QStringLiteral("20:Floor")}));
    EXPECT_EQ(parts->GetUnlockedParts(out), 1);
    EXPECT_EQ(PartNames(out), QStringList({QStringLiteral("10:Dash")}));

    // Index 1 in the parts list is part 20, now free, and index 2 is part 30, still under lock 2.
    parts->Unlock(parts->IndexOfLock(1));
    EXPECT_EQ(db->GetTrimPartsList().GetTrimPart(1)->GetLockNum(), 0);
    EXPECT_EQ(db->GetTrimPartsList().GetTrimPart(2)->GetLockNum(), 2);
    EXPECT_EQ(parts->GetLockCount(), 1);
    EXPECT_TRUE(parts->CheckPassword(2, QStringLiteral("q")));
    // A panel lock and a part lock are independent.
    EXPECT_FALSE(panels->IsLocked());
    EXPECT_TRUE(project->IsProtected());
}

// Uses a second project without a trim database. Attach then returns null, and locking returns 0,
// which stands for no lock made, and records nothing.
TEST_F(ModelProtectionTest, WithoutTrimDatabaseLockOperationsDoNothing)
{
    CHSEAProject bare(QStringLiteral("Bare"));
    CPanelProtection* p = bare.GetPanelProtection();
    CTrimPartsProtection* t = bare.GetTrimPartsProtection();
    EXPECT_EQ(p->Attach(&bare), nullptr);
    EXPECT_EQ(p->LockPanels(QStringLiteral("x"), nullptr), 0);
    EXPECT_EQ(t->LockParts(QStringLiteral("x"), {QStringLiteral("1")}), 0);
    EXPECT_EQ(p->GetLockCount(), 0);
    // A lock recorded by hand is kept but guards nothing here, and an unlock removes nothing.
    p->SetLock(1, QStringLiteral("x"));
    EXPECT_FALSE(p->IsLocked());
    p->Unlock(0);
    EXPECT_EQ(p->GetLockCount(), 1);
    CZoSubsystemTable out;
    EXPECT_EQ(p->GetLockedPanels(out, 0), 0);
    EXPECT_EQ(p->GetUnlockedPanels(out), 0);
}

// Stores locks 4 and 2 and loads them into a new object. They must come back in the order they
// were set, not sorted by number.
TEST_F(ModelProtectionTest, StoredLocksKeepOrderAndNeverHoldThePassword)
{
    panels->SetLock(4, QStringLiteral("first secret"));
    panels->SetLock(2, QStringLiteral("second secret"));
    QByteArray bytes;
    {
        // The inner block ends the storing archive before the bytes are searched and loaded.
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(panels);
    }
    EXPECT_FALSE(bytes.contains("first secret"));
    EXPECT_FALSE(bytes.contains("second secret"));
    const QString utf16 = QStringLiteral("first secret");
    // Qt holds strings as 16-bit units, so the password is also searched for in that form. The
    // length is doubled because the byte array counts bytes, not characters.
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)));

    CArchive ar(CArchive::load, &bytes);
    std::unique_ptr<CPanelProtection> loaded(ar.ReadObjectAs<CPanelProtection>(CClassAllowList{RUNTIME_CLASS(CPanelProtection)}));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetLockCount(), 2);
    EXPECT_EQ(loaded->GetLockNumber(0), 4);
    EXPECT_EQ(loaded->GetLockNumber(1), 2);
    EXPECT_TRUE(loaded->CheckPassword(4, QStringLiteral("first secret")));
    EXPECT_TRUE(loaded->CheckPassword(2, QStringLiteral("second secret")));
    EXPECT_EQ(loaded->GetPasswordRecord(0), panels->GetPasswordRecord(0)) << "a load does not hash again";
    // Wrong passwords are refused: other text, other case, a prefix, another lock's password.
    for (const char* wrong : {"", "First secret", "first secre", "first secret ", "second secret"})
        EXPECT_FALSE(loaded->CheckPassword(4, QString::fromLatin1(wrong))) << wrong;
    EXPECT_FALSE(loaded->CheckPassword(3, QStringLiteral("first secret"))) << "no such lock";
}

TEST_F(ModelProtectionTest, LegacyPlainPasswordsAreKeptAsReadUntilConvertedAndNeverStored)
{
    // The form older versions wrote: the password as typed.
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        // Hand-written list: the schema, the count 2, then a number and a text for each of locks 1
        // and 5.
        ar.WriteSchema(CModelProtection::kSchema);
        ar << int32_t(2) << int32_t(1) << QStringLiteral("plain one") << int32_t(5) << QStringLiteral("");
    }
    // Reading hashes nothing: a file refused later must not cost the hashing.
    const long long derivations = CLockPassword::GetDerivationCount();
    CArchive ar(CArchive::load, &bytes);
    CTrimPartsProtection loaded;
    // Serialize is called directly because these bytes start with the schema and have no object
    // header for ReadObjectAs to read.
    loaded.Serialize(ar);
    EXPECT_EQ(CLockPassword::GetDerivationCount(), derivations);
    ASSERT_EQ(loaded.GetLockCount(), 2);
    EXPECT_EQ(loaded.CountLegacyPasswords(), 2);
    // Before the conversion the typed passwords open their locks all the same.
    EXPECT_TRUE(loaded.CheckPassword(1, QStringLiteral("plain one")));
    EXPECT_FALSE(loaded.CheckPassword(1, QStringLiteral("plain two")));

    // Returns how many entries were converted, hence 2 the first time and 0 the second.
    EXPECT_EQ(loaded.ConvertLegacyPasswords(), 2);
    EXPECT_EQ(loaded.ConvertLegacyPasswords(), 0) << "records are kept as they are";
    EXPECT_EQ(loaded.CountLegacyPasswords(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(CLockPassword::IsRecord(loaded.GetPasswordRecord(i))) << i;
    EXPECT_TRUE(loaded.CheckPassword(1, QStringLiteral("plain one")));
    EXPECT_FALSE(loaded.CheckPassword(1, QStringLiteral("plain two")));
    EXPECT_TRUE(loaded.CheckPassword(5, QString()));

    // Stored without conversion, an old entry still reaches the file only as a record.
    CArchive again(CArchive::load, &bytes);
    CTrimPartsProtection unconverted;
    unconverted.Serialize(again);
    QByteArray stored;
    CArchive out(CArchive::store, &stored);
    unconverted.Serialize(out);
    EXPECT_FALSE(stored.contains("plain one"));
    EXPECT_TRUE(unconverted.CheckPassword(1, QStringLiteral("plain one")));
}

// Feeds malformed lists to a protection that already holds a lock. Each load must throw and leave
// that lock in place, so the reader may not touch its list until the whole input has been
// accepted.
TEST_F(ModelProtectionTest, DamagedLockListsAreRefusedAndKeepTheOldLocks)
{
    panels->SetLock(1, QStringLiteral("kept"));
    // Holds lock 2 rather than 1, so anything taken over from a cut copy would show as a changed
    // number or count.
    QByteArray good;
    {
        CArchive ar(CArchive::store, &good);
        CPanelProtection other;
        other.SetLock(2, QStringLiteral("x"));
        other.Serialize(ar);
    }
    QByteArray negative;
    {
        CArchive ar(CArchive::store, &negative);
        ar.WriteSchema(CModelProtection::kSchema);
        ar << int32_t(-1);
    }
    // Announces 0x7FFFFFFF entries but supplies one number, so the reader must not reserve space
    // on the strength of the count.
    QByteArray huge;
    {
        CArchive ar(CArchive::store, &huge);
        ar.WriteSchema(CModelProtection::kSchema);
        ar << int32_t(0x7FFFFFFF) << int32_t(1);
    }
    // Entries no program writes: a number that is not positive or repeats, a record that is
    // damaged (hashing it as a typed password would make a lock nobody can open), a list longer
    // than a model can hold.
    auto list = [](std::initializer_list<std::pair<int32_t, QString>> entries, int32_t count = -1) {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteSchema(CModelProtection::kSchema);
        // By default the count written matches the entries. A count passed in overrides it, which
        // makes a header that disagrees with its content.
        ar << (count >= 0 ? count : int32_t(entries.size()));
        for (const auto& [number, text] : entries)
            ar << number << text;
        return bytes;
    };
    const QString record = CLockPassword::MakeRecord(QStringLiteral("x"));
    // The record cut by four characters tests a damaged hash, and the last entry announces one
    // lock more than kMaxLocks. The zero bytes appended to it keep the input from ending right
    // after the count.
    std::vector<QByteArray> damaged = {
        negative,
        huge,
        list({{0, QStringLiteral("a")}}),
        list({{-3, QStringLiteral("a")}}),
        list({{2, QStringLiteral("a")}, {2, QStringLiteral("b")}}),
        list({{2, record.chopped(4)}}),
        list({{2, QStringLiteral("$pbkdf2-sha256$garbage")}}),
        list({}, CModelProtection::kMaxLocks + 1) + QByteArray(20000, '\0'),
    };
    // Adds each proper prefix of the good list, from one byte up to one byte short. The stored
    // form has no optional tail, so none of them may load.
    for (int cut = 1; cut < good.size(); ++cut)
        damaged.push_back(good.left(cut));
    // The same panels object goes through the whole loop, so a lock lost in one round would also
    // show in the rounds after it.
    for (size_t i = 0; i < damaged.size(); ++i) {
        CArchive ar(CArchive::load, &damaged[i]);
        EXPECT_THROW(panels->Serialize(ar), CArchiveException) << i;
        ASSERT_EQ(panels->GetLockCount(), 1) << i;
        EXPECT_EQ(panels->GetLockNumber(0), 1) << i;
    }
}

} // namespace
