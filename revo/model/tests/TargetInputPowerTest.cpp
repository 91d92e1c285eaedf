// Input powers derived from target responses: known powers are solved, their responses written as
// targets of every kind, and the powers derived from those targets must match the originals.
#include "ModelCoreTestSupport.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Air density times the speed of sound squared, 1.21 * 343 * 343 = 142355.29. It ties a cavity's
// energy to its pressure through E = p^2 * V / kRhoC2.
constexpr double kRhoC2 = 1.21 * 343.0 * 343.0;

// Takes the frequency domain and limits from the project's own model data, so band index j means
// the same frequency in an input set, in the model and in a result.
CHSEAGeneralData* MakeInputSet(CHSEAProject* project, const QString& name)
{
    CSEAModelData* a = project->GetASEADataBase();
    auto* set = new CHSEAGeneralData(name, project, ElementType::InputPowerData, a->GetFreqDomainType(),
                                     a->GetStartFreq(), a->GetEndFreq());
    set->SetKind(CHSEAGeneralData::kInputPowers);
    return set;
}

// The context is declared before the project, so it is constructed first and destroyed last, and
// the project has a context for its whole life.
struct TargetPowerFixture {
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project{MakeTestProject()};
    CSEAModelData* data() const { return project->GetASEADataBase(); }
    // Looks up by the bare name, "A", while powers and results use the subsystem name with its
    // suffix, "A-F". The cast gives null when the subsystem is of another type, and the tests
    // dereference the result unchecked, so the name must belong to a shell.
    CModelShell* shell(const char* n) const
    {
        return dynamic_cast<CModelShell*>(project->GetSubsystem(QString::fromLatin1(n)));
    }
    CModelCavity* cavity(const char* n) const
    {
        return dynamic_cast<CModelCavity*>(project->GetSubsystem(QString::fromLatin1(n)));
    }
};

// Positive for every subsystem and band, so it can serve as a divisor in the comparison. It varies
// with both: subsystem 2 in band 1 gets 0.01 * 3 * 1.3 = 0.039, which would expose swapped
// indices.
double Original(int subsystem, int band)
{
    return 0.01 * (1 + subsystem) * (1.0 + 0.3 * band);
}

} // namespace

TEST(TargetInputPowerTest, PowersAreRecoveredFromTheirResponses)
{
    TargetPowerFixture f;
    // The mass must be fixed before the solve, because the same 3.5 turns the shell's energy into
    // a velocity further down.
    f.shell("A")->SetMass(3.5);
    CSEAModelData* data = f.data();
    const int bands = data->GetFreqCount();
    const QStringList names{QStringLiteral("A-F"), QStringLiteral("C-"), QStringLiteral("D-")};

    CHSEAGeneralData* original = MakeInputSet(f.project.get(), QStringLiteral("Original"));
    for (int s = 0; s < names.size(); ++s) {
        CZoPowerFunc* p = original->CreateInputPowerFunc(names[s], CHSEAGeneralData::kInputPower);
        for (int j = 0; j < bands; ++j)
            p->DataValue(j) = Original(s, j);
    }
    // This result stays in the project to the end of the test and is the single one the last check
    // expects to find.
    auto* result = new CHSEAResultData(data, QStringLiteral("forward"), f.project.get(), nullptr);
    ASSERT_TRUE(result->SetInputPower(original, 0));
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);

    // A velocity target for the shell, a pressure for one cavity and an energy for the other.
    CHSEAGeneralData* targets = MakeInputSet(f.project.get(), QStringLiteral("Targets"));
    CZoPowerFunc* v = targets->CreateInputPowerFunc(names[0], CHSEAGeneralData::kTargetVelocity);
    CZoPowerFunc* p = targets->CreateInputPowerFunc(names[1], CHSEAGeneralData::kTargetPressure);
    CZoPowerFunc* e = targets->CreateInputPowerFunc(names[2], CHSEAGeneralData::kTargetEnergy);
    for (int j = 0; j < bands; ++j) {
        // Inverse of E = m * v^2. With m = 3.5, an energy of 14 would give a velocity of 2.
        v->DataValue(j) = std::sqrt(result->GetEnergyValue(names[0], j, 0) / 3.5);
        // Inverse of E = p^2 * V / kRhoC2, with 10.0 as the volume of cavity C. It has to match
        // the volume the project gives that cavity, or the recovered power is off by the ratio of
        // the two.
        p->DataValue(j) = std::sqrt(result->GetEnergyValue(names[1], j, 0) * kRhoC2 / 10.0);
        e->DataValue(j) = result->GetEnergyValue(names[2], j, 0);
    }

    ASSERT_TRUE(targets->CalcInputPowers(data));
    for (int s = 0; s < names.size(); ++s) {
        // The set now holds both the target and the derived power for a subsystem, so the name
        // alone is not enough: the id separates the input power from the velocity, pressure or
        // energy target.
        const CZoPowerFunc* got = nullptr;
        for (CMElement* c : targets->GetChildren())
            if (auto* pf = DynamicDowncast<CZoPowerFunc>(c))
                if (pf->GetID() == ElementType::InputPowerFunc && pf->GetSubsystem() == names[s])
                    got = pf;
        ASSERT_NE(got, nullptr) << names[s].toStdString();
        // Comparing the ratio with 1 makes the tolerance relative, so small and large powers are
        // held to the same accuracy.
        for (int j = 0; j < bands; ++j)
            EXPECT_NEAR(got->DataValue(j) / Original(s, j), 1.0, 1e-9) << names[s].toStdString() << " band " << j;
    }
    // The temporary one-watt results are gone again.
    CMElementList results;
    f.project->Find(ElementType::ResultData, results, true);
    EXPECT_EQ(results.GetSize(), 1);
}

