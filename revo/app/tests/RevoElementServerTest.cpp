// A client drives a real model program over the session bus through the element members of its
// objects, copies remote functions into local ones, and reads the cavity power-contribution
// viewer's tables; everything it reads must equal what the same model gives in this process.
#include "RevoRaisedCall.h"
#include "RevoTestDocument.h"

#include "shell/CRevoApp.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/AppProxy.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoServer.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "framework/CZoFuncDispatchCopy.h"
#include "model/CASEAModelData.h"
#include "model/CCavPowerCont.h"
#include "model/CDBFunc.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const QString kElementClass = QStringLiteral("Revo.Application");
const QString kElementCabin = QStringLiteral("Cabin front");
// The in-process result methods are called with this marked name, while the calls over the bus
// pass the unmarked one; Plain() turns both into "Cabin front".
const QString kCabinMarked = QStringLiteral("Cabin front-");
/// The type id of a model project's analytical data, as the design program expects it.
constexpr long kAnalyticalData = 1;

// Takes off one trailing marker, so names from different tables can be compared: "Cabin front-"
// and "Cabin front-F" both give "Cabin front". A name without a marker comes back unchanged, and
// of two trailing dashes one stays.
QString Plain(QString name)
{
    if (name.endsWith(QLatin1String("-F")))
        name.chop(2);
    else if (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name;
}

/// The sample document solved here for a one-watt input at the engine bay, on the analytical data.
class ElementSolvedHere {
public:
    // A step that fails leaves m_result null instead of reporting, so a test has to assert
    // Result() before it uses this object.
    explicit ElementSolvedHere(const QString& document)
    {
        m_doc = m_app.OpenDocumentFile(document);
        if (!m_doc)
            return;
        // P1 is added through an exported document object, with the same member and arguments the
        // fixture sends to the server, so both processes solve for the same input.
        const QString docPath = m_server.Export(GetDocumentAuto(m_app), QStringLiteral("here"));
        m_server.Invoke(docPath, QStringLiteral("here"), QStringLiteral("Add1WInputPowerData"), DISPATCH_METHOD,
                        {QStringLiteral("P1"), QStringLiteral("Engine bay")});
        // Project 0 is also the one the fixture holds as m_model; comparing results makes sense
        // only while both use the same index.
        m_base = m_doc->GetProject().GetModelProject(0);
        CASEAModelData* model = m_base ? m_base->GetASEAData(false) : nullptr;
        // The set was added through the document but is looked up in the model project, so this
        // has to follow the Add1WInputPowerData call.
        CZoData* input = m_base ? m_base->FindGeneralData(QStringLiteral("P1")) : nullptr;
        if (!model || !input)
            return;
        m_result = new CHSEAResultData(model, QStringLiteral("here"), m_base, nullptr);
        // Update() runs only once the input set has been accepted. If either call fails the
        // pointer is cleared, so a result that was never solved cannot be compared by mistake.
        if (!m_result->SetInputPower(input, 0) || !m_result->Update(model, 0, 0, 0))
            m_result = nullptr;
    }

    // Can be non-null while Result() is null, because it is set before the solve; a valid base
    // does not show that the solve worked.
    CHSEAProject* Base() const { return m_base; }
    CHSEAResultData* Result() const { return m_result; }

private:
    // Declared before m_server and therefore destroyed after it: the server goes while the
    // application its exported object was obtained from still exists.
    CRevoApp m_app;
    CAutoServer m_server;
    CRevoDoc* m_doc = nullptr;
    CHSEAProject* m_base = nullptr;
    CHSEAResultData* m_result = nullptr;
};

// Compares numbers only, not names or row tables. A failed ASSERT here leaves this helper but not
// the calling test, which goes on with its next comparison.
void ExpectSameFunction(const CZoFuncElement& got, const CZoFuncElement& expected)
{
    // Both counts must match before the loops, since the indices are taken from `got` and used on
    // `expected` as well.
    ASSERT_EQ(got.GetDataCount(), expected.GetDataCount());
    ASSERT_EQ(got.GetValuesPerPoint(), expected.GetValuesPerPoint());
    for (int i = 0; i < got.GetDataCount(); ++i)
        EXPECT_DOUBLE_EQ(got.DataIndex(i), expected.DataIndex(i)) << "point " << i;
    for (size_t k = 0; k < got.GetValues().size(); ++k)
        EXPECT_DOUBLE_EQ(got.GetValues()[k], expected.GetValues()[k]) << "value " << k;
}

// Each test gets its own temporary directory, document and connection. m_app, m_doc and m_model
// form a chain, each obtained from the one before, and the tests work mostly on m_model. If an
// ASSERT in SetUp() fails, the test body is skipped but TearDown() still runs, so TearDown() has
// to cope with members that were never filled.
class RevoElementServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Done before the program is chosen and started, so the settings root already points into
        // the temporary directory when the rest of the setup runs.
        CSettingsStore::SetRootPath(m_dir.path());
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        m_document = m_dir.filePath(QStringLiteral("car.revo"));
        // Write() reports by text: an empty string means the document was written.
        const QString error = RevoTestDocument::Write(m_document);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);

        QString startError;
        ASSERT_TRUE(m_app.CreateDispatch(kElementClass, &startError)) << qPrintable(startError);
        CDispParams open(1);
        // The CDispParams constructor takes the number of arguments; the setters take the
        // zero-based position first and the value second.
        open.SetString(0, m_document);
        ASSERT_TRUE(m_app.CallBool(QStringLiteral("OpenProjectFile"), &open));
        m_doc = m_app.GetDispatch(QStringLiteral("ProjectFile"));
        CDispParams oneWatt(2);
        // This name ties the setup to the tests: Solve() asks for "P1", and the in-process solve
        // adds a set of the same name.
        oneWatt.SetString(0, QStringLiteral("P1"));
        oneWatt.SetString(1, QStringLiteral("Engine bay"));
        ASSERT_TRUE(m_doc.CallDispatch(QStringLiteral("Add1WInputPowerData"), &oneWatt).GetIDispatch());
        CDispParams first(1);
        first.SetLong(0, 0);
        m_model = m_doc.GetDispatch(QStringLiteral("ModelProject"), &first);
        ASSERT_TRUE(m_model.GetIDispatch());
    }

    void TearDown() override
    {
        // The objects are let go from the innermost outwards, but m_app stays until CloseWindows
        // has been sent through it. The check on it covers a setup that failed before the
        // application was reached.
        m_model.ReleaseDispatch();
        m_doc.ReleaseDispatch();
        if (m_app.GetIDispatch())
            m_app.InvokeMethodByName(QStringLiteral("CloseWindows"));
        m_app.ReleaseDispatch();
        // The root path is a static setting, so without this call it would still name this test's
        // temporary directory after the test is over.
        CSettingsStore::SetRootPath(QString());
    }

    /// Solves P1 on the analytical data.
    CDispatch Solve()
    {
        CDispParams solve(2);
        solve.SetString(0, QStringLiteral("P1"));
        solve.SetShort(1, 1);
        return m_model.CallDispatch(QStringLiteral("Solve"), &solve);
    }

    // Calls a member that takes one string and answers an object. The answer can be empty, so
    // callers check GetIDispatch() or pass it to something that reports failure.
    static CDispatch ByName(CDispatch object, const char* member, const QString& text)
    {
        CDispParams params(1);
        params.SetString(0, text);
        return object.CallDispatch(QLatin1String(member), &params);
    }

    // Reads the indexed property Child; n runs from 0 to ChildCount - 1, and an index equal to
    // ChildCount raises.
    static CDispatch Child(CDispatch object, long n)
    {
        CDispParams params(1);
        params.SetLong(0, n);
        return object.GetDispatch(QStringLiteral("Child"), &params);
    }

    QTemporaryDir m_dir;
    QString m_document;
    CDispatch m_app;
    CDispatch m_doc;
    CDispatch m_model;
};

