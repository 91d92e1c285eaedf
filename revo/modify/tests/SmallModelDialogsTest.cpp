// The rules of the small model-program dialogs without a window, on the sample car: the trim part
// definition (parts on copies, a subsystem moving between parts, locked panels kept in their
// parts), the cavity volume points (typed and imported points, an import without its end that
// changes nothing) and the band layout a new model without bands asks for.
#include "BiffWorkbookWriter.h"
#include "ModifyTestSupport.h"

#include "modify/CConfigFreqChoice.h"
#include "modify/CDlgCavityVol.h"
#include "modify/CDlgDefinePart.h"
#include "modify/RevoModifyStringIds.h"

#include "model/CCVPoint.h"
#include "model/CHSEARegOptions.h"
#include "model/CModelProtection.h"

#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "workbook/CWorkbook.h"

#include <gtest/gtest.h>

#include <map>

using namespace modify_test;

namespace {

// SetUp gives both sample parts this cavity, so a dialog set to it lists both. The cabin is shared
// with Dash alone, which makes the two names enough to tell the lists apart.
const QString kSmallFootwell = QStringLiteral("Footwell front-C-L");
const QString kCabin = QStringLiteral("Cabin front");

// Gives each test a fresh sample project whose trim database holds two known parts: 10 Dash with
// one subsystem, facing the footwell and the cabin, and 20 Floor with two, facing the footwell
// alone. The expected labels and indexes in the tests rest on this state, so a change to the parts
// here has to be followed there.
class SmallDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use
        // m_project and m_db without checking them again.
        ASSERT_NE(m_project, nullptr);
        ASSERT_NE(m_project->GetASEAData()->UpdateCavityFunc(kSmallFootwell), nullptr);
        m_db = m_project->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(m_db, nullptr);
        // With the database emptied first, the positions depend only on the two calls below: index
        // 0 is Dash and index 1 is Floor.
        m_db->DeleteAllSheetMetals();
        AddPart(10, QStringLiteral("Dash"), {kSmallFootwell, kCabin}, {QStringLiteral("Dash lower-L")});
        AddPart(20, QStringLiteral("Floor"), {kSmallFootwell}, {QStringLiteral("Floor front-L"), QStringLiteral("Sill-L")});
    }
    void AddPart(int number, const QString& name, const QStringList& cavities, const QStringList& plates)
    {
        auto* part = new CZoSheetMetal;
        part->SetPartNo(number);
        part->SetPartName(name);
        // The first entry becomes the part's own cavity and the whole list the cavities it faces,
        // so the list must not be empty.
        part->SetCavity(cavities.first());
        part->SetSufaceCavityList(cavities);
        part->SetPlateList(plates);
        m_db->AddSheetMetal(part);
    }
    /// The database's parts as label and subsystems.
    std::map<QString, QStringList> Parts() const
    {
        // The map holds copies of the lists, so it is a snapshot that later edits do not touch. It
        // is keyed by label: two parts with the same number and name would fall together into one
        // entry.
        std::map<QString, QStringList> out;
        for (int i = 0; i < m_db->GetSheetMetalCount(); ++i)
            out[CDlgDefinePart::Label(*m_db->GetSheetMetal(i))] = m_db->GetSheetMetal(i)->GetPlateList();
        return out;
    }

    TestDocument m_doc;
    CHSEAProject* m_project = nullptr;
    CZoTrimDatabase* m_db = nullptr;
};

} // namespace

