// The shell base-plate dialog's rules without windows, on the sample car: the shell rows, the
// plate typed and applied to the copy (and the symmetric shell), values refused with the field's
// name, locks, spectra changed in their tables, and OK that writes back only the shells that
// changed, with their plates in the geometry model's cross-sections and materials.
#include "ModifyTestSupport.h"

#include "modify/CDlgModifyShell.h"
#include "modify/RevoModifyStringIds.h"

#include "element/CZoFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace modify_test;

namespace {

// Drives the dialog object on the second of two sample projects and compares the model's trim
// database with a copy taken in SetUp. Selecting a row fills the text fields, Apply puts the typed
// values into the session's working database, and OnOK carries them to the model's trim database
// and geometry. Spectra take another path: a test edits the function that GetSpectrum returns, and
// NoteSpectrumEdits picks the change up. The document records which projects were reported as
// modified or offered for a new merge, so tests can also prove that nothing was reported.
const QString kShellFloor = QStringLiteral("Floor front-L");
const QString kShellPartner = QStringLiteral("Floor front-R");
const QString kHood = QStringLiteral("Hood");

class ShellCommitDocument : public TestDocument {
public:
    void SetModelModified(int index, bool recalc) override
    {
        modified.push_back(index);
        // Forwards after recording, so the base class still does its own handling.
        TestDocument::SetModelModified(index, recalc);
    }
    int OfferRemerge(int index) override
    {
        // Records the offer and answers at once, so no question holds up OnOK.
        remerges.push_back(index);
        return 0;
    }
    std::vector<int> modified;
    std::vector<int> remerges;
};

class ShellDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This project takes index 0, so the one under test gets index 1, the index that Open
        // passes and the commit test expects in the notifications.
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
        ASSERT_NE(m_doc.AddSampleModel(QStringLiteral("Modified 1")), nullptr);
        m_db = m_doc.projects[1]->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(m_db, nullptr);
        // ModelUnchanged compares against this copy. A test that prepares m_db itself, with locks
        // or spectra, must take the copy again before it opens the dialog, or its own preparation
        // would count as a change.
        m_before = std::make_unique<CZoTrimDatabase>();
        *m_before = *m_db;
    }
    std::unique_ptr<CDlgModifyShell> Open(bool symmetric = false)
    {
        // Set before the dialog is constructed, so the choice is in place whenever the dialog
        // reads it.
        m_doc.options.m_symmetricCopy = symmetric ? 1 : 0;
        return std::make_unique<CDlgModifyShell>(1);
    }
    // Gives the first row with this name, or -1 when the shell is not listed.
    static int RowOf(const CDlgModifyShell& dlg, const QString& shell)
    {
        const auto rows = dlg.GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == shell)
                return int(i);
        return -1;
    }
    CModelData* Geometry() const { return m_doc.projects[1]->GetASEAData()->GetModelData(); }
    // Looked up afresh on each call, so a check after OnOK does not rely on a pointer fetched
    // before it. The result is null when the material is missing or is not an isotropic solid.
    CModelIsotropicSolid* Steel() const
    {
        return dynamic_cast<CModelIsotropicSolid*>(Geometry()->GetMaterial(QStringLiteral("Steel"), 0));
    }
    bool ModelUnchanged() const { return *m_db == *m_before; }

    ShellCommitDocument m_doc;
    CZoTrimDatabase* m_db = nullptr;
    std::unique_ptr<CZoTrimDatabase> m_before;
};

