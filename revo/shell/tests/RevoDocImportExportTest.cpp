// The document's import and export commands for one model project: user data files, user data
// groups, the geometry model and the CLF magnification, and the lock that refuses every export.
#include "RevoDocTestSupport.h"
#include "../../model/tests/ModelCoreTestSupport.h"

#include "shell/CRevoDataText.h"
#include "shell/RevoShellStringIds.h"

#include "model/CClfMagData.h"
#include "model/CLockPassword.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CModelProtection.h"

#include "element/CZoPowerFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoTextFile.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelData.h"
#include "trim/CZoTrimDatabase.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

using namespace revo_doc_test;

namespace {

namespace Str = RevoShellStr;

// Answers the document's dialogs from preset fields and records what the document asked for, so a
// test can run a command without a window. A path left empty plays the user cancelling the dialog.
// The fields keep their values between commands: a test that runs several must set or clear them
// itself.
class FileHost : public TestHost {
public:
    QString AskOpenFile(const CRevoFileDialogRequest& request) override
    {
        // Counted before the answer is given, so a cancelled dialog counts too. The single and the
        // multiple file dialog share this counter and the recorded request.
        ++openDialogs;
        lastOpenRequest = request;
        return openPath;
    }
    QStringList AskOpenFiles(const CRevoFileDialogRequest& request) override
    {
        ++openDialogs;
        lastOpenRequest = request;
        return openPaths;
    }
    QString AskSaveFile(const CRevoFileDialogRequest& request) override
    {
        // Adds only the count; the base class supplies the path and the recorded request that the
        // tests read as savePath and lastSaveRequest.
        ++saveDialogs;
        return TestHost::AskSaveFile(request);
    }
    void ElementAdded(int index, CMElement* e) override { added.push_back({index, e}); }
    // An empty group name plays a cancelled selection. Both outputs are written even then, so only
    // the return value tells the caller whether to use them.
    bool SelectUserDataGroup(CHSEAProject*, QString& name, int& type) override
    {
        name = groupName;
        type = groupType;
        return !groupName.isEmpty();
    }
    void ActivateProjectTab(int index) override { activated = index; }
    bool OpenDataTableWindow(CMElement* element) override
    {
        tables.push_back(element);
        return true;
    }

    QString openPath;
    QStringList openPaths;
    CRevoFileDialogRequest lastOpenRequest;
    int openDialogs = 0;
    int saveDialogs = 0;
    std::vector<std::pair<int, CMElement*>> added;
    QString groupName;
    int groupType = 0;
    // -1 is no tab index, so a test can tell that no tab was activated from tab 0 being activated.
    int activated = -1;
    std::vector<CMElement*> tables;
};

/// A document whose data-file reader makes a data set from the file name: "powers*" an
/// input-power set (with a function when the name says "func"), "clfs*" a CLF set, else nothing.
/// Written files are recorded.
class DataFileDoc : public CRevoDoc {
public:
    using CRevoDoc::CRevoDoc;
    // Goes by the file name alone and never opens the path, so the tests can pass paths such as
    // /in/powers-a.txt that need not exist. The base name ends at the first dot, which makes the
    // extension irrelevant here.
    CMElement* ReadDataFile(CHSEAProject* project, const QString& path) override
    {
        const QString base = QFileInfo(path).baseName();
        int type = 0;
        if (base.startsWith(QLatin1String("powers")))
            type = ElementType::InputPowerData;
        else if (base.startsWith(QLatin1String("clfs")))
            type = ElementType::UserClfData;
        // Leaves before a set is built, so an unknown name gives the caller nothing to delete,
        // unlike a CLF file, which yields a set that the caller may refuse.
        if (type == 0)
            return nullptr;
        auto* set = new CHSEAGeneralData(base, project, type, 1, 125.0, 4000.0);
        set->SetKind(CHSEAGeneralData::KindOfType(type));
        // A target function is what makes an imported set worth offering to a hybrid model:
        // "powers-func" gets one on A-F, "powers-plain" stays without.
        if (base.contains(QLatin1String("func")))
            set->CreateInputPowerFunc(QStringLiteral("A-F"), CHSEAGeneralData::kTargetEnergy);
        return set;
    }
    bool WriteDataFile(CHSEAProject*, const QString& path, CMElement* element) override
    {
        // Recorded before the result is returned, so a write that is made to fail is in the list
        // as well. Nothing reaches the disk.
        written.push_back({path, element});
        return writeSucceeds;
    }
    std::vector<std::pair<QString, CMElement*>> written;
    bool writeSucceeds = true;
};

// Gives each test its own environment, host and document. The record iteration count is a static
// setting shared by the whole process, so the constructor saves it in the initializer list before
// its body lowers it to 16, and the destructor puts it back for the tests that follow.
class RevoDocImportExportTest : public ::testing::Test {
protected:
    RevoDocImportExportTest() : m_doc(&m_host), m_iterations(CLockPassword::GetNewRecordIterations())
    {
        CLockPassword::SetNewRecordIterations(16); // locks are used here, their hash cost is not tested
    }
    ~RevoDocImportExportTest() override { CLockPassword::SetNewRecordIterations(m_iterations); }