TEST_F(SmallDialogsTest, PartsAreEditedOnCopiesAndASubsystemBelongsToOnePart)
{
    const auto before = Parts();
    {
        // The dialog goes out of scope at the end of this block without Commit, which is how the
        // tests play Cancel.
        CDlgDefinePart dlg(m_project, 0);
        ASSERT_TRUE(dlg.IsValid());
        EXPECT_TRUE(dlg.GetCavities().contains(kSmallFootwell));
        // removeDuplicates returns how many entries it dropped, so 0 means that no cavity is
        // offered twice. It changes the list it works on, hence the copy.
        EXPECT_EQ(QStringList(dlg.GetCavities()).removeDuplicates(), 0);
        dlg.ChooseCavity(kCabin);
        EXPECT_EQ(dlg.GetPartLabels(), QStringList{QStringLiteral("10 Dash")}); // listed under every cavity it faces
        dlg.ChooseCavity(kSmallFootwell);
        EXPECT_EQ(dlg.GetPartLabels(), (QStringList{QStringLiteral("10 Dash"), QStringLiteral("20 Floor")}));
        dlg.ChoosePart(QStringLiteral("20 Floor"));
        EXPECT_EQ(dlg.GetSubsystems(), (QStringList{QStringLiteral("Floor front-L"), QStringLiteral("Sill-L")}));
        // The picker offers the cavity's faces, the other parts' subsystems grey.
        const QStringList choices = dlg.GetPickerChoices();
        EXPECT_TRUE(choices.contains(QStringLiteral("Dash lower-L")));
        EXPECT_TRUE(choices.contains(QStringLiteral("Face 44"))); // the opening to the cabin
        // Marked are the subsystems held by a part other than the chosen one. Floor's own two are
        // therefore missing here, and only Dash's is left.
        EXPECT_EQ(dlg.GetPickerMarked(), QStringList{QStringLiteral("Dash lower-L")});

        // Picking a grey subsystem takes it from the part that held it, and says so.
        ASSERT_TRUE(dlg.AddPickedSubsystem(QStringLiteral("Dash lower-L")));
        // The size check has to be fatal, since the next line reads the first message.
        ASSERT_EQ(m_doc.ui.messages.size(), 1);
        EXPECT_EQ(m_doc.ui.messages[0], RevoModifyText(RevoModifyStr::MsgPartSubsystemMoved,
                                                       {QStringLiteral("Dash lower-L"), QStringLiteral("10 Dash"),
                                                        QStringLiteral("20 Floor")}));
        // Only the dialog's copy of Dash has lost its subsystem. The comparison with the snapshot
        // after this block shows that the database still has it.
        EXPECT_TRUE(dlg.GetParts()[0]->GetPlateList().isEmpty());
        EXPECT_FALSE(dlg.AddPickedSubsystem(QStringLiteral("Dash lower-L"))); // held already
        // Dash is now empty and Floor is the chosen part, so no other part holds anything to mark.
        EXPECT_TRUE(dlg.GetPickerMarked().isEmpty());

        // A new part faces only the chosen cavity.
        dlg.AddPart(30, QStringLiteral("Tunnel"));
        EXPECT_EQ(dlg.GetPartLabels().last(), QStringLiteral("30 Tunnel"));
        dlg.ChooseCavity(kCabin);
        EXPECT_FALSE(dlg.GetPartLabels().contains(QStringLiteral("30 Tunnel")));
        EXPECT_TRUE(dlg.IsModified());
        // Cancel: the database keeps its parts.
    }
    EXPECT_EQ(Parts(), before);
    EXPECT_FALSE(m_doc.projects[0]->GetASEAData()->GetTrimDatabase()->GetSheetMetal(0)->GetPlateList().isEmpty());

    // A second dialog starts again from the database: Dash is back with its subsystem and Floor
    // has two, whatever the cancelled dialog did.
    CDlgDefinePart dlg(m_project, 0);
    dlg.ChooseCavity(kSmallFootwell);
    dlg.ChoosePart(QStringLiteral("20 Floor"));
    // The answer to the confirmation is set in advance. With Cancel both calls return false and
    // change nothing, so the same two calls can succeed once the answer is Ok.
    m_doc.ui.answer = IRevoUserInteraction::kIdCancel;
    EXPECT_FALSE(dlg.RemoveSubsystem(QStringLiteral("Sill-L"))); // not confirmed
    EXPECT_FALSE(dlg.DeletePart(QStringLiteral("10 Dash")));
    m_doc.ui.answer = IRevoUserInteraction::kIdOk;
    EXPECT_TRUE(dlg.RemoveSubsystem(QStringLiteral("Sill-L")));
    EXPECT_TRUE(dlg.DeletePart(QStringLiteral("10 Dash")));
    // Floor stays the chosen part while Dash is deleted, and the chosen label follows the edit
    // from 20 Floor to 21 Front floor.
    ASSERT_TRUE(dlg.EditPart(QStringLiteral("20 Floor"), 21, QStringLiteral("Front floor")));
    EXPECT_EQ(dlg.GetPartLabel(), QStringLiteral("21 Front floor"));
    ASSERT_TRUE(dlg.Commit());
    // Commit carries all the edits over together: Dash is gone, Floor has its new number and name,
    // and of its two subsystems only the one not removed is left.
    EXPECT_EQ(Parts(), (std::map<QString, QStringList>{{QStringLiteral("21 Front floor"), {QStringLiteral("Floor front-L")}}}));
}

