// The hybrid data's mass-law and leak CLFs of cavity pairs: lookups, the spreading of a
// hybrid cavity CLF over the plates, and the rebuild of the matrix couplings from them.
#include "model/CHSEAModelData.h"

#include "AseaTestSupport.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace asea_test;

namespace {

// Each test starts from a small imported model with the hybrid data built on top of its analytical
// data. The tests overwrite the analytical per-plate values, then check how the hybrid data
// divides a cavity coupling in proportion to them.
class HseaQeltClfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath("small.ntf");
        ASSERT_TRUE(WriteFile(path, SmallModelNtf()));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_asea = m_project->ImportASEAData(path, nullptr, false, 0, 0, 1);
        ASSERT_NE(m_asea, nullptr);
        // The analytical data is recalculated before the hybrid data is built on it and before its
        // mass-law function is looked up.
        ASSERT_TRUE(m_asea->Recalculate(false));
        m_hybrid = new CHSEAModelData(m_asea, m_project.get());
        m_bands = m_asea->GetFreqCount();
        // The analytical per-plate functions, given values of the test.
        m_massLaw = m_asea->FindMassLawClfData("Cabin", "Outside");
        ASSERT_NE(m_massLaw, nullptr);
        // Exactly three plates are expected, because SetMassLaw sets three; a further plate would
        // keep its calculated value and change the total behind each share.
        ASSERT_EQ(m_massLaw->GetSubsystemCount(), 3);
    }

    // All bands get the same values, so one hand calculation holds for each band. For 1e-3, 3e-3
    // and 0 the total is 4e-3 and the shares are 1/4, 3/4 and 0.
    void SetMassLaw(double doorL, double doorR, double floor)
    {
        for (int b = 0; b < m_bands; ++b) {
            m_massLaw->DataValue(b, m_massLaw->GetIndex("Door-L")) = doorL;
            m_massLaw->DataValue(b, m_massLaw->GetIndex("Door-R")) = doorR;
            m_massLaw->DataValue(b, m_massLaw->GetIndex("Floor")) = floor;
        }
    }

    // An analytical leak function of the pair with one leak of the given value.
    CZoCavity2Func* AddLeak(double value)
    {
        CZoSubsystemTable table;
        table.Add("Door-L<Seal>");
        // The formatted name, the leak folder and the element ID follow the analytical data's own
        // scheme, so that the hybrid data can find this function as the pair's leak CLF. The
        // folder is its parent, and the tests do not delete it.
        auto* f = new CZoCavity2Func(RevoContext().FormatString(RevoStr::LeakClfName, {"Cabin", "Outside"}), "Cabin",
                                     "Outside", table, m_bands, m_asea->GetDataFolder(RevoStr::LeakClfFolder),
                                     ElementType::LeakClf);
        f->SetAllValues(value);
        return f;
    }

    // The output takes over the plate table of the analytical function and is filled with -1, a
    // value none of the expected results has, so entries that were not written stand out.
    std::unique_ptr<CZoCavity2Func> Out(const CZoCavity2Func& like)
    {
        auto out = std::make_unique<CZoCavity2Func>("out", "Cabin", "Outside", like.GetSubsystemTable(), m_bands);
        out->SetAllValues(-1.0);
        return out;
    }

    // Members are destroyed in reverse order, so the context, which holds a plain pointer to the
    // project, outlives it.
    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    // These are plain pointers to elements of the project and are valid only as long as m_project
    // lives.
    CASEAModelData* m_asea = nullptr;
    CHSEAModelData* m_hybrid = nullptr;
    CZoCavity2Func* m_massLaw = nullptr;
    int m_bands = 0;
};

} // namespace

