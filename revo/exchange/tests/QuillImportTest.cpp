// Trim imports into the sample car: live from a scripted stand-in of the post-processor, and from
// its output workbook. Both read into a working copy and change the model only when every step
// succeeded: the stand-in is made to fail at each of its calls in turn, and every such import
// must leave the model as it was and no post-processor running.
#include "exchange/CImportQuillDatabase.h"
#include "exchange/CQuill2Importer.h"
#include "exchange/CQuillOutputWorkbook.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "framework/CQuillScanData.h"
#include "framework/CQuillWrapper.h"
#include "framework/CZoMessageSink.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"
#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"
#include "workbook/CWorkbook.h"

#include "FakeQuillScript.h"
#include "FakeSiblings.h"
#include "ExchangeTestSupport.h"
#include "SeaTestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using UI = IRevoUserInteraction;

/// One open document with the sample car as its base model; questions get `answer`. It keeps
/// what `onRemergeCheck` returns each time an import asks it to note a pending re-merge.
class TestDocument : public CProjectListContext {
public:
    // Questions are declined unless a test sets another answer, so an import that asks
    // unexpectedly takes the No branch.
    TestDocument() { ui.answer = UI::kIdNo; }
    // An entry is added even without a callback (an empty string then), so the list's size is the
    // number of times an import asked.
    void CheckRemergeNeeded() override { remergeChecks << (onRemergeCheck ? onRemergeCheck() : QString()); }
    std::function<QString()> onRemergeCheck;
    QStringList remergeChecks;
};

/// What a failed import must leave untouched.
struct ModelState {
    // Takes copies of the trims and the model, not pointers, because an import changes the data it
    // is given. The locks and the project history are held as counts only, so a changed entry with
    // an unchanged count would not show here.
    explicit ModelState(CASEAModelData& data)
        : model(std::make_unique<CModelData>()),
          locks(data.GetProject()->GetTrimPartsProtection()->GetLockCount()),
          history(data.GetProject()->GetProjectHistory()->GetChildCount()), keyed(data.GetZoStdDataList())
    {
        trims = *data.GetTrimDatabase();
        model->CopyFrom(*data.GetModelData());
    }
    // Uses EXPECT throughout, so one call reports each part that differs. `when` names the failing
    // step in the output, which matters where many imports run in one loop.
    void ExpectSame(CASEAModelData& data, const std::string& when) const
    {
        EXPECT_TRUE(*data.GetTrimDatabase() == trims) << when;
        EXPECT_TRUE(data.GetModelData()->IsEqualContent(*model)) << when;
        EXPECT_EQ(data.GetProject()->GetTrimPartsProtection()->GetLockCount(), locks) << when;
        EXPECT_EQ(data.GetProject()->GetProjectHistory()->GetChildCount(), history) << when;
        EXPECT_TRUE(data.GetZoStdDataList() == keyed) << when;
    }
    CZoTrimDatabase trims;
    std::unique_ptr<CModelData> model;
    int locks;
    int history;
    CZoStdDataList keyed;
};


class QuillImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These two answers are static and outlive a test. Setting them to -1 keeps an answer
        // given in one test from deciding a question in the next.
        CImportQuillDatabase::SetAirGapAnswer(-1);
        CImportQuillDatabase::SetSeptumAnswer(-1);
        // Written for each test, because ScanWithoutAccessCodeSettingFailsWithAMessage empties
        // this setting.
        CSettingsStore(CQuillWrapper::kSettingsKey).WriteString(CQuillWrapper::kScanAccessCodeValue, QStringLiteral("20481024"));
        m_doc.projects.push_back(std::make_unique<CHSEAProject>(QStringLiteral("Base Model")));
        m_data = m_doc.projects[0]->ImportASEAData(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf"), nullptr, false, 1, 0, 1);
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_data,
        // m_shell and m_cavity without checking them again.
        ASSERT_TRUE(m_data);
        CZoTrimDatabase* db = m_data->GetTrimDatabase();
        ASSERT_TRUE(db);
        // A shell between two cavities whose name has no symmetric partner.
        for (int i = 0; i < db->GetTrimSetCount() && m_shell.isEmpty(); ++i) {
            const CZoTrimMapSet* set = db->GetTrimSet(i);
            // A copy of the name, since GetSymmetricSubsystem takes its argument by reference and
            // can replace it with the partner's name. Without a partner no mirror copy is made,
            // and tests can expect results for m_shell alone.
            QString partner = set->GetName();
            if (!set->GetCavity(0).isEmpty() && !set->GetCavity(1).isEmpty() && !CGfxUtil::GetSymmetricSubsystem(partner)) {
                m_shell = set->GetName();
                m_cavity = set->GetCavity(0);
            }
        }
        ASSERT_FALSE(m_shell.isEmpty());
        // Band index 3 is the one the scripted and workbook spectra use; the tests read their
        // values back with DataValue(3).
        m_freq = m_data->GetModelData()->GetFreq(3);
    }

    /// The stand-in for m_shell (FakeQuillScript.h); `failAt` breaks its k-th call.
    void ScriptQuill(int failAt = 0, const FakeQuillPlate& plate = FakeQuillPlate())
    {
        // Calls are counted from 1, so the default `failAt` of 0 breaks none of them.
        m_fakes.Script(CQuillWrapper::kClassName, FakeQuillScript(m_shell, m_cavity, m_freq, failAt, plate));
    }

    bool NoQuillRunning() const
    {
        return CFakeSiblings::WaitUntil([&] {
            for (pid_t pid : m_fakes.Pids(CQuillWrapper::kClassName))
                if (!CFakeSiblings::ProcessGone(pid))
                    return false;
            return true;
        });
    }

    // Runs one import with its choices made beforehand: out-of-range values get No and all
    // worksheets are taken, so no chooser is needed. The result is 1 for a completed import and 0
    // for one that failed or was cancelled.
    int ImportLive()
    {
        CQuill2Importer importer;
        importer.SetOverRangeAnswer(UI::kIdNo);
        importer.SetAllWorksheets(true);
        // No test creates a file at this path; the project's content comes from the script.
        return importer.ImportFromFile(QStringLiteral("/data/car.qpj"), m_data, true, false);
    }

    CFakeSiblings m_fakes;
    TestDocument m_doc;
    // Not owned: it points into m_doc.projects[0]. A test that replaces that project must set this
    // pointer again before using it.
    CASEAModelData* m_data = nullptr;
    QString m_shell;
    QString m_cavity;
    double m_freq = 0.0;
};

} // namespace

