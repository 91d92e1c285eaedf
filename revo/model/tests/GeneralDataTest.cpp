// User data sets: CLF, DLF and input-power functions, their text form, connection bytes, and
// how a result takes its input powers from them.
#include "SolverTestSupport.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"

#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoTextFile.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace solver_test;

namespace {
// Octave bands from 125 to 4000 Hz give six bands (125, 250, 500, 1000, 2000, 4000), so band
// indices in these tests run from 0 to 5. A caller that passes no parent must own the result; the
// text test holds it in a unique_ptr.
CHSEAGeneralData* MakeSet(CMElement* parent, int type, bool oneWatt = false)
{
    // The derived type matters to callers: two tests static_cast the returned pointer to
    // C1WInputPowerData, which is valid only when oneWatt is true.
    if (oneWatt)
        return new C1WInputPowerData("One", parent, type, COctaveManager::kOctave, 125.0, 4000.0);
    return new CHSEAGeneralData("User", parent, type, COctaveManager::kOctave, 125.0, 4000.0);
}
} // namespace

// One function serves both directions of a pair. Column 0 holds the direction in which the pair
// was created and column 1 the reverse, so each lookup must also settle which column the asked
// direction means.
TEST(GeneralDataTest, ClfFunctionsAreFoundEitherWay)
{
    SolverContext context;
    CMElement root("Project");
    CHSEAGeneralData* set = MakeSet(&root, ElementType::UserClfData);
    // A subsystem cannot couple to itself: the call returns null and must not leave a half-made
    // child in the set.
    EXPECT_EQ(set->CreateClfFunc("A-F", "A-F"), nullptr);
    EXPECT_EQ(set->GetChildCount(), 0);
    CZoClfFunc* f = set->CreateClfFunc("A-F", "B-F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(set->GetKind(), CHSEAGeneralData::kClfs);
    // The two directions get different values so that a lookup reading the wrong column fails
    // below.
    f->DataValue(1, 0) = 0.1; // A -> B
    f->DataValue(1, 1) = 0.3; // B -> A
    EXPECT_EQ(set->CreateClfFunc("B-F", "A-F"), f) << "the existing pair is returned";

    // FindClfSwap takes both names by reference and rewrites them to the stored order, here from
    // B-F, A-F to A-F, B-F. Callers that still need the asked direction must keep their own copy.
    QString source = "B-F";
    QString receiver = "A-F";
    EXPECT_EQ(set->FindClfSwap(source, receiver), f);
    EXPECT_EQ(source, "A-F");
    EXPECT_EQ(receiver, "B-F");
    // With true as third argument the order of the names counts, so the reversed pair is not found
    // although its function exists.
    EXPECT_EQ(set->GetClf("B-F", "A-F", true), nullptr);
    // B-F to A-F is the reverse of the stored order, so band 1 is read from column 1 and gives
    // 0.3.
    EXPECT_EQ(set->ExtractClf("B-F", "A-F", 1), 0.3);
    EXPECT_EQ(set->ExtractClf("A-F", "B-F", 1), 0.1);
    // A pair without a function yields the marker kNoValue, which a caller has to test for before
    // calculating with the result.
    EXPECT_EQ(set->ExtractClf("A-F", "C-F", 1), CZoData::kNoValue);
    // The array has room for exactly the six bands. The request for seven below must be refused
    // before anything is written, or it would run past the end.
    double values[6];
    ASSERT_TRUE(set->ExtractClf("B-F", "A-F", values, 6));
    EXPECT_EQ(values[1], 0.3);
    EXPECT_FALSE(set->ExtractClf("B-F", "A-F", values, 7));
}

// AddUserFunction chooses the class of the new function from the set's type. Whether the second
// name is needed depends on that type as well: CLFs take a pair, while total DLFs and input powers
// take one subsystem and an empty second name.
TEST(GeneralDataTest, UserFunctionsByType)
{
    SolverContext context;
    CMElement root("Project");
    struct Case {
        int type;
        const char* second;
        const char* cls;
    };
    for (const Case c : {Case{ElementType::UserTdlfData, "", "CZoDlfFunc"},
                         Case{ElementType::UserOtherData, "A-E", "CZoDlfFunc"},
                         Case{ElementType::InputPowerData, "", "CZoPowerFunc"},
                         Case{ElementType::UserClfData, "Cab-", "CZoClfFunc"}}) {
        CHSEAGeneralData* set = MakeSet(&root, c.type);
        CMElement* e = set->AddUserFunction("A-F", c.second);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, c.cls);
        EXPECT_EQ(set->GetKind(), CHSEAGeneralData::KindOfType(c.type));
    }
    // The total DLF set accepted A-F above but refuses A-E, and a CLF set refuses a missing
    // partner. Both answer with null, so the result needs a check before use.
    EXPECT_EQ(MakeSet(&root, ElementType::UserTdlfData)->AddUserFunction("A-E", ""), nullptr);
    EXPECT_EQ(MakeSet(&root, ElementType::UserClfData)->AddUserFunction("A-F", ""), nullptr);

    CHSEAGeneralData* inputs = MakeSet(&root, ElementType::InputPowerData);
    CZoPowerFunc* power = inputs->CreateInputPowerFunc("Cab-", CHSEAGeneralData::kInputPower);
    // A new input-power function starts at 1.0 in each band, not at 0, so bands the user leaves
    // alone still carry unit power.
    for (int b = 0; b < power->GetDataCount(); ++b)
        EXPECT_EQ(power->DataValue(b), 1.0);
    // Asking again for the same subsystem with kind 0 returns the existing function, while a
    // target kind gives one with its own element ID. Kind 4 is out of range and yields null.
    EXPECT_EQ(inputs->CreateInputPowerFunc("Cab-", 0), power);
    EXPECT_EQ(inputs->CreateInputPowerFunc("Cab-", CHSEAGeneralData::kTargetPressure)->GetID(), ElementType::InputFuncKind2);
    EXPECT_EQ(inputs->CreateInputPowerFunc("Cab-", 4), nullptr);
    // The lookup by name alone still finds the input-power function after the target function was
    // requested for the same subsystem.
    EXPECT_EQ(inputs->FindInputPowerFunc("Cab-"), power);
}

