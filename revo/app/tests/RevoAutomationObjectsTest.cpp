// The application object and the document object of the model program, called the way the wire
// calls them (by name or dispatch id, arguments as automation values) but inside this process.
#include "RevoTestDocument.h"

#include "automation/AppProxy.h"
#include "shell/CRevoApp.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoServer.h"
#include "automation/COleException.h"
#include "ipc/CProgressMemory.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace {

// QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are at
// namespace scope and declared ahead of it.
int g_argc = 1;
char g_arg0[] = "revo_automation_tests";
char* g_argv[] = {g_arg0, nullptr};
// Built during static initialisation, so the application object exists before the first test runs.
QCoreApplication g_app(g_argc, g_argv);

// The client name used for the calls and for the exported document.
const QString kObjectsClient = QStringLiteral("c1");

// What a call raised. A code of 0 with an empty text means that nothing was caught.
struct ObjectsRaised {
    int code = 0;
    QString text;
};

// Drives the application object and the document object through the server, by name or by id, as a
// client would. SetUp exports only the application. A test that needs a document calls NewDocument
// for an empty one or OpenSample for one with a model, and both store the path that Doc uses.
class RevoAutomationObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_server.SetQuitHandler([this] { ++m_quits; });
        m_appPath = m_server.Export(&m_proxy, QString());
    }

    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(path, kObjectsClient, QString::fromLatin1(member), flags, args);
    }
    QVariant App(const char* member, int flags, const QVariantList& args = {})
    {
        return Call(m_appPath, member, flags, args);
    }
    QVariant Doc(const char* member, int flags, const QVariantList& args = {})
    {
        // Uses the path stored last, so a test has to open a document first. After the document is
        // closed the path stays, which lets a test call an object that is gone.
        return Call(m_docPath, member, flags, args);
    }

    /// Opens a new empty document and keeps its object's path.
    void NewDocument()
    {
        // A second call replaces the stored path, and Doc then speaks to the newer document.
        m_docPath = App("NewDocument", DISPATCH_METHOD).value<CAutoObjectRef>().path;
        // A fatal assertion in a helper leaves only the helper. The test itself goes on, with an
        // empty path.
        ASSERT_FALSE(m_docPath.isEmpty());
    }

    /// Opens the sample document (written by the test) and keeps its object's path.
    bool OpenSample()
    {
        // Answers bool instead of asserting, because fatal assertions need a void function. The
        // callers wrap it in ASSERT_TRUE, so a failed opening ends the test.
        const QString path = m_dir.filePath(QStringLiteral("car.revo"));
        const QString error = RevoTestDocument::Write(path);
        if (!error.isEmpty()) {
            ADD_FAILURE() << qPrintable(error);
            return false;
        }
        if (!App("OpenProjectFile", DISPATCH_METHOD, {path}).toBool())
            return false;
        // OpenProjectFile answers only true or false, so the document's object is exported here by
        // hand.
        m_docPath = m_server.Export(GetDocumentAuto(m_app), kObjectsClient);
        return true;
    }

    // Runs a call that must fail and returns its code and text. Exceptions other than dispatch
    // exceptions pass through to the test framework.
    template <class F>
    ObjectsRaised Raise(F call)
    {
        try {
            call();
        } catch (const COleDispatchException& e) {
            return {e.m_wCode, e.m_strDescription};
        }
        // The default result returned after this has code 0, which matches none of the codes the
        // tests expect.
        ADD_FAILURE() << "no automation exception";
        return {};
    }

    // Destroyed in reverse order, so the server goes before the proxy, the proxy before the
    // application it points to, and the folder after them.
    QTemporaryDir m_dir;
    CRevoApp m_app;
    AppProxy m_proxy{&m_app};
    CAutoServer m_server;
    QString m_appPath;
    QString m_docPath;
    int m_quits = 0;
};

// --- member tables ------------------------------------------------------------------------------

