// The SEA data set: loss-factor matrix conventions and the static matrix operations, the
// extractions at their edges, connection bytes, serial numbers and the text form.
#include "element/CZoClfFunc.h"
#include "element/CZoData.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Returned by getters and extractions that have no result. Tests compare it with EXPECT_EQ,
// because the tolerance in ExpectRel grows with the expected value and would be about 3.4e26 here.
constexpr double kNoValue = -3.4028234663852886e+38;
// Subsystem indices into the fixture tables below. They hold only because the fixture adds the
// names "A", "B", "C" to the subsystem table in this order.
constexpr int A = 0, B = 1, C = 2;

// Loss factors of the fixture in band 0 (band 1 uses twice the CLFs): source -> receiver.
constexpr double kClf[3][3] = {{0, 0.01, 0.02}, {0.005, 0, 0.0}, {0.001, 0.0, 0}};
// The part of the loss that goes to no other subsystem, the same in both bands. The total for a
// source is this plus its row of kClf: in band 0 A has 0.05 + 0.01 + 0.02 = 0.08, B has 0.035 and
// C has 0.003.
constexpr double kIdlf[3] = {0.05, 0.03, 0.002};
// Band 0 densities. The fixture multiplies them by the band number plus one, so band 1 holds 4, 6
// and 8.
constexpr double kDensity[3] = {2.0, 3.0, 4.0};

/// A data set over A, B, C and the third-octave bands 100 and 125 Hz, with M and n set up by
/// the matrix conventions from the loss factors above.
struct SeaFixture {
    // M and n below are plain pointers to elements created with this data set as their parent. The
    // fixture never deletes them itself, so they must not be used once data is gone.
    std::unique_ptr<CZoData> data;
    CZoMatFunc* M = nullptr;
    CZoVecFunc* n = nullptr;
    std::vector<std::pair<int, QString>> messages;

    // Without the matrix the data set still gets its modal densities, so a test can tell "no loss
    // factors" from "no data at all". M stays null in that case.
    SeaFixture(bool withMatrix = true)
    {
        // The handler is static and captures this, so the fixture must stay at its address while
        // it is installed. A second fixture in the same test takes over the messages, and the
        // first one records nothing from then on.
        CZoData::SetMessageHandler([this](int id, const QString& text) { messages.emplace_back(id, text); });
        data = std::make_unique<CZoData>("SEA", nullptr, 48, COctaveManager::kThirdOctave, 100.0, 125.0);
        for (const char* s : {"A", "B", "C"})
            data->GetSubsystemTable().Add(s);
        const CZoSubsystemTable& t = data->GetSubsystemTable();
        n = new CZoVecFunc("n", t, 2, data.get(), ElementType::ModalDensity);
        if (withMatrix)
            M = new CZoMatFunc("M", t, t, 2, data.get(), ElementType::EtaMatrix);
        // Both the modal density and the CLFs grow with the band while the IDLF does not, so
        // mixing up bands, or scaling the wrong term, changes the numbers.
        for (int b = 0; b < 2; ++b) {
            const double scale = b + 1.0;
            for (int s = 0; s < 3; ++s) {
                n->DataIndex(b) = data->GetFreq(b);
                n->DataValue(b, s) = kDensity[s] * scale;
                if (!M)
                    continue;
                M->DataIndex(b) = data->GetFreq(b);
                double total = kIdlf[s];
                for (int r = 0; r < 3; ++r) {
                    if (r == s)
                        continue;
                    // The row is the receiver and the column the source, and the entry is minus
                    // the source's modal density times the CLF. For A to B this gives -2 * 0.01 =
                    // -0.02 in band 0 and -4 * 0.02 = -0.08 in band 1.
                    M->DataValue(b, r, s) = -n->DataValue(b, s) * kClf[s][r] * scale;
                    total += kClf[s][r] * scale;
                }
                // The diagonal holds the source's modal density times its total loss factor, for A
                // in band 0 2 * 0.08 = 0.16. The IDLF is not stored anywhere: it is the total less
                // the CLFs in the same column, 0.08 - 0.03 = 0.05.
                M->DataValue(b, s, s) = n->DataValue(b, s) * total;
            }
        }
    }
    ~SeaFixture() { CZoData::SetMessageHandler(nullptr); }
};

