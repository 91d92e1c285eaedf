// The input-power corrector: settings checked on read, the counted reductions of a power whose
// subsystem's energy stays negative, and the powers it must leave alone.
#include "ModelCoreTestSupport.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"
#include "model/CIPCorrector.h"
#include "model/CRevoCalcSettings.h"
#include "model/RevoStringIds.h"

#include "element/CZoPowerFunc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void WriteSetting(int id, const QString& value)
{
    CSettingsStore store(CRevoCalcSettings::KeyPath());
    ASSERT_TRUE(store.WriteString(RevoStringText(id), value));
}

struct IPCorrectorFixture {
    IPCorrectorFixture() { context.projects.push_back(project.get()); }
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project{MakeTestProject()};

    CHSEAGeneralData* MakeSet(const QString& name, const std::vector<std::pair<const char*, double>>& powers)
    {
        CSEAModelData* a = project->GetASEADataBase();
        auto* set = new CHSEAGeneralData(name, project.get(), ElementType::InputPowerData, a->GetFreqDomainType(),
                                         a->GetStartFreq(), a->GetEndFreq());
        set->SetKind(CHSEAGeneralData::kInputPowers);
        for (auto [subsystem, value] : powers) {
            CZoPowerFunc* f = set->CreateInputPowerFunc(QString::fromLatin1(subsystem), CHSEAGeneralData::kInputPower);
            for (int j = 0; j < f->GetDataCount(); ++j)
                f->DataValue(j) = value;
        }
        return set;
    }
};

double Repeated(double factor, int times, double start = 1.0)
{
    double v = start;
    for (int i = 0; i < times; ++i)
        v *= factor;
    return v;
}

} // namespace

TEST(IPCorrectorTest, SettingsAreCheckedOnRead)
{
    struct Case {
        const char* factor;
        const char* count;
        double expectFactor;
        int expectCount;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0.75, 30}, // absent
        {"0.5", "3", 0.5, 3},
        {"1", "30", 0.75, 30},       // a factor of 1 would never end
        {"nan", "-2", 0.75, 30},
        {"0", "abc", 0.75, 30},
        {"1.5", "100000000", 0.75, 30},
        {"0.9", "0", 0.9, 0},
    };
    for (const Case& c : cases) {
        CTestRevoContext context;
        if (c.factor)
            WriteSetting(RevoStr::RegIpcFactor, QString::fromLatin1(c.factor));
        if (c.count)
            WriteSetting(RevoStr::RegIpcCount, QString::fromLatin1(c.count));
        CIPCorrector corrector;
        EXPECT_EQ(corrector.GetFactor(), c.expectFactor) << (c.factor ? c.factor : "-");
        EXPECT_EQ(corrector.GetIterationCount(), c.expectCount) << (c.count ? c.count : "-");
    }
    CTestRevoContext context;
    WriteSetting(RevoStr::RegIpcFactor, QStringLiteral("0.5"));
    WriteSetting(RevoStr::RegIpcCount, QStringLiteral("3"));
    EXPECT_EQ(CIPCorrector().GetLimit(), 0.125);
}

TEST(IPCorrectorTest, StubbornNegativePowerIsReducedExactlyCountPlusOneTimes)
{
    // The limit is reached by the same products as a power's factor, so the count holds for
    // factors whose powers differ from pow() in the last bit.
    for (const char* factor : {"0.75", "0.9", "0.3"}) {
        IPCorrectorFixture f;
        WriteSetting(RevoStr::RegIpcFactor, QString::fromLatin1(factor));
        const double q = QString::fromLatin1(factor).toDouble();
        // Only a negative cavity input: every energy is negative whatever the scale.
        CHSEAGeneralData* set = f.MakeSet(QStringLiteral("Measured"), {{"C-", -2.0}});
        CIPCorrector corrector;
        ASSERT_TRUE(corrector.AttachModelData(f.project.get(), 1, 1));
        ASSERT_TRUE(corrector.Run(set->GetName()));
        const CZoPowerFunc* p = set->FindInputPowerFunc(QStringLiteral("C-"));
        for (int j = 0; j < p->GetDataCount(); ++j)
            EXPECT_EQ(p->DataValue(j), Repeated(q, 31, -2.0)) << factor << " band " << j;

        // A second run starts from the reduced powers.
        ASSERT_TRUE(corrector.Run(set->GetName()));
        EXPECT_EQ(p->DataValue(0), Repeated(q, 62, -2.0)) << factor;
    }
}

