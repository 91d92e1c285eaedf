/*
 * Checks how a CUpdateLog collects loss-factor changes from user data sets, edits them by index
 * and survives archiving. MakeSet builds parentless sets on a common octave range, and Describe
 * flattens a log into strings, so expected records can be written as plain text. Records come from
 * a single set, from a list of sets or from direct adds, and they accumulate in the log, which is
 * why the table-driven tests use a new log for each case. The archive test also relies on this
 * accumulation when it loads into a log that already has records.
 */
#include "ModelCoreTestSupport.h"

#include "model/CHSEAGeneralData.h"
#include "model/CUpdateLog.h"

#include "archive/CArchive.h"
#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoSubsystemTable.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The range gives six octave bands, 125, 250, 500, 1000, 2000 and 4000 Hz, at indices 0 to 5. The
// set has no parent, so the returned pointer is its sole owner.
std::unique_ptr<CHSEAGeneralData> MakeSet(int type)
{
    auto set = std::make_unique<CHSEAGeneralData>(QStringLiteral("User"), nullptr, type, COctaveManager::kOctave, 125.0,
                                                  4000.0);
    set->SetKind(CHSEAGeneralData::KindOfType(type));
    return set;
}

/// "first>second:kind@band=value" for each record.
QStringList Describe(const CUpdateLog& log)
{
    QStringList out;
    for (int i = 0; i < log.GetUpdateCount(); ++i) {
        const CUpdateRecord* u = log.GetUpdate(i);
        // The value is printed with six significant digits, so 0.1 * 3, which is not exactly 0.3
        // in binary, still reads 0.3 in the expected strings.
        out << QStringLiteral("%1>%2:%3@%4=%5").arg(u->m_first, u->m_second).arg(u->m_kind).arg(u->m_band).arg(u->m_newValue);
        // The set builders leave the old value at 0. EXPECT is needed here because a fatal ASSERT
        // does not compile in a function that returns a value.
        EXPECT_EQ(u->m_oldValue, 0.0);
    }
    return out;
}

TEST(UpdateLogTest, BuildersMakeRecordsOnlyForPositiveValues)
{
    // CLFs: one direction 0 in a band gives records only for the other.
    auto clfs = MakeSet(ElementType::UserClfData);
    // Column 0 holds the factor from the first subsystem to the second and column 1 the reverse,
    // so a value at (2, 1) is expected as B-F>A-F in band 2.
    CZoClfFunc* f = clfs->CreateClfFunc(QStringLiteral("A-F"), QStringLiteral("B-F"));
    ASSERT_NE(f, nullptr);
    ASSERT_GE(f->GetDataCount(), 3);
    for (int p = 0; p < f->GetDataCount(); ++p)
        f->DataValue(p, 0) = f->DataValue(p, 1) = 0.0;
    f->DataValue(1, 0) = 0.01;
    f->DataValue(2, 0) = 0.02;
    f->DataValue(2, 1) = 0.03;
    f->DataValue(0, 1) = -0.5;
    // NaN fails every ordered comparison, so a builder that merely skipped values <= 0 would let
    // it through. The test for a record must be value > 0.
    f->DataValue(0, 0) = std::numeric_limits<double>::quiet_NaN();

    // Total DLFs.
    auto dlfs = MakeSet(ElementType::UserTdlfData);
    // A total DLF belongs to one subsystem, so its record names C- on both sides and has kind 2.
    CZoDlfFunc* d = dlfs->CreateTotalDlfFunc(QStringLiteral("C-"));
    ASSERT_NE(d, nullptr);
    for (int p = 0; p < d->GetDataCount(); ++p)
        d->DataValue(p) = 0.0;
    d->DataValue(4) = 0.2;

    // A CLF/TDLF matrix with a positive diagonal entry.
    auto matrix = MakeSet(CHSEAGeneralData::kClfDlfDataType);
    CZoSubsystemTable names;
    names.Add(QStringLiteral("A-F"));
    names.Add(QStringLiteral("B-F"));
    auto* m = new CZoMatFunc(QStringLiteral("M"), names, names, 2, matrix.get(), CHSEAGeneralData::kClfDlfMatrixType);
    // After the band, the row is the source and the column the receiver. The diagonal holds total
    // DLFs, which become kind 2 records instead of CLF records.
    m->DataValue(0, 0, 1) = 0.4;  // A -> B
    m->DataValue(1, 0, 0) = 0.5;  // A total DLF
    m->DataValue(0, 1, 0) = 0.0;  // no data
    m->DataValue(1, 1, 1) = -1.0; // no data

    struct Case {
        const char* what;
        CHSEAGeneralData* set;
        QStringList records;
    };
    // The matrix records are expected cell by cell, not band by band: A-F>A-F in band 1 comes
    // before A-F>B-F in band 0.
    const Case cases[] = {
        {"clfs", clfs.get(), {"A-F>B-F:0@1=0.01", "A-F>B-F:0@2=0.02", "B-F>A-F:0@2=0.03"}},
        {"dlfs", dlfs.get(), {"C->C-:2@4=0.2"}},
        {"matrix", matrix.get(), {"A-F>A-F:2@1=0.5", "A-F>B-F:0@0=0.4"}},
    };
    for (const Case& c : cases) {
        CUpdateLog log;
        EXPECT_TRUE(log.AddUpdatesFrom(*c.set)) << c.what;
        EXPECT_EQ(Describe(log), c.records) << c.what;
    }
    // The CLF builder takes the kind it is given.
    CUpdateLog global;
    // The same three positive values are found as in the first case, but with the kind passed in
    // instead of the 0 that AddUpdatesFrom gives them.
    EXPECT_TRUE(global.AddClfUpdates(*clfs, CUpdateRecord::kGlobalClf));
    ASSERT_EQ(global.GetUpdateCount(), 3);
    EXPECT_EQ(global.GetUpdate(0)->m_kind, CUpdateRecord::kGlobalClf);
}

