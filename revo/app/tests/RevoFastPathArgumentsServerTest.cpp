// The model program's internal fast paths (the bulk writes, the one-call isolation, trim edits,
// copies, reopens and whole reads the design program sends) check every argument before their
// first change. A real client sends each a table of bad arguments (empty and ragged lists, unknown
// names and indices, kept-ID lists that leave out the data the call writes to, NaN and infinite
// values, huge counts) over the test's own bus: each call is refused with the member's code and a
// text naming the argument, the document reads back as before (unsaved changes included), and
// the server, run with the sanitizers, lives on and ends cleanly.
#include "RevoBusClients.h"

#include "automation/CAutoVariant.h"

#include "SeaRevoServer.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace RevoBusClients;

// NaN compares false with any limit, so a plain test such as x < 0 lets it through. That is why
// the tables give it rows of its own beside the infinite values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const QString kApp = QStringLiteral("/Application");

/// An answer as text, every number to the last bit, so that two reads compare exactly.
QString Dump(const QVariant& v)
{
    // A mixed list recurses, so a nested list keeps its own brackets: a list of the int 3 and an
    // empty value reads [3,<empty>].
    if (v.userType() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& item : v.toList())
            parts << Dump(item);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // A typed list of doubles is a type of its own and not a QVariantList, and QVariant::toString
    // has no text for it. Without this branch two different spectra would read alike. The %a
    // format writes the exact binary value, 0.5 as 0x1p-1, so no difference is rounded away.
    if (v.userType() == qMetaTypeId<QList<double>>()) {
        QStringList parts;
        for (double d : v.value<QList<double>>())
            parts << QString::asprintf("%a", d);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (v.userType() == qMetaTypeId<QList<int>>()) {
        QStringList parts;
        for (int i : v.value<QList<int>>())
            parts << QString::number(i);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Texts are joined with a bar, numbers with a comma. An empty list reads [] whatever its type,
    // which is what the rows expecting [] compare with.
    if (v.userType() == QMetaType::QStringList)
        return QLatin1Char('[') + v.toStringList().join(QLatin1Char('|')) + QLatin1Char(']');
    if (v.userType() == QMetaType::Double)
        return QString::asprintf("%a", v.toDouble());
    // An invalid variant gets a visible mark, so a call that answers nothing differs from one that
    // answers an empty text.
    return v.isValid() ? v.toString() : QStringLiteral("<empty>");
}

/// What one shell's trims hold, read from GetTrimOutline.
struct OutlineShell {
    QString name;
    int leaks = 0;
    int damping = 0;
    // False for a face the outline marks as absent; its layer list then stays empty.
    bool face[2] = {false, false};
    // One entry for each trim, in outline order, so layers[0][0] is the number of layers of the
    // first trim on face 0.
    QList<int> layers[2]; // per trim of the face
};

QList<OutlineShell> ParseOutline(const QStringList& o)
{
    // The outline is one flat list of texts in which a count is followed by that many entries. For
    // example A, 1, 2, x, y, 0, 0, 1, c, 1, s, 3, p, q, r, 0 is shell A with two leaks, no
    // damping, no face 0, and a face 1 whose one trim has three layers.
    QList<OutlineShell> shells;
    qsizetype i = 0;
    // Past the end this gives an empty text, which converts to 0, so an outline that stops early
    // yields zeros instead of a read outside the list.
    const auto next = [&]() { return i < o.size() ? o[i++] : QString(); };
    while (i < o.size()) {
        OutlineShell shell;
        shell.name = next();
        // A shell without the mark 1 takes up just its name and the mark. It is left out of the
        // result, and the loop goes on at the next name.
        if (next() != QLatin1String("1"))
            continue;
        // The reads must keep the outline's order: each count is taken first, then the index jumps
        // over that many entries, whose content is not needed here. One field missed would shift
        // everything after it.
        shell.leaks = next().toInt();
        i += shell.leaks;
        shell.damping = next().toInt();
        i += shell.damping;
        for (int f = 0; f < 2; ++f) {
            shell.face[f] = next() == QLatin1String("1");
            // An absent face has no cavity, trim count or trims after its mark, so nothing more
            // may be read for it.
            if (!shell.face[f])
                continue;
            next(); // cavity
            const int trims = next().toInt();
            for (int t = 0; t < trims; ++t) {
                next(); // given by spectra
                const int layers = next().toInt();
                i += layers;
                const int damping = next().toInt();
                i += damping;
                shell.layers[f] << layers;
            }
        }
        shells << shell;
    }
    return shells;
}

// Each test gets its own server process and its own copy of the sample document. A test takes a
// snapshot, hands it with its table to ExpectRefused, and only then makes calls that are meant to
// change the document.
class RevoFastPathArgumentsServerTest : public SeaRevoServer::Fixture {
protected:
    void SetUp() override
    {
        // The base comes first because the document is copied into its temporary folder. The rest
        // is a chain too: the client must be connected before the server starts with it, and the
        // document open before Attach can ask for its parts.
        SeaRevoServer::Fixture::SetUp();
        m_document = m_dir.filePath(QStringLiteral("car.revo"));
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(m_document));
        ASSERT_TRUE(m_client.IsConnected());
        QString error;
        ASSERT_TRUE(m_server.Start(QStringLiteral(REVO_PROGRAM), m_client, QString(), {}, &error)) << qPrintable(error);
        ASSERT_TRUE(Call(kApp, "OpenProjectFile", {m_document}).toBool());
        Attach();
    }

    void TearDown() override
    {
        // A test that already lost its server skips the closing call and goes straight to the exit
        // checks, which then report how the process ended.
        if (m_server.Process().IsRunning()) {
            // An error raised while the windows close is dropped here. What counts is that the
            // process ends within the two minutes below.
            try {
                Call(kApp, "CloseWindows");
            } catch (const COleException&) {
            }
            EXPECT_TRUE(m_server.Process().WaitForExit(120000));
        }
        // Every refusal left the server sound: no sanitizer report, no signal.
        EXPECT_EQ(m_server.Process().ExitSignal(), 0);
        EXPECT_EQ(m_server.Process().ExitCode(), 0);
        SeaRevoServer::Fixture::TearDown();
    }

    // The default flags ask for a method or a property read, so one helper serves both. A property
    // write has to pass DISPATCH_PROPERTYPUT itself.
    QVariant Call(const QString& path, const char* member, const QVariantList& args = {},
                  int flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
    {
        return m_client.Call(m_server.Service(), path, QString::fromLatin1(member), flags, args);
    }

    /// The paths of the open document, the second model project and its data.
    void Attach()
    {
        // The paths are read once, from the document open at that moment. Index 1 is the second
        // model project, since indices start at 0. Without hybrid data m_global stays empty, and
        // no call goes to an empty path.
        m_doc = Call(kApp, "ProjectFile").toString();
        m_model = Call(m_doc, "ModelProject", {1}).toString();
        m_hybrid = Call(m_model, "HSEAData").toString();
        m_global = m_hybrid.isEmpty() ? QString() : Call(m_hybrid, "GlobalClfData").toString();
    }

    /// Everything the fast paths could change, read back whole.
    QString Snapshot()
    {
        // A read that raises becomes a text, so it shows up as a difference from the earlier
        // snapshot and the table can go on, where an exception would end the whole test.
        try {
            return ReadSnapshot();
        } catch (const COleException& e) {
            return QStringLiteral("the open document cannot be read: ") + e.m_strText;
        }
    }
    QString ReadSnapshot()
    {
        QStringList out;
        // The file path and the number of projects reveal a refused call that still swapped the
        // document or added a copy.
        out << Dump(Call(m_doc, "FilePathName")) << Dump(Call(m_doc, "ModelProjectCount"));
        const int models = Call(m_doc, "ModelProjectCount").toInt();
        // All model projects are read, not just the one under test, so a change that lands in a
        // neighbour shows too.
        for (int i = 0; i < models; ++i) {
            const QString model = Call(m_doc, "ModelProject", {i}).toString();
            out << Dump(Call(model, "Name")) << Dump(Call(model, "GetChildIDs")) << Dump(Call(model, "GetTrimOutline"));
        }
        out << Dump(Call(m_hybrid, "GetChildIDs")) << Dump(Call(m_hybrid, "GetTDlfArrays"));
        // Both the hybrid data and the global data are read for a pair, because the isolation cuts
        // in the one and disconnects in the other. With m_pairs empty no CLFs are compared.
        for (const auto& [s, r] : m_pairs)
            out << Dump(Call(m_hybrid, "GetClfArray", {s, r})) << Dump(Call(m_global, "GetClfArray", {s, r}));
        out << Dump(Call(m_global, "GetChildIDs"));
        return out.join(QLatin1Char('\n'));
    }

    struct Bad {
        // What is wrong in this row, shown in the trace when it fails, since many rows call the
        // same member.
        const char* what;
        QString path;
        const char* member;
        QVariantList args;
        int code;       // the dispatch error's code; 0: the call answers (what `answer` says)
        QString names;  // a part of the error's text, or the answer's
    };

    /// Each call is refused as its row says and leaves the document as it read before the call,
    /// which is as `first` read it unless a row before failed.
    void ExpectRefused(const QList<Bad>& table, const QString& first)
    {
        // Reading the unchanged document again must give the same text. If it did not, the
        // comparisons below would prove nothing.
        EXPECT_EQ(Snapshot().toStdString(), first.toStdString());
        for (const Bad& b : table) {
            SCOPED_TRACE(std::string(b.member) + ": " + b.what);
            // Taken anew for each row, so a row that does change the document fails alone and the
            // rows after it are still judged by their own effect.
            const QString before = Snapshot();
            QString text;
            QVariant answer;
            // Sent as a method call only, without the property read flag that Call adds by
            // default. If the call raises, the answer stays empty and the error's text is kept for
            // the checks below.
            const int code = RaisedCode([&] { answer = Call(b.path, b.member, b.args, DISPATCH_METHOD); }, &text);
            // Stops the table at once, because with the server gone all later rows would fail for
            // the same cause. The trace names the row that ended it.
            ASSERT_TRUE(m_server.Process().IsRunning()) << "the server died: " << qPrintable(text);
            // Rows with code -1 pass a wrong type or a wrong number of arguments. They give no
            // text to look for, so the code is what they check.
            EXPECT_EQ(code, b.code) << qPrintable(text);
            if (b.code != 0)
                EXPECT_TRUE(text.contains(b.names)) << qPrintable(text);
            else
                EXPECT_EQ(Dump(answer), b.names);
            // Compared as text: a difference shows as the lines that differ.
            EXPECT_EQ(Snapshot().toStdString(), before.toStdString());
        }
    }

    QString m_document;
    // Declared before the server, which is started with it, so it is destroyed after the server.
    Client m_client{QStringLiteral("fast-path-client")};
    Server m_server;
    // Nothing refreshes these after SetUp. A test that reopens the document must take the new
    // paths from the answer.
    QString m_doc, m_model, m_hybrid, m_global;
    QList<std::pair<QString, QString>> m_pairs; // pairs whose CLFs the snapshot reads
};

QString Arg(int position)
{
    // Positions count from 1. For IsolatePairs: 1 the kept IDs, 2 and 3 the pairs to cut, 4 the
    // cut value, 5 and 6 the pairs to disconnect. When two lists differ in length, the second of
    // them is named.
    return QStringLiteral("Argument %1 is out of range").arg(position);
}

TEST_F(RevoFastPathArgumentsServerTest, BulkWritesAndTheIsolationRefuseBadArgumentsBeforeTheirFirstChange)
{
    ASSERT_FALSE(m_hybrid.isEmpty()) << "the sample's second model project has hybrid data";
    ASSERT_FALSE(m_global.isEmpty()) << "its hybrid data has global CLF data";
    const QString hood = QStringLiteral("Hood"), undertray = QStringLiteral("Undertray");
    // A global CLF of the pair, so that a disconnect has something to take.
    ASSERT_FALSE(Call(m_global, "AddClfData", {hood, undertray}).toString().isEmpty());
    // Set before the first snapshot, or the later ones would hold more lines than it. Both
    // directions are read, so a write that also reaches the reverse pair is seen.
    m_pairs = {{hood, undertray}, {undertray, hood}};
    const QList<int> all = Call(m_model, "GetChildIDs").value<QList<int>>();
    const int hybridId = Call(m_hybrid, "ID").toInt();
    QList<int> allButHybrid = all;
    allButHybrid.removeAll(hybridId);
    // Makes sure the hybrid data's ID really was among the children. Otherwise the shortened list
    // would equal the full one and its rows would test nothing.
    ASSERT_LT(allButHybrid.size(), all.size());
    const QVariantList names = Call(m_hybrid, "GetTDlfArrays").toList();
    const int subsystems = int(names.value(0).toStringList().size());
    ASSERT_GT(subsystems, 2);
    // The answer holds the names first, then all values in one flat list, so the band count is a
    // quotient: 84 values for 4 subsystems make 21 bands.
    const int bands = int(names.value(1).value<QList<double>>().size()) / subsystems;
    ASSERT_GT(bands, 0);
    const QString before = Snapshot();

    const auto S = [](const QStringList& l) { return QVariant(l); };
    const auto D = [](const QList<double>& l) { return QVariant::fromValue(l); };
    const auto I = [](const QList<int>& l) { return QVariant::fromValue(l); };
    // One good value for each band. Rows build on it so that they differ from a valid call mainly
    // in the argument they are about.
    const QList<double> spectrum(bands, 0.01);
    QList<double> withNaN = spectrum;
    // NaN sits in the last band and the infinity below in the first, so a check that looks at one
    // end of the list only would miss one of them.
    withNaN[bands - 1] = kNaN;
    QList<double> withInf = spectrum;
    withInf[0] = -kInf;
    const QList<double> two = spectrum + spectrum;
    const QStringList none;
    // Many rows put a good pair or a good disconnect beside the bad argument: code that wrote
    // while it checked would leave a change for the snapshot to find. The first row is wrong in
    // arguments 1 and 6, and 1 must be the one named.
    const QList<Bad> table = {
        // The call: the kept IDs leave out the hybrid data the CLFs are cut in.
        {"kept IDs without the hybrid data", m_model, "IsolatePairs",
         {I({}), S({hood}), S({undertray}), 1e-9, S({hood}), S({QStringLiteral("zz")})}, 3, Arg(1)},
        {"kept IDs without the hybrid data, all else kept", m_model, "IsolatePairs",
         {I(allButHybrid), S({hood}), S({undertray}), 1e-9, S(none), S(none)}, 3, Arg(1)},
        {"kept IDs without the global CLF data", m_model, "IsolatePairs",
         {I(allButHybrid), S(none), S(none), 1e-9, S({hood}), S({undertray})}, 3, Arg(1)},
        {"ragged cuts", m_model, "IsolatePairs", {I(all), S({hood, hood}), S({undertray}), 1e-9, S(none), S(none)}, 3, Arg(3)},
        {"ragged disconnects", m_model, "IsolatePairs", {I(all), S(none), S(none), 1e-9, S({hood}), S(none)}, 3, Arg(6)},
        {"unknown source after a good pair", m_model, "IsolatePairs",
         {I(all), S({hood, QStringLiteral("NoSuchPlate")}), S({undertray, undertray}), 1e-9, S({hood}), S({undertray})}, 3, Arg(2)},
        {"unknown receiver", m_model, "IsolatePairs",
         {I(all), S({hood}), S({QStringLiteral("zz")}), 1e-9, S({hood}), S({undertray})}, 3, Arg(3)},
        {"empty source name", m_model, "IsolatePairs", {I(all), S({QString()}), S({undertray}), 1e-9, S(none), S(none)}, 10,
         QStringLiteral("The subsystem [] is not in the model")},
        {"NaN cut", m_model, "IsolatePairs", {I(all), S({hood}), S({undertray}), kNaN, S({hood}), S({undertray})}, 3, Arg(4)},
        {"infinite cut", m_model, "IsolatePairs", {I(all), S({hood}), S({undertray}), kInf, S(none), S(none)}, 3, Arg(4)},
        {"cut given as text", m_model, "IsolatePairs", {I(all), S({hood}), S({undertray}), QStringLiteral("x"), S(none), S(none)},
         -1, QString()},

        {"ragged pairs", m_hybrid, "SetClfArrays", {S({hood, undertray}), S({undertray}), D(spectrum)}, 3, Arg(2)},
        {"unknown source after a good pair", m_hybrid, "SetClfArrays",
         {S({hood, QStringLiteral("zz")}), S({undertray, hood}), D(spectrum)}, 3, Arg(1)},
        {"unknown receiver after a good pair", m_hybrid, "SetClfArrays",
         {S({hood, undertray}), S({undertray, QStringLiteral("zz")}), D(spectrum)}, 3, Arg(2)},
        {"NaN value", m_hybrid, "SetClfArrays", {S({hood}), S({undertray}), D(withNaN)}, 3, Arg(3)},
        {"infinite value", m_hybrid, "SetClfArrays", {S({hood}), S({undertray}), D(withInf)}, 3, Arg(3)},
        {"no pairs", m_hybrid, "SetClfArrays", {S(none), S(none), D(spectrum)}, 0, QStringLiteral("<empty>")},
        {"values given as texts", m_hybrid, "SetClfArrays", {S({hood}), S({undertray}), S({QStringLiteral("x")})}, -1,
         QString()},

        {"values that do not divide", m_hybrid, "SetTDlfArrays", {S({hood, undertray}), D(spectrum + QList<double>{1.0})},
         3, Arg(2)},
        {"values without names", m_hybrid, "SetTDlfArrays", {S(none), D(spectrum)}, 3, Arg(2)},
        {"unknown name after a good one", m_hybrid, "SetTDlfArrays", {S({hood, QStringLiteral("zz")}), D(two)}, 3, Arg(1)},
        {"NaN value", m_hybrid, "SetTDlfArrays", {S({hood, undertray}), D(spectrum + withNaN)}, 3, Arg(2)},
        {"infinite value", m_hybrid, "SetTDlfArrays", {S({hood}), D(withInf)}, 3, Arg(2)},
        {"nothing at all", m_hybrid, "SetTDlfArrays", {S(none), D({})}, 0, QStringLiteral("<empty>")},
    };
    // Has to run before the isolation below, which empties the model project and so leaves nothing
    // to compare.
    ExpectRefused(table, before);

    // A call that keeps nothing and writes nothing takes every child, the hybrid data with them.
    EXPECT_TRUE(Call(m_model, "IsolatePairs", {I({}), S(none), S(none), 1e-9, S(none), S(none)}).toBool());
    // The hybrid data is gone from here on, and Snapshot reads it, so no snapshot may follow.
    EXPECT_EQ(Dump(Call(m_model, "GetChildIDs")), QStringLiteral("[]"));
    EXPECT_TRUE(Call(m_model, "HSEAData").toString().isEmpty());
}

TEST_F(RevoFastPathArgumentsServerTest, TrimEditsCopiesAndWholeReadsRefuseBadArgumentsBeforeTheirFirstChange)
{
    // The pointers below point into this list, so it must stay unchanged for the rest of the test.
    const QList<OutlineShell> shells = ParseOutline(Call(m_model, "GetTrimOutline").toStringList());
    // A shell with a leak and a trim with a layer on face 0: the good edits the bad ones follow.
    const OutlineShell* leaky = nullptr;
    const OutlineShell* layered = nullptr;
    for (const OutlineShell& s : shells) {
        if (!leaky && s.leaks > 0)
            leaky = &s;
        // The tests go from the outside in: the face must exist before its trims are asked for,
        // and a trim before its layers. One shell may serve as both leaky and layered.
        if (!layered && s.face[0] && !s.layers[0].isEmpty() && s.layers[0][0] > 0)
            layered = &s;
    }
    ASSERT_TRUE(leaky && layered) << "the sample has a shell with leaks and a layered trim";
    // No pairs are set in this test, so the snapshot leaves out the CLFs. The trim outlines in it
    // are what shows a stray edit.
    const QString before = Snapshot();

    const auto S = [](const QStringList& l) { return QVariant(l); };
    const auto I = [](const QList<int>& l) { return QVariant::fromValue(l); };
    const QString L = leaky->name, T = layered->name;
    // Also the first index that is out of range, since projects count from 0; a row below uses it.
    const int models = Call(m_doc, "ModelProjectCount").toInt();
    // Each edit: kind, face, trim, index, flag.
    const QList<int> deleteAllLeaks{1, 0, 0, 0, 0};
    // Deletes layer 0 of trim 0 on face 0. A later row adds a delete of the last old index: with 3
    // layers that is index 2, but after the first delete only 0 and 1 are left. The check has to
    // follow the edits in sequence and not just compare with the stored count.
    const QList<int> deleteLayer0{6, 0, 0, 0, 0};
    QList<int> tooManyLeakDeletes;
    QStringList tooManyShells;
    // Runs once more than there are leaks. With 2 leaks it makes three deletes of index 0: the
    // first two each find a leak, the third finds none. Each edit needs its own shell name, so
    // both lists grow together.
    for (int k = 0; k <= leaky->leaks; ++k) {
        tooManyLeakDeletes << QList<int>{2, 0, 0, 0, 0};
        tooManyShells << L;
    }
    // The model project's edits, with and without the update, and the trim database's own.
    const QString database = Call(m_model, "TrimDatabase").toString();
    ASSERT_FALSE(database.isEmpty());
    // All three must refuse the same rows in the same way, so the table is built once for each of
    // them.
    const std::pair<QString, const char*> editors[] = {
        {m_model, "EditTrims"}, {m_model, "EditTrimsAndUpdate"}, {database, "EditTrims"}};
    QList<Bad> table;
    for (const auto& [editor, member] : editors) {
        // Five numbers belong to each shell name, and a good delete usually comes first. The
        // argument named depends on the fault: a bad kind or trim is reported as argument 2, a bad
        // face or layer, like an unknown shell, as argument 1.
        table += QList<Bad>{
            {"edits without shells", editor, member, {S({}), I(deleteAllLeaks)}, 3, Arg(2)},
            {"ragged edits", editor, member, {S({L}), I({1, 0, 0, 0})}, 3, Arg(2)},
            {"unknown shell after a good edit", editor, member, {S({L, QStringLiteral("zz")}), I(deleteAllLeaks + deleteAllLeaks)},
             3, Arg(1)},
            {"empty shell name", editor, member, {S({QString()}), I(deleteAllLeaks)}, 3, Arg(1)},
            {"unknown kind", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{8, 0, 0, 0, 0})}, 3, Arg(2)},
            {"negative kind", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{INT_MIN, 0, 0, 0, 0})}, 3, Arg(2)},
            {"face outside 0..1", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{5, 2, 0, 0, 1})}, 3, Arg(1)},
            {"huge face", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{4, INT_MAX, 0, 0, 1})}, 3, Arg(1)},
            {"trim outside the face", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{6, 0, INT_MAX, 0, 0})}, 3,
             Arg(2)},
            {"negative trim", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{7, 0, -1, 0, 0})}, 3, Arg(2)},
            {"layer outside the trim", editor, member, {S({L, T}), I(deleteAllLeaks + QList<int>{6, 0, 0, INT_MAX, 0})}, 3,
             Arg(1)},
            {"one layer deleted too often", editor, member,
             {S({T, T}), I(deleteLayer0 + QList<int>{6, 0, 0, layered->layers[0][0] - 1, 0})}, 3, Arg(1)},
            {"one leak more deleted than there are", editor, member, {S(tooManyShells), I(tooManyLeakDeletes)}, 3, Arg(1)},
            {"edits given as texts", editor, member, {S({L}), S({QStringLiteral("x")})}, -1, QString()},
        };
    }
    // A copy from an index without a project does not raise: it answers an empty list. Only
    // arguments of the wrong type or number raise here.
    table += QList<Bad>{
        {"negative index", m_doc, "CopyModelProjectData", {-1, QStringLiteral("Copy"), false}, 0, QStringLiteral("[]")},
        {"index of no model project", m_doc, "CopyModelProjectData", {models, QStringLiteral("Copy"), false}, 0,
         QStringLiteral("[]")},
        {"huge index", m_doc, "CopyModelProjectData", {INT_MAX, QStringLiteral("Copy"), true}, 0, QStringLiteral("[]")},
        {"lowest index", m_doc, "CopyModelProjectData", {INT_MIN, QString(), true}, 0, QStringLiteral("[]")},
        {"index given as text", m_doc, "CopyModelProjectData", {QStringLiteral("x"), QStringLiteral("Copy"), false}, -1,
         QString()},
        {"missing arguments", m_doc, "CopyModelProjectData", {0}, -1, QString()},
        {"an argument too many", m_model, "GetTrimOutline", {0}, -1, QString()},
        {"an argument too many", database, "GetTrimOutline", {0}, -1, QString()},
        {"an argument too many", m_hybrid, "GetExpTDlfArrays", {0}, -1, QString()},
    };
    ExpectRefused(table, before);
}