TEST_F(HseaQeltClfTest, FunctionsAreMadeOnceAndFoundEitherWay)
{
    // The Find calls do not create anything, which can only be seen before the first Get call
    // makes the function.
    EXPECT_EQ(m_hybrid->FindQeltMassLawClf("Cabin", "Outside"), nullptr);
    CZoClfFunc* ml = m_hybrid->GetQeltMassLawClf("Cabin", "Outside");
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(ml->GetID(), ElementType::MassLawClf);
    EXPECT_EQ(ml->GetParent()->GetName(), "QELT Mass Law CLFs");
    EXPECT_EQ(ml->GetParent()->GetID(), ElementType::Folder);
    EXPECT_EQ(ml->GetDataCount(), m_bands);
    EXPECT_EQ(ml->DataIndex(m_bands - 1), m_hybrid->GetFreq(m_bands - 1));
    // Either order of the cavities leads to the same object, and the child count of 1 confirms
    // that the reversed Get call added no second function.
    EXPECT_EQ(m_hybrid->FindQeltMassLawClf("Outside", "Cabin"), ml);
    EXPECT_EQ(m_hybrid->GetQeltMassLawClf("Outside", "Cabin"), ml);
    EXPECT_EQ(ml->GetParent()->GetChildCount(), 1);

    CZoClfFunc* leak = m_hybrid->GetQeltLeakClf("Cabin", "Outside");
    ASSERT_NE(leak, nullptr);
    EXPECT_NE(leak, ml);
    EXPECT_EQ(leak->GetID(), ElementType::LeakClf);
    EXPECT_EQ(leak->GetParent()->GetName(), "QELT Leak CLFs");
    EXPECT_EQ(m_hybrid->FindQeltLeakClf("Outside", "Cabin"), leak);
}

TEST_F(HseaQeltClfTest, AHybridCavityClfIsSpreadByTheAnalyticalShares)
{
    SetMassLaw(1e-3, 3e-3, 0.0);
    CZoClfFunc* hybrid = m_hybrid->GetQeltMassLawClf("Cabin", "Outside");
    // The column of the source cavity selects the direction. The check below must pass before it
    // is used as an index, and 1 - side is then the opposite direction.
    const int side = hybrid->GetIndex("Cabin");
    ASSERT_GE(side, 0);
    for (int b = 0; b < m_bands; ++b) {
        hybrid->DataValue(b, side) = 0.002;
        // The large value would show at once if the wrong column were used: Door-L would get 0.125
        // and not 0.0005.
        hybrid->DataValue(b, 1 - side) = 0.5; // the other direction is not used
    }
    auto out = Out(*m_massLaw);
    ASSERT_TRUE(m_hybrid->CalcMassLawClfs("Cabin", "Outside", m_asea->GetModelData(), out.get()));
    for (int b = 0; b < m_bands; ++b) {
        // Each plate gets the hybrid CLF times its analytical share: 0.002 x 1/4 = 0.0005 for
        // Door-L and 0.002 x 3/4 = 0.0015 for Door-R.
        EXPECT_NEAR(out->DataValue(b, out->GetIndex("Door-L")), 0.0005, 1e-15);
        EXPECT_NEAR(out->DataValue(b, out->GetIndex("Door-R")), 0.0015, 1e-15);
        EXPECT_EQ(out->DataValue(b, out->GetIndex("Floor")), 0.0);
    }
    // Bands whose analytical total is not positive give 0 to every plate.
    SetMassLaw(0.0, 0.0, 0.0);
    // A total of 0 would make the shares a division by zero. The call still succeeds and has to
    // write the zeros, since the output still holds the previous results.
    ASSERT_TRUE(m_hybrid->CalcMassLawClfs("Cabin", "Outside", m_asea->GetModelData(), out.get()));
    for (int b = 0; b < m_bands; ++b)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(out->DataValue(b, j), 0.0);
}

TEST_F(HseaQeltClfTest, WithoutHybridFunctionsTheMatrixClfIsSplitBetweenMassLawAndLeaks)
{
    SetMassLaw(1e-3, 1e-3, 0.0);
    // The leak counts in the common total: two doors of 1e-3 and a leak of 2e-3 make 4e-3. Of the
    // matrix CLF of 0.004 each door therefore gets a quarter, 0.001, and the leak half, 0.002.
    CZoCavity2Func* leak = AddLeak(2e-3);
    std::vector<double> clf(size_t(m_bands), 0.004);
    // The matrix knows the cavities by names with a trailing dash, unlike the pair functions. The
    // coupling is stored from Cabin to Outside, the direction that is split below.
    CZoData::StoreClfSpectrum(m_hybrid->GetEtaMatrix(), m_hybrid->GetModalDensity(),
                              m_hybrid->GetEtaMatrix()->GetColIndex("Cabin-"),
                              m_hybrid->GetEtaMatrix()->GetColIndex("Outside-"), clf.data(), m_bands, true);

    auto out = Out(*m_massLaw);
    ASSERT_TRUE(m_hybrid->CalcMassLawClfs("Cabin", "Outside", m_asea->GetModelData(), out.get()));
    auto leakOut = Out(*leak);
    ASSERT_TRUE(m_hybrid->CalcLeakClfs("Cabin", "Outside", m_asea->GetModelData(), leakOut.get()));
    for (int b = 0; b < m_bands; ++b) {
        EXPECT_NEAR(out->DataValue(b, out->GetIndex("Door-L")), 0.001, 1e-15);
        EXPECT_NEAR(out->DataValue(b, out->GetIndex("Door-R")), 0.001, 1e-15);
        EXPECT_NEAR(leakOut->DataValue(b, 0), 0.002, 1e-15);
    }
}