TEST_F(RevoAutomationObjectsTest, ApplicationMemberTableOrder)
{
    // A member's dispatch id follows from its position, counted from 1: ProjectFile has 1 and
    // IsVisible has 2. A client that stored an id would reach another member if one were inserted
    // or moved.
    const QStringList names = {"ProjectFile", "IsVisible", "Version", "SetVisible", "GetOpenFilename",
                               "OpenProjectFile", "CloseProjectFile", "GetHwnd", "GetProcessID",
                               "CloseWindows", "NewDocument", "DesktopCornerWindow",
                               "CreateProgressFileMapping", "CloseProgressFileMapping", "OpenProjectDocument",
                               "ReopenProjectDocument", "ReopenModelProject"};
    const CAutoClass& cls = AppProxy::AutoClass();
    // Checked before the loop, since a member added at the end would shift no position and the
    // loop alone would miss it.
    ASSERT_EQ(int(cls.Members().size()), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(cls.GetIDOfName(names[i].toLower()), CAutoClass::MakeDispID(0, i + 1)) << qPrintable(names[i]);
}

// Samples positions across the table instead of repeating all 80 names. A member inserted in the
// middle shifts the samples that follow it.
TEST_F(RevoAutomationObjectsTest, DocumentMemberTableOrderAndDuplicates)
{
    const CAutoClass& cls = CRevoDocAuto::AutoClass();
    ASSERT_EQ(cls.Members().size(), 80u);
    // The names are looked up in upper case here and in lower case for the application, so the
    // lookup must ignore case.
    const std::pair<const char*, int> positions[] = {
        {"FilePathName", 1}, {"ModelProjectCount", 3}, {"ModelProject", 10}, {"ImportInputPowerFile", 12},
        {"ImportQuillFromFile", 15}, {"ImportQuillOutputFromExcelWorkbook", 21}, {"UpdateModelProject", 22},
        {"Add1WInputPowerData", 26}, {"NewProject2", 31}, {"ForceDefaultSeptum", 35}, {"ResultMenuCount", 38},
        {"ResltCalcPcMenuId", 41}, {"CopyColorbar", 45}, {"Copy3Dmodel", 46}, {"ClickResltMenu", 54},
        {"SpinMoveXY", 57}, {"GetCameraInfo", 66}, {"OrthoCameraHeight", 69}, {"ExportHSEAModel", 70},
        {"UpdateExpTDLFData", 73}, {"NewProject1Rng", 79},
        {"CopyModelProjectData", 80}};
    for (const auto& [name, position] : positions)
        EXPECT_EQ(cls.GetIDOfName(QString::fromLatin1(name).toUpper()), CAutoClass::MakeDispID(0, position)) << name;
    // The second entries of two names answer only by id.
    EXPECT_EQ(cls.Members()[54].name, QStringLiteral("CopyColorbar"));
    // Members() counts from 0 and the ids from 1, so entries 54 and 55 have the ids 55 and 56. By
    // name the first entries answer, at 45 and 46.
    EXPECT_EQ(cls.Members()[55].name, QStringLiteral("Copy3Dmodel"));

    NewDocument();
    // Only a call by id can reach these two entries. Their answer is false because there is no
    // window to copy from.
    EXPECT_FALSE(m_server.InvokeById(m_docPath, kObjectsClient, CAutoClass::MakeDispID(0, 55), DISPATCH_METHOD, {}).toBool());
    EXPECT_FALSE(m_server.InvokeById(m_docPath, kObjectsClient, CAutoClass::MakeDispID(0, 56), DISPATCH_METHOD, {}).toBool());
}

// --- the application object ---------------------------------------------------------------------

TEST_F(RevoAutomationObjectsTest, ApplicationWithoutWindowOrDocument)
{
    // With no window and no document, the members answer with neutral values (false, 0, an empty
    // text or no value) instead of raising.
    EXPECT_FALSE(App("IsVisible", DISPATCH_PROPERTYGET).toBool());
    EXPECT_EQ(App("GetHwnd", DISPATCH_METHOD).toInt(), 0);
    EXPECT_EQ(App("GetProcessID", DISPATCH_METHOD).toInt(), int(::getpid()));
    EXPECT_FALSE(App("DesktopCornerWindow", DISPATCH_METHOD, {1}).toBool());
    EXPECT_TRUE(App("GetOpenFilename", DISPATCH_METHOD, {QString(), QString(), QString()}).toString().isEmpty());
    EXPECT_FALSE(App("ProjectFile", DISPATCH_PROPERTYGET).isValid());
    App("SetVisible", DISPATCH_METHOD, {true});
    // Asking for a visible window is accepted, but without a window the state stays as it was.
    EXPECT_FALSE(App("IsVisible", DISPATCH_PROPERTYGET).toBool());

    // Properties are read-only.
    try {
        // Goes to the server directly with the property-put flag. The refusal must carry the code
        // for a property that cannot be set, not just any error.
        m_server.Invoke(m_appPath, kObjectsClient, QStringLiteral("IsVisible"), DISPATCH_PROPERTYPUT, {true});
        ADD_FAILURE() << "a read-only property was set";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, kAutoSetNotSupportedCode);
    }
}

