// The enable and check rules of the model program's commands, as a table over document,
// selection, settings and busy states.
#include "RevoDocTestSupport.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CRevoCommandRules.h"
#include "shell/RevoAppStringIds.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEARegOptions.h"

#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using namespace revo_doc_test;

namespace {

using S = CRevoCommandState;

// Tests command availability as a pure function of a state value, then tests how that value is
// gathered from a live application. Small builders make the states: this one has only a main
// frame, the next adds a document with a selected model, and a modifier changes single fields. A
// parameterised test runs each table row through the rules, and a separate test covers check
// marks. The last test opens the sample document, writes settings and checks what the capture
// reads, so its order matters: the settings must be written before the capture that expects them.
S NoDocument()
{
    S s;
    s.mainFrame = true;
    return s;
}

/// A document whose base model (with analytical and hybrid data) has one copy.
S Selected(int index)
{
    // Index 0 means the base and 1 the copy. The other fields are the same for both, so a
    // different result between the two comes from the index alone.
    S s = NoDocument();
    s.documentOpen = true;
    s.selectedIndex = index;
    s.selectedModel = true;
    s.selectedHasAnalytical = true;
    s.selectedHasHybrid = true;
    s.baseModel = true;
    s.baseHasAnalytical = true;
    s.baseHasHybrid = true;
    return s;
}

// The state is taken by value, so the change is made to a private copy and the shared constants
// keep their values for the other rows.
S With(S s, const std::function<void(S&)>& change)
{
    change(s);
    return s;
}

// One row of the table: a command id, the state it is asked in and the expected answer. The name
// also becomes part of the test's name, so it must stay unique even after its punctuation and
// spaces are replaced.
struct RuleCase {
    const char* name;
    int id;
    S state;
    bool enabled;
};

// GoogleTest prints parameters through this operator; without it a failing row would be shown as
// raw bytes instead of its name.
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

class RevoCommandRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RevoCommandRulesTest, EnableRule)
{
    const RuleCase& c = GetParam();
    // The bare rule and the public query must both give the expected answer, so a row fails if
    // either one departs from it.
    EXPECT_EQ(CRevoCommandRules::IsAllowedByRule(c.id, c.state), c.enabled) << c.name << " id " << c.id;
    EXPECT_EQ(CRevoCommandRules::IsEnabled(c.id, c.state), c.enabled) << c.name << " id " << c.id;
}

using namespace RevoCmd;

// These constants are built from the functions above and from nothing in another source file, so
// they do not depend on the order in which files are initialised.
const S kBase = Selected(0);
const S kCopy = Selected(1);
// Differs from the copy state only in the busy flag. Solve is enabled for the copy and disabled
// here, so the flag alone accounts for the refusal.
const S kBusy = With(Selected(1), [](S& s) { s.busy = true; });
// The flag is set on the base model, index 0. The row that expects a refusal on a copy starts from
// this state and changes only the index to 1.
const S kTrimFlag = With(Selected(0), [](S& s) { s.flagTrimOptimisation = true; });