    // The project's index in the document follows the order of the calls: the first one added is
    // model project 0, which is the index the import and export commands take.
    CHSEAProject* Add(const QString& name) { return m_doc.GetProject().AppendModelProject(MakeModelProject(name)); }
    // Builds the expected message through the document's own string lookup, so the tests check
    // which message appears and with which arguments, not its wording.
    QString Text(int id, const QStringList& args = {}) const { return m_doc.FormatString(id, args); }

    /// The sample vehicle as base model (its files copied into the test folder).
    CHSEAProject* AddSampleCar()
    {
        // QFile::copy does not overwrite, so a second call in the same test folder would return
        // null here. Callers assert on the result before they use the model.
        for (const char* ext : {"ntf", "dat"})
            if (!QFile::copy(SourceDir() + "/examples/sample-car." + ext, m_env.Path(QStringLiteral("sample-car.") + ext)))
                return nullptr;
        return m_doc.GetProject().CreateBaseModelProject(m_env.Path(QStringLiteral("sample-car.ntf")), 1, 0, 0);
    }

    // Declaration order matters: the environment and the host are constructed before the document
    // that is given the host's address, and are destroyed after it.
    DocTestEnvironment m_env{20000};
    FileHost m_host;
    DataFileDoc m_doc;
    int m_iterations;
};

// Four files go in and two sets stay. Both powers files are kept; clfs.txt gives a set of the
// wrong type and empty.dat gives no set, and both end in the same message, in the order of the
// selection.
TEST_F(RevoDocImportExportTest, SeveralDataFilesKeepInputPowerSetsAndRefuseTheOthers)
{
    CHSEAProject* p = Add(QStringLiteral("Base Model"));
    m_host.openPaths = {QStringLiteral("/in/powers-a.txt"), QStringLiteral("/in/clfs.txt"), QStringLiteral("/in/empty.dat"),
                        QStringLiteral("/in/powers-b.xlsx")};
    // The new model project may already have children, so the test compares with this count
    // instead of a fixed number.
    const int before = p->GetChildCount();
    m_doc.ImportDataFiles(0);

    EXPECT_EQ(m_host.lastOpenRequest.defaultExt, QStringLiteral(".xlsx"));
    // The single file import passes 6 alone, so the 0x200 bit is what sets the request for several
    // files apart.
    EXPECT_EQ(m_host.lastOpenRequest.flags, 0x200u | 6u);
    EXPECT_EQ(m_host.lastOpenRequest.filter,
              QStringLiteral("Import File (*.xlsx;*.xls;*.txt;*.dat)|*.xlsx;*.xls;*.txt;*.dat||"));
    ASSERT_EQ(m_host.added.size(), 2u);
    ASSERT_EQ(p->GetChildCount(), before + 2) << "the CLF set is deleted again";
    for (const auto& [index, e] : m_host.added) {
        EXPECT_EQ(index, 0);
        EXPECT_EQ(e->GetID(), ElementType::InputPowerData);
        EXPECT_EQ(e->GetParent(), p);
    }
    EXPECT_EQ(m_host.ui.messages,
              QStringList({Text(Str::MsgNotInputPowerData, {QStringLiteral("/in/clfs.txt")}),
                           Text(Str::MsgNotInputPowerData, {QStringLiteral("/in/empty.dat")})}));
    EXPECT_TRUE(m_doc.IsModified());
}

// The question appears only when the model has hybrid data and the imported set has functions.
// Each step changes one of these conditions or the user's answer, and the messages are cleared in
// between because the host keeps adding to its list.
TEST_F(RevoDocImportExportTest, ImportedFunctionsAreOfferedToTheHybridModel)
{
    CHSEAProject* p = Add(QStringLiteral("Base Model"));
    m_host.openPaths = {QStringLiteral("/in/powers-func.txt")};
    // Without hybrid data nothing is asked.
    m_doc.ImportDataFiles(0);
    EXPECT_TRUE(m_host.ui.messages.isEmpty());

    // The pointer is not kept because the constructor attaches the object to its parent project,
    // as the next check confirms.
    new CHSEAModelData(p->GetASEAData(), p);
    ASSERT_NE(p->GetHSEAData(), nullptr);
    // Cancel: the question only.
    m_host.ui.answers = {IRevoUserInteraction::kIdCancel};
    m_doc.ImportDataFiles(0);
    EXPECT_EQ(m_host.ui.messages, QStringList({Text(Str::AskApplyImportedData)}));
    // A set without functions asks nothing either.
    m_host.ui.messages.clear();
    m_host.openPaths = {QStringLiteral("/in/powers-plain.txt")};
    m_doc.ImportDataFiles(0);
    EXPECT_TRUE(m_host.ui.messages.isEmpty());
    // OK applies and reports the outcome.
    m_host.openPaths = {QStringLiteral("/in/powers-func2.txt")};
    m_host.ui.answers = {IRevoUserInteraction::kIdOk};
    m_doc.ImportDataFiles(0);
    ASSERT_EQ(m_host.ui.messages.size(), 2);
    EXPECT_EQ(m_host.ui.messages[0], Text(Str::AskApplyImportedData));
    // Either outcome is accepted: this test is about the question and the report that follows it,
    // not about whether the model can reach the target.
    EXPECT_TRUE(m_host.ui.messages[1] == Text(Str::MsgDone) || m_host.ui.messages[1] == Text(Str::MsgFailed));
}

// Imported user data applied to the hybrid model: a set of target responses gets the input powers
// that reproduce them and is shown again in the project window; a set without targets has nothing
// to apply and is passed over; a target the model cannot reach fails the whole apply.
TEST_F(RevoDocImportExportTest, UserDataSetsApplyTheirTargetsToTheHybridModel)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr);
    new CHSEAModelData(p->GetASEAData(), p);
    CHSEAModelData* hybrid = p->GetHSEAData();
    ASSERT_NE(hybrid, nullptr);
    // Filled in by GetFreqInfo. The sets are built with the model's own domain and range so that
    // their bands agree with the model they are applied to.
    int domain = 0;
    double start = 0.0, end = 0.0;
    ASSERT_TRUE(p->GetFreqInfo(domain, start, end));
    // Makes a set with one function of the given kind on the given subsystem and puts 1e-4 in
    // every band. When no function is created, the loop is skipped and the set comes back without
    // values.
    auto makeSet = [&](const QString& name, const QString& subsystem, int kind) {
        auto* set = new CHSEAGeneralData(name, p, ElementType::InputPowerData, domain, start, end);
        CZoPowerFunc* f = set->CreateInputPowerFunc(subsystem, kind);
        for (int b = 0; f && b < f->GetDataCount(); ++b)
            f->DataValue(b) = 1e-4;
        return set;
    };
    CHSEAGeneralData* plain = makeSet(QStringLiteral("plain"), QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower);
    CHSEAGeneralData* targets =
        makeSet(QStringLiteral("targets"), QStringLiteral("Cabin front-"), CHSEAGeneralData::kTargetEnergy);
    CMElementList list;
    list.Add(plain);
    list.Add(targets);
    // Starts the record afresh, so that the single entry expected below can only come from the
    // apply.
    m_host.added.clear();
    EXPECT_TRUE(m_doc.GetProject().ApplyUserDataSets(list, hybrid));
    const CZoPowerFunc* power = nullptr;
    // The cast alone would not do: CreateInputPowerFunc returns a CZoPowerFunc for targets as
    // well, so the element ID is needed to pick out the input power function.
    for (CMElement* child : targets->GetChildren())
        if (auto* f = DynamicDowncast<CZoPowerFunc>(child); f && f->GetID() == ElementType::InputPowerFunc)
            power = f;
    ASSERT_NE(power, nullptr);
    EXPECT_GT(power->DataValue(0), 0.0);
    ASSERT_EQ(m_host.added.size(), 1u);
    EXPECT_EQ(m_host.added[0], std::make_pair(0, static_cast<CMElement*>(targets)));

    // The set that cannot be reached stands before one that was applied successfully above, so the
    // false result shows that one bad set is enough to fail the list.
    CHSEAGeneralData* unreachable =
        makeSet(QStringLiteral("unreachable"), QStringLiteral("Hood-F"), CHSEAGeneralData::kTargetPressure);
    CMElementList bad;
    bad.Add(unreachable);
    bad.Add(targets);
    EXPECT_FALSE(m_doc.GetProject().ApplyUserDataSets(bad, hybrid));
}