// Below a magnitude of 1 the tolerance is a fixed 1e-12, above it 1e-12 of the expected value.
void ExpectRel(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// --- matrix conventions --------------------------------------------------------------------------

TEST(ZoDataTest, MatrixOperationsKeepTheConventions)
{
    // One operation on a new fixture. The changes flag is the return value expected from the
    // operation, and the four numbers describe source A afterwards, whether or not anything was
    // stored.
    struct Case {
        const char* label;
        std::function<bool(CZoMatFunc*, CZoVecFunc*)> op;
        bool changes;
        double clfAB, idlfA, tdlfA, nA; // expected afterwards, band 0
    };
    const double tdlf = 0.05 + 0.01 + 0.02;
    // Each store holds some quantities and derives another. A new CLF keeps the IDLF and moves the
    // total: 0.05 + 0.03 + 0.02 = 0.10. A new total keeps the CLFs and moves the IDLF: 0.2 - 0.03
    // = 0.17. A new modal density keeps all loss factors, so the matrix column must be rescaled
    // with it. A refused store returns false and leaves everything as it was.
    const Case cases[] = {
        {"store CLF", [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, B, 0, 0.03, false); }, true,
         0.03, 0.05, 0.10, 2.0},
        {"store CLF 0, forced: floor 1e-20, IDLF kept",
         [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, B, 0, 0.0, true); }, true, 1e-20, 0.05,
         0.05 + 1e-20 + 0.02, 2.0},
        {"store CLF -1, forced", [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, B, 0, -1.0, true); },
         true, 1e-20, 0.05, 0.05 + 1e-20 + 0.02, 2.0},
        {"store CLF 0 without force", [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, B, 0, 0.0, false); },
         false, 0.01, 0.05, tdlf, 2.0},
        {"store CLF -1 without force",
         [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, B, 0, -1.0, false); }, false, 0.01, 0.05, tdlf,
         2.0},
        {"store CLF onto the diagonal", [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, A, 0, 0.5, true); },
         false, 0.01, 0.05, tdlf, 2.0},
        {"store CLF NaN, forced", [](auto M, auto n) { return CZoData::StoreClfValue(M, n, A, B, 0, NAN, true); },
         false, 0.01, 0.05, tdlf, 2.0},
        {"store IDLF", [](auto M, auto n) { return CZoData::StoreIDlfValue(M, n, A, 0, 0.07, false); }, true, 0.01,
         0.07, 0.10, 2.0},
        {"store IDLF 0 without force", [](auto M, auto n) { return CZoData::StoreIDlfValue(M, n, A, 0, 0.0, false); },
         false, 0.01, 0.05, tdlf, 2.0},
        {"store IDLF 0, forced", [](auto M, auto n) { return CZoData::StoreIDlfValue(M, n, A, 0, 0.0, true); }, true,
         0.01, 0.0, 0.03, 2.0},
        {"store TDLF", [](auto M, auto n) { return CZoData::StoreTDlfValue(M, n, A, 0, 0.2); }, true, 0.01, 0.17, 0.2,
         2.0},
        {"store TDLF -1", [](auto M, auto n) { return CZoData::StoreTDlfValue(M, n, A, 0, -1.0); }, false, 0.01, 0.05,
         tdlf, 2.0},
        {"double the modal density", [](auto M, auto n) { return CZoData::StoreModalDensityValue(M, n, A, 0, 4.0); },
         true, 0.01, 0.05, tdlf, 4.0},
        {"modal density 0", [](auto M, auto n) { return CZoData::StoreModalDensityValue(M, n, A, 0, 0.0); }, false,
         0.01, 0.05, tdlf, 2.0},
        {"band beyond M", [](auto M, auto n) { return CZoData::StoreTDlfValue(M, n, A, 2, 0.2); }, false, 0.01, 0.05,
         tdlf, 2.0},
        {"subsystem beyond M", [](auto M, auto n) { return CZoData::StoreIDlfValue(M, n, 3, 0, 0.2, true); }, false,
         0.01, 0.05, tdlf, 2.0},
        {"no matrix", [](auto, auto n) { return CZoData::StoreTDlfValue(nullptr, n, A, 0, 0.2); }, false, 0.01, 0.05,
         tdlf, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, so that no stored value carries over into the next one.
        SeaFixture fx;
        // A copy, taken before the operation, to compare the untouched entries against.
        const std::vector<double> before = fx.M->GetValues();
        EXPECT_EQ(c.op(fx.M, fx.n), c.changes);
        ExpectRel(CZoData::GetClfValue(fx.M, fx.n, A, B, 0), c.clfAB, "CLF A->B");
        ExpectRel(CZoData::GetIDlfValue(fx.M, fx.n, A, 0), c.idlfA, "IDLF A");
        ExpectRel(CZoData::GetTDlfValue(fx.M, fx.n, A, 0), c.tdlfA, "TDLF A");
        ExpectRel(fx.n->DataValue(0, A), c.nA, "n A");
        // The CLF into C is kept by every operation, and nothing else moves.
        ExpectRel(CZoData::GetClfValue(fx.M, fx.n, A, C, 0), 0.02, "CLF A->C");
        // Loss factors of source A live in column A alone, so a store in band 0 may alter just
        // that column in that band. All other entries must be bit for bit the same, hence no
        // tolerance.
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s)
                    if (b != 0 || s != A) {
                        // Values lie band by band, then row by row: band 1, receiver C, source A
                        // is at (1 * 3 + 2) * 3 + 0 = 15.
                        EXPECT_EQ(fx.M->DataValue(b, r, s), before[size_t((b * 3 + r) * 3 + s)]);
                    }
    }
}

