// The project document's automation members: their table order, the argument errors with the
// position they name, the SYSTEM lookup by common name (mapped, else "-LR"), and the values of
// the level-1 and level-2 ETLs.
#include "HarloShellTestSupport.h"

#include "shell/CHarloCommandTarget.h"
#include "shell/CHarloDocAuto.h"
#include "shell/CHarloFuncAuto.h"
#include "shell/HarloAutoErrors.h"

#include "automation/COleException.h"
#include "core/CHarloSystemGroup.h"

#include <array>
#include <functional>

namespace {

/// The argument position a call's error names; 0 when it raised none.
int ErrorPosition(const std::function<void()>& call)
{
    // Only the dispatch error is caught; any other exception leaves the helper and gtest reports
    // the test as failed.
    try {
        call();
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, HarloAutoErrors::kBadArgument);
        EXPECT_TRUE(e.m_strDescription.startsWith(QStringLiteral("The argument of the ")));
        // Counted from 0, word 4 is the one after "The argument of the", and it must be a bare
        // number. toInt() gives 0 for anything else, which reads like a call without an error and
        // fails the comparison with a position.
        return e.m_strDescription.section(QLatin1Char(' '), 4, 4).toInt();
    }
    return 0;
}

class DocAutoTest : public HarloShellTest {
protected:
    void SetUp() override
    {
        // The base class sets the settings root inside the test folder, so it must run before the
        // project is written there and opened.
        HarloShellTest::SetUp();
        m_doc = OpenPopulated(m_app);
        ASSERT_NE(m_doc, nullptr);
        m_auto = m_doc->GetAutoObject();
        // Each model's "Dash SYSTEM" has its ETL for the target alone: 10 x model + band, the
        // flanking ETL 100 + band, and the insulation 9 at band 1 on the default model.
        for (int m = 0; m < 2; ++m) {
            CHarloModelData* model = Project()->GetModel(m);
            model->SetSourceCavity(-1);
            CHarloSystem* dash = model->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash SYSTEM"));
            ASSERT_NE(dash, nullptr);
            // The flag chooses between the system's own ETL (false) and its flanking ETL (true).
            // Both are created on the model's octave bands if they do not exist yet.
            CZoFunc* etl = dash->GetOrAddSystemEtl(false, model->GetOctaveManager());
            CZoFunc* flanking = dash->GetOrAddSystemEtl(true, model->GetOctaveManager());
            ASSERT_TRUE(etl && flanking);
            for (int k = 0; k < etl->GetDataCount(); ++k) {
                // At band 3 this gives 3 on model 0 and 13 on model 1, while the flanking value is
                // 103 on both. A reading from the wrong model, band or function is thus seen by
                // its number.
                etl->DataValue(k) = 10.0 * m + k;
                flanking->DataValue(k) = 100.0 + k;
            }
            if (m == 1)
                GetOrAddEtlFunc(QStringLiteral("2) Insulation"), HarloType::EtlInsulation, etl, model->GetOctaveManager())
                    ->DataValue(1) = 9.0;
        }
    }
    CHarloProject* Project() { return m_doc->Doc().GetProject(); }

    CHarloApp m_app;
    // Both pointers are borrowed: the document was opened through `m_app`, and the automation
    // object was handed out by the document.
    CHarloDocument* m_doc = nullptr;
    CHarloDocAuto* m_auto = nullptr;
};

// Automation clients may keep a member's number instead of its name, so a new member belongs at
// the end of the table; one put in between would shift the numbers after it.
TEST_F(DocAutoTest, MembersKeepTheirDispatchIds)
{
    const CAutoClass& cls = CHarloDocAuto::AutoClass();
    const char* names[] = {"FilePathName", "AppVersion", "Save", "SaveAs", "EnabledSystemCount", "EnabledSystemName",
                           "ModelDataCount", "ModelDataName", "FreqCount", "Freq", "L1EtlFuncData", "L1EtlData",
                           "L2EtlFuncData", "L2EtlData", "CalculateEtls", "LastCalculationResult"};
    // The ids count from 1, so names[0], "FilePathName", is 1 and the last of the sixteen is 16.
    for (int i = 0; i < int(std::size(names)); ++i)
        EXPECT_EQ(cls.GetIDOfName(QLatin1String(names[i])), i + 1) << names[i];
    // Names are found without regard to case.
    EXPECT_EQ(cls.GetIDOfName(QStringLiteral("l1etldata")), 12);
}

