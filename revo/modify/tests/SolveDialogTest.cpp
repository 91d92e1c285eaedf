// The solve dialog's logic on the sample car: data sets solved into results named after them,
// a result reused by the next solve, a failed or cancelled solve that leaves every result as it
// was, the SPL outputs, the rows each kind of dialog lists, and the energy check.
#include "ModifyTestSupport.h"

#include "modify/CDlgEnergyCheck.h"
#include "modify/CDlgSolve.h"
#include "modify/CSolveWorker.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"
#include "model/RevoStringIds.h"

#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace modify_test;

namespace {

// The dash is part of the subsystem's name. Cavities are listed without it, so Cabin front is
// chosen in the dialog while its energies and SPL table carry Cabin front-.
const QString kEngineBay = QStringLiteral("Engine bay-");

// Starts each test with a fresh sample car as base model. The tests add their input sets with the
// helpers, solve them through the dialog and compare what Result finds in the project with what
// Expected computes without the dialog.
class SolveDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        ASSERT_NE(m_base, nullptr);
        m_model = m_base->GetASEAData();
        ASSERT_NE(m_model, nullptr);
    }

    /// A one-watt data set of the base model with its source.
    C1WInputPowerData* AddOneWatt(const QString& name, const QString& source, double watts = 1.0)
    {
        // The set takes its band type and range from the model, so its bands line up with those of
        // the solve.
        auto* set = new C1WInputPowerData(name, nullptr, 60, m_model->GetFreqDomainType(), m_model->GetStartFreq(),
                                          m_model->GetEndFreq());
        set->SetKind(CHSEAGeneralData::kInputPowers);
        CZoPowerFunc* f = set->CreateInputPowerFunc(source, CHSEAGeneralData::kInputPower);
        // Each band gets the same power, so a test can change the whole load or a single band and
        // know what was there before.
        for (int i = 0; i < f->GetDataCount(); ++i)
            f->DataValue(i) = watts;
        set->SetSourceName(source);
        // The project gets the raw pointer; the one returned is for the tests to edit the set in
        // place.
        m_base->AddChild(set);
        return set;
    }
    CHSEAGeneralData* AddOrdinary(const QString& name, const QString& subsystem)
    {
        auto* set = new CHSEAGeneralData(name, nullptr, 60, m_model->GetFreqDomainType(), m_model->GetStartFreq(),
                                         m_model->GetEndFreq());
        set->SetKind(CHSEAGeneralData::kInputPowers);
        // The function keeps the values it is created with, because these sets are only listed by
        // name and never solved.
        set->CreateInputPowerFunc(subsystem, CHSEAGeneralData::kInputPower);
        m_base->AddChild(set);
        return set;
    }
    /// The modal energies the plain (synchronous) solve gives for an input set.
    std::vector<double> Expected(CZoData* input)
    {
        // This result is not added to the project, so it can neither be found by Result nor raise
        // the number of results a test counts.
        CHSEAResultData check(m_model, QStringLiteral("check"), nullptr, nullptr);
        check.SetDetachedBase(m_model);
        // A failed plain solve gives an empty list. ExpectSameValues refuses empty lists, so two
        // failures cannot pass as equal.
        if (!check.SetInputPower(input, 0) || !check.Update(m_model, 0, 0, -1))
            return {};
        return check.GetModalEnergyData()->GetValues();
    }
    CHSEAResultData* Result(const QString& name) const
    {
        // Null when nothing has this name and also when the element found is of another class.
        return dynamic_cast<CHSEAResultData*>(m_base->FindOne(name, 51, true));
    }

    TestDocument m_doc;
    CHSEAProject* m_base = nullptr;
    CASEAModelData* m_model = nullptr;
};

void ExpectSameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // The tolerance is relative for values above 1 and absolute below: for 200 it is 2e-10, for
    // 1e-6 it is 1e-12.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-12 * std::max(1.0, std::fabs(b[i]))) << "value " << i;
}