TEST(ZoDataTest, SpectrumFormsStopAtTheSmallerCount)
{
    SeaFixture fx;
    // The fill value shows which slots were written: with two bands and room for four, slot 2 must
    // still be -7 afterwards.
    double out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(CZoData::GetClfSpectrum(fx.M, fx.n, A, B, out, 4), 2);
    ExpectRel(out[0], 0.01, "band 0");
    ExpectRel(out[1], 0.02, "band 1");
    EXPECT_EQ(out[2], -7.0);

    const double values[4] = {0.3, 0.4, 0.5, 0.6};
    // Four values for two bands are accepted. The surplus 0.5 and 0.6 are dropped and the call
    // still reports true.
    EXPECT_TRUE(CZoData::StoreTDlfSpectrum(fx.M, fx.n, B, values, 4));
    EXPECT_EQ(CZoData::GetTDlfSpectrum(fx.M, fx.n, B, out, 1), 1);
    ExpectRel(out[0], 0.3, "TDLF B band 0");
    ExpectRel(CZoData::GetTDlfValue(fx.M, fx.n, B, 1), 0.4, "TDLF B band 1");

    const double densities[2] = {6.0, 0.0}; // band 1 refuses 0
    // True means that something was stored, not that every band was: the 0 for band 1 is refused
    // while band 0 takes its 6.
    EXPECT_TRUE(CZoData::StoreModalDensitySpectrum(fx.M, fx.n, B, densities, 2));
    EXPECT_EQ(fx.n->DataValue(0, B), 6.0);
    // Equal to the value above for another reason: band 1 keeps the fixture's 3 * 2 = 6.
    EXPECT_EQ(fx.n->DataValue(1, B), 6.0);
    // The 0.3 was stored while the density was 3. It still reads 0.3 at density 6 because the
    // column was scaled along with the density.
    ExpectRel(CZoData::GetTDlfValue(fx.M, fx.n, B, 0), 0.3, "TDLF kept with n");

    const double clfs[2] = {0.001, 0.0};
    EXPECT_TRUE(CZoData::StoreClfSpectrum(fx.M, fx.n, B, A, clfs, 2, false));
    ExpectRel(CZoData::GetClfValue(fx.M, fx.n, B, A, 0), 0.001, "stored");
    // Band 1 keeps the fixture's CLF of 0.005 * 2 = 0.01.
    ExpectRel(CZoData::GetClfValue(fx.M, fx.n, B, A, 1), 0.01, "0 without force keeps");
    const double idlfs[2] = {0.004, 0.006};
    EXPECT_TRUE(CZoData::StoreIDlfSpectrum(fx.M, fx.n, C, idlfs, 2, false));
    EXPECT_EQ(CZoData::GetIDlfSpectrum(fx.M, fx.n, C, out, 2), 2);
    ExpectRel(out[1], 0.006, "IDLF C band 1");
}

TEST(ZoDataTest, ZeroModalDensityGivesNoValueInsteadOfInfinity)
{
    SeaFixture fx;
    // Written straight into the vector, since StoreModalDensityValue refuses 0. The matrix column
    // keeps its old entries, so a plain division by the density would give infinity.
    fx.n->DataValue(0, A) = 0.0;
    EXPECT_EQ(CZoData::GetClfValue(fx.M, fx.n, A, B, 0), kNoValue);
    EXPECT_EQ(CZoData::GetIDlfValue(fx.M, fx.n, A, 0), kNoValue);
    EXPECT_EQ(CZoData::GetTDlfValue(fx.M, fx.n, A, 0), kNoValue);
    // Unlike the static getter, which gives no value here, the extraction of a total loss factor
    // falls back to 0.
    EXPECT_EQ(fx.data->ExtractTotalDlf("A", 0), 0.0);
    // Leaving density 0 is the delicate step: scaling the column by new over old density would be
    // 5 / 0. The store must succeed and still leave the whole matrix finite.
    EXPECT_TRUE(CZoData::StoreModalDensityValue(fx.M, fx.n, A, 0, 5.0));
    EXPECT_EQ(fx.n->DataValue(0, A), 5.0);
    for (double v : fx.M->GetValues())
        EXPECT_TRUE(std::isfinite(v));
}

// --- extraction ----------------------------------------------------------------------------------