TEST_F(DocAutoTest, BadArgumentsNameTheirPosition)
{
    const QString dash = QStringLiteral("Dash SYSTEM");
    struct Case {
        const char* what;
        std::function<void()> call;
        int position;
    };
    // Positions count from 1 in the order of the member's parameters. Where two arguments are bad,
    // the one checked first is named: for L2EtlData with band -1 and kind 9 that is the band,
    // position 3. EnabledSystemName(0, 3) names position 1 although the kind is its second
    // argument, since the error comes from the count taken first.
    const Case cases[] = {
        {"EnabledSystemCount(3)", [&] { m_auto->EnabledSystemCount(3); }, 1},
        {"EnabledSystemName(0, 3): the count comes first", [&] { m_auto->EnabledSystemName(0, 3); }, 1},
        {"EnabledSystemName(1, 2)", [&] { m_auto->EnabledSystemName(1, 2); }, 1},
        {"ModelDataName(2)", [&] { m_auto->ModelDataName(2); }, 1},
        {"Freq(-1)", [&] { m_auto->Freq(-1); }, 1},
        {"L1EtlFuncData model", [&] { m_auto->L1EtlFuncData(dash, 5, 2, false); }, 2},
        {"L1EtlFuncData kind", [&] { m_auto->L1EtlFuncData(dash, 1, 0, false); }, 3},
        {"L1EtlData band", [&] { m_auto->L1EtlData(dash, 1, 99, 2, false); }, 3},
        {"L1EtlData kind", [&] { m_auto->L1EtlData(dash, 1, 0, 4, false); }, 4},
        {"L2EtlFuncData component 4 of kind 2", [&] { m_auto->L2EtlFuncData(dash, 1, 2, 4); }, 4},
        {"L2EtlFuncData component 6 of kind 1", [&] { m_auto->L2EtlFuncData(dash, 1, 1, 6); }, 4},
        {"L2EtlData component", [&] { m_auto->L2EtlData(dash, 1, 0, 2, -1); }, 5},
        {"L2EtlData band before kind", [&] { m_auto->L2EtlData(dash, 1, -1, 9, 0); }, 3},
        {"CalculateEtls kind", [&] { m_auto->CalculateEtls(3, QVariant()); }, 1},
        {"CalculateEtls level 1", [&] { m_auto->CalculateEtls(2, 1); }, 2},
        {"CalculateEtls level 6", [&] { m_auto->CalculateEtls(QVariant(), 6); }, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorPosition(c.call), c.position) << c.what;
    // The same component 4 is refused for kind 2 above, so the upper limit depends on the kind: 5
    // for kind 1 and 3 for kind 2.
    EXPECT_EQ(ErrorPosition([&] { m_auto->L2EtlFuncData(dash, 1, 1, 4); }), 0) << "structural has component 4";
}

TEST_F(DocAutoTest, ReadsModelsSystemsBandsAndEtls)
{
    EXPECT_EQ(m_auto->ModelDataCount(), 2);
    EXPECT_EQ(m_auto->ModelDataName(1), QStringLiteral("Default"));
    // The argument is the kind of system: one is enabled for kind 2 and none for kind 1.
    // EnabledSystemName then takes an index from 0 below that count.
    EXPECT_EQ(m_auto->EnabledSystemCount(2), 1);
    EXPECT_EQ(m_auto->EnabledSystemCount(1), 0);
    EXPECT_EQ(m_auto->EnabledSystemName(0, 2), QStringLiteral("Dash SYSTEM"));
    ASSERT_EQ(m_auto->FreqCount(), 11);
    EXPECT_DOUBLE_EQ(m_auto->Freq(0), 100.0);
    EXPECT_EQ(m_auto->FilePathName(), m_doc->GetPathName());

    const QString dash = QStringLiteral("Dash SYSTEM");
    // Band 3 of model 1 is 10 x 1 + 3 = 13, and of model 0 it is 10 x 0 + 3 = 3. The last argument
    // asks for the flanking ETL, 100 + 3.
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(dash, 1, 3, 2, false), 13.0);
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(dash, 0, 3, 2, false), 3.0);
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(dash, 1, 3, 2, true), 103.0);
    // Component 2 is the insulation set to 9 at band 1. Component 0 is the system's own ETL, 10 x
    // 1 + 1 = 11.
    EXPECT_DOUBLE_EQ(m_auto->L2EtlData(dash, 1, 1, 2, 2), 9.0);
    EXPECT_DOUBLE_EQ(m_auto->L2EtlData(dash, 1, 1, 2, 0), 11.0);
    EXPECT_DOUBLE_EQ(m_auto->L2EtlData(dash, 1, 1, 2, 1), 0.0) << "a missing component reads 0";
    // An unknown system name is no argument error; it reads 0 like a component that does not
    // exist.
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(QStringLiteral("Roof"), 1, 1, 2, false), 0.0);

    // The caller owns the object handed out, as IsClientOwned() confirms, so the unique_ptr has to
    // delete it.
    std::unique_ptr<CHarloFuncAuto> func(m_auto->L1EtlFuncData(dash, 0, 2, false));
    ASSERT_NE(func, nullptr);
    EXPECT_TRUE(func->IsClientOwned());
    EXPECT_EQ(func->GetDataCount(), 11);
    EXPECT_DOUBLE_EQ(func->GetValue(2), 2.0);
    EXPECT_DOUBLE_EQ(func->GetDataIndex(0), 100.0);
    // Valid indexes are 0 to 10, so 11 is the first one refused.
    EXPECT_EQ(ErrorPosition([&] { func->GetValue(11); }), 1);
    // The arguments are valid but model 0 has no such function. The member that hands out the
    // function gives null, where the one that hands out a value gives 0.
    EXPECT_EQ(m_auto->L2EtlFuncData(dash, 0, 2, 3), nullptr);
}

