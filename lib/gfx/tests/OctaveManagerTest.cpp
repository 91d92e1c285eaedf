/*
 * Checks the frequency band tables of COctaveManager: third octaves, octaves and bands of constant
 * width. A table is built from a domain and its first and last frequency, and then asked for
 * centres, edges, labels and the band that holds a frequency. Centres are nominal values such as
 * 31.5, while the edges come from exact base-ten ratios, so several tests set the two against each
 * other. The later tests store, load and copy tables and expect the class as well as the contents
 * to survive, and a failed load to change nothing.
 */
#include "gfx/COctaveManager.h"

#include "archive/CArchive.h"
#include "gfx/CGfxUtil.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Collects the labels in band order, so that a whole table can be compared with one list.
QStringList Labels(const COctaveManager& m)
{
    QStringList out;
    for (int i = 0; i < m.GetFreqCount(); ++i)
        out << m.GetFreqAsString(i);
    return out;
}

TEST(OctaveManager, ThirdOctaveTableHasNominalCentres)
{
    const COctaveManager m(COctaveManager::kThirdOctave, 12.5, 20000.0);
    EXPECT_EQ(m.GetDomainType(), COctaveManager::kThirdOctave);
    const QStringList expected = {"12.5", "16",   "20",   "25",   "31.5", "40",    "50",    "63",    "80",
                                  "100",  "125",  "160",  "200",  "250",  "315",   "400",   "500",   "630",
                                  "800",  "1000", "1250", "1600", "2000", "2500",  "3150",  "4000",  "5000",
                                  "6300", "8000", "10000", "12500", "16000", "20000"};
    EXPECT_EQ(Labels(m), expected);
    // The nominal centre is returned exactly, not the 31.62 Hz that the base-ten series gives for
    // this band.
    EXPECT_EQ(m.GetFreq(4), 31.5);
    EXPECT_EQ(m.GetFreq(19), 1000.0);
    EXPECT_EQ(m.GetStartFreq(), 12.5);
    EXPECT_EQ(m.GetEndFreq(), 20000.0);
}

TEST(OctaveManager, OctaveTableHasNominalCentres)
{
    const COctaveManager m(COctaveManager::kOctave, 16.0, 16000.0);
    const QStringList expected = {"16", "31.5", "63", "125", "250", "500", "1000", "2000", "4000", "8000", "16000"};
    EXPECT_EQ(Labels(m), expected);
}

TEST(OctaveManager, ExactCentresGiveTheSameTableAsNominalOnes)
{
    // 10^(-15/10) kHz and 10^(3/10) kHz are the exact centres of the 31.5 Hz and 2 kHz bands.
    const COctaveManager exact(COctaveManager::kThirdOctave, 1000.0 * std::pow(10.0, -1.5), 1995.262);
    const COctaveManager nominal(COctaveManager::kThirdOctave, 31.5, 2000.0);
    EXPECT_EQ(exact, nominal);
    EXPECT_EQ(exact.GetFreqCount(), 19);
    // The limits need not be centres: 30 Hz lies in the 31.5 Hz octave and 1100 Hz in the 1000 Hz
    // one, so the table runs between those two bands.
    const COctaveManager octave(COctaveManager::kOctave, 30.0, 1100.0);
    EXPECT_EQ(Labels(octave), (QStringList{"31.5", "63", "125", "250", "500", "1000"}));
}