TEST(ZoDataTest, ExtractionsAtTheirEdges)
{
    // One scalar extraction by name. The fixture is built with or without its matrix, and a case
    // also fixes whether the user is told about the failure.
    struct Case {
        const char* label;
        bool withMatrix;
        std::function<double(CZoData&)> op;
        double expected;
        const char* messageName; // name in message 11611, or null for no message
    };
    // The failure values differ by quantity, and callers have to know which to test for. A total
    // loss factor gives 0 for a missing matrix or a band out of range, while the CLF and IDLF give
    // kNoValue. An unknown name is reported for the loss factors but passes silently for the modal
    // density. The total for B in band 1 is 0.03 + 0.005 * 2 = 0.04.
    const Case cases[] = {
        {"CLF", true, [](CZoData& d) { return d.ExtractClf("A", "B", 1); }, 0.02, nullptr},
        {"CLF, band = count", true, [](CZoData& d) { return d.ExtractClf("A", "B", 2); }, kNoValue, nullptr},
        {"CLF, negative band", true, [](CZoData& d) { return d.ExtractClf("A", "B", -1); }, kNoValue, nullptr},
        {"CLF, no matrix", false, [](CZoData& d) { return d.ExtractClf("A", "B", 0); }, kNoValue, nullptr},
        {"CLF, missing source", true, [](CZoData& d) { return d.ExtractClf("Q", "B", 0); }, kNoValue, "Q"},
        {"CLF, missing receiver", true, [](CZoData& d) { return d.ExtractClf("A", "R", 0); }, kNoValue, "R"},
        {"IDLF", true, [](CZoData& d) { return d.ExtractIntrinsicDlf("C", 0); }, 0.002, nullptr},
        {"IDLF, band = count", true, [](CZoData& d) { return d.ExtractIntrinsicDlf("C", 2); }, kNoValue, nullptr},
        {"IDLF, no matrix", false, [](CZoData& d) { return d.ExtractIntrinsicDlf("C", 0); }, kNoValue, nullptr},
        {"IDLF, missing name", true, [](CZoData& d) { return d.ExtractIntrinsicDlf("Q", 0); }, kNoValue, "Q"},
        {"TDLF", true, [](CZoData& d) { return d.ExtractTotalDlf("B", 1); }, 0.03 + 0.01, nullptr},
        {"TDLF, band = count gives 0", true, [](CZoData& d) { return d.ExtractTotalDlf("B", 2); }, 0.0, nullptr},
        {"TDLF, no matrix gives 0", false, [](CZoData& d) { return d.ExtractTotalDlf("B", 0); }, 0.0, nullptr},
        {"TDLF, missing name", true, [](CZoData& d) { return d.ExtractTotalDlf("Q", 0); }, kNoValue, "Q"},
        {"modal density", true, [](CZoData& d) { return d.ExtractModalDensity("C", 1); }, 8.0, nullptr},
        {"modal density without M", false, [](CZoData& d) { return d.ExtractModalDensity("C", 0); }, 4.0, nullptr},
        {"modal density, missing name: no message", true,
         [](CZoData& d) { return d.ExtractModalDensity("Q", 0); }, kNoValue, nullptr},
        {"modal density, band = count", true, [](CZoData& d) { return d.ExtractModalDensity("C", 2); }, kNoValue,
         nullptr},
        {"wave number missing", true, [](CZoData& d) { return d.ExtractWaveNumber("C", 0); }, kNoValue, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SeaFixture fx(c.withMatrix);
        const double v = c.op(*fx.data);
        // The two fallback values are compared exactly, so that a tiny number is not taken for 0,
        // nor some other huge negative number for kNoValue.
        if (c.expected == kNoValue || c.expected == 0.0)
            EXPECT_EQ(v, c.expected);
        else
            ExpectRel(v, c.expected, c.label);
        // Exactly one message is expected, so a lookup that reports the same name twice fails as
        // well.
        if (c.messageName) {
            ASSERT_EQ(fx.messages.size(), 1u);
            EXPECT_EQ(fx.messages[0].first, 11611);
            EXPECT_TRUE(fx.messages[0].second.contains(c.messageName));
        } else {
            EXPECT_TRUE(fx.messages.empty());
        }
    }
}

TEST(ZoDataTest, ArrayExtractionsRefuseCountsBeyondTheBands)
{
    SeaFixture fx;
    // The fixture has no wave numbers of its own. The data set is given as parent, so the pointer
    // is not kept here.
    new CZoVecFunc("k", fx.data->GetSubsystemTable(), 2, fx.data.get(), ElementType::WaveNumber);
    double out[3] = {};
    EXPECT_TRUE(fx.data->ExtractClf("B", "A", out, 2));
    ExpectRel(out[1], 0.01, "CLF B->A band 1");
    // The array forms answer with true or false and refuse a count above the number of bands,
    // whereas the static GetClfSpectrum cuts the count down and returns how many it wrote.
    EXPECT_FALSE(fx.data->ExtractClf("B", "A", out, 3));
    EXPECT_TRUE(fx.data->ExtractTotalDlf("A", out, 2));
    ExpectRel(out[0], 0.08, "TDLF A");
    EXPECT_FALSE(fx.data->ExtractIntrinsicDlf("A", out, 3));
    EXPECT_TRUE(fx.data->ExtractModalDensity("B", out, 2));
    EXPECT_EQ(out[1], 6.0);
    EXPECT_FALSE(fx.data->ExtractModalDensity("B", out, 3));
    EXPECT_FALSE(fx.data->ExtractModalDensity("Q", out, 1));
    EXPECT_TRUE(fx.data->ExtractWaveNumber("B", out, 2));
    EXPECT_FALSE(fx.data->ExtractWaveNumber("Q", out, 2));
    // Neither the refused counts nor the unknown name in the modal density and wave number calls
    // may raise a message. The CLF call that follows is the first to do so.
    EXPECT_TRUE(fx.messages.empty());
    EXPECT_FALSE(fx.data->ExtractClf("A", "Q", out, 2));
    EXPECT_EQ(fx.messages.size(), 1u);

    SeaFixture bare(false);
    EXPECT_FALSE(bare.data->ExtractClf("A", "B", out, 1));
    EXPECT_FALSE(bare.data->ExtractTotalDlf("A", out, 1));
}

TEST(ZoDataTest, ElementExtractionsHoldEachDirectionUnderItsSource)
{
    SeaFixture fx;
    // This overload makes an element and adds it to the data set. A single element serves both
    // directions of the pair, and its name takes the order of the arguments.
    CZoClfFunc* f = fx.data->ExtractClf("B", "A");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetID(), ElementType::ClfFunc);
    EXPECT_EQ(f->GetName(), "CLF [B <-> A]");
    EXPECT_EQ(f->GetParent(), fx.data.get());
    ASSERT_EQ(f->GetDataCount(), 2);
    EXPECT_EQ(f->DataIndex(1), 125.0);
    // Values are looked up by source: the slot of A holds A to B, 0.01 * 2 = 0.02 in band 1, and
    // the slot of B holds B to A, 0.005 * 2 = 0.01.
    ExpectRel(f->DataValue(1, f->GetIndex("A")), 0.02, "A->B under A");
    ExpectRel(f->DataValue(1, f->GetIndex("B")), 0.01, "B->A under B");
    // Taken after the first extraction, so that repeated and failed calls can be shown to add no
    // child.
    const int children = fx.data->GetChildCount();
    EXPECT_EQ(fx.data->ExtractClf("A", "B"), f); // found again, either order
    EXPECT_EQ(fx.data->GetChildCount(), children);
    EXPECT_EQ(fx.data->GetClf("A", "B"), f);
    // With the third argument true the order of the names counts, and the element was made for B
    // and A.
    EXPECT_EQ(fx.data->GetClf("A", "B", true), nullptr);

    EXPECT_EQ(fx.data->ExtractClf("A", "A"), nullptr);
    EXPECT_EQ(fx.data->ExtractClf("A", "Q"), nullptr);
    EXPECT_EQ(fx.data->GetChildCount(), children); // nothing made for a failed pair

    CZoDlfFunc* t = fx.data->ExtractTotalDlf("C");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetID(), ElementType::TotalDlf);
    EXPECT_EQ(t->GetName(), "Total DLF [C]");
    EXPECT_EQ(t->GetSubsystem(), "C");
    // C loses 0.002 by itself and 0.001 to A; its CLF to B is 0.
    ExpectRel(t->DataValue(0), 0.003, "TDLF C");
    EXPECT_EQ(fx.data->GetTotalDlf("C"), t);
    CZoDlfFunc* i = fx.data->ExtractIntrinsicDlf("C");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->GetID(), ElementType::IntrinsicDlf);
    ExpectRel(i->DataValue(1), 0.002, "IDLF C");
    EXPECT_EQ(fx.data->ExtractIntrinsicDlf("C"), i);
    EXPECT_EQ(fx.data->ExtractIntrinsicDlf("Q"), nullptr);

    SeaFixture bare(false);
    EXPECT_EQ(bare.data->ExtractTotalDlf("C"), nullptr);
    // Only the modal density vector is there: the failed extraction must not leave an empty
    // element behind.
    EXPECT_EQ(bare.data->GetChildCount(), 1);
}