TEST_F(RevoFastPathArgumentsServerTest, AReopenThatIsRefusedLeavesTheOpenDocumentWithItsUnsavedChanges)
{
    // Unsaved changes: a renamed model project and a copy.
    const QString renamed = QStringLiteral("Renamed, not saved");
    // Replaces the default flags, which would read the name instead of setting it.
    Call(m_model, "Name", {renamed}, DISPATCH_PROPERTYPUT);
    // Counted before the copy is made. With 2 projects in the file the open document then has 3,
    // and the reopen at the end must bring it back to 2.
    const int count = Call(m_doc, "ModelProjectCount").toInt();
    ASSERT_FALSE(Call(m_doc, "CopyModelProject", {0, QStringLiteral("Copy"), false}).toString().isEmpty());
    const QString before = Snapshot();
    // Proves that the snapshot shows the unsaved name; without that, equal snapshots would not
    // mean that the change survived.
    ASSERT_TRUE(before.contains(renamed));

    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    // The file is closed as the lambda returns, so the bytes are on disk before the server is
    // asked to read them.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile sample(m_document);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // Read from the copy on disk, which does not have the unsaved changes. Half of it makes the
    // damaged document below.
    const QByteArray whole = sample.readAll();
    const QString junk = write(QStringLiteral("junk.revo"), "not a document");
    const QString empty = write(QStringLiteral("empty.revo"), QByteArray());
    const QString cut = write(QStringLiteral("cut.revo"), whole.left(whole.size() / 2));
    // The folder carries the document ending, so its name alone gives no ground to refuse it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.revo")));
    const QString folder = m_dir.filePath(QStringLiteral("folder.revo"));
    // Leads to the real document from the test's working folder, so its row is about the path
    // being relative and not about a missing file.
    const QString relative = QDir(QDir::currentPath()).relativeFilePath(m_document);

    // What OpenProjectFile gives false for: empty, as before; what it raises for: its error.
    const struct {
        // A code of 0 means that both reopen calls answer without a result; 4 means that both
        // raise an error that quotes the path.
        const char* what;
        QString path;
        int code;
    } paths[] = {
        {"missing file", m_dir.filePath(QStringLiteral("none.revo")), 0},
        {"relative path", relative, 0},
        {"bare file name", QStringLiteral("car.revo"), 0},
        {"empty text", QString(), 0},
        {"folder", folder, 0},
        {"path that ends in ..", m_document + QStringLiteral("/.."), 0},
        {"file that is no document", junk, 4},
        {"empty file", empty, 4},
        {"document cut in half", cut, 4},
    };
    QList<Bad> table;
    for (const auto& p : paths) {
        // The text expected from both calls when they raise. When they do not, the answers differ:
        // ReopenProjectDocument gives one empty value, ReopenModelProject a list of four.
        const QString said = p.code ? QStringLiteral("\"%1\" could not be read").arg(p.path) : QStringLiteral("<empty>");
        table += Bad{p.what, kApp, "ReopenProjectDocument", {p.path}, p.code, said};
        table += Bad{p.what, kApp, "ReopenModelProject", {p.path, 1}, p.code,
                     p.code ? said : QStringLiteral("[<empty>,<empty>,<empty>,<empty>]")};
    }
    // The path is good and only the index is wrong. Reopening before looking at the index would
    // lose the rename, and the snapshot would show it.
    table += Bad{"index given as text", kApp, "ReopenModelProject", {m_document, QStringLiteral("x")}, -1, QString()};
    table += Bad{"path given as a list", kApp, "ReopenProjectDocument", {QVariant(QStringList{m_document})}, -1, QString()};
    // Comes before the successful reopen, since that one discards the unsaved changes this table
    // compares.
    ExpectRefused(table, before);

    // The document itself reopens: the unsaved changes go, as the file holds it.
    const QVariantList parts = Call(kApp, "ReopenModelProject", {m_document, 1}).toList();
    // The size is checked before the parts are indexed. The first part is the path of the
    // document, the second that of the model project asked for.
    ASSERT_EQ(parts.size(), 4);
    ASSERT_FALSE(parts[0].toString().isEmpty());
    // Asked of the path in the answer and not of m_doc, which was read before the reopen.
    EXPECT_EQ(Call(parts[0].toString(), "ModelProjectCount").toInt(), count);
    // Index 1 is the project renamed at the start, so a different name here shows that it was read
    // from the file again.
    EXPECT_NE(Call(parts[1].toString(), "Name").toString(), renamed);
}

} // namespace
