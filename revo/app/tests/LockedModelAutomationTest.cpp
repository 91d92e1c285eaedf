// A locked model project's data reaches no other model project, file or workbook through the
// automation members, however the calls are combined: a copy of the sample document with its base
// model locked, each path tried in turn, called the way the wire calls them inside this process.
#include "automation/AppProxy.h"
#include "RevoTestDocument.h"
#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CModelExportGuard.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoServer.h"
#include "automation/COleException.h"
#include "element/CMElement.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The client name under which the document is exported and the calls are made.
const QString kClient = QStringLiteral("c1");
const QString kCabin = QStringLiteral("Cabin front");

// Opens a copy of the sample with at least two model projects and keeps the object paths of the
// first two. SetUp locks nothing: each test calls LockPanels itself, after it has collected the
// objects that a client could already hold.
class LockedModelAutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RevoTestDocument::EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Out()));
        const QString root = qEnvironmentVariable("SEA_SOURCE_DIR", QStringLiteral(SEA_SOURCE_DIR_DEFAULT));
        const QString path = m_dir.filePath(QStringLiteral("sample-car.revo"));
        // The program works on a copy, so the example in the source tree stays unchanged.
        ASSERT_TRUE(QFile::copy(root + QStringLiteral("/examples/sample-car.revo"), path));
        m_appPath = m_server.Export(&m_proxy, QString());
        // The document must be open before the next line can export its automation object.
        ASSERT_TRUE(Call(m_appPath, "OpenProjectFile", DISPATCH_METHOD, {path}).toBool());
        m_doc = m_server.Export(GetDocumentAuto(m_app), kClient);
        ASSERT_GE(Project().GetModelProjectCount(), 2);
        // The set LK is made while the model is still unlocked. The tests need it later for
        // solving, duplicating and removing.
        ASSERT_FALSE(Path(Call(m_doc, "Add1WInputPowerData", DISPATCH_METHOD,
                               {QStringLiteral("LK"), QStringLiteral("Engine bay")}))
                         .isEmpty());
        // Index 0 here and GetModelProject(0) in the tests mean the same model project, and
        // likewise index 1 for the other one.
        m_locked = Path(Call(m_doc, "ModelProject", DISPATCH_PROPERTYGET, {0}));
        m_other = Path(Call(m_doc, "ModelProject", DISPATCH_PROPERTYGET, {1}));
        ASSERT_FALSE(m_locked.isEmpty());
        ASSERT_FALSE(m_other.isEmpty());
    }

    CRevoProject& Project() { return GetDocumentAuto(m_app)->GetDocument()->GetProject(); }
    QString Out() const { return m_dir.filePath(QStringLiteral("out")); }
    QString OutFile(const char* name) const { return Out() + QLatin1Char('/') + QLatin1String(name); }
    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(path, kClient, QString::fromLatin1(member), flags, args);
    }
    QVariant Method(const QString& path, const char* member, const QVariantList& args = {})
    {
        // Passing both flags lets one helper serve methods such as Solve and properties such as
        // ASEAData.
        return Call(path, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }
    // A value that holds no object gives an empty path, which is what the isEmpty checks rely on.
    static QString Path(const QVariant& v) { return v.value<CAutoObjectRef>().path; }
    // Wraps a path as an object argument, so a result of one call can be handed to the next.
    static QVariant Ref(const QString& path) { return QVariant::fromValue(CAutoObjectRef{QString(), path}); }
    /// Elements in the subtree of a model project: what another project would gain.
    static int CountElements(const CMElement* e)
    {
        // Counts the element itself and then its descendants: a project with two children, one of
        // which has a child of its own, gives 4.
        int n = 1;
        for (const CMElement* c : e->GetChildren())
            n += CountElements(c);
        return n;
    }

    // Members are destroyed in reverse order: the server goes before the proxy it exports, the
    // proxy before the application it points to, and the folder last.
    QTemporaryDir m_dir;
    CRevoApp m_app;
    AppProxy m_proxy{&m_app};
    CAutoServer m_server;
    QString m_appPath;
    QString m_doc;
    QString m_locked;
    QString m_other;
};

