// Every member that a class table of the model program declares a read, run on the sample car
// with valid arguments: none may change the document. A read answers while another call runs
// and under a dialog, so a read that makes, deletes or edits anything frees what a window or a
// dialog holds. The document is written before and after each row and the bytes compared. A save
// stamps what differs from save to save: the program's items (left out here: the document's
// body is written as a save writes it, without them) and each model project's history (its path
// and time: every write goes to the same path with the history clock stopped).
#include "automation/AppProxy.h"
#include "RevoTestDocument.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "model/CASEAModelData.h"
#include "model/CHistoryClock.h"
#include "model/CHSEAProject.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Passed as the client of every Invoke, so the makers and the reads all reach the server as one
// and the same client.
const QString kClient = QStringLiteral("c1");

/// One call of a read: the object it is made on (a key of the fixture's objects), the member,
/// a property get or a method, and valid arguments for the sample.
struct ReadRow {
    // Looked up by Obtain(), so it must be "app" or a key of m_makers; any other text makes
    // Obtain() throw and the row is reported as failed.
    const char* object;
    // Must match the class table's name for the member: it is looked up there first, and a name
    // the table lacks fails the row before the call is made.
    const char* member;
    // Either G or M below; it goes to Invoke unchanged and tells a property get from a method
    // call.
    int flags;
    QVariantList args;
};

// Short names that keep the table one row to a line; they hold the dispatch flags themselves, so a
// row's value needs no translation before Invoke.
constexpr int G = DISPATCH_PROPERTYGET;
constexpr int M = DISPATCH_METHOD;

/// A small hole, so that the plate's trims have a leak to read.
CZoLeak* MakeHole()
{
    // Returned as a bare pointer that nothing here frees; the one caller, the maker of "leak",
    // hands it straight to AddLeak.
    auto* hole = new CZoCircLeak;
    hole->SetParams(0.002, 0.008, 0.0);
    hole->SetName(QStringLiteral("Hole"));
    return hole;
}

