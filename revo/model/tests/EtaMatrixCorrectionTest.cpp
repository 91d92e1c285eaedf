// The loss-factor matrix check: which columns are faults, how they are corrected, that a check
// that cannot finish changes nothing, and the text report.
#include "ModelCoreTestSupport.h"

#include "model/CEtaMatrixCorrection.h"
#include "model/CHSEAModelData.h"
#include "model/RevoStringIds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QStringList kNames{QStringLiteral("A-F"), QStringLiteral("A-E"), QStringLiteral("B-F"), QStringLiteral("C-")};

struct EtaCheckFixture : testing::Test {
    CTestRevoContext context;
    std::unique_ptr<CHSEAModelData> owned;
    CHSEAModelData* pData = nullptr;

    void SetUp() override { Reset(); }
    /// A fresh data set with the test matrix (every CLF 0.001, total DLFs above their sums).
    void Reset()
    {
        owned = std::make_unique<CHSEAModelData>();
        pData = owned.get();
        FillTestMatrix(*pData, kNames);
    }
    CHSEAModelData& data() { return *pData; }
    CZoMatFunc& M() { return *pData->GetEtaMatrix(); }
    /// Total DLF of column c in band b over the sum of its CLFs, from the matrix itself.
    double Ratio(int b, int c)
    {
        double sum = 0.0;
        for (int r = 0; r < kNames.size(); ++r)
            if (r != c)
                sum -= M().DataValue(b, r, c);
        return M().DataValue(b, c, c) / sum;
    }
    /// Sets column c's total DLF in band b to `ratio` times the sum of its CLFs.
    void SetRatio(int b, int c, double ratio)
    {
        double sum = 0.0;
        for (int r = 0; r < kNames.size(); ++r)
            if (r != c)
                sum -= M().DataValue(b, r, c);
        M().DataValue(b, c, c) = ratio * sum;
    }
    std::vector<double> Snapshot()
    {
        std::vector<double> v;
        for (int b = 0; b < data().GetFreqCount(); ++b)
            for (int r = 0; r < kNames.size(); ++r)
                for (int c = 0; c < kNames.size(); ++c)
                    v.push_back(M().DataValue(b, r, c));
        return v;
    }
};

} // namespace