// Runs one undisturbed import and follows the scripted data into each place it lands: trim, layer,
// grid, leak, part lock, sheet metal and history.
TEST_F(QuillImportTest, LiveImportAddsTrimsLeaksGridAndLocksAndEndsTheServer)
{
    ScriptQuill();
    ASSERT_EQ(ImportLive(), 1) << m_doc.ui.messages.join(QLatin1Char('\n')).toStdString();

    // Looked up after the import rather than before, so the test does not depend on the set object
    // surviving it.
    const CZoTrimMapSet* set = m_data->GetTrimDatabase()->GetTrimSet(m_shell);
    ASSERT_TRUE(set);
    const CZoTrimMap* face = set->GetTrimMap(set->GetFace(m_cavity));
    // Must stop the test here, since the next line takes the first trim.
    ASSERT_EQ(face->GetTrimCount(), 1);
    const CZoTrim* trim = face->GetTrim(0);
    EXPECT_NEAR(trim->GetAppliedArea(), 0.6, 1e-6);
    ASSERT_EQ(trim->GetLayerCount(), 1);
    EXPECT_EQ(trim->GetLayer(0)->GetType(), int(CZoTrimLayer::foam));
    EXPECT_DOUBLE_EQ(trim->GetLayer(0)->m_dThickness, 0.020);
    EXPECT_DOUBLE_EQ(trim->GetLayer(0)->m_dFlowRes, 20000.0);
    EXPECT_EQ(trim->GetLayer(0)->GetNameLine(0), QStringLiteral("501"));

    // Three grid points 20 mm apart, centred on the shell.
    EXPECT_EQ(set->GetGrid().GetCount(), 3);
    EXPECT_DOUBLE_EQ(set->GetGrid().GetUnitArea(), 0.02 * 0.02);

    ASSERT_EQ(set->GetLeakCount(), 1);
    const CZoLeak* leak = set->GetLeak(QStringLiteral("L1"));
    ASSERT_TRUE(leak);
    EXPECT_EQ(leak->GetKind(), int(CZoLeak::slit));
    ASSERT_TRUE(leak->GetTL());
    EXPECT_DOUBLE_EQ(leak->GetTL()->DataValue(3), 33.0);

    // The post-processor's lock: the part is locked and only the password's hash is kept.
    const CZoTrimPartsList& parts = m_data->GetTrimDatabase()->GetTrimPartsList();
    const int part = parts.FindPart(501);
    // FindPart gives an index, negative if the part is missing, so it has to be checked before
    // GetTrimPart uses it.
    ASSERT_GE(part, 0);
    EXPECT_EQ(parts.GetTrimPart(part)->GetLockNum(), 7);
    const CTrimPartsProtection* protection = m_doc.projects[0]->GetTrimPartsProtection();
    ASSERT_TRUE(protection->HasLock(7));
    EXPECT_TRUE(protection->CheckPassword(7, QStringLiteral("s3cret")));
    // CheckPassword alone would also pass if the password were stored as plain text; this looks
    // into the stored record itself.
    EXPECT_FALSE(protection->GetPasswordRecord(protection->IndexOfLock(7)).contains(QStringLiteral("s3cret")));

    // The sheet metal of the worksheet and the server's history with the scanned parts.
    ASSERT_EQ(m_data->GetTrimDatabase()->GetSheetMetalCount(), 1);
    EXPECT_EQ(m_data->GetTrimDatabase()->GetSheetMetal(0)->GetPlateList(), QStringList{m_shell});
    CProjectHistory* history = m_doc.projects[0]->GetProjectHistory();
    ASSERT_GE(history->GetChildCount(), 1);
    // The last child is read because the project may hold earlier history entries.
    EXPECT_EQ(static_cast<CProjectHistory*>(history->GetChild(history->GetChildCount() - 1))->GetNote(), QStringLiteral("101"));

    EXPECT_TRUE(NoQuillRunning());
}