TEST_F(HseaQeltClfTest, MissingAnalyticalFunctionsLeaveTheOutputAlone)
{
    // One output serves all three refused calls, so the final loop over -1 shows that none of them
    // wrote anything before giving up.
    auto out = Out(*m_massLaw);
    // No analytical leak function: the leak split refuses.
    EXPECT_FALSE(m_hybrid->CalcLeakClfs("Cabin", "Outside", m_asea->GetModelData(), out.get()));
    // No analytical mass law for an unknown pair.
    EXPECT_FALSE(m_hybrid->CalcMassLawClfs("Cabin", "Nowhere", m_asea->GetModelData(), out.get()));
    // A hybrid function without the cavity's column cannot be distributed.
    CZoClfFunc other("x", "A", "B", m_bands);
    EXPECT_FALSE(m_hybrid->DistributeCavityClf("Cabin", "Outside", &other, m_massLaw, out.get()));
    for (double v : out->GetValues())
        EXPECT_EQ(v, -1.0);
}

TEST_F(HseaQeltClfTest, CavityCouplingsAreRebuiltFromMassLawAndLeaks)
{
    const std::vector<double> before = m_hybrid->GetEtaMatrix()->GetValues();
    // The analytical mass-law function exists at this point, but the rebuild goes by the hybrid
    // data's own per-plate functions, and those have not been made yet.
    m_hybrid->UpdateCavityClfsByMlLeak();
    EXPECT_EQ(m_hybrid->GetEtaMatrix()->GetValues(), before) << "no mass-law functions: nothing changes";

    // The hybrid data's own per-plate functions of both directions.
    SetMassLaw(1e-3, 3e-3, 0.0);
    CZoClfFunc* hybrid = m_hybrid->GetQeltMassLawClf("Cabin", "Outside");
    for (int b = 0; b < m_bands; ++b) {
        hybrid->DataValue(b, hybrid->GetIndex("Cabin")) = 0.002;
        hybrid->DataValue(b, hybrid->GetIndex("Outside")) = 0.0;
    }
    // The per-plate function is filled when it is made, so the hybrid values have to be set first.
    // Its total over the plates gives back the hybrid CLF of 0.002.
    CZoCavity2Func* perPlate = m_hybrid->GetMassLawClfData("Cabin", "Outside");
    ASSERT_NE(perPlate, nullptr);
    EXPECT_EQ(m_hybrid->FindMassLawClfData("Cabin", "Outside"), perPlate);
    EXPECT_NE(perPlate->GetParent(), hybrid->GetParent()) << "the hybrid and per-plate functions keep apart";
    EXPECT_NEAR(perPlate->GetTotal(0), 0.002, 1e-15);
    // The opposite direction needs a per-plate function of its own. Its hybrid values are 0, which
    // leads to the forced minimum checked below.
    ASSERT_NE(m_hybrid->GetMassLawClfData("Outside", "Cabin"), nullptr);
    // Read before the rebuild, because the couplings of Cabin change while its own damping must
    // not; the last check compares the two with a relative tolerance.
    const double idlf = m_hybrid->ExtractIntrinsicDlf("Cabin-", 1);
    m_hybrid->UpdateCavityClfsByMlLeak();
    for (int b = 0; b < m_bands; ++b) {
        EXPECT_NEAR(m_hybrid->ExtractClf("Cabin-", "Outside-", b), 0.002, 1e-12);
        // A total that is not positive is stored as the smallest CLF (forced store).
        EXPECT_NEAR(m_hybrid->ExtractClf("Outside-", "Cabin-", b), 1e-20, 1e-30);
    }
    EXPECT_NEAR(m_hybrid->ExtractIntrinsicDlf("Cabin-", 1), idlf, 1e-12 * idlf);
}