// Connection bytes: a CLF counts from 1e-15 on, as 0x10 where the analytical model has no such
// coupling; a DLF marks its own subsystem.
TEST(GeneralDataTest, ConnectionBytesByKind)
{
    SolverContext context;
    CMElement root("Project");
    // The table holds names without the suffix that the functions carry, so A-F has to be matched
    // to index 0 and B-F to index 1.
    CZoSubsystemTable plain;
    plain.Add("A");
    plain.Add("B");
    CHSEAGeneralData* clfs = MakeSet(&root, ElementType::UserClfData);
    CZoClfFunc* f = clfs->CreateClfFunc("A-F", "B-F");
    // The three values surround the limit: 1e-15 just counts, 9e-16 does not, and -2e-15 counts
    // because its magnitude is compared. Column 0 shows up at (0, 1) and column 1 at (1, 0).
    f->DataValue(0, 0) = 1e-15;
    f->DataValue(1, 1) = 9e-16;
    f->DataValue(2, 1) = -2e-15;
    // The connection bytes are laid out from this table before they are filled; its order defines
    // the indices passed to GetConnection.
    clfs->CreateConnectionInfo(plain);
    ASSERT_TRUE(clfs->UpdateConnectionInfo());
    EXPECT_EQ(clfs->GetConnection(0, 1, 0), CZoData::kConnOther);
    EXPECT_EQ(clfs->GetConnection(1, 0, 1), 0);
    EXPECT_EQ(clfs->GetConnection(1, 0, 2), CZoData::kConnOther);

    CHSEAGeneralData* dlfs = MakeSet(&root, ElementType::UserTdlfData);
    // A total DLF has no partner, so it is marked on the diagonal: B is index 1 and only band 3
    // was set, hence (1, 1, 3) is marked and (1, 1, 2) stays 0.
    dlfs->CreateTotalDlfFunc("B-F")->DataValue(3) = 0.02;
    dlfs->CreateConnectionInfo(plain);
    ASSERT_TRUE(dlfs->UpdateConnectionInfo());
    EXPECT_EQ(dlfs->GetConnection(1, 1, 3), CZoData::kConnAnalytical);
    EXPECT_EQ(dlfs->GetConnection(1, 1, 2), 0);
    EXPECT_FALSE(MakeSet(&root, ElementType::InputPowerData)->UpdateConnectionInfo());
}