TEST_F(SolveDialogTest, SolvesIntoTheNamedResultAndASecondSolveReusesIt)
{
    C1WInputPowerData* p1 = AddOneWatt(QStringLiteral("P1"), kEngineBay);
    CDlgSolve dlg(0, false);
    dlg.m_modelDataChoice = CDlgSolve::kAnalyticalData;
    // SolveChecked works on the rows of this list, so it has to be filled first. Its rows start
    // out checked.
    dlg.FillDataSetList();
    ASSERT_EQ(dlg.GetRows().size(), 1u);
    EXPECT_TRUE(dlg.SolveChecked());
    const QString name = QStringLiteral("ASEA Result [P1]");
    CHSEAResultData* result = Result(name);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetParent(), m_base);
    ExpectSameValues(result->GetModalEnergyData()->GetValues(), Expected(p1));
    ASSERT_FALSE(m_doc.added.empty());
    EXPECT_EQ(m_doc.added.back().element, result);
    EXPECT_EQ(m_doc.ui.begun, m_doc.ui.ended); // the progress of the worker came and went
    // Equal counts would also hold if no progress had been shown at all.
    EXPECT_GT(m_doc.ui.begun, 0);

    // The same data set again, with twice the power: the same result, fresh energies, no table
    // of the old solve left.
    dlg.m_cavity = QStringLiteral("Cabin front");
    dlg.m_spl = true;
    // Puts an SPL table under the result by hand; it stands for what an earlier solve left behind.
    dlg.MakeSPLOutputs(result);
    ASSERT_NE(result->FindOneChild(QStringLiteral("SPL [Cabin front-]")), nullptr);
    // The set's first child is its power function. It is changed in place and the list is not
    // filled again, since the row still refers to the same set.
    auto* f = dynamic_cast<CZoPowerFunc*>(p1->GetChild(0));
    for (int i = 0; i < f->GetDataCount(); ++i)
        f->DataValue(i) = 2.0;
    // With SPL off the next solve has no cause to make the table, so its absence afterwards shows
    // that the old one was removed.
    dlg.m_spl = false;
    EXPECT_TRUE(dlg.SolveChecked());
    // The same pointer shows that the result was reused; the count of one shows that no second
    // result was put beside it.
    EXPECT_EQ(Result(name), result);
    CMElementList results;
    m_base->Find(51, results, true);
    EXPECT_EQ(results.GetSize(), 1);
    EXPECT_EQ(result->FindOneChild(QStringLiteral("SPL [Cabin front-]")), nullptr);
    ExpectSameValues(result->GetModalEnergyData()->GetValues(), Expected(p1));
}