TEST_F(SmallDialogsTest, ANumberAndNameMustBeNewAndTheNumberWhole)
{
    // This dialog serves only as the source of the part list that each CDlgAddPart below is
    // checked against.
    CDlgDefinePart parts(m_project, 0);
    using R = CDlgAddPart::EResult;
    // An index of -1 stands for a new part, any other for the part being edited, so 1 is Floor.
    // The message field tells whether the user must see a message in that case.
    struct Case { int index; const char* number; const char* name; R result; bool message; };
    // A clash needs the same number and the same name together: 20 Floor exists and a new one
    // stays open with a message, while 20 floor passes. When a part is edited, a clash with itself
    // or with another part ends as Cancel without a message.
    const Case cases[] = {
        {-1, "30", "Tunnel", R::Ok, false},
        {-1, "20", "Floor", R::Stay, true},   // exists already
        {-1, "20", "floor", R::Ok, false},    // names compare with case
        {-1, "2x", "Tunnel", R::Stay, true},  // no number
        {-1, "2.5", "Tunnel", R::Stay, true},
        {1, "20", "Floor", R::Cancel, false}, // unchanged
        {1, "10", "Dash", R::Cancel, false},  // another part's: nothing changes
        {1, "21", "Floor", R::Ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.number << " " << c.name);
        // Cleared for each case so that the count below belongs to this case alone.
        m_doc.ui.messages.clear();
        CDlgAddPart dlg(parts.GetParts(), c.index);
        EXPECT_EQ(dlg.IsNew(), c.index < 0);
        // Editing starts with the part's present number, here Floor's 20, and a new part with an
        // empty field.
        EXPECT_EQ(dlg.GetNumberText(), c.index < 0 ? QString() : QStringLiteral("20"));
        EXPECT_EQ(dlg.Check(QString::fromLatin1(c.number), QString::fromLatin1(c.name)), c.result);
        EXPECT_EQ(m_doc.ui.messages.size(), c.message ? 1 : 0);
        if (c.result == R::Ok)
            EXPECT_EQ(dlg.GetPartNo(), QString::fromLatin1(c.number).toInt());
    }
    // A number alone does not enable OK; a name of one letter is already enough.
    EXPECT_FALSE(CDlgAddPart::CanOk(QStringLiteral("1"), QString()));
    EXPECT_TRUE(CDlgAddPart::CanOk(QStringLiteral("1"), QStringLiteral("a")));
}

// Tries the three ways a locked panel could leave its part: being picked into another part, the
// deletion of its part, and plain removal. Each must be refused before the dialog's copies change.
TEST_F(SmallDialogsTest, ALockedPanelStaysInItsPart)
{
    // The table names what is to be locked. With Sill-L alone, Floor has one locked and one free
    // panel, so both behaviours can be seen on the same part.
    CZoSubsystemTable sill;
    sill.Add(QStringLiteral("Sill-L"));
    ASSERT_GT(m_project->GetPanelProtection()->LockPanels(QStringLiteral("secret"), &sill), 0);
    ASSERT_TRUE(m_db->GetTrimSet(QStringLiteral("Sill-L"))->IsLocked());
    const auto before = Parts();

    CDlgDefinePart dlg(m_project, 0);
    dlg.ChooseCavity(kSmallFootwell);
    dlg.ChoosePart(QStringLiteral("10 Dash"));
    const QString locked = RevoModifyText(RevoModifyStr::MsgPartPanelLocked, {QStringLiteral("Sill-L")});
    EXPECT_FALSE(dlg.AddPickedSubsystem(QStringLiteral("Sill-L")));
    EXPECT_FALSE(dlg.DeletePart(QStringLiteral("20 Floor")));
    dlg.ChoosePart(QStringLiteral("20 Floor"));
    EXPECT_FALSE(dlg.RemoveSubsystem(QStringLiteral("Sill-L")));
    // Each refusal gives the same text, which names the panel and not the part, and the list shows
    // that there was exactly one message per attempt.
    EXPECT_EQ(m_doc.ui.messages, (QStringList{locked, locked, locked}));
    EXPECT_FALSE(dlg.IsModified());
    // The unlocked panels of the part still move.
    EXPECT_TRUE(dlg.RemoveSubsystem(QStringLiteral("Floor front-L")));
    ASSERT_TRUE(dlg.Commit());
    EXPECT_EQ(Parts().at(QStringLiteral("20 Floor")), QStringList{QStringLiteral("Sill-L")});
    // Dash was the target of the refused pick, so its list must be the same as before the dialog.
    EXPECT_EQ(Parts().at(QStringLiteral("10 Dash")), before.at(QStringLiteral("10 Dash")));
}