TEST(TargetInputPowerTest, TargetEnergiesOfEachKind)
{
    TargetPowerFixture f;
    // Unit volume leaves the expected pressure energy at p^2 / kRhoC2, and the mass of 2 does the
    // same kind of job for the velocity target.
    f.cavity("C")->SetVolume(1.0);
    f.shell("B")->SetMass(2.0);
    CHSEAGeneralData* targets = MakeInputSet(f.project.get(), QStringLiteral("Targets"));
    // No value is written to this target, so the 1 Pa expected below rests on a new pressure
    // function starting at 1.
    CZoPowerFunc* p = targets->CreateInputPowerFunc(QStringLiteral("C-"), CHSEAGeneralData::kTargetPressure);
    CZoPowerFunc* v = targets->CreateInputPowerFunc(QStringLiteral("B-F"), CHSEAGeneralData::kTargetVelocity);
    CZoPowerFunc* e = targets->CreateInputPowerFunc(QStringLiteral("D-"), CHSEAGeneralData::kTargetEnergy);
    v->DataValue(0) = 0.5;
    e->DataValue(0) = 0.25;
    CMElementList list;
    // The functions are listed in the order they were created, so columns 0, 1 and 2 of the
    // energies belong to C-, B-F and D-.
    list.Add(p);
    list.Add(v);
    list.Add(e);
    CZoVecFunc energy(QStringLiteral("E"), targets->GetSubsystemTable(), targets->GetFreqCount());
    ASSERT_TRUE(targets->FillTargetEnergies(list, energy));
    EXPECT_NEAR(energy.DataValue(0, 0), 1.0 / 142355.29, 1e-18); // 1 Pa in 1 m3
    // m * v^2 = 2 * 0.25 = 0.5, without a factor of one half.
    EXPECT_DOUBLE_EQ(energy.DataValue(0, 1), 0.5 * 0.5 * 2.0);
    // An energy target passes through unchanged.
    EXPECT_DOUBLE_EQ(energy.DataValue(0, 2), 0.25);
}

TEST(TargetInputPowerTest, WrongTargetsComputeNothing)
{
    TargetPowerFixture f;
    // No targets at all.
    CHSEAGeneralData* empty = MakeInputSet(f.project.get(), QStringLiteral("Plain"));
    // An ordinary input power is not a target, so there is nothing to derive from and the call
    // reports false.
    empty->CreateInputPowerFunc(QStringLiteral("A-F"), CHSEAGeneralData::kInputPower);
    EXPECT_FALSE(empty->CalcInputPowers(f.data()));

    // A pressure on a shell and a velocity on a cavity are refused; existing powers stay.
    for (auto [name, kind] : {std::pair{"A-F", int(CHSEAGeneralData::kTargetPressure)},
                              std::pair{"C-", int(CHSEAGeneralData::kTargetVelocity)}}) {
        CHSEAGeneralData* set = MakeInputSet(f.project.get(), QStringLiteral("Bad %1").arg(kind));
        // A valid power on another subsystem acts as a marker: were the set cleared or partly
        // recomputed before the bad target is noticed, the 7.0 would not survive.
        CZoPowerFunc* power = set->CreateInputPowerFunc(QStringLiteral("D-"), CHSEAGeneralData::kInputPower);
        power->DataValue(0) = 7.0;
        set->CreateInputPowerFunc(QString::fromLatin1(name), kind);
        EXPECT_FALSE(set->CalcInputPowers(f.data())) << name;
        EXPECT_EQ(power->DataValue(0), 7.0);
        // The refused target is still found under its name with the id of its own kind, so no
        // derived power has taken its place.
        EXPECT_EQ(set->FindInputPowerFunc(QString::fromLatin1(name))->GetID(), kind == 2 ? 64 : 66);
    }
}