// Drives the model program through an automation server inside the test process. Call() turns a
// key into an object path with Obtain() and invokes the member there, while Written() goes past
// the server to the document itself, so a change is seen in the saved bytes and not in what a
// member returns. Objects are made on demand and kept, and m_made tells the test when that
// happened.
class RevoReadMembersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set hands back the clock function it replaces, which TearDown needs. The clock is
        // stopped before the document is opened, so every history time taken from it during the
        // test is the same.
        m_clock = CHistoryClock::Set([] { return QDateTime::fromSecsSinceEpoch(1767603600, QTimeZone::utc()); });
        RevoTestDocument::EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        // The three files keep their common base name and lie side by side in the copy's folder,
        // though only the .revo path is passed to the open call. QFile::copy refuses to overwrite,
        // which is no obstacle in a fresh temporary folder.
        for (const char* ext : {"revo", "ntf", "dat"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext,
                                    m_dir.filePath(QStringLiteral("sample-car.") + ext)));
        // Written() writes here under the same file name as the opened copy; without a separate
        // folder each write would replace the file the document was opened from.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("written")));
        // The root of all other objects. Its path is entered by hand, so "app" needs no maker and
        // every chain of makers ends here.
        m_paths["app"] = m_server.Export(&m_proxy, QString());
        // m_makers is still empty at this point; the call works because the path of "app" is
        // already known. A refused open gives false and the test body does not run.
        ASSERT_TRUE(Call("app", "OpenProjectFile", M, {m_dir.filePath(QStringLiteral("sample-car.revo"))}).toBool());
    }

    /// The path of the object a key names, made by its maker the first time it is asked for.
    QString Obtain(const std::string& key)
    {
        // A known key returns at once, so each object is made at most once and a maker that
        // writes, such as Solve, is not repeated for the next row on the same object.
        if (!m_paths.count(key)) {
            const auto maker = m_makers.find(key);
            if (maker == m_makers.end())
                throw std::runtime_error("no maker for " + key);
            // The maker calls Call(), which comes back here for its own parent. Asking for "layer"
            // first thus obtains trim, face, trims, database, model and doc in turn, and stops at
            // "app". Makers must therefore not form a circle.
            const QVariant made = maker->second();
            // QVariant::value gives a default-made reference when the variant holds something
            // else, so a maker that returned a number or nothing ends in the same empty-path error
            // as one that returned no object.
            const QString path = made.value<CAutoObjectRef>().path;
            if (path.isEmpty())
                throw std::runtime_error("the maker of " + key + " gave no object");
            // Stored only after success: a maker that threw leaves no entry and is tried again by
            // the next row that needs the key.
            m_paths[key] = path;
            // Counts parents too, since each passes through here in its own nested call. The test
            // only compares the count before and after, so the amount does not matter.
            ++m_made;
        }
        return m_paths.at(key);
    }
    QVariant Call(const std::string& object, const char* member, int flags, const QVariantList& args = {})
    {
        // Obtain() may run makers, and so write to the document, before the member itself is
        // invoked. The test therefore obtains a row's object first and takes its baseline before
        // it makes the call.
        return m_server.Invoke(Obtain(object), kClient, QString::fromLatin1(member), flags, args);
    }

    /// The document as a save writes it, without the program stamp.
    QByteArray Written()
    {
        // Fetched anew for each write instead of being kept, so the bytes come from the document
        // the application has at that moment.
        const CRevoDoc* doc = GetDocumentAuto(m_app)->GetDocument();
        // The document's own name, in a folder of its own: a save of another name would start a
        // new history in every model project.
        const QString path = m_dir.filePath(QStringLiteral("written/sample-car.revo"));
        const QString error = CRevoDoc::WriteDocumentFile(path, doc->GetProject(), doc->GetKeyedData());
        // A failed write is recorded but does not stop the run: the row's label, set by
        // SCOPED_TRACE, is printed with it.
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // GoogleTest runs this even when an assertion in SetUp failed. The clock is the first thing
    // SetUp replaces, so m_clock holds the earlier function by then, and later tests in the
    // process get it back.
    void TearDown() override { CHistoryClock::Set(m_clock); }

    // The clock function that was in force before SetUp, not the stopped one.
    std::function<QDateTime()> m_clock;
    // Members are destroyed in reverse order: the server goes first, then the proxy it exports,
    // then the application the proxy points to, and the folder with the files last. Keep this
    // order when adding members.
    QTemporaryDir m_dir;
    CRevoApp m_app;
    AppProxy m_proxy{&m_app};
    CAutoServer m_server;
    // Server path of each object obtained so far, by key; entries are never removed during a test.
    std::map<std::string, QString> m_paths;
    // Filled by the test body, not by SetUp; a maker returns the automation object as a QVariant.
    std::map<std::string, std::function<QVariant()>> m_makers;
    // Number of objects made by makers; "app" is not counted.
    int m_made = 0;
};