// Goes from the parser to a cancelled dialog and then to an import that is committed. The dialog
// keeps points as text for each cavity: typed points must parse to be taken, imported ones need
// not, and the numbered list shows only those that do.
TEST_F(SmallDialogsTest, PointsAreTypedOrImportedAndReachTheModelOnOkOnly)
{
    struct ParseCase { const char* text; bool ok; double x, y, z; };
    // Three readable numbers separated by commas are needed. Spaces around a number, an exponent,
    // a unit behind it (1m reads as 1) and a fourth field do no harm; an empty or unreadable field
    // or too few of them make the parse fail.
    const ParseCase parses[] = {
        {"1,2,3", true, 1, 2, 3},       {" 1, 2.5 ,-3", true, 1, 2.5, -3}, {"1,2,3,4", true, 1, 2, 3},
        {"1m,2m,3m", true, 1, 2, 3},    {"1e-1,2,3", true, 0.1, 2, 3},     {"1,2", false, 0, 0, 0},
        {"1,,3", false, 0, 0, 0},       {"x,2,3", false, 0, 0, 0},         {"", false, 0, 0, 0},
    };
    for (const ParseCase& c : parses) {
        SCOPED_TRACE(c.text);
        CDlgCavityVol::Point p;
        ASSERT_EQ(CDlgCavityVol::ParsePoint(QString::fromLatin1(c.text), p), c.ok);
        // The values are compared exactly, so 1e-1 has to read as the same double as 0.1. After a
        // failed parse the point is not looked at.
        if (c.ok)
            EXPECT_TRUE(p.x == c.x && p.y == c.y && p.z == c.z);
    }

    {
        CDlgCavityVol dlg(m_project);
        ASSERT_TRUE(dlg.IsValid());
        EXPECT_TRUE(dlg.GetCavities().contains(kSmallFootwell));
        // This refusal is silent: the message list checked below holds only the one for the
        // semicolons.
        EXPECT_FALSE(dlg.AddPoint(QStringLiteral("1,2,3"))); // no cavity chosen
        dlg.ChooseCavity(kSmallFootwell);
        EXPECT_TRUE(dlg.AddPoint(QStringLiteral("1, 2, 3")));
        EXPECT_FALSE(dlg.AddPoint(QStringLiteral("1;2;3")));
        EXPECT_EQ(m_doc.ui.messages, QStringList{QStringLiteral("Invalid (x,y,z) values.")});
        EXPECT_EQ(*dlg.GetPointTexts(kSmallFootwell), QStringList{QStringLiteral("1, 2, 3")}); // as typed
    }
    EXPECT_EQ(m_project->GetCVPointCount(), 0) << "Cancel leaves the model project without points";

    // A workbook with points for two cavities and one that is not in the model.
    const std::vector<QStringList> sheet = {
        {"Cavity", kSmallFootwell},     {"1", "0.1", "0.2", "0.3"}, {"2", "", "1", "2"}, {"", "7", "7", "7"},
        {"Cavity", "Nowhere"},     {"1", "9", "9", "9"},       {"Cavity", kCabin},  {"1", "a", "b", "c"},
        {"2", "1.5", "0.5", "1"},  {"END"},                    {"Cavity", kCabin},  {"1", "5", "5", "5"},
    };
    // The folder and the workbooks in it are deleted when this object goes out of scope.
    QTemporaryDir dir;
    // Writes the first rows of the table and returns the full path. END is the tenth row, so 9
    // rows give the same data without its end.
    auto write = [&](const QString& name, size_t rows) {
        auto book = CWorkbook::CreateNew();
        // Rows and columns are counted from 0 in the table and from 1 in the workbook.
        for (size_t r = 0; r < rows; ++r)
            for (int c = 0; c < sheet[r].size(); ++c)
                book->GetSheet(1)->SetText(int(r) + 1, c + 1, sheet[r][c]);
        // The ending of the name picks the writer, as CWorkbook::Save is used here only for the
        // newer format.
        if (name.endsWith(QLatin1String(".xls")))
            EXPECT_TRUE(BiffWorkbookWriter::Write(*book, dir.filePath(name)));
        else
            book->Save(dir.filePath(name));
        return dir.filePath(name);
    };

    // Two points are typed beforehand so that both outcomes show: a failed import must leave two,
    // a good one must replace them by one.
    CDlgCavityVol dlg(m_project);
    dlg.ChooseCavity(kSmallFootwell);
    ASSERT_TRUE(dlg.AddPoint(QStringLiteral("4,4,4")));
    ASSERT_TRUE(dlg.AddPoint(QStringLiteral("5,5,5")));
    m_doc.ui.messages.clear();
    // Without its end row the import changes nothing.
    EXPECT_FALSE(dlg.ImportWorkbook(write(QStringLiteral("open.xlsx"), 9)));
    EXPECT_FALSE(dlg.ImportWorkbook(dir.filePath(QStringLiteral("missing.xlsx"))));
    EXPECT_EQ(m_doc.ui.messages, (QStringList{QStringLiteral("Faild to Import"), QStringLiteral("Faild to Import")}));
    EXPECT_EQ(dlg.GetPointTexts(kSmallFootwell)->size(), 2);
    // The cut workbook did hold cabin rows, yet none were kept: what is read reaches the dialog
    // only once the end has been found.
    EXPECT_EQ(dlg.GetPointTexts(kCabin), nullptr);

    ASSERT_TRUE(dlg.ImportWorkbook(write(QStringLiteral("points.xlsx"), sheet.size())));
    // The cavity's earlier points are replaced; rows with an empty cell are skipped.
    EXPECT_EQ(*dlg.GetPointTexts(kSmallFootwell), QStringList{QStringLiteral("0.1,0.2,0.3")});
    // Imported cells are joined with commas without being parsed, which is why a,b,c is stored as
    // well.
    EXPECT_EQ(*dlg.GetPointTexts(kCabin), (QStringList{QStringLiteral("a,b,c"), QStringLiteral("1.5,0.5,1")}));
    EXPECT_EQ(dlg.GetPointTexts(QStringLiteral("Nowhere")), nullptr);
    {
        // An old .xls workbook gives the same points.
        CDlgCavityVol old(m_project);
        ASSERT_TRUE(old.ImportWorkbook(write(QStringLiteral("points.xls"), sheet.size())));
        EXPECT_EQ(*old.GetPointTexts(kSmallFootwell), *dlg.GetPointTexts(kSmallFootwell));
        EXPECT_EQ(*old.GetPointTexts(kCabin), *dlg.GetPointTexts(kCabin));
    }
    // The list numbers only the points that parse, and deletes by that number.
    dlg.ChooseCavity(kCabin);
    const auto rows = dlg.GetRows();
    // The cabin stores a,b,c and 1.5,0.5,1. Only the second parses, so it is the single row and
    // gets number 1.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].point.x, 1.5);
    // DeletePoint counts the listed rows from 0. Index 1 is past the only row and is refused;
    // index 0 is the row shown as number 1 and removes the second stored text, not the first.
    EXPECT_FALSE(dlg.DeletePoint(1));
    EXPECT_TRUE(dlg.DeletePoint(0));
    EXPECT_EQ(*dlg.GetPointTexts(kCabin), QStringList{QStringLiteral("a,b,c")});

    dlg.Commit();
    const CCVPoint* footwell = m_project->FindCVPoint(kSmallFootwell);
    ASSERT_NE(footwell, nullptr);
    EXPECT_EQ(footwell->GetPoints().GetCount(), 1);
    EXPECT_EQ(footwell->GetPoints().GetAt(0), QStringLiteral("0.1,0.2,0.3"));
    // The cabin's only remaining text does not parse, yet it is enough for the cavity to get its
    // point object in the model.
    ASSERT_NE(m_project->FindCVPoint(kCabin), nullptr);
}

