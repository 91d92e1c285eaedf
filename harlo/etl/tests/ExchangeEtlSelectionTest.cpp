// The replacement dialogs' rules on the small car: which SYSTEMs and plates are offered, the
// plate flags written at once, the user-definition model and what happens to it, and OK's
// clean-up when the run fails.
#include "EtlFixture.h"

#include "etl/CExchangeEtlSelection.h"
#include "etl/IExchangeEtlPlateData.h"

#include "core/HarloSharedFunctions.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoVecFunc.h"

#include <QFile>

#include <cmath>
#include <functional>

using namespace EtlFixture;

namespace {

class ExchangeEtlSelectionTest : public EtlTest {
protected:
    void SetUp() override
    {
        EtlTest::SetUp();
        for (int i = 1; i < Project().GetModelCount(); ++i)
            for (const char* name : {"Dash", "Path"})
                Project().GetNameList(0, i)->Add(QLatin1String(name));
    }
    static QStringList Texts(const QList<CExchangeEtlSelection::Item>& items)
    {
        QStringList out;
        for (const auto& item : items)
            out << item.text;
        return out;
    }
};

/// The model program's spectra behind the structural plate list: the same arrays for every
/// plate and cavity, the names asked kept.
struct FakePlateData : IExchangeEtlPlateData {
    bool opens = true;
    QList<double> clf, tdlf, er;
    QStringList asked;
    bool Open(CHarloModelData& model) override
    {
        asked << model.GetName();
        return opens;
    }
    bool GetClfArray(const QString& source, const QString& receiver, QList<double>& out) override
    {
        asked << source + QLatin1Char('>') + receiver;
        out = clf;
        return !clf.isEmpty();
    }
    bool GetExpTDlfArray(const QString&, QList<double>& out) override
    {
        out = tdlf;
        return !tdlf.isEmpty();
    }
    bool GetExpErArray(const QString&, const QString&, QList<double>& out) override
    {
        out = er;
        return !er.isEmpty();
    }
};

} // namespace

TEST_F(ExchangeEtlSelectionTest, OffersEnabledMappedSystemsOnTheTargetAndTheirPlates)
{
    CExchangeEtlSelection selection(kHarloKindAcoustic);
    EXPECT_EQ(Texts(selection.SetReplacedModel(2)), QStringList({"Target", "Default"}));
    EXPECT_EQ(Texts(selection.GetSystems()), QStringList({"Dash", "Path"}));
    // Disabled in the default model, unmapped, or not on the chosen model's target: not offered.
    SystemOf(base, QStringLiteral("Dash"))->SetEnabled(0);
    Project().GetNameList(0, 2)->SetAt(1, QString());
    EXPECT_TRUE(selection.GetSystems().isEmpty());
    SystemOf(base, QStringLiteral("Dash"))->SetEnabled(1);
    mod->SetTargetCavity(kFoot);
    EXPECT_TRUE(selection.GetSystems().isEmpty()) << "Dash faces Eng-C and Cab-C, not Foot-C";
    mod->SetTargetCavity(kCab);

    const auto plates = selection.GetPlates(0);
    ASSERT_EQ(plates.size(), 1);
    EXPECT_EQ(plates[0].name, QStringLiteral("Dash"));
    EXPECT_EQ(plates[0].side1, QStringLiteral("Eng-C"));
    EXPECT_EQ(plates[0].side2, QStringLiteral("Cab-C"));
    EXPECT_FALSE(plates[0].checked);
    // A tick goes into the model to replace at once (a later Cancel keeps it).
    selection.SetPlateChecked(plates[0].plate, true);
    EXPECT_EQ(mod->GetSubsystemList(1).GetAt(kDash)->nReserved, 1);
    EXPECT_TRUE(selection.GetPlates(0)[0].checked);

    // The structural list leaves out input plates and takes the face's flag.
    CExchangeEtlSelection structural(kHarloKindStructural);
    structural.SetReplacedModel(2);
    for (int i = 1; i < Project().GetModelCount(); ++i)
        Project().GetNameList(5, i)->Add(QStringLiteral("Body"));
    ASSERT_EQ(Texts(structural.GetSystems()), QStringList({"Body"}));
    // The panel error: the SYSTEM's panel energy ratio less the measured one, averaged over the
    // structural band range.
    CZoFunc* flanking = SystemOf(mod, QStringLiteral("Body"), kHarloKindStructural)->GetOrAddSystemEtl(true, mod->GetOctaveManager());
    CZoSubsystemTable columns;
    columns.Add(QStringLiteral("Floor"));
    auto* er = new CZoVecFunc(QStringLiteral("Panel ER"), columns, mod->GetFreqCount(), flanking, 33);
    auto* exp = new CZoVecFunc(QStringLiteral("Panel Exp. ER"), columns, mod->GetFreqCount(), flanking, 34);
    for (int b = 0; b < mod->GetFreqCount(); ++b) {
        er->DataValue(b, 0) = 10.0 + b;
        exp->DataValue(b, 0) = 9.0;
    }
    mod->SetFreqRange(kHarloKindStructural, 2, 4);
    const auto body = structural.GetPlates(0);
    ASSERT_EQ(body.size(), 1);
    EXPECT_EQ(body[0].name, QStringLiteral("Floor"));
    EXPECT_EQ(body[0].side1, QStringLiteral("Foot-C"));
    EXPECT_EQ(body[0].sides, (QStringList{QStringLiteral("Foot-C"), QStringLiteral("Cab-C")})) << "the cavity column's choices";
    EXPECT_EQ(body[0].panelError, QStringLiteral("4.0"));
    structural.SetPlateChecked(kFloor, true);
    EXPECT_EQ(FindCavityFace(kFloor, mod->GetCavityFaceList())->nFlag, 1);
}

