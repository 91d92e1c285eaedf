// Global CLFs: lookup order over source groups, the common group and the top level, edits of
// single directions, clean-up of empty functions, the text block and the archive.
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"

#include "archive/CArchive.h"
#include "element/CZoClfFunc.h"
#include "element/CZoData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

namespace {

constexpr int kBands = 3; // octaves 250, 500, 1000 Hz

// A function of the pair with `forward` in the first subsystem's direction and `backward` in the
// other one, in every band.
CZoClfFunc* AddClf(CMElement* place, const QString& a, const QString& b, double forward, double backward)
{
    auto* f = new CZoClfFunc(a + "/" + b, a, b, kBands, place, ElementType::ClfFunc);
    for (int i = 0; i < kBands; ++i) {
        f->DataValue(i, 0) = forward;
        f->DataValue(i, 1) = backward;
    }
    return f;
}

std::unique_ptr<CGClfData> MakeData()
{
    return std::make_unique<CGClfData>(nullptr, 1, 250.0, 1000.0);
}

} // namespace

TEST(GClfData, LookupOrderOverGroupsCommonGroupAndTopLevel)
{
    // Top: A-B 1, C-D 2.  Common: A-B 10, E-F 20.  Group "Door-L": A-B 100.  Group "Src": G-H 7.
    auto data = MakeData();
    AddClf(data.get(), "A-F", "B-F", 1, 0.5);
    AddClf(data.get(), "C-F", "D-F", 2, 0.5);
    CGClfGroup* common = data->GetCommonGroup();
    AddClf(common, "A-F", "B-F", 10, 0.5);
    AddClf(common, "E-F", "F-F", 20, 0.5);
    AddClf(data->CreateGroup("Door-L-F"), "A-F", "B-F", 100, 0.5);
    AddClf(data->CreateGroup("Src"), "G-F", "H-F", 7, 0.5);

    struct Case {
        const char* source;
        const char* receiver;
        const char* group;
        bool recurse;
        double expected; // source's direction at band 0; CGClfData::kNoValue when absent
    } cases[] = {
        {"A-F", "B-F", "", true, 10},          // common group before the top level
        {"B-F", "A-F", "", true, 0.5},         // stored the other way round: the source's column
        {"C-F", "D-F", "", true, 2},           // only at the top level
        {"A-F", "B-F", "Door-L-F", true, 100}, // marked group name finds the plain group
        {"A-F", "B-F", "Door-R-F", true, 100}, // only the mirrored subsystem has a group
        {"E-F", "F-F", "Src", true, 20},       // the group lacks the pair: recurse goes on
        {"E-F", "F-F", "Src", false, CGClfData::kNoValue}, // ... without recurse: nothing
        {"C-F", "D-F", "Nobody", false, 2},    // no such group: plain lookup
        {"G-F", "H-F", "", true, CGClfData::kNoValue}, // source groups only with a group name
        {"G-F", "H-F", "Src", false, 7},
        {"X-F", "Y-F", "", true, CGClfData::kNoValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2 in [%3]").arg(c.source, c.receiver, c.group).toStdString());
        const CZoClfFunc* f = data->FindClf(c.source, c.receiver, c.group, c.recurse);
        if (c.expected == CGClfData::kNoValue) {
            EXPECT_EQ(f, nullptr);
            continue;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DataValue(0, f->GetIndex(c.source)), c.expected);
        if (c.recurse)
            EXPECT_EQ(data->GetClfValue(c.source, c.receiver, 1, c.group), c.expected);
    }

    // Spectra of absent pairs keep the no-value fill; present ones are cut at the count asked.
    double out[kBands + 1];
    EXPECT_FALSE(data->GetClfSpectrum("X-F", "Y-F", out, kBands + 1));
    for (double v : out)
        EXPECT_EQ(v, CGClfData::kNoValue);
    EXPECT_TRUE(data->GetClfSpectrum("B-F", "A-F", out, kBands + 1));
    EXPECT_EQ(out[2], 0.5);
    EXPECT_EQ(out[3], CGClfData::kNoValue);
    EXPECT_EQ(data->GetClfValue("A-F", "B-F", kBands), CGClfData::kNoValue);

    // The symmetric search is off for the plain group lookup.
    EXPECT_EQ(data->FindSrcGroup("Door-R", false), nullptr);
    EXPECT_NE(data->FindSrcGroup("Door-R", true), nullptr);
    EXPECT_EQ(data->FindSrcGroup(QString(), true), nullptr);
}

TEST(GClfData, ClearClfClearsOnlyTheSourceDirectionEverywhere)
{
    auto data = MakeData();
    CZoClfFunc* common = AddClf(data->GetCommonGroup(), "A-F", "B-F", 3, 4);
    CZoClfFunc* grouped = AddClf(data->CreateGroup("A"), "B-F", "A-F", 5, 6); // reversed order
    CZoClfFunc* other = AddClf(data->GetCommonGroup(), "A-F", "C-F", 8, 9);

    EXPECT_TRUE(data->ClearClf("A-F", "B-F", -1));
    for (int b = 0; b < kBands; ++b) {
        EXPECT_EQ(common->DataValue(b, 0), 0);
        EXPECT_EQ(common->DataValue(b, 1), 4); // the reverse direction stays
        EXPECT_EQ(grouped->DataValue(b, 1), 0);
        EXPECT_EQ(grouped->DataValue(b, 0), 5);
        EXPECT_EQ(other->DataValue(b, 0), 8);
    }
    EXPECT_TRUE(data->ClearClf("A-F", "C-F", 1));
    EXPECT_EQ(other->DataValue(0, 0), 8);
    EXPECT_EQ(other->DataValue(1, 0), 0);
    EXPECT_FALSE(data->ClearClf("A-F", "C-F", kBands)); // outside the bands: nothing
    EXPECT_FALSE(data->ClearClf("X-F", "Y-F", -1));
}

TEST(GClfData, RemoveEmptyClfsKeepsFunctionsWithAPresentValue)
{
    auto data = MakeData();
    AddClf(data.get(), "A-F", "B-F", 1e-16, -1.0);            // below 1e-15 or negative: empty
    AddClf(data->GetCommonGroup(), "A-F", "C-F", 0.0, 0.0);   // empty
    AddClf(data->GetCommonGroup(), "A-F", "D-F", 0.0, 1e-15); // present in one direction
    CZoClfFunc* oneBand = AddClf(data->CreateGroup("A"), "A-F", "E-F", 0.0, 0.0);
    oneBand->DataValue(2, 0) = 2e-15;

    EXPECT_EQ(data->RemoveEmptyClfs(), 2);
    EXPECT_EQ(data->FindClf("A-F", "B-F"), nullptr);
    EXPECT_EQ(data->FindClf("A-F", "C-F"), nullptr);
    EXPECT_NE(data->FindClf("A-F", "D-F"), nullptr);
    EXPECT_NE(data->FindClf("A-F", "E-F", "A", false), nullptr);
}

TEST(GClfData, GetOrCreateClfMakesNamedFunctionsInTheCommonGroup)
{
    CZoData set(QStringLiteral("set"), nullptr, 48, 1, 250.0, 1000.0);
    CZoSubsystemTable table;
    table.Add("A-F");
    table.Add("B-F");
    table.Add("C-F");
    auto* n = new CZoVecFunc("n", table, kBands, &set, ElementType::ModalDensity);
    auto* M = new CZoMatFunc("M", table, table, kBands, &set, ElementType::EtaMatrix);
    for (int b = 0; b < kBands; ++b) {
        for (int s = 0; s < 3; ++s)
            n->DataValue(b, s) = 2.0;
        M->DataValue(b, 1, 0) = -2.0 * 0.01; // CLF(A -> B) = 0.01
        M->DataValue(b, 0, 1) = -2.0 * 0.02; // CLF(B -> A) = 0.02
    }

    auto data = MakeData();
    EXPECT_EQ(data->GetOrCreateClf("A-F", "A-F", 1, &set), nullptr);
    EXPECT_EQ(data->GetChildCount(), 0);

    CZoClfFunc* f = data->GetOrCreateClf("A-F", "B-F", 0x11, &set);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetParent(), data->GetCommonGroup());
    EXPECT_EQ(f->GetID(), ElementType::ConnectionPlain);
    EXPECT_TRUE(f->GetName().contains("A-F") && f->GetName().contains("B-F"));
    ASSERT_EQ(f->GetDataCount(), kBands);
    EXPECT_EQ(f->DataIndex(0), 250.0);
    EXPECT_DOUBLE_EQ(f->DataValue(1, f->GetIndex("A-F")), 0.01);
    EXPECT_DOUBLE_EQ(f->DataValue(1, f->GetIndex("B-F")), 0.02);
    // Found again for the reversed pair, not made twice.
    EXPECT_EQ(data->GetOrCreateClf("B-F", "A-F", 2), f);

    CZoClfFunc* g = data->GetOrCreateClf("A-F", "C-F", 2);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetID(), ElementType::ConnectionOther);
    EXPECT_NE(g->GetName(), f->GetName());
    EXPECT_EQ(g->DataValue(0, 0), 0.0);
}