// Init takes the setting as text, so the table needs no stored options; the document and the
// stored value come in only at the end for ReadSetting.
TEST(FreqConfigChoice, BandsFromTheSettingsValueOrTheDefaults)
{
    struct Case { const char* setting; double lowest, highest, first, last; };
    // After the leading field the setting gives the lowest and highest band of the table and then
    // the first and last band chosen. One bad field drops the whole setting: with 20000 as first
    // band even the valid 50 to 8000 gives way to 100 to 10000. Only a last band below the first
    // is mended, by raising it: 1000 and 400 become 1000 and 1000.
    const Case cases[] = {
        {"", 100, 10000, 100, 5000},
        {"3,50,8000,63,4000", 50, 8000, 63, 4000},
        {" 3 , 50 , 8000 , 63 , 4000 ", 50, 8000, 63, 4000},
        {"3,50,8000,63", 100, 10000, 100, 5000},          // four fields are not enough
        {"x,50,8000,63,4000", 100, 10000, 100, 5000},     // nor an unreadable first one
        {"3,50,8000,20000,4000", 100, 10000, 100, 5000},  // a first band outside the table
        {"3,200,8000,1000,400", 200, 8000, 1000, 1000},   // a last band below the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        CConfigFreqChoice choice;
        choice.Init(QString::fromLatin1(c.setting));
        EXPECT_EQ(choice.GetDomainType(), COctaveManager::kThirdOctave);
        const QStringList labels = choice.GetLabels();
        ASSERT_FALSE(labels.isEmpty());
        // Index 0 and the last index together fix both ends of the table, so no extra band can go
        // unnoticed.
        EXPECT_EQ(choice.GetBands().GetIndex(c.lowest), 0);
        EXPECT_EQ(choice.GetBands().GetIndex(c.highest), labels.size() - 1);
        // The expected frequency is looked up in the table and read back, so the comparison is
        // with the table's own value for the band and not with the nominal number.
        EXPECT_EQ(choice.GetStartFreq(), choice.GetBands().GetFreq(choice.GetBands().GetIndex(c.first)));
        EXPECT_EQ(choice.GetEndFreq(), choice.GetBands().GetFreq(choice.GetBands().GetIndex(c.last)));
    }
    CConfigFreqChoice choice;
    choice.Init(QString());
    EXPECT_EQ(choice.GetLabels().first(), QStringLiteral("100"));
    EXPECT_EQ(choice.GetLabels().last(), QStringLiteral("10000"));
    // An end before the start is raised to it here too, so 6 and 2 become 6 and 6.
    choice.Choose(6, 2);
    EXPECT_EQ(choice.GetEndIndex(), 6);
    // The octave type keeps the third-octave bands chosen.
    choice.SetDomainType(COctaveManager::kOctave);
    EXPECT_EQ(choice.GetStartFreq(), choice.GetBands().GetFreq(6));

    TestDocument doc; // settings of its own
    EXPECT_TRUE(CConfigFreqChoice::ReadSetting().isEmpty());
    CHSEARegOptions options;
    ASSERT_TRUE(options.Open());
    ASSERT_TRUE(options.WriteString(RevoModifyText(RevoModifyStr::RegFreqConfig), QStringLiteral("1,63,4000,125,2000")));
    // ReadSetting returns the stored text as it is and an empty one when nothing is stored;
    // judging the fields is left to Init.
    EXPECT_EQ(CConfigFreqChoice::ReadSetting(), QStringLiteral("1,63,4000,125,2000"));
}