TEST_F(ShellDialogTest, RowsShowEveryShellAndApplyGivesThePlateItsShearModulus)
{
    auto dlg = Open(true);
    ASSERT_TRUE(dlg->IsValid());
    EXPECT_EQ(int(dlg->GetRows().size()), m_db->GetTrimSetCount());
    const int row = RowOf(*dlg, kShellFloor);
    ASSERT_GE(row, 0);
    const auto floor = dlg->GetRow(row);
    EXPECT_EQ(floor.thickness, QStringLiteral("0.80")); // the steel of the damped floor
    EXPECT_EQ(floor.area, QStringLiteral("0.320")); // square metres in fixed notation
    EXPECT_EQ(floor.perimeter, QStringLiteral("2.30"));
    EXPECT_GT(floor.totalMass.toDouble(), floor.plateMass.toDouble()); // the carpet

    ASSERT_TRUE(dlg->SelectRow(row));
    EXPECT_EQ(dlg->m_text[CDlgModifyShell::kThickness], QStringLiteral("0.80"));
    // kg/m^3 of steel: whole numbers read at a glance, Young's modulus needs its power of ten.
    EXPECT_FALSE(dlg->m_text[CDlgModifyShell::kDensity].contains(QLatin1Char('e')))
        << dlg->m_text[CDlgModifyShell::kDensity].toStdString();
    // Matches exponents from e+10 to e+19, which covers steel's 2.1e11 without fixing the number
    // of digits.
    EXPECT_TRUE(dlg->m_text[CDlgModifyShell::kYoung].contains(QStringLiteral("e+1")))
        << dlg->m_text[CDlgModifyShell::kYoung].toStdString();
    EXPECT_FALSE(dlg->IsOkEnabled());
    // The field takes millimetres and the layer stores metres: 1.2 is shown as 1.20 in the row and
    // kept as 0.0012.
    dlg->m_text[CDlgModifyShell::kThickness] = QStringLiteral("1.2");
    dlg->m_text[CDlgModifyShell::kYoung] = QStringLiteral("2.1e11");
    dlg->m_text[CDlgModifyShell::kPoisson] = QStringLiteral("0.3");
    ASSERT_TRUE(dlg->Apply());
    EXPECT_TRUE(dlg->IsOkEnabled());
    EXPECT_EQ(dlg->GetRow(row).thickness, QStringLiteral("1.20"));
    for (const QString& shell : {kShellFloor, kShellPartner}) {
        const CZoTrimLayer* plate = dlg->Session().GetWorkingDatabase()->GetTrimSet(shell)->GetBaseLayer(0);
        EXPECT_DOUBLE_EQ(plate->m_dThickness, 0.0012) << qPrintable(shell);
        // The shear modulus is not typed but follows from E / (2 (1 + Poisson's ratio)): 2.1e11 *
        // 0.5 / 1.3 is about 8.08e10.
        EXPECT_DOUBLE_EQ(plate->m_dG, 2.1e11 * 0.5 / 1.3) << qPrintable(shell);
    }
    EXPECT_TRUE(ModelUnchanged()); // all of it in the copy

    ASSERT_TRUE(dlg->OnOK());
    // One entry each, although two shells changed: the project is reported once per commit, not
    // once per shell.
    EXPECT_EQ(m_doc.modified, std::vector<int>{1});
    EXPECT_EQ(m_doc.remerges, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(m_db->GetTrimSet(kShellFloor)->GetBaseLayer(0)->m_dThickness, 0.0012);
    EXPECT_DOUBLE_EQ(m_db->GetTrimSet(kShellPartner)->GetBaseLayer(0)->m_dThickness, 0.0012);
    // The geometry model: the composite's first layer and its material.
    const auto* shell = dynamic_cast<const CModelShell*>(Geometry()->GetSubsystem(kShellFloor, 1, 0));
    // The shell holds only a reference to its cross-section, which the geometry model resolves.
    // The cast gives null unless the section is a composite plate.
    auto* composite = dynamic_cast<CModelCompositPlateXSection*>(Geometry()->GetXSection(shell->GetXSection(), 0));
    ASSERT_NE(composite, nullptr);
    EXPECT_DOUBLE_EQ(composite->GetLayer(0)->GetThickness(), 0.0012);
    ASSERT_NE(Steel(), nullptr);
    EXPECT_DOUBLE_EQ(Steel()->GetShearModulus(), 2.1e11 * 0.5 / 1.3);
    // A shell left alone is not written back.
    EXPECT_TRUE(*m_db->GetTrimSet(kHood) == *m_before->GetTrimSet(kHood));
    EXPECT_EQ(m_db->GetTrimSet(kHood)->IsModified(0), m_before->GetTrimSet(kHood)->IsModified(0));
}

TEST_F(ShellDialogTest, TypedValuesAreRefusedWithTheFieldsName)
{
    using D = CDlgModifyShell;
    // Each entry breaks one rule: not a number, zero thickness, negative density, empty text,
    // negative loss factor, or a value beyond the range of a double (1e999). Poisson's ratio must
    // lie strictly between -1 and 0.5; at -1 the shear modulus formula would divide by zero.
    const struct {
        int field;
        const char* text;
    } cases[] = {
        {D::kThickness, "abc"}, {D::kThickness, "0"},     {D::kDensity, "-7850"}, {D::kYoung, ""},
        {D::kPoisson, "0.5"},   {D::kPoisson, "-1"},      {D::kLossFactor, "-0.01"}, {D::kLossFactorMass, "1e999"},
    };
    auto dlg = Open();
    const int row = RowOf(*dlg, kShellFloor);
    for (const auto& c : cases) {
        // Selecting the row again refills the fields, so a bad value from the previous case cannot
        // be reported in place of this one.
        ASSERT_TRUE(dlg->SelectRow(row));
        dlg->m_text[c.field] = QString::fromLatin1(c.text);
        m_doc.ui.messages.clear();
        EXPECT_FALSE(dlg->Apply()) << c.field << " " << c.text;
        ASSERT_EQ(m_doc.ui.messages.size(), 1);
        EXPECT_TRUE(m_doc.ui.messages[0].startsWith(D::FieldName(c.field))) << qPrintable(m_doc.ui.messages[0]);
    }
    EXPECT_FALSE(dlg->IsOkEnabled());
    // With nothing applied, OnOK returns false and the document hears of no change.
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_TRUE(ModelUnchanged());
    EXPECT_TRUE(m_doc.modified.empty());
}

TEST_F(ShellDialogTest, LockedShellsAreNeitherShownNorChanged)
{
    // The two locks cover both roles: Floor front-L is the selected shell itself, Floor rear-R is
    // only the symmetric partner of the shell being changed.
    m_db->GetTrimSet(kShellFloor)->SetLockNum(1);
    m_db->GetTrimSet(QStringLiteral("Floor rear-R"))->SetLockNum(1);
    *m_before = *m_db;
    auto dlg = Open(true);
    const int row = RowOf(*dlg, kShellFloor);
    const auto locked = dlg->GetRow(row);
    EXPECT_TRUE(locked.locked);
    EXPECT_TRUE(locked.thickness.isEmpty() && locked.plateMass.isEmpty());
    ASSERT_TRUE(dlg->SelectRow(row));
    EXPECT_TRUE(dlg->m_text[CDlgModifyShell::kDensity].isEmpty()); // not read out
    // A thickness of 1 is valid in itself, so the refusal comes from the lock.
    dlg->m_text[CDlgModifyShell::kThickness] = QStringLiteral("1");
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(dlg->GetSpectrum(false), nullptr);
    const QString lock = RevoModifyText(RevoModifyStr::MsgPanelLocked, {kShellFloor});
    // Exactly two messages, matching the two refused calls; opening the dialog and selecting the
    // locked row add none.
    EXPECT_EQ(m_doc.ui.messages, (QStringList{lock, lock}));

    // The left rear floor changes, its locked partner does not.
    ASSERT_TRUE(dlg->SelectRow(RowOf(*dlg, QStringLiteral("Floor rear-L"))));
    dlg->m_text[CDlgModifyShell::kThickness] = QStringLiteral("1.5");
    // Apply still succeeds when the partner is locked; the partner is passed over without failing
    // the whole change.
    ASSERT_TRUE(dlg->Apply());
    EXPECT_TRUE(*dlg->Session().GetWorkingDatabase()->GetTrimSet(QStringLiteral("Floor rear-R"))
                == *m_before->GetTrimSet(QStringLiteral("Floor rear-R")));
}

TEST_F(ShellDialogTest, ASpectrumChangedInItsTableGoesBackWithItsShell)
{
    // The floor's measured modulus, as an importer gives it.
    CZoFunc measured(QStringLiteral("Plate Tensile Modulus"), 3);
    for (int i = 0; i < 3; ++i) {
        measured.DataIndex(i) = 1000.0 * (i + 1);
        measured.DataValue(i) = 2.1e11;
    }
    m_db->GetTrimSet(kShellFloor)->CopyEFunc(&measured);
    // Both sides start from the same curve, so a later difference or match comes from the edit
    // alone.
    m_db->GetTrimSet(kShellPartner)->CopyEFunc(&measured);
    *m_before = *m_db;
    auto dlg = Open(true);
    ASSERT_TRUE(dlg->SelectRow(RowOf(*dlg, kShellFloor)));
    CZoFunc* modulus = dlg->GetSpectrum(false);
    ASSERT_NE(modulus, nullptr);
    // Without an edit the call must return false; otherwise merely opening a spectrum would count
    // as a change.
    EXPECT_FALSE(dlg->NoteSpectrumEdits());
    // Writes straight through the pointer into the dialog's data, which tells the dialog nothing.
    // NoteSpectrumEdits has to run afterwards to find the change and pass it to the partner.
    modulus->GetPointData(0)[0] *= 2.0; // as the table window would
    EXPECT_TRUE(dlg->NoteSpectrumEdits());
    CZoTrimMapSet* partner = dlg->Session().GetWorkingDatabase()->GetTrimSet(kShellPartner);
    ASSERT_NE(partner->GetEFunc(), nullptr);
    EXPECT_DOUBLE_EQ(partner->GetEFunc()->GetPointData(0)[0], modulus->GetPointData(0)[0]);
    EXPECT_TRUE(partner->IsModified(0) && partner->IsModified(1)); // the next solve sees them
    EXPECT_TRUE(dlg->IsOkEnabled());
    // Read before OnOK, so the checks below need no pointer into the dialog's copy once it has
    // been committed.
    const double value = modulus->GetPointData(0)[0];
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_DOUBLE_EQ(m_db->GetTrimSet(kShellFloor)->GetEFunc()->GetPointData(0)[0], value);
    EXPECT_DOUBLE_EQ(m_db->GetTrimSet(kShellPartner)->GetEFunc()->GetPointData(0)[0], value);
}

TEST_F(ShellDialogTest, ClosingWithoutOkLeavesTheModel)
{
    {
        auto dlg = Open(true);
        ASSERT_TRUE(dlg->SelectRow(RowOf(*dlg, kShellFloor)));
        dlg->m_text[CDlgModifyShell::kThickness] = QStringLiteral("2");
        // The change is accepted into the working copy here, then dropped when the dialog is
        // destroyed at the end of the block without OnOK.
        ASSERT_TRUE(dlg->Apply());
    }
    EXPECT_TRUE(ModelUnchanged());
    EXPECT_TRUE(m_doc.modified.empty());
    ASSERT_NE(Steel(), nullptr);
    // Checks the geometry model separately, since ModelUnchanged covers only the trim database.
    EXPECT_DOUBLE_EQ(Steel()->GetDensity(), 7850.0);
}

} // namespace