// Runs each way out against the locked project and expects the same three things: the protection
// message, an unchanged element count in the other project, and an empty output folder.
TEST_F(LockedModelAutomationTest, NoMemberTakesALockedModelsDataElsewhere)
{
    CHSEAProject* locked = Project().GetModelProject(0);
    CHSEAProject* other = Project().GetModelProject(1);
    const QString analytical = locked->GetASEAData()->GetName();
    const QString asea = Path(Method(m_locked, "ASEAData"));
    // Solved before the lock is set, so the calculated tables below come from a result that the
    // client already holds.
    const QString result = Path(Method(m_locked, "Solve", {QStringLiteral("LK"), 1}));
    ASSERT_FALSE(asea.isEmpty());
    ASSERT_FALSE(result.isEmpty());

    // Each path by which data could leave the model project: a file, a workbook, the tree of
    // another model project (directly, or through a copy, a removed element or a calculated table
    // that a client holds), a copy of the whole model project.
    struct Leak {
        // The label that names the failing case in the test output.
        const char* path;
        std::function<void()> attempt;
    };
    // The lambdas only describe the attempts. They run in the loop further down, when the lock is
    // in place.
    const std::vector<Leak> leaks = {
        {"ExportData as text", [&] { Method(m_locked, "ExportData", {OutFile("a.txt"), analytical}); }},
        {"ExportData as workbook", [&] { Method(m_locked, "ExportData", {OutFile("a.xlsx"), analytical}); }},
        {"ExportData as archive", [&] { Method(m_locked, "ExportData", {OutFile("a.dat"), analytical, true}); }},
        {"ExportASEAModel", [&] { Method(m_doc, "ExportASEAModel", {0, OutFile("a.ntf")}); }},
        {"ExportJunctionAdjustment", [&] { Method(m_doc, "ExportJunctionAdjustment", {0, OutFile("j.xml")}); }},
        {"ExportHSEAModel", [&] { Method(m_doc, "ExportHSEAModel", {0, OutFile("h.txt")}); }},
        {"ExportSubsystemTrimData",
         [&] { Method(m_locked, "ExportSubsystemTrimData", {OutFile("t.dat"), QStringList{QStringLiteral("Roof front")}}); }},
        {"Duplicate into another model project", [&] { Method(asea, "Duplicate", {Ref(m_other)}); }},
        {"Duplicate, then Add to another model project",
         [&] { Method(m_other, "Add", {Ref(Path(Method(asea, "Duplicate")))}); }},
        {"a copy of a copy, then Add",
         [&] { Method(m_other, "Add", {Ref(Path(Method(Path(Method(asea, "Duplicate")), "Duplicate")))}); }},
        {"a calculated table, then Add", [&] { Method(m_other, "Add", {Ref(Path(Method(result, "CalcSPL", {kCabin})))}); }},
        {"a calculated table, then Duplicate into another model project",
         [&] { Method(Path(Method(result, "CalcSPL", {kCabin})), "Duplicate", {Ref(m_other)}); }},
        {"CopyModelProject, then ExportData of the copy",
         [&] {
             // The refusal may come from the copying or from the export of the copy. If the first
             // call raises, the second is not reached, and either way the loop sees the message.
             const QString copy = Path(Method(m_doc, "CopyModelProject", {0, QStringLiteral("Copy"), false}));
             Method(copy, "ExportData", {OutFile("c.txt"), analytical});
         }},
        {"Remove without destroying, then Add to another model project",
         [&] {
             const QString kept = Path(Method(m_doc, "GetInputPowerData", {QStringLiteral("LK")}));
             // Remove wants an index, so the element behind the client's object is looked up by
             // name and its position in the child list is computed: the third child gives 2.
             const CMElement* set = locked->FindOneChild(Method(kept, "Name").toString());
             const auto& children = locked->GetChildren();
             const int at = int(std::find(children.begin(), children.end(), set) - children.begin());
             // With false the element leaves the tree but is not destroyed, so the path in kept
             // could still be used for the Add that follows.
             Method(m_locked, "Remove", {at, false});
             Method(m_other, "Add", {Ref(kept)});
         }},
    };

    // The lock holds the trim sets of the base model.
    ASSERT_GT(locked->GetPanelProtection()->LockPanels(QStringLiteral("pw"), nullptr), 0);
    // Taken once, after the preparations. Comparing it after each attempt also catches an element
    // that arrived although an error was raised.
    const int otherElements = CountElements(other);
    for (const Leak& leak : leaks) {
        SCOPED_TRACE(leak.path);
        // Stays empty when the attempt raises nothing, and the comparison of the ending then
        // fails.
        QString raised;
        try {
            leak.attempt();
        } catch (const COleDispatchException& e) {
            raised = e.m_strDescription;
        }
        // Only the end is compared, so the text in front of the message may differ from member to
        // member.
        EXPECT_TRUE(raised.endsWith(CRevoAutoArgs::FormatText(CModelExportGuard::kMsgProtected))) << raised.toStdString();
        EXPECT_EQ(CountElements(other), otherElements);
        EXPECT_TRUE(QDir(Out()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The counterpart of the test above: it guards against a lock so wide that it stops copies inside
// the locked project or work on its neighbour.
TEST_F(LockedModelAutomationTest, DataOfALockedModelMayStayInItAndUnlockedDataMoves)
{
    CHSEAProject* locked = Project().GetModelProject(0);
    CHSEAProject* other = Project().GetModelProject(1);
    // A result above 0 shows that something was really locked. Without that, the successes below
    // would prove nothing.
    ASSERT_GT(locked->GetPanelProtection()->LockPanels(QStringLiteral("pw"), nullptr), 0);

    // Copies within the locked model project are its own business.
    const QString set = Path(Method(m_doc, "GetInputPowerData", {QStringLiteral("LK")}));
    const int children = locked->GetChildCount();
    // Given a target, Duplicate attaches the copy itself. Without one, as in the next line, it
    // gives a free copy that Add has to attach.
    EXPECT_FALSE(Path(Method(set, "Duplicate", {Ref(m_locked)})).isEmpty());
    EXPECT_TRUE(Method(m_locked, "Add", {Ref(Path(Method(set, "Duplicate")))}).toBool());
    // Two more children: one from the Duplicate with a target and one from the Add.
    EXPECT_EQ(locked->GetChildCount(), children + 2);

    // The other model project's data is not held by the lock.
    const QString free = Path(Method(Path(Method(m_other, "ASEAData")), "Duplicate"));
    const int otherChildren = other->GetChildCount();
    EXPECT_TRUE(Method(m_other, "Add", {Ref(free)}).toBool());
    EXPECT_EQ(other->GetChildCount(), otherChildren + 1);
    // The same member that is refused for the locked project succeeds here, although both belong
    // to one document.
    EXPECT_TRUE(Method(m_other, "ExportData", {OutFile("b.txt"), other->GetASEAData()->GetName()}).toBool());
    EXPECT_TRUE(QFile::exists(OutFile("b.txt")));
}

} // namespace