// Updating a set against a model (what the document's data-file import and the automation
// import of input-power files call): only an input-power set with targets, given the model data
// set as the object, gets input powers, and solving with them gives back the target energy.
TEST(TargetInputPowerTest, UpdateAllDataComputesPowersOnlyFromTargets)
{
    TargetPowerFixture f;
    CSEAModelData* data = f.data();
    const int bands = data->GetFreqCount();
    CHSEAGeneralData* targets = MakeInputSet(f.project.get(), QStringLiteral("Targets"));
    CZoPowerFunc* energy = targets->CreateInputPowerFunc(QStringLiteral("C-"), CHSEAGeneralData::kTargetEnergy);
    for (int j = 0; j < bands; ++j)
        energy->DataValue(j) = 1e-3 * (1.0 + j);
    CHSEAGeneralData* plain = MakeInputSet(f.project.get(), QStringLiteral("Plain"));
    plain->CreateInputPowerFunc(QStringLiteral("A-F"), CHSEAGeneralData::kInputPower);
    // This set does hold a target function, but its type is not input power data. It shows that a
    // target alone does not make a set eligible.
    auto* clfs = new CHSEAGeneralData(QStringLiteral("Clfs"), f.project.get(), ElementType::UserClfData,
                                      data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
    clfs->CreateInputPowerFunc(QStringLiteral("C-"), CHSEAGeneralData::kTargetEnergy);

    // The data and object fields are the first and third arguments of UpdateAllData. Keeping them
    // apart lets one case pass the model in the wrong position.
    struct Case {
        const char* what;
        CHSEAGeneralData* set;
        CZoData* data;
        CObject* object;
        bool computes;
    };
    // The case that computes comes last, so the refusals that use the same targets set run before
    // it has any derived power.
    const Case cases[] = {
        {"a set without targets", plain, nullptr, data, false},
        {"a set that holds no input powers", clfs, nullptr, data, false},
        {"no model as the object", targets, data, nullptr, false},
        {"an object that is no data set", targets, nullptr, f.project.get(), false},
        {"targets against the model", targets, nullptr, data, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set->UpdateAllData(c.data, 0, c.object), c.computes) << c.what;
    // Checked after the update: deriving powers leaves the targets in the set, so it can be
    // updated again against a changed model.
    EXPECT_TRUE(targets->HoldsTargetResponses());
    EXPECT_FALSE(plain->HoldsTargetResponses());
    EXPECT_FALSE(clfs->HoldsTargetResponses());

    const CZoPowerFunc* power = nullptr;
    // The set has one target, on C-, so the input power found here can only be the one derived for
    // it.
    for (CMElement* child : targets->GetChildren())
        if (auto* pf = DynamicDowncast<CZoPowerFunc>(child); pf && pf->GetID() == ElementType::InputPowerFunc)
            power = pf;
    ASSERT_NE(power, nullptr) << "the input power of the target was made";
    // Closes the loop: the set now feeds a forward solve, and the energy in C- must come back as
    // the target, for example 0.003 in band 2.
    auto* result = new CHSEAResultData(data, QStringLiteral("check"), f.project.get(), nullptr);
    ASSERT_TRUE(result->SetInputPower(targets, 0));
    ASSERT_EQ(result->Update(data, 0, 0, -1), 1);
    for (int j = 0; j < bands; ++j)
        EXPECT_NEAR(result->GetEnergyValue(QStringLiteral("C-"), j, 0) / energy->DataValue(j), 1.0, 1e-9) << j;
}
