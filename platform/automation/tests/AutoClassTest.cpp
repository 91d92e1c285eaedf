// Member tables, dispatch ids and the server's call rules, in-process (no bus needed).
#include "CTestObjects.h"

#include "automation/CAutoClassDoc.h"
#include "automation/CAutoServer.h"

#include <QDBusConnection>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

constexpr DISPID Id(int level, int position)
{
    return DISPID((level << 16) | position);
}

TEST(AutoClass, DispatchIdsFollowTablePositionAndClassLevel)
{
    const CAutoClass& app = CTestApp::AutoClass();
    struct Case {
        const char* name;
        DISPID id;
    } cases[] = {
        {"Echo", Id(0, 1)},
        {"echo", Id(0, 1)},
        {"eChO", Id(0, 1)},
        {"Quit", Id(0, 20)},
        {"add", Id(0, 4)},       // the first "Add" wins over "ADD" at 21
        {"Kind", Id(1, 1)},      // the middle class hides the root's Kind
        {"Twice", Id(1, 2)},
        {"Describe", Id(2, 3)},  // two steps up to the root
        {"name", Id(2, 1)},
        {"NoSuchMember", DISPID_UNKNOWN},
        {"", DISPID_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.GetIDOfName(QString::fromLatin1(c.name)), c.id) << c.name;

    // The same member has another id on an object of another class.
    EXPECT_EQ(CTestRoot::AutoClass().GetIDOfName(QStringLiteral("Kind")), Id(0, 2));
    EXPECT_EQ(CTestChild::AutoClass().GetIDOfName(QStringLiteral("Describe")), Id(1, 3));
    EXPECT_EQ(CTestChild::AutoClass().GetIDOfName(QStringLiteral("Value")), Id(0, 2));

    // Ids resolve back to their entries; the duplicate is reachable by id only.
    EXPECT_EQ(app.MemberOf(Id(0, 21))->name, QStringLiteral("ADD"));
    EXPECT_EQ(app.MemberOf(Id(2, 3))->name, QStringLiteral("Describe"));
    EXPECT_EQ(app.MemberOf(Id(1, 1))->name, QStringLiteral("Kind"));
    for (DISPID bad : {DISPID(0), DISPID(-1), DISPID_PROPERTYPUT, Id(0, 28), Id(3, 1), Id(1, 3), Id(2, 0)})
        EXPECT_EQ(app.MemberOf(bad), nullptr) << bad;
}

TEST(AutoClass, TypedMembersDeclareTheirTypes)
{
    const CAutoClass& app = CTestApp::AutoClass();
    const CAutoMember* record = app.MemberOf(Id(0, 3));
    EXPECT_EQ(record->params, (std::vector<VARTYPE>{VT_BSTR, VT_I4, VT_BOOL}));
    EXPECT_EQ(record->vtResult, VT_BSTR);
    const CAutoMember* scale = app.MemberOf(Id(0, 5));
    EXPECT_EQ(scale->params, (std::vector<VARTYPE>{VT_R8, VT_VARIANT}));
    const CAutoMember* item = app.MemberOf(Id(0, 8));
    EXPECT_EQ(item->kind, CAutoMember::Property);
    EXPECT_EQ(item->params, (std::vector<VARTYPE>{VT_I4}));
    EXPECT_TRUE(item->put);
    EXPECT_FALSE(app.MemberOf(Id(0, 7))->put); // Title is read-only
    EXPECT_EQ(app.MemberOf(Id(0, 9))->vtResult, VT_DISPATCH);
    EXPECT_EQ(app.MemberOf(Id(0, 13))->vtResult, VT_ARRAY2D | VT_R8);
    EXPECT_EQ(app.MemberOf(Id(0, 14))->params, (std::vector<VARTYPE>{VT_ARRAY | VT_R8}));
    EXPECT_EQ(app.MemberOf(Id(0, 20))->vtResult, VT_EMPTY);
}

// A server without a bus: the registry and the call rules are the same.
class ServerRules : public ::testing::Test {
protected:
    ServerRules()
        : m_server(QDBusConnection(QStringLiteral("sea-no-bus")))
    {
        m_app.SetServer(&m_server);
        m_path = m_server.Export(&m_app, QString());
    }

    QVariant Call(const char* member, const QVariantList& args, int flags = DISPATCH_METHOD,
                  const QString& client = QStringLiteral("c1"))
    {
        return m_server.Invoke(m_path, client, QString::fromLatin1(member), flags, args);
    }

    template <class E>
    E Raises(const char* member, const QVariantList& args, int flags = DISPATCH_METHOD)
    {
        try {
            Call(member, args, flags);
        } catch (const E& e) {
            return e;
        }
        ADD_FAILURE() << member << " raised nothing";
        return E(0, QString());
    }

    CAutoServer m_server;
    CTestApp m_app;
    QString m_path;
};

TEST_F(ServerRules, ArgumentsAreCountedAndConverted)
{
    EXPECT_EQ(Call("Add", {2, 3}).toInt(), 5);
    // Text and reals are coerced to the declared type; halves round to even.
    EXPECT_EQ(Call("Add", {QStringLiteral(" 40 "), 2.5}).toInt(), 42);
    EXPECT_EQ(Call("Add", {QVariant(), true}).toInt(), -1); // empty is 0, true is -1

    struct Bad {
        const char* member;
        QVariantList args;
        HRESULT hr;
        const char* text;
    } bad[] = {
        {"Add", {1}, DISP_E_BADPARAMCOUNT, nullptr},
        {"Add", {1, 2, 3}, DISP_E_BADPARAMCOUNT, nullptr},
        {"Add", {QStringLiteral("x"), 1}, DISP_E_TYPEMISMATCH, "(argument 1)"},
        {"Add", {1, QVariant::fromValue(QList<double>{1.0})}, DISP_E_TYPEMISMATCH, "(argument 2)"},
        {"Add", {1, 1e12}, DISP_E_OVERFLOW, "(argument 2)"},
        {"Sum", {3.0}, DISP_E_TYPEMISMATCH, "(argument 1)"},
        {"SumMatrix", {QVariant::fromValue(QList<double>{1.0})}, DISP_E_TYPEMISMATCH, "(argument 1)"},
        {"Scale", {}, DISP_E_BADPARAMCOUNT, nullptr},
    };
    for (const Bad& b : bad) {
        const COleException e = Raises<COleException>(b.member, b.args);
        EXPECT_EQ(e.m_sc, b.hr) << b.member;
        if (b.text) {
            EXPECT_TRUE(e.m_strText.contains(QLatin1String(b.text))) << e.m_strText.toStdString();
        }
    }

    // Only optional (VARIANT) arguments may be left out; they arrive empty.
    EXPECT_DOUBLE_EQ(Call("Scale", {3.0}).toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(Call("Scale", {3.0, QVariant()}).toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(Call("Scale", {3.0, QStringLiteral("4")}).toDouble(), 12.0);
    const COleDispatchException e = Raises<COleDispatchException>("Scale", {3.0, QStringLiteral("four")});
    EXPECT_EQ(e.m_wCode, 5);
}

TEST_F(ServerRules, CallKindsOfMethodsAndProperties)
{
    // A get reaches a method, a method call reaches a property.
    EXPECT_EQ(Call("GetProcessID", {}, DISPATCH_PROPERTYGET).toInt(), Call("GetProcessID", {}).toInt());
    EXPECT_EQ(Call("Title", {}, DISPATCH_METHOD).toString(), QStringLiteral("Automation test server"));
    EXPECT_EQ(Call("Title", {}, DISPATCH_METHOD | DISPATCH_PROPERTYGET).toString(),
              QStringLiteral("Automation test server"));

    // Put: the value is the last argument, after the property's own arguments.
    Call("Value", {2.5}, DISPATCH_PROPERTYPUT);
    EXPECT_DOUBLE_EQ(Call("Value", {}, DISPATCH_PROPERTYGET).toDouble(), 2.5);
    Call("Item", {3, 7.5}, DISPATCH_PROPERTYPUT);
    EXPECT_DOUBLE_EQ(Call("Item", {3}, DISPATCH_PROPERTYGET).toDouble(), 7.5);
    EXPECT_EQ(Raises<COleDispatchException>("Item", {9}, DISPATCH_PROPERTYGET).m_wCode, 3);

    const COleDispatchException readOnly = Raises<COleDispatchException>("Title", {QStringLiteral("x")}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(readOnly.m_wCode, kAutoSetNotSupportedCode);
    EXPECT_EQ(Raises<COleException>("Add", {1, 2}, DISPATCH_PROPERTYPUT).m_sc, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Raises<COleException>("Value", {}, DISPATCH_PROPERTYPUT).m_sc, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Raises<COleException>("Add", {1, 2}, 0).m_sc, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Raises<COleException>("NoSuch", {}).m_sc, DISP_E_UNKNOWNNAME);

    // By id: the duplicate name reaches the second entry.
    EXPECT_EQ(m_server.InvokeById(m_path, QStringLiteral("c1"), Id(0, 21), DISPATCH_METHOD, {5, 3}).toInt(), 2);
    EXPECT_THROW(m_server.InvokeById(m_path, QStringLiteral("c1"), Id(0, 99), DISPATCH_METHOD, {}),
                 COleException);
}

TEST_F(ServerRules, ClientReferencesDecideTheLifeOfClientObjects)
{
    const QString c1 = QStringLiteral("c1"), c2 = QStringLiteral("c2");
    auto create = [&](const QString& client, const char* name) {
        return Call("CreateChild", {QString::fromLatin1(name)}, DISPATCH_METHOD, client)
            .value<CAutoObjectRef>()
            .path;
    };
    const QString a = create(c1, "a");
    const QString b = create(c1, "b");
    const QString c = create(c2, "c");
    // "/obj/<class>/<n>": the class's name made fit for a path, then the object's number.
    EXPECT_EQ(a.section(QLatin1Char('/'), 0, -2), QStringLiteral("/obj/AutoTest_Child"));
    EXPECT_NE(a, b);
    EXPECT_EQ(CTestChild::LiveCount(), 3);

    // A second client's reference keeps an object alive after the first one lets go.
    m_server.Invoke(a, c2, QStringLiteral("Describe"), DISPATCH_METHOD, {});
    EXPECT_EQ(m_server.ReferenceCount(m_server.ObjectAt(a)), 1);
    EXPECT_EQ(m_server.InvokeById(m_path, c2, Id(0, 24), DISPATCH_METHOD,
                                  {QVariant::fromValue(CAutoObjectRef{QString(), a})})
                  .toString(),
              QStringLiteral("a"));
    // The object passed as an argument counts no reference.
    EXPECT_EQ(m_server.ReferenceCount(m_server.ObjectAt(a), c2), 0);

    m_server.Release(b, c1);
    EXPECT_EQ(CTestChild::LiveCount(), 2);
    EXPECT_EQ(m_server.ObjectAt(b), nullptr);
    m_server.Release(b, c1); // a second release of a gone object is harmless

    // A call on the released object is an error, not a crash.
    try {
        m_server.Invoke(b, c1, QStringLiteral("Name"), DISPATCH_PROPERTYGET, {});
        ADD_FAILURE() << "a call on a released object succeeded";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, RPC_E_DISCONNECTED);
    }
    EXPECT_THROW(m_server.GetIDsOfNames(b, QStringLiteral("Name")), COleException);
    // As is passing it as an argument.
    EXPECT_THROW(m_server.InvokeById(m_path, c1, Id(0, 24), DISPATCH_METHOD,
                                     {QVariant::fromValue(CAutoObjectRef{QString(), b})}),
                 COleException);

    // A client whose connection ended loses all its references.
    m_server.DropClient(c2);
    EXPECT_EQ(CTestChild::LiveCount(), 1); // "c" is gone; "a" stays for c1
    EXPECT_NE(m_server.ObjectAt(a), nullptr);
    EXPECT_EQ(m_server.ObjectAt(c), nullptr);
    m_server.DropClient(c1);
    EXPECT_EQ(CTestChild::LiveCount(), 0);
}

TEST_F(ServerRules, ServerOwnedObjectsStayAndTheirDeletionIsSeen)
{
    const QString kept = Call("Child", {}, DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
    // Handing out the same object again gives the same path and one more reference.
    EXPECT_EQ(Call("Child", {}, DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path, kept);
    EXPECT_EQ(m_server.ReferenceCount(m_server.ObjectAt(kept), QStringLiteral("c1")), 2);
    m_server.Release(kept, QStringLiteral("c1"));
    m_server.Release(kept, QStringLiteral("c1"));
    EXPECT_EQ(CTestChild::LiveCount(), 1); // not the clients' to delete

    const QString again = Call("Child", {}, DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
    Call("DeleteChild", {});
    EXPECT_EQ(CTestChild::LiveCount(), 0);
    EXPECT_EQ(m_server.ObjectAt(again), nullptr);
    EXPECT_THROW(m_server.Invoke(again, QStringLiteral("c1"), QStringLiteral("Name"),
                                 DISPATCH_PROPERTYGET, {}),
                 COleException);
}

TEST_F(ServerRules, ServerExceptionsKeepCodeAndText)
{
    const COleDispatchException e = Raises<COleDispatchException>(
        "Fail", {10, QStringLiteral("Subsystem \"X\" was not found.")});
    EXPECT_EQ(e.m_wCode, 10);
    EXPECT_EQ(e.m_strDescription, QStringLiteral("Subsystem \"X\" was not found."));
}

TEST_F(ServerRules, TheCallGateSeesEachMemberAndMayRefuseIt)
{
    Call("Value", {2.5}, DISPATCH_PROPERTYPUT);
    // A gate that lets only reading members through, as a busy program does.
    QStringList seen;
    m_server.SetCallGate([&](const CAutoMember& m, bool put, const std::function<QVariant()>& run) {
        seen << QStringLiteral("%1%2%3").arg(m.name, put ? QStringLiteral(" put") : QString(),
                                             m.reads && !put ? QStringLiteral(" reads") : QString());
        if (put || !m.reads)
            throw COleDispatchException(1, QStringLiteral("busy"));
        return run();
    });
    struct Case {
        const char* member;
        QVariantList args;
        int flags;
        bool runs;
    } cases[] = {
        {"Value", {}, DISPATCH_PROPERTYGET, true},
        {"GetProcessID", {}, DISPATCH_METHOD, true},
        {"Value", {4.0}, DISPATCH_PROPERTYPUT, false},
        {"Add", {1, 2}, DISPATCH_METHOD, false},
        {"DeleteChild", {}, DISPATCH_METHOD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        if (c.runs)
            EXPECT_NO_THROW(Call(c.member, c.args, c.flags));
        else
            EXPECT_EQ(Raises<COleDispatchException>(c.member, c.args, c.flags).m_wCode, 1);
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Value reads"), QStringLiteral("GetProcessID reads"),
                                 QStringLiteral("Value put"), QStringLiteral("Add"), QStringLiteral("DeleteChild")}));
    m_server.SetCallGate(nullptr);
    EXPECT_DOUBLE_EQ(Call("Value", {}, DISPATCH_PROPERTYGET).toDouble(), 2.5); // the refused put changed nothing
}

TEST(AutoClass, AMethodReadsOnlyWhenItsTableSaysSo)
{
    // The name promises nothing: a "Get" that makes what it returns is a write, and a read may
    // be named anything.
    struct Probe : CAutoObject {
        const CAutoClass* GetAutoClass() const override { return nullptr; }
        int Value() const { return 0; }
    };
    CAutoClass cls(QStringLiteral("Probe"));
    cls.WriteMethod(QStringLiteral("GetLeakData"), &Probe::Value)
        .ReadMethod(QStringLiteral("SystemCount"), &Probe::Value)
        .ReadMethod(QStringLiteral("GetValue"), &Probe::Value)
        .WriteMethod(QStringLiteral("Isolate"), &Probe::Value);
    const struct {
        const char* name;
        bool reads;
    } cases[] = {{"GetLeakData", false}, {"SystemCount", true}, {"GetValue", true}, {"Isolate", false}};
    for (const auto& c : cases)
        EXPECT_EQ(cls.MemberOf(cls.GetIDOfName(QString::fromLatin1(c.name)))->reads, c.reads) << c.name;
}

/// A store whose one item is made the first time it is read.
class CLazyStore : public CAutoObject {
public:
    static const CAutoClass& AutoClass()
    {
        static const CAutoClass cls = [] {
            CAutoClass c(QStringLiteral("LazyStore"));
            c.Get(QStringLiteral("Item"), &CLazyStore::Item)
                .WritesWhen(&CLazyStore::Missing, QStringLiteral("when the store has none (it makes it)"))
                .ReadMethod(QStringLiteral("Count"), &CLazyStore::Count);
            return c;
        }();
        return cls;
    }
    const CAutoClass* GetAutoClass() const override { return &AutoClass(); }
    int Item()
    {
        if (m_made == 0)
            m_made = 1;
        return m_made;
    }
    bool Missing() const { return m_made == 0; }
    int Count() const { return m_made; }

private:
    int m_made = 0;
};

TEST(AutoClass, AReadThatMakesWhatIsMissingIsAWriteForTheCallsThatWould)
{
    CLazyStore store;
    CAutoServer server(QDBusConnection(QStringLiteral("sea-no-bus")));
    const QString path = server.Export(&store, QString());
    bool open = false; // a dialog waits: only reads pass
    QStringList seen;
    server.SetCallGate([&](const CAutoMember& m, bool put, const std::function<QVariant()>& run) {
        seen << m.name + (m.reads && !put ? QStringLiteral(" reads") : QStringLiteral(" writes"));
        if (open && (put || !m.reads))
            throw COleDispatchException(1, QStringLiteral("busy"));
        return run();
    });
    const auto get = [&](const char* member, int flags) {
        try {
            return server.Invoke(path, QStringLiteral("c1"), QString::fromLatin1(member), flags, {}).toString();
        } catch (const COleDispatchException& e) {
            return e.m_strDescription;
        }
    };
    open = true;
    EXPECT_EQ(get("Item", DISPATCH_PROPERTYGET), QStringLiteral("busy"));
    EXPECT_EQ(get("Count", DISPATCH_METHOD), QStringLiteral("0")); // nothing made
    open = false;
    EXPECT_EQ(get("Item", DISPATCH_PROPERTYGET), QStringLiteral("1"));
    open = true;
    EXPECT_EQ(get("Item", DISPATCH_PROPERTYGET), QStringLiteral("1"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Item writes"), QStringLiteral("Count reads"),
                                 QStringLiteral("Item writes"), QStringLiteral("Item reads")}));
    // The table's own entry stays a read; the documentation says when it writes.
    EXPECT_TRUE(CLazyStore::AutoClass().MemberOf(CLazyStore::AutoClass().GetIDOfName(QStringLiteral("Item")))->reads);
    EXPECT_TRUE(CAutoClassDoc::MemberTables({&CLazyStore::AutoClass()}, 3, true)
                    .contains(QStringLiteral("| 1 | `Item` | get, writes when the store has none (it makes it) |")));
}

// --- the documentation written from the tables -------------------------------------------------

TEST(AutoClassDoc, EveryDeclaredClassIsRegisteredOnce)
{
    // Declared in a header that many files of this program include: still one entry each.
    const std::vector<const CAutoClass*> classes = CAutoClass::Registered();
    for (const CAutoClass* cls : {&CTestRoot::AutoClass(), &CTestMiddle::AutoClass(), &CTestApp::AutoClass(),
                                  &CTestChild::AutoClass()})
        EXPECT_EQ(std::count(classes.begin(), classes.end(), cls), 1) << qPrintable(cls->Name());
}

TEST(AutoClassDoc, TablesShowIdsKindsArgumentsResultsAndTheChain)
{
    const QString doc = CAutoClassDoc::MemberTables({&CTestApp::AutoClass(), &CTestRoot::AutoClass()});
    const char* rows[] = {
        "### `AutoTest.Application`\n\nThen the members of `AutoTest.Middle` (high word 1), then `AutoTest.Root` "
        "(high word 2).\n\n| id | member | kind | arguments | result |\n|---:|---|---|---|---|\n"
        "| 1 | `Echo` | method | variant | variant |\n",
        "| 3 | `Record` | method | text, long, bool | text |\n",
        "| 5 | `Scale` | method | double, variant | double |\n",
        "| 8 | `Item` | get/put | long | double |\n",
        "| 9 | `CreateChild` | method | text | object |\n",
        "| 11 | `DeleteChild` | method |  | – |\n",
        "| 13 | `Matrix` | method | long, long | double[][] |\n",
        "| 14 | `Sum` | method | double[] | double |\n",
        "| 16 | `Names` | get |  | text[] |\n",
        "| 21 | `ADD` | method, by id only | long, long | long |\n",
        ("### `AutoTest.Root`\n\n| id | member | kind | arguments | result |\n|---:|---|---|---|---|\n"
         "| 1 | `Name` | get/put |  | text |\n| 2 | `Kind` | get |  | text |\n"),
    };
    for (const char* row : rows)
        EXPECT_TRUE(doc.contains(QString::fromUtf8(row))) << row << "\nin:\n" << qPrintable(doc);
    // Each class's own members only: the root's are not repeated under the application.
    EXPECT_EQ(doc.count(QStringLiteral("`Describe`")), 1);

    // Asked to, the tables tell the methods that only read.
    const QString marked = CAutoClassDoc::MemberTables({&CTestApp::AutoClass()}, 3, true);
    EXPECT_TRUE(marked.contains(QStringLiteral("| 19 | `GetProcessID` | method, reads |  | long |\n")));
    EXPECT_TRUE(marked.contains(QStringLiteral("| 4 | `Add` | method | long, long | long |\n")));
    EXPECT_TRUE(marked.contains(QStringLiteral("| 7 | `Title` | get |  | text |\n")));
}

TEST(AutoClassDoc, GeneratedPartsAreReplacedBetweenTheirMarkersOnly)
{
    const QString page = QStringLiteral("# Page\n\nBy hand.\n") + CAutoClassDoc::BeginMarker(QStringLiteral("tables")) +
                         QStringLiteral("\nold\nlines\n") + CAutoClassDoc::EndMarker(QStringLiteral("tables")) +
                         QStringLiteral("\nAfter.\n");
    QString edited = page;
    ASSERT_TRUE(CAutoClassDoc::ReplacePart(edited, QStringLiteral("tables"), QStringLiteral("new")));
    EXPECT_EQ(edited, QStringLiteral("# Page\n\nBy hand.\n<!-- begin generated: tables -->\nnew\n"
                                     "<!-- end generated: tables -->\nAfter.\n"));
    // Again with the same content: nothing changes.
    QString again = edited;
    ASSERT_TRUE(CAutoClassDoc::ReplacePart(again, QStringLiteral("tables"), QStringLiteral("new\n")));
    EXPECT_EQ(again, edited);
    // A part the page lacks, or whose end comes before its start, leaves the page alone.
    for (const QString& bad : {page, CAutoClassDoc::EndMarker(QStringLiteral("x")) + QStringLiteral("\n") +
                                         CAutoClassDoc::BeginMarker(QStringLiteral("x")) + QStringLiteral("\n")}) {
        QString unchanged = bad;
        EXPECT_FALSE(CAutoClassDoc::ReplacePart(unchanged, QStringLiteral("x"), QStringLiteral("new")));
        EXPECT_EQ(unchanged, bad);
    }
}

} // namespace
