// The late-bound client against the test server over the session bus (CTest runs under
// dbus-run-session): starting and owning server processes, calls and their values, errors,
// object lifetimes, and what a dead or silent server looks like to the caller.
#include "automation/CAutoServer.h"
#include "automation/CAutoThreadBus.h"
#include "automation/CAutomationStats.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "ipc/CChildProcess.h"
#include "ipc/CProgressMemory.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

// Runs the CDispatch client against real server processes and checks both sides: what a call
// returns or throws, and what /proc, the bus and the call counters say about the server. The
// fixture gives each test an empty settings root that names the test server for one class, and
// Create() then starts a process from that entry. Tests talk to it through drivers and CDispParams
// lists, and a server ends when its last reference goes or when it is told to quit. Settings root,
// start timeout, remembered name ids and counters belong to the whole process, so tests set the
// root first and compare counter differences.
int g_argc = 1;
char g_arg0[] = "sea_automation_tests";
char* g_argv[] = {g_arg0, nullptr};
// QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are globals
// defined above it. As a global itself it is there before the first test runs, also for tests in
// other files of this binary that need an application.
QCoreApplication g_app(g_argc, g_argv);

// The same text serves as the settings key of the server program, as the class asked of
// CreateDispatch, and as the source a server exception is expected to name.
const QString kClass = QStringLiteral("AutoTest.Application");

