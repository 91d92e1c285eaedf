/*
 * Fills CProjectHistory objects in several ways and checks what ends up in them: bytes of an old
 * flat layout, an archive round trip, Assign, CopyFrom on a source interface, and a save on a
 * project. FakeRemote is a tree of plain data, and FakeSource wraps one node of it and answers by
 * member name, so CopyFrom can walk trees with cycles, null children or false counts. OldLayout
 * writes the bytes that Serialize then reads in the same order. Child histories made with a parent
 * argument are handed to that parent and are not deleted here.
 */
#include "ModelCoreTestSupport.h"

#include "model/CProjectHistory.h"

#include "archive/CArchive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A remote history as another application's automation object would give it.
struct FakeRemote {
    long id = 2;
    QString appName;
    QString appVersion;
    QString pathName;
    int64_t created = 0;
    int64_t modified = 0;
    QString modelName;
    QString note;
    // Shared pointers let a node list itself or appear several times, which the cycle tests use.
    // An entry may also be null.
    std::vector<std::shared_ptr<FakeRemote>> children;
    long claimedChildCount = -1; ///< what "ChildCount" says; -1: the real count
    int reads = 0;
};

// Holds shared ownership of its node, so the node lives as long as any wrapper around it. Member
// names it does not know give 0 or an empty string.
class FakeSource : public IProjectHistorySource {
public:
    explicit FakeSource(std::shared_ptr<FakeRemote> remote) : m_r(std::move(remote)) {}
    long GetLong(const QString& member) override
    {
        ++m_r->reads;
        if (member == QLatin1String("ID"))
            return m_r->id;
        // Zero counts as a real claim here, so a node can say it has no children whatever the
        // vector holds.
        if (member == QLatin1String("ChildCount"))
            return m_r->claimedChildCount >= 0 ? m_r->claimedChildCount : long(m_r->children.size());
        return 0;
    }
    QString GetString(const QString& member) override
    {
        if (member == QLatin1String("AppName"))
            return m_r->appName;
        if (member == QLatin1String("AppVersion"))
            return m_r->appVersion;
        if (member == QLatin1String("PathName"))
            return m_r->pathName;
        if (member == QLatin1String("RevoModelName"))
            return m_r->modelName;
        if (member == QLatin1String("Note"))
            return m_r->note;
        return {};
    }
    int64_t GetDateSeconds(const QString& member) override
    {
        return member == QLatin1String("CreationDate") ? m_r->created
               : member == QLatin1String("ModifiedDate") ? m_r->modified
                                                          : 0;
    }
    std::unique_ptr<IProjectHistorySource> GetChild(long i) override
    {
        // Indexes past the real children give null instead of failing. With one child and a
        // claimed count of 2000000000, index 0 gives a source and index 1 already gives null.
        if (i < 0 || size_t(i) >= m_r->children.size() || !m_r->children[size_t(i)])
            return nullptr;
        // Each call makes a new wrapper around the same node, so a node that is its own child
        // offers a fresh source at every level without end.
        return std::make_unique<FakeSource>(m_r->children[size_t(i)]);
    }

private:
    std::shared_ptr<FakeRemote> m_r;
};

// The fields stand in the order in which OldLayout writes them. Both dates are 32 bits wide here,
// while the tests set them on a history as 64-bit values.
struct OldRecord {
    const char* app;
    const char* version;
    const char* path;
    int32_t created;
    int32_t modified;
};

/// A history in the flat layout of schemas 0 and 1.
QByteArray OldLayout(uint16_t schema, const std::vector<OldRecord>& records)
{
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    // The schema number comes first, then the record count, then the records one after another. A
    // reader has to know the schema before it can interpret the count.
    ar.WriteSchema(schema);
    // The cast fixes the width of the count, which would otherwise follow size_t.
    ar << int32_t(records.size());
    for (const OldRecord& r : records)
        ar << QString::fromUtf8(r.app) << QString::fromUtf8(r.version) << QString::fromUtf8(r.path) << r.created
           << r.modified;
    return bytes;
}

