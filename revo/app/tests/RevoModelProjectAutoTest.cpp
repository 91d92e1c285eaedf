// Model projects, solve results and contribution tables of the sample document, called the way
// the wire calls them (by name, arguments as automation values) inside this process.
#include "RevoInProcessFixture.h"

#include "automation/AppProxy.h"
#include "automation/CProjectHistoryAuto.h"
#include "shell/CModuleInfo.h"
#include "model/CProjectHistory.h"
#include "shell/CDlgShowData.h"
#include "shell/CRevoApp.h"
#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoContributionAuto.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoModelProjectAuto.h"
#include "shell/CRevoProject.h"
#include "automation/CRevoResultAuto.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoServer.h"
#include "automation/COleException.h"
#include "element/ElementTypes.h"
#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"
#include "model/CDBFunc.h"
#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Calls the automation members by name through the fixture's Call, which goes straight to the
// server's Invoke, and compares the answers with the model objects reached through Base(). Objects
// come back as paths, so a test checks a held object by calling its path again after the element
// behind it has been deleted or replaced. A test that needs a solved result calls SolveP1 itself,
// because SetUp only adds the input "P1". Failing calls go through Raise, which turns the
// exception into a code and a text. Each fixture test opens its own document, so changes to the
// model do not carry over to the next test.
const QString kProjectCabin = QStringLiteral("Cabin front");

// Builds the expected text with the program's own formatter instead of spelling it out. The
// position is the one-based place of the argument that the error names: Text(11902, 2) is the
// 11902 text for the second argument.
QString Text(int id, int position)
{
    return CRevoAutoArgs::FormatText(id, QString::number(position));
}

// What a refused call left behind. Code 0 with an empty text means that no automation exception
// came.
struct ProjectRaised {
    int code = 0;
    QString text;
};

/// `elementLevel`: how many tables up the element's own members stand (2 for data sets, whose
/// tables continue in the data set's).
void ExpectTable(const CAutoClass& cls, const QStringList& names, int elementLevel = 1)
{
    // A fatal assertion in a helper leaves only the helper, so a wrong count ends the check of
    // this table while the caller goes on to the next one.
    ASSERT_EQ(int(cls.Members().size()), names.size()) << qPrintable(cls.Name());
    // Ids follow from the place in the table, one-based: the name at index 0 must have the id
    // MakeDispID(0, 1). A name put in anywhere but at the end shifts the ids of those behind it.
    // Looking the names up in upper case also shows that the lookup ignores case.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(cls.GetIDOfName(names[i].toUpper()), CAutoClass::MakeDispID(0, i + 1)) << qPrintable(names[i]);
    // The element's own members follow one level up.
    EXPECT_EQ(cls.GetIDOfName(QStringLiteral("name")), CAutoClass::MakeDispID(elementLevel, 1)) << qPrintable(cls.Name());
}