TEST(IPCorrectorTest, ResultHoldsTheCorrectedSolutionAndOtherPowersStay)
{
    IPCorrectorFixture f;
    WriteSetting(RevoStr::RegIpcFactor, QStringLiteral("0.5"));
    WriteSetting(RevoStr::RegIpcCount, QStringLiteral("3"));
    // A small negative cavity power beside large positive ones turns non-negative after a few
    // reductions; a negative shell power is never touched.
    CHSEAGeneralData* set = f.MakeSet(QStringLiteral("Mixed"), {{"A-F", -1.0}, {"B-F", 5.0}, {"D-", -40.0}});
    CIPCorrector corrector;
    ASSERT_TRUE(corrector.AttachModelData(f.project.get(), 1, 0));
    EXPECT_EQ(corrector.GetBandCount(set->GetName()), set->GetFreqCount());
    EXPECT_EQ(corrector.GetBandCount(QStringLiteral("Missing")), 0);
    EXPECT_FALSE(corrector.Run(QStringLiteral("Missing")));
    ASSERT_TRUE(corrector.Run(set->GetName()));

    EXPECT_EQ(set->FindInputPowerFunc(QStringLiteral("A-F"))->DataValue(0), -1.0);
    EXPECT_EQ(set->FindInputPowerFunc(QStringLiteral("B-F"))->DataValue(0), 5.0);
    const CZoPowerFunc* d = set->FindInputPowerFunc(QStringLiteral("D-"));
    CHSEAResultData* result = corrector.GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetName(), QStringLiteral("HSEA Result [%1]").arg(set->GetName()));
    const CZoVecFunc* e = result->GetModalEnergyData(0);
    const int k = e->GetIndex(QStringLiteral("D-"));
    bool reducedSomewhere = false;
    for (int j = 0; j < d->GetDataCount(); ++j) {
        const double v = d->DataValue(j);
        // At most count + 1 halvings, and either the energy is no longer negative or the
        // reductions are used up.
        EXPECT_GE(v, -40.0);
        EXPECT_LE(v, Repeated(0.5, 4, -40.0));
        if (e->DataValue(j, k) < 0.0)
            EXPECT_EQ(v, Repeated(0.5, 4, -40.0)) << j;
        reducedSomewhere |= v != -40.0;
    }
    EXPECT_TRUE(reducedSomewhere);
}

TEST(IPCorrectorTest, SetWithoutNegativePowersIsUnchanged)
{
    IPCorrectorFixture f;
    CHSEAGeneralData* set = f.MakeSet(QStringLiteral("Clean"), {{"A-F", 1.0}, {"C-", 0.5}});
    CIPCorrector corrector;
    ASSERT_TRUE(corrector.AttachModelData(f.project.get(), 1, 0));
    ASSERT_TRUE(corrector.CorrectAll());
    EXPECT_EQ(set->FindInputPowerFunc(QStringLiteral("C-"))->DataValue(2), 0.5);
    EXPECT_EQ(set->FindInputPowerFunc(QStringLiteral("A-F"))->DataValue(2), 1.0);
}

TEST(IPCorrectorTest, MissingDataSetIsReported)
{
    IPCorrectorFixture f;
    CIPCorrector corrector;
    EXPECT_FALSE(corrector.AttachModelData(f.project.get(), 2, 0)); // no hybrid data
    EXPECT_EQ(f.context.ui.messages.size(), 1);
    EXPECT_FALSE(corrector.Run(QStringLiteral("Anything")));
}