TEST(OctaveManager, EdgesFollowBaseTenRatiosAndTouch)
{
    const COctaveManager third(COctaveManager::kThirdOctave, 100.0, 10000.0);
    const int k = third.GetIndex(1000.0);
    // A third octave reaches a twentieth of a decade to either side of its exact centre, so the
    // 1000 Hz band runs from about 891.25 to 1122.02 Hz.
    EXPECT_NEAR(third.GetLowerFreq(k), 1000.0 * std::pow(10.0, -0.05), 1e-9);
    EXPECT_NEAR(third.GetUpperFreq(k), 1000.0 * std::pow(10.0, 0.05), 1e-9);
    EXPECT_NEAR(third.GetBandWidth(k), third.GetUpperFreq(k) - third.GetLowerFreq(k), 0.0);
    for (int i = 1; i < third.GetFreqCount(); ++i) {
        // The edges are compared for equality, not nearness: the smallest gap or overlap between
        // neighbours would leave a frequency with no band or with two.
        EXPECT_EQ(third.GetLowerFreq(i), third.GetUpperFreq(i - 1)) << i;
        EXPECT_LT(third.GetLowerFreq(i), third.GetFreq(i));
        EXPECT_GT(third.GetUpperFreq(i), third.GetFreq(i));
    }
    const COctaveManager octave(COctaveManager::kOctave, 63.0, 8000.0);
    const int o = octave.GetIndex(1000.0);
    // An octave is three tenths of a decade wide, so its edges lie at 10^-0.15 and 10^0.15 times
    // the centre, about 707.9 and 1412.5 Hz here.
    EXPECT_NEAR(octave.GetLowerFreq(o), 1000.0 * std::pow(10.0, -0.15), 1e-9);
    EXPECT_NEAR(octave.GetUpperFreq(o), 1000.0 * std::pow(10.0, 0.15), 1e-9);
    for (int i = 1; i < octave.GetFreqCount(); ++i)
        EXPECT_EQ(octave.GetLowerFreq(i), octave.GetUpperFreq(i - 1)) << i;
    // Out-of-range queries answer 0 or empty, never garbage.
    EXPECT_EQ(octave.GetFreq(-1), 0.0);
    // The count itself is the first index past the end, where an off-by-one in the bounds check
    // would show.
    EXPECT_EQ(octave.GetLowerFreq(octave.GetFreqCount()), 0.0);
    EXPECT_EQ(octave.GetBandWidth(99), 0.0);
    EXPECT_TRUE(octave.GetFreqAsString(99).isEmpty());
}