TEST(ZoDataTest, ChildrenAreFoundByTypeAndClass)
{
    SeaFixture fx;
    EXPECT_EQ(fx.data->GetEtaMatrix(), fx.M);
    EXPECT_EQ(fx.data->GetClfDlfMatrix(), fx.M);
    EXPECT_EQ(fx.data->GetModalDensity(), fx.n);
    EXPECT_EQ(fx.data->GetWaveNumber(), nullptr);
    // A spectrum that happens to carry type 4 is no modal density.
    SeaFixture other(false);
    // The real modal density has to go first, or the lookup would find it and the odd element
    // would prove nothing. The fixture's n must not be used after this.
    other.data->DeleteChild(other.n);
    new CZoFunc("odd", 2, other.data.get(), ElementType::ModalDensity);
    EXPECT_EQ(other.data->GetModalDensity(), nullptr);
}

// --- connections ---------------------------------------------------------------------------------

TEST(ZoDataTest, ConnectionBytesFollowTheMatrix)
{
    SeaFixture fx;
    // Divided by the density of A this gives -1e-16, too weak to count as connected. Band 0 keeps
    // its 0.02, so the pair differs between bands.
    fx.M->DataValue(1, C, A) = -fx.n->DataValue(1, A) * 1e-16; // below the limit in band 1
    CZoSubsystemTable plain;
    for (const char* s : {"A", "B", "C"})
        plain.Add(s);
    // The table has to be set before UpdateConnectionInfo, which fills in the bytes for its names
    // from the matrix.
    EXPECT_TRUE(fx.data->CreateConnectionInfo(plain));
    EXPECT_TRUE(fx.data->UpdateConnectionInfo());
    EXPECT_EQ(fx.data->IsConnected("B", "A", 0), 1); // receiver B, source A
    EXPECT_EQ(fx.data->IsConnected("C", "A", 0), 1);
    EXPECT_EQ(fx.data->IsConnected("C", "A", 1), 0);
    EXPECT_EQ(fx.data->IsConnected("C", "B", 0), 0); // no CLF B->C
    EXPECT_EQ(fx.data->IsConnected("A", "A", 0), 1); // the diagonal
    // An unknown name or a band outside the range reads as not connected instead of failing.
    EXPECT_EQ(fx.data->IsConnected("A", "Q", 0), 0);
    EXPECT_EQ(fx.data->IsConnected("B", "A", 2), 0);
    EXPECT_EQ(fx.data->IsConnected("B", "A", -1), 0);

    // This call takes positions in the connection table, receiver first, while IsConnected takes
    // names.
    fx.data->SetConnection(2, 1, 1, CZoData::kConnOther); // (C, B) in band 1
    CZoSubsystemTable out;
    // An entry left from earlier use, which GetConnections must clear: A is expected at index 0.
    out.Add("stale");
    EXPECT_EQ(fx.data->GetConnections("B", out, 0, 255), 2);
    EXPECT_EQ(out.GetIndex("A"), 0);
    EXPECT_EQ(out.GetIndex("C"), 1);
    // The mask picks the kinds of connection. C is tied to B only through the kConnOther byte set
    // above, so the analytical mask leaves A alone.
    EXPECT_EQ(fx.data->GetConnections("B", out, 0, CZoData::kConnAnalytical), 1);
    EXPECT_EQ(out.GetIndex("C"), -1);

    // Every name's partners at once are what GetConnections lists name by name (the diagonal
    // byte of A does not make A its own partner).
    for (const int mask : {255, int(CZoData::kConnAnalytical), int(CZoData::kConnOther)}) {
        // Holds, for each position in the connection table, the positions of its partners, in
        // ascending order and without the subsystem itself.
        const std::vector<std::vector<int>> partners = fx.data->GetConnectionPartners(mask);
        ASSERT_EQ(partners.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            fx.data->GetConnections(plain[i], out, 0, mask);
            std::vector<int> listed;
            for (int k = 0; k < out.GetCount(); ++k)
                listed.push_back(plain.GetIndex(out[k]));
            // GetConnections is not held to any order here, so its result is sorted before it is
            // compared with the partner lists.
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(partners[size_t(i)], listed) << "mask " << mask << ", " << plain[i].toStdString();
        }
    }

    // The bytes travel with the data set.
    QByteArray buffer;
    CArchive store(CArchive::store, &buffer);
    store.WriteObject(fx.data.get());
    CArchive load(CArchive::load, &buffer);
    // The object read back belongs to the caller, and the allow list names the class that may be
    // created.
    std::unique_ptr<CZoData> copy(load.ReadObjectAs<CZoData>(CClassAllowList{RUNTIME_CLASS(CZoData)}));
    ASSERT_TRUE(copy);
    for (const char* r : {"A", "B", "C"})
        for (const char* s : {"A", "B", "C"})
            for (int b = 0; b < 2; ++b)
                EXPECT_EQ(copy->IsConnected(r, s, b), fx.data->IsConnected(r, s, b)) << r << s << b;

    // Clearing a byte to 0 in the only band that held it leaves nothing connected.
    fx.data->SetConnection(2, 1, 1, 0);
    EXPECT_EQ(fx.data->GetConnections("B", out, 0, CZoData::kConnOther), 0);
}