// Texts the document writes name the program that wrote them: its file description and compact
// version, as the running program registered them.
TEST_F(RevoDocImportExportTest, ExportHeadersCarryTheProgramsVersion)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr);
    auto* hybrid = new CHSEAModelData(p->GetASEAData(), p);
    // The leading space and the trailing bracket are part of the match, so the version has to
    // stand complete; a longer number that merely begins with these digits would not pass.
    const QString stamp = QStringLiteral(" Revo 2103B20000 [");
    const QString hsea = m_env.Path(QStringLiteral("hybrid.txt"));
    ASSERT_TRUE(m_doc.WriteHSEAModel(hybrid, hsea));
    const QString data = m_env.Path(QStringLiteral("analytical.txt"));
    ASSERT_EQ(p->ExportDataFile(data, p->GetASEAData(), false), 1);
    for (const QString& file : {hsea, data}) {
        // Only the first line counts, and the stamp must lie within the first 80 bytes of the
        // file, because the rest is dropped before the search.
        const QByteArray head = ReadBytes(file).left(80);
        EXPECT_TRUE(head.startsWith("#@")) << head.toStdString();
        EXPECT_TRUE(QString::fromUtf8(head).section(u'\n', 0, 0).contains(stamp)) << head.toStdString();
    }
}

// Both open paths are empty at first, so the host answers like a cancelled dialog, and the
// commands must leave neither a child nor a changed document behind.
TEST_F(RevoDocImportExportTest, OneDataFileAndCancelledDialogs)
{
    CHSEAProject* p = Add(QStringLiteral("Base Model"));
    const int before = p->GetChildCount();
    m_doc.ImportDataFile(0); // cancelled
    m_doc.ImportDataFiles(0);
    EXPECT_EQ(p->GetChildCount(), before);
    EXPECT_FALSE(m_doc.IsModified());

    m_host.openPath = QStringLiteral("/in/clfs.txt");
    m_doc.ImportDataFile(0);
    EXPECT_EQ(m_host.lastOpenRequest.flags, 6u);
    ASSERT_EQ(m_host.added.size(), 1u);
    // The single file import keeps a CLF set, the very type that the import of several files
    // refuses.
    EXPECT_EQ(m_host.added[0].second->GetID(), ElementType::UserClfData);
    EXPECT_TRUE(m_doc.IsModified());

    m_doc.ImportDataFile(5); // no such model project: no dialog
    // Two cancelled dialogs and one import make three; a fourth would mean that the project index
    // was checked only after asking the user.
    EXPECT_EQ(m_host.openDialogs, 3);
}