TEST(UpdateLogTest, RecordsGoToTheOwnersBandOfTheSameFrequency)
{
    auto owner = MakeSet(ElementType::UserClfData); // octaves 125 to 4000 Hz
    // Three octaves, 250, 500 and 1000 Hz, so index 0 here is index 1 in the owner.
    auto narrow = std::make_unique<CHSEAGeneralData>(QStringLiteral("Narrow"), nullptr, ElementType::UserTdlfData,
                                                     COctaveManager::kOctave, 250.0, 1000.0);
    narrow->SetKind(CHSEAGeneralData::kTotalDlfs);
    CZoDlfFunc* d = narrow->CreateTotalDlfFunc(QStringLiteral("A-F"));
    ASSERT_EQ(d->GetDataCount(), 3);
    for (int p = 0; p < 3; ++p)
        d->DataValue(p) = 0.1 * (p + 1);
    // The owner fixes which bands the records refer to. The value 0.2 at 500 Hz has index 1 in the
    // narrow set and is logged as band 2.
    CUpdateLog log(owner.get());
    EXPECT_TRUE(log.AddUpdatesFrom(*narrow));
    EXPECT_EQ(Describe(log), QStringList({"A-F>A-F:2@1=0.1", "A-F>A-F:2@2=0.2", "A-F>A-F:2@3=0.3"}));
}

TEST(UpdateLogTest, ListsStopAtTheFirstSetThatGivesNoRecords)
{
    auto model = MakeSet(ElementType::UserClfData); // stands for the model data set: never read
    // The value is positive, so reading the first list entry by mistake would add a record and
    // break the counts below.
    model->CreateClfFunc(QStringLiteral("A-F"), QStringLiteral("B-F"))->DataValue(0, 0) = 9.0;
    auto clfs = MakeSet(ElementType::UserClfData);
    clfs->CreateClfFunc(QStringLiteral("A-F"), QStringLiteral("B-F"))->DataValue(0, 0) = 0.1;
    auto powers = MakeSet(ElementType::InputPowerData);
    auto dlfs = MakeSet(ElementType::UserTdlfData);
    dlfs->CreateTotalDlfFunc(QStringLiteral("A-F"))->DataValue(0) = 0.3;
    CMElement plain(QStringLiteral("plain"));

    struct Case {
        const char* what;
        std::vector<CMElement*> list;
        bool ok;
        int records;
    };
    // A failure keeps what was gathered before it: in the fifth case clfs adds one record, powers
    // gives none and ends the run, and dlfs is not reached, so the count is 1. A list with nothing
    // after the model counts as success.
    const Case cases[] = {
        {"only the model", {model.get()}, true, 0},
        {"empty", {}, true, 0},
        {"clfs and dlfs", {model.get(), clfs.get(), dlfs.get()}, true, 2},
        {"input powers", {model.get(), powers.get()}, false, 0},
        {"input powers after clfs", {model.get(), clfs.get(), powers.get(), dlfs.get()}, false, 1},
        {"not a data set", {model.get(), &plain}, false, 0},
    };
    for (const Case& c : cases) {
        CMElementList list;
        for (CMElement* e : c.list)
            list.Add(e);
        CUpdateLog log;
        EXPECT_EQ(log.AddUpdatesFromList(list), c.ok) << c.what;
        EXPECT_EQ(log.GetUpdateCount(), c.records) << c.what;
    }
}