// Runs in two parts. Each row obtains its object, renews the baseline if that made something,
// checks that the member is declared a read, calls it and compares the bytes; then the members
// that were run are checked against all registered class tables, so a newly declared read fails
// here until it has a row. Problems are mostly gathered in lists, so that one run reports them
// all.
TEST_F(RevoReadMembersTest, EveryDeclaredReadLeavesTheSampleDocumentAsItWas)
{
    // These names must exist in the sample car, since rows and makers pass them as valid
    // arguments.
    const QString plate = QStringLiteral("Dash upper");
    const QString cavity = QStringLiteral("Cabin front");
    const QString source = QStringLiteral("Engine bay");
    // The name of the input set which the maker of "inputs" adds and which the makers of "result"
    // and "partView" refer to.
    const QString input = QStringLiteral("P1");
    // Every object the reads are made on, reached as a client reaches it; a few are made by
    // writes first (a one-watt input, a solve, a user CLF, a pair of the CLF magnification, the
    // contribution tables and viewers of the result, a leak on the plate's trims).
    const auto get = [this](const char* object, const char* member, QVariantList args = {}) {
        // Only describes the call; it runs when Obtain() needs the object. The arguments are
        // copied into the closure, while object and member stay bare pointers, so they must be
        // string literals or other text that outlives m_makers.
        return [this, object, member, args] { return Call(object, member, G, args); };
    };
    // The same for objects that a method returns; many of these makers are writes.
    const auto method = [this](const char* object, const char* member, QVariantList args = {}) {
        return [this, object, member, args] { return Call(object, member, M, args); };
    };
    // Each maker names its parent by key, so the order of entries here is free. What a maker needs
    // beyond its parent is not followed: "result" solves the input P1 but has "model" as parent,
    // so nothing here makes "inputs" first. The order of the rows does that.
    m_makers = {
        {"doc", get("app", "ProjectFile")},
        {"model", get("doc", "ModelProject", {0})},
        {"asea", get("model", "ASEAData")},
        {"hsea", get("model", "HSEAData")},
        {"gclf", get("hsea", "GlobalClfData")},
        {"history", get("model", "ProjectHistory")},
        {"subsystems", get("model", "Subsystems")},
        {"density", get("asea", "ModalDensityData")},
        {"eta", get("asea", "EtaMatrixData")},
        {"database", get("model", "TrimDatabase")},
        {"trims", get("database", "Trims", {plate})},
        {"face", get("trims", "TrimFace", {0})},
        {"trim", get("face", "Trim", {0})},
        {"layer", get("trim", "Layer", {0})},
        {"leak", [this, plate] {
             // Works on model project 0, the same one the key "model" stands for, and on the trim
             // set of the same plate as "trims", so the object read next belongs to the set just
             // changed.
             GetDocumentAuto(m_app)->GetDocument()->GetProject().GetModelProject(0)->GetASEAData()->GetTrimDatabase()
                 ->GetTrimSet(plate)->AddLeak(MakeHole());
             return Call("trims", "Leak", G, {0});
         }},
        {"inputs", method("doc", "Add1WInputPowerData", {input, source})},
        {"result", method("model", "Solve", {input, 1})},
        {"user", method("model", "AddUserDefinedCLFData", {QStringLiteral("U")})},
        {"clf", method("user", "AddCLFFunc", {source, cavity})},
        {"power", method("inputs", "GetInputPowerFunc", {source})},
        {"mag", [this, source, cavity] {
             // The result of the add is dropped and the object fetched by the same pair in the
             // same order. Later the row asea.GetClfMagData finds the pair already there.
             Call("asea", "AddClfMagData", M, {source, cavity});
             return Call("asea", "GetClfMagData", M, {source, cavity});
         }},
        {"pc", method("result", "CalcPowerContribution", {cavity})},
        {"ic", method("result", "CalcInputContribution", {cavity})},
        {"cpc", method("result", "CalcCavityPowerContribution", {cavity})},
        {"pcView", method("result", "ShowOutputContributionWindow", {cavity, short(1)})},
        {"icView", method("result", "ShowInputContributionWindow", {cavity, short(1)})},
        {"cavPcView", method("result", "ShowOutputContributionWindow", {cavity, short(0)})},
        {"cavIcView", method("result", "ShowInputContributionWindow", {cavity, short(0)})},
        {"partView", method("model", "ShowOutputContributionWindow", {input, cavity, short(2), short(1)})},
    };
    // An invalid QVariant, put in the place of a last argument that is given no value, as in
    // GetClf with source, cavity, 2 and none; the argument list keeps its full length.
    const QVariant none;
    // Order matters, because rows run from top to bottom and objects appear at their first use.
    // The first "inputs" row adds P1 before doc.GetInputPowerData asks for it and before the first
    // "result" row solves it; the "leak" rows add the hole before trims.Leak reads index 0. Put a
    // new row after those whose objects its arguments rely on.
    const ReadRow rows[] = {
        {"app", "ProjectFile", G, {}},
        {"app", "IsVisible", G, {}},
        {"app", "Version", G, {}},
        {"app", "GetHwnd", M, {}},
        {"app", "GetProcessID", M, {}},
        {"doc", "FilePathName", G, {}},
        {"doc", "AppVersion", G, {}},
        {"doc", "ModelProjectCount", G, {}},
        {"doc", "BaseModelProject", G, {}},
        {"doc", "InputSubsystemTable", G, {}},
        {"doc", "IsInputSubsystem", M, {source}},
        {"doc", "ModelProject", G, {1}},
        {"doc", "GetDefaultTargetSubsystem", M, {2}},
        {"doc", "ModelFileType", G, {0}},
        {"doc", "ForceDefaultAirgap", G, {}},
        {"doc", "ForceDefaultSeptum", G, {}},
        {"doc", "CavityTDlfLeftoverData", G, {}},
        {"doc", "InitialCavityIDlfData", G, {}},
        {"doc", "ResultMenuCount", G, {}},
        {"doc", "GetCameraInfo", M, {}},
        {"doc", "OrthoCameraWidth", G, {}},
        {"doc", "OrthoCameraHeight", G, {}},
        {"model", "Name", G, {}},
        {"model", "ID", G, {}},
        {"model", "ChildCount", G, {}},
        {"model", "Child", G, {0}},
        {"model", "GetChildIDs", M, {}},
        {"model", "ASEAData", G, {}},
        {"model", "HSEAData", G, {}},
        {"model", "ModelData", G, {}},
        {"model", "TrimDatabase", G, {}},
        {"model", "Subsystems", G, {}},
        {"model", "ProjectHistory", G, {}},
        {"model", "CalculationVersion", G, {}},
        {"model", "GetSubsystemType", M, {plate}},
        {"model", "GetPlateMass", M, {plate}},
        {"model", "GetPlateArea", M, {plate}},
        {"model", "GetCavityVolume", M, {cavity}},
        {"model", "GetCavitySurfaceArea", M, {cavity}},
        {"model", "GetPlatesConnectingWithCavity2", M, {source, cavity}},
        {"model", "GetPlatesConnectingWithCavity1", M, {cavity}},
        {"model", "GetTrimOutline", M, {}},
        {"model", "GetResultData", M, {input, 1}},
        {"asea", "AllowNegativeSEAParams", G, {}},
        {"asea", "CavityIDlfData", G, {cavity}},
        {"asea", "GetPlateDensity", M, {plate}},
        {"asea", "GetPlateMass", M, {plate}},
        {"asea", "GetCavityVolume", M, {cavity}},
        {"asea", "GetCavityDensity", M, {cavity}},
        {"asea", "TrimDatabase", G, {}},
        {"asea", "GetPlateThickness", M, {plate}},
        {"asea", "GetPlateYoungsModulus1", M, {plate, none}},
        {"asea", "GetPlateYoungsModulus2", M, {plate}},
        {"asea", "GetPlateXSectionName", M, {plate}},
        {"asea", "GetPlatePoissonsRatio", M, {plate}},
        {"asea", "EtaMatrixData", G, {}},
        {"asea", "ModalDensityData", G, {}},
        {"asea", "WaveNumberData", G, {}},
        {"asea", "GetClf", M, {0, 1, 2}},
        {"asea", "GetClfArray", M, {0, 1}},
        {"asea", "GetIDlf", M, {0, 2}},
        {"asea", "GetIDlfArray", M, {0}},
        {"asea", "GetTDlf", M, {0, 2}},
        {"asea", "GetTDlfArray", M, {0}},
        {"asea", "GetModalDensity", M, {0, 2}},
        {"asea", "GetModalDensityArray", M, {0}},
        {"asea", "GetWaveNumber", M, {0, 2}},
        {"asea", "GetWaveNumberArray", M, {0}},
        {"asea", "GetModalDensityData", M, {}},
        {"asea", "GetTDlfArrays", M, {}},
        {"asea", "GetFreqCount", M, {}},
        {"asea", "GetFreq", M, {2}},
        {"asea", "GetFreqInfo", M, {}},
        {"asea", "SubsystemTable", G, {}},
        {"hsea", "GlobalClfData", G, {}},
        {"hsea", "ExpTDlfData", G, {}},
        {"hsea", "GetExpTDlf", M, {0, 2}},
        {"hsea", "GetExpTDlfArray", M, {0}},
        {"hsea", "ExpErData", G, {}},
        {"hsea", "GetExpEr", M, {source, cavity, 2}},
        {"hsea", "GetExpErArray", M, {source, cavity}},
        {"hsea", "ExpErCoherenceData", G, {}},
        {"hsea", "GetExpCoherence", M, {source, cavity, 2}},
        {"hsea", "GetExpCoherenceArray", M, {source, cavity}},
        {"hsea", "GetExpTDlfArrays", M, {}},
        {"gclf", "SrcGroup", G, {source}},
        {"gclf", "GetClf", M, {source, cavity, 2, none}},
        {"gclf", "GetClfData", M, {source, cavity, none}},
        {"gclf", "GetClfArray", M, {source, cavity, none}},
        {"inputs", "DataType", G, {}},
        {"inputs", "GetInputPowerFunc", M, {source, none}},
        {"inputs", "GetCLFFunc", M, {source, cavity}},
        {"inputs", "GetTDLFFunc", M, {source}},
        {"doc", "GetInputPowerData", M, {input, none}},
        {"history", "PathName", G, {}},
        {"history", "FileName", G, {}},
        {"history", "CreationDate", G, {}},
        {"history", "ModifiedDate", G, {}},
        {"history", "AppName", G, {}},
        {"history", "AppVersion", G, {}},
        {"history", "RevoModelName", G, {}},
        {"history", "Note", G, {}},
        {"subsystems", "Count", G, {}},
        {"subsystems", "Item", G, {0}},
        {"subsystems", "GetIndex", M, {plate}},
        {"density", "GetDataCount", M, {}},
        {"density", "DataIndex", G, {2}},
        {"density", "GetDataIndexArray", M, {}},
        {"density", "GetValuesPerPoint", M, {}},
        {"density", "GetValueArray", M, {}},
        {"density", "GetFuncData", M, {}},
        {"density", "GetSubsystemCount", M, {}},
        {"density", "GetSubsystem", M, {0}},
        {"density", "GetSubsystemIndex", M, {plate}},
        {"density", "GetValue", M, {2, 0}},
        {"density", "GetSubsystemArray", M, {}},
        {"power", "GetValue", M, {2}},
        {"eta", "GetRowSubsystemCount", M, {}},
        {"eta", "GetColSubsystemCount", M, {}},
        {"eta", "GetRowSubsystem", M, {0}},
        {"eta", "GetValue", M, {2, 0, 1}},
        {"clf", "GetSubsystemIndex", M, {source}},
        {"clf", "GetSubsystem", M, {0}},
        {"clf", "GetValue", M, {2, 0}},
        {"mag", "GetDataCount", M, {}},
        {"mag", "DataIndex", G, {2}},
        {"mag", "GetDataIndexArray", M, {}},
        {"mag", "GetValuesPerPoint", M, {}},
        {"mag", "GetValueArray", M, {}},
        {"mag", "GetValue", M, {2}},
        {"mag", "GetSubsystem", M, {0}},
        {"mag", "Name", G, {}},
        {"asea", "GetClfMagData", M, {source, cavity}},
        {"database", "Trims", G, {plate}},
        {"database", "PartsGroupCount", G, {}},
        {"database", "PartsGroupNo", G, {0}},
        {"database", "PartsGroupName", G, {0}},
        {"database", "PartsGroupPlateList", G, {0}},
        {"database", "PartsGroupFrontCavityList", G, {0}},
        {"database", "GetTrimOutline", M, {}},
        {"trims", "TrimFace", G, {0}},
        {"trims", "ShellArea", G, {}},
        {"trims", "ShellPerimeter", G, {}},
        {"trims", "LeakCount", G, {}},
        {"trims", "DampingLayerCount", G, {}},
        {"trims", "DampingLayer", G, {0}},
        {"face", "ModifiedFlag", G, {}},
        {"face", "Cavity", G, {}},
        {"face", "TrimCount", G, {}},
        {"face", "Trim", G, {0}},
        {"face", "GetTotalTrimArea", M, {}},
        {"trim", "LayerCount", G, {}},
        {"trim", "Layer", G, {0}},
        {"trim", "AppliedArea", G, {}},
        {"trim", "UserDefinedFlag", G, {}},
        {"trim", "IL", G, {2}},
        {"trim", "DampingLayerCount", G, {}},
        {"trim", "DampingLayer", G, {0}},
        {"layer", "TypeString", G, {}},
        {"layer", "Thickness", G, {}},
        {"leak", "Name", G, {}},
        {"leak", "Area", G, {}},
        {"trims", "Leak", G, {0}},
        {"result", "Update1WModalEnergyFlag", G, {}},
        {"result", "BaseModelData", G, {}},
        {"result", "InputPower", G, {}},
        {"result", "ModalEnergy", G, {}},
        {"result", "SourceSubsystems", G, {}},
        {"result", "GcNetPowerUpdateFlag", G, {}},
        {"result", "IsSourceSubsystem", M, {source}},
        {"result", "GetModalEnergy", M, {cavity, 2}},
        {"result", "UpdateFreqFlag", G, {2}},
        {"result", "GetModalEnergyData", M, {}},
        {"result", "CalcEnergy", M, {cavity, 2}},
        {"result", "CalcEnergyDB", M, {cavity, 2}},
        {"result", "CalcEnergyRatio", M, {source, cavity, 2}},
        {"result", "CalcSPLAt", M, {cavity, 2}},
        {"result", "CalcSPL", M, {cavity}},
        {"result", "CalcPowerContribution", M, {cavity}},
        {"doc", "ResultMenuName", G, {0}},
        {"doc", "ResltCalcIcMenuId", G, {0}},
        {"doc", "ResltCalcPcMenuId", G, {0}},
        {"pc", "SubsystemCount", G, {}},
        {"pc", "GetSubsystemIndex", M, {cavity}},
        {"pc", "GetInflowSubsystemIndex", M, {0, 2}},
        {"pc", "GetOutflowSubsystemIndex", M, {0, 2}},
        {"pc", "GetInflowNetPower", M, {2}},
        {"pc", "GetOutflowNetPower", M, {2}},
        {"pc", "InflowPowerCount", G, {2}},
        {"pc", "OutflowPowerCount", G, {2}},
        {"pc", "Subsystem", G, {0}},
        {"pc", "Value", G, {2, 0, short(0)}},
        {"pc", "GetValuesArray", M, {2, short(0)}},
        {"ic", "SubsystemCount", G, {}},
        {"ic", "Subsystem", G, {0}},
        {"ic", "GetSubsystemIndex", M, {source}},
        {"ic", "Value", G, {2, 0, short(0)}},
        {"ic", "GetValuesArray", M, {2, short(0)}},
        {"cpc", "ShellCount", G, {}},
        {"cpc", "Cavity", G, {}},
        {"cpc", "GetShellIndex", M, {plate}},
        {"cpc", "GetAPNetPower", M, {2}},
        {"cpc", "GetTPInflowNetPower", M, {2}},
        {"cpc", "Shell", G, {0}},
        {"cpc", "Value", G, {2, 0, short(0)}},
        {"cpc", "GetValuesArray", M, {2, short(0)}},
        {"pcView", "SubsystemCount", G, {}},
        {"pcView", "Subsystem", G, {0}},
        {"pcView", "CurrentValue", G, {0}},
        {"pcView", "FreqCount", G, {}},
        {"pcView", "Freq", G, {2}},
        {"icView", "SubsystemCount", G, {}},
        {"icView", "Subsystem", G, {0}},
        {"icView", "CurrentValue", G, {0}},
        {"icView", "FreqCount", G, {}},
        {"icView", "Freq", G, {2}},
        {"cavPcView", "CurrentData", G, {}},
        {"cavPcView", "CurrentOAData", G, {}},
        {"cavPcView", "GetTransmissionPowerData", M, {}},
        {"cavPcView", "GetAbsorptionPowerData", M, {}},
        {"cavPcView", "GetAbsorptionCoefficientData", M, {}},
        {"cavIcView", "CurrentData", G, {}},
        {"cavIcView", "CurrentOAData", G, {}},
        {"partView", "CurrentData", G, {}},
    };

    // The first save stamps the histories with its path; the next ones write the same bytes.
    Written();
    QByteArray before = Written();
    // Stops at once on an empty result: two empty arrays are equal, so the comparisons below would
    // pass without having compared anything.
    ASSERT_FALSE(before.isEmpty());
    // Reads that were called without raising, each as the class that declares it and the member's
    // name; a set, so several rows for one member count once.
    std::set<std::pair<const CAutoClass*, QString>> run;
    QStringList failed;
    for (const ReadRow& row : rows) {
        const QString label = QStringLiteral("%1.%2").arg(QLatin1String(row.object), QLatin1String(row.member));
        SCOPED_TRACE(label.toStdString());
        // Taken before Obtain(), so that a difference afterwards means this row's object or one of
        // its parents was made just now.
        const int made = m_made;
        const CAutoClass* cls = nullptr;
        CAutoObject* object = nullptr;
        try {
            // Obtain() can throw runtime_error for a missing maker or an empty path, and a maker's
            // own call can raise a dispatch error; hence the two handlers. Either way only this
            // row is given up.
            object = m_server.ObjectAt(Obtain(row.object));
            cls = object ? object->GetAutoClass() : nullptr;
        } catch (const std::exception& e) {
            failed << label + QStringLiteral(": ") + QString::fromStdString(e.what());
            continue;
        } catch (const COleDispatchException& e) {
            failed << label + QStringLiteral(": its object raised ") + e.m_strDescription;
            continue;
        }
        // Also catches a path that leads to no object, because cls then stays null. This ends the
        // whole test, unlike the row failures above.
        ASSERT_NE(cls, nullptr);
        // What made the object is a write: the reads are compared with the document after it.
        if (m_made != made) {
            // Written twice: the first write lets histories take the path, as at the start, and
            // its bytes are dropped; the second is the baseline. For example, the row
            // doc.FilePathName makes "doc" and renews it, while doc.AppVersion right after finds
            // the count unchanged and keeps it.
            Written();
            before = Written();
        }
        const DISPID id = cls->GetIDOfName(QLatin1String(row.member));
        const CAutoMember* member = cls->MemberOf(id);
        // Checked before the call, so a member that is not declared a read is never invoked by its
        // row.
        if (!member || !member->reads) {
            failed << label + QStringLiteral(": no member declared a read");
            continue;
        }
        // A read that makes what is missing is a read here only when nothing is missing.
        if (member->writesWhen && member->writesWhen(*object)) {
            failed << label + QStringLiteral(": a write in the sample's state (it makes what is missing)");
            continue;
        }
        try {
            // The object is known by now, so no maker runs and any change is the member's own. The
            // returned value is ignored: the test judges the effect on the document, not the
            // answer.
            Call(row.object, row.member, row.flags, row.args);
        } catch (const COleDispatchException& e) {
            // A read that raised is not entered in run, so it also shows up in the list of missing
            // rows unless another row covers it.
            failed << label + QStringLiteral(": raised %1 %2").arg(e.m_wCode).arg(e.m_strDescription);
            continue;
        }
        const QByteArray after = Written();
        // Compared as a whole, and not fatal, so the remaining rows still run.
        EXPECT_TRUE(after == before) << "the read changed the document";
        // Carries a change forward, so a read that alters the document is reported at its own row
        // and not again at each one after it.
        before = after;
        // The high 16 bits of the id say how many base classes up the member is declared. An id of
        // 0x00010003 gives 1 and moves cls one step to its base; 0x00000003 gives 0 and leaves it.
        // An inherited read is thus entered under the class that declares it, and one row through
        // any derived class covers it.
        for (int level = id >> 16; level > 0; --level)
            cls = cls->Base();
        run.insert({cls, member->name});
    }
    // Not fatal, so the list of missing rows below is printed in the same run.
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();

    // Every declared read of every table has its row.
    QStringList missing;
    // Compares by class pointer, so cls in run must be the very object that Registered() lists,
    // which the walk to the base above provides for inherited members.
    for (const CAutoClass* cls : CAutoClass::Registered())
        for (const CAutoMember& m : cls->Members())
            if (m.reads && !run.count({cls, m.name}))
                missing << cls->Name() + QLatin1Char('.') + m.name;
    EXPECT_TRUE(missing.isEmpty()) << "no row for\n" << missing.join(QLatin1Char('\n')).toStdString();
}

} // namespace