// Follows a user data group from its creation to its export. The chosen type decides the group's
// kind, here UserTdlfData giving kTotalDlfs, and the command brings the tab of the project it was
// called for to the front.
TEST_F(RevoDocImportExportTest, UserDataGroupsAndTheirExport)
{
    CHSEAProject* p = Add(QStringLiteral("Base Model"));
    Add(QStringLiteral("Copy"));
    m_host.groupName = QStringLiteral("Road");
    m_host.groupType = ElementType::UserTdlfData;
    m_doc.AddUserDataGroup(1);
    ASSERT_EQ(m_host.added.size(), 1u);
    auto* group = DynamicDowncast<CHSEAGeneralData>(m_host.added[0].second);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetParent(), m_doc.GetProject().GetModelProject(1));
    EXPECT_EQ(group->GetID(), ElementType::UserTdlfData);
    EXPECT_EQ(group->GetKind(), CHSEAGeneralData::kTotalDlfs);
    // The group belongs to project 1, while p is project 0. Comparing them works because Add makes
    // both projects the same way, so their frequency counts agree.
    EXPECT_EQ(group->GetFreqCount(), p->GetASEAData()->GetFreqCount());
    EXPECT_EQ(m_host.activated, 1);
    // A type that is no user data group adds nothing.
    m_host.groupType = ElementType::ResultData;
    m_doc.AddUserDataGroup(1);
    EXPECT_EQ(m_host.added.size(), 1u);

    // Export: the selection's general data sets only, each through the save dialog.
    m_host.savePath = QStringLiteral("/out/road.xlsx");
    // The analytical data is no general data set, so of the two selected elements one is written
    // and one is passed over.
    CMElementList selection;
    selection.Add(group);
    selection.Add(p->GetASEAData());
    m_doc.ExportSelectedUserData(selection);
    ASSERT_EQ(m_doc.written.size(), 1u);
    EXPECT_EQ(m_doc.written[0].first, QStringLiteral("/out/road.xlsx"));
    EXPECT_EQ(m_doc.written[0].second, group);
    EXPECT_EQ(m_host.lastSaveRequest.defaultName, group->GetName());
    EXPECT_EQ(m_host.lastSaveRequest.filter,
              QStringLiteral("Export Excel File (*.xlsx;*.xls;)|*.xlsx;*.xls|Export Text File (*.txt;*.dat)|*.txt;*.dat||"));
    // A failed write is said, with the path.
    m_doc.writeSucceeds = false;
    m_doc.ExportUserData(group);
    EXPECT_EQ(m_host.ui.messages.back(), Text(Str::MsgDataFileNotWritten, {QStringLiteral("/out/road.xlsx")}));
}