// Casts a child to the history type so that its items can be read. The pointer is borrowed from
// the parent and must not be deleted.
CProjectHistory* ChildAt(const CMElement& e, int i)
{
    return DynamicDowncast<CProjectHistory>(e.GetChild(i));
}

// Both old schemas must give the same result: one direct child for each record, in record order,
// with its kind derived from the application name.
TEST(ProjectHistoryTest, OldLayoutBecomesChildrenWithKinds)
{
    const std::vector<OldRecord> records = {
        {"Corvel Revo Link", "1.0", "C:\\work\\a.cvp", 100, 200},
        {"Revo", "2.1.0 build(5)", "/w/b.revo", 300, 400},
        {"Quill2", "7", "q.qdb", 1, 2},
        {"Bex Quill", "", "", 0, 0},
        {"Other", "", "", 5, 6},
    };
    // The order in which names are matched matters. "Corvel Revo Link" also contains "Revo" but
    // must become kCorvel, and "Bex Quill" also contains "Quill" but must become kBex.
    const int kinds[] = {CProjectHistory::kCorvel, CProjectHistory::kRevo, CProjectHistory::kQuill,
                         CProjectHistory::kBex, CProjectHistory::kUnknown};
    for (uint16_t schema : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(schema);
        QByteArray bytes = OldLayout(schema, records);
        CArchive ar(CArchive::load, &bytes);
        CProjectHistory history(QStringLiteral("Revo"), CProjectHistory::kRevo);
        history.Serialize(ar);
        // The load must consume exactly its own bytes. Anything left over would shift whatever
        // follows the history in a larger archive.
        EXPECT_EQ(ar.Remaining(), 0u);
        // The old layout has no record for the history itself, so the name and kind given to the
        // constructor must survive the load.
        EXPECT_EQ(history.GetName(), QStringLiteral("Revo"));
        EXPECT_EQ(history.GetID(), CProjectHistory::kRevo);
        EXPECT_EQ(history.GetZoStdDataList().GetCount(), 0) << "the history keeps no items of its own";
        ASSERT_EQ(history.GetChildCount(), int(records.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            const CProjectHistory* c = ChildAt(history, int(i));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetName(), QString::fromUtf8(records[i].app));
            EXPECT_EQ(c->GetID(), kinds[i]) << records[i].app;
            EXPECT_EQ(c->GetAppVersion(), QString::fromUtf8(records[i].version));
            EXPECT_EQ(c->GetPathName(), QString::fromUtf8(records[i].path));
            EXPECT_EQ(c->GetCreationDate(), records[i].created);
            EXPECT_EQ(c->GetModifiedDate(), records[i].modified);
            // The old layout has no field for a copy index, so the child must report the "none"
            // value.
            EXPECT_EQ(c->GetCopyIndex(), -1);
        }
        // The path uses backslashes, so the file name has to be split off correctly on platforms
        // whose own separator is a slash too.
        EXPECT_EQ(ChildAt(history, 0)->GetFileName(), QStringLiteral("a.cvp"));
    }
}