TEST_F(RevoAutomationObjectsTest, OpenProjectFileRefusesMissingFiles)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.revo"));
    // A null name, an empty name, a missing file and a folder are refused with a plain false. The
    // file further down exists but cannot be read as a document, and that raises an exception with
    // a reason.
    for (const QString& path : {QString(), QStringLiteral(""), missing, m_dir.path()})
        EXPECT_FALSE(App("OpenProjectFile", DISPATCH_METHOD, {path}).toBool()) << qPrintable(path);
    EXPECT_EQ(m_app.GetDocument(), nullptr);

    // A file that is not a document: the client learns why, nothing is half-open.
    const QString junk = m_dir.filePath(QStringLiteral("junk.revo"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a document");
    // Closed before the program opens it, so that the text is on disk and not still in the buffer.
    f.close();
    EXPECT_THROW(App("OpenProjectFile", DISPATCH_METHOD, {junk}), COleDispatchException);
    // The failed opening must not leave a document behind in the application.
    EXPECT_EQ(m_app.GetDocument(), nullptr);
}

TEST_F(RevoAutomationObjectsTest, ProgressMappingStartsAtZero)
{
    EXPECT_TRUE(App("CreateProgressFileMapping", DISPATCH_METHOD).toBool());
    // Starts from ones, so a Read that reported success without filling the values would be
    // noticed.
    CProgressMemory::Values v{1, 1, 1};
    ASSERT_TRUE(CProgressMemory::Read(::getpid(), &v));
    EXPECT_EQ(v, (CProgressMemory::Values{0, 0, 0}));
    // After the handle is closed, progress still goes to the view.
    App("CloseProgressFileMapping", DISPATCH_METHOD);
    m_app.GetProgress().SetProgressRange(0, 5);
    m_app.GetProgress().StepProgress();
    // The numbers are the low end, the high end and the position: a range up to 5 and one step
    // give 0,5,1.
    EXPECT_EQ(m_app.ReadProgressText(), "0,5,1");
    // Closing the handle left the memory readable, as the line above shows. It is found by process
    // id, which the tests of one process share, so it is removed here by hand.
    m_app.GetProgressMemory().Destroy();
}

// The client still holds the path after the document is gone, and a call on it must end in an
// error.
TEST_F(RevoAutomationObjectsTest, ClosedDocumentObjectRaisesInsteadOfCrashing)
{
    NewDocument();
    EXPECT_EQ(Doc("ModelProjectCount", DISPATCH_PROPERTYGET).toInt(), 0);
    App("CloseProjectFile", DISPATCH_METHOD);
    EXPECT_EQ(m_app.GetDocument(), nullptr);
    try {
        Doc("ModelProjectCount", DISPATCH_PROPERTYGET);
        ADD_FAILURE() << "a call on a closed document succeeded";
    } catch (const COleException& e) {
        // A closed document answers with the status of a disconnected object, carried by
        // COleException. An element that has gone, tested further down, raises a dispatch
        // exception with code 4 instead.
        EXPECT_EQ(e.m_sc, RPC_E_DISCONNECTED);
    }
}

TEST_F(RevoAutomationObjectsTest, CloseWindowsDiscardsTheDocumentAndQuits)
{
    NewDocument();
    // Unsaved changes must not keep the document open or stop the program from quitting.
    m_app.GetDocument()->SetModifiedFlag(true);
    App("CloseWindows", DISPATCH_METHOD);
    EXPECT_EQ(m_app.GetDocument(), nullptr);
    EXPECT_TRUE(m_server.QuitRequested());
}

TEST_F(RevoAutomationObjectsTest, FinalReleaseClosesTheDocument)
{
    NewDocument();
    // SetUp exported the application under an empty client name. This export gives the named
    // client a hold on it, and dropping that client is what must close the document.
    m_server.Export(&m_proxy, kObjectsClient);
    m_server.DropClient(kObjectsClient);
    EXPECT_EQ(m_app.GetDocument(), nullptr);
}

// --- the document: argument errors ----------------------------------------------------------------

TEST_F(RevoAutomationObjectsTest, BadCallsRaiseCodeTextAndPosition)
{
    // The document is empty on purpose: without model projects even index 0 is out of range, which
    // several rows use.
    NewDocument();
    // One bad call with the code, message and argument position it must raise. Position 0 stands
    // for a message that names no argument.
    struct Case {
        const char* member;
        int flags;
        QVariantList args;
        int code;
        int stringId;
        int position;
    };
    // Each value is wrong in one way: real numbers where a list of another type is wanted, a
    // camera array of 17 values instead of 18, and one of the right length that holds texts.
    const QVariant r8Array = QVariant::fromValue(QList<double>{1.0, 2.0});
    const QVariant shortCamera = QVariant::fromValue(QList<double>(17, 0.0));
    const QVariant textCamera = QVariant::fromValue(QStringList(18, QStringLiteral("1")));
    // Where several arguments are bad, the first one is named. ImportQuillFromFile with no file
    // name complains about argument 1, although its model index 0 is missing too; once a name is
    // given, the same index is reported as argument 2.
    const Case cases[] = {
        {"ModelProject", DISPATCH_PROPERTYGET, {-1}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"ModelProject", DISPATCH_PROPERTYGET, {0}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"BaseModelProject", DISPATCH_PROPERTYGET, {}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"CopyModelProject", DISPATCH_METHOD, {0, QString(), false}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"ImportQuillFromFile", DISPATCH_METHOD, {QString(), 0, QVariant()}, 2, RevoAutoStr::ArgNotFound, 1},
        {"ImportQuillFromFile", DISPATCH_METHOD, {QStringLiteral("/q.qpj"), 0, QVariant()}, 2, RevoAutoStr::ArgNotFound, 2},
        {"ImportQuillFromIDispatchRng", DISPATCH_METHOD, {QVariant(), QVariant()}, 2, RevoAutoStr::ArgNotFound, 1},
        {"NewProject2", DISPATCH_METHOD, {QStringLiteral("/m.cvl"), 1, QStringLiteral("a"), r8Array}, 2, RevoAutoStr::ArgInvalid, 4},
        {"NewProject2", DISPATCH_METHOD, {QStringLiteral("/m.cvl"), QStringLiteral("x"), QVariant(), QVariant()}, 2, RevoAutoStr::ArgInvalid, 2},
        {"NewProject1", DISPATCH_METHOD, {QString(), QVariant(), QVariant()}, 2, RevoAutoStr::ArgInvalid, 1},
        {"ImportHSEAModel", DISPATCH_METHOD, {QString(), QVariant()}, 2, RevoAutoStr::ArgInvalid, 1},
        {"CopyColorbar", DISPATCH_METHOD, {QStringLiteral("soon")}, 2, RevoAutoStr::ArgInvalid, 1},
        {"Copy3Dmodel", DISPATCH_METHOD, {true, QStringLiteral("soon")}, 2, RevoAutoStr::ArgInvalid, 2},
        {"SetCameraViewpoint", DISPATCH_METHOD, {shortCamera}, 5, RevoAutoStr::ArgBadType, 1},
        {"SetCameraViewpoint", DISPATCH_METHOD, {textCamera}, 5, RevoAutoStr::ArgBadType, 1},
        {"SetCameraViewpoint", DISPATCH_METHOD, {QVariant()}, 5, RevoAutoStr::ArgBadType, 1},
        {"ResltCalcIcMenuId", DISPATCH_PROPERTYGET, {0}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"ResultMenuName", DISPATCH_PROPERTYGET, {0}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"SetActiveTab", DISPATCH_METHOD, {0}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"UpdateModelProject", DISPATCH_METHOD, {0, QVariant()}, 3, RevoAutoStr::ArgOutOfRange, 1},
        {"ImportInputPowerFile", DISPATCH_METHOD, {QString(), QVariant(), QVariant()}, 2, RevoAutoStr::ArgInvalid, 1},
        {"ImportInputPowerFile", DISPATCH_METHOD, {QStringLiteral("/front.txt"), QStringLiteral("x"), QVariant()}, 2, RevoAutoStr::ArgInvalid, 2},
        {"ImportInputPowerFile", DISPATCH_METHOD, {QStringLiteral("/front.txt"), 0, QStringLiteral("x")}, 2, RevoAutoStr::ArgInvalid, 3},
        {"ImportInputPowerFile", DISPATCH_METHOD, {QStringLiteral("/front.txt"), 0, QVariant()}, 4, RevoAutoStr::NotMade, 0},
        {"GetInputPowerData", DISPATCH_METHOD, {QStringLiteral("front"), QVariant()}, 4, RevoAutoStr::NotMade, 0},
    };
    for (const Case& c : cases) {
        const ObjectsRaised r = Raise([&] { Doc(c.member, c.flags, c.args); });
        EXPECT_EQ(r.code, c.code) << c.member;
        // The position becomes the text put into the message: 4 gives "4", and 0 gives an empty
        // insert.
        const QString insert = c.position ? QString::number(c.position) : QString();
        // The whole text is compared, so a right code with the wrong argument number still fails.
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(c.stringId, insert)) << c.member << " " << qPrintable(r.text);
    }
}