// Runs each export command on a model with locked panels and expects the refusal to come before
// the save dialog, so that the user is never asked for a file that will not be written.
TEST_F(RevoDocImportExportTest, EveryExportOfALockedModelIsRefused)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr) << m_host.ui.messages.join(u'\n').toStdString();
    CASEAModelData* data = p->GetASEAData();
    // An export without any pair stops with its own message about missing entries. The pair makes
    // sure that the lock is the reason for the refusal.
    data->GetClfMagData().AddPair(data->GetSubsystem(0), data->GetSubsystem(1));
    auto* group = new CHSEAGeneralData(QStringLiteral("G"), p, ElementType::UserClfData, 1, 125.0, 4000.0);
    ASSERT_GT(p->GetPanelProtection()->LockPanels(QStringLiteral("pw"), nullptr), 0);
    ASSERT_TRUE(p->IsProtected());
    m_host.savePath = m_env.Path(QStringLiteral("out.xml"));
    m_host.ui.messages.clear();

    m_doc.ExportModelGeometry(0, 0);
    m_doc.ExportModelGeometry(0, 1);
    m_doc.ExportClfMagXml(0);
    m_doc.ExportUserData(group);
    m_doc.ExportHSEAModel(0); // no hybrid data: nothing at all
    EXPECT_EQ(m_host.saveDialogs, 0);
    EXPECT_TRUE(m_doc.written.empty());
    // Five calls give four refusals: two geometry variants, the CLF magnification and the user
    // data group. The hybrid export has nothing to export and adds no message.
    EXPECT_EQ(m_host.ui.messages, QStringList(4, Text(7885)));
    EXPECT_FALSE(QFile::exists(m_host.savePath));

    // Removing the lock opens the exports again.
    p->GetPanelProtection()->Unlock(0);
    // The save path is still the one refused above, where the file was shown not to exist, so
    // finding it afterwards proves that this export wrote it.
    m_host.ui.messages.clear();
    m_doc.ExportClfMagXml(0);
    EXPECT_EQ(m_host.saveDialogs, 1);
    EXPECT_TRUE(QFile::exists(m_host.savePath));
    EXPECT_TRUE(m_host.ui.messages.isEmpty()) << m_host.ui.messages.join(u'\n').toStdString();
}

// For variant 0 the extension follows the model's file type, 0 giving .ntf and 1 giving .xml.
// Variant 1 gives .xml even when the file type is 0.
TEST_F(RevoDocImportExportTest, GeometryExportChoosesItsFormatAndReportsFailure)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr) << m_host.ui.messages.join(u'\n').toStdString();
    CModelData* model = p->GetModelData();
    ASSERT_NE(model, nullptr);
    struct Case {
        int variant;
        int fileType;
        const char* ext;
    };
    for (const Case& c : {Case{0, 0, ".ntf"}, Case{0, 1, ".xml"}, Case{1, 0, ".xml"}}) {
        model->SetFileType(c.fileType);
        // Variant and file type are part of the name, as in geo00.ntf, geo01.xml and geo10.xml, so
        // a file left by one case cannot satisfy the check of the next.
        m_host.savePath = m_env.Path(QStringLiteral("geo%1%2%3").arg(c.variant).arg(c.fileType).arg(QLatin1String(c.ext)));
        m_host.ui.messages.clear();
        m_doc.ExportModelGeometry(0, c.variant);
        EXPECT_EQ(m_host.lastSaveRequest.defaultExt, QLatin1String(c.ext)) << c.variant << c.fileType;
        EXPECT_EQ(m_host.lastSaveRequest.defaultName, p->GetASEAData()->GetName());
        EXPECT_TRUE(QFile::exists(m_host.savePath)) << m_host.ui.messages.join(u'\n').toStdString();
        EXPECT_TRUE(m_host.ui.messages.isEmpty());
    }
    // The folder does not exist, so the file cannot be created, and the message has to repeat the
    // full path.
    m_host.savePath = m_env.Path(QStringLiteral("missing/folder/geo.ntf"));
    model->SetFileType(0);
    m_doc.ExportModelGeometry(0, 0);
    EXPECT_EQ(m_host.ui.messages.back(), QStringLiteral("Faild to Export the Model [%1].").arg(m_host.savePath));
}

TEST_F(RevoDocImportExportTest, ClfMagnificationExportAndImport)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr) << m_host.ui.messages.join(u'\n').toStdString();
    CASEAModelData* data = p->GetASEAData();
    // A reference into the analytical data, not a copy: the counts below see an import's effect
    // because it fills this same object.
    CClfMagData& mag = data->GetClfMagData();
    mag.RemoveAll();

    // Nothing to export: the message and no dialog.
    m_host.ui.messages.clear();
    m_doc.ExportClfMagXml(0);
    EXPECT_EQ(m_host.saveDialogs, 0);
    EXPECT_EQ(m_host.ui.messages, QStringList({Text(Str::MsgNoClfMag)}));

    const QString a = data->GetSubsystem(0);
    const QString b = data->GetSubsystem(1);
    mag.AddPair(a, b);
    const QString xml = m_env.Path(QStringLiteral("mag.xml"));
    m_host.savePath = xml;
    m_host.ui.messages.clear();
    m_doc.ExportClfMagXml(0);
    EXPECT_EQ(m_host.lastSaveRequest.defaultExt, QStringLiteral(".xml"));
    EXPECT_EQ(m_host.lastSaveRequest.defaultName, Text(Str::DefaultClfMagName));
    ASSERT_TRUE(QFile::exists(xml));
    EXPECT_TRUE(m_host.ui.messages.isEmpty());

    // Import over existing entries asks first; No keeps them and opens no dialog.
    m_host.openPath = xml;
    m_host.ui.answers = {IRevoUserInteraction::kIdNo};
    m_doc.ImportClfMagXml(0);
    // The question comes before the file dialog, so a user who wants to keep the entries never has
    // to pick a file.
    EXPECT_EQ(m_host.openDialogs, 0);
    EXPECT_EQ(mag.GetCount(), 1);

    // Yes: the file's entries replace them.
    mag.AddPair(data->GetSubsystem(2), data->GetSubsystem(3));
    ASSERT_EQ(mag.GetCount(), 2);
    m_host.ui.messages.clear();
    m_host.ui.answers = {IRevoUserInteraction::kIdYes};
    m_doc.ImportClfMagXml(0);
    EXPECT_EQ(mag.GetCount(), 1);
    EXPECT_GE(mag.FindPair(a, b), 0);
    EXPECT_EQ(m_host.ui.messages, QStringList({Text(Str::AskReplaceClfMag), Text(Str::MsgDone)}));
    EXPECT_TRUE(m_doc.IsModified());

    // With no entries, the import asks nothing.
    mag.RemoveAll();
    m_host.openPath = xml;
    m_host.ui.messages.clear();
    m_doc.ImportClfMagXml(0);
    EXPECT_EQ(mag.GetCount(), 1);
    EXPECT_EQ(m_host.ui.messages, QStringList({Text(Str::MsgDone)}));
}