TEST(ZoDataTest, ConnectionUpdateNeedsMatrixAndKnownNames)
{
    // Z is in the connection table but not in the matrix. The update must fail and name it, as
    // there is no row or column to take its bytes from.
    CZoSubsystemTable plain;
    plain.Add("A");
    plain.Add("Z");
    SeaFixture fx;
    fx.data->CreateConnectionInfo(plain);
    EXPECT_FALSE(fx.data->UpdateConnectionInfo());
    ASSERT_EQ(fx.messages.size(), 1u);
    EXPECT_TRUE(fx.messages[0].second.contains("Z"));

    SeaFixture bare(false);
    bare.data->CreateConnectionInfo(plain);
    EXPECT_FALSE(bare.data->UpdateConnectionInfo());
}

// The connection table need not list the subsystems in the matrix's order: every pair and band
// is connected exactly where its matrix entry divided by the source's modal density passes the
// limit, whichever order either table has.
TEST(ZoDataTest, ConnectionsFollowTheMatrixInAnyTableOrder)
{
    SeaFixture fx;
    fx.M->DataValue(1, C, A) = -fx.n->DataValue(1, A) * 1e-16;
    fx.M->DataValue(0, B, C) = 0.0; // a stored coupling that is silent in one band
    CZoSubsystemTable plain;
    // The matrix has A, B, C, so position 0 means C here and A there. An update that used
    // positions in place of names would mix up the pairs.
    for (const char* s : {"C", "A", "B"})
        plain.Add(s);
    ASSERT_TRUE(fx.data->CreateConnectionInfo(plain));
    ASSERT_TRUE(fx.data->UpdateConnectionInfo());
    const char* names[] = {"A", "B", "C"};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b < 2; ++b) {
                // The density is that of the column, the source. On the diagonal this is the total
                // loss factor, for A in band 0 0.16 / 2 = 0.08, so each subsystem counts as
                // connected to itself.
                const double ratio = fx.M->DataValue(b, r, c) / fx.n->DataValue(b, c);
                EXPECT_EQ(fx.data->IsConnected(names[r], names[c], b), std::fabs(ratio) >= CZoData::kConnectionLimit ? 1 : 0)
                    << names[r] << " from " << names[c] << " band " << b;
            }
}

// The stored connection bytes do not depend on the order the connections were made in: the same
// connections made forwards and backwards store the same bytes, and a data set read back stores
// the bytes it was read from (an opened document saves what it opened).
TEST(ZoDataTest, ConnectionsStoreTheSameBytesWhateverTheirOrder)
{
    auto make = [](bool backwards) {
        // The serial number is stored with the data set, so without this reset the two archives
        // would differ in that number alone.
        CZoData::SetCreationCount(900); // both with one serial number
        auto data = std::make_unique<CZoData>("SEA", nullptr, 48, COctaveManager::kThirdOctave, 100.0, 125.0);
        CZoSubsystemTable plain;
        for (int i = 0; i < 12; ++i)
            plain.Add(QStringLiteral("S%1").arg(i));
        data->CreateConnectionInfo(plain);
        // The test below leaves out the pairs whose i + j is a multiple of 4, 36 of the 144, so
        // 108 connections remain, each in just one of the two bands.
        std::vector<std::tuple<int, int, int>> set;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                if ((i * 7 + j * 3) % 4 != 0)
                    set.emplace_back(i, j, (i + j) % 2);
        if (backwards)
            std::reverse(set.begin(), set.end());
        for (const auto& [i, j, band] : set)
            data->SetConnection(i, j, band, CZoData::kConnAnalytical);
        return data;
    };
    auto store = [](const CZoData& data) {
        QByteArray buffer;
        CArchive out(CArchive::store, &buffer);
        out.WriteObject(&data);
        return buffer;
    };
    // The data set made here is a temporary that lives until the end of the full expression, long
    // enough for the store lambda to write it.
    const QByteArray forwards = store(*make(false));
    EXPECT_EQ(store(*make(true)), forwards);

    // Loading needs a buffer it may modify, while forwards stays const as the reference for the
    // last comparison.
    QByteArray again = forwards;
    CArchive in(CArchive::load, &again);
    std::unique_ptr<CZoData> read(in.ReadObjectAs<CZoData>(CClassAllowList{RUNTIME_CLASS(CZoData)}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->IsConnected("S1", "S2", 1), 1); // (1 * 7 + 2 * 3) % 4 != 0, band (1 + 2) % 2
    EXPECT_EQ(read->IsConnected("S0", "S0", 0), 0);
    EXPECT_EQ(store(*read), forwards);
}

// --- identity and storage ----------------------------------------------------------------------

TEST(ZoDataTest, SerialNumbersStayUniqueAcrossSessions)
{
    // The creation count is static and other tests change it, so the first two numbers are
    // compared with each other and not with fixed values.
    CZoData a;
    CZoData b;
    EXPECT_GT(b.GetSerialNumber(), a.GetSerialNumber());
    EXPECT_EQ(CZoData::GetCreationCount(), b.GetSerialNumber());

    // A saved data set of a later session...
    CZoData::SetCreationCount(500);
    // A new data set takes the count plus one: 500 gives 501.
    CZoData saved("saved", nullptr, 48, COctaveManager::kOctave, 125, 1000);
    ASSERT_EQ(saved.GetSerialNumber(), 501);
    QByteArray buffer;
    CArchive store(CArchive::store, &buffer);
    store.WriteObject(&saved);

    // ...loaded by a session whose count starts lower must not hand out its number again.
    CZoData::SetCreationCount(3);
    // Reading restores the stored number 501 and must also lift the count from 3 to at least that,
    // or later data sets would in time reach 501 again.
    CArchive load(CArchive::load, &buffer);
    std::unique_ptr<CZoData> loaded(load.ReadObjectAs<CZoData>(CClassAllowList{RUNTIME_CLASS(CZoData)}));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetSerialNumber(), 501);
    CZoData next;
    EXPECT_GT(next.GetSerialNumber(), 501);

    // A count set above every serial is respected.
    CZoData::SetCreationCount(10000);
    CZoData later;
    EXPECT_EQ(later.GetSerialNumber(), 10001);
}