// Adds shorthands for calls on the base model project, for object arguments and for calls that
// must fail.
class RevoModelProjectAutoTest : public RevoInProcessFixture {
protected:
    // Passes the method and the property-get flag together, so the same helper reads properties
    // such as "ASEAData" and calls methods such as "Solve". It therefore cannot show whether a
    // member refuses one of the two flags; use Call or Raise with a single flag for that.
    QVariant Model(const char* member, const QVariantList& args = {})
    {
        return Call(m_model, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }
    // The reverse of Path: wraps an exported path as the object argument a member takes. The first
    // field of the reference stays empty.
    static QVariant Ref(const QString& path) { return QVariant::fromValue(CAutoObjectRef{QString(), path}); }

    // Calls a member that must fail. The flags default to a method call, so a test of a property
    // has to pass DISPATCH_PROPERTYGET. An exception of another type is not caught here and goes
    // on to the test.
    ProjectRaised Raise(const QString& path, const char* member, const QVariantList& args, int flags = DISPATCH_METHOD)
    {
        try {
            Call(path, member, flags, args);
        } catch (const COleDispatchException& e) {
            return {e.m_wCode, e.m_strDescription};
        }
        // The failure is recorded without ending the test, and the empty answer then also fails
        // the caller's comparison of the code.
        ADD_FAILURE() << member << ": no automation exception";
        return {};
    }

    // Counts the results that stand in the base model's tree. A one-watt solution is not among
    // them, so tests can use the count to show that a call left nothing behind.
    int ResultCount()
    {
        CMElementList found;
        return Base()->Find(ElementType::ResultData, found, true);
    }

    /// Solves P1 on the analytical data and gives the result's path.
    QString SolveP1()
    {
        // The second argument picks the data to solve on: 1 gives "ASEA Result [P1]" from the
        // analytical data, 0 gives "HSEA Result [P1]" from the hybrid data.
        return Path(Model("Solve", {QStringLiteral("P1"), 1}));
    }

};

// A plain test without the fixture, since the tables are static and need no document. A client may
// keep a dispatch id instead of the name, so the order of these lists is part of the interface.
TEST(RevoModelAutoTables, MemberOrderGivesTheDispatchIds)
{
    // "Solve" is the ninth name, for example, so its id must be MakeDispID(0, 9). The names of the
    // element itself start one level up, which is the default.
    ExpectTable(CRevoModelProjectAuto::AutoClass(),
                {"ASEAData", "HSEAData", "ModelData", "TrimDatabase", "Subsystems", "ProjectHistory",
                 "CalculationVersion", "GetSubsystemType", "Solve", "GetResultData", "GetPlateMass", "GetPlateArea",
                 "GetCavityVolume", "GetCavitySurfaceArea", "UpdateASEAData", "UpdateHSEAData", "GetMassLawCLFData",
                 "GetLeakCLFData", "GetCavityACData", "GetCavityILData", "GetCavityTLData", "DeleteItems",
                 "AddUserDefinedCLFData", "AddUserDefinedTDLFData", "ApplyUserDefinedData",
                 "GetPlatesConnectingWithCavity2", "GetPlatesConnectingWithCavity1", "SolveBy1W", "GetPlateTLData",
                 "GetLeakTLData", "Update3ElementsClfs", "ExportSubsystemTrimData", "ImportSubsystemTrimData",
                 "RecalcASEAData", "ReplaceHSEASrcGClfs", "GetPlateACData", "ShowOutputContributionWindow",
                 "ShowInputContributionWindow", "ImportData", "ExportData", "UpdateHSEADataRng", "UpdateASEADataRng",
                 "SolveRng", "UpdateModelData", "SolveBy1WData", "IsolatePairs", "GetTrimOutline", "EditTrims",
                 "EditTrimsAndUpdate"});
    // The 2 at the end puts "name" two levels up, as the data set's own table lies between the
    // result's and the element's.
    ExpectTable(CRevoResultAuto::AutoClass(),
                {"Update1WModalEnergyFlag", "BaseModelData", "InputPower", "ModalEnergy", "SourceSubsystems",
                 "GcNetPowerUpdateFlag", "CalcSPLsFromPlates", "CalcSPLsFromSources", "CalcSPL",
                 "CalcPowerContribution", "FindNegativeModalEnergy", "IsSourceSubsystem", "CalcEnergy", "CalcEnergyDB",
                 "CalcEnergyRatio", "GetModalEnergy", "CalcCavityPowerContribution", "Update", "CalcPowerContOneFreq",
                 "CalcInputContribution", "CalcSPLAt", "SetAllUpdateFreqFlag", "UpdateFreqFlag",
                 "ShowOutputContributionWindow", "ShowInputContributionWindow", "GetModalEnergyData"},
                2);
    ExpectTable(CRevoPowerContributionAuto::AutoClass(),
                {"SubsystemCount", "GetSubsystemIndex", "GetInflowSubsystemIndex", "GetOutflowSubsystemIndex",
                 "GetInflowNetPower", "GetOutflowNetPower", "CalculateContributionRate", "InflowPowerCount",
                 "OutflowPowerCount", "Subsystem", "Value", "GetValuesArray"},
                2);
    ExpectTable(CRevoInputContributionAuto::AutoClass(),
                {"SubsystemCount", "Subsystem", "GetSubsystemIndex", "CalculateContributionRate", "Value",
                 "GetValuesArray"},
                2);
    ExpectTable(CRevoCavPowerContAuto::AutoClass(),
                {"ShellCount", "Cavity", "GetShellIndex", "GetAPNetPower", "GetTPInflowNetPower", "Shell", "Value",
                 "GetValuesArray"},
                2);
}

// Names are accepted with and without the side suffix: "Dash upper" and "Dash upper-F" are the
// same plate, "Cabin front" and "Cabin front-" the same cavity.
TEST_F(RevoModelProjectAutoTest, SubsystemTypeAndGeometryValues)
{
    const struct {
        const char* name;
        // 1 for a plate, 2 for a cavity, 0 for a name the model does not know.
        int type;
    } cases[] = {{"Dash upper", 1}, {"Dash upper-F", 1}, {"Cabin front", 2}, {"Cabin front-", 2}, {"Nowhere", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Model("GetSubsystemType", {QString::fromLatin1(c.name)}).toInt(), c.type) << c.name;
    EXPECT_DOUBLE_EQ(Model("GetCavityVolume", {kProjectCabin}).toDouble(), 1.35);
    EXPECT_DOUBLE_EQ(Model("GetCavitySurfaceArea", {kProjectCabin}).toDouble(), 7.5);
    // Asking a plate for a volume gives a plain 0, not an error, so a caller cannot tell a wrong
    // kind of subsystem from an empty one by the value alone. The same holds below for the mass of
    // a cavity.
    EXPECT_EQ(Model("GetCavityVolume", {QStringLiteral("Dash upper")}).toDouble(), 0.0);
    EXPECT_GT(Model("GetPlateArea", {QStringLiteral("Dash upper")}).toDouble(), 0.0);
    EXPECT_EQ(Model("GetPlateMass", {kProjectCabin}).toDouble(), 0.0);
}

// "RecalcASEAData" gives the shells the masses of their trims before it recomputes the model:
// bare plates (area times the cross-section's layers) become their trim sets' masses, the faces'
// trims adding their layers over the covered share. A shell without trim keeps its mass.
TEST_F(RevoModelProjectAutoTest, AnalyticalRecalculationGivesShellsTheirTrimsMass)
{
    // From examples/sample-car.ntf: steel 7850, bitumen 1600, PU foam 30, heavy layer 1800 and
    // felt 60 kg/m3; the dash insulator (20 mm foam, 3 mm heavy layer) on 90 % of the 0.85 m2
    // upper dash (0.9 mm steel, 3 mm bitumen); the floor mix (85 % carpet: 15 mm foam, 2 mm heavy
    // layer, 6 mm felt; 10 % dash insulator) on the 0.45 m2 front seat floor (0.8 mm steel,
    // 2.5 mm bitumen); the hood 1.5 m2 of 1 mm aluminium (2700).
    const double insulator = 30 * 0.02 + 1800 * 0.003, carpet = 30 * 0.015 + 1800 * 0.002 + 60 * 0.006;
    // 0.85 * (7.065 + 4.8) = 10.08525 kg for the bare panel.
    const double dashBare = 0.85 * (7850 * 0.0009 + 1600 * 0.003);
    // The insulator weighs 0.6 + 5.4 = 6 kg/m2 and covers 90 % of the panel, which adds 0.85 * 0.9
    // * 6 = 4.59 kg and gives 14.67525 kg.
    const double dash = dashBare + 0.85 * 0.9 * insulator;
    // Two trims share this floor, each counted by its own coverage: steel and bitumen 10.28,
    // carpet 0.85 * 4.41 = 3.7485 and insulator 0.1 * 6 = 0.6 kg/m2, together 14.6285. Times 0.45
    // m2 that is 6.582825 kg.
    const double seat = 0.45 * (7850 * 0.0008 + 1600 * 0.0025 + 0.85 * carpet + 0.1 * insulator);
    // The shell without trim: 1.5 * 2.7 = 4.05 kg. Its mass is not set by hand below, so the check
    // shows that the recalculation leaves it at area times layers.
    const double hood = 1.5 * 2700 * 0.001;
    const QString dashName = QStringLiteral("Dash upper"), seatName = QStringLiteral("Floor seat-L"),
                  hoodName = QStringLiteral("Hood");
    // The shells as a model file without trims leaves them.
    CModelData* geometry = Base()->GetASEAData()->GetModelData(false);
    ASSERT_NE(geometry, nullptr);
    // Putting the bare masses in first gives the recalculation something to change. Otherwise the
    // checks at the end would also pass if the shells already had their trimmed masses and the
    // call did nothing.
    geometry->GetShell(dashName)->SetMass(dashBare);
    geometry->GetShell(seatName)->SetMass(0.45 * (7850 * 0.0008 + 1600 * 0.0025));
    // Shows that "GetPlateMass" reads the shells changed just above, so that a different value
    // afterwards comes from the recalculation.
    ASSERT_NEAR(Model("GetPlateMass", {dashName}).toDouble(), dashBare, 1e-9);
    Model("RecalcASEAData");
    EXPECT_NEAR(Model("GetPlateMass", {dashName}).toDouble(), dash, 1e-9);
    EXPECT_NEAR(Model("GetPlateMass", {seatName}).toDouble(), seat, 1e-9);
    EXPECT_NEAR(Model("GetPlateMass", {hoodName}).toDouble(), hood, 1e-9);
}

// The panel update the design program calls before it reads a plate's TL: the panel and its two
// cavities are updated; the base model has no hybrid update, so without the skip flag it answers
// false after the analytical update, as does a name that is not a panel between two cavities.
TEST_F(RevoModelProjectAutoTest, PanelUpdateOfThreeElements)
{
    const struct {
        const char* plate;
        int skipHybrid;
        bool updated;
    } cases[] = {{"Dash upper", 1, true}, {"Dash upper", 0, false}, {"Cabin front", 1, false}, {"Nowhere", 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Model("Update3ElementsClfs", {QString::fromLatin1(c.plate), c.skipHybrid}).toBool(), c.updated)
            << c.plate << " " << c.skipHybrid;
    // A flag of 2 is refused with code 5, the code a text in place of a number gets as well, and
    // is not taken as true.
    EXPECT_EQ(Raise(m_model, "Update3ElementsClfs", {QStringLiteral("Dash upper"), 2}).code, 5);
}

// A solve is stored under a name made from the kind and the input. Repeating it refills that
// element, so a path the client already holds stays good and shows the new values.
TEST_F(RevoModelProjectAutoTest, SolveMakesReusesAndNamesItsResult)
{
    // Later counts are compared with this one, so results that the document may already contain do
    // not matter.
    const int before = ResultCount();
    const QString result = SolveP1();
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(ResultCount(), before + 1);
    EXPECT_EQ(Call(result, "Name", DISPATCH_PROPERTYGET).toString(), QStringLiteral("ASEA Result [P1]"));
    // A second solve overwrites the same result; GetResultData finds it by kind.
    EXPECT_EQ(SolveP1(), result);
    EXPECT_EQ(ResultCount(), before + 1);
    EXPECT_EQ(Path(Model("GetResultData", {QStringLiteral("P1"), 1})), result);
    // Kind 0 is a valid kind that was not solved here, which gives an empty answer without an
    // error. Kind 3 at the end of the test is no kind at all and raises code 5.
    EXPECT_FALSE(Model("GetResultData", {QStringLiteral("P1"), 0}).isValid());

    // Code 5 stands for an argument that cannot be used and names its position; code 4 stands for
    // usable arguments with nothing to match them. A third argument is optional, but it is checked
    // when given.
    const struct {
        QVariantList args;
        int code;
        QString text;
    } bad[] = {
        {{QStringLiteral("P1"), 2}, 5, Text(11904, 2)},
        {{QStringLiteral("P1"), QStringLiteral("x")}, 5, Text(11904, 2)},
        {{QStringLiteral("P1"), 1, QStringLiteral("x")}, 5, Text(11904, 3)},
        {{QStringLiteral("nope"), 1}, 4, QStringLiteral("No data set matches [nope].")},
    };
    for (const auto& b : bad) {
        const ProjectRaised r = Raise(m_model, "Solve", b.args);
        EXPECT_EQ(r.code, b.code) << qPrintable(b.text);
        EXPECT_EQ(r.text, b.text);
    }
    EXPECT_EQ(Raise(m_model, "GetResultData", {QStringLiteral("P1"), 3}).code, 5);
}

// A solve that cannot start must leave the stored result alone, both the element and its values,
// since the client may still hold its path.
TEST_F(RevoModelProjectAutoTest, FailedSolveKeepsTheResultTheClientHad)
{
    const QString result = SolveP1();
    ASSERT_FALSE(result.isEmpty());
    const double before = Call(result, "CalcSPLAt", DISPATCH_METHOD, {kProjectCabin, 5}).toDouble();
    // -307.0 is the level the members give where there is none. The check makes sure a real level
    // is compared at the end of the test.
    ASSERT_GT(before, -307.0);
    // "P1" replaced by a set without any power: nothing to solve, and the client is told why.
    ASSERT_FALSE(Path(Call(m_docPath, "AddRealInputPowerData", DISPATCH_METHOD, {QStringLiteral("P1")})).isEmpty());
    // The text starts with an underscore and the member's name, then gives the reason, so the
    // client sees which call failed and which data set was empty.
    const ProjectRaised failed = Raise(m_model, "Solve", {QStringLiteral("P1"), 1});
    EXPECT_EQ(failed.code, 4);
    EXPECT_EQ(failed.text, QStringLiteral("_Solve: The input-power data set [P1] holds no input power."));
    // The same path and the same level show that the old result was neither replaced nor
    // recalculated.
    EXPECT_EQ(Path(Model("GetResultData", {QStringLiteral("P1"), 1})), result);
    EXPECT_DOUBLE_EQ(Call(result, "CalcSPLAt", DISPATCH_METHOD, {kProjectCabin, 5}).toDouble(), before);
}

// The solution is handed to the client without entering the model's tree, so the number of results
// stays as it was.
TEST_F(RevoModelProjectAutoTest, OneWattSolutionBelongsToTheClientAndRngLeavesNothing)
{
    const int before = ResultCount();
    const QString oneWatt = Path(Model("SolveBy1W", {QStringLiteral("Engine bay"), 1}));
    ASSERT_FALSE(oneWatt.isEmpty());
    EXPECT_EQ(ResultCount(), before);
    // The solve was asked for "Engine bay", the query names "Engine bay-": both mean the same
    // cavity.
    EXPECT_TRUE(Call(oneWatt, "IsSourceSubsystem", DISPATCH_METHOD, {QStringLiteral("Engine bay-")}).toBool());
    const double energy = Call(oneWatt, "GetModalEnergy", DISPATCH_METHOD, {kProjectCabin, 3}).toDouble();
    // "GetModalEnergy" answers 3.4028235e38 for a subsystem it does not know. The upper bound
    // keeps that value from passing as a positive energy.
    EXPECT_GT(energy, 0.0);
    EXPECT_LT(energy, 1e30);

    // "SolveRng" answers with a number and stores no result, not even a temporary one that would
    // show in the count.
    EXPECT_GT(Model("SolveRng", {QStringLiteral("P1"), 1}).toFloat(), 0.0f);
    EXPECT_EQ(ResultCount(), before);
    // With a stored result of the same name in place, "SolveRng" must not delete it along with its
    // own work, so the result is looked up again afterwards.
    const QString result = SolveP1();
    EXPECT_GT(Model("SolveRng", {QStringLiteral("P1"), 1}).toFloat(), 0.0f);
    EXPECT_EQ(Path(Model("GetResultData", {QStringLiteral("P1"), 1})), result);
    // An unknown data set gives 0 here, whereas "Solve" raises code 4 for the same name.
    EXPECT_EQ(Model("SolveRng", {QStringLiteral("nope"), 1}).toFloat(), 0.0f);

    // An empty subsystem name raises code 10 before any solution is handed out.
    const ProjectRaised unknown = Raise(m_model, "SolveBy1W", {QString(), 1});
    EXPECT_EQ(unknown.code, 10);
}

// The design program reads a one-watt solution through these members: they find the solution's
// data set in the document (the result itself stays outside the tree). Once the document is
// closed they give no values and errors instead of reaching the data set that went with it.
TEST_F(RevoModelProjectAutoTest, OneWattSolutionGivesEnergiesRatiosAndLevels)
{
    const QString oneWatt = Path(Model("SolveBy1W", {QStringLiteral("Engine bay"), 1}));
    ASSERT_FALSE(oneWatt.isEmpty());
    const int band = 3;
    const double modal = Call(oneWatt, "GetModalEnergy", DISPATCH_METHOD, {kProjectCabin, band}).toDouble();
    // The model's own functions are given the cavity's name with the trailing "-", while the
    // members called by clients take it without. This value comes straight from the model, so the
    // product below does not rest on the member under test.
    const double density = Base()->GetASEAData()->ExtractModalDensity(kProjectCabin + QLatin1Char('-'), band);
    ASSERT_GT(density, 0.0);
    const double energy = Call(oneWatt, "CalcEnergy", DISPATCH_METHOD, {kProjectCabin, band}).toDouble();
    // Energy is modal energy times modal density. The tolerance is scaled by the product, because
    // the values can be very small and a fixed one could hide a wrong result.
    EXPECT_NEAR(energy, modal * density, 1e-12 * modal * density);
    const double source = Call(oneWatt, "CalcEnergy", DISPATCH_METHOD, {QStringLiteral("Engine bay"), band}).toDouble();
    ASSERT_GT(source, 0.0);
    // Takes the source first, then the receiver, then the band. The bounds keep out zero, a
    // negative ratio and the huge value that stands for no energy.
    const double ratio = Call(oneWatt, "CalcEnergyRatio", DISPATCH_METHOD, {QStringLiteral("Engine bay"), kProjectCabin, band}).toDouble();
    EXPECT_GT(ratio, 0.0);
    EXPECT_LT(ratio, 1e30);
    EXPECT_FALSE(Path(Call(oneWatt, "CalcSPL", DISPATCH_METHOD, {kProjectCabin})).isEmpty());
    const double level = Call(oneWatt, "CalcSPLAt", DISPATCH_METHOD, {kProjectCabin, band}).toDouble();
    // A wide range of plausible levels in dB: it catches the -307.0 for no level without tying the
    // test to the sample's exact figures.
    EXPECT_GT(level, 0.0);
    EXPECT_LT(level, 200.0);
    EXPECT_FALSE(Path(Call(oneWatt, "BaseModelData", DISPATCH_PROPERTYGET)).isEmpty());

    // Closes the documents directly in the application. The server still holds the solution's
    // path, so the calls below reach the solution after its data set has gone.
    m_app.CloseAllDocuments();
    // The property gives an empty reference, while the calculation below raises code 10. A client
    // has to check the path before it uses the data set.
    EXPECT_TRUE(Path(Call(oneWatt, "BaseModelData", DISPATCH_PROPERTYGET)).isEmpty());
    EXPECT_EQ(Raise(oneWatt, "CalcEnergy", {kProjectCabin, band}).code, 10) << "no document knows the name now";
}

// A one-watt result stands outside the tree: its modal energies come whole as a function of the
// caller's own (a new one per call), holding the values the result answers band by band, and
// readable after the result has gone.
TEST_F(RevoModelProjectAutoTest, OneWattModalEnergiesComeWholeAsTheCallersOwn)
{
    const QString oneWatt = Path(Model("SolveBy1W", {QStringLiteral("Engine bay"), 1}));
    ASSERT_FALSE(oneWatt.isEmpty());
    const QString energy = Path(Call(oneWatt, "ModalEnergy", DISPATCH_PROPERTYGET));
    ASSERT_FALSE(energy.isEmpty());
    // Reading the property again exports another object, so a client that reads it in a loop
    // collects one object for each pass.
    EXPECT_NE(Path(Call(oneWatt, "ModalEnergy", DISPATCH_PROPERTYGET)), energy);
    const int bands = Call(energy, "GetDataCount", DISPATCH_METHOD).toInt();
    ASSERT_GT(bands, 0);
    EXPECT_EQ(bands, Call(oneWatt, "GetFreqCount", DISPATCH_METHOD).toInt());
    // The function's columns are found by the name with the trailing "-". The result below is
    // asked with the bare name for the same cavity.
    const int column = Call(energy, "GetSubsystemIndex", DISPATCH_METHOD, {kProjectCabin + QLatin1Char('-')}).toInt();
    ASSERT_GE(column, 0);
    QList<double> expected;
    for (int band = 0; band < bands; ++band) {
        // Kept in a list because the solution can no longer be asked once it has been released.
        expected << Call(oneWatt, "GetModalEnergy", DISPATCH_METHOD, {kProjectCabin, band}).toDouble();
        // Compared exactly: the function holds the same numbers, not newly calculated ones.
        EXPECT_EQ(Call(energy, "GetValue", DISPATCH_METHOD, {band, column}).toDouble(), expected.last()) << band;
    }
    EXPECT_FALSE(Path(Call(oneWatt, "InputPower", DISPATCH_PROPERTYGET)).isEmpty());

    // Ends the client's hold on the solution but not on the energy function, which has a path of
    // its own and must go on answering.
    m_server.Release(oneWatt, kClient);
    for (int band = 0; band < bands; ++band)
        EXPECT_EQ(Call(energy, "GetValue", DISPATCH_METHOD, {band, column}).toDouble(), expected[band]) << band;
}

TEST_F(RevoModelProjectAutoTest, OneWattSolveInOneCallGivesTheHybridModalDensitiesWhenAsked)
{
    // Hybrid data of the base model's own, which the sample document comes without.
    auto* hybrid = new CHSEAModelData(Base()->GetASEADataBase(), Base());
    // The hybrid data need modal densities, as the third part of the combined answer is compared
    // with them. An empty set would make that comparison prove nothing.
    ASSERT_NE(hybrid->GetModalDensity(), nullptr);
    const QString data = Path(Model("HSEAData"));
    ASSERT_FALSE(data.isEmpty());
    const QVariantList densities = Call(data, "GetModalDensityData", DISPATCH_METHOD).toList();
    ASSERT_EQ(densities.size(), 3);
    ASSERT_FALSE(densities[1].value<QList<double>>().isEmpty());

    // The last argument asks for the densities. The answer then holds three parts in order: the
    // solution, its modal energies and the densities of the hybrid data.
    const QVariantList three = Model("SolveBy1WData", {QStringLiteral("Engine bay"), 0, true}).toList();
    ASSERT_EQ(three.size(), 3);
    const QString solution = Path(three[0]);
    ASSERT_FALSE(solution.isEmpty());
    // The combined call must give what the separate calls give, so a client can replace several
    // calls by this one and get the same numbers.
    EXPECT_EQ(three[1].toList(), Call(solution, "GetModalEnergyData", DISPATCH_METHOD).toList());
    EXPECT_EQ(three[2].toList(), densities);
    // Not asked: the two parts the call always gave.
    EXPECT_EQ(Model("SolveBy1WData", {QStringLiteral("Engine bay"), 0, false}).toList().size(), 2);
    EXPECT_EQ(Model("SolveBy1WData", {QStringLiteral("Engine bay"), 0}).toList().size(), 2);
}

TEST_F(RevoModelProjectAutoTest, ExperimentalTotalDlfsInOneCallAreEachSubsystemsArray)
{
    auto* hybrid = new CHSEAModelData(Base()->GetASEADataBase(), Base());
    const QString data = Path(Model("HSEAData"));
    ASSERT_FALSE(data.isEmpty());
    // With a single subsystem, a wrong order or a wrong slice in the flat list below could not
    // show.
    ASSERT_GT(hybrid->GetSubsystemCount(), 1);
    // Without experimental data both raise the same.
    const ProjectRaised single = Raise(data, "GetExpTDlfArray", {hybrid->GetSubsystemTable().GetAt(0)});
    // The error must match that of the single call in code and text, so a client's handling of it
    // works for both.
    const ProjectRaised all = Raise(data, "GetExpTDlfArrays", {});
    EXPECT_EQ(all.code, 4);
    EXPECT_EQ(all.code, single.code);
    EXPECT_EQ(all.text, single.text);

    // From here on there are experimental data, so the call that has just failed must answer.
    CZoVecFunc* exp = hybrid->CreateExpTDlfs();
    ASSERT_GT(exp->GetDataCount(), 1);
    // Gives each cell a value of its own, as long as there are fewer than 100 bands: subsystem 1
    // in band 2 holds 0.002 + 0.00002 = 0.00202. Swapped bands and subsystems would show at once.
    for (int b = 0; b < exp->GetDataCount(); ++b)
        for (int c = 0; c < hybrid->GetSubsystemCount(); ++c)
            exp->DataValue(b, c) = 1e-3 * (c + 1) + 1e-5 * b;
    // Two parts: the names of the subsystems and one flat list of values.
    const QVariantList parts = Call(data, "GetExpTDlfArrays", DISPATCH_METHOD).toList();
    ASSERT_EQ(parts.size(), 2);
    const QStringList names = parts[0].toStringList();
    const QList<double> values = parts[1].value<QList<double>>();
    ASSERT_EQ(names.size(), hybrid->GetSubsystemCount());
    const qsizetype bands = exp->GetDataCount();
    ASSERT_EQ(values.size(), names.size() * bands);
    // The flat list runs subsystem by subsystem, each with all its bands. With 20 bands the third
    // subsystem starts at 2 * 20 = 40. Each slice must equal the array the single call gives for
    // that name.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(values.mid(i * bands, bands),
                  Call(data, "GetExpTDlfArray", DISPATCH_METHOD, {names[i]}).value<QList<double>>())
            << names[i].toStdString();
}

// A hybrid model written as text and read back in place of the one it came from: the result solved
// on the old data belongs to the new data; a text of other data (the analytical model) replaces
// nothing and leaves nothing behind.
TEST_F(RevoModelProjectAutoTest, ReplacedHybridModelKeepsItsResults)
{
    CHSEAProject* base = Base();
    // The parent given to the constructor puts the new data into the base model's tree, so the
    // pointer is not kept here; the calls below find the data through GetHSEAData.
    new CHSEAModelData(base->GetASEAData(), base);
    ASSERT_FALSE(Path(Model("Solve", {QStringLiteral("P1"), 0})).isEmpty());
    auto* result = CRevoModelProjectAuto::FindResult(base, QStringLiteral("HSEA Result [P1]"));
    ASSERT_NE(result, nullptr);
    // Kept as a number because the data themselves are deleted by the replacement, after which a
    // pointer to them could not be used.
    const int oldSerial = base->GetHSEAData()->GetSerialNumber();
    // A result knows its data set by serial number. This is the link the replacement has to move
    // to the new data.
    ASSERT_EQ(result->GetBaseSerialNumber(), oldSerial);

    const QString text = m_dir.filePath(QStringLiteral("hybrid.txt"));
    ASSERT_TRUE(Call(m_docPath, "ExportHSEAModel", DISPATCH_METHOD, {0, text}).toBool());
    // Reads back the text that the same model project has just written, so the old and the new
    // data differ in their identity, not in what they describe.
    ASSERT_TRUE(Call(m_docPath, "ReplaceHSEAModel", DISPATCH_METHOD, {0, text}).toBool());
    CMElementList hybrids;
    EXPECT_EQ(base->Find(ElementType::HybridData, hybrids, true), 1) << "the old hybrid data is gone";
    CHSEAModelData* fresh = base->GetHSEAData();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->GetSerialNumber(), oldSerial);
    EXPECT_EQ(result->GetBaseSerialNumber(), fresh->GetSerialNumber());
    // The number alone would not do: the result must also find the new data set through it.
    EXPECT_EQ(result->FindBaseModelData(0), fresh);

    const QString analytical = m_dir.filePath(QStringLiteral("analytical.txt"));
    ASSERT_EQ(base->ExportDataFile(analytical, base->GetASEAData(), false), 1);
    // Counted after the first replacement, so that an element left behind by the refused one would
    // show.
    const int children = base->GetChildCount();
    EXPECT_FALSE(Call(m_docPath, "ReplaceHSEAModel", DISPATCH_METHOD, {0, analytical}).toBool());
    EXPECT_EQ(base->GetChildCount(), children);
    // The refused text must not disturb the data in place: the same object is still there, not an
    // equal copy.
    EXPECT_EQ(base->GetHSEAData(), fresh);
}

// An input-power file of target energies: imported as it stands, or updated against the hybrid
// data, which gives it the input powers that reproduce the targets.
TEST_F(RevoModelProjectAutoTest, ImportedTargetsGetTheirInputPowersWhenUpdated)
{
    CHSEAProject* base = Base();
    new CHSEAModelData(base->GetASEAData(), base);
    ASSERT_NE(base->GetHSEAData(), nullptr);
    // Lends its frequency type and range, so the target set has the same bands as the model it is
    // later updated against.
    CSEAModelData* a = base->GetASEADataBase();
    const QString cabin = kProjectCabin + QLatin1Char('-');
    auto* targets = new CHSEAGeneralData(QStringLiteral("Targets"), base, ElementType::InputPowerData,
                                         a->GetFreqDomainType(), a->GetStartFreq(), a->GetEndFreq());
    // Creates a function of target energies, not of input powers. An update has to work out the
    // powers from it.
    CZoPowerFunc* energy = targets->CreateInputPowerFunc(cabin, CHSEAGeneralData::kTargetEnergy);
    ASSERT_NE(energy, nullptr);
    for (int b = 0; b < energy->GetDataCount(); ++b)
        energy->DataValue(b) = 1e-4;
    const QString file = m_dir.filePath(QStringLiteral("cabin.txt"));
    ASSERT_EQ(base->ExportDataFile(file, targets, false), 1);
    // Once the file is written, the set goes, so what the loop finds can only come from the
    // import. The imported set is named after the file, "cabin", and not "Targets".
    base->DeleteChild(targets);

    // The file is first imported as it stands, which must give no input powers, and then with the
    // update, which must add them.
    for (const bool update : {false, true}) {
        EXPECT_EQ(Call(m_docPath, "ImportInputPowerFile", DISPATCH_METHOD, {file, 0, update}).toString(),
                  QStringLiteral("cabin"));
        auto* set = DynamicDowncast<CHSEAGeneralData>(base->FindOne(QStringLiteral("cabin"), -1, true));
        ASSERT_NE(set, nullptr);
        const CZoPowerFunc* power = nullptr;
        // Target energies and input powers are both CZoPowerFunc, so the class is not enough: the
        // element's id tells which child holds the powers.
        for (CMElement* child : set->GetChildren())
            if (auto* f = DynamicDowncast<CZoPowerFunc>(child); f && f->GetID() == ElementType::InputPowerFunc)
                power = f;
        EXPECT_EQ(power != nullptr, update);
        // The loop is skipped when there is no power function, as after the plain import. With the
        // update, each band must need a positive power to reach its target.
        for (int b = 0; power && b < power->GetDataCount(); ++b)
            EXPECT_GT(power->DataValue(b), 0.0) << b;
    }
}

TEST_F(RevoModelProjectAutoTest, ResultMembersCheckBandsAndAgreeWithTheModel)
{
    const QString result = SolveP1();
    ASSERT_FALSE(result.isEmpty());
    // The model object behind the path. It gives the values and the child count that the members'
    // answers are compared with.
    auto* data = CRevoModelProjectAuto::FindResult(Base(), QStringLiteral("ASEA Result [P1]"));
    ASSERT_TRUE(data);
    const int bands = data->GetFreqCount();
    ASSERT_GT(bands, 5);

    // Band errors name the band argument's position.
    const struct {
        const char* member;
        QVariantList args;
        // One-based place of the band among the arguments: 3 for "CalcEnergyRatio", which takes
        // two names first, and 1 for "UpdateFreqFlag", which takes only the band.
        int position;
    } ranges[] = {
        {"CalcEnergy", {kProjectCabin, -1}, 2},        {"CalcEnergy", {kProjectCabin, bands}, 2},
        {"CalcEnergyDB", {kProjectCabin, bands}, 2},   {"GetModalEnergy", {kProjectCabin, bands}, 2},
        {"CalcEnergyRatio", {kProjectCabin, kProjectCabin, bands}, 3}, {"CalcPowerContOneFreq", {kProjectCabin, -1}, 2},
        {"UpdateFreqFlag", {bands}, 1},
    };
    // The valid bands run from 0 to bands - 1, so -1 and bands are the nearest values outside on
    // either side. Both flags are passed because the list mixes methods with the property
    // "UpdateFreqFlag".
    for (const auto& r : ranges) {
        const ProjectRaised raised = Raise(result, r.member, r.args, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
        EXPECT_EQ(raised.code, 3) << r.member;
        EXPECT_EQ(raised.text, Text(11902, r.position)) << r.member;
    }

    // Values are the model's own.
    for (int b = 0; b < bands; ++b)
        EXPECT_DOUBLE_EQ(Call(result, "CalcSPLAt", DISPATCH_METHOD, {kProjectCabin, b}).toDouble(),
                         data->GetSPLValue(QStringLiteral("Cabin front-"), b));
    // "CalcSPLAt" does not raise for what it cannot answer. A plate, an unknown name and a band
    // past the end all give -307.0, unlike the members checked above, which raise code 3 for the
    // band.
    EXPECT_EQ(Call(result, "CalcSPLAt", DISPATCH_METHOD, {QStringLiteral("Dash upper"), 3}).toDouble(), -307.0);
    EXPECT_EQ(Call(result, "CalcSPLAt", DISPATCH_METHOD, {QStringLiteral("Nowhere"), 3}).toDouble(), -307.0);
    EXPECT_EQ(Call(result, "CalcSPLAt", DISPATCH_METHOD, {kProjectCabin, bands}).toDouble(), -307.0);
    EXPECT_DOUBLE_EQ(Call(result, "CalcEnergyRatio", DISPATCH_METHOD, {kProjectCabin, kProjectCabin, 4}).toDouble(), 1.0);
    const double e = Call(result, "CalcEnergy", DISPATCH_METHOD, {kProjectCabin, 4}).toDouble();
    EXPECT_GT(e, 0.0);
    // The level is 10 * log10(e / 1e-12), so an energy of 1e-6 gives 60 dB.
    EXPECT_NEAR(Call(result, "CalcEnergyDB", DISPATCH_METHOD, {kProjectCabin, 4}).toDouble(), 10 * std::log10(e / 1e-12), 1e-6);
    // An unknown subsystem gives the largest float instead of an error. A caller that adds up
    // energies has to look for it first.
    EXPECT_EQ(Call(result, "GetModalEnergy", DISPATCH_METHOD, {QStringLiteral("Nowhere"), 4}).toDouble(),
              double(3.4028235e38f));

    // The SPL function is computed anew for each call and not kept.
    const int children = data->GetChildCount();
    // Two calls give two different objects, and neither becomes a child of the result, so repeated
    // calls do not make the document grow.
    const QString spl1 = Path(Call(result, "CalcSPL", DISPATCH_METHOD, {kProjectCabin}));
    const QString spl2 = Path(Call(result, "CalcSPL", DISPATCH_METHOD, {kProjectCabin}));
    EXPECT_FALSE(spl1.isEmpty());
    EXPECT_NE(spl1, spl2);
    EXPECT_EQ(data->GetChildCount(), children);

    // Sources and negative energies.
    const QString sources = Path(Call(result, "SourceSubsystems", DISPATCH_PROPERTYGET));
    EXPECT_EQ(Call(sources, "Count", DISPATCH_PROPERTYGET).toInt(), 1);
    // The list gives the name without the trailing "-", in the form the other members accept.
    EXPECT_EQ(Call(sources, "Item", DISPATCH_PROPERTYGET, {0}).toString(), QStringLiteral("Engine bay"));
    EXPECT_GE(Call(result, "FindNegativeModalEnergy", DISPATCH_METHOD,
                   {3, Ref((sources))})
                  .toInt(),
              0);
    // No object at all is code 4 with the argument's position, an object of another type is code
    // 5.
    const ProjectRaised nullTable = Raise(result, "FindNegativeModalEnergy", {3, QVariant()});
    EXPECT_EQ(nullTable.code, 4);
    EXPECT_EQ(nullTable.text, Text(11903, 2));
    const ProjectRaised notTable = Raise(result, "FindNegativeModalEnergy", {3, Ref((m_model))});
    EXPECT_EQ(notTable.code, 5);

    // Update: a model project is no model data set; without flagged bands nothing changes.
    const ProjectRaised wrong = Raise(result, "Update", {Ref((m_model))});
    EXPECT_EQ(wrong.code, 5);
    EXPECT_EQ(wrong.text, Text(11904, 1));
    const double level = data->GetSPLValue(QStringLiteral("Cabin front-"), 4);
    // Clears the flag of each band. "Update" works only on flagged bands, so the level read just
    // before must stay the same.
    Call(result, "SetAllUpdateFreqFlag", DISPATCH_METHOD, {false});
    EXPECT_FALSE(Call(result, "UpdateFreqFlag", DISPATCH_PROPERTYGET, {4}).toBool());
    Call(result, "Update", DISPATCH_METHOD);
    EXPECT_DOUBLE_EQ(data->GetSPLValue(QStringLiteral("Cabin front-"), 4), level);
    // The result's own base data are accepted as the argument, and the call answers true even
    // though no band is flagged.
    EXPECT_TRUE(Call(result, "Update", DISPATCH_METHOD, {Ref((
                                                             Path(Call(result, "BaseModelData", DISPATCH_PROPERTYGET))))})
                    .toBool());
}

TEST_F(RevoModelProjectAutoTest, ContributionTablesCheckTheirIndices)
{
    const QString result = SolveP1();
    ASSERT_FALSE(result.isEmpty());
    const QString power = Path(Call(result, "CalcPowerContribution", DISPATCH_METHOD, {kProjectCabin}));
    ASSERT_FALSE(power.isEmpty());
    const int n = Call(power, "SubsystemCount", DISPATCH_PROPERTYGET).toInt();
    ASSERT_GT(n, 0);
    // This table answers for one index more than it counts: with 10 subsystems, index 10 still has
    // a name and 11 is refused. A loop up to the count therefore leaves that last column out.
    EXPECT_FALSE(Call(power, "Subsystem", DISPATCH_PROPERTYGET, {n}).toString().isEmpty());
    EXPECT_EQ(Raise(power, "Subsystem", {n + 1}, DISPATCH_PROPERTYGET).text, Text(11902, 1));
    // The third index runs from 0 to 2 in this table, so 3 is the first one refused. The line
    // below reads the far corner, the extra column with index 2.
    EXPECT_EQ(Raise(power, "Value", {0, 0, 3}, DISPATCH_PROPERTYGET).text, Text(11902, 3));
    Call(power, "Value", DISPATCH_PROPERTYGET, {0, n, 2});
    // The array holds the counted subsystems only, without the extra column that "Value" can
    // reach.
    EXPECT_EQ(Call(power, "GetValuesArray", DISPATCH_METHOD, {0, 0}).value<QList<double>>().size(), n);

    // A positive value where there was none counts as one more inflow after the recalculation.
    int column = -1;
    // Looks in band 2 for a subsystem without inflow and stops at the first one. If each has some,
    // the column stays -1 and the check below is skipped.
    for (int j = 0; j < n && column < 0; ++j)
        if (Call(power, "Value", DISPATCH_PROPERTYGET, {2, j, 0}).toDouble() == 0.0)
            column = j;
    if (column >= 0) {
        const int inflows = Call(power, "InflowPowerCount", DISPATCH_PROPERTYGET, {2}).toInt();
        Call(power, "Value", DISPATCH_PROPERTYPUT, {2, column, 0, 1e-3});
        // Writing a value does not touch the counts. They belong to the last calculation until
        // "CalculateContributionRate" runs again, which then counts one more.
        EXPECT_EQ(Call(power, "InflowPowerCount", DISPATCH_PROPERTYGET, {2}).toInt(), inflows);
        Call(power, "CalculateContributionRate", DISPATCH_METHOD);
        EXPECT_EQ(Call(power, "InflowPowerCount", DISPATCH_PROPERTYGET, {2}).toInt(), inflows + 1);
    }

    const QString cavity = Path(Call(result, "CalcCavityPowerContribution", DISPATCH_METHOD, {kProjectCabin}));
    ASSERT_FALSE(cavity.isEmpty());
    const int m = Call(cavity, "ShellCount", DISPATCH_PROPERTYGET).toInt();
    ASSERT_GT(m, 0);
    Call(cavity, "Value", DISPATCH_PROPERTYGET, {0, 0, 3});
    // Unlike the power table, this one has no column beyond its count: index m is refused already.
    EXPECT_EQ(Raise(cavity, "Value", {0, m, 0}, DISPATCH_PROPERTYGET).text, Text(11902, 2));
    // The second argument picks one of four values, 0 to 3, which matches the last index of
    // "Value" above.
    EXPECT_EQ(Raise(cavity, "GetValuesArray", {0, 4}).text, Text(11902, 2));
    EXPECT_EQ(Call(cavity, "GetValuesArray", DISPATCH_METHOD, {0, 1}).value<QList<double>>().size(), m);
    QString shell = Call(cavity, "Shell", DISPATCH_PROPERTYGET, {0}).toString();
    const int index = Call(cavity, "GetShellIndex", DISPATCH_METHOD, {shell}).toInt();
    EXPECT_EQ(index, 0);
    // Takes the side suffix off if there is one: "Dash upper-F" becomes "Dash upper", and chop(0)
    // changes nothing. The plain name must lead to the same shell.
    shell.chop(shell.endsWith(QLatin1String("-F")) ? 2 : 0);
    EXPECT_EQ(Call(cavity, "GetShellIndex", DISPATCH_METHOD, {shell}).toInt(), 0);
    EXPECT_EQ(Raise(cavity, "GetShellIndex", {QString()}).code, 10);

    const QString input = Path(Call(result, "CalcInputContribution", DISPATCH_METHOD, {kProjectCabin}));
    ASSERT_FALSE(input.isEmpty());
    // "P1" has a single source, the engine bay, so the table counts one subsystem.
    EXPECT_EQ(Call(input, "SubsystemCount", DISPATCH_PROPERTYGET).toInt(), 1);
    EXPECT_EQ(Call(input, "Subsystem", DISPATCH_PROPERTYGET, {0}).toString(), QStringLiteral("Engine bay"));
    EXPECT_EQ(Raise(input, "Value", {0, 2, 0}, DISPATCH_PROPERTYGET).code, 3);
}

TEST_F(RevoModelProjectAutoTest, DeletedResultIsAnErrorNotACrash)
{
    const QString result = SolveP1();
    ASSERT_FALSE(result.isEmpty());
    // The analytical data survive a deletion by their name; the result does not.
    const QString asea = Path(Model("ASEAData"));
    ASSERT_FALSE(asea.isEmpty());
    // The deletion goes by name, so the name has to be read from the object first.
    const QString aseaName = Call(asea, "Name", DISPATCH_PROPERTYGET).toString();
    EXPECT_TRUE(Model("DeleteItems", {aseaName}).toBool());
    EXPECT_FALSE(Model("ASEAData").isNull());
    // Leaving out a required argument is code 11, apart from the codes for arguments that are
    // there but wrong.
    EXPECT_EQ(Raise(m_model, "DeleteItems", {}).code, 11);
    EXPECT_TRUE(Model("DeleteItems", {QStringLiteral("ASEA Result [P1]")}).toBool());
    EXPECT_FALSE(Model("GetResultData", {QStringLiteral("P1"), 1}).isValid());
    // The server still knows the path, but the element behind it has gone, so the call raises code
    // 4 instead of using it.
    EXPECT_EQ(Raise(result, "CalcSPLAt", {kProjectCabin, 1}).code, 4);
}

// The model project's history: eight read-only properties in their order, the dates as automation
// dates; a reset history or a closed document leaves a held object failing, not reading freed
// memory.
TEST_F(RevoModelProjectAutoTest, ProjectHistoryReadsTheModelsHistory)
{
    // The order gives the ids 1 to 8, as in the tables above, and the names are looked up in lower
    // case to show that case does not matter.
    const QStringList members{"PathName", "FileName", "CreationDate", "ModifiedDate",
                              "AppName",  "AppVersion", "RevoModelName", "Note"};
    const CAutoClass& cls = CProjectHistoryAuto::AutoClass();
    ASSERT_EQ(int(cls.Members().size()), members.size());
    for (int i = 0; i < members.size(); ++i)
        EXPECT_EQ(cls.GetIDOfName(members[i].toLower()), CAutoClass::MakeDispID(0, i + 1)) << qPrintable(members[i]);
    CProjectHistory* history = Base()->GetProjectHistory();
    ASSERT_NE(history, nullptr);
    // The file name is not set anywhere: it has to come from this path, "/projects/car.revo"
    // giving "car.revo".
    history->SetPathName(QStringLiteral("/projects/car.revo"));
    // Seconds: 365 days are 31536000.
    history->SetCreationDate(int64_t(86400) * 365);
    history->SetModifiedDate(int64_t(1700000000));
    history->SetNote(QStringLiteral("RV Model [Copy] -> Base Model"));

    const QString object = Path(Model("ProjectHistory"));
    ASSERT_FALSE(object.isEmpty());
    const auto get = [&](const char* member) { return Call(object, member, DISPATCH_PROPERTYGET); };
    EXPECT_EQ(get("PathName").toString(), QStringLiteral("/projects/car.revo"));
    EXPECT_EQ(get("FileName").toString(), QStringLiteral("car.revo"));
    // On the wire a date is a floating-point number of days. Converted back it must give the exact
    // second that was set, so rounding on the way would show.
    EXPECT_EQ(DateToCalendarTime(get("CreationDate").toDouble()), int64_t(86400) * 365);
    EXPECT_EQ(DateToCalendarTime(get("ModifiedDate").toDouble()), int64_t(1700000000));
    EXPECT_EQ(get("AppName").toString(), history->GetName());
    EXPECT_EQ(get("AppVersion").toString(), history->GetAppVersion());
    EXPECT_EQ(get("RevoModelName").toString(), Base()->GetName());
    EXPECT_EQ(get("Note").toString(), QStringLiteral("RV Model [Copy] -> Base Model"));
    // The property can be read but not written: a put must raise and not be ignored.
    EXPECT_THROW(Call(object, "Note", DISPATCH_PROPERTYPUT, {QStringLiteral("x")}), COleDispatchException);

    // A reset puts a new history in place: the object held for the old one fails, a new one reads.
    Base()->ResetProjectHistory();
    EXPECT_EQ(Raise(object, "Note", {}, DISPATCH_PROPERTYGET).code, 4);
    // Asking the model project again gives an object for the new history, whose note is empty.
    const QString fresh = Path(Model("ProjectHistory"));
    EXPECT_TRUE(Call(fresh, "Note", DISPATCH_PROPERTYGET).toString().isEmpty());
    // The document goes: so do the histories.
    Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD);
    // Closing the project file deletes the model and its history together, so the object fetched
    // after the reset fails as well.
    EXPECT_EQ(Raise(fresh, "PathName", {}, DISPATCH_PROPERTYGET).code, 4);
}

TEST_F(RevoModelProjectAutoTest, EveryExportRefusesALockedModelAndRelativePaths)
{
    // The exports of the document and of the model project, each with the file it would write.
    struct Export {
        const char* member;
        // Says which object to call and also where the path stands: the document's members take
        // the model project's index first, so their path is the second argument.
        bool onDocument;
        QVariantList args; ///< the path is the first argument of a model project's member
    };
    const QString dir = m_dir.path() + QLatin1Char('/');
    // Builds the same list for each kind of path: with the folder in front the paths are absolute,
    // with an empty prefix they are relative.
    auto exports = [&](const QString& prefix) {
        return std::vector<Export>{
            {"ExportASEAModel", true, {0, prefix + QStringLiteral("asea.ntf")}},
            {"ExportJunctionAdjustment", true, {0, prefix + QStringLiteral("jct.xml")}},
            {"ExportHSEAModel", true, {0, prefix + QStringLiteral("hsea.txt")}},
            {"ExportSubsystemTrimData", false, {prefix + QStringLiteral("trim.dat"), QStringList{QStringLiteral("Roof front")}}},
            {"ExportData", false, {prefix + QStringLiteral("p1.txt"), QStringLiteral("P1")}},
            {"ExportData", false, {prefix + QStringLiteral("p1.dat"), QStringLiteral("P1"), true}},
        };
    };
    // Picks the path out of the arguments, at 1 for a document's member and at 0 for a model
    // project's.
    auto target = [](const Export& e) { return e.args[e.onDocument ? 1 : 0].toString(); };

    // A lock of any kind refuses every one, with the protected-model text and no file.
    ASSERT_EQ(Base()->GetPanelProtection()->SetLock(1, QStringLiteral("pw")), 0);
    for (const Export& e : exports(dir)) {
        const ProjectRaised r = Raise(e.onDocument ? m_docPath : m_model, e.member, e.args);
        // The text is the member's name with an underscore in front, as in "_ExportData: ",
        // followed by the text for a protected model.
        EXPECT_EQ(r.text, QStringLiteral("_%1: ").arg(QLatin1String(e.member)) + CRevoAutoArgs::FormatText(7885))
            << e.member;
        // An error alone is not enough: the refusal must come before the file is created.
        EXPECT_FALSE(QFileInfo::exists(target(e))) << e.member;
    }

    // Unlocked, a relative path is refused: it would land in the server's working folder.
    Base()->GetPanelProtection()->Unlock(0);
    // The working folder belongs to the whole process, so it is kept here and put back for the
    // tests that follow.
    const QString cwd = QDir::currentPath();
    // Moves into the test's own folder. A relative file written against the rule would land there,
    // where the check below finds it and the temporary folder takes it away.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    for (const Export& e : exports(QString())) {
        // A relative path is answered with false, while the lock above raises an exception. A
        // client has to handle both.
        EXPECT_FALSE(Call(e.onDocument ? m_docPath : m_model, e.member, DISPATCH_METHOD, e.args).toBool()) << e.member;
        EXPECT_FALSE(QFileInfo::exists(target(e))) << e.member;
    }
    // The loop above uses only checks that do not end the test. An ASSERT there could return
    // before this line and leave the process in a folder that is about to be deleted.
    QDir::setCurrent(cwd);
    // The model project's exports write to an absolute path.
    for (const Export& e : exports(dir)) {
        if (e.onDocument)
            continue;
        EXPECT_TRUE(Call(m_model, e.member, DISPATCH_METHOD, e.args).toBool()) << e.member;
        EXPECT_TRUE(QFileInfo::exists(target(e))) << e.member;
    }
}