// Feeds the import one damaged file after another and checks that each leaves the pairs, their
// values and the modified flag as they were. The cases share one model: a file that did change it
// would also upset the cases after it.
TEST_F(RevoDocImportExportTest, ClfMagnificationFileThatFailsKeepsThePairsAndSaysWhy)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr) << m_host.ui.messages.join(u'\n').toStdString();
    CASEAModelData* data = p->GetASEAData();
    CClfMagData& mag = data->GetClfMagData();
    mag.RemoveAll();
    const QString a = data->GetSubsystem(0);
    const QString b = data->GetSubsystem(1);
    // AddPair returns the index of the pair, which GetFunctionAt takes to reach its factors.
    CZoFunc* f = mag.GetFunctionAt(mag.AddPair(a, b));
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->GetDataCount(), 2);
    // 0.25 has an exact binary form, so it is written as "0.25" and can later be compared for
    // equality. The marked band, index 2, is the one read back through GetValueAt after each
    // failed import.
    f->DataValue(2) = 0.25;

    // A whole file of the same pair, to damage.
    m_host.savePath = m_env.Path(QStringLiteral("whole.xml"));
    m_doc.ExportClfMagXml(0);
    QFile file(m_host.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The negative factor case replaces exactly this text. Were it absent, the replacement would
    // change nothing and the case would import a valid file.
    ASSERT_TRUE(whole.contains("value=\"0.25\""));

    struct BadFile {
        const char* name;
        QByteArray bytes; ///< null: no file at all
        const char* why;  ///< part of the reason the user reads
    };
    // Each entry fails at a different stage: opening the file, parsing it, finding the functions,
    // checking the values. The cut file ends just before the first closing RealSpectrum tag. The
    // last entry works on a copy because replace changes the array in place and the whole file is
    // const.
    const BadFile files[] = {
        {"missing", QByteArray(), "No such file"},
        {"malformed", "<ClfMag><Pair", ", line 1: "},
        {"cut", whole.left(whole.indexOf("</RealSpectrum>")), ", line "},
        {"without functions", "<ClfMag xml_ver=\"1\"/>", "no \"SpectralFunctions\""},
        {"negative factor", QByteArray(whole).replace("value=\"0.25\"", "value=\"-0.25\""), "not a finite number"},
    };
    for (const BadFile& bad : files) {
        const QString path = m_env.Path(QStringLiteral("%1.xml").arg(QLatin1String(bad.name)));
        // Tests for null, not for empty: the null array of the missing case means that no file is
        // created, so the import fails on opening it.
        if (!bad.bytes.isNull())
            ASSERT_TRUE(WriteBytes(path, bad.bytes)) << bad.name;
        m_host.openPath = path;
        m_host.ui.messages.clear();
        // The pair survives every failed import, so the replace question comes up again in each
        // round and needs its Yes before the file is read.
        m_host.ui.answers = {IRevoUserInteraction::kIdYes};
        m_doc.SetModifiedFlag(false);
        m_doc.ImportClfMagXml(0);

        ASSERT_EQ(mag.GetCount(), 1) << bad.name;
        EXPECT_GE(mag.FindPair(a, b), 0) << bad.name;
        EXPECT_EQ(mag.GetValueAt(0, 2), 0.25) << bad.name;
        EXPECT_FALSE(m_doc.IsModified()) << bad.name;
        // The reason is kept by the magnification data itself. It is checked for the expected part
        // and then used to build the full message, so the user must be shown the same text.
        const QString why = mag.GetLastError();
        EXPECT_TRUE(why.contains(QLatin1String(bad.why))) << bad.name << ": " << why.toStdString();
        EXPECT_EQ(m_host.ui.messages,
                  QStringList({Text(Str::AskReplaceClfMag), Text(Str::MsgClfMagNotImported, {path, why})}))
            << bad.name;
    }
}

} // namespace