// Model project 0 exists here, so the check gets past the index and reaches the name, argument 2.
// In the empty document above, the same member stops at argument 1.
TEST_F(RevoAutomationObjectsTest, CopyModelProjectRefusesAMissingNameBeforeAnyChange)
{
    ASSERT_TRUE(OpenSample());
    CRevoDoc* doc = m_app.GetDocument();
    const int models = Doc("ModelProjectCount", DISPATCH_PROPERTYGET).toInt();
    ASSERT_GE(models, 1);
    // Cleared after the opening, so that a flag found set later can only come from the refused
    // call.
    doc->SetModifiedFlag(false);
    const struct {
        const char* member;
        QVariantList args;
    } cases[] = {
        {"CopyModelProject", {0, QStringLiteral(""), false}},
        {"CopyModelProject", {0, QString(), true}},
        {"CopyModelProjectData", {0, QStringLiteral(""), false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // A null text and an empty one can look alike in the output, so the trace says which was
        // passed.
        SCOPED_TRACE(c.args.value(1).toString().isNull() ? "null name" : "empty name");
        const ObjectsRaised r = Raise([&] { Doc(c.member, DISPATCH_METHOD, c.args); });
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgInvalid, QStringLiteral("2"))) << qPrintable(r.text);
        // Count and flag together show that the name was checked before anything was copied or
        // marked as changed.
        EXPECT_EQ(Doc("ModelProjectCount", DISPATCH_PROPERTYGET).toInt(), models);
        EXPECT_FALSE(doc->IsModified());
    }
    // A name makes the copy under that name.
    const QString copy = Doc("CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("Named copy"), false}).value<CAutoObjectRef>().path;
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(Call(copy, "Name", DISPATCH_PROPERTYGET).toString(), QStringLiteral("Named copy"));
    // Only the call with a name added a model project; the three refused ones left nothing.
    EXPECT_EQ(Doc("ModelProjectCount", DISPATCH_PROPERTYGET).toInt(), models + 1);
}

TEST_F(RevoAutomationObjectsTest, InputSubsystemTableShowsAndEditsTheProjectsSources)
{
    ASSERT_TRUE(OpenSample());
    CRevoDoc* doc = m_app.GetDocument();
    // Added on the project directly and then read through the table object, which shows that the
    // two share one list.
    doc->GetProject().GetInputSubsystems().Add(QStringLiteral("Engine bay-"));
    const QString table = Doc("InputSubsystemTable", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(Call(table, "Count", DISPATCH_PROPERTYGET).toInt(), 1);
    EXPECT_EQ(Call(table, "Item", DISPATCH_PROPERTYGET, {0}).toString(), QStringLiteral("Engine bay-"));

    // The table is the project's own: an added name is an input subsystem at once.
    doc->SetModifiedFlag(false);
    EXPECT_EQ(Call(table, "Add", DISPATCH_METHOD, {QStringLiteral("Hood-F")}).toInt(), 1);
    EXPECT_TRUE(Doc("IsInputSubsystem", DISPATCH_METHOD, {QStringLiteral("Hood-F")}).toBool());
    // A change made through the table has to mark the document as modified, or it could be lost on
    // closing.
    EXPECT_TRUE(doc->IsModified());
    Call(table, "Clear", DISPATCH_METHOD);
    // Read on the project and not through the table, so that clearing a mere copy would be caught.
    EXPECT_EQ(doc->GetProject().GetInputSubsystems().GetCount(), 0);

    App("CloseProjectFile", DISPATCH_METHOD);
    // The client still holds the table after its project is gone. The call must raise code 4
    // instead of reaching into the closed document.
    const ObjectsRaised r = Raise([&] { Call(table, "Count", DISPATCH_PROPERTYGET); });
    EXPECT_EQ(r.code, 4);
}

TEST_F(RevoAutomationObjectsTest, WorksheetListTypes)
{
    // A model is needed so that index 0 is accepted and the check gets as far as the list. Without
    // one, the call stops at argument 2.
    ASSERT_TRUE(OpenSample());
    const QVariant r8Array = QVariant::fromValue(QList<double>{1.0, 2.0});
    // Integers, but in two dimensions. The element type is accepted and the shape is not, which
    // gives code 2, where a list of reals gives code 5.
    const QVariant i4Matrix = QVariant::fromValue(QIntMatrix{{1, 2}, {3, 4}});
    ObjectsRaised r = Raise([&] { Doc("ImportQuillFromFile", DISPATCH_METHOD, {QStringLiteral("/q.qpj"), 0, r8Array}); });
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgBadType, QStringLiteral("3")));
    r = Raise([&] { Doc("ImportQuillFromFile", DISPATCH_METHOD, {QStringLiteral("/q.qpj"), 0, i4Matrix}); });
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgInvalid, QStringLiteral("3")));
    // The by-reference form requires its list.
    r = Raise([&] { Doc("ImportQuillFromFile2", DISPATCH_METHOD, {QStringLiteral("/q.qpj"), 0, QVariant()}); });
    // A missing list has a code of its own, 11, apart from 5 for a wrong type and 2 for a wrong
    // shape.
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgMissing, QStringLiteral("3")));
    r = Raise([&] { Doc("ImportQuillFromIDispatchRng", DISPATCH_METHOD, {1, r8Array}); });
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgBadType, QStringLiteral("2")));
}