TEST_F(SolveDialogTest, AFailedSolveKeepsTheResultThatExisted)
{
    C1WInputPowerData* p1 = AddOneWatt(QStringLiteral("P1"), kEngineBay);
    CDlgSolve dlg(0, false);
    dlg.m_modelDataChoice = CDlgSolve::kAnalyticalData;
    dlg.FillDataSetList();
    ASSERT_TRUE(dlg.SolveChecked());
    CHSEAResultData* result = Result(QStringLiteral("ASEA Result [P1]"));
    ASSERT_NE(result, nullptr);
    // These are copies, so they keep the state of the good solve whatever the next one does to the
    // result.
    const std::vector<double> energies = result->GetModalEnergyData()->GetValues();
    const std::vector<double> powers = result->GetInputPowerData()->GetValues();

    // A matrix the solver cannot take: the solve fails on the worker.
    CZoMatFunc* matrix = m_model->GetEtaMatrix();
    const double kept = matrix->DataValue(0, 0, 0);
    // A single NaN is enough to make the solve fail. It goes into the model's own matrix, so the
    // old value has to be put back before the last part of the test.
    matrix->DataValue(0, 0, 0) = std::numeric_limits<double>::quiet_NaN();
    auto* f = dynamic_cast<CZoPowerFunc*>(p1->GetChild(0));
    // Band 0 goes from 1 to 5 watts. Had the failed solve already stored its input, the powers
    // would no longer match the copy taken above.
    f->DataValue(0) = 5.0;
    m_doc.ui.messages.clear();
    m_doc.removed.clear();
    EXPECT_FALSE(dlg.SolveChecked());
    ASSERT_EQ(m_doc.ui.messages.size(), 1);
    // Only the start is compared, because the message may go on after the fixed text.
    EXPECT_TRUE(m_doc.ui.messages[0].startsWith(RevoStringText(RevoStr::MsgSolveFailed)));
    EXPECT_EQ(Result(QStringLiteral("ASEA Result [P1]")), result);
    EXPECT_TRUE(m_doc.removed.empty());
    EXPECT_EQ(result->GetModalEnergyData()->GetValues(), energies);
    EXPECT_EQ(result->GetInputPowerData()->GetValues(), powers);

    // A data set never solved before gets no result from a failed solve.
    AddOneWatt(QStringLiteral("P2"), QStringLiteral("Hood-F"));
    // P2 was added after the list was filled, so the list has to be filled again to hold it.
    dlg.FillDataSetList();
    EXPECT_FALSE(dlg.SolveChecked());
    EXPECT_EQ(Result(QStringLiteral("ASEA Result [P2]")), nullptr);

    // Once the matrix is whole again the solve is right: no empty cache vector was left behind.
    matrix->DataValue(0, 0, 0) = kept;
    dlg.FillDataSetList();
    EXPECT_TRUE(dlg.SolveChecked());
    // P1 still has 5 watts in band 0, so the energies must now follow the changed input and not
    // the ones saved at the start.
    ExpectSameValues(result->GetModalEnergyData()->GetValues(), Expected(p1));
}

TEST_F(SolveDialogTest, ACancelledWorkerLeavesNoCacheBehind)
{
    C1WInputPowerData* p1 = AddOneWatt(QStringLiteral("P1"), kEngineBay);
    // Empties the cache first, so that a work function found later can only come from the runs
    // below.
    m_model->ClearWorkFolder();
    // The flag is set before Run starts, so the outcome does not depend on how fast the worker is.
    std::atomic<bool> cancel{true};
    CSolveWorker worker(*m_model, *p1);
    EXPECT_EQ(worker.Run(&cancel, m_doc.ui), CSolveWorker::EStatus::Cancelled);
    EXPECT_EQ(m_model->FindWorkFunc(kEngineBay), nullptr);
    EXPECT_EQ(m_doc.ui.begun, m_doc.ui.ended);
    // The same worker can run again once the flag is cleared.
    cancel = false;
    EXPECT_EQ(worker.Run(&cancel, m_doc.ui), CSolveWorker::EStatus::Solved);
    // The counterpart to the null above: a completed run does leave a work function for the
    // source, so its absence after the cancel means something.
    EXPECT_NE(m_model->FindWorkFunc(kEngineBay), nullptr);
}