TEST_F(DocAutoTest, AnUnmappedCommonNameFindsTheSystemNamedWithLr)
{
    // "Side" is in no name list: the member looks for "Side-LR" in the model's group.
    CHarloModelData* model = Project()->GetModel(1);
    // Added to model 1 alone, in the group of kind 2, the same kind the calls below ask for.
    auto* side = static_cast<CHarloSystem*>(model->GetSystemGroup(2)->AddSystem(QStringLiteral("Side-LR"), 2));
    CZoFunc* etl = side->GetOrAddSystemEtl(false, model->GetOctaveManager());
    ASSERT_NE(etl, nullptr);
    etl->DataValue(4) = 33.0;
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(QStringLiteral("Side"), 1, 4, 2, false), 33.0);
    // The lookup becomes "Side-LR-LR", which no system has, so the value reads 0 and not 33.
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(QStringLiteral("Side-LR"), 1, 4, 2, false), 0.0)
        << "the name itself is looked up with \"-LR\" added";
    // Model 0 has no "Side-LR"; a system of another model is not used in its place.
    EXPECT_DOUBLE_EQ(m_auto->L1EtlData(QStringLiteral("Side"), 0, 4, 2, false), 0.0);
}

TEST_F(DocAutoTest, TheStructuralComponentsAreFoundByType)
{
    CHarloModelData* model = Project()->GetModel(1);
    CHarloSystem* floor = model->GetSystemGroup(1)->FindSystem(QStringLiteral("Floor ST"));
    ASSERT_NE(floor, nullptr);
    CZoFunc* etl = floor->GetOrAddSystemEtl(false, model->GetOctaveManager());
    // Each component gets its own type number as the value at band 0, so the number read back
    // tells which function was found.
    for (int type : {2, 28, 29, 30, 31}) {
        CZoFunc* part = GetOrAddEtlFunc(QStringLiteral("component %1").arg(type), type, etl, model->GetOctaveManager());
        part->DataValue(0) = type;
    }
    // The structural name list of the default model holds the common names.
    *Project()->GetNameList(5, 1) = Strings({"Floor ST"});
    for (int component = 1; component <= 5; ++component) {
        // Components 1 to 5 stand for the types 2, 28, 29, 30 and 31. Entry 0 just fills the
        // array, since component 0 is the system's own ETL and is not read here.
        const int type = std::array{0, 2, 28, 29, 30, 31}[size_t(component)];
        EXPECT_DOUBLE_EQ(m_auto->L2EtlData(QStringLiteral("Floor ST"), 1, 0, 1, component), double(type)) << component;
    }
    std::unique_ptr<CHarloFuncAuto> fourth(m_auto->L2EtlFuncData(QStringLiteral("Floor ST"), 1, 1, 4));
    ASSERT_NE(fourth, nullptr);
    // Component 4 is type 30, and the function handed out carries the name it was created with.
    EXPECT_EQ(fourth->GetName(), QStringLiteral("component 30"));
}

TEST_F(DocAutoTest, TheCalculationIsRefusedWithItsReasonWhileTheProgramIsBusy)
{
    // The program counts as busy until this object goes at the end of the test, so Save() below is
    // refused as well.
    CHarloCommandTarget::CBusyScope busy;
    try {
        // Both arguments are acceptable (kind 2, no level given), so the error can come only from
        // the busy state.
        m_auto->CalculateEtls(QVariant(2), QVariant());
        FAIL() << "no error";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, HarloAutoErrors::kBusy);
    }
    // Saving is refused in the same way as calculating, with a dispatch error.
    EXPECT_THROW(m_auto->Save(), COleDispatchException);
}

} // namespace