TEST(OctaveManager, GetIndexFindsTheBandThatContainsTheFrequency)
{
    const COctaveManager m(COctaveManager::kThirdOctave, 25.0, 5000.0);
    const int i315 = 1; // 25, 31.5, ...
    ASSERT_EQ(m.GetFreqAsString(i315), "31.5");
    struct Case {
        double f;
        int index;
    };
    // A band holds its lower edge but not its upper one. The upper edge of the last band therefore
    // belongs to no band, and neither does the next number below the first lower edge. 6300 Hz is
    // outside because the 5000 Hz band ends near 5623 Hz.
    const Case cases[] = {
        {31.5, i315},
        {31.6, i315},
        {31.62, i315},
        {25.0, 0},
        {1000.0, 16},
        {5000.0, m.GetFreqCount() - 1},
        {m.GetLowerFreq(i315), i315},     // a shared edge belongs to the upper band
        {m.GetUpperFreq(i315), i315 + 1},
        {std::nextafter(m.GetLowerFreq(0), 0.0), -1},
        {m.GetUpperFreq(m.GetFreqCount() - 1), -1},
        {20.0, -1},
        {6300.0, -1},
        {0.0, -1},
        {-31.5, -1},
        {std::nan(""), -1},
        {INFINITY, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.GetIndex(c.f), c.index) << c.f;

    // The frequency dialog's default: bands 100 Hz .. 10 kHz, 5 kHz is 17 bands above 100 Hz.
    const COctaveManager dlg(COctaveManager::kThirdOctave, 100.0, 10000.0);
    // From 100 to 5000 Hz is about 1.7 decades, and a third octave takes a tenth of a decade,
    // which makes 17 steps.
    EXPECT_EQ(dlg.GetIndex(5000.0) - dlg.GetIndex(100.0), 17);
}

TEST(OctaveManager, UnusableDefinitionsGiveAnEmptyTable)
{
    struct Case {
        int domain;
        double first;
        double last;
    };
    // An unknown domain, limits in the wrong order, zero, negative or NaN limits and ranges far
    // beyond the usual bands must all end in a table with no bands. Nothing is thrown, so callers
    // have to look at the count or at IsEmpty.
    const Case cases[] = {
        {COctaveManager::kNoDomain, 0.0, 0.0},
        {7, 100.0, 1000.0},
        {COctaveManager::kThirdOctave, 1000.0, 100.0},
        {COctaveManager::kThirdOctave, 0.0, 100.0},
        {COctaveManager::kThirdOctave, -10.0, 100.0},
        {COctaveManager::kThirdOctave, std::nan(""), 100.0},
        {COctaveManager::kThirdOctave, 100.0, 1e9},
        {COctaveManager::kOctave, 0.1, 1000.0},
        {COctaveManager::kConstantBandwidth, 0.0, 100.0},
        {COctaveManager::kConstantBandwidth, 100.0, 50.0},
        {COctaveManager::kConstantBandwidth, 1e-9, 1e9},
    };
    for (const Case& c : cases) {
        const COctaveManager m(c.domain, c.first, c.last);
        EXPECT_EQ(m.GetFreqCount(), 0) << c.domain << " " << c.first << " " << c.last;
        EXPECT_TRUE(m.IsEmpty());
        EXPECT_EQ(m.GetIndex(100.0), -1);
        EXPECT_EQ(m.GetStartFreq(), 0.0);
    }
    EXPECT_EQ(COctaveManager().GetDomainType(), COctaveManager::kNoDomain);
}

TEST(OctaveManager, ConstantBandwidthTable)
{
    // No width is passed, and the table steps by 100 Hz, the same as its first frequency. Bands
    // reach half a width to each side, so 349.9 Hz is still in the 300 Hz band, 350 Hz starts the
    // 400 Hz band and 1050 Hz is past the end.
    const COctaveManager m(COctaveManager::kConstantBandwidth, 100.0, 1000.0);
    ASSERT_EQ(m.GetFreqCount(), 10);
    EXPECT_EQ(m.GetConstantBandWidth(), 100.0);
    EXPECT_EQ(m.GetFreq(9), 1000.0);
    EXPECT_EQ(m.GetLowerFreq(0), 50.0);
    EXPECT_EQ(m.GetBandWidth(4), 100.0);
    EXPECT_EQ(m.GetFreqAsString(2), "300");
    EXPECT_EQ(m.GetIndex(349.9), 2);
    EXPECT_EQ(m.GetIndex(350.0), 3);
    EXPECT_EQ(m.GetIndex(1050.0), -1);

    const COctaveManager w(COctaveManager::kConstantBandwidth, 50.0, 200.0, 12.5);
    // (200 - 50) / 12.5 is 12 steps, and so 13 bands with both ends counted.
    ASSERT_EQ(w.GetFreqCount(), 13);
    EXPECT_EQ(w.GetFreqAsString(1), "62.5");
    EXPECT_EQ(w.GetEndFreq(), 200.0);
}

// Stores the object with its class and loads it into a new one that the caller owns. The stored
// bytes are handed out on request, so that a test can damage them.
std::unique_ptr<CObject> RoundTrip(const CObject& obj, QByteArray* bytes = nullptr)
{
    QByteArray buffer;
    {
        // The storing archive must be gone before the buffer is read, so that everything written
        // has arrived in it.
        CArchive out(CArchive::store, &buffer);
        out.WriteObject(&obj);
    }
    if (bytes)
        *bytes = buffer;
    CArchive in(CArchive::load, &buffer);
    return std::unique_ptr<CObject>(in.ReadObject({RUNTIME_CLASS(COctaveManager)}));
}

TEST(OctaveManager, ArchiveRoundTripKeepsTableAndClass)
{
    const COctaveManager plain(COctaveManager::kThirdOctave, 50.0, 8000.0);
    const COctaveManagerEx calc(COctaveManager(COctaveManager::kOctave, 63.0, 4000.0));
    const COctaveManager cbw(COctaveManager::kConstantBandwidth, 10.0, 100.0, 5.0);
    const COctaveManager empty;
    // The list needs one pointer type for all its elements, which is why the derived table is cast
    // to its base.
    for (const COctaveManager* m : {&plain, static_cast<const COctaveManager*>(&calc), &cbw, &empty}) {
        std::unique_ptr<CObject> back = RoundTrip(*m);
        ASSERT_TRUE(back);
        // The comparison below sees both objects as the base class and would not notice a
        // COctaveManagerEx that came back as a plain table.
        EXPECT_EQ(back->GetRuntimeClass(), m->GetRuntimeClass());
        EXPECT_EQ(*static_cast<COctaveManager*>(back.get()), *m);
    }
}

TEST(OctaveManager, DamagedArchiveIsRefused)
{
    const COctaveManager m(COctaveManager::kThirdOctave, 50.0, 8000.0);
    QByteArray bytes;
    RoundTrip(m, &bytes);
    // The band count is the last field written: a different count must not load.
    QByteArray wrongCount = bytes;
    // Only a byte of the count changes, so the other fields still describe a valid table and the
    // mismatch alone has to be caught.
    wrongCount[wrongCount.size() - 4] = char(wrongCount[wrongCount.size() - 4] + 1);
    {
        CArchive in(CArchive::load, &wrongCount);
        EXPECT_THROW(in.ReadObject({RUNTIME_CLASS(COctaveManager)}), CArchiveException);
    }
    // Cuts of 1 to 19 bytes end the data inside different fields, and each of them must throw
    // instead of giving a partly filled table.
    for (int cut = 1; cut < 20; ++cut) {
        QByteArray truncated = bytes.left(bytes.size() - cut);
        CArchive in(CArchive::load, &truncated);
        EXPECT_THROW(in.ReadObject({RUNTIME_CLASS(COctaveManager)}), CArchiveException) << cut;
    }
    // Loading into an existing table on failure leaves it as it was.
    COctaveManager target(COctaveManager::kOctave, 125.0, 500.0);
    const COctaveManager before = target;
    QByteArray body;
    {
        CArchive out(CArchive::store, &body);
        // Serialize is not const because it also loads, so a copy of the const table is stored.
        COctaveManager source = m;
        source.Serialize(out);
    }
    // With just the last byte gone the load fails as late as it can, after the fields before it
    // were read. The target stays unchanged only if nothing is taken over before the whole body
    // has been read.
    body.chop(1);
    CArchive in(CArchive::load, &body);
    EXPECT_THROW(target.Serialize(in), CArchiveException);
    EXPECT_EQ(target, before);
}

TEST(OctaveManager, CopiesKeepTheirClass)
{
    const COctaveManager base(COctaveManager::kThirdOctave, 100.0, 1000.0);
    const COctaveManagerEx ex(base);
    EXPECT_EQ(static_cast<const COctaveManager&>(ex), base);
    // Called through a base reference, Clone must still make the derived class. The caller owns
    // the pointer it gets.
    std::unique_ptr<COctaveManager> clone(static_cast<const COctaveManager&>(ex).Clone());
    EXPECT_TRUE(clone->IsKindOf(RUNTIME_CLASS(COctaveManagerEx)));
    std::unique_ptr<COctaveManager> plainClone(base.Clone());
    EXPECT_FALSE(plainClone->IsKindOf(RUNTIME_CLASS(COctaveManagerEx)));
    std::unique_ptr<COctaveManagerEx> dup(CGfxUtil::DuplicateObjectAs(&ex));
    ASSERT_TRUE(dup);
    EXPECT_NE(dup.get(), &ex);
    EXPECT_EQ(*dup, ex);
}

} // namespace
