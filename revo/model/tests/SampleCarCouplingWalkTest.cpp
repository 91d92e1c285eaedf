// On the sample vehicle, everything that walks the loss-factor matrix by its couplings gives what
// a walk of every entry gives: column sums, stores that keep a column's balance, the loss-factor
// check and its correction, the update log, power-balance and net-power rows. Each case is run
// both ways on its own copy of the data.
#include "AseaTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CEtaMatrixCorrection.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CUpdateLog.h"

#include "element/CZoData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

using namespace asea_test;

namespace {

// Differs from two pi by less than one part in 1e15, far below the 1e-12 tolerance of the final
// comparison.
constexpr double kWalkTwoPi = 6.28318530717959;

// Imports a private copy of the sample car for the test and keeps a borrowed pointer to its matrix
// data. SetUp uses fatal assertions, so the test body does not run when the import fails.
class SampleCarCouplingWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The import works on files in the temporary directory, so the original sample is not
        // touched.
        ASSERT_TRUE(CopySampleCar(QDir(m_dir.path())));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_data = m_project->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(m_data, nullptr);
        ASSERT_NE(m_data->GetEtaMatrix(), nullptr);
        ASSERT_NE(m_data->GetModalDensity(), nullptr);
    }

    /// A solved result of a few sources.
    CHSEAResultData* Solve()
    {
        auto* inputs = new CHSEAGeneralData("Inputs", m_project.get(), ElementType::InputPowerData,
                                            m_data->GetFreqDomainType(), m_data->GetStartFreq(), m_data->GetEndFreq());
        // The sources get 1e-3, 3e-3 and 9e-3 in band 0, and each further band adds a tenth of
        // that level: the first source has 1.2e-3 in band 2. Unequal levels keep the energies from
        // being uniform.
        double level = 1e-3;
        for (const char* source : {"Hood-F", "Undertray-F", "Engine bay-"}) {
            CZoPowerFunc* f = inputs->CreateInputPowerFunc(source, CHSEAGeneralData::kInputPower);
            // A fatal assertion is not possible in a function that returns a value, so the loop
            // below checks the pointer again.
            EXPECT_NE(f, nullptr);
            for (int b = 0; f && b < f->GetDataCount(); ++b)
                f->DataValue(b) = level * (1.0 + 0.1 * b);
            level *= 3.0;
        }
        auto* result = new CHSEAResultData(m_data, "Result", m_project.get(), nullptr);
        EXPECT_TRUE(result->SetInputPower(inputs, 0));
        EXPECT_EQ(result->Update(m_data, 1, 0, 0), 1);
        return result;
    }

    // Members are destroyed in reverse order, so the project goes first, while the directory and
    // the context that points to it still exist.
    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;
};

/// A fresh copy of the data set's matrix, for a case that changes it.
std::unique_ptr<CZoMatFunc> Copy(const CZoMatFunc& M)
{
    // The copy starts with the same tables and band count as the source, and the assignment then
    // brings over the values.
    auto copy = std::make_unique<CZoMatFunc>(M.GetName(), M.GetRowTable(), M.GetColTable(), M.GetDataCount());
    *copy = M;
    return copy;
}

// Flattens the matrix by band, then row, then column. Both sides of a case use this order, since
// their results are compared index by index. The const reference selects the reading form of
// DataValue.
std::vector<double> DenseValues(const CZoMatFunc& M)
{
    std::vector<double> out;
    for (int b = 0; b < M.GetDataCount(); ++b)
        for (int r = 0; r < M.GetRowSubsystemCount(); ++r)
            for (int c = 0; c < M.GetColSubsystemCount(); ++c)
                out.push_back(M.DataValue(b, r, c));
    return out;
}

bool Flexural(const QString& name)
{
    return CGfxUtil::GetWaveType(name, 0) == CGfxUtil::kWaveFlexural;
}

} // namespace