TEST_F(SolveDialogTest, RowsFollowTheKindAndTheSourceOfInputData)
{
    AddOrdinary(QStringLiteral("Road"), QStringLiteral("Floor front-F"));
    AddOrdinary(QStringLiteral("Wind"), QStringLiteral("Roof front-F"));
    AddOneWatt(QStringLiteral("P1"), kEngineBay);
    // The second project is model 1 in the cases below. Its one set lets the test tell the model's
    // own data from the base model's.
    CHSEAProject* modified = m_doc.AddSampleModel(QStringLiteral("Model #1"));
    ASSERT_NE(modified, nullptr);
    auto* own = new CHSEAGeneralData(QStringLiteral("Own"), nullptr, 60, -1, 0, 0);
    own->SetKind(CHSEAGeneralData::kInputPowers);
    modified->AddChild(own);

    auto names = [](const CDlgSolve& d) {
        QStringList out;
        for (const auto& r : d.GetRows())
            out << r.name;
        return out;
    };
    // The first two fields are what the dialog is opened with, the model index and whether it
    // lists ordinary or one-watt sets. The other two are what it must offer: a choice of input
    // source, and the rows in order.
    struct Case {
        int model;
        bool ordinary;
        bool choosable;
        QStringList rows;
    };
    // The two kinds never mix, and the source can be chosen only for ordinary sets of a model
    // other than the base. Wind was added after Road and so comes first.
    const Case cases[] = {
        {0, true, false, {"Wind", "Road"}}, // newest first
        {0, false, false, {"P1"}},
        {1, true, true, {"Wind", "Road"}},  // the base model's data sets at start
        {1, false, false, {"P1"}},
    };
    for (const Case& c : cases) {
        CDlgSolve dlg(c.model, c.ordinary);
        dlg.FillDataSetList();
        EXPECT_EQ(dlg.CanChooseInputSource(), c.choosable) << c.model << c.ordinary;
        EXPECT_EQ(names(dlg), c.rows) << c.model << c.ordinary;
        // Passing true asks for the model's own sets. The call reports whether the source changed,
        // so it must fail wherever there is no choice.
        EXPECT_EQ(dlg.OnInputSource(true), c.choosable);
        if (c.choosable) {
            EXPECT_EQ(names(dlg), QStringList{"Own"});
            EXPECT_FALSE(dlg.OnInputSource(true)); // the current source: nothing happens
            const CDlgSolve::Request r = dlg.GetEditInputPowerRequest();
            EXPECT_EQ(r.message, 5076);
            EXPECT_EQ(r.command, 2379);
            EXPECT_EQ(r.index, 1);
        }
    }
    CDlgSolve oneWatt(0, false);
    // The one-watt dialog asks for another message and command than the ordinary one checked
    // above.
    EXPECT_EQ(oneWatt.GetEditInputPowerRequest().message, 5085);
    EXPECT_EQ(oneWatt.GetEditInputPowerRequest().command, 2565);
}

TEST_F(SolveDialogTest, OkChecksBeforeAnythingIsSolved)
{
    AddOneWatt(QStringLiteral("P1"), kEngineBay);
    CDlgSolve dlg(0, false);
    dlg.FillDataSetList();

    // SPL asked without a cavity: 7860, nothing solved.
    dlg.m_modelDataChoice = CDlgSolve::kAnalyticalData;
    // No cavity has been chosen yet, so this one output is enough to stop OnOK.
    dlg.m_splByPlate = true;
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(m_doc.ui.messages.size(), 1);
    EXPECT_EQ(Result(QStringLiteral("ASEA Result [P1]")), nullptr);

    // No hybrid data: 7755; no row checked: nothing and no message.
    m_doc.ui.messages.clear();
    // Switched off again so that the cavity check cannot be what stops the next attempt.
    dlg.m_splByPlate = false;
    dlg.m_modelDataChoice = CDlgSolve::kHybridData;
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(m_doc.ui.messages, QStringList{RevoStringText(RevoStr::MsgNoHybridData)});
    m_doc.ui.messages.clear();
    dlg.m_modelDataChoice = CDlgSolve::kAnalyticalData;
    dlg.m_checkAll = false;
    // Setting m_checkAll alone does not reach the rows; OnCheckAll carries its value over to them.
    dlg.OnCheckAll();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_TRUE(m_doc.ui.messages.isEmpty());

    // With a cavity, the checked tables come with the result and join its tree item.
    dlg.m_checkAll = true;
    dlg.OnCheckAll();
    dlg.m_cavity = QStringLiteral("Cabin front");
    dlg.m_spl = true;
    dlg.m_splBySource = true;
    EXPECT_TRUE(dlg.OnOK());
    CHSEAResultData* result = Result(QStringLiteral("ASEA Result [P1]"));
    ASSERT_NE(result, nullptr);
    CMElement* spl = result->FindOneChild(QStringLiteral("SPL [Cabin front-]"));
    ASSERT_NE(spl, nullptr);
    bool shown = false;
    // Looks through all the notices, because the table's need not be the last one.
    for (const auto& n : m_doc.added)
        shown = shown || n.element == spl;
    EXPECT_TRUE(shown);
    EXPECT_GE(result->GetChildCount(), 4); // powers, energies, SPL, SPLs by source
}