TEST_F(RevoAutomationObjectsTest, WindowMembersAnswerWithoutWindows)
{
    // An empty document is enough, since these members are about windows and not about a model.
    NewDocument();
    EXPECT_FALSE(Doc("Show3DWindow", DISPATCH_METHOD, {1}).toBool());
    EXPECT_FALSE(Doc("CopyColorbar", DISPATCH_METHOD, {QVariant()}).toBool());
    EXPECT_FALSE(Doc("Copy3Dmodel", DISPATCH_METHOD, {QVariant(), 5}).toBool());
    EXPECT_FALSE(Doc("SelectFreq", DISPATCH_METHOD, {0}).toBool());
    // The exception in this group: it answers true although there is no window.
    EXPECT_TRUE(Doc("DesktopCornerColorBar", DISPATCH_METHOD, {5}).toBool());
    EXPECT_FALSE(Doc("GetCameraInfo", DISPATCH_METHOD).isValid());
    EXPECT_EQ(Doc("OrthoCameraWidth", DISPATCH_PROPERTYGET).toFloat(), 0.0f);
    // The value is accepted without an error but goes nowhere, so the next read still gives 0.
    Doc("OrthoCameraWidth", DISPATCH_PROPERTYPUT, {2.5});
    EXPECT_EQ(Doc("OrthoCameraWidth", DISPATCH_PROPERTYGET).toFloat(), 0.0f);
    // A full camera array is accepted (there is no view to give it to).
    Doc("SetCameraViewpoint", DISPATCH_METHOD, {QVariant::fromValue(QList<double>(18, 0.5))});
    // Nothing to do on model 0, even without model projects.
    Doc("UpdateExpTDLFData", DISPATCH_METHOD, {0});
    EXPECT_EQ(Doc("ResultMenuCount", DISPATCH_PROPERTYGET).toInt(), 0);
}