// A load that fails must throw and leave the object as it was. That needs the input to be read
// completely before any of the old content is replaced.
TEST(ProjectHistoryTest, DamagedOldLayoutIsRefusedAndKeepsTheHistory)
{
    const QByteArray good = OldLayout(1, {{"Revo", "1", "/p", 1, 2}, {"Quill", "2", "/q", 3, 4}});
    QByteArray negative;
    {
        CArchive ar(CArchive::store, &negative);
        ar.WriteSchema(1);
        ar << int32_t(-2);
    }
    QByteArray huge;
    {
        CArchive ar(CArchive::store, &huge);
        ar.WriteSchema(1);
        // Claims 2147483647 records and supplies none, so the count cannot be taken at its word.
        ar << int32_t(0x7FFFFFFF);
    }
    QByteArray newer;
    {
        CArchive ar(CArchive::store, &newer);
        // A schema one above the current one is refused by its number alone, as no body follows
        // it.
        ar.WriteSchema(CProjectHistory::kSchema + 1);
    }
    std::vector<QByteArray> damaged = {negative, huge, newer};
    // Takes every proper prefix of a valid archive from one byte upwards. The longest one lacks
    // only the last byte of the second record's modified date and must still be refused.
    for (int cut = 1; cut < good.size(); ++cut)
        damaged.push_back(good.left(cut));
    CProjectHistory history(QStringLiteral("Revo"));
    history.SetNote(QStringLiteral("kept"));
    // The existing child makes a partial load visible: if the first record were attached before
    // the second one failed, the count would no longer be 1.
    new CProjectHistory(QStringLiteral("child"), CProjectHistory::kQuill, &history);
    for (size_t i = 0; i < damaged.size(); ++i) {
        CArchive ar(CArchive::load, &damaged[i]);
        // The same history goes through all the damaged inputs, so a change left behind by one of
        // them would also show in the later rounds.
        EXPECT_THROW(history.Serialize(ar), CArchiveException) << i;
        EXPECT_EQ(history.GetNote(), QStringLiteral("kept")) << i;
        EXPECT_EQ(history.GetChildCount(), 1) << i;
    }
}

TEST(ProjectHistoryTest, ArchiveRoundTripKeepsItemsAndChildren)
{
    CProjectHistory history(QStringLiteral("Revo"), CProjectHistory::kRevo);
    history.SetAppVersion(QStringLiteral("2.10.3 build(15)"));
    history.SetPathName(QStringLiteral("/cars/sample.revo"));
    history.SetCreationDate(int64_t(1700000000));
    history.SetModifiedDate(int64_t(1700000500));
    history.SetRevoModelName(QStringLiteral("Base Model"));
    history.SetNote(QStringLiteral("RV Model [x] -> Base Model"));
    history.SetCopyIndex(4);
    // Builds three levels, Revo over Corvel over Quill2, to show that children of children are
    // stored as well.
    auto* older = new CProjectHistory(QStringLiteral("Corvel"), CProjectHistory::kCorvel, &history);
    older->SetPathName(QStringLiteral("C:\\cv\\car.cvp"));
    new CProjectHistory(QStringLiteral("Quill2"), CProjectHistory::kQuill, older);

    QByteArray bytes;
    {
        // The scope ends the storing archive before the bytes are opened for loading.
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(&history);
    }
    CArchive ar(CArchive::load, &bytes);
    // One class in the allow list is enough, because the nested histories are of the same class as
    // the root. The unique_ptr takes over the loaded object.
    std::unique_ptr<CProjectHistory> loaded(ar.ReadObjectAs<CProjectHistory>(CClassAllowList{RUNTIME_CLASS(CProjectHistory)}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), QStringLiteral("Revo"));
    // Comparing the whole lists covers the items that are not checked one by one below.
    EXPECT_EQ(loaded->GetZoStdDataList(), history.GetZoStdDataList());
    EXPECT_EQ(loaded->GetCopyIndex(), 4);
    EXPECT_EQ(loaded->GetNote(), history.GetNote());
    ASSERT_EQ(loaded->GetChildCount(), 1);
    const CProjectHistory* c = ChildAt(*loaded, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetID(), CProjectHistory::kCorvel);
    EXPECT_EQ(c->GetFileName(), QStringLiteral("car.cvp"));
    ASSERT_EQ(c->GetChildCount(), 1);
    EXPECT_EQ(ChildAt(*c, 0)->GetName(), QStringLiteral("Quill2"));
}