// Rows are best read in pairs that differ in one field, since a lone disabled row does not show
// which condition caused it. For example, command 2501 is enabled on the copy and disabled once
// selectedHasHybrid is cleared. When a rule changes, both sides of its pair should be kept. Plain
// numbers stand for commands that are addressed by their id in a range, such as 10100 and 10150 in
// the trim-optimisation block.
INSTANTIATE_TEST_SUITE_P(
    Table, RevoCommandRulesTest,
    ::testing::Values(
        // Without a document: file commands that need one are off, new and open are on.
        RuleCase{"save without document", FileSave, NoDocument(), false},
        RuleCase{"save as without document", FileSaveAs, NoDocument(), false},
        RuleCase{"close without document", FileClose, NoDocument(), false},
        RuleCase{"options without document", Options, NoDocument(), false},
        RuleCase{"new without document", FileNew, NoDocument(), true},
        RuleCase{"open without document", FileOpen, NoDocument(), true},
        RuleCase{"save with document", FileSave, kBase, true},
        // The base model cannot be removed, rebuilt, renamed or promoted; a copy can.
        RuleCase{"remove base", RemoveModel, kBase, false},
        RuleCase{"rebuild base", RebuildHybrid, kBase, false},
        RuleCase{"rename base", RenameModel, kBase, false},
        RuleCase{"make base of base", MakeBaseModel, kBase, false},
        RuleCase{"remove copy", RemoveModel, kCopy, true},
        RuleCase{"rebuild copy", RebuildHybrid, kCopy, true},
        RuleCase{"rename copy", RenameModel, kCopy, true},
        RuleCase{"make base of copy", MakeBaseModel, kCopy, true},
        // Hybrid import only on the base model with analytical data.
        RuleCase{"hybrid import on base", ImportHybridModel, kBase, true},
        RuleCase{"hybrid import on copy", ImportHybridModel, kCopy, false},
        RuleCase{"hybrid import without analytical", ImportHybridModel,
                 With(kBase, [](S& s) { s.baseHasAnalytical = s.selectedHasAnalytical = false; }), false},
        RuleCase{"solve without analytical", Solve, With(kCopy, [](S& s) { s.selectedHasAnalytical = false; }), false},
        RuleCase{"solve with analytical", Solve, kCopy, true},
        RuleCase{"input power data with selection", InputPowerData, kBase, true},
        RuleCase{"input power data without selection", InputPowerData, With(kBase, [](S& s) { s.selectedIndex = -1; }), false},
        RuleCase{"one-watt input without base", OneWattInputPower, NoDocument(), false},
        // Settings flags.
        RuleCase{"model database without flag", ImportModelDatabase, kBase, false},
        RuleCase{"model database with flag", ImportModelDatabase, With(kBase, [](S& s) { s.flagModelDatabase = true; }), true},
        RuleCase{"model database flag without document", ExportModelDatabase,
                 With(NoDocument(), [](S& s) { s.flagModelDatabase = true; }), false},
        RuleCase{"hybrid export with flag", ExportHSEAModel, With(kBase, [](S& s) { s.flagExportHybrid = true; }), true},
        RuleCase{"quill import without flag", ImportQuillData, kBase, false},
        // Project window selection.
        RuleCase{"user data view without user data", ShowUserData, kBase, false},
        RuleCase{"user data view on CLF data", ShowUserData,
                 With(kBase, [](S& s) { s.selectedUserDataType = ElementType::UserClfData; }), true},
        RuleCase{"user data export with selection", ExportUserData, With(kBase, [](S& s) { s.selectionHasUserData = true; }), true},
        RuleCase{"user data export without", ExportUserData, kBase, false},
        // Table windows open for selected elements that have one.
        RuleCase{"table windows without a table selected", OpenTableWindows, kBase, false},
        RuleCase{"table windows with a table selected", OpenTableWindows,
                 With(kBase, [](S& s) { s.selectionHasTable = true; }), true},
        // Model data views.
        RuleCase{"analytical CLF view without document", 2401, NoDocument(), false},
        RuleCase{"cavity TL view without document", 2410, NoDocument(), false},
        RuleCase{"cavity TL view with a selected model", 2410, kBase, true},
        RuleCase{"hybrid view with hybrid data", 2501, kCopy, true},
        RuleCase{"hybrid view without hybrid data", 2501, With(kCopy, [](S& s) { s.selectedHasHybrid = false; }), false},
        RuleCase{"project comparison on base", 2556, kBase, false},
        RuleCase{"project comparison on copy", 2557, kCopy, true},
        // Result menus: always, the trim-optimisation block only with its flag and on the base.
        RuleCase{"energy results without document", 9000, NoDocument(), true},
        RuleCase{"power flow results", 9805, kCopy, true},
        RuleCase{"trim optimisation without flag", 10100, kBase, false},
        RuleCase{"trim optimisation with flag on base", 10150, kTrimFlag, true},
        RuleCase{"trim optimisation with flag on copy", 10100, With(kTrimFlag, [](S& s) { s.selectedIndex = 1; }), false},
        // The frame's own commands by the active child window.
        RuleCase{"graph settings on a table", GraphSettings,
                 With(kBase, [](S& s) { s.activeChild = S::EChild::DataTable; }), true},
        RuleCase{"graph settings on a 3D view", GraphSettings, With(kBase, [](S& s) { s.activeChild = S::EChild::Model3D; }), false},
        RuleCase{"image copy of a 3D view", CopyImage, With(kBase, [](S& s) { s.activeChild = S::EChild::Model3D; }), true},
        RuleCase{"image copy of another window", CopyImage, With(kBase, [](S& s) { s.activeChild = S::EChild::Other; }), false},
        RuleCase{"image copy of the power flow", CopyImage, With(kBase, [](S& s) { s.activeChild = S::EChild::PowerFlow; }), true},
        RuleCase{"3D show selected on a table", ShowSelected,
                 With(kBase, [](S& s) { s.activeChild = S::EChild::DataTable; }), false},
        RuleCase{"3D window without analytical base", Open3DModel, NoDocument(), false},
        RuleCase{"project window switch", ToggleProjectWindow, NoDocument(), true},
        // Busy: nothing starts while a long operation pumps events.
        RuleCase{"busy new", FileNew, kBusy, false},
        RuleCase{"busy save", FileSave, kBusy, false},
        RuleCase{"busy results", 9000, kBusy, false},
        RuleCase{"busy solve", Solve, kBusy, false},
        RuleCase{"busy about", AppAbout, kBusy, false}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        // GoogleTest accepts only ASCII letters, digits and underscores in a parameter name and
        // requires each to be unique. So "one-watt input without base" becomes
        // one_watt_input_without_base, and two names that differ only in punctuation would
        // collide.
        std::string name = info.param.name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(RevoCommandChecksTest, CheckMarksFollowSettingsAndFrame)
{
    // No document is open here, so the check marks are shown to depend on the settings and the
    // frame alone.
    S s = NoDocument();
    s.autoCheckLastVer = true;
    // The language marks exclude each other: 17 checks Japanese and leaves English off, and 9
    // below checks English.
    s.language = 17;
    s.projectWindowVisible = true;
    EXPECT_TRUE(CRevoCommandRules::IsChecked(AutoCheckLatestVersion, s));
    EXPECT_TRUE(CRevoCommandRules::IsChecked(LanguageJapanese, s));
    EXPECT_FALSE(CRevoCommandRules::IsChecked(LanguageEnglish, s));
    EXPECT_TRUE(CRevoCommandRules::IsChecked(ToggleProjectWindow, s));
    // Each value is now turned round, so a rule that always answered true could not pass both
    // halves.
    s.autoCheckLastVer = false;
    s.language = 9;
    s.projectWindowVisible = false;
    EXPECT_FALSE(CRevoCommandRules::IsChecked(AutoCheckLatestVersion, s));
    EXPECT_TRUE(CRevoCommandRules::IsChecked(LanguageEnglish, s));
    EXPECT_FALSE(CRevoCommandRules::IsChecked(ToggleProjectWindow, s));
    // A command without a check mark answers false instead of failing.
    EXPECT_FALSE(CRevoCommandRules::IsChecked(FileSave, s));
}

// Capture reads the document, the selected model's data sets, the selection and the settings.
TEST(RevoCommandStateTest, CaptureReadsTheSampleDocumentAndSettings)
{
    // Declared before the application, so it is destroyed after it and the test environment lasts
    // for the application's whole life.
    DocTestEnvironment env(20000);
    CRevoApp app;
    {
        // A main frame and index 0 are passed, yet no model may count as selected, because no
        // document is open to hold one.
        const S none = S::Capture(&app, true, 0, nullptr, nullptr);
        EXPECT_FALSE(none.documentOpen);
        EXPECT_FALSE(none.selectedModel);
        EXPECT_FALSE(none.flagTrimOptimisation);
        EXPECT_TRUE(none.autoCheckLastVer); // absent: on
    }
    ASSERT_NE(app.OpenDocumentFile(SourceDir() + "/examples/sample-car.revo"), nullptr);
    // Guarantees that index 1, used for the rest of the test, is a real copy and not the base.
    ASSERT_GE(app.GetModelProjectCount(), 3);

    CHSEAProject* copy = app.GetModelProject(1);
    // Created with the copy as its parent, it gives the capture a user data set to find.
    auto* user = new CHSEAGeneralData(QStringLiteral("UD"), copy, ElementType::UserTdlfData);
    CMElementList selection;
    // The list holds the project as well as the data set, so the capture has to find user data in
    // a mixed selection.
    selection.Add(copy);
    selection.Add(user);

    // A flag counts only when its value is exactly 1.
    CSettingsStore store(CHSEARegOptions().GetKeyPath());
    // The pair shows the exact test: 1 turns trim optimisation on, while 2, though not zero,
    // leaves the model database off.
    ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegTrimOptimisation), 1));
    ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegModelDatabase), 2));
    // The first capture found this setting on because it was absent, so an explicit 0 is needed to
    // show that the stored value is read.
    SetAutoCheckLastVer(0);

    // The selection list and the single element are separate inputs: the list decides
    // selectionHasUserData, and the element gives selectedUserDataType.
    const S s = S::Capture(&app, true, 1, &selection, user);
    EXPECT_TRUE(s.documentOpen);
    EXPECT_EQ(s.selectedIndex, 1);
    EXPECT_TRUE(s.selectedModel);
    EXPECT_TRUE(s.selectedHasAnalytical);
    EXPECT_TRUE(s.baseHasAnalytical);
    EXPECT_TRUE(s.baseHasHybrid);
    EXPECT_TRUE(s.selectionHasUserData);
    EXPECT_EQ(s.selectedUserDataType, ElementType::UserTdlfData);
    EXPECT_TRUE(s.flagTrimOptimisation);
    EXPECT_FALSE(s.flagModelDatabase);
    EXPECT_FALSE(s.autoCheckLastVer);

    // Without a main frame there is no selected model.
    const S frameless = S::Capture(&app, false, 1, nullptr, nullptr);
    // Index 1 was passed in, but without a frame the capture replaces it with -1, the value for no
    // selection.
    EXPECT_EQ(frameless.selectedIndex, -1);
    EXPECT_FALSE(frameless.selectedModel);
    // Documents are closed while the application still exists; the project, data set and selection
    // list above are not used after this.
    app.CloseAllDocuments();
}

} // namespace