TEST_F(ExchangeEtlSelectionTest, TheUserDefinitionModelComesAndGoesSafely)
{
    CExchangeEtlSelection selection(kHarloKindAcoustic);
    int closed = 0;
    int countWhenClosed = -1;
    selection.SetBeforeUserModelDeleted([&] {
        ++closed;
        countWhenClosed = Project().GetModelCount();
    });
    selection.SetReplacedModel(2);
    const int user = selection.DefineUserEtls();
    ASSERT_EQ(user, 3);
    const CHarloModelData* model = Project().GetModel(user);
    EXPECT_EQ(model->GetID(), HarloType::UserDefinitionModel);
    EXPECT_EQ(model->GetName(), QStringLiteral("User Definition ETL"));
    EXPECT_EQ(model->GetModelId(), mod->GetModelId()) << "it shares the replaced model's ID";
    EXPECT_EQ(selection.GetFromModel(), user);
    EXPECT_EQ(selection.DefineUserEtls(), user) << "found again, not made twice";

    // Choosing another model to replace deletes it, after the windows on it were closed, and
    // it is no source any more.
    selection.SetReplacedModel(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(countWhenClosed, 4) << "the callback runs before the deletion";
    EXPECT_EQ(Project().GetModelCount(), 3);
    EXPECT_EQ(selection.GetFromModel(), -1);
    // Choosing the same model again deletes nothing; a chosen source stays.
    selection.SetFromModel(2);
    selection.SetReplacedModel(1);
    EXPECT_EQ(selection.GetFromModel(), 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(ExchangeEtlSelectionTest, OkChecksItsChoicesAndAFailedRunLeavesNoModelBehind)
{
    CExchangeEtlSelection selection(kHarloKindAcoustic);
    CZoArray<int> none, systems, options;
    systems.Add(0);
    // No model chosen: nothing happens.
    EXPECT_FALSE(selection.Run(systems, options, true, false, true).ran);
    selection.SetReplacedModel(2);
    EXPECT_FALSE(selection.Run(systems, options, true, false, true).ran) << "no source";
    selection.DefineUserEtls();
    const CExchangeEtlSelection::Outcome empty = selection.Run(none, options, true, false, true);
    EXPECT_FALSE(empty.ran);
    EXPECT_EQ(empty.message, CExchangeEtlSelection::kNoSystem);

    // The model-program file is missing: the run fails after it added its model. Both that
    // model and the user-definition model before it go, and no other.
    ASSERT_TRUE(QFile::remove(RevoFile()));
    const QString before = Project().GetModel(2)->GetName();
    ASSERT_EQ(Project().GetModelCount(), 4);
    const CExchangeEtlSelection::Outcome failed = selection.Run(systems, options, true, true, false);
    EXPECT_TRUE(failed.ran);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("Process is failed."));
    ASSERT_EQ(Project().GetModelCount(), 3);
    EXPECT_EQ(Project().GetModel(2)->GetName(), before);
    EXPECT_TRUE(m_doc->shown.last().startsWith(QStringLiteral("Failed to copy a file")));
    // The options went into the project.
    EXPECT_EQ(Project().GetMakeCorvelProject(), 1);
    EXPECT_EQ(Project().GetCalcAllCavities(), 0);
}

// The radiation ratio of a structural plate: 10 log10(ER x TDLF / CLF) of the plate into its
// cavity, averaged over the structural band range; a band without a positive CLF or ratio leaves
// the cell empty, and a model program that cannot open the model empties the list.
TEST_F(ExchangeEtlSelectionTest, StructuralPlatesShowTheirRadiationRatio)
{
    for (int i = 1; i < Project().GetModelCount(); ++i)
        Project().GetNameList(5, i)->Add(QStringLiteral("Body"));
    CExchangeEtlSelection structural(kHarloKindStructural);
    structural.SetReplacedModel(2);
    EXPECT_TRUE(structural.GetPlates(0)[0].radiation.isEmpty()) << "no model program, no ratio";
    auto owned = std::make_unique<FakePlateData>();
    FakePlateData* data = owned.get();
    structural.SetPlateData(std::move(owned));
    mod->SetFreqRange(kHarloKindStructural, 2, 4);
    const int bands = mod->GetFreqCount();
    ASSERT_GE(bands, 5);
    // ER x TDLF / CLF = 10^(b/10): b dB in band b, 3.0 over bands 2 to 4.
    auto fill = [&] {
        data->clf.clear();
        data->tdlf.clear();
        data->er.clear();
        for (int b = 0; b < bands; ++b) {
            data->clf << 0.01;
            data->tdlf << 0.1;
            data->er << 0.1 * std::pow(10.0, b / 10.0);
        }
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* expected;
    };
    const Case cases[] = {
        {"every band positive", [] {}, "3.0"},
        {"a zero CLF outside the range", [&] { data->clf[0] = 0.0; }, "3.0"},
        {"a zero CLF in the range", [&] { data->clf[3] = 0.0; }, ""},
        {"a missing CLF (no data) in the range", [&] { data->clf[4] = -3.4028235e38; }, ""},
        {"a zero measured ratio in the range", [&] { data->er[2] = 0.0; }, ""},
        {"spectra shorter than the range", [&] { data->tdlf = data->tdlf.mid(0, 4); }, "2.5"},
        {"no measured total DLF", [&] { data->tdlf.clear(); }, ""},
    };
    for (const Case& c : cases) {
        fill();
        c.change();
        data->asked.clear();
        const auto plates = structural.GetPlates(0);
        ASSERT_EQ(plates.size(), 1) << c.what;
        EXPECT_EQ(plates[0].radiation, QLatin1String(c.expected)) << c.what;
        EXPECT_EQ(data->asked.value(0), mod->GetName()) << "the chosen model's project is opened";
        EXPECT_EQ(data->asked.value(1), QStringLiteral("Floor>Foot-C")) << c.what;
    }
    // The model program cannot open the model: no plates at all.
    data->opens = false;
    EXPECT_TRUE(structural.GetPlates(0).isEmpty());
    // The acoustic list never asks the model program.
    CExchangeEtlSelection acoustic(kHarloKindAcoustic);
    acoustic.SetPlateData(std::make_unique<FakePlateData>());
    acoustic.SetReplacedModel(2);
    EXPECT_EQ(acoustic.GetPlates(0).size(), 1);
}