// The steps build on each other: `count` and `resultIndex` are taken once, after the solve, and
// used to the end. Inserting a step that adds or removes a child in between shifts what they refer
// to.
TEST_F(RevoElementServerTest, ChildrenCarryTheirTypeIdsAndRemovedOnesGoStale)
{
    CDispatch result = Solve();
    ASSERT_TRUE(result.GetIDispatch());
    const long count = m_model.GetLong(QStringLiteral("ChildCount"));
    ASSERT_GE(count, 3);
    long resultIndex = -1;
    bool analytical = false, input = false;
    QList<int> ids;
    for (long n = 0; n < count; ++n) {
        CDispatch child = Child(m_model, n);
        ASSERT_TRUE(child.GetIDispatch()) << n;
        const long id = child.GetLong(QStringLiteral("ID"));
        ids << int(id);
        const QString name = child.GetString(QStringLiteral("Name"));
        analytical |= id == kAnalyticalData;
        input |= id == ElementType::InputPowerData && name == QStringLiteral("P1");
        // Type and name must both match, because other children may share one of them. The index
        // is kept for the removal at the end of the test.
        if (id == ElementType::ResultData && name == result.GetString(QStringLiteral("Name")))
            resultIndex = n;
    }
    EXPECT_TRUE(analytical);
    EXPECT_TRUE(input);
    ASSERT_GE(resultIndex, 0);
    // The design program's one-call read of the same ids.
    EXPECT_EQ(m_model.CallVariant(QStringLiteral("GetChildIDs")).value<QList<int>>(), ids);
    // `count` is one past the last child: with 3 children the valid indices are 0 to 2, and 3
    // raises code 3.
    EXPECT_EQ(RaisedByCall([&] { Child(m_model, count); }),
              std::make_pair(3, CRevoAutoArgs::FormatText(11902, QStringLiteral("1"))));

    // The data set members of the result: its bands.
    const long bands = result.CallLong(QStringLiteral("GetFreqCount"));
    ASSERT_GT(bands, 0);
    const QVariant info = result.CallVariant(QStringLiteral("GetFreqInfo"));
    const QList<double> values = info.value<QList<double>>();
    ASSERT_EQ(values.size(), 3);
    CDispParams last(1);
    last.SetLong(0, bands - 1);
    // Of the three values only the last is pinned down: it must be the frequency of the last band,
    // so with 5 bands GetFreq is asked for index 4.
    EXPECT_DOUBLE_EQ(values[2], result.CallDouble(QStringLiteral("GetFreq"), &last));

    // A copy of the input powers into the model project, renamed, then removed without being
    // destroyed and added back.
    CDispatch inputSet = ByName(m_doc, "GetInputPowerData", QStringLiteral("P1"));
    ASSERT_TRUE(inputSet.GetIDispatch());
    CDispParams into(1);
    into.SetDispatch(0, m_model);
    CDispatch copy = inputSet.CallDispatch(QStringLiteral("Duplicate"), &into);
    ASSERT_TRUE(copy.GetIDispatch());
    EXPECT_EQ(m_model.GetLong(QStringLiteral("ChildCount")), count + 1);
    CDispParams rename(1);
    rename.SetString(0, QStringLiteral("P1 copy"));
    copy.PutPropertyByName(QStringLiteral("Name"), &rename);
    // The duplicate goes behind the existing children, so the old count is its index: with 3
    // children before, it is child 3. The new name read there shows that `copy` and the child are
    // the same element.
    EXPECT_EQ(Child(m_model, count).GetString(QStringLiteral("Name")), QStringLiteral("P1 copy"));
    CDispParams keep(2);
    keep.SetLong(0, count);
    // False takes the element out of the tree without destroying it, which is why `copy` can still
    // be read and added back below.
    keep.SetBool(1, false);
    EXPECT_TRUE(m_model.CallBool(QStringLiteral("Remove"), &keep));
    EXPECT_EQ(m_model.GetLong(QStringLiteral("ChildCount")), count);
    EXPECT_EQ(copy.GetString(QStringLiteral("Name")), QStringLiteral("P1 copy")); // the client keeps it
    CDispParams add(1);
    add.SetDispatch(0, copy);
    EXPECT_TRUE(m_model.CallBool(QStringLiteral("Add"), &add));
    EXPECT_EQ(m_model.GetLong(QStringLiteral("ChildCount")), count + 1);
    // Arguments: an object that is no element, a child index outside the children.
    CDispParams table(1);
    // The table is a live remote object, so the refusal with code 5 comes from its kind and not
    // from a missing object.
    table.SetDispatch(0, result.GetDispatch(QStringLiteral("SourceSubsystems")));
    EXPECT_EQ(RaisedByCall([&] { m_model.CallBool(QStringLiteral("Add"), &table); }).first, 5);
    CDispParams outside(2);
    outside.SetLong(0, -1);
    outside.SetBool(1, true);
    EXPECT_EQ(RaisedByCall([&] { m_model.CallBool(QStringLiteral("Remove"), &outside); }),
              std::make_pair(3, CRevoAutoArgs::FormatText(11902, QStringLiteral("1"))));
    // An element of the tree is not added a second time.
    CDispParams again(1);
    again.SetDispatch(0, inputSet);
    // Adding an element that already has its place in the tree is answered with false, unlike the
    // wrong kind of object above, which raises.
    EXPECT_FALSE(m_model.CallBool(QStringLiteral("Add"), &again));

    // Removing the result destroys it: the object the client still holds raises.
    CDispParams remove(2);
    // The index found before the copy was made still names the result, provided the copy lies
    // behind it after being added back as well.
    remove.SetLong(0, resultIndex);
    remove.SetBool(1, true);
    EXPECT_TRUE(m_model.CallBool(QStringLiteral("Remove"), &remove));
    // The copy is still there and the result is gone, so count + 1 - 1 gives the starting number
    // again.
    EXPECT_EQ(m_model.GetLong(QStringLiteral("ChildCount")), count);
    EXPECT_EQ(RaisedByCall([&] { result.GetString(QStringLiteral("Name")); }).first, 4);
    EXPECT_EQ(RaisedByCall([&] { result.CallLong(QStringLiteral("GetFreqCount")); }).first, 4);
    // A solve afterwards makes a new result, reached by the old name.
    EXPECT_TRUE(Solve().GetIDispatch());
}