TEST(UpdateLogTest, RecordsAreRemovedByIndexAndOutOfRangeChangesNothing)
{
    CUpdateLog log;
    for (int i = 0; i < 3; ++i)
        log.AddUpdate(CUpdateRecord(QStringLiteral("S%1").arg(i), QString(), 2, i, 0.1 * (i + 1)));
    // Index 3 equals the count and is the first one past the end.
    EXPECT_EQ(log.GetUpdate(3), nullptr);
    EXPECT_EQ(log.GetUpdate(-1), nullptr);
    EXPECT_FALSE(log.RemoveUpdate(3));
    EXPECT_FALSE(log.RemoveUpdate(-1));
    EXPECT_EQ(log.GetUpdateCount(), 3);
    EXPECT_TRUE(log.RemoveUpdate(1));
    ASSERT_EQ(log.GetUpdateCount(), 2);
    // Later records move down to close the gap, so S2 goes from index 2 to 1 and any index held
    // from before the removal is stale.
    EXPECT_EQ(log.GetUpdate(1)->m_first, QStringLiteral("S2"));
    EXPECT_EQ(log.GetReserved(), 0);
    EXPECT_TRUE(log.GetText().isEmpty());
    EXPECT_GT(log.GetTime(), 0);
}

TEST(UpdateLogTest, ArchiveRoundTripAppendsTheRecords)
{
    CUpdateLog log;
    CUpdateRecord a(QStringLiteral("Roof-F"), QStringLiteral("Cab-"), CUpdateRecord::kDirectClf, 3, 0.004);
    // Set before AddUpdate, since the log keeps its own record: the next call hands it a temporary
    // that is still readable later.
    a.m_oldValue = 0.002;
    log.AddUpdate(a);
    log.AddUpdate(CUpdateRecord(QStringLiteral("Cab-"), QStringLiteral("Cab-"), CUpdateRecord::kTotalDlf, 0, 0.1));
    QByteArray bytes;
    {
        // The block ends the storing archive before its bytes are read back.
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(&log);
    }
    CArchive ar(CArchive::load, &bytes);
    std::unique_ptr<CUpdateLog> loaded(ar.ReadObjectAs<CUpdateLog>(CClassAllowList{RUNTIME_CLASS(CUpdateLog)}));
    ASSERT_NE(loaded, nullptr);
    // The time is restored from the archive and not taken anew on loading.
    EXPECT_EQ(loaded->GetTime(), log.GetTime());
    ASSERT_EQ(loaded->GetUpdateCount(), 2);
    EXPECT_EQ(*loaded->GetUpdate(0), a);
    EXPECT_EQ(*loaded->GetUpdate(1), *log.GetUpdate(1));

    // Loading into a log that holds records appends.
    QByteArray body;
    {
        // Serialize writes the log's contents directly, without WriteObject, so they can be loaded
        // into a log that already exists.
        CArchive store(CArchive::store, &body);
        log.Serialize(store);
    }
    CArchive bodyAr(CArchive::load, &body);
    loaded->Serialize(bodyAr);
    EXPECT_EQ(loaded->GetUpdateCount(), 4);

    // A damaged log is refused and leaves the records as they were.
    for (int cut = 1; cut < body.size(); ++cut) {
        // Every proper prefix from one byte up must throw. The count stays at 4 only if records
        // are added after the whole log has been read, since a late cut would otherwise leave the
        // first record behind.
        QByteArray part = body.left(cut);
        CArchive bad(CArchive::load, &part);
        EXPECT_THROW(loaded->Serialize(bad), CArchiveException) << cut;
        EXPECT_EQ(loaded->GetUpdateCount(), 4) << cut;
    }
}

} // namespace