TEST(ZoDataTest, ArchiveRoundTripKeepsBandsTableOrderAndChildren)
{
    SeaFixture fx;
    // A merge order of 3 is what makes IsMerge true for the copy below.
    fx.data->SetMergeOrder(3);
    QByteArray buffer;
    CArchive store(CArchive::store, &buffer);
    store.WriteObject(fx.data.get());
    CArchive load(CArchive::load, &buffer);
    std::unique_ptr<CZoData> copy(load.ReadObjectAs<CZoData>(CClassAllowList{RUNTIME_CLASS(CZoData)}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "SEA");
    EXPECT_EQ(copy->GetID(), 48);
    EXPECT_EQ(copy->GetFreqDomainType(), COctaveManager::kThirdOctave);
    EXPECT_EQ(copy->GetFreqCount(), 2);
    EXPECT_EQ(copy->GetStartFreq(), 100.0);
    EXPECT_EQ(copy->GetEndFreq(), 125.0);
    EXPECT_EQ(copy->GetSubsystemTable(), fx.data->GetSubsystemTable());
    EXPECT_EQ(copy->GetMergeOrder(), 3);
    EXPECT_TRUE(copy->IsMerge());
    EXPECT_EQ(copy->GetSerialNumber(), fx.data->GetSerialNumber());
    ASSERT_TRUE(copy->GetEtaMatrix());
    EXPECT_EQ(*copy->GetEtaMatrix(), *fx.M);
    // Needs both the matrix and the modal densities from the archive: 0.02 * 2 = 0.04 in band 1.
    ExpectRel(copy->ExtractClf("A", "C", 1), 0.04, "CLF after load");

    // Every cut is shorter than the whole archive, from empty upwards in steps of 7 bytes, so each
    // must end in CArchiveException.
    for (qsizetype len = 0; len < buffer.size(); len += 7) {
        QByteArray cut = buffer.left(len);
        CArchive in(CArchive::load, &cut);
        // The delete matters only if a cut archive is read without an exception: the object is
        // then freed while the test reports the failure.
        EXPECT_THROW(delete in.ReadObject(CClassAllowList{RUNTIME_CLASS(CZoData)}), CArchiveException);
    }
}

// --- text form -----------------------------------------------------------------------------------

TEST(ZoDataTest, OneWattInputPowerTextIsWrittenByteForByte)
{
    // The body of a one-watt input-power file for three inputs over 100 Hz to 1 kHz.
    CZoData d("1W[Door]", nullptr, 60, COctaveManager::kThirdOctave, 100.0, 1000.0);
    // The bands are 100, 125, 160, 200, 250, 315, 400, 500, 630, 800 and 1000 Hz.
    ASSERT_EQ(d.GetFreqCount(), 11);
    const char* inputs[] = {"P1-F", "P2-F", "P3-F"};
    for (const char* name : inputs) {
        d.GetSubsystemTable().Add(name);
        // The data set is the parent, and the last argument becomes the element's ID, which the
        // text form writes after the name. The three inputs share one watt equally.
        auto* p = new CZoPowerFunc(QStringLiteral("Input Power (W) [%1]").arg(name), name, d.GetFreqCount(), &d, 3);
        p->SetAllValues(1.0 / 3.0);
    }
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    CZoTextFile out(&device);
    // Writes the name, the domain, the first and last band, the subsystems and an empty line, but
    // not the child elements; those are written one by one below.
    ASSERT_TRUE(d.Export(out));
    ASSERT_TRUE(out.WriteString("\n[Input powers]\n")); // the general data set's section line
    // The cast holds because nothing but CZoPowerFunc children was added to this data set.
    for (int i = 0; i < d.GetChildCount(); ++i)
        ASSERT_TRUE(static_cast<CZoPowerFunc*>(d.GetChild(i))->Export(out));

    std::string expected = "[1W[Door]]\r\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\r\n100\r\n1000\r\n";
    for (const char* name : inputs)
        expected += std::string(name) + "\r\n";
    // One line break ends the empty line of the data set and the other is the one written before
    // the section line. The text file turns each "\n" into "\r\n".
    expected += "\r\n\r\n[Input powers]\r\n";
    for (const char* name : inputs) {
        expected += "[Input Power (W) [" + std::string(name) + "]]\t3\r\n" + name;
        for (int b = 0; b < 11; ++b)
            expected += "\t3.33333333e-01";
        expected += "\r\n";
    }
    EXPECT_EQ(bytes.toStdString(), expected);

    // Read back the way a general data set reads its section.
    device.close();
    // Opening the buffer again puts the position back at its start.
    device.open(QIODevice::ReadOnly);
    CZoTextFile in(&device);
    CZoData back;
    ASSERT_TRUE(back.Import(in)) << in.GetError().toStdString();
    EXPECT_EQ(back.GetName(), "1W[Door]");
    EXPECT_EQ(back.GetFreqCount(), 11);
    EXPECT_EQ(back.GetFreq(10), 1000.0);
    EXPECT_EQ(back.GetSubsystemTable(), d.GetSubsystemTable());
    QString line;
    // Import has already used up the empty line that ends the subsystem list, so this reads the
    // second one, from the section header.
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, "[Input powers]");
    int read = 0;
    // The number of elements is not stored, so reading goes on until Import returns false. At the
    // end of the text that must not count as an error, which HasError checks after the loop.
    for (;;) {
        auto p = std::make_unique<CZoPowerFunc>(QString(), QString(), back.GetFreqCount(), nullptr, 3);
        if (!p->Import(in))
            break;
        EXPECT_EQ(p->GetSubsystem(), inputs[read]);
        EXPECT_EQ(p->GetID(), 3);
        // The text holds nine significant digits, so a third comes back about 3.3e-10 too small.
        EXPECT_NEAR(p->DataValue(10), 1.0 / 3.0, 1e-8);
        ++read;
    }
    EXPECT_EQ(read, 3);
    EXPECT_FALSE(in.HasError());
}