// The text form: a set's section is read back into functions of the section's class; an
// unknown section is refused, and a one-watt set names its first subsystem as source.
TEST(GeneralDataTest, TextRoundTrip)
{
    SolverContext context;
    CMElement root("Project");
    CHSEAGeneralData* inputs = MakeSet(&root, ElementType::InputPowerData);
    // Creation order matters here: P1-F comes first and becomes the source name of the one-watt
    // copy, and Cab- is expected back as child 1.
    inputs->CreateInputPowerFunc("P1-F", 0)->DataValue(2) = 0.5;
    inputs->CreateInputPowerFunc("Cab-", 0)->DataValue(4) = 3.0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CZoTextFile out(&buffer, "inputs.txt");
    ASSERT_TRUE(inputs->Export(out));
    out.WriteString("\n");
    buffer.close();
    // The buffer is opened without text mode and translates nothing, so the CR LF pairs must come
    // from the writing code.
    ASSERT_TRUE(buffer.data().contains("\r\n[Input powers]\r\n"));

    // The same bytes are read into a plain set and a one-watt set. Reopening the buffer for each
    // pass puts the read position back at the start.
    for (bool oneWatt : {false, true}) {
        buffer.open(QIODevice::ReadOnly);
        CZoTextFile in(&buffer, "inputs.txt");
        std::unique_ptr<CHSEAGeneralData> copy(MakeSet(nullptr, ElementType::InputPowerData, oneWatt));
        ASSERT_TRUE(copy->Import(in)) << in.GetError().toStdString();
        buffer.close();
        ASSERT_EQ(copy->GetChildCount(), 2);
        auto* p = DynamicDowncast<CZoPowerFunc>(copy->GetChild(1));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetSubsystem(), "Cab-");
        EXPECT_EQ(p->DataValue(4), 3.0);
        // The band frequencies must be restored along with the values, since DataIndex is compared
        // with the set's own frequency.
        EXPECT_EQ(p->DataIndex(4), copy->GetFreq(4));
        if (oneWatt) {
            EXPECT_EQ(static_cast<C1WInputPowerData*>(copy.get())->GetSourceName(), "P1-F");
        }
    }

    // Replacing the heading changes only this copy, because QByteArray detaches on write. The
    // QBuffer below works directly on it, so it has to outlive that buffer.
    QByteArray bad = buffer.data();
    bad.replace("[Input powers]", "[Powers]");
    QBuffer badBuffer(&bad);
    badBuffer.open(QIODevice::ReadOnly);
    CZoTextFile in(&badBuffer, "bad.txt");
    C1WInputPowerData copy;
    EXPECT_FALSE(copy.Import(in));
    EXPECT_TRUE(copy.GetSourceName().isEmpty());
    EXPECT_EQ(copy.GetChildCount(), 0);
}

// A result takes input powers only from input-power sets: type-3 functions into their columns,
// the rest cleared unless kept; an empty set is refused with a message.
TEST(GeneralDataTest, ResultTakesInputPowers)
{
    SolverContext context;
    CMElement root("Project");
    // The order of names fixes the columns checked below: P1-F is 0, P2-F is 1 and Cab- is 2.
    CSEAModelData* data = MakeDataSet(&root, {"P1-F", "P2-F", "Cab-"});
    auto* result = new CHSEAResultData(data, "R", &root, nullptr);
    CZoVecFunc* power = result->GetInputPowerData();
    // A fill value of 9.0 makes the outcomes distinguishable: 9.0 means kept, 0.0 cleared and 0.25
    // taken from the set.
    power->SetAllValues(9.0);

    auto* set = static_cast<C1WInputPowerData*>(MakeSet(&root, ElementType::InputPowerData, true));
    EXPECT_FALSE(result->SetInputPower(set, 0)) << "a set of kind 0 is no input-power set";
    EXPECT_EQ(context.ui.messages.size(), 0);
    // The two refusals differ: a set of the wrong kind is turned down silently, while one of the
    // right kind without functions also raises a message, so the count goes from 0 to 1.
    set->SetKind(CHSEAGeneralData::kInputPowers);
    EXPECT_FALSE(result->SetInputPower(set, 0));
    EXPECT_EQ(context.ui.messages.size(), 1);
    set->CreateInputPowerFunc("P2-F", 0)->DataValue(1) = 0.25;
    set->CreateInputPowerFunc("Cab-", CHSEAGeneralData::kTargetEnergy);
    set->SetSourceName("P2-F");
    // The second argument 1 keeps columns for which the set has no input-power function, so P1-F
    // and Cab- stay at 9.0. Passing 0 further down clears P1-F.
    ASSERT_TRUE(result->SetInputPower(set, 1));
    EXPECT_EQ(power->DataValue(1, 1), 0.25);
    EXPECT_EQ(power->DataValue(1, 0), 9.0);
    EXPECT_EQ(power->DataValue(1, 2), 9.0) << "target functions are no input powers";
    EXPECT_EQ(result->GetInputName(), "P2");
    ASSERT_TRUE(result->SetInputPower(set, 0));
    EXPECT_EQ(power->DataValue(1, 0), 0.0);
    // Sources are read after the clearing call; the 9.0 left in other columns before it would have
    // made them look driven too. The collected names lose their suffix, while IsSource is asked
    // with the full name.
    CZoSubsystemTable sources;
    result->GetSourceSubsystems(sources, 1);
    EXPECT_EQ(sources.Names(), std::vector<QString>{"P2"});
    EXPECT_TRUE(result->IsSource("P2-F"));
    EXPECT_FALSE(result->IsSource("P1-F"));

    EXPECT_FALSE(result->SetInputPower(MakeSet(&root, ElementType::UserClfData), 0));
    EXPECT_TRUE(result->SetUnitInputPower("Cab-"));
    // The unknown subsystem must fail without disturbing the previous unit input, which is why the
    // input name is still Cab afterwards.
    EXPECT_FALSE(result->SetUnitInputPower("None"));
    EXPECT_EQ(result->GetInputName(), "Cab");
}