namespace {

// Takes the model database commands through cancelled dialogs, files that cannot be read or
// written, a full round trip and a locked model, all on the same project.
TEST_F(RevoDocImportExportTest, ModelDatabaseCommandsReportFailureAndRespectTheLock)
{
    CHSEAProject* p = AddSampleCar();
    ASSERT_NE(p, nullptr) << m_host.ui.messages.join(u'\n').toStdString();
    m_host.ui.messages.clear();
    // Cancelled dialogs do nothing.
    m_doc.ImportModelDatabase(0);
    m_doc.ExportModelDatabase(0);
    EXPECT_TRUE(m_host.ui.messages.isEmpty());
    // The requests are recorded although the dialogs were cancelled, which shows that both
    // commands did ask for a file.
    EXPECT_EQ(m_host.lastOpenRequest.defaultExt, QStringLiteral(".rvd"));
    EXPECT_EQ(m_host.lastSaveRequest.defaultExt, QStringLiteral(".rvd"));
    EXPECT_EQ(m_host.lastSaveRequest.flags, 6u);

    // A file that cannot be read or written is said; the model stays as it was.
    CASEAModelData* data = p->GetASEAData();
    m_host.openPath = m_env.Path(QStringLiteral("missing.rvd"));
    m_doc.ImportModelDatabase(0);
    m_host.savePath = m_env.Path(QStringLiteral("no/such/folder/out.rvd"));
    m_doc.ExportModelDatabase(0);
    EXPECT_EQ(m_host.ui.messages, QStringList({QStringLiteral("Faild to import the database."),
                                               QStringLiteral("Faild to export the database.")}));
    EXPECT_EQ(p->GetASEAData(), data);

    // Written and read back: the analytical data, recomputed from the model read, goes to the
    // project window again and the document is changed.
    m_host.ui.messages.clear();
    m_host.savePath = m_env.Path(QStringLiteral("car.rvd"));
    m_doc.ExportModelDatabase(0);
    ASSERT_TRUE(QFile::exists(m_host.savePath));
    m_host.openPath = m_host.savePath;
    // Loading the sample and the earlier steps may have left entries and a changed flag, so both
    // are reset to show the effect of this import alone.
    m_host.added.clear();
    m_doc.SetModifiedFlag(false);
    m_doc.ImportModelDatabase(0);
    EXPECT_TRUE(m_host.ui.messages.isEmpty()) << m_host.ui.messages.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(m_host.added.begin(), m_host.added.end(),
                            [&](const auto& a) { return a.first == 0 && a.second == data; }));
    EXPECT_TRUE(m_doc.IsModified());

    // A locked model is not exported, and no dialog opens.
    ASSERT_GT(p->GetTrimPartsProtection()->LockParts(QStringLiteral("pw"), {}), 0);
    // The earlier exports in this test already opened save dialogs, so the check is that the count
    // no longer grows.
    const int dialogs = m_host.saveDialogs;
    m_host.ui.messages.clear();
    m_doc.ExportModelDatabase(0);
    EXPECT_EQ(m_host.saveDialogs, dialogs);
    EXPECT_EQ(m_host.ui.messages, QStringList({Text(7885)}));
}

} // namespace

// Experimental SEA data: the file dialog, the model data's import, and on success the model's
// data sets shown anew in its tree; a model without hybrid data says so and changes nothing.
TEST_F(RevoDocImportExportTest, ExperimentalDataReplaceTheModelsDataSets)
{
    // MakeTestProject returns a raw pointer; wrapping it hands the ownership to the document, and
    // p stays only as a way to reach the project.
    CHSEAProject* p = m_doc.GetProject().AppendModelProject(std::unique_ptr<CHSEAProject>(MakeTestProject()));
    m_doc.ImportExperimentalData(0); // cancelled
    EXPECT_EQ(m_host.openDialogs, 1);
    EXPECT_EQ(m_host.lastOpenRequest.title, Text(Str::TitleImportExperimental));
    EXPECT_EQ(m_host.lastOpenRequest.defaultExt, QStringLiteral(".txt"));
    EXPECT_FALSE(m_doc.IsModified());

    m_host.openPath = m_env.Path(QStringLiteral("exp.txt"));
    ASSERT_TRUE(WriteBytes(m_host.openPath, ExperimentalFile(*p, QStringLiteral("#Experimental SEA Data"))));
    m_doc.ImportExperimentalData(0);
    // The same file is accepted further down once hybrid data exist, so the refusal here is due to
    // the model and not to the file.
    EXPECT_EQ(m_host.ui.messages.size(), 1); // no hybrid data to take them
    EXPECT_TRUE(m_host.added.empty());
    EXPECT_FALSE(m_doc.IsModified());

    auto* hybrid = new CHSEAModelData(p->GetASEADataBase(), p);
    m_host.ui.messages.clear();
    m_doc.ImportExperimentalData(0);
    EXPECT_TRUE(m_host.ui.messages.isEmpty()) << m_host.ui.messages.join(u'\n').toStdString();
    EXPECT_NE(hybrid->FindExpTDlfs(), nullptr);
    // Both the removal and the showing again must follow this order, analytical data before hybrid
    // data, under project index 0.
    const std::vector<CMElement*> shown{p->GetASEAData(), hybrid};
    EXPECT_EQ(m_host.removed, shown);
    ASSERT_EQ(m_host.added.size(), 2u);
    EXPECT_EQ(m_host.added[0], std::make_pair(0, shown[0]));
    EXPECT_EQ(m_host.added[1], std::make_pair(0, shown[1]));
    EXPECT_TRUE(m_doc.IsModified());
}