TEST_F(RevoElementServerTest, RemoteFunctionsCopyIntoLocalOnesWithTheModelsValues)
{
    // A second, independent solve of the same document in this process supplies the expected
    // values; no numbers are written into the test.
    ElementSolvedHere here(m_document);
    ASSERT_TRUE(here.Result());
    CDispatch result = Solve();
    ASSERT_TRUE(result.GetIDispatch());

    CZoFunc spl(QStringLiteral("local"));
    ASSERT_TRUE(CZoFuncDispatchCopy::CopyDataFromIDispatch(spl, ByName(result, "CalcSPL", kElementCabin)));
    // The copy brings over data only; the name given to the local function stays.
    EXPECT_EQ(spl.GetName(), QStringLiteral("local"));
    // GetSPLData and the Make... calls hand over an object the caller has to delete, hence the
    // unique_ptr. GetInputPowerData below is only dereferenced and not taken over.
    std::unique_ptr<CDBFunc> expectedSpl(here.Result()->GetSPLData(kCabinMarked, 0));
    ASSERT_TRUE(expectedSpl);
    ExpectSameFunction(spl, *expectedSpl);

    CZoVecFunc plates;
    ASSERT_TRUE(CZoFuncDispatchCopy::CopyDataFromIDispatch(plates, ByName(result, "CalcSPLsFromPlates", kElementCabin)));
    std::unique_ptr<CMultiDBFunc> expectedPlates(here.Result()->MakeSPLsFromPlates(kCabinMarked, 0));
    ASSERT_TRUE(expectedPlates);
    // Compared separately because ExpectSameFunction does not look at row names; equal numbers
    // under swapped names would otherwise pass.
    EXPECT_EQ(plates.GetSubsystemTable().Names(), expectedPlates->GetSubsystemTable().Names());
    ExpectSameFunction(plates, *expectedPlates);

    CZoVecFunc input;
    ASSERT_TRUE(CZoFuncDispatchCopy::CopyDataFromIDispatch(input, result.GetDispatch(QStringLiteral("InputPower"))));
    ExpectSameFunction(input, *here.Result()->GetInputPowerData());

    // A spectrum does not go into a vector function, nor a missing object anywhere; the
    // functions stay as they were.
    CZoVecFunc untouched;
    EXPECT_FALSE(CZoFuncDispatchCopy::CopyDataFromIDispatch(untouched, ByName(result, "CalcSPL", kElementCabin)));
    EXPECT_EQ(untouched.GetDataCount(), 0);
    // `spl` already holds data here, so its unchanged point count shows that a refused copy does
    // not empty the target.
    EXPECT_FALSE(CZoFuncDispatchCopy::CopyDataFromIDispatch(spl, CDispatch()));
    EXPECT_EQ(spl.GetDataCount(), expectedSpl->GetDataCount());
}