TEST(GClfData, AddClfToGroupReplacesOrKeepsTheExistingPair)
{
    auto data = MakeData();
    CZoClfFunc* first = AddClf(nullptr, "A-F", "B-F", 1, 1);
    EXPECT_TRUE(data->AddClfToGroup(first, "A-F", false));
    EXPECT_EQ(first->GetParent(), data->FindSrcGroup("A", false));

    auto second = std::unique_ptr<CZoClfFunc>(AddClf(nullptr, "B-F", "A-F", 2, 2));
    EXPECT_FALSE(data->AddClfToGroup(second.get(), "A", true)); // kept the existing one
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(data->FindClf("A-F", "B-F", "A", false), first);

    CZoClfFunc* third = second.release();
    EXPECT_TRUE(data->AddClfToGroup(third, "A", false)); // replaced
    EXPECT_EQ(data->FindClf("A-F", "B-F", "A", false), third);
    EXPECT_EQ(data->FindSrcGroup("A", false)->GetChildCount(), 1);
}

TEST(GClfData, TextBlockRoundTripAndRefusals)
{
    auto data = MakeData();
    AddClf(data.get(), "A-F", "B-F", 1e-3, 2e-3);
    AddClf(data->GetCommonGroup(), "A-F", "C-", 3e-3, 4e-3);
    AddClf(data->CreateGroup("D"), "D-F", "C-", 5e-3, 6e-3);

    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        CZoTextFile file(&out, "gclf.txt");
        ASSERT_TRUE(data->Export(file));
    }
    EXPECT_TRUE(bytes.startsWith("[Global CLFs]\r\n"));

    auto read = MakeData();
    {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CZoTextFile file(&in, "gclf.txt");
        ASSERT_TRUE(read->Import(file)) << file.GetError().toStdString();
    }
    EXPECT_EQ(read->GetName(), "Global CLFs");
    ASSERT_EQ(read->GetChildCount(), 3); // the top-level function and two groups
    EXPECT_DOUBLE_EQ(read->GetClfValue("B-F", "A-F", 2), 2e-3);
    EXPECT_DOUBLE_EQ(read->GetClfValue("A-F", "C-", 0), 3e-3);
    EXPECT_DOUBLE_EQ(read->GetClfValue("C-", "D-F", 1, "D-F"), 6e-3);
    const CZoClfFunc* f = read->FindClf("A-F", "B-F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DataIndex(2), 1000.0);

    struct Bad {
        const char* name;
        QByteArray text;
        bool error; // a reason is recorded (an empty first line is just "nothing here")
    } bad[] = {
        {"empty first line", "\r\n[Global CLFs]\r\n\r\n", false},
        {"empty file", "", false},
        {"no brackets", "Global CLFs\r\n\r\n", true},
        {"bad group header", "[Global CLFs]\r\n\r\nGroup\r\n\r\n", true},
        {"cut inside a function", "[Global CLFs]\r\n[f]\t36\r\nA-F\tB-F\t1\t2\t3\r\n", true},
        {"wrong value count", "[Global CLFs]\r\n[f]\t36\r\nA-F\tB-F\t1\t2\r\nB-F\tA-F\t1\t2\r\n\r\n", true},
        // Every block ends with an empty line: one that meets the end of the file was cut there.
        {"cut before the empty line of the top block",
         "[Global CLFs]\r\n[f]\t36\r\nA-F\tB-F\t1\t2\t3\r\nB-F\tA-F\t1\t2\t3\r\n", true},
        {"cut before the empty line of a group",
         "[Global CLFs]\r\n\r\n[G]\r\n[f]\t36\r\nA-F\tB-F\t1\t2\t3\r\nB-F\tA-F\t1\t2\t3\r\n", true},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        auto target = MakeData();
        target->SetName("kept");
        QByteArray copy = b.text;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        CZoTextFile file(&in, "bad.txt");
        EXPECT_FALSE(target->Import(file));
        EXPECT_EQ(file.HasError(), b.error);
        EXPECT_EQ(target->GetName(), "kept");
        EXPECT_EQ(target->GetChildCount(), 0);
    }
}