TEST(ZoDataTest, DataSetTextWithoutSubsystemsAndFailures)
{
    {
        CZoData d("Empty", nullptr, 60, COctaveManager::kOctave, 125.0, 500.0);
        QByteArray bytes;
        QBuffer device(&bytes);
        device.open(QIODevice::WriteOnly);
        CZoTextFile out(&device);
        ASSERT_TRUE(d.Export(out));
        EXPECT_EQ(bytes, QByteArray("[Empty]\r\nOCTAVE_FREQUENCY_DOMAIN\r\n125\r\n500\r\n\r\n"));
    }
    // Each text breaks one rule of the header: name in brackets, known domain, numeric bands,
    // first band not above the last, and all lines present.
    const struct {
        const char* label;
        const char* text;
    } bad[] = {
        {"empty file", ""},
        {"no brackets", "Name\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n200\n\n"},
        {"unknown domain", "[N]\nUSER_DOMAIN\n100\n200\n\n"},
        {"bad number", "[N]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n1oo\n200\n\n"},
        {"first band above the last", "[N]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n2000\n200\n\n"},
        {"ends early", "[N]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.label);
        QByteArray bytes(c.text);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        CZoTextFile in(&device, "data.txt");
        // Filled in before the import so that a partial read would show: after a failure the name,
        // the bands and the subsystem must all be as before.
        CZoData d("Kept", nullptr, 60, COctaveManager::kThirdOctave, 100.0, 125.0);
        d.GetSubsystemTable().Add("A");
        EXPECT_FALSE(d.Import(in));
        // The name given to the text file leads the error text, so the user can tell which file
        // was at fault.
        EXPECT_TRUE(in.GetError().startsWith("data.txt")) << in.GetError().toStdString();
        EXPECT_EQ(d.GetName(), "Kept");
        EXPECT_EQ(d.GetFreqCount(), 2);
        EXPECT_EQ(d.GetSubsystemCount(), 1);
    }
}

TEST(ZoDataTest, TextLoaderReplacesBuiltInNames)
{
    // Supplies a text for one ID only and a null string for the rest. The %s is filled with the
    // subsystem's name.
    CZoData::SetTextLoader([](int id) { return id == 11610 ? QStringLiteral("TDLF(%s)") : QString(); });
    SeaFixture fx;
    CZoDlfFunc* t = fx.data->ExtractTotalDlf("A");
    // Reset before the assertion, because a failing ASSERT_TRUE leaves the test at once and the
    // static loader would stay in place for later tests.
    CZoData::SetTextLoader(nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetName(), "TDLF(A)");
    // With the loader gone, the ID leads back to the built-in text, whose two placeholders are
    // filled in order.
    EXPECT_EQ(CZoData::FormatText(11608, {"A", "B"}), "CLF [A <-> B]");
}

TEST(ZoDataTest, FormatTextFillsEachPlaceholderInTurn)
{
    // These cases use the overload that takes the format itself instead of a text ID.
    struct Case {
        const char* format;
        QStringList args;
        const char* text;
    } cases[] = {
        {"SPL [%s]", {"Cabin"}, "SPL [Cabin]"},
        {"%s-%s", {"A"}, "A-"},           // a missing argument gives nothing
        {"%d %s", {"x", "y"}, "%d x"},    // only "%s" is a placeholder
        {"100%", {"x"}, "100%"},          // a trailing percent stays
        {"", {"x"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZoData::FormatText(QString::fromLatin1(c.format), c.args), QString::fromLatin1(c.text)) << c.format;
}

} // namespace