TEST(ProjectHistoryTest, ItemsReadTheirDefaultsAndAssignCopiesItemsOnly)
{
    CProjectHistory empty;
    // An unset copy index reads as -1, not 0, so that 0 remains usable as an index.
    EXPECT_EQ(empty.GetCopyIndex(), -1);
    EXPECT_FALSE(empty.HasCopyIndex());
    EXPECT_EQ(empty.GetCreationDate(), 0);
    EXPECT_EQ(empty.GetModifiedDate(), 0);
    EXPECT_EQ(empty.GetAppVersion(), QString());
    EXPECT_EQ(empty.GetNote(), QString());
    EXPECT_EQ(empty.GetFileName(), QString());

    struct Case {
        const char* path;
        const char* file;
    };
    // The file name is what follows the last slash or backslash. Without a separator it is the
    // whole path, and after a trailing separator it is empty.
    for (const Case& c : {Case{"/a/b/model.revo", "model.revo"}, Case{"C:\\x\\y.cvp", "y.cvp"}, Case{"plain.txt", "plain.txt"},
                          Case{"/dir/", ""}}) {
        CProjectHistory h;
        h.SetPathName(QString::fromLatin1(c.path));
        EXPECT_EQ(h.GetFileName(), QString::fromLatin1(c.file)) << c.path;
    }

    CProjectHistory source(QStringLiteral("Corvel"), CProjectHistory::kCorvel);
    source.SetPathName(QStringLiteral("/s"));
    source.SetCopyIndex(2);
    new CProjectHistory(QStringLiteral("child"), CProjectHistory::kQuill, &source);
    CProjectHistory target(QStringLiteral("Revo"));
    // The source has no note, so this one can only vanish if Assign clears the target's items
    // before it copies.
    target.SetNote(QStringLiteral("old note"));
    target.Assign(source);
    EXPECT_EQ(target.GetName(), QStringLiteral("Corvel"));
    EXPECT_EQ(target.GetID(), CProjectHistory::kCorvel);
    EXPECT_EQ(target.GetPathName(), QStringLiteral("/s"));
    EXPECT_EQ(target.GetCopyIndex(), 2);
    EXPECT_EQ(target.GetNote(), QString()) << "old items go first";
    EXPECT_EQ(target.GetChildCount(), 0) << "children are not copied";
}

TEST(ProjectHistoryTest, CopyFromARemoteHistory)
{
    auto root = std::make_shared<FakeRemote>();
    root->id = 3;
    root->appName = QStringLiteral("Corvel");
    root->appVersion = QStringLiteral("5.0");
    root->pathName = QStringLiteral("/cv/car.cvp");
    root->created = 1600000000;
    root->modified = 1600003600;
    root->note = QString(); // an empty note stays absent
    root->modelName = QStringLiteral("Car");
    auto quill = std::make_shared<FakeRemote>();
    quill->id = 1;
    quill->appName = QStringLiteral("Quill2");
    quill->note = QStringLiteral("measured");
    // The child count says 2, but GetChild(1) returns null. The copy must pass over it and keep
    // the first child.
    root->children = {quill, nullptr};

    FakeSource source(root);
    std::unique_ptr<CProjectHistory> h = CProjectHistory::CopyFrom(&source);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetID(), 3);
    EXPECT_EQ(h->GetName(), QStringLiteral("Corvel"));
    EXPECT_EQ(h->GetAppVersion(), QStringLiteral("5.0"));
    EXPECT_EQ(h->GetPathName(), QStringLiteral("/cv/car.cvp"));
    EXPECT_EQ(h->GetCreationDate(), 1600000000);
    EXPECT_EQ(h->GetModifiedDate(), 1600003600);
    EXPECT_EQ(h->GetRevoModelName(), QStringLiteral("Car"));
    // A negative index means the item is not in the list. GetNote could not show this, since it
    // returns an empty string for a missing note too.
    EXPECT_LT(h->GetZoStdDataList().Find(CProjectHistory::kItemNote), 0);
    ASSERT_EQ(h->GetChildCount(), 1) << "a null child is skipped";
    const CProjectHistory* c = ChildAt(*h, 0);
    EXPECT_EQ(c->GetID(), 1);
    EXPECT_EQ(c->GetNote(), QStringLiteral("measured"));
    EXPECT_LT(c->GetZoStdDataList().Find(CProjectHistory::kItemModelName), 0);

    // Nothing is read from a null object.
    std::unique_ptr<CProjectHistory> none = CProjectHistory::CopyFrom(nullptr);
    // The result is dereferenced directly, so a null source has to yield an empty history and not
    // a null pointer.
    EXPECT_EQ(none->GetChildCount(), 0);
    EXPECT_EQ(none->GetZoStdDataList().GetCount(), 0);
}