TEST(GClfData, ArchiveRoundTripKeepsBandsGroupsAndValues)
{
    auto data = std::make_unique<CGClfData>(nullptr, 0, 100.0, 200.0);
    AddClf(data->GetCommonGroup(), "A-F", "B-F", 1e-3, 2e-3);
    AddClf(data->CreateGroup("C"), "C-F", "B-F", 3e-3, 4e-3);

    std::unique_ptr<CObject> copy(DuplicateSerializable(*data));
    auto* read = dynamic_cast<CGClfData*>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBandType(), 0);
    EXPECT_EQ(read->GetStartFreq(), 100.0);
    EXPECT_EQ(read->GetEndFreq(), 200.0);
    EXPECT_EQ(read->GetID(), ElementType::GlobalClfData);
    EXPECT_DOUBLE_EQ(read->GetClfValue("B-F", "C-F", 0, "C"), 4e-3);
    EXPECT_DOUBLE_EQ(read->GetClfValue("A-F", "B-F", 2), 1e-3);
    EXPECT_EQ(read->FindSrcGroup("C", false)->GetID(), ElementType::Folder);

    // A truncated archive fails cleanly.
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(data.get());
    }
    bytes.chop(5);
    CArchive ar(CArchive::load, &bytes);
    EXPECT_THROW(
        { std::unique_ptr<CGClfData> bad(ar.ReadObjectAs<CGClfData>(CClassAllowList{RUNTIME_CLASS(CGClfData)})); },
        CArchiveException);
}