// The values belong to the process and not to a document, so they also outlive a test. That is why
// the test resets them both at its start and at its end.
TEST_F(RevoAutomationObjectsTest, ForceDefaultAnswersAreProcessWide)
{
    NewDocument();
    CRevoDocAuto::ResetForceDefaults();
    // -1 means that no answer was forced. This keeps it apart from 0, which is a forced answer as
    // the next lines show.
    EXPECT_EQ(Doc("ForceDefaultAirgap", DISPATCH_PROPERTYGET).toInt(), -1);
    Doc("ForceDefaultAirgap", DISPATCH_PROPERTYPUT, {0});
    Doc("ForceDefaultSeptum", DISPATCH_PROPERTYPUT, {1});
    // A new document keeps them.
    NewDocument();
    // Read through the new document and with a lower-case name, so the lookup by name must ignore
    // case as well.
    EXPECT_EQ(Doc("forcedefaultairgap", DISPATCH_PROPERTYGET).toInt(), 0);
    EXPECT_EQ(Doc("ForceDefaultSeptum", DISPATCH_PROPERTYGET).toInt(), 1);
    CRevoDocAuto::ResetForceDefaults();
    // Read through the static function, which shows that the reset needs no document.
    EXPECT_EQ(CRevoDocAuto::ForceDefaultSeptumValue(), -1);
}