// Waits for a condition another process brings about; the limit only keeps a broken run from
// hanging.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 60000)
{
    // A steady clock, so a change of the system time neither shortens nor stretches the limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        // The deadline is looked at only after done() said no, so the condition is tried at least
        // once even with a limit of 0. A done() that blocks is not interrupted.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Asks the bus daemon and waits for its answer. A question that fails also reads as false, because
// the reply then holds a default value.
bool NameOnBus(const QString& name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// An ended process keeps its /proc entry until its parent has reaped it, so true means ended and
// reaped. A driver that merely told its server to quit would not satisfy this.
bool ProcessGone(pid_t pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Runs the call and hands back a copy of what it threw, so that a test can compare the code in one
// line. When nothing is thrown the test is marked as failed but goes on, and the S_OK returned
// also fails a comparison with an error code. An exception of an unrelated type passes through to
// the test.
template <class F>
COleException OleError(F call)
{
    try {
        call();
    } catch (const COleException& e) {
        return e;
    }
    ADD_FAILURE() << "no COleException";
    return COleException(S_OK);
}

// A new fixture object, and with it a new directory, is made for each test, so settings written by
// one test are not seen by the next.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so without a bus each test
        // reports this one line instead of a string of follow-up errors.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        ASSERT_TRUE(m_dir.isValid());
        // Has to come before the entry is written below, otherwise the entry would land under
        // whatever root was set before.
        CSettingsStore::SetRootPath(m_dir.path());
        CSettingsStore(CDispatch::kProgramsKey)
            .WriteString(kClass, QStringLiteral(SEA_AUTOMATION_TESTSERVER));
        CDispatch::SetStartTimeout(60000);
    }
    void TearDown() override { CSettingsStore::SetRootPath(QString()); }

    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one. After a failed start the caller still gets a driver, so tests that cannot
    // go on without an object check GetIDispatch() themselves.
    CDispatch Create(const QDBusConnection& conn = QDBusConnection::sessionBus())
    {
        CDispatch app;
        QString error;
        EXPECT_TRUE(app.CreateDispatch(kClass, conn, &error)) << error.toStdString();
        return app;
    }

    // Destroyed after TearDown has moved the settings root away, so the directory is removed when
    // the settings no longer point into it.
    QTemporaryDir m_dir;
};

TEST_F(DispatchTest, CreatesItsOwnServerAndCallsByName)
{
    CDispatch app = Create();
    ASSERT_TRUE(app.GetIDispatch());
    // A name that begins with a colon is the unique name the bus gives to one connection. The
    // driver thus stays tied to this very process and cannot drift to another one that takes over
    // a well-known name.
    EXPECT_TRUE(app.ServiceName().startsWith(QLatin1Char(':')));
    EXPECT_EQ(app.ObjectPath(), QStringLiteral("/Application"));
    const pid_t pid = app.ServerProcessId();
    ASSERT_GT(pid, 0);
    // The server reports its own process id, which shows that the process the driver counts as its
    // child is the one that answers.
    EXPECT_EQ(app.CallLong(QStringLiteral("GetProcessID")), long(pid));
    EXPECT_TRUE(NameOnBus(AutoWire::ProcessName(kClass, pid)));

    CDispParams args(2);
    args.SetLong(0, 40);
    args.SetLong(1, 2);
    EXPECT_EQ(app.CallLong(QStringLiteral("Add"), &args), 42);
    EXPECT_EQ(app.CallLong(QStringLiteral("aDD"), &args), 42);
    // Look-ups ignore case, so three spellings of one name lead to the same member. The ids are
    // spelled out for the next two: (1 << 16) | 1 is 65537 and (2 << 16) | 3 is 131075, so an id
    // does not fit in 16 bits and must not be cut down to them.
    EXPECT_EQ(app.GetIDOfName(QStringLiteral("ADD")), 4);
    EXPECT_EQ(app.GetIDOfName(QStringLiteral("kind")), (1 << 16) | 1);
    EXPECT_EQ(app.GetIDOfName(QStringLiteral("describe")), (2 << 16) | 3);
    // The second "Add" entry is reached by its id only.
    EXPECT_EQ(app.InvokeMethod(21, VT_I4, &args).toInt(), 38);
    EXPECT_EQ(app.GetString(QStringLiteral("kind")), QStringLiteral("middle"));
}

// Record and TypeOf answer with a text of what they received, so the checks see the value and type
// that arrived at the server, not what the list holds on this side.
TEST_F(DispatchTest, ArgumentsArriveInOrderWithTheirTypes)
{
    CDispatch app = Create();
    CDispParams rec(3);
    rec.SetString(0, "front");
    rec.SetLong(1, 42);
    rec.SetBool(2, 2); // any nonzero is true
    EXPECT_EQ(app.CallString(QStringLiteral("Record"), &rec), QStringLiteral("\"front\"|42|true"));
    // The cast makes this a null character pointer rather than a bare nullptr. Null and empty text
    // have to stay apart on the way: this one is seen as <null>, the empty one below as a pair of
    // quotes.
    rec.SetString(0, static_cast<const char*>(nullptr));
    rec.SetBool(2, false);
    EXPECT_EQ(app.CallString(QStringLiteral("Record"), &rec), QStringLiteral("<null>|42|false"));
    rec.SetString(0, "");
    EXPECT_EQ(app.CallString(QStringLiteral("Record"), &rec), QStringLiteral("\"\"|42|false"));

    // One list reused in a loop, a text argument overwritten by a number.
    CDispParams one(1);
    for (int i = 0; i < 5; ++i) {
        one.SetString(0, QStringLiteral("n%1").arg(i));
        EXPECT_EQ(app.CallString(QStringLiteral("TypeOf"), &one), QStringLiteral("BSTR:n%1").arg(i));
        // The same position now changes its type as well as its value. With i = 3 the server sees
        // BSTR:n3 and then I4:3; a leftover of the text would show up here.
        one.SetLong(0, i);
        EXPECT_EQ(app.CallString(QStringLiteral("TypeOf"), &one), QStringLiteral("I4:%1").arg(i));
    }

    // How each setter's value reaches a VARIANT parameter.
    CDispatch child = app.CallDispatch(QStringLiteral("CreateChild"), [] {
        // Static because the lambda returns a pointer to it, and the call reads the list after the
        // lambda has returned.
        static CDispParams p(1);
        p.SetString(0, "kid");
        return &p;
    }());
    // Each row fills position 0 with one setter and names what TypeOf should see. 4000000000 lies
    // above 2147483647, the largest signed 32-bit number, so it must travel as unsigned. 0.1 is
    // written with 17 significant digits, enough to tell that the very same double arrived. The
    // rows that pass an object capture child by reference, so it has to outlive the loop.
    struct Case {
        std::function<void(CDispParams&)> set;
        const char* seen;
    } cases[] = {
        {[](CDispParams& p) { p.SetShort(0, -5); }, "I2:-5"},
        {[](CDispParams& p) { p.SetLong(0, 123456); }, "I4:123456"},
        {[](CDispParams& p) { p.SetULong(0, 4000000000ul); }, "UI4:4000000000"},
        {[](CDispParams& p) { p.SetFloat(0, 1.5f); }, "R8:1.5"}, // no single reals on the wire
        {[](CDispParams& p) { p.SetDouble(0, 0.1); }, "R8:0.10000000000000001"},
        {[](CDispParams& p) { p.SetBool(0, true); }, "BOOL:1"},
        {[](CDispParams& p) { p.SetString(0, QString::fromUtf8("a\tb \xe5\x89\x8d")); }, "BSTR:a\tb \xe5\x89\x8d"},
        {[](CDispParams& p) { p.SetVariant(0, QVariant()); }, "EMPTY"},
        {[](CDispParams& p) { p.ClearArg(0); }, "EMPTY"},
        {[](CDispParams& p) { p.SetDoubleArray(0, {1.0, 2.5}); }, "ARRAY(R8)[R8:1,R8:2.5]"},
        {[](CDispParams& p) { p.SetLongArray(0, {3, -4}); }, "ARRAY(I4)[I4:3,I4:-4]"},
        {[](CDispParams& p) { p.SetStringArray(0, {QStringLiteral("x"), QString()}); }, "ARRAY(BSTR)[BSTR:x,BSTR:]"},
        {[](CDispParams& p) { p.SetDoubleArray(0, {}); }, "ARRAY(R8)[]"},
        {[](CDispParams& p) { p.SetVariantArray(0, {1, QStringLiteral("y"), QVariant(), true}); },
         "ARRAY(VARIANT)[I4:1,BSTR:y,EMPTY,BOOL:1]"},
        {[](CDispParams& p) { p.SetDoubleArray2D(0, {{1.0, 2.0}, {3.0}}); },
         "ARRAY2D(R8)[ARRAY(R8)[R8:1,R8:2],ARRAY(R8)[R8:3]]"},
        {[&](CDispParams& p) { p.SetDispatch(0, child); }, "DISPATCH:AutoTest.Child"},
        {[](CDispParams& p) { p.SetDispatch(0, CDispatch()); }, "EMPTY"},
        {[&](CDispParams& p) { p.SetVariantArray(0, {QVariant::fromValue(child)}); },
         "ARRAY(VARIANT)[DISPATCH:AutoTest.Child]"},
    };
    for (const Case& c : cases) {
        // A new list for each row, so nothing that an earlier setter left behind can influence the
        // next result.
        CDispParams p(1);
        c.set(p);
        EXPECT_EQ(app.CallString(QStringLiteral("TypeOf"), &p), QString::fromUtf8(c.seen)) << c.seen;
    }
}

// Check gets a text, a flag that asks for failure, and two references it may write. With "wheel"
// and true it returns false and writes both; with "door" and false it returns true and writes only
// the note; with an empty text it writes neither.
TEST_F(DispatchTest, ByReferenceArgumentsBringBackWhatTheServerWrote)
{
    CDispatch app = Create();
    struct Case {
        const char* text;
        bool fail;
        QVariant note;  ///< after the call
        QVariant error;
    } cases[] = {{"wheel", true, QStringLiteral("seen wheel"), QStringLiteral("cannot check \"wheel\"")},
                 {"door", false, QStringLiteral("seen door"), QStringLiteral("kept")},
                 // Untouched references keep what the caller put in them, also nothing.
                 {"", false, QVariant(), QStringLiteral("kept")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared before the list, so the variables outlive the references to them that the list
        // holds.
        QVariant note;
        QVariant error = QStringLiteral("kept");
        CDispParams args(4);
        args.SetString(0, QString::fromLatin1(c.text));
        args.SetBool(1, c.fail);
        args.SetVariantRef(2, &note);
        args.SetVariantRef(3, &error);
        EXPECT_EQ(app.CallBool(QStringLiteral("Check"), &args), !c.fail);
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(error, c.error);
    }

    // Another value at a reference's position ends the reference: nothing is written back.
    QVariant dropped = QStringLiteral("before");
    CDispParams args(4);
    args.SetString(0, QStringLiteral("hood"));
    args.SetBool(1, true);
    args.SetVariantRef(2, &dropped);
    args.SetVariant(2, QVariant());
    EXPECT_EQ(args.RefPositions(), QList<int>{});
    // The flag asks for failure, so the call does run and returns false as it did for "wheel". The
    // only difference is that position 2 is a plain value now, and dropped therefore keeps
    // "before".
    EXPECT_FALSE(app.CallBool(QStringLiteral("Check"), &args));
    EXPECT_EQ(dropped, QVariant(QStringLiteral("before")));
}

TEST_F(DispatchTest, ResultsAreCoercedToWhatTheCallerAsks)
{
    CDispatch app = Create();
    // All uses share one static list, and each use overwrites its only position. The returned
    // pointer is good for one call; two echo() results in one expression would both show the later
    // value.
    auto echo = [&](const QVariant& v) {
        static CDispParams p(1);
        p.SetVariant(0, v);
        return &p;
    };
    EXPECT_EQ(app.CallVariant(QStringLiteral("Echo"), echo(2.5)), QVariant(2.5));
    EXPECT_EQ(app.CallString(QStringLiteral("Echo"), echo(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(app.CallLong(QStringLiteral("Echo"), echo(QStringLiteral("12"))), 12);
    EXPECT_EQ(app.CallBool(QStringLiteral("Echo"), echo(-7)), true);
    EXPECT_EQ(app.CallDouble(QStringLiteral("Echo"), echo(QVariant())), 0.0);
    EXPECT_FALSE(app.CallVariant(QStringLiteral("Echo"), echo(QVariant())).isValid());
    // Text that is no number must raise an error. A quiet 0 could not be told from a real result,
    // while an empty value, as two lines above, does count as 0.
    EXPECT_EQ(OleError([&] { app.CallLong(QStringLiteral("Echo"), echo(QStringLiteral("abc"))); }).m_sc,
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(OleError([&] { app.CallLong(QStringLiteral("Echo"), echo(QVariant::fromValue(QList<double>{1.0}))); }).m_sc,
              DISP_E_TYPEMISMATCH);

    // Arrays come back in their own form, one and two dimensions.
    const QVariantList mixed{1, QStringLiteral("two"), 3.5, QVariant(), QVariantList{false}};
    // A list of mixed types keeps the type of each element, including the empty one and the list
    // nested inside it.
    EXPECT_EQ(app.CallVariant(QStringLiteral("Echo"), echo(mixed)), QVariant(mixed));
    const QStringList names = app.GetPropertyByName(QStringLiteral("Names"), VT_ARRAY | VT_BSTR).toStringList();
    EXPECT_EQ(names, (QStringList{QStringLiteral("front"), QStringLiteral("rear"), QString::fromUtf8("\xe5\x89\x8d")}));
    CDispParams size(2);
    size.SetLong(0, 2);
    size.SetLong(1, 3);
    const QVariant m = app.CallVariant(QStringLiteral("Matrix"), &size);
    EXPECT_EQ(CAutoVariant::VarTypeOf(m), VT_ARRAY2D | VT_R8);
    EXPECT_EQ(m.value<QDoubleMatrix>(), (QDoubleMatrix{{0.5, 1.5, 2.5}, {10.5, 11.5, 12.5}}));
    // The same matrix asked for as integers: halves round to the even neighbour, so 0.5, 1.5, 2.5
    // become 0, 2, 2 and 10.5, 11.5, 12.5 become 10, 12, 12.
    EXPECT_EQ(app.InvokeMethodByName(QStringLiteral("Matrix"), VT_ARRAY2D | VT_I4, &size).value<QIntMatrix>(),
              (QIntMatrix{{0, 2, 2}, {10, 12, 12}}));
    // The rows add up to 4.5 and 34.5, together 39. The matrix received from the server goes back
    // to it as an argument, so both directions are covered.
    EXPECT_EQ(app.CallDouble(QStringLiteral("SumMatrix"), echo(m)), 39.0);
    EXPECT_EQ(app.CallDouble(QStringLiteral("Sum"), echo(QVariant::fromValue(QList<int>{1, 2, 3}))), 6.0);
}

TEST_F(DispatchTest, OptionalArgumentsAndProperties)
{
    CDispatch app = Create();
    // Two positions, of which only the first is filled. Scale then uses its default factor of 2
    // and gives 6.0, just as it does further down when the list has a single position.
    CDispParams p(2);
    p.SetDouble(0, 3.0);
    EXPECT_EQ(app.CallDouble(QStringLiteral("Scale"), &p), 6.0); // argument 2 left empty
    p.SetLong(1, 4);
    EXPECT_EQ(app.CallDouble(QStringLiteral("Scale"), &p), 12.0);
    CDispParams only(1);
    only.SetDouble(0, 5.0);
    EXPECT_EQ(app.CallDouble(QStringLiteral("Scale"), &only), 10.0);
    // The first argument has no default, so a call without a list is refused instead of being run
    // with a zero.
    EXPECT_EQ(OleError([&] { app.CallDouble(QStringLiteral("Scale")); }).m_sc, DISP_E_BADPARAMCOUNT);

    // A put carries the value last and one named argument; a later get with the list, none.
    CDispParams item(2);
    item.SetLong(0, 3);
    item.SetDouble(1, 7.5);
    app.PutPropertyByName(QStringLiteral("Item"), &item);
    EXPECT_EQ(item.NamedArgCount(), 1);
    EXPECT_EQ(item.NamedArg(), DISPID_PROPERTYPUT);
    // The list is emptied and then grown to one position, so that the get passes the index alone.
    // Left at two positions it would send 7.5 along as a second argument.
    item.SetCount(0);
    item.SetCount(1);
    item.SetLong(0, 3);
    EXPECT_EQ(app.GetDouble(QStringLiteral("Item"), &item), 7.5);
    EXPECT_EQ(item.NamedArgCount(), 0);

    CDispParams flag(1);
    flag.SetBool(0, true);
    app.PutPropertyByName(QStringLiteral("flag"), &flag);
    EXPECT_TRUE(app.GetBool(QStringLiteral("Flag")));
    // A method read as a property, a property called as a method.
    EXPECT_EQ(app.GetLong(QStringLiteral("GetProcessID")), long(app.ServerProcessId()));
    EXPECT_EQ(app.CallString(QStringLiteral("Title")), QStringLiteral("Automation test server"));
    EXPECT_EQ(app.GetFloat(QStringLiteral("Item"), &item), 7.5f);
    // 7.5 becomes 8, the even neighbour. The float check above can compare exactly because 7.5 has
    // an exact binary form.
    EXPECT_EQ(app.GetShort(QStringLiteral("Item"), &item), short(8));

    CDispParams title(1);
    title.SetString(0, "new");
    // Caught by hand because OleError returns a COleException by value, and the code checked here
    // is read from the COleDispatchException itself.
    try {
        app.PutPropertyByName(QStringLiteral("Title"), &title);
        ADD_FAILURE() << "a read-only property was set";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, kAutoSetNotSupportedCode);
    }
}

TEST_F(DispatchTest, ServerExceptionsArriveWithCodeAndText)
{
    CDispatch app = Create();
    CDispParams p(2);
    p.SetLong(0, 10);
    // The text holds quotes, a tab and a character of three UTF-8 bytes, so it comes back whole
    // only if nothing on the way escapes, trims or re-encodes it.
    p.SetString(1, QString::fromUtf8("Subsystem \"Roof\" was not found.\tsecond \xe5\x89\x8d"));
    try {
        app.InvokeMethodByName(QStringLiteral("Fail"), &p);
        ADD_FAILURE() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 10);
        EXPECT_EQ(e.m_strDescription, QString::fromUtf8("Subsystem \"Roof\" was not found.\tsecond \xe5\x89\x8d"));
        EXPECT_EQ(e.m_strSource, kClass);
        EXPECT_EQ(e.m_scError, DISP_E_EXCEPTION);
    }
    CDispParams bad(2);
    bad.SetString(0, "x");
    bad.SetLong(1, 1);
    const COleException e = OleError([&] { app.CallLong(QStringLiteral("Add"), &bad); });
    EXPECT_EQ(e.m_sc, DISP_E_TYPEMISMATCH);
    // The message counts arguments from 1 while the list counts positions from 0, so the bad text
    // at position 0 is reported as argument 1.
    EXPECT_TRUE(e.m_strText.contains(QStringLiteral("argument 1"))) << e.m_strText.toStdString();
}

// A member the server does not have, and a driver that holds no object, both act as if the answer
// were empty: getters give zero values, puts and calls do nothing. This differs from a server that
// has died or an object that is gone, where the same calls throw.
TEST_F(DispatchTest, MissingMembersAndEmptyDriversGiveZeroValues)
{
    CDispatch app = Create();
    const QString none = QStringLiteral("NoSuchMember");
    EXPECT_EQ(app.GetIDOfName(none), DISPID_UNKNOWN);
    EXPECT_EQ(app.GetLong(none), 0);
    EXPECT_EQ(app.GetDouble(none), 0.0);
    EXPECT_EQ(app.GetString(none), QString());
    EXPECT_FALSE(app.GetBool(none));
    EXPECT_FALSE(app.GetDispatch(none).GetIDispatch());
    EXPECT_FALSE(app.CallVariant(none).isValid());
    CDispParams v(1);
    v.SetDouble(0, 1.0);
    EXPECT_NO_THROW(app.PutPropertyByName(none, &v));
    EXPECT_NO_THROW(app.InvokeMethodByName(none));

    CDispatch empty;
    EXPECT_EQ(empty.GetIDOfName(QStringLiteral("Add")), DISPID_UNKNOWN);
    EXPECT_EQ(empty.CallLong(QStringLiteral("Add")), 0);
    EXPECT_EQ(empty.GetString(QStringLiteral("Title")), QString());
    EXPECT_EQ(empty.ServerProcessId(), 0);
}

// LiveChildren, counted in the server, shows when a child object really dies. The test starts a
// server of its own, so the count begins at 0 and the one child made here brings it to 1.
TEST_F(DispatchTest, ObjectsLiveWhileAClientHoldsThem)
{
    CDispatch app = Create();
    CDispParams name(1);
    name.SetString(0, "kid");
    CDispatch kid = app.CallDispatch(QStringLiteral("CreateChild"), &name);
    ASSERT_TRUE(kid.GetIDispatch());
    EXPECT_TRUE(kid.ObjectPath().startsWith(QStringLiteral("/obj/")));
    EXPECT_EQ(kid.ServerProcessId(), app.ServerProcessId());
    EXPECT_EQ(kid.GetString(QStringLiteral("name")), QStringLiteral("kid"));
    EXPECT_EQ(app.GetLong(QStringLiteral("LiveChildren")), 1);

    // Objects as arguments, and an object's way back to its parent.
    CDispParams arg(1);
    arg.SetDispatch(0, kid);
    EXPECT_EQ(app.CallString(QStringLiteral("ChildName"), &arg), QStringLiteral("kid"));
    CDispatch parent = kid.GetDispatch(QStringLiteral("Parent"));
    EXPECT_EQ(parent.ObjectPath(), QStringLiteral("/Application"));
    EXPECT_EQ(parent.GetString(QStringLiteral("Title")), QStringLiteral("Automation test server"));

    // Copies share the reference; it goes with the last of them (an argument list that holds
    // the object counts as one).
    arg.ClearAll();
    CDispatch copy = kid;
    kid.ReleaseDispatch();
    EXPECT_EQ(copy.GetString(QStringLiteral("Name")), QStringLiteral("kid"));
    CDispatch assigned;
    assigned = copy;
    // Self-assignment through a reference, as a container shuffle does it.
    CDispatch& same = assigned;
    // Must not let the reference go before taking it again. At this point copy still holds the
    // object as well; once copy is reset on the next line, assigned is the only holder and the
    // count must still be 1.
    assigned = same;
    copy = CDispatch();
    EXPECT_EQ(app.GetLong(QStringLiteral("LiveChildren")), 1);
    // Path and service are noted while the driver still holds the object, since the stale driver
    // below is built from them.
    const QString stalePath = assigned.ObjectPath();
    const QString service = assigned.ServiceName();
    assigned.ReleaseDispatch();
    EXPECT_EQ(app.GetLong(QStringLiteral("LiveChildren")), 0);

    // A driver that still names the released object: an error, not a crash, not a zero.
    CDispatch stale = CDispatch::Attach(QDBusConnection::sessionBus(), service, stalePath, false);
    EXPECT_EQ(OleError([&] { stale.GetString(QStringLiteral("Name")); }).m_sc, RPC_E_DISCONNECTED);

    // A server-owned object deleted by the server while we hold it.
    CDispatch kept = app.GetDispatch(QStringLiteral("Child"));
    EXPECT_EQ(kept.GetString(QStringLiteral("Name")), QStringLiteral("kept"));
    app.InvokeMethodByName(QStringLiteral("DeleteChild"));
    EXPECT_EQ(OleError([&] { kept.GetString(QStringLiteral("Name")); }).m_sc, RPC_E_DISCONNECTED);
    // Called by id as well, so the error cannot come from a name look-up but only from the object
    // being gone.
    EXPECT_EQ(OleError([&] { kept.InvokeMethod(1, VT_BSTR); }).m_sc, RPC_E_DISCONNECTED);
}

// Follows one counter through the test: 1 after the first name on the child class, 2 after the
// missing member, 3 after the application's own Name, still 3 with a second process of the
// program, 4 with an attached driver and 5 with a server whose tables are undeclared.
TEST_F(DispatchTest, NamesAreAskedOncePerClassOfAServerProgram)
{
    // A program file of its own (the ids of a program are remembered for the whole process).
    const QString program = m_dir.path() + QStringLiteral("/own-server");
    ASSERT_TRUE(QFile::link(QStringLiteral(SEA_AUTOMATION_TESTSERVER), program));
    // Replaces the entry written by SetUp and has to come before Create(), which reads the program
    // from it.
    CSettingsStore(CDispatch::kProgramsKey).WriteString(kClass, program);
    CDispatch app = Create();
    CDispParams name(1);
    name.SetString(0, "one");
    CDispatch one = app.CallDispatch(QStringLiteral("CreateChild"), &name);
    name.SetString(0, "two");
    CDispatch two = app.CallDispatch(QStringLiteral("CreateChild"), &name);
    CDispatch kept = app.GetDispatch(QStringLiteral("Child"));
    ASSERT_TRUE(one.GetIDispatch() && two.GetIDispatch() && kept.GetIDispatch());
    // Objects of one class share the path segment before their number; the application differs.
    const auto classOf = [](const CDispatch& d) { return d.ObjectPath().section(QLatin1Char('/'), 0, -2); };
    EXPECT_EQ(classOf(one), classOf(two));
    EXPECT_EQ(classOf(one), classOf(kept));
    EXPECT_NE(one.ObjectPath(), two.ObjectPath());

    // The counter runs on through the whole process, so only differences count. CreateChild and
    // Child were looked up above and are therefore not part of them.
    const long long start = CDispatch::NameLookups();
    EXPECT_EQ(one.GetString(QStringLiteral("Name")), QStringLiteral("one"));
    EXPECT_EQ(two.GetString(QStringLiteral("name")), QStringLiteral("two"));
    // Three objects and three spellings, but one question: the id is remembered for the class,
    // without regard to case.
    EXPECT_EQ(kept.GetString(QStringLiteral("NAME")), QStringLiteral("kept"));
    EXPECT_EQ(CDispatch::NameLookups() - start, 1) << "one look-up serves every object of the class";
    // A missing member is remembered as missing: still a zero result, no second question.
    EXPECT_EQ(one.GetLong(QStringLiteral("NoSuchMember")), 0);
    EXPECT_EQ(two.GetLong(QStringLiteral("NoSuchMember")), 0);
    EXPECT_EQ(CDispatch::NameLookups() - start, 2);
    // The same name on another class is that class's own question.
    const QString appName = app.GetString(QStringLiteral("Name"));
    EXPECT_EQ(CDispatch::NameLookups() - start, 3);

    // Another process of the same program file has the same tables: the ids are not asked again.
    CDispatch other = Create();
    ASSERT_NE(other.ServiceName(), app.ServiceName());
    EXPECT_EQ(other.GetString(QStringLiteral("Name")), appName);
    CDispParams third(1);
    third.SetString(0, "three");
    EXPECT_EQ(other.CallDispatch(QStringLiteral("CreateChild"), &third).GetString(QStringLiteral("name")),
              QStringLiteral("three"));
    EXPECT_EQ(CDispatch::NameLookups() - start, 3);
    // An object the server does not start is its own scope.
    CDispatch attached = CDispatch::Attach(QDBusConnection::sessionBus(), other.ServiceName(),
                                           QStringLiteral("/Application"), false);
    EXPECT_EQ(attached.GetString(QStringLiteral("Name")), appName);
    EXPECT_EQ(CDispatch::NameLookups() - start, 4);
    // A server that does not declare its tables fixed may make them at run time: each of its
    // processes is asked.
    qputenv("SEA_TESTSERVER_UNDECLARED_TABLES", "1");
    // The variable is set before the start because a process gets its environment when it is
    // started. It is removed right after, so servers started later do not inherit it.
    CDispatch undeclared = Create();
    qunsetenv("SEA_TESTSERVER_UNDECLARED_TABLES");
    EXPECT_EQ(undeclared.GetString(QStringLiteral("Name")), appName);
    EXPECT_EQ(CDispatch::NameLookups() - start, 5);
}

TEST_F(DispatchTest, LetGoReferencesGoWithTheNextCallToTheirServer)
{
    CDispatch app = Create();
    const pid_t pid = app.ServerProcessId();
    // Taken before the child is read for the first time. That the table has this size again after
    // the loop shows that the server-owned child leaves no entry behind either.
    const long table = app.GetLong(QStringLiteral("ExportedObjects"));
    ASSERT_GT(table, 0);
    CDispParams name(1);
    name.SetString(0, "variant");
    app.GetDispatch(QStringLiteral("Child")); // the server keeps it from now on
    // The baseline includes the child the server has just made for itself, so in the loop only
    // children made by CreateChild can raise the number.
    const long live = app.GetLong(QStringLiteral("LiveChildren"));
    // Many variants' objects, each let go after its last use: no call of its own for a
    // release, and the server's table does not grow.
    for (int variant = 0; variant < 40; ++variant) {
        CDispatch kid = app.CallDispatch(QStringLiteral("CreateChild"), &name);
        CDispatch kept = app.GetDispatch(QStringLiteral("Child"));
        ASSERT_EQ(kid.GetString(QStringLiteral("Name")), QStringLiteral("variant"));
        ASSERT_EQ(kept.GetString(QStringLiteral("Name")), QStringLiteral("kept"));
        // Read after the last use of both objects, so from here on only the releases could raise
        // the count. They raise it by nothing; the LiveChildren call that follows adds exactly one
        // and already reports the lower number, so the releases it carries are handled before its
        // member runs.
        const long long sent = CAutomationStats::CallsSent();
        kid.ReleaseDispatch();
        kept.ReleaseDispatch();
        ASSERT_EQ(CAutomationStats::CallsSent(), sent) << "variant " << variant;
        ASSERT_EQ(app.GetLong(QStringLiteral("LiveChildren")), live) << "variant " << variant;
        ASSERT_EQ(CAutomationStats::CallsSent(), sent + 1);
    }
    EXPECT_EQ(app.GetLong(QStringLiteral("ExportedObjects")), table);

    // A call that carries releases and fails still reports its failure, and the releases hold.
    CDispatch doomed = app.CallDispatch(QStringLiteral("CreateChild"), &name);
    ASSERT_TRUE(doomed.GetIDispatch());
    // This release waits and travels with the Fail call below. The failure must reach the caller
    // with its own code and text, and the child must be gone all the same.
    doomed.ReleaseDispatch();
    CDispParams fail(2);
    fail.SetLong(0, 1234);
    fail.SetString(1, "refused");
    try {
        app.InvokeMethodByName(QStringLiteral("Fail"), &fail);
        ADD_FAILURE() << "no COleDispatchException";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 1234);
        EXPECT_EQ(e.m_strDescription, QStringLiteral("refused"));
    }
    EXPECT_EQ(app.GetLong(QStringLiteral("LiveChildren")), live);

    // References let go last of all are released in one call as the server is let go, which
    // lets it end by itself.
    CDispatch last = app.CallDispatch(QStringLiteral("CreateChild"), &name);
    ASSERT_TRUE(last.GetIDispatch());
    const long long sent = CAutomationStats::CallsSent();
    last.ReleaseDispatch();
    EXPECT_EQ(CAutomationStats::CallsSent(), sent);
    // The waiting release of last and that of the application go out together, as a single call.
    // The process is checked without any waiting afterwards, so this line must return only when
    // the server has ended and been reaped.
    app.ReleaseDispatch();
    EXPECT_EQ(CAutomationStats::CallsSent(), sent + 1);
    EXPECT_TRUE(ProcessGone(pid));
}

TEST_F(DispatchTest, AThreadsOwnConnectionCarriesItsServers)
{
    QString threadClient;
    pid_t pid = 0;
    std::thread worker([&] {
        // Made before the driver, so it is destroyed after it: letting the server go still needs
        // the connection. An ASSERT in here leaves only the lambda, which is why the test looks at
        // pid again after the join.
        CAutoThreadBus bus;
        ASSERT_TRUE(bus.IsConnected());
        threadClient = bus.Connection().baseService();
        EXPECT_NE(threadClient, QDBusConnection::sessionBus().baseService());
        EXPECT_EQ(CDispatch::DefaultConnection().baseService(), threadClient);
        CDispatch app;
        QString error;
        ASSERT_TRUE(app.CreateDispatch(kClass, &error)) << error.toStdString();
        pid = app.ServerProcessId();
        EXPECT_EQ(app.GetString(QStringLiteral("Title")), QStringLiteral("Automation test server"));
    });
    worker.join();
    ASSERT_GT(pid, 0);
    // The thread let its driver go and closed its connection: the server and the name are gone.
    EXPECT_TRUE(ProcessGone(pid));
    // The name has to be waited for, since the bus daemon notices the closed connection in its own
    // time.
    EXPECT_TRUE(WaitUntil([&] {
        return !QDBusConnection::sessionBus().interface()->isServiceRegistered(threadClient).value();
    }));
    // This thread's default is the session bus.
    EXPECT_EQ(CDispatch::DefaultConnection().baseService(), QDBusConnection::sessionBus().baseService());
}

TEST_F(DispatchTest, EachClientGetsItsOwnServerThatEndsWithIt)
{
    // Two named connections have different unique names, so the bus and the servers see two
    // separate clients although both live in this process.
    QDBusConnection connA = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("clientA"));
    QDBusConnection connB = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("clientB"));
    ASSERT_TRUE(connA.isConnected());
    ASSERT_TRUE(connB.isConnected());
    {
        // The drivers live in a block of their own, so they are released before their connections
        // are closed below.
        CDispatch a = Create(connA);
        CDispatch b = Create(connB);
        const pid_t pidA = a.ServerProcessId();
        const pid_t pidB = b.ServerProcessId();
        ASSERT_GT(pidA, 0);
        ASSERT_GT(pidB, 0);
        EXPECT_NE(pidA, pidB);
        EXPECT_NE(a.ServiceName(), b.ServiceName());
        const QString nameA = AutoWire::ProcessName(kClass, pidA);
        const QString nameB = AutoWire::ProcessName(kClass, pidB);

        // A quits its server; B's goes on.
        a.InvokeMethodByName(QStringLiteral("Quit"));
        EXPECT_TRUE(WaitUntil([&] { return !NameOnBus(nameA); }));
        EXPECT_TRUE(NameOnBus(nameB));
        // A server on its way out may still answer that its objects are gone.
        const HRESULT hr = OleError([&] { a.GetLong(QStringLiteral("LiveChildren")); }).m_sc;
        EXPECT_TRUE(hr == RPC_E_SERVER_UNAVAILABLE || hr == RPC_E_DISCONNECTED) << hr;
        a.ReleaseDispatch();
        EXPECT_TRUE(ProcessGone(pidA)) << "our child is reaped when we let it go";

        // Releasing the last reference ends a server; a child object still holds it.
        CDispParams name(1);
        name.SetString(0, "x");
        CDispatch kid = b.CallDispatch(QStringLiteral("CreateChild"), &name);
        // The application driver is gone, yet kid still refers to the same process, so the server
        // has to stay. Only the release of kid ends it, and by then it is also reaped.
        b.ReleaseDispatch();
        EXPECT_TRUE(NameOnBus(nameB));
        EXPECT_EQ(kid.GetString(QStringLiteral("Name")), QStringLiteral("x"));
        kid.ReleaseDispatch();
        EXPECT_TRUE(ProcessGone(pidB));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("clientA"));
    QDBusConnection::disconnectFromBus(QStringLiteral("clientB"));

    // A client that dies without a word: its server notices the connection end and quits.
    const QString pidFile = m_dir.path() + QStringLiteral("/server.pid");
    // The test server program runs here in the role of a client: it starts a server, writes that
    // server's process id to the file and exits without letting go of it.
    CChildProcess client;
    ASSERT_TRUE(client.Start(QStringLiteral(SEA_AUTOMATION_TESTSERVER),
                             {QStringLiteral("--act-as-client=") + kClass,
                              QStringLiteral("--settings-root=") + m_dir.path(),
                              QStringLiteral("--pid-file=") + pidFile}));
    // The file is read only after the client has exited, so its content is complete and the
    // connection is closed.
    ASSERT_TRUE(client.WaitForExit(120000));
    ASSERT_EQ(client.ExitCode(), 0);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const qint64 orphan = f.readAll().trimmed().toLongLong();
    ASSERT_GT(orphan, 0);
    // Watches the bus name instead of /proc, because this server is not our child and we have no
    // say in when it is reaped.
    EXPECT_TRUE(WaitUntil([&] { return !NameOnBus(AutoWire::ProcessName(kClass, orphan)); }));
}

// The server writes the marker file once it is inside Sleep, and the second thread waits for that
// file before it kills. The signal therefore hits a running call. The sleep of 120000 is longer
// than the thread's limit of 60000, and the thread ends without a kill if the file never shows up.
TEST_F(DispatchTest, ADeadServerIsAnErrorNeverAZero)
{
    CDispatch app = Create();
    const pid_t pid = app.ServerProcessId();
    const QString marker = m_dir.path() + QStringLiteral("/sleeping");
    std::thread killer([&] {
        if (WaitUntil([&] { return QFile::exists(marker); }))
            ::kill(pid, SIGKILL);
    });
    CDispParams p(2);
    p.SetString(0, marker);
    p.SetLong(1, 120000);
    const COleException during = OleError([&] { app.CallLong(QStringLiteral("Sleep"), &p); });
    killer.join();
    EXPECT_EQ(during.m_sc, RPC_E_SERVER_UNAVAILABLE) << during.m_strText.toStdString();
    // Afterwards every call, the name look-up included, fails loudly.
    EXPECT_EQ(OleError([&] { app.GetLong(QStringLiteral("LiveChildren")); }).m_sc, RPC_E_SERVER_UNAVAILABLE);
    // A name that was never asked before cannot be answered from memory, so this look-up has to go
    // to the dead server.
    EXPECT_EQ(OleError([&] { app.GetIDOfName(QStringLiteral("NeverAskedBefore")); }).m_sc, RPC_E_SERVER_UNAVAILABLE);
}

TEST_F(DispatchTest, ASilentServerTimesOut)
{
    CDispatch app = Create();
    // The limit of 200 is far below the sleep of 3000, so the call gives up while the server is
    // still busy.
    app.SetCallTimeout(200);
    CDispParams p(2);
    p.SetString(0, "");
    p.SetLong(1, 3000);
    const COleException e = OleError([&] { app.CallLong(QStringLiteral("Sleep"), &p); });
    EXPECT_EQ(e.m_sc, RPC_E_TIMEOUT) << e.m_strText.toStdString();
    // Lifts the short limit. The next call is sent while the server still sleeps, and under the
    // limit of 200 it would time out as well.
    app.SetCallTimeout(0);
    EXPECT_EQ(app.GetLong(QStringLiteral("LiveChildren")), 0); // answers again once awake
}

TEST_F(DispatchTest, StartFailuresLeaveTheDriverEmpty)
{
    CDispatch app;
    QString error;
    // Takes the place of the entry from SetUp. The error has to name the program, so that a wrong
    // setting can be recognised from the message.
    CSettingsStore(CDispatch::kProgramsKey).WriteString(kClass, m_dir.path() + QStringLiteral("/missing"));
    EXPECT_FALSE(app.CreateDispatch(kClass, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
    EXPECT_FALSE(app.GetIDispatch());

    // This program starts but exits at once without claiming a name. The driver has to notice the
    // exit instead of sitting out the start timeout of 60000. Using the same driver again also
    // shows that a failed start leaves it usable.
    CSettingsStore(CDispatch::kProgramsKey).WriteString(kClass, QStringLiteral("/bin/false"));
    EXPECT_FALSE(app.CreateDispatch(kClass, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ended before"))) << error.toStdString();
    EXPECT_FALSE(app.GetIDispatch());

    // Without a setting the program beside ours, named after the class, is used.
    CSettingsStore(CDispatch::kProgramsKey).Remove(kClass);
    // Only the part of the class before the dot is used, in lower case: Revo.Application becomes
    // revo.
    EXPECT_EQ(CDispatch::ServerProgram(QStringLiteral("Revo.Application")),
              QCoreApplication::applicationDirPath() + QStringLiteral("/revo"));
}

TEST_F(DispatchTest, TheRunningObjectIsFoundByItsName)
{
    // A class name of its own, so no server started by the other tests can hold the active name
    // that the first look-up expects to be free.
    const QString cls = QStringLiteral("AutoTestRot.Application");
    CDispatch none;
    QString error;
    EXPECT_FALSE(none.GetActiveObject(cls, &error));
    EXPECT_FALSE(error.isEmpty());

    auto start = [&](CChildProcess& p) {
        ASSERT_TRUE(p.Start(QStringLiteral(SEA_AUTOMATION_TESTSERVER),
                            {QStringLiteral("--automation"), QStringLiteral("--automation-class=") + cls,
                             QStringLiteral("--register-active")}));
        // Returns only when the process is on the bus. The first server has to be up before the
        // second starts, or either of them could win the active name.
        ASSERT_TRUE(WaitUntil([&] { return NameOnBus(AutoWire::ProcessName(cls, p.Pid())); }));
    };
    CChildProcess first, second;
    start(first);
    start(second); // finds the name taken and does not wait for it

    CDispatch active;
    ASSERT_TRUE(active.GetActiveObject(cls, &error)) << error.toStdString();
    EXPECT_EQ(active.ServerProcessId(), 0); // not ours to end
    EXPECT_EQ(active.CallLong(QStringLiteral("GetProcessID")), long(first.Pid()));
    EXPECT_TRUE(active.GetBool(QStringLiteral("IsActive")));
    // The active name leads to the first server, so the second is reached by way of the name that
    // contains its process id, resolved to the connection that owns it.
    const QString secondOwner = QDBusConnection::sessionBus()
                                    .interface()
                                    ->serviceOwner(AutoWire::ProcessName(cls, second.Pid()))
                                    .value();
    CDispatch other = CDispatch::Attach(QDBusConnection::sessionBus(), secondOwner,
                                        AutoWire::kApplicationPath, false);
    EXPECT_FALSE(other.GetBool(QStringLiteral("IsActive")));

    // When the first one ends, the name is free again.
    active.InvokeMethodByName(QStringLiteral("Quit"));
    EXPECT_TRUE(first.WaitForExit(60000));
    EXPECT_EQ(first.ExitCode(), 0);
    // The second server is still running, yet the name has no owner: it did not queue for the name
    // and does not inherit it.
    EXPECT_FALSE(NameOnBus(AutoWire::ActiveName(cls)));
    // An attached driver does not own its process, so the second server is told to quit instead of
    // being let go.
    other.InvokeMethodByName(QStringLiteral("Quit"));
    EXPECT_TRUE(second.WaitForExit(60000));
}

TEST_F(DispatchTest, ProgressPublishedByTheServerIsReadHere)
{
    CDispatch app = Create();
    const pid_t pid = app.ServerProcessId();
    CProgressMemory::Values v;
    // Nothing has been published yet, so there is nothing to read. The process id was noted above
    // because it is still needed after the driver has let the server go.
    EXPECT_FALSE(CProgressMemory::Read(pid, &v));
    CDispParams p(3);
    p.SetLong(0, 0);
    p.SetLong(1, 50);
    p.SetLong(2, 3);
    ASSERT_TRUE(app.CallBool(QStringLiteral("Publish"), &p));
    ASSERT_TRUE(CProgressMemory::Read(pid, &v));
    EXPECT_EQ(v, (CProgressMemory::Values{0, 50, 3}));
    // Counts add up: 50 + 20 gives 70, and 3 + 0 stays 3. If Publish replaced the values, the
    // result would be 20 and 0.
    p.SetLong(1, 20);
    p.SetLong(2, 0);
    app.CallBool(QStringLiteral("Publish"), &p);
    ASSERT_TRUE(CProgressMemory::Read(pid, &v));
    EXPECT_EQ(v, (CProgressMemory::Values{0, 70, 3}));
    app.InvokeMethodByName(QStringLiteral("Quit"));
    // Waits for the process to end. Without it the read below could come before the server has
    // removed its memory.
    app.ReleaseDispatch();
    EXPECT_FALSE(CProgressMemory::Read(pid, &v)) << "the server removes its memory when it ends";
}

} // namespace

TEST_F(DispatchTest, AServerIsToldItsShareOfTheCoresOnlyWhenGivenOne)
{
    // The kernel separates the arguments with a zero byte and puts one after the last as well, so
    // empty parts are skipped. EXPECT is used because the lambda returns a value.
    const auto commandLine = [](pid_t pid) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\0'), Qt::SkipEmptyParts);
    };
    for (const int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        CDispatch app;
        QString error;
        ASSERT_TRUE(app.CreateDispatch(kClass, QDBusConnection::sessionBus(), &error, threads)) << error.toStdString();
        const QStringList args = commandLine(app.ServerProcessId());
        const QStringList given = args.filter(QStringLiteral("--automation-threads"));
        if (threads == 0)
            EXPECT_TRUE(given.isEmpty()) << given.join(QLatin1Char(' ')).toStdString();
        else
            EXPECT_EQ(given, QStringList{QStringLiteral("--automation-threads=3")});
        // Feeds the real command line, program name included, back to the server's own parser, so
        // both ends agree on the spelling of the option. Without the option the parser gives 0.
        EXPECT_EQ(CAutoServer::ParseArguments(args).threads, threads);
    }
    // What the server makes of the option; anything but a positive count leaves it its own choice.
    const struct {
        const char* argument;
        int threads;
    } cases[] = {{"--automation-threads=1", 1}, {"--automation-threads=16", 16}, {"--automation-threads=0", 0},
                 {"--automation-threads=-2", 0}, {"--automation-threads=two", 0}, {"--automation-threads=", 0}};
    // "-2" is a number but not positive and "two" is no number at all; both end as 0, just as the
    // missing value does.
    for (const auto& c : cases)
        EXPECT_EQ(CAutoServer::ParseArguments({QStringLiteral("--automation"), QString::fromLatin1(c.argument)}).threads,
                  c.threads)
            << c.argument;
}