// Checks how the plate's new material reaches the section, the solid and the two spectra, for each
// source the spectra can have: rows of the material itself or the set's own function scaled.
TEST_F(QuillImportTest, LiveImportWritesThePlateMaterialSectionAndSpectra)
{
    // The shell's set gets Young's-modulus and loss-factor functions that the spectra scale.
    CZoTrimMapSet* set = m_data->GetTrimDatabase()->GetTrimSet(m_shell);
    ASSERT_TRUE(set && set->GetBaseLayer(0));
    const std::vector<double> bands = m_data->GetModelData()->GetFreqList();
    const int nb = int(bands.size());
    CZoTrimLayer* plate = set->GetBaseLayer(0);
    // These are the old values in the scale factors: the new modulus is divided by 7.0e10 and the
    // new loss factor by 0.004.
    plate->m_dE = 7.0e10;
    plate->m_dEta = 0.004;
    CZoFunc modulus(QStringLiteral("Plate Tensile Modulus"), nb);
    CZoFunc loss(QStringLiteral("Plate Loss Factor"), nb);
    modulus.SetDataIndices(bands);
    loss.SetDataIndices(bands);
    // Both functions rise with the band, so a value written to the wrong band shows. Band 3, for
    // example, gets 7.21e10 and 0.007.
    for (int b = 0; b < nb; ++b) {
        modulus.DataValue(b) = 7.0e10 * (1.0 + 0.01 * b);
        loss.DataValue(b) = 0.004 + 0.001 * b;
    }
    set->CopyEFunc(&modulus);
    set->CopyLossFactorFunc(&loss);
    const QString material = QStringLiteral("Quill[PDB:M7]");

    // The second case has 1.4e11 / 7.0e10 = 2, the factor expected below. The third gives a loss
    // factor of 0, for which the import is expected to use 0.01.
    struct Case {
        const char* what;
        FakeQuillPlate plate;
    } cases[] = {{"Young's modulus rows", {QStringLiteral("2.1e11"), QStringLiteral("0.002"), true}},
                 {"twice the plate's modulus, no rows", {QStringLiteral("1.4e11"), QStringLiteral("0.002"), false}},
                 {"no loss factor", {QStringLiteral("2.1e11"), QStringLiteral("0"), true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case imports into the model as it was.
        m_data->GetModelData()->GetFunctionSet(1)->DeleteChild(m_data->GetModelData()->GetFunction(QStringLiteral("Ep of ") + material), true);
        m_data->GetModelData()->GetFunctionSet(1)->DeleteChild(m_data->GetModelData()->GetFunction(QStringLiteral("Eta of ") + material), true);
        // Fetched again on each pass because the previous pass ran an import on this database.
        set = m_data->GetTrimDatabase()->GetTrimSet(m_shell);
        // The scaling divides by the layer's values, so both must be back at their start. If the
        // first case's 2.1e11 stayed here, the second case would scale by 1.4e11 / 2.1e11 instead
        // of 2.
        set->GetBaseLayer(0)->m_dE = 7.0e10;
        set->GetBaseLayer(0)->m_dEta = 0.004;
        set->CopyEFunc(&modulus);
        set->CopyLossFactorFunc(&loss);
        ScriptQuill(0, c.plate);
        ASSERT_EQ(ImportLive(), 1) << m_doc.ui.messages.join(QLatin1Char('\n')).toStdString();

        const CModelData& model = *m_data->GetModelData();
        const double youngs = c.plate.youngs.toDouble();
        // A loss factor that is not positive counts as not given, and 0.01 takes its place in the
        // solid and in the scaling.
        const double eta = c.plate.loss.toDouble() > 0.0 ? c.plate.loss.toDouble() : 0.01;
        // The shell is a uniform plate of the post-processor's material and thickness.
        const auto* section = dynamic_cast<const CModelUniformPlateXSection*>(model.GetXSection(model.GetShell(m_shell)->GetXSection()));
        ASSERT_TRUE(section);
        EXPECT_EQ(section->GetMaterial(), material);
        EXPECT_DOUBLE_EQ(section->GetThickness(), 0.0015);
        const auto* solid = dynamic_cast<const CModelIsotropicSolid*>(model.GetMaterial(material));
        ASSERT_TRUE(solid);
        EXPECT_DOUBLE_EQ(solid->GetYoungsModulus(), youngs);
        // G = E / (2 (1 + nu)) with nu = 0.3: for 2.1e11 this is about 8.08e10.
        EXPECT_DOUBLE_EQ(solid->GetShearModulus(), youngs * 0.5 / 1.3);
        EXPECT_DOUBLE_EQ(solid->GetLossFactor(), eta);
        // The set's plate names the post-processor's part and material.
        const CZoTrimMapSet* imported = m_data->GetTrimDatabase()->GetTrimSet(m_shell);
        // The plate is the last of the base layers. Its name has six lines, the database first and
        // the material's key third, the same two parts that make up the material name in
        // `material`.
        EXPECT_EQ(imported->GetBaseLayer(imported->GetBaseLayerCount() - 1)->GetName(),
                  QStringLiteral("PDB\nDash\nM7\nSteel\nDC04\ncold rolled"));

        // "Ep of": the material's rows at their bands, or the set's function scaled by E / E0.
        const auto* ep = dynamic_cast<const CModelSpectrum*>(model.GetFunction(QStringLiteral("Ep of ") + material));
        const auto* etaSpectrum = dynamic_cast<const CModelSpectrum*>(model.GetFunction(QStringLiteral("Eta of ") + material));
        ASSERT_TRUE(ep && etaSpectrum);
        ASSERT_EQ(ep->GetCount(), nb);
        ASSERT_EQ(etaSpectrum->GetCount(), nb);
        EXPECT_EQ(ep->GetKind(), 9);
        for (int b = 0; b < nb; ++b) {
            // With rows, only band 3 has one, 2.2e11, and bands without a row hold 0; the solid's
            // single modulus is not filled in. Without rows, band 3 becomes 7.21e10 * 2 =
            // 1.442e11.
            const double expected = c.plate.youngsRows ? (b == 3 ? 2.2e11 : 0.0) : modulus.DataValue(b) * 2.0;
            EXPECT_NEAR(ep->GetValue(b), expected, 1e-3) << "band " << b;
            // The loss factor has no rows: the set's function times the new over the old.
            EXPECT_NEAR(etaSpectrum->GetValue(b), loss.DataValue(b) * eta / 0.004, 1e-12) << "band " << b;
        }
    }
}

// Uses the call log to place the document's question in time, then checks that a cancelled choice
// does not reach that question.
TEST_F(QuillImportTest, LiveImportNotesAPendingRemergeOnceTheWorksheetsAreChosen)
{
    // The document is asked after the worksheets were chosen and before the first scan.
    ScriptQuill();
    // Returns the calls logged so far, so the stored text is a snapshot from the moment the
    // document was asked.
    m_doc.onRemergeCheck = [&] { return m_fakes.Calls(CQuillWrapper::kClassName).join(QLatin1Char(' ')); };
    ASSERT_EQ(ImportLive(), 1);
    ASSERT_EQ(m_doc.remergeChecks.size(), 1);
    EXPECT_FALSE(m_doc.remergeChecks[0].contains(QStringLiteral("DoScanSubsystem")));
    // Shows that the scan did come later. Otherwise its absence from the snapshot could simply
    // mean that this import scans nothing.
    EXPECT_TRUE(m_fakes.Calls(CQuillWrapper::kClassName).join(QLatin1Char(' ')).contains(QStringLiteral("DoScanSubsystem")));

    // A cancelled worksheet choice imports nothing and leaves the document's flag alone.
    m_doc.remergeChecks.clear();
    ScriptQuill();
    CQuill2Importer importer;
    // Returning false cancels. SetAllWorksheets is left out here, so that the chooser is the one
    // to decide.
    importer.SetWorksheetChooser([](CQuillWrapper&, CZoSubsystemTable*, std::vector<int>&) { return false; });
    EXPECT_EQ(importer.ImportFromFile(QStringLiteral("/data/car.qpj"), m_data, true, false), 0);
    EXPECT_TRUE(m_doc.remergeChecks.isEmpty());
    EXPECT_TRUE(NoQuillRunning());
}

// Runs the same script under four combinations of limit and mirror choice, and compares the
// scanned shell and its partner with their state before the import.
TEST_F(QuillImportTest, LiveImportKeepsToTheSubsystemLimitAndTheMirrorChoice)
{
    // A shell between two cavities with a symmetric partner that the post-processor does not name.
    QString partner;
    // Replaces the shell chosen in SetUp, which has no partner by design. It must run before
    // ScriptQuill, which builds the script from m_shell and m_cavity.
    const auto findShell = [&] {
        CZoTrimDatabase* db = m_data->GetTrimDatabase();
        m_shell.clear();
        for (int i = 0; i < db->GetTrimSetCount() && m_shell.isEmpty(); ++i) {
            const CZoTrimMapSet* set = db->GetTrimSet(i);
            // The call below turns this copy into the partner's name. A shell that is its own
            // partner, or whose partner has no trim set, does not qualify.
            QString p = set->GetName();
            if (!set->GetCavity(0).isEmpty() && !set->GetCavity(1).isEmpty() && CGfxUtil::GetSymmetricSubsystem(p)
                && p != set->GetName() && db->GetTrimSet(p)) {
                m_shell = set->GetName();
                m_cavity = set->GetCavity(0);
                partner = p;
            }
        }
    };
    findShell();
    ASSERT_FALSE(m_shell.isEmpty());
    const std::unique_ptr<CZoSubsystemTable> faces = m_data->GetCavityFaceTable(m_data->GetModelData(), m_cavity);
    ASSERT_TRUE(faces);
    // The third case rests on these two facts: the cavity's table includes the shell but not its
    // partner, so that limit lets the shell in and keeps the mirror copy out.
    ASSERT_GE(faces->GetIndex(m_shell), 0);
    ASSERT_LT(faces->GetIndex(partner), 0);
    CZoSubsystemTable partnerOnly;
    partnerOnly.Add(partner);

    // The last two columns are the expected outcome. In the fourth case the limit shuts out the
    // shell, the only one the script names, so there is nothing to copy to the partner either,
    // although the limit allows it.
    struct Case {
        const char* what;
        bool mirror;
        const CZoSubsystemTable* limit;
        bool shellImported;
        bool partnerCopied;
    } cases[] = {{"as the post-processor names it", true, nullptr, true, true},
                 {"without the mirror copies", false, nullptr, true, false},
                 {"limited to the cavity's faces", true, faces.get(), true, false},
                 {"limited to the partner alone", true, &partnerOnly, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replacing the project destroys the old model, so m_data is set anew at once. `faces`
        // stays usable because the test owns that table.
        m_doc.projects[0] = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_data = m_doc.projects[0]->ImportASEAData(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf"), nullptr, false, 1, 0, 1);
        ASSERT_TRUE(m_data);
        CZoTrimDatabase before;
        // A separate copy, so the two references into it below keep the old state while the import
        // changes the database.
        before = *m_data->GetTrimDatabase();
        const CZoTrimMapSet& shellBefore = *before.GetTrimSet(m_shell);
        const CZoTrimMapSet& partnerBefore = *before.GetTrimSet(partner);
        // Read again after the import, so the import has to update this object and not put another
        // in its place.
        const CModelData& model = *m_data->GetModelData();
        const QString partnerSection = model.GetShell(partner)->GetXSection();

        ScriptQuill();
        CQuill2Importer importer;
        importer.SetOverRangeAnswer(UI::kIdNo);
        importer.SetAllWorksheets(true);
        importer.SetMirror(c.mirror);
        if (c.limit)
            importer.SetSubsystemTable(*c.limit);
        // The fourth case also returns 1: a limit that leaves nothing to import is not a failure.
        ASSERT_EQ(importer.ImportFromFile(QStringLiteral("/data/car.qpj"), m_data, true, false), 1)
            << m_doc.ui.messages.join(QLatin1Char('\n')).toStdString();

        const CZoTrimMapSet* shell = m_data->GetTrimDatabase()->GetTrimSet(m_shell);
        const CZoTrimMapSet* mirror = m_data->GetTrimDatabase()->GetTrimSet(partner);
        EXPECT_EQ(!(*shell == shellBefore), c.shellImported);
        EXPECT_EQ(shell->GetLeak(QStringLiteral("L1")) != nullptr, c.shellImported);
        // An imported shell uses a section named after itself. The name is compared first because
        // the cast's result is dereferenced, and && skips that when the name differs.
        EXPECT_EQ(model.GetShell(m_shell)->GetXSection() == m_shell
                      && dynamic_cast<const CModelUniformPlateXSection*>(model.GetXSection(m_shell))->GetMaterial()
                             == QStringLiteral("Quill[PDB:M7]"),
                  c.shellImported);
        EXPECT_EQ(!(*mirror == partnerBefore), c.partnerCopied);
        EXPECT_EQ(mirror->GetLeak(QStringLiteral("L1")) != nullptr, c.partnerCopied);
        EXPECT_EQ(model.GetShell(partner)->GetXSection() != partnerSection, c.partnerCopied);
        EXPECT_TRUE(NoQuillRunning());
    }
}

// Breaks each call of the import in turn and compares the model with one of two snapshots, the
// untouched one or the complete one, depending on the result.
TEST_F(QuillImportTest, LiveImportFailingAtAnyCallChangesNothingAndLeavesNoServer)
{
    // Count the calls of a whole import first, and keep what it made.
    ScriptQuill();
    ASSERT_EQ(ImportLive(), 1);
    const ModelState complete(*m_data);
    // This count is the range of the loop below, so it has to come from a run in which no call
    // fails.
    const int calls = int(m_fakes.Calls(CQuillWrapper::kClassName).size());
    // Guards the sweep: with a script that ended early, the loop would cover only a few calls and
    // still pass.
    ASSERT_GT(calls, 40);

    // Each run starts from the model as it was before any import (made anew after a success).
    std::unique_ptr<ModelState> fresh;
    for (int k = 1; k <= calls; ++k) {
        // After a failed import the model has just been compared with `fresh`, so it serves for
        // the next run without loading the sample car again.
        if (!fresh) {
            m_doc.projects[0] = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
            m_data = m_doc.projects[0]->ImportASEAData(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf"), nullptr, false, 1, 0, 1);
            ASSERT_TRUE(m_data);
            fresh = std::make_unique<ModelState>(*m_data);
        }
        // The log must hold this run's calls only, or entry k - 1 below would name a call from an
        // earlier run.
        m_fakes.ClearLog(CQuillWrapper::kClassName);
        ScriptQuill(k);
        const int result = ImportLive();
        // value() gives an empty string if fewer than k calls were logged, where at() would not
        // allow such an index.
        const QString failed = m_fakes.Calls(CQuillWrapper::kClassName).value(k - 1);
        // Either nothing changed, or a call whose failure does not matter (one the client repeats,
        // the request to close) failed and the import is complete.
        (result == 0 ? *fresh : complete).ExpectSame(*m_data, "failing call " + std::to_string(k) + ": " + failed.toStdString());
        // The model now holds an import, so the next round has to load a new one.
        if (result != 0)
            fresh.reset();
        ASSERT_TRUE(NoQuillRunning()) << "call " << k;
    }
}

// Edits the script so that its only area has number 1. Area numbers start at 0, so with one area 0
// is the only valid number.
TEST_F(QuillImportTest, LiveImportRefusesAreaNumbersOutsideTheAreas)
{
    ScriptQuill();
    // The server numbers its only area 1: there is no trim 1 to write.
    QFile f(m_fakes.Dir() + QStringLiteral("/Quill2.Application.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray json = f.readAll();
    f.close();
    // A plain text replacement, which depends on the exact spacing in the JSON. If it matched
    // nothing, the import would succeed and the check for 0 below would fail.
    json.replace("\"AreaNo\": 0", "\"AreaNo\": 1");
    m_fakes.Script(CQuillWrapper::kClassName, json);
    const ModelState before(*m_data);
    EXPECT_EQ(ImportLive(), 0);
    before.ExpectSame(*m_data, "area number 1 of 1");
    EXPECT_TRUE(NoQuillRunning());
}

// Empties the access code that SetUp stored, and collects the messages shown to check that they
// name the setting.
TEST_F(QuillImportTest, ScanWithoutAccessCodeSettingFailsWithAMessage)
{
    ScriptQuill();
    CSettingsStore(CQuillWrapper::kSettingsKey).WriteString(CQuillWrapper::kScanAccessCodeValue, QString());
    QStringList shown;
    // The handler writes to the local `shown`, so the previous one must be put back before this
    // test returns. Only an EXPECT stands between, which does not leave the function early.
    const CZoMessageSink::Handler previous = CZoMessageSink::SetHandler([&](const QString& text) { shown << text; });
    const ModelState before(*m_data);
    EXPECT_EQ(ImportLive(), 0);
    CZoMessageSink::SetHandler(previous);
    before.ExpectSame(*m_data, "no access code");
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(CQuillWrapper::kScanAccessCodeValue));
    EXPECT_TRUE(NoQuillRunning());
}

// Checks the scan records and the build number on their own, with no document and no
// post-processor.
TEST(QuillScanRecords, ConversionsAndDataKinds)
{
    // A leak's data kind from which texts its rows have.
    struct Case {
        // A transmission loss text decides for kind 1 even with both insertion loss texts present.
        // Without it, both of those give 2, one alone gives -1, and no text at all gives 0.
        const char* tl;
        const char* il1;
        const char* il2;
        int kind;
    } cases[] = {{"30", "", "", 1}, {"30", "5", "6", 1}, {"", "", "", 0}, {"", "5", "6", 2}, {"", "5", "", -1}};
    for (const Case& c : cases) {
        CQuillLeak leak;
        leak.rows.push_back({QStringLiteral("100"), QString::fromLatin1(c.tl), QString::fromLatin1(c.il1),
                             QString::fromLatin1(c.il2), QString()});
        EXPECT_EQ(leak.GetDataKind(), c.kind) << c.tl << "/" << c.il1 << "/" << c.il2;
        // The leak has one row, so -1 and 1 lie just outside on either side; both give an empty
        // text.
        EXPECT_TRUE(leak.GetTL(-1).isEmpty());
        EXPECT_TRUE(leak.GetTL(1).isEmpty());
    }

    CQuillScanDataList list;
    CQuillScanData a;
    a.shell = QStringLiteral("P1");
    a.cavity = QStringLiteral("first");
    // Records are keyed by shell: the second one has the same shell with another cavity and takes
    // the place of the first.
    list.AddOrReplace(a);
    a.cavity = QStringLiteral("second");
    list.AddOrReplace(a);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0).cavity, QStringLiteral("second"));
    // Indices outside the list are ignored, on both sides of the single entry.
    list.RemoveAt(-1);
    list.RemoveAt(1);
    EXPECT_EQ(list.GetCount(), 1);
    // The search is case-sensitive: the stored name is P1.
    EXPECT_EQ(list.FindShell(QStringLiteral("p1")), -1);

    EXPECT_EQ(CQuill2Importer::BuildNumber(QStringLiteral("4.2.0 build(4419)")), 4419);
    // A version text without a build part gives 0.
    EXPECT_EQ(CQuill2Importer::BuildNumber(QStringLiteral("4.2.0")), 0);
}

TEST(QuillImportBase, LayerDefaultsAskOncePerRun)
{
    // Not passed to the importer, yet its questions arrive in doc.ui, so the document must exist
    // before the first check.
    TestDocument doc;
    CImportQuillDatabase::SetAirGapAnswer(-1);
    CImportQuillDatabase::SetSeptumAnswer(-1);
    CImportQuillDatabase importer;
    // A gap within one percent of air is left alone; one that is not asks once, No keeps it.
    CZoTrimLayer air(CZoTrimLayer::gap);
    air.m_dDensity = 1.2;
    importer.CheckLayerDefaults(QStringLiteral("GapDB"), air);
    EXPECT_TRUE(doc.ui.messages.isEmpty());
    doc.ui.answer = UI::kIdNo;
    // Both densities are too far from 1.2, by about 4 and 8 percent. The first raises the question
    // and the second takes the remembered No, hence one message after both.
    for (double density : {1.25, 1.3}) {
        CZoTrimLayer gap(CZoTrimLayer::gap);
        gap.m_dDensity = density;
        importer.CheckLayerDefaults(QStringLiteral("GapDB"), gap);
        EXPECT_DOUBLE_EQ(gap.m_dDensity, density);
    }
    EXPECT_EQ(doc.ui.messages.size(), 1);

    // A septum layer with loss factor 0.02: Yes gives the defaults, G from Poisson's ratio.
    doc.ui.answer = UI::kIdYes;
    CZoTrimLayer septum(CZoTrimLayer::plate);
    septum.m_dE = 2e6;
    septum.m_dEta = 0.02;
    septum.m_dPoisson = 0.25;
    importer.CheckLayerDefaults(QStringLiteral("Septum_X"), septum);
    EXPECT_DOUBLE_EQ(septum.m_dE, 1e6);
    EXPECT_DOUBLE_EQ(septum.m_dEta, 0.01);
    // Computed from the new modulus, not the old 2e6: 1e6 / (2 * (1 + 0.25)) = 400000.
    EXPECT_DOUBLE_EQ(septum.m_dG, 400000.0);
    EXPECT_EQ(doc.ui.messages.size(), 2);

    // A zero reference is a case of its own, since no relative difference can be formed: only zero
    // matches it.
    EXPECT_TRUE(CImportQuillDatabase::IsWithinOnePercent(0.0, 0.0));
    EXPECT_FALSE(CImportQuillDatabase::IsWithinOnePercent(1.0, 0.0));
    // The limit itself counts as outside. In doubles, 1.01 - 1.0 also comes out slightly above
    // 0.01.
    EXPECT_FALSE(CImportQuillDatabase::IsWithinOnePercent(1.01, 1.0));
}

// --- the output workbook --------------------------------------------------------------------------

namespace {

using Rows = std::vector<std::vector<QString>>;

// Writes `rows` from column 1 on, with `row` as the first sheet row. Empty texts leave their cell
// untouched, so they serve to indent: in a row that starts with seven of them, the next text lands
// in column 8.
void Fill(CWorksheet& sheet, int row, const Rows& rows)
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                sheet.SetText(row + int(r), int(c) + 1, rows[r][c]);
}

} // namespace

// Adds a generated output workbook to the fixture, so the file import is checked against the same
// shell, cavity and frequency as the live one.
class QuillWorkbookImportTest : public QuillImportTest {
protected:
    /// One shell block (m_shell, one foam trim of 40 percent, a spectra trim on the other side),
    /// and `extra` rows before "#END"; a leak sheet with one slit leak.
    QString Workbook(const Rows& extra = {})
    {
        const QString f = QString::number(m_freq);
        auto book = CWorkbook::CreateNew();
        // Sheets count from 1. The configuration takes the first, and each InsertSheet below names
        // the sheet it goes behind, so the output becomes sheet 2 and the leaks sheet 3.
        book->RenameSheet(1, CQuillOutputWorkbook::kConfigSheet);
        Fill(*book->GetSheet(1), 1, {{"SCAN_GRID_SIZE", "20"}, {"LDB_DEFAULT_FOAM", "FoamDB"}});
        book->InsertSheet(QStringLiteral("Output"), 1);
        // The reader goes through these rows in order, so a row added or dropped shifts the
        // meaning of those after it. The first cell's text after "#@" ends up in the model's keyed
        // data.
        Rows rows = {{"#@Car"},
                     {"SHELL", m_shell, "1", "2", "100, 2"},
                     {"", m_cavity},
                     {"", "1"},
                     {"AREA#", "1"},
                     {"", "40"},
                     {"", "0"},
                     {"", "1"},
                     {"head"},
                     {"", "FoamDB", "25", "30", "2e5", "1e5", "20000", "0.95", "1.2", "0.1", "", "1", "", "601"},
                     {"", "0"},
                     {"", "-1"},
                     {"head"},
                     {"", "2.5"},
                     {"", f},
                     {"ABSORPTION", "1.2"},
                     {"INSERTION LOSS", "3"}};
        // Follows the complete first block, so a faulty block passed in here is reached after a
        // good one has been read.
        rows.insert(rows.end(), extra.begin(), extra.end());
        rows.push_back({"#END"});
        Fill(*book->GetSheet(2), 1, rows);
        book->InsertSheet(QStringLiteral("Leak"), 2);
        // Starts at sheet row 4: the frequency stands in column 8 and the leak's 28 right below
        // it, which ties the value to that band.
        Fill(*book->GetSheet(3), 4, {{"", "", "", "", "", "", "", f}, {"W1", m_shell, "0.01", "0.004", "0.05", "0", "0", "28"}});
        const QString path = m_dir.filePath(QStringLiteral("quill.xlsx"));
        book->Save(path);
        return path;
    }
    // Removed with the fixture. The import summary is written here as well, next to the workbook.
    QTemporaryDir m_dir;
};

// Imports the generated workbook, checks the records in the model, then reads back the summary
// file.
TEST_F(QuillWorkbookImportTest, AppliesTheRecordsThroughTheWorkingCopy)
{
    // Kept beyond the import, because WriteImportSummary reports on what this object imported.
    CImportQuillDatabase importer;
    importer.SetOverRangeAnswer(UI::kIdNo);
    ASSERT_EQ(importer.ImportFromFile(Workbook(), m_data, true, false), 1) << m_doc.ui.messages.join(QLatin1Char('\n')).toStdString();
    const CZoTrimMapSet* set = m_data->GetTrimDatabase()->GetTrimSet(m_shell);
    // A set has faces 0 and 1, so 1 - face is the side away from m_cavity, where the spectra trim
    // belongs.
    const int face = set->GetFace(m_cavity);
    const CZoTrim* layered = set->GetTrimMap(face)->GetTrim(0);
    const CZoTrim* spectra = set->GetTrimMap(1 - face)->GetTrim(0);
    // The workbook gives percent and the trim keeps a fraction: 40 becomes 0.4.
    EXPECT_NEAR(layered->GetAppliedArea(), 0.4, 1e-9);
    ASSERT_EQ(layered->GetLayerCount(), 1);
    EXPECT_EQ(spectra->GetKind(), 0);
    // The preset answer keeps an absorption above 1.
    EXPECT_DOUBLE_EQ(spectra->GetAbsorption()->DataValue(3), 1.2);
    EXPECT_EQ(set->GetGrid().GetCount(), 2);
    ASSERT_TRUE(set->GetLeak(QStringLiteral("W1")));
    EXPECT_DOUBLE_EQ(set->GetLeak(QStringLiteral("W1"))->GetTL()->DataValue(3), 28.0);
    EXPECT_EQ(m_data->GetZoStdDataList().GetString(39), QStringLiteral("Car"));

    // The summary marks both faces (40 percent each) as not fully trimmed.
    ASSERT_TRUE(importer.WriteImportSummary());
    // The name comes from the workbook's: quill.xlsx gives quill_result.txt in the same directory.
    QFile summary(m_dir.filePath(QStringLiteral("quill_result.txt")));
    // Opened without the text flag, so the \r\n line ends stay visible to the comparisons.
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QByteArray text = summary.readAll();
    EXPECT_TRUE(text.startsWith("\t#Imported trim area.\r\n\t#Shell\tCavity\tTrim area (%)\tPlate area(%)\r\n"));
    // The last column is the bare remainder: 100 - 40.0 = 60.0.
    EXPECT_TRUE(text.contains(QStringLiteral("\t*\t%1\t%2\t40.0\t60.0\r\n").arg(m_shell, m_cavity).toUtf8()));
}

TEST_F(QuillWorkbookImportTest, AFailingBlockAfterAGoodOneChangesNothing)
{
    // A second block names a shell the model does not have: the first block was already read.
    const QString path = Workbook({{"SHELL", "NoSuchShell", "1", "2"}, {"", m_cavity}, {"", "0"}});
    // Taken after the workbook is written and just before the import, so any difference comes from
    // the import alone.
    const ModelState before(*m_data);
    CImportQuillDatabase importer;
    importer.SetOverRangeAnswer(UI::kIdNo);
    EXPECT_EQ(importer.ImportFromFile(path, m_data, true, false), 0);
    before.ExpectSame(*m_data, "unknown shell");
    // The message has to name the shell, so that the user can find the faulty block.
    EXPECT_TRUE(m_doc.ui.messages.join(QLatin1Char('\n')).contains(QStringLiteral("NoSuchShell")));
}