TEST_F(EtaCheckFixture, SoundMatrixIsLeftAsItWas)
{
    const std::vector<double> before = Snapshot();
    CEtaMatrixCorrection check(&data());
    EXPECT_EQ(check.CheckAndCorrect(), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(data().CheckEtaMatrix(true, 1));
    EXPECT_TRUE(context.ui.messages.isEmpty());
}

// Which columns count as faults: bending fields and cavities with a total DLF at most the sum of
// their CLFs, in flagged bands; r exactly 1 is a fault, a column without CLFs never is.
TEST_F(EtaCheckFixture, FaultyColumnsAreScaledToNinetyNinePercent)
{
    struct Case {
        const char* what;
        int band, column;
        double ratio;
        bool unflag;      ///< clear the band's calculation flag
        bool noCoupling;  ///< zero the column's CLFs
        bool corrected;
    };
    const Case cases[] = {
        {"bending field below its CLFs", 1, 0, 0.5, false, false, true},
        {"cavity below its CLFs", 2, 3, 0.8, false, false, true},
        {"total DLF equal to the CLFs", 0, 2, 1.0, false, false, true},
        {"above its CLFs", 0, 2, 1.01, false, false, false},
        {"extensional field is not checked", 1, 1, 0.5, false, false, false},
        {"unflagged band is not checked", 3, 0, 0.5, true, false, false},
        {"column without CLFs", 1, 0, 0.5, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.noCoupling) {
            for (int r = 0; r < kNames.size(); ++r)
                if (r != c.column)
                    M().DataValue(c.band, r, c.column) = 0.0;
            M().DataValue(c.band, c.column, c.column) = 1e-9;
        } else {
            SetRatio(c.band, c.column, c.ratio);
        }
        if (c.unflag)
            data().SetBandFlag(c.band, 0);
        const std::vector<double> before = Snapshot();
        CEtaMatrixCorrection check(&data());
        const int found = check.CheckAndCorrect();
        ASSERT_EQ(found, c.corrected ? 1 : 0);
        if (!c.corrected) {
            EXPECT_EQ(Snapshot(), before);
            continue;
        }
        ASSERT_EQ(check.GetErrors(c.band).size(), 1u);
        const CEtaMatrixCorrection::ErrSubsystem& e = check.GetErrors(c.band)[0];
        EXPECT_EQ(e.name, kNames[c.column]);
        EXPECT_EQ(e.index, c.column);
        EXPECT_NEAR(e.ratio, c.ratio, 1e-12);
        EXPECT_NEAR(e.factor, c.ratio * 0.99, 1e-12);
        // The column's CLFs now sum to 99 % of its total DLF; its diagonal and the other columns
        // and bands are untouched.
        EXPECT_NEAR(Ratio(c.band, c.column), 1.0 / 0.99, 1e-12);
        std::vector<double> after = Snapshot();
        size_t i = 0;
        for (int b = 0; b < data().GetFreqCount(); ++b)
            for (int r = 0; r < kNames.size(); ++r)
                for (int col = 0; col < kNames.size(); ++col, ++i)
                    if (b != c.band || col != c.column || r == col)
                        EXPECT_EQ(after[i], before[i]) << b << " " << r << " " << col;
    }
}

TEST_F(EtaCheckFixture, CheckThatStopsAtANonPositiveDiagonalChangesNothing)
{
    SetRatio(0, 0, 0.5);             // a fault found first ...
    M().DataValue(2, 2, 2) = 0.0;    // ... then a total DLF of zero
    const std::vector<double> before = Snapshot();
    CEtaMatrixCorrection check(&data());
    EXPECT_EQ(check.CheckAndCorrect(), -1);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(context.ui.messages.size(), 1);
    EXPECT_TRUE(context.ui.messages[0].contains(QStringLiteral("B-F")));
    // The data set's check reports the failure and changes nothing either.
    context.ui.messages.clear();
    EXPECT_FALSE(data().CheckEtaMatrix(false, 0));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(context.ui.messages.size(), 1);
    // Without a matrix there is nothing to check.
    CHSEAModelData empty;
    CEtaMatrixCorrection none(&empty);
    EXPECT_EQ(none.CheckAndCorrect(), -1);
    EXPECT_FALSE(empty.CheckEtaMatrix(false, 0));
}

TEST_F(EtaCheckFixture, DialogAnswerDecidesOnlyWhenFaultsWereCorrected)
{
    SetRatio(1, 0, 0.5);
    context.ui.answer = IRevoUserInteraction::kIdCancel;
    // Without the dialog the correction stands as accepted; the default interaction has no
    // window and accepts too. The test interaction's answer is not asked without the dialog.
    EXPECT_TRUE(data().CheckEtaMatrix(false, 1));
    EXPECT_NEAR(Ratio(1, 0), 1.0 / 0.99, 1e-12);
    SetRatio(1, 0, 0.5);
    EXPECT_TRUE(data().CheckEtaMatrix(true, 1)); // CTestUserInteraction keeps the default dialog: OK
}

TEST_F(EtaCheckFixture, ReportListsEveryBandWithItsRecords)
{
    SetRatio(1, 0, 0.5);
    SetRatio(1, 3, 0.25);
    CEtaMatrixCorrection check(&data());
    ASSERT_EQ(check.CheckAndCorrect(), 2);
    // A second check of the same object does not correct again.
    EXPECT_EQ(check.CheckAndCorrect(), 2);
    EXPECT_NEAR(Ratio(1, 0), 1.0 / 0.99, 1e-12);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.txt"));
    QString error;
    ASSERT_TRUE(check.WriteText(path, &error)) << qPrintable(error);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("100Hz\tTDLF/CLFs\n\n"
                                         "125Hz\tTDLF/CLFs\nA-F\t 0.500\nC-\t 0.250\n\n"
                                         "160Hz\tTDLF/CLFs\n\n"
                                         "200Hz\tTDLF/CLFs\n\n"
                                         "250Hz\tTDLF/CLFs\n\n"
                                         "315Hz\tTDLF/CLFs\n\n"
                                         "400Hz\tTDLF/CLFs\n\n"));
    EXPECT_FALSE(check.WriteText(dir.filePath(QStringLiteral("no/such/folder/x.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}