// --- the document with a model ----------------------------------------------------------------------

TEST_F(RevoAutomationObjectsTest, ModelProjectsAndStaleElementObjects)
{
    // Follows one model from the document to its elements, and then shows what becomes of an
    // object whose element is replaced.
    ASSERT_TRUE(OpenSample());
    EXPECT_EQ(Doc("ModelProjectCount", DISPATCH_PROPERTYGET).toInt(), 1);
    EXPECT_TRUE(Doc("FilePathName", DISPATCH_PROPERTYGET).toString().endsWith(QLatin1String("car.revo")));
    EXPECT_EQ(Doc("AppVersion", DISPATCH_PROPERTYGET).toString(),
              m_app.GetDocument()->GetKeyedData().GetString(CRevoDoc::kItemAppFileVersion));
    const QString model = Doc("BaseModelProject", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(Call(model, "Name", DISPATCH_PROPERTYGET).toString(), m_app.GetModelProject(0)->GetName());
    // The same element gives the same object.
    EXPECT_EQ(Doc("ModelProject", DISPATCH_PROPERTYGET, {0}).value<CAutoObjectRef>().path, model);

    // Keeps the path of the first set, as a client would. Adding a second set under the same name
    // then takes its element away.
    const QString setPath = Doc("AddRealInputPowerData", DISPATCH_METHOD, {QStringLiteral("P0")}).value<CAutoObjectRef>().path;
    ASSERT_FALSE(setPath.isEmpty());
    EXPECT_EQ(Call(setPath, "Name", DISPATCH_PROPERTYGET).toString(), QStringLiteral("P0"));
    // Replacing the set leaves a client's old object pointing at nothing: an error, no crash.
    Doc("AddRealInputPowerData", DISPATCH_METHOD, {QStringLiteral("P0")});
    // The old path does not pass over to the new set of the same name. It raises code 4.
    const ObjectsRaised r = Raise([&] { Call(setPath, "Name", DISPATCH_PROPERTYGET); });
    EXPECT_EQ(r.code, 4);
    CMElementList sets;
    // Looks up the sets by their ID, 60. A single hit shows that the second call replaced the set
    // instead of adding another.
    m_app.GetModelProject(0)->Find(60, sets, true);
    EXPECT_EQ(sets.GetSize(), 1);
}

TEST_F(RevoAutomationObjectsTest, OneWattInputPowerOfACompletedSource)
{
    ASSERT_TRUE(OpenSample());
    CHSEAProject* base = m_app.GetModelProject(0);
    ASSERT_NE(base, nullptr);
    // The first entry is read only if there is one. An empty table gives an empty name, and the
    // next assertion stops the test.
    QString plate = base->GetSubsystemTable().GetCount() > 0 ? base->GetSubsystemTable()[0] : QString();
    ASSERT_FALSE(plate.isEmpty());
    QString expected = plate;
    // Completes the name in place, so it works on a copy. The call below passes the original name,
    // and the set must hold the completed one.
    base->GetWaveType(expected, true);

    Doc("Add1WInputPowerData", DISPATCH_METHOD, {QStringLiteral("P1"), plate});
    // The cast gives null both when the set is missing and when it is of another type, so one
    // assertion covers both.
    auto* set = dynamic_cast<C1WInputPowerData*>(base->FindGeneralData(QStringLiteral("P1")));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetID(), 60);
    CZoPowerFunc* func = set->FindInputPowerFunc(expected);
    ASSERT_NE(func, nullptr) << qPrintable(expected);

    // A source name the model does not know stays as given; a null one is refused.
    Doc("Add1WInputPowerData", DISPATCH_METHOD, {QStringLiteral("P2"), QStringLiteral("Nowhere")});
    auto* other = dynamic_cast<C1WInputPowerData*>(base->FindGeneralData(QStringLiteral("P2")));
    ASSERT_NE(other, nullptr);
    // The unknown name must be found exactly as it was passed.
    EXPECT_NE(other->FindInputPowerFunc(QStringLiteral("Nowhere")), nullptr);
    const ObjectsRaised r = Raise([&] { Doc("Add1WInputPowerData", DISPATCH_METHOD, {QStringLiteral("P3"), QString()}); });
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgInvalid, QStringLiteral("2")));
    // The refusal has to come before the set is created, or an empty P3 would remain in the model.
    EXPECT_EQ(base->FindGeneralData(QStringLiteral("P3")), nullptr);
}