TEST_F(RevoModelProjectAutoTest, CopyModelProjectDataIsTheCopyItsIndexTheSourcesChildrenAndTheOutline)
{
    // A source with user-defined data among its children, which the design program copies itself.
    ASSERT_FALSE(Path(Model("AddUserDefinedCLFData", {QStringLiteral("U1")})).isEmpty());
    // Read before copying, as the ids in the answer must be those of the source's children in
    // their order.
    QList<int> sourceIds;
    for (const CMElement* child : Base()->GetChildren())
        sourceIds << child->GetID();
    ASSERT_TRUE(sourceIds.contains(ElementType::UserClfData));

    const QString single = Path(Call(m_docPath, "CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("Copy"), false}));
    ASSERT_FALSE(single.isEmpty());
    // The same arguments as for the single call above, so the two copies can be compared with each
    // other.
    const QVariantList parts =
        Call(m_docPath, "CopyModelProjectData", DISPATCH_METHOD, {0, QStringLiteral("Copy"), false}).toList();
    // In order: the copy, its index, the ids of the source's children and the copy's trim outline.
    ASSERT_EQ(parts.size(), 4);
    const QString copy = Path(parts[0]);
    ASSERT_FALSE(copy.isEmpty());
    const int count = Call(m_docPath, "ModelProjectCount", DISPATCH_PROPERTYGET).toInt();
    // The sample's one model project and the two copies made here. The second copy is last, so its
    // index is 2.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(parts[1].toInt(), count - 1) << "the copy is the last model project";
    // Asking the document for that index gives the same path: the server does not export the same
    // element twice for one client.
    EXPECT_EQ(copy, Path(Call(m_docPath, "ModelProject", DISPATCH_PROPERTYGET, {count - 1})));
    EXPECT_EQ(parts[2].value<QList<int>>(), sourceIds);
    // The copy is what the single call makes.
    EXPECT_EQ(Call(copy, "Name", DISPATCH_PROPERTYGET).toString(), Call(single, "Name", DISPATCH_PROPERTYGET).toString());
    EXPECT_EQ(Call(copy, "GetChildIDs", DISPATCH_METHOD).value<QList<int>>(),
              Call(single, "GetChildIDs", DISPATCH_METHOD).value<QList<int>>());
    const QStringList outline = Call(single, "GetTrimOutline", DISPATCH_METHOD).toStringList();
    // Makes sure there is a real outline to compare; two empty lists would be equal as well.
    ASSERT_GT(outline.size(), 10);
    EXPECT_EQ(Call(copy, "GetTrimOutline", DISPATCH_METHOD).toStringList(), outline);
    EXPECT_EQ(parts[3].toStringList(), outline) << "the copy's trim outline";

    // Outside the model projects: an empty array and nothing copied, where the single call raises.
    for (const int index : {-1, count, 99}) {
        // The index equal to the count is the first one past the end, next to a negative one and
        // one far outside.
        SCOPED_TRACE(index);
        EXPECT_TRUE(Call(m_docPath, "CopyModelProjectData", DISPATCH_METHOD, {index, QStringLiteral("X"), false})
                        .toList()
                        .isEmpty());
        EXPECT_EQ(Raise(m_docPath, "CopyModelProject", {index, QStringLiteral("X"), false}).code, 3);
    }
    // Six refused copies, three by each member, have added no model project.
    EXPECT_EQ(Call(m_docPath, "ModelProjectCount", DISPATCH_PROPERTYGET).toInt(), count);
}

TEST_F(RevoModelProjectAutoTest, WindowsAndUserDataArguments)
{
    // The window calls below name "P1", so its analytical result is solved first.
    SolveP1();
    EXPECT_EQ(Raise(m_model, "ShowInputContributionWindow", {QStringLiteral("P1"), kProjectCabin, 2, 1}).text,
              Text(11902, 3));
    EXPECT_EQ(Raise(m_model, "ShowOutputContributionWindow", {QStringLiteral("P1"), kProjectCabin, 0, 0}).code, 4);
    // The framework's not-supported error.
    EXPECT_THROW(Call(m_model, "GetCavityTLData", DISPATCH_METHOD, {kProjectCabin, 0, 0}), COleException);
    // Raise does not fit here, since it catches only COleDispatchException and these calls throw a
    // COleException.
    EXPECT_THROW(Call(m_model, "GetPlateACData", DISPATCH_METHOD, {QStringLiteral("Dash upper"), kProjectCabin, 0}),
                 COleException);
    const QString clf = Path(Model("AddUserDefinedCLFData", {QStringLiteral("U1")}));
    ASSERT_FALSE(clf.isEmpty());
    // A second one of that name replaces the first, whose object goes stale.
    const QString again = Path(Model("AddUserDefinedCLFData", {QStringLiteral("U1")}));
    // The replacement gets a new path, so a client that adds the set again has to use the answer
    // and drop the object it had.
    EXPECT_NE(again, clf);
    EXPECT_EQ(Raise(clf, "Name", {}, DISPATCH_PROPERTYGET).code, 4);
    // An empty name for new data is code 2, while an empty name of a subsystem to look up is code
    // 10.
    EXPECT_EQ(Raise(m_model, "AddUserDefinedTDLFData", {QString()}).code, 2);
}

} // namespace

namespace {

// Drives the dialog's logic without showing it: OnOK takes the choice (0 the result alone, 1 a
// comparison without another result, 2 with the named one) and ResultFunction gives the element to
// display.
TEST_F(RevoModelProjectAutoTest, ShowDataChoicesAndComparison)
{
    ASSERT_FALSE(SolveP1().isEmpty());
    auto* result = CRevoModelProjectAuto::FindResult(Base(), QStringLiteral("ASEA Result [P1]"));
    ASSERT_TRUE(result);
    CRevoProject& project = GetDocumentAuto(m_app)->GetDocument()->GetProject();
    const QString cabin = QStringLiteral("Cabin front-");

    CDlgShowData dialog(&project, CDlgShowData::kSpl, result, cabin);
    EXPECT_TRUE(dialog.ResultNames().contains(result->GetName()));
    EXPECT_EQ(dialog.ResultNames().at(dialog.OwnNameIndex()), result->GetName());
    // No choice and a name that matches no result are both refused, and neither may leave a
    // function behind.
    EXPECT_FALSE(dialog.OnOK(CDlgShowData::kChoiceNone, QString()));
    EXPECT_FALSE(dialog.OnOK(2, QStringLiteral("gone")));
    EXPECT_EQ(dialog.ResultFunction(), nullptr);

    // Against itself: the difference is 0 wherever there is a level; column 3 stays empty.
    ASSERT_TRUE(dialog.OnOK(2, result->GetName()));
    // The dialog hands out a base type, so the cast also checks that a comparison was made and not
    // a plain level function.
    auto* comparison = dynamic_cast<CMultiDBFunc*>(dialog.ResultFunction());
    ASSERT_TRUE(comparison);
    // The comparison is kept as a child of the result, which is why a later dialog can find it
    // again.
    EXPECT_EQ(comparison->GetParent(), result);
    EXPECT_EQ(comparison->GetSubsystem(1), QStringLiteral("Base Result"));
    // Column 0 holds the result's own level and column 2 the difference from the compared one.
    // -307.0 marks an empty cell, as in the level members.
    for (int b = 0; b < result->GetFreqCount(); ++b) {
        EXPECT_DOUBLE_EQ(comparison->DataValue(b, 0), result->GetSPLValue(cabin, b));
        EXPECT_DOUBLE_EQ(comparison->DataValue(b, 2), 0.0);
        EXPECT_EQ(comparison->DataValue(b, 3), -307.0);
    }
    // Made again without another result: the same element, renamed and refilled.
    CDlgShowData again(&project, CDlgShowData::kSpl, result, cabin);
    ASSERT_TRUE(again.OnOK(1, QString()));
    // The same address means the element was reused, so the pointer taken above is still good for
    // the checks that follow.
    EXPECT_EQ(again.ResultFunction(), comparison);
    EXPECT_EQ(comparison->GetSubsystem(1), QStringLiteral("Ext. Result"));
    // With nothing to compare, both the other result's column and the difference must be emptied,
    // or the values of the earlier comparison would remain visible.
    EXPECT_EQ(comparison->DataValue(2, 1), -307.0);
    EXPECT_EQ(comparison->DataValue(2, 2), -307.0);

    // Alone: the result's own SPL function, kept.
    CDlgShowData alone(&project, CDlgShowData::kSpl, result, cabin);
    ASSERT_TRUE(alone.OnOK(0, QString()));
    // Here the function belongs to the result as its child, unlike the one "CalcSPL" hands to a
    // client, which is not kept.
    EXPECT_EQ(alone.ResultFunction()->GetParent(), result);
}

} // namespace

// An import has to read the whole file before it replaces anything, so that a failure leaves the
// existing pairs in place.
TEST_F(RevoModelProjectAutoTest, ImportJunctionAdjustmentThatFailsKeepsThePairsAndRaisesCode4WithTheFile)
{
    CASEAModelData* data = Base()->GetASEAData();
    ASSERT_NE(data, nullptr);
    // A reference to the live data, not a copy, so the checks in the loop see what the import did
    // to the model.
    CClfMagData& mag = data->GetClfMagData();
    // Starts from exactly one known pair, so that a lost, added or replaced pair shows in the
    // count or in the search.
    mag.RemoveAll();
    mag.AddPair(data->GetSubsystem(0), data->GetSubsystem(1));

    struct BadFile {
        const char* name;
        QByteArray bytes; ///< null: no file at all
    };
    // Three ways to fail: no file, text that breaks off inside a tag, and well-formed XML without
    // the functions that an import needs.
    const BadFile files[] = {
        {"missing", QByteArray()},
        {"malformed", "<ClfMag><SpectralFunctions><RealSpectrum"},
        {"without functions", "<ClfMag xml_ver=\"1\"/>"},
    };
    for (const BadFile& bad : files) {
        const QString path = m_dir.filePath(QStringLiteral("%1.xml").arg(QLatin1String(bad.name)));
        // A null byte array, unlike an empty one, stands for no file, so nothing is written and
        // the path leads nowhere.
        if (!bad.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bad.bytes) == bad.bytes.size()) << bad.name;
        }
        const ProjectRaised r = Raise(m_docPath, "ImportJunctionAdjustment", {0, path});
        EXPECT_EQ(r.code, 4) << bad.name;
        // The member's name comes first and the full path right after it, so the client can tell
        // which file was refused.
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("_ImportJunctionAdjustment: ") + path)) << r.text.toStdString();
        EXPECT_EQ(mag.GetCount(), 1) << bad.name;
        // The count alone could hide a pair swapped for another, so the pair itself is looked up;
        // an index of 0 or more means found.
        EXPECT_GE(mag.FindPair(data->GetSubsystem(0), data->GetSubsystem(1)), 0) << bad.name;
    }
}