TEST_F(RevoElementServerTest, AWholeFunctionInOneCallAnswersWhatItsMembersAnswer)
{
    CDispatch result = Solve();
    ASSERT_TRUE(result.GetIDispatch());
    CDispatch analytical = m_model.GetDispatch(QStringLiteral("ASEAData"));
    ASSERT_TRUE(analytical.GetIDispatch());
    // `vector` says whether subsystem names are expected along with the numbers. The matrix is
    // listed with false, so like the spectrum it must answer an empty name list.
    const struct {
        const char* what;
        CDispatch function;
        bool vector;
    } cases[] = {
        {"spectrum", ByName(result, "CalcSPL", kElementCabin), false},
        {"vector function", ByName(result, "CalcSPLsFromPlates", kElementCabin), true},
        {"caller's copy", result.GetDispatch(QStringLiteral("ModalEnergy")), true},
        {"modal densities", analytical.GetDispatch(QStringLiteral("ModalDensityData")), true},
        {"matrix", analytical.GetDispatch(QStringLiteral("EtaMatrixData")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDispatch f = c.function;
        ASSERT_TRUE(f.GetIDispatch());
        const QVariantList whole = f.CallVariant(QStringLiteral("GetFuncData")).toList();
        // The list holds the frequencies, the values and the subsystem names, in that order; it
        // keeps three entries even when there are no names.
        ASSERT_EQ(whole.size(), 3);
        const QList<double> freqs = f.CallVariant(QStringLiteral("GetDataIndexArray")).value<QList<double>>();
        const QList<double> values = f.CallVariant(QStringLiteral("GetValueArray")).value<QList<double>>();
        // Without these two checks the comparisons below would also pass if both sides came back
        // empty.
        ASSERT_FALSE(freqs.isEmpty());
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(whole[0].value<QList<double>>(), freqs);
        EXPECT_EQ(whole[1].value<QList<double>>(), values);
        const QStringList names = whole[2].toStringList();
        if (c.vector) {
            EXPECT_FALSE(names.isEmpty());
            EXPECT_EQ(names, f.CallVariant(QStringLiteral("GetSubsystemArray")).toStringList());
        } else {
            EXPECT_TRUE(names.isEmpty());
        }
    }

    // A result's modal energies in one call, as the design program reads them: of a solved
    // result and of a one-watt solution (whose function is a copy for the caller).
    CDispParams oneWatt(2);
    oneWatt.SetString(0, QStringLiteral("Engine bay"));
    oneWatt.SetLong(1, 1);
    CDispatch solution = m_model.CallDispatch(QStringLiteral("SolveBy1W"), &oneWatt);
    ASSERT_TRUE(solution.GetIDispatch());
    for (CDispatch solved : {result, solution}) {
        const QVariantList expected =
            solved.GetDispatch(QStringLiteral("ModalEnergy")).CallVariant(QStringLiteral("GetFuncData")).toList();
        ASSERT_EQ(expected.size(), 3);
        // ModalEnergy has to carry names here, so the comparison that follows covers all three
        // parts of the data.
        EXPECT_FALSE(expected[2].toStringList().isEmpty());
        EXPECT_EQ(solved.CallVariant(QStringLiteral("GetModalEnergyData")).toList(), expected);
    }
    // The solve and its energies in one call: a solution of its own, the energies it holds.
    const QVariantList both = m_model.CallVariant(QStringLiteral("SolveBy1WData"), &oneWatt).toList();
    ASSERT_EQ(both.size(), 2);
    CDispatch second = both[0].value<CDispatch>();
    ASSERT_TRUE(second.GetIDispatch());
    // Different object paths show that the one-call form made a new solution and did not hand out
    // the earlier one.
    EXPECT_NE(second.ObjectPath(), solution.ObjectPath());
    EXPECT_EQ(both[1].toList(), second.CallVariant(QStringLiteral("GetModalEnergyData")).toList());
    // The same source with the same arguments must give equal energies in both solutions, compared
    // exactly and without a tolerance.
    EXPECT_EQ(both[1].toList(), solution.CallVariant(QStringLiteral("GetModalEnergyData")).toList());
    // A source the model does not hold: no solution, and what SolveBy1W raises, if anything.
    CDispParams unknown(2);
    unknown.SetString(0, QStringLiteral("No such subsystem"));
    unknown.SetLong(1, 1);
    // Records how SolveBy1W behaves for an unknown source, whether it raises or answers an empty
    // object, and takes that as the expectation for the one-call form. If the call raises, the
    // EXPECT inside is not reached.
    const auto refused = RaisedByCall([&] { EXPECT_FALSE(m_model.CallDispatch(QStringLiteral("SolveBy1W"), &unknown).GetIDispatch()); });
    EXPECT_EQ(RaisedByCall([&] {
                  const QVariantList none = m_model.CallVariant(QStringLiteral("SolveBy1WData"), &unknown).toList();
                  // The ASSERT returns from the lambda, not from the test; it protects the two
                  // index accesses below it.
                  ASSERT_EQ(none.size(), 2);
                  EXPECT_FALSE(none[0].value<CDispatch>().GetIDispatch());
                  EXPECT_FALSE(none[1].isValid());
              }),
              refused);

    // A function of a removed result raises what its members raise.
    CDispatch energy = result.GetDispatch(QStringLiteral("ModalEnergy"));
    ASSERT_TRUE(energy.GetIDispatch());
    const QList<int> ids = m_model.CallVariant(QStringLiteral("GetChildIDs")).value<QList<int>>();
    // Takes the last child of the result type, or -1 if there is none. The solves in between may
    // have added children of that type, so the name check below stops the test before a different
    // result is removed.
    const long resultIndex = long(ids.lastIndexOf(ElementType::ResultData));
    ASSERT_GE(resultIndex, 0);
    ASSERT_EQ(Child(m_model, resultIndex).GetString(QStringLiteral("Name")), result.GetString(QStringLiteral("Name")));
    CDispParams remove(2);
    remove.SetLong(0, resultIndex);
    remove.SetBool(1, true);
    ASSERT_TRUE(m_model.CallBool(QStringLiteral("Remove"), &remove));
    const auto raised = RaisedByCall([&] { energy.CallVariant(QStringLiteral("GetDataIndexArray")); });
    EXPECT_EQ(raised.first, 4);
    // Compares the whole pair, code and text, so the one-call read must fail in exactly the same
    // way as the single member.
    EXPECT_EQ(RaisedByCall([&] { energy.CallVariant(QStringLiteral("GetFuncData")); }), raised);
}

TEST_F(RevoElementServerTest, CavityViewerTablesFollowTheCavityPowerContribution)
{
    ElementSolvedHere here(m_document);
    ASSERT_TRUE(here.Result());
    // The expected tables come from the in-process solve: this one for the shells, `power` for the
    // cavity's own row, and the cavity function with the geometry for the coefficients.
    std::unique_ptr<CCavPowerCont> cpc(here.Result()->MakeCavityPowerContribution(kCabinMarked, 0));
    ASSERT_TRUE(cpc);
    std::unique_ptr<CHSEAPowerContribution> power(here.Result()->MakePowerContribution(kCabinMarked, 0));
    ASSERT_TRUE(power);
    CASEAModelData* analytical = here.Base()->GetASEAData(false);
    // The analytical data is asked with the unmarked name, unlike the two result calls above.
    CZoVecFunc* cavityFunc = analytical->FindCavityFunc(kElementCabin);
    CModelData* geometry = here.Base()->GetModelData(false);
    ASSERT_TRUE(cavityFunc && geometry);

    CDispatch result = Solve();
    ASSERT_TRUE(result.GetIDispatch());
    CDispParams show(2);
    show.SetString(0, kElementCabin);
    show.SetShort(1, 0);
    CDispatch viewer = result.CallDispatch(QStringLiteral("ShowOutputContributionWindow"), &show);
    ASSERT_TRUE(viewer.GetIDispatch());

    // The viewer is switched before each read: transmission is read in this view, absorption and
    // coefficients in the trim absorption view.
    viewer.InvokeMethodByName(QStringLiteral("SwitchToEachPartContributionView"));
    CZoVecFunc transmission;
    ASSERT_TRUE(CZoFuncDispatchCopy::CopyDataFromIDispatch(
        transmission, viewer.CallDispatch(QStringLiteral("GetTransmissionPowerData"))));
    viewer.InvokeMethodByName(QStringLiteral("SwitchToTrimAbsorptionView"));
    CZoVecFunc absorption, coefficients;
    ASSERT_TRUE(CZoFuncDispatchCopy::CopyDataFromIDispatch(
        absorption, viewer.CallDispatch(QStringLiteral("GetAbsorptionPowerData"))));
    ASSERT_TRUE(CZoFuncDispatchCopy::CopyDataFromIDispatch(
        coefficients, viewer.CallDispatch(QStringLiteral("GetAbsorptionCoefficientData"))));

    const int bands = cpc->GetDataCount();
    ASSERT_GT(bands, 0);
    for (const CZoVecFunc* f : {&transmission, &absorption, &coefficients}) {
        ASSERT_EQ(f->GetDataCount(), bands);
        // Equal row names in all three tables let the loop below use one row index `r` for each of
        // them.
        EXPECT_EQ(f->GetSubsystemTable().Names(), transmission.GetSubsystemTable().Names());
    }
    // Every shell of the table is a row; the cavity's own row holds the power fed into it.
    int shells = 0, fromCavityFunction = 0;
    bool cavityRow = false;
    const CModelCavity* cabin = geometry->GetCavity(kElementCabin);
    ASSERT_TRUE(cabin);
    for (int r = 0; r < transmission.GetSubsystemCount(); ++r) {
        const QString row = transmission.GetSubsystem(r);
        int shell = -1;
        // The tables may mark and order their rows differently, so rows are paired by plain name.
        // `shell` stays -1 if nothing matches, which leaves the row to the cavity check further
        // down.
        for (int k = 0; k < cpc->GetRowCount(); ++k)
            if (Plain(cpc->GetRowTable().GetAt(k)) == Plain(row))
                shell = k;
        if (shell >= 0) {
            ++shells;
            int column = -1;
            for (int c = 0; c < cavityFunc->GetSubsystemCount(); ++c)
                if (Plain(cavityFunc->GetSubsystem(c)) == Plain(row))
                    column = c;
            const CModelShell* s = geometry->GetShell(Plain(row));
            for (int b = 0; b < bands; ++b) {
                EXPECT_DOUBLE_EQ(transmission.DataValue(b, r), cpc->GetValue(b, shell, CCavPowerCont::kTransmission));
                EXPECT_DOUBLE_EQ(absorption.DataValue(b, r), cpc->GetValue(b, shell, CCavPowerCont::kDissipation));
                // Expected for a shell without a column in the cavity function; it is replaced
                // below when there is one.
                double expected = 1.0;
                // Counted in the first band only, so the total is a number of rows: 2 such shells
                // over 30 bands count as 2, not 60.
                if (column >= 0 && b == 0)
                    ++fromCavityFunction;
                if (column >= 0) {
                    // The area is a divisor below, so a missing shell or a zero area must stop the
                    // test here.
                    ASSERT_TRUE(s && s->GetArea() > 0.0) << qPrintable(row);
                    // The cavity function is indexed by the analytical data's own bands, so the
                    // result's band `b` has to be mapped before reading it.
                    const int a = here.Result()->MapBand(b);
                    // For example, index 100, value 0.01, volume 2 and area 1 give 6.28319 * 100 *
                    // 0.01 * 4 * 2 / 1 / 343, about 0.1465.
                    expected = 6.28318530717959 * cavityFunc->DataIndex(a) * cavityFunc->DataValue(a, column) * 4.0 *
                               cabin->GetVolume() / s->GetArea() / 343.0;
                }
                // The tolerance grows with the value but does not fall below 1e-12: an expected 50
                // allows 5e-11, an expected 0.2 allows 1e-12.
                EXPECT_NEAR(coefficients.DataValue(b, r), expected, 1e-12 * std::max(1.0, std::fabs(expected)))
                    << qPrintable(row) << " band " << b;
            }
        } else if (row == kCabinMarked) {
            cavityRow = true;
            for (int b = 0; b < bands; ++b) {
                // The column count itself serves as the column index, one past the ordinary
                // columns: with 4 columns, 0 to 3, the entry read is 4.
                EXPECT_DOUBLE_EQ(transmission.DataValue(b, r),
                                 power->GetValue(b, power->GetColumnCount(), CHSEAPowerContribution::kPower));
                EXPECT_EQ(absorption.DataValue(b, r), 0.0);
            }
        }
    }
    // Rows that match neither branch are passed over without a failure, so these counts make sure
    // that shells, computed coefficients and the cavity row were really compared.
    EXPECT_GT(shells, 0);
    EXPECT_GT(fromCavityFunction, 0);
    EXPECT_TRUE(cavityRow);

    // The viewer goes once its posted close is handled; its object raises from then on.
    viewer.InvokeMethodByName(QStringLiteral("CloseWindow"));
    // This call goes to the server and back after CloseWindow, which gives the posted close its
    // turn before the viewer is used again.
    EXPECT_GT(m_model.GetLong(QStringLiteral("ChildCount")), 0);
    EXPECT_THROW(viewer.InvokeMethodByName(QStringLiteral("SwitchToFlatView")), COleException);
}

} // namespace