TEST_F(SolveDialogTest, TheCavityStartsAtTheFirstDefaultTargetOfTheModel)
{
    CDlgSolve dlg(0, true);
    dlg.FillCavityBox();
    EXPECT_TRUE(dlg.GetCavities().contains(QStringLiteral("Cabin front")));
    EXPECT_FALSE(dlg.GetCavities().contains(QStringLiteral("Hood")));
    EXPECT_TRUE(dlg.m_cavity.isEmpty()); // default targets not in use
    m_doc.options.m_useDefaultTarget = 1;
    // The names are separated by semicolons and the first that is a cavity of the model wins:
    // Nowhere is passed over, and Cabin rear comes before Cabin front.
    m_doc.options.SetDefaultTargets(QStringLiteral("Nowhere;Cabin rear;Cabin front;"));
    // The options are read while the box is filled, so the change shows only after filling it
    // again.
    dlg.FillCavityBox();
    EXPECT_EQ(dlg.m_cavity, QStringLiteral("Cabin rear"));
}

TEST_F(SolveDialogTest, EnergyCheckListsNegativeEnergiesOfFlaggedBandsOnly)
{
    // This result is never solved. The test writes its energies directly, so it knows the sign of
    // each one.
    CHSEAResultData result(m_model, QStringLiteral("R"), nullptr, nullptr);
    ASSERT_GE(result.GetFreqCount(), 3);
    CZoVecFunc* e = result.GetModalEnergyData();
    // The loop writes through the reference into the result, which makes every energy positive
    // before single ones are changed.
    for (double& v : e->GetValues())
        v = 1e-6;
    // The column order comes from the model, so the test looks the columns up and assumes nothing
    // about which is smaller.
    const int hood = e->GetIndex(QStringLiteral("Hood-F"));
    const int cabin = e->GetIndex(QStringLiteral("Cabin front-"));
    ASSERT_GE(hood, 0);
    ASSERT_GE(cabin, 0);
    e->DataValue(0, hood) = -2.5e-9;
    e->DataValue(0, cabin) = -1e-3;
    e->DataValue(1, hood) = -1.0; // band 1 is not calculated: not listed
    e->DataValue(2, cabin) = 0.0; // zero is not negative
    result.SetBandFlag(1, 0);

    CDlgEnergyCheck check(&result);
    ASSERT_TRUE(check.FindNegativeEnergies());
    ASSERT_EQ(check.GetRecords(0).size(), 2u);
    // The records of a band are in column order, so the smaller of the two columns comes first.
    EXPECT_EQ(check.GetRecords(0)[0].column, std::min(hood, cabin));
    EXPECT_TRUE(check.GetRecords(1).empty());
    EXPECT_TRUE(check.GetRecords(2).empty());
    // With hood in column 3 and cabin in column 7, for example, the hood's record is 0; the other
    // way round it is 1.
    const ErrSubsystem& h = check.GetRecords(0)[hood < cabin ? 0 : 1];
    EXPECT_EQ(h.name, QStringLiteral("Hood-F"));
    // Two decimals with an exponent, filled with blanks on the left to 11 characters.
    EXPECT_EQ(check.GetEnergyText(0, h), QStringLiteral("  -2.50e-09"));
    EXPECT_EQ(check.GetBandLabel(0), QString::asprintf("%g", result.GetFreq(0)));

    // Band 1 still holds -1.0 but stays unflagged, so the second search finds nothing and must
    // also clear the records of the first.
    e->DataValue(0, hood) = 1.0;
    e->DataValue(0, cabin) = 1.0;
    EXPECT_FALSE(check.FindNegativeEnergies());
    EXPECT_TRUE(check.GetRecords(0).empty());
}

} // namespace