// The initial cavity intrinsic DLFs open in their table window: made (and shown in the tree) the
// first time, found later; a model without analytical data says so.
TEST_F(RevoDocImportExportTest, InitialCavityIDlfsOpenInTheirTable)
{
    CHSEAProject* p = m_doc.GetProject().AppendModelProject(std::unique_ptr<CHSEAProject>(MakeTestProject()));
    // Becomes model project 1, which has no analytical data and serves for the refusal at the end.
    m_doc.GetProject().AppendModelProject(std::make_unique<CHSEAProject>(QStringLiteral("Empty")));
    ASSERT_EQ(p->GetASEAData()->FindInitialCavityIDlfData(), nullptr);
    m_doc.ShowInitCavityIDlfData(0);
    // Fetched only after the command, since the check above established that the data did not
    // exist before it.
    CMElement* made = static_cast<CMElement*>(p->GetASEAData()->FindInitialCavityIDlfData());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_host.tables, std::vector<CMElement*>{made});
    ASSERT_EQ(m_host.added.size(), 1u);
    EXPECT_EQ(m_host.added[0], std::make_pair(0, made));

    m_doc.ShowInitCavityIDlfData(0);
    // The table opens twice for the same element, while the tree entry count stays at one because
    // the second call finds the data instead of making them.
    EXPECT_EQ(m_host.tables, (std::vector<CMElement*>{made, made}));
    EXPECT_EQ(m_host.added.size(), 1u);

    m_doc.ShowInitCavityIDlfData(1);
    EXPECT_EQ(m_host.tables.size(), 2u);
    EXPECT_EQ(m_host.ui.messages.size(), 1);
}

// A hybrid model text cut inside its one-watt section is refused whole: the data set it read
// first is taken back out.
TEST_F(RevoDocImportExportTest, AHybridModelTextRefusedAfterItsDataSetTakesTheDataSetBackOut)
{
    CHSEAProject* base = AddSampleCar();
    ASSERT_NE(base, nullptr);
    // Has no parent, so it is never a child of the base project and serves only as the source of
    // the text. The import must then create its own data set in the base project.
    CHSEAModelData hybrid(base->GetASEAData(), nullptr);
    const QString path = m_env.Path(QStringLiteral("hybrid.txt"));
    QString error;
    ASSERT_TRUE(CRevoDataText::WriteHSEAModel(hybrid, m_doc.GetProject().GetInputSubsystems(), path,
                                              m_doc.GetVersionStamp(), QDateTime::currentDateTime(), &error))
        << error.toStdString();

    // A one-watt section whose input lost its power: the file was cut after the section title.
    C1WInputPowerData oneWatt(QString(), nullptr, 60, hybrid.GetFreqDomainType(), hybrid.GetStartFreq(),
                              hybrid.GetEndFreq());
    oneWatt.CreateInputPowerFunc(hybrid.GetSubsystem(0), CHSEAGeneralData::kInputPower);
    QByteArray section;
    {
        // The buffer writes into section, and the inner block ends both the text file and the
        // buffer before those bytes are used.
        QBuffer buffer(&section);
        buffer.open(QIODevice::WriteOnly);
        CZoTextFile file(&buffer, path);
        ASSERT_TRUE(file.WriteString(CRevoProject::kOneWattSection + QLatin1Char('\n')) && oneWatt.Export(file));
    }
    const QByteArray whole = ReadBytes(path);
    const int children = base->GetChildCount();
    // "[Input powers]" has 14 characters, so adding 16 keeps the title and two bytes after it and
    // drops the power values. The part in front is a complete model text, which lets the reader
    // create the data set before it meets the damage.
    ASSERT_TRUE(WriteBytes(path, whole + section.left(section.indexOf("[Input powers]") + 16)));
    m_host.ui.messages.clear();
    EXPECT_FALSE(m_doc.GetProject().ImportModelDataFile(base, path));
    EXPECT_EQ(base->GetChildCount(), children);
    ASSERT_FALSE(m_host.ui.messages.isEmpty());
    EXPECT_TRUE(m_host.ui.messages.back().contains(QStringLiteral("has no power"))) << m_host.ui.messages.back().toStdString();

    // Whole, it is read with its one-watt set.
    ASSERT_TRUE(WriteBytes(path, whole + section));
    EXPECT_TRUE(m_doc.GetProject().ImportModelDataFile(base, path));
    // Two more than before the refused attempt: the hybrid data set and its one-watt set. Anything
    // left over from that attempt would make the count higher.
    EXPECT_EQ(base->GetChildCount(), children + 2);
}