TEST_F(SampleCarCouplingWalkTest, EveryWalkerByCouplingAgreesWithTheDenseWalk)
{
    // This refers to the live matrix of the data set, not to a copy. Whatever is swapped into the
    // data set is seen through M as well, until it is restored.
    const CZoMatFunc& M = *m_data->GetEtaMatrix();
    const CZoVecFunc& n = *m_data->GetModalDensity();
    const int N = M.GetColSubsystemCount();
    // Matrix and modal density may differ in length, so loops that read both stop at the shorter
    // one.
    const int bands = std::min(M.GetDataCount(), n.GetDataCount());
    ASSERT_GT(N, 40);
    // Requires fewer than a quarter of all entries to be couplings, for example under 2500 when N
    // is 100. On a full matrix the two walks would visit the same entries and the comparison would
    // show little.
    ASSERT_LT(M.GetCouplingCount(), N * N / 4) << "the sample car is a sparse model";

    // Flexural columns whose diagonal is set below the sum of their couplings, so the check has
    // records to find and correct.
    std::vector<int> weak;
    for (int c = 0; c < N && weak.size() < 5; ++c)
        if (Flexural(M.GetColSubsystem(c)) && M.GetColCouplings(c).size() > 2)
            weak.push_back(c);
    ASSERT_EQ(weak.size(), 5u);
    // Sums come from the unchanged M and only the copy is written, so the order of the columns
    // does not matter.
    auto weakened = [&] {
        auto copy = Copy(M);
        for (int c : weak)
            for (int b = 0; b < bands; ++b) {
                double off = 0.0;
                for (int r = 0; r < N; ++r)
                    if (r != c)
                        off += M.DataValue(b, r, c);
                // Puts the ratio of diagonal to coupling sum at 0.5: a sum of -0.04 gives a
                // diagonal of 0.02. The check reports ratios above 0 and up to 1, so these columns
                // are certain to qualify if their sum is not zero.
                copy->DataValue(b, c, c) = 0.5 * std::abs(off);
            }
        return copy;
    };
    // The check runs on a data set: the weakened matrix is swapped in for the call.
    auto withMatrix = [&](CZoMatFunc& replacement, const std::function<void()>& run) {
        CZoMatFunc saved(QString(), M.GetRowTable(), M.GetColTable(), M.GetDataCount());
        saved = M;
        *m_data->GetEtaMatrix() = replacement;
        run();
        // The result must be taken out before the saved matrix is put back, or the corrections
        // would be lost. The restore matters because the later cases read M.
        replacement = *m_data->GetEtaMatrix();
        *m_data->GetEtaMatrix() = saved;
    };

    // Solved while the matrix is still as imported. The power-balance case compares against the
    // same unweakened values.
    CHSEAResultData* result = Solve();
    ASSERT_NE(result, nullptr);
    const CZoVecFunc* e = result->GetModalEnergyData(0);
    ASSERT_NE(e, nullptr);
    // Net powers of global CLFs on the pattern of the matrix (as a solve with them writes).
    while (CMElement* old = result->FindNetPowerData())
        result->DeleteChild(old, true);
    auto* net = new CGcNetPowerData(QStringLiteral("Net"), M.GetRowTable(), M.GetDataCount(), result);
    // Fills every third coupling with a value of its own, so a mixed-up row, column or band shows.
    // Coupling 3 in band 1 gets 1e-6 * 4 * 2 = 8e-6.
    for (int k = 0; k < M.GetCouplingCount(); k += 3)
        for (int b = 0; b < M.GetDataCount(); ++b)
            net->DataValue(b, M.GetCouplingRow(k), M.GetCouplingCol(k)) = 1e-6 * (k + 1) * (b + 1);
    const int count = result->GetSubsystemCount();
    // With equal tables, one index means the same subsystem in the result, the matrix and the
    // net-power data.
    ASSERT_EQ(result->GetSubsystemTable(), M.GetRowTable());

    // Both functions return their values as one flat list in the same order. They capture the
    // locals of the test by reference and must therefore run before it returns.
    struct Case {
        const char* what;
        std::function<std::vector<double>()> byCoupling;
        std::function<std::vector<double>()> dense;
    };
    const Case cases[] = {
        {"intrinsic DLF (column sums)",
         [&] {
             std::vector<double> out;
             for (int b = 0; b < bands; ++b)
                 for (int s = 0; s < N; ++s)
                     out.push_back(CZoData::GetIDlfValue(&M, &n, s, b));
             return out;
         },
         [&] {
             std::vector<double> out;
             for (int b = 0; b < bands; ++b)
                 for (int s = 0; s < N; ++s) {
                     // The diagonal is part of this sum, unlike in the sums called off elsewhere
                     // in the test.
                     double sum = 0.0;
                     for (int r = 0; r < N; ++r)
                         sum += M.DataValue(b, r, s);
                     // A subsystem without modal density has no intrinsic value, so the marker is
                     // expected instead of a division by zero.
                     out.push_back(n.DataValue(b, s) == 0.0 ? CZoData::kNoValue : sum / n.DataValue(b, s));
                 }
             return out;
         }},
        {"intrinsic DLF stored (balance of a column)",
         [&] {
             // Every store goes into one copy. Each touches a single column in a single band, so
             // the stores do not influence each other.
             auto copy = Copy(M);
             for (int b = 0; b < bands; ++b)
                 for (int s = 0; s < N; s += 7)
                     CZoData::StoreIDlfValue(copy.get(), &n, s, b, 0.01 + 1e-4 * s, true);
             return DenseValues(*copy);
         },
         [&] {
             auto copy = Copy(M);
             for (int b = 0; b < bands; ++b)
                 for (int s = 0; s < N; s += 7) {
                     double off = 0.0;
                     for (int r = 0; r < N; ++r)
                         if (r != s)
                             off += M.DataValue(b, r, s);
                     // Solves (diagonal + off) / density = target for the diagonal. For column 7
                     // the target is 0.0107; with off = -0.03 and density 2 the diagonal becomes
                     // 0.03 + 0.0214 = 0.0514.
                     copy->DataValue(b, s, s) = -off + (0.01 + 1e-4 * s) * n.DataValue(b, s);
                 }
             return DenseValues(*copy);
         }},
        {"modal density stored (a column scaled)",
         [&] {
             auto copy = Copy(M);
             // The store gets a density vector of its own, so n keeps the imported values that the
             // dense side needs.
             CZoVecFunc density(QString(), n.GetSubsystemTable(), n.GetDataCount());
             for (int b = 0; b < n.GetDataCount(); ++b)
                 for (int s = 0; s < N; ++s)
                     density.DataValue(b, s) = n.DataValue(b, s);
             for (int b = 0; b < bands; ++b)
                 for (int s = 1; s < N; s += 5)
                     CZoData::StoreModalDensityValue(copy.get(), &density, s, b, 2.5 * n.DataValue(b, s) + 1e-3);
             return DenseValues(*copy);
         },
         [&] {
             auto copy = Copy(M);
             for (int b = 0; b < bands; ++b)
                 for (int s = 1; s < N; s += 5) {
                     // No factor can be formed from a zero density, so the column is expected to
                     // stay as it was.
                     if (n.DataValue(b, s) == 0.0)
                         continue;
                     // The column follows the ratio of new to old density. An old value of 0.5
                     // becomes 1.251, which gives a factor of 2.502 for every entry, the diagonal
                     // included.
                     const double factor = (2.5 * n.DataValue(b, s) + 1e-3) / n.DataValue(b, s);
                     for (int r = 0; r < N; ++r)
                         copy->DataValue(b, r, s) = M.DataValue(b, r, s) * factor;
                 }
             return DenseValues(*copy);
         }},
        {"loss-factor check and correction",
         [&] {
             // Built before the swap, because it reads M and needs the imported values there.
             auto matrix = weakened();
             std::vector<double> out;
             withMatrix(*matrix, [&] {
                 CEtaMatrixCorrection check(m_data);
                 // The number of corrections comes first in the list. The dense side reserves that
                 // slot with 0.0 and fills it in at the end.
                 out.push_back(check.CheckAndCorrect());
                 for (int b = 0; b < bands; ++b)
                     for (const auto& err : check.GetErrors(b)) {
                         out.push_back(err.index);
                         out.push_back(err.ratio);
                     }
             });
             // By now this matrix holds the corrected values that were copied back, so the
             // corrections are compared as well as the records.
             const std::vector<double> values = DenseValues(*matrix);
             out.insert(out.end(), values.begin(), values.end());
             return out;
         },
         [&] {
             auto matrix = weakened();
             std::vector<double> out{0.0};
             std::vector<std::pair<int, double>> factors;
             for (int b = 0; b < bands; ++b) {
                 // Bands that are switched off are neither checked nor corrected, and their values
                 // must come out unchanged.
                 if (!m_data->GetBandFlag(b))
                     continue;
                 for (int c = 0; c < N; ++c) {
                     if (!Flexural(M.GetColSubsystem(c)))
                         continue;
                     double S = 0.0;
                     for (int j = 0; j < N; ++j)
                         if (j != c)
                             S += matrix->DataValue(b, j, c);
                     // A column without couplings, or with a sum that is not finite, has no usable
                     // ratio.
                     if (S == 0.0 || !std::isfinite(S))
                         continue;
                     const double r = matrix->DataValue(b, c, c) / std::abs(S);
                     // A diagonal that is zero or negative is not reported, and neither is one
                     // larger than the coupling sum.
                     if (r > 0.0 && r <= 1.0) {
                         out.push_back(c);
                         out.push_back(r);
                         // Scaling by the ratio alone would make the coupling sum equal to the
                         // diagonal in size; the margin is applied on top. At a ratio of 0.5 the
                         // couplings are multiplied by 0.5 * kMargin.
                         factors.emplace_back(b, r * CEtaMatrixCorrection::kMargin);
                         // Only the couplings are scaled and the diagonal stays. S was summed
                         // before this loop, and other columns are not affected.
                         for (int j = 0; j < N; ++j)
                             if (j != c)
                                 matrix->DataValue(b, j, c) = matrix->DataValue(b, j, c) * factors.back().second;
                     }
                 }
             }
             out[0] = double(factors.size());
             const std::vector<double> values = DenseValues(*matrix);
             out.insert(out.end(), values.begin(), values.end());
             return out;
         }},
        {"update log of a matrix",
         [&] {
             CUpdateLog log;
             log.AddMatrixUpdates(M);
             std::vector<double> out;
             for (int i = 0; i < log.GetUpdateCount(); ++i) {
                 const CUpdateRecord* r = log.GetUpdate(i);
                 // The log stores subsystem names, so they are turned back into indexes to compare
                 // with the loop counters of the dense side.
                 out.insert(out.end(), {double(M.GetRowIndex(r->m_first)), double(M.GetColIndex(r->m_second)),
                                        double(r->m_kind), double(r->m_band), r->m_newValue});
             }
             return out;
         },
         [&] {
             std::vector<double> out;
             // The nesting fixes the expected order of the log: by row, then column, then band.
             for (int r = 0; r < N; ++r)
                 for (int c = 0; c < N; ++c)
                     for (int p = 0; p < M.GetDataCount(); ++p) {
                         const double v = M.DataValue(p, r, c);
                         // Zero, negative and non-finite entries must not appear in the log.
                         if (std::isfinite(v) && v > 0.0)
                             out.insert(out.end(), {double(r), double(c),
                                                    double(r == c ? CUpdateRecord::kTotalDlf : CUpdateRecord::kDirectClf),
                                                    double(p), v});
                     }
             return out;
         }},
        {"power-balance rows",
         [&] {
             std::vector<double> out;
             // One slot for each subsystem and a last one for the total.
             std::vector<double> row(size_t(count) + 1);
             for (int b = 0; b < bands; b += 3)
                 for (int t = 0; t < count; t += 4) {
                     result->GetPowerBalanceRow(row.data(), count, t, b);
                     out.insert(out.end(), row.begin(), row.end());
                 }
             return out;
         },
         [&] {
             std::vector<double> out;
             std::vector<double> row(size_t(count) + 1);
             for (int b = 0; b < bands; b += 3)
                 for (int t = 0; t < count; t += 4) {
                     // The buffer is used again for each target and the total is accumulated, so
                     // the old values have to go first.
                     std::fill(row.begin(), row.end(), 0.0);
                     // Result bands and data bands may be numbered differently. Energies are read
                     // with b, matrix, density and frequency with g.
                     const int g = result->MapBand(b);
                     const double omega = kWalkTwoPi * m_data->GetFreq(g);
                     const QString& target = result->GetSubsystemTable().GetAt(t);
                     const double na = n.DataValue(g, n.GetIndex(target));
                     const double ea = e->DataValue(b, e->GetIndex(target));
                     for (int s = 0; s < count; ++s) {
                         const QString& name = result->GetSubsystemTable().GetAt(s);
                         const double ns = n.DataValue(g, n.GetIndex(name));
                         // Row is the other subsystem and column the target, so this entry is
                         // weighted with the target's energy. The next one is the reverse
                         // direction.
                         const double msa = M.DataValue(g, M.GetRowIndex(name), M.GetColIndex(target));
                         const double mas = M.DataValue(g, M.GetRowIndex(target), M.GetColIndex(name));
                         // An entry smaller than 1e-15 times the density of its column's subsystem
                         // counts as no coupling. With a density of 1000, anything below 1e-12 is
                         // dropped.
                         const double d = std::fabs(msa) < 1e-15 * std::fabs(na) ? 0.0 : ea * msa;
                         const double x = std::fabs(mas) < 1e-15 * std::fabs(ns) ? 0.0 : e->DataValue(b, e->GetIndex(name)) * mas;
                         // Holds the difference of the two directions. For the target itself both
                         // are equal and the slot becomes 0, but its own term still enters the
                         // total below.
                         row[size_t(s)] = (d - x) * omega;
                         row[size_t(count)] += x * omega;
                     }
                     out.insert(out.end(), row.begin(), row.end());
                 }
             return out;
         }},
        {"net-power rows of global CLFs",
         [&] {
             std::vector<double> out;
             std::vector<double> row(size_t(count) + 1);
             for (int b = 0; b < net->GetDataCount(); b += 2)
                 for (int t = 0; t < count; t += 3) {
                     result->GetGcNetPowerRow(row.data(), count, t, b);
                     out.insert(out.end(), row.begin(), row.end());
                 }
             return out;
         },
         [&] {
             std::vector<double> out;
             std::vector<double> row(size_t(count) + 1);
             for (int b = 0; b < net->GetDataCount(); b += 2)
                 for (int t = 0; t < count; t += 3) {
                     std::fill(row.begin(), row.end(), 0.0);
                     for (int j = 0; j < count; ++j) {
                         // The object is not const here, so as_const is needed to select the const
                         // form of DataValue for a plain read.
                         const double v = std::as_const(*net).DataValue(b, t, j);
                         row[size_t(j)] = v;
                         // The last slot is the negative sum of the row: values 2 and 3 give -5.
                         row[size_t(count)] -= v;
                     }
                     out.insert(out.end(), row.begin(), row.end());
                 }
             return out;
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> got = c.byCoupling();
        const std::vector<double> want = c.dense();
        // The check and the log decide for themselves how many values they return, so the lengths
        // must agree before comparing by index.
        ASSERT_EQ(got.size(), want.size());
        bool anyNonzero = false;
        for (size_t i = 0; i < got.size(); ++i) {
            anyNonzero = anyNonzero || want[i] != 0.0;
            // The tolerance is relative, one part in 1e12. For an expected zero it shrinks to
            // about 1e-312, which in practice demands an exact zero.
            ASSERT_LE(std::abs(got[i] - want[i]), 1e-12 * std::max(std::abs(want[i]), 1e-300)) << "value " << i;
        }
        // Two lists of zeros would agree without proving anything, so each case must expect at
        // least one other value.
        EXPECT_TRUE(anyNonzero) << "the case compares something";
    }
}