// A relative path depends on the working directory of the program, which a client in another
// process does not know. Such a path is answered with false, not with an exception.
TEST_F(RevoAutomationObjectsTest, ExportsRefuseRelativePaths)
{
    ASSERT_TRUE(OpenSample());
    EXPECT_FALSE(Doc("SaveAs", DISPATCH_METHOD, {QStringLiteral("relative.revo")}).toBool());
    EXPECT_FALSE(Doc("ExportASEAModel", DISPATCH_METHOD, {0, QStringLiteral("out.dat")}).toBool());
    // The path is valid here and the model index is not: the sample has one model project, so 5
    // does not exist. This too is answered with false.
    EXPECT_FALSE(Doc("ExportASEAModel", DISPATCH_METHOD, {5, m_dir.filePath(QStringLiteral("out.dat"))}).toBool());
    const QString copy = m_dir.filePath(QStringLiteral("copy.revo"));
    EXPECT_TRUE(Doc("SaveAs", DISPATCH_METHOD, {copy}).toBool());
    // SaveAs moves the document to the new path, so the Save that follows needs no argument.
    EXPECT_EQ(Doc("FilePathName", DISPATCH_PROPERTYGET).toString(), copy);
    EXPECT_TRUE(Doc("Save", DISPATCH_METHOD).toBool());
}

// Sends a camera to the array form and back. The direction comes back at length 1 and the angle
// passes through radians. The other values are untouched, and a whole-number type travels as the
// last of the 18 entries.
TEST(RevoCameraArray, RoundTripNormalisesTheDirectionOnly)
{
    RevoCameraInfo info;
    // Gives each place a different number, so that two swapped entries would show.
    for (int i = 0; i < 17; ++i)
        info.values[size_t(i)] = float(i + 1);
    // Entries 9 to 11 are the direction. (3, 0, 4) has length 5 and comes back as (0.6, 0, 0.8).
    info.values[9] = 3.0f;
    info.values[10] = 0.0f;
    info.values[11] = 4.0f;
    // An angle in degrees that the array holds in radians: 45 becomes about 0.7854.
    info.values[12] = 45.0f;
    info.type = 2;
    const QList<double> array = CRevoDocAuto::CameraToArray(info);
    ASSERT_EQ(array.size(), 18);
    EXPECT_FLOAT_EQ(float(array[12]), 45.0f * CRevoDocAuto::kDegToRad);
    EXPECT_EQ(array[17], 2.0);

    const RevoCameraInfo back = CRevoDocAuto::CameraFromArray(array);
    // These are compared exactly, because a float survives the way to double and back unchanged.
    // Entry 12 is left out: it is multiplied twice, and rounding can move it slightly.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16})
        EXPECT_EQ(back.values[size_t(i)], info.values[size_t(i)]) << i;
    EXPECT_NEAR(back.values[12], 45.0f, 1e-4);
    EXPECT_FLOAT_EQ(back.values[9], 0.6f);
    EXPECT_FLOAT_EQ(back.values[10], 0.0f);
    EXPECT_FLOAT_EQ(back.values[11], 0.8f);
    EXPECT_EQ(back.type, 2);

    // A zero direction stays zero; the type is truncated toward zero.
    QList<double> zero(18, 0.0);
    // Tells truncation from other rules: -1.7 gives -1, while rounding or rounding down would give
    // -2.
    zero[17] = -1.7;
    const RevoCameraInfo z = CRevoDocAuto::CameraFromArray(zero);
    // A zero direction has length 0, and dividing by it would give NaN, which would fail this
    // comparison.
    EXPECT_EQ(z.values[9], 0.0f);
    EXPECT_EQ(z.values[11], 0.0f);
    EXPECT_EQ(z.type, -1);
    // The conversion factors are made in single precision from pi as a single.
    EXPECT_EQ(CRevoDocAuto::kDegToRad, 3.1415927f * (1.0f / 180.0f));
    // The factor must differ from the one computed in double precision. Working it out in double
    // would change the last digits that clients receive.
    EXPECT_NE(double(CRevoDocAuto::kRadToDeg), 180.0 / 3.14159265358979323846);
}

} // namespace