// CopyFrom has to bound depth, child count and total size by itself, because the source can go on
// delivering children forever.
TEST(ProjectHistoryTest, CopyFromCutsCyclicAndHugeRemoteTrees)
{
    // A remote history that is its own child.
    auto loop = std::make_shared<FakeRemote>();
    loop->appName = QStringLiteral("Loop");
    loop->children = {loop};
    FakeSource source(loop);
    std::unique_ptr<CProjectHistory> h = CProjectHistory::CopyFrom(&source);
    // Starts at 1 for the root and adds one for each step down, so it counts levels and can be
    // compared with the depth limit directly.
    int depth = 1;
    for (const CMElement* e = h.get(); e->GetChildCount() > 0; e = e->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, CProjectHistory::kMaxCopyDepth);
    loop->children.clear(); // break the cycle of shared pointers

    // One that claims a vast number of children.
    auto wide = std::make_shared<FakeRemote>();
    auto leaf = std::make_shared<FakeRemote>();
    wide->children = {leaf};
    // Only index 0 yields a child. A loop that believed the claim would call GetChild two billion
    // times.
    wide->claimedChildCount = 2000000000;
    leaf->claimedChildCount = 0;
    FakeSource wideSource(wide);
    std::unique_ptr<CProjectHistory> w = CProjectHistory::CopyFrom(&wideSource);
    EXPECT_EQ(w->GetChildCount(), 1);

    // A bushy tree stops at the overall limit.
    auto bush = std::make_shared<FakeRemote>();
    // Each level triples: 1, 3, 9, 27 nodes make 40 after four levels. The depth limit alone would
    // therefore not keep the copy small.
    bush->children = {bush, bush, bush};
    FakeSource bushSource(bush);
    std::unique_ptr<CProjectHistory> b = CProjectHistory::CopyFrom(&bushSource);
    int count = 0;
    // Walks the copy with an explicit stack and counts every node, the root included.
    std::vector<const CMElement*> stack = {b.get()};
    while (!stack.empty()) {
        const CMElement* e = stack.back();
        stack.pop_back();
        ++count;
        for (const CMElement* child : e->GetChildren())
            stack.push_back(child);
    }
    EXPECT_LE(count, CProjectHistory::kMaxCopyCount);
    // More nodes than levels shows that the copy branched and was not cut down to a single chain.
    EXPECT_GT(count, CProjectHistory::kMaxCopyDepth);
    // The node owns itself three times over, so it would never be freed unless the list is
    // emptied.
    bush->children.clear();
}

// Saving under another path puts a new level on top and moves the former history below it as its
// child. Both levels must carry the project's copy index.
TEST(ProjectHistoryTest, ANewHistoryLevelKeepsTheCopyIndex)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject(QStringLiteral("M")));
    project->SetCopyIndex(5);
    context.documentPath = QStringLiteral("/docs/first.revo");
    project->UpdateHistoryOnSave(QStringLiteral("/docs/second.revo"));
    // Fetched after the save, because the update changes which history is at the top.
    const CProjectHistory* newest = project->GetProjectHistory();
    ASSERT_EQ(newest->GetChildCount(), 1);
    EXPECT_EQ(newest->GetCopyIndex(), 5);
    EXPECT_EQ(ChildAt(*newest, 0)->GetCopyIndex(), 5);

    // A project without a copy index gets none on the new level.
    project->ResetProjectHistory();
    // The reset has dropped the index 5 set above, so the new level must report none at all and
    // not a leftover value.
    project->UpdateHistoryOnSave(QStringLiteral("/docs/third.revo"));
    EXPECT_FALSE(project->GetProjectHistory()->HasCopyIndex());
}

} // namespace
