// The trim-database proxies against a scripted stand-in of the model program's trim objects:
// the members each proxy sends and how, the face of a cavity, the parts-group lists and the two
// readings of a layer's type text.
#include "FakeSiblings.h"

#include "automation/COleException.h"
#include "automation/CRevoModelProject.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"

#include "element/CZoSubsystemTable.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString kTrimProxyRevo = QStringLiteral("Revo.Application");

// A model project ("app") with a trim database, one shell "Roof" between "Cabin" (face 0) and
// "Trunk" (face 1), and a shell "Lid" whose first face does not come back.
const QByteArray kTrimScript = R"js({"objects": {
    "app": {"TrimDatabase": "@db"},
    "db": {"Trims": {"result": null, "byArgs": {"Roof": "@roof", "Lid": "@lid"}},
           "PartsGroupCount": 2,
           "PartsGroupNo": {"byArgs": {"0": "P-01", "1": "P-02"}},
           "PartsGroupName": {"byArgs": {"0": "Floor group", "1": "Roof group"}},
           "PartsGroupPlateList": {"result": null, "byArgs": {"0": "@plates"}},
           "PartsGroupFrontCavityList": {"result": null, "byArgs": {"0": "@cavities"}}},
    "plates": {"Count": 3, "Item": {"byArgs": {"0": "Floor", "1": "Tunnel", "2": "Floor"}}},
    "cavities": {"Count": 1, "Item": {"byArgs": {"0": "Cabin"}}},
    "roof": {"TrimFace": {"result": null, "byArgs": {"0": "@face0", "1": "@face1"}},
             "ShellArea": 2.5, "ShellPerimeter": 6.25, "SetModifiedFlag": null,
             "LeakCount": 1, "Leak": {"result": null, "byArgs": {"0": "@leak"}},
             "DeleteLeak": null, "DeleteAllLeaks": null,
             "DampingLayerCount": 1, "DampingLayer": {"result": null, "byArgs": {"0": "@damping"}},
             "DeleteDampingLayer": null},
    "lid": {"TrimFace": {"result": null, "byArgs": {"1": "@face1"}}},
    "face0": {"Cavity": "Cabin", "ModifiedFlag": false, "TrimCount": 1,
              "Trim": {"result": null, "byArgs": {"0": "@trim"}}, "GetTotalTrimArea": 1.75},
    "face1": {"Cavity": "Trunk"},
    "trim": {"LayerCount": 2, "Layer": {"result": null, "byArgs": {"0": "@layer"}},
             "DeleteLayer": null, "DeleteAllLayers": null, "AppliedArea": 0.8,
             "UserDefinedFlag": true, "IL": {"result": 0.0, "byArgs": {"3": 12.5}},
             "DampingLayerCount": 1, "DampingLayer": {"result": null, "byArgs": {"0": "@damping"}},
             "DeleteDampingLayer": null},
    "layer": {"TypeString": "FOAM\nPU 30", "Thickness": 0.02},
    "damping": {"TypeString": "DAMPING", "Thickness": 0.003},
    "leak": {"Name": "Grommet", "Area": 0.0004}}})js";

// Googletest builds a new fixture for each test, so no test sees proxies filled by another.
class TrimProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a bus this ends SetUp, and googletest then skips the test body: the message
        // gives the cause instead of a later failure in CreateDispatch.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        CDispatch::SetStartTimeout(60000);
        m_fakes.ServeClass(kTrimProxyRevo);
    }
    /// Starts the stand-in and fills the trim database from its model project.
    void Start(const QByteArray& script = kTrimScript)
    {
        // The script must be in place before CreateDispatch asks for the application. In it
        // "@roof" refers to the object of that name, "byArgs" picks an answer by argument and
        // "result" answers the other arguments: Trims gives the lid for "Lid" but null for
        // "Bonnet".
        m_fakes.Script(kTrimProxyRevo, script);
        CDispatch app;
        ASSERT_TRUE(app.CreateDispatch(kTrimProxyRevo));
        m_model.AttachDispatch(app);
        ASSERT_TRUE(m_model.GetTrimDatabase(&m_db));
        m_fakes.ClearLog(kTrimProxyRevo);
    }
    QStringList Calls() const { return m_fakes.Calls(kTrimProxyRevo); }

    CFakeSiblings m_fakes;
    CRevoModelProject m_model;
    CZoCOM_TrimDB m_db;
};

// Walks from the shell down to a layer and compares the whole log at the end. The order of the
// calls in the body is thus part of the expectation: a call added or moved here needs the same
// change in the list.
TEST_F(TrimProxyTest, EveryMemberTravelsUnderItsNameWithTypedArguments)
{
    Start();
    CZoCOM_Trims roof;
    ASSERT_TRUE(m_db.GetTrims(QStringLiteral("Roof"), &roof));
    EXPECT_DOUBLE_EQ(roof.GetShellArea(), 2.5);
    EXPECT_DOUBLE_EQ(roof.GetShellPerimeter(), 6.25);
    // On the shell this is a method with two arguments, face and flag. The face's member of the
    // same name, further down, is a property put and is logged as ModifiedFlag()=BOOL:1.
    roof.SetModifiedFlag(1, true);
    EXPECT_EQ(roof.GetLeakCount(), 1);
    CZoCOM_Leak leak;
    ASSERT_TRUE(roof.GetLeak(0, &leak));
    EXPECT_EQ(leak.GetName(), QStringLiteral("Grommet"));
    EXPECT_DOUBLE_EQ(leak.GetArea(), 0.0004);
    roof.DeleteLeak(0);
    roof.DeleteAllLeaks();
    EXPECT_EQ(roof.GetDampingLayerCount(), 1);
    // Damping layers come back through the same proxy class as trim layers. The script gives shell
    // and trim the same "damping" object, so both would log under that name.
    CZoCOM_TrimLayer damping;
    ASSERT_TRUE(roof.GetDampingLayer(0, &damping));
    EXPECT_DOUBLE_EQ(damping.GetThickness(), 0.003);
    roof.DeleteDampingLayer(0);

    CZoCOM_TrimFace face;
    ASSERT_TRUE(roof.GetTrimFace(0, &face));
    EXPECT_EQ(face.GetCavity(), QStringLiteral("Cabin"));
    EXPECT_EQ(face.GetTrimCount(), 1);
    EXPECT_DOUBLE_EQ(face.GetTotalTrimArea(), 1.75);
    face.SetModifiedFlag(true);

    CZoCOM_Trim trim;
    ASSERT_TRUE(face.GetTrim(0, &trim));
    EXPECT_EQ(trim.GetLayerCount(), 2);
    CZoCOM_TrimLayer layer;
    ASSERT_TRUE(trim.GetLayer(0, &layer));
    EXPECT_EQ(layer.GetTypeString(), QStringLiteral("FOAM\nPU 30"));
    EXPECT_DOUBLE_EQ(layer.GetThickness(), 0.02);
    // The script answers deletions with null and keeps its counts, so only the sending of the
    // index is checked here, not an effect on the trim.
    trim.DeleteLayer(1);
    trim.DeleteAllLayers();
    EXPECT_DOUBLE_EQ(trim.GetAppliedArea(), 0.8);
    EXPECT_TRUE(trim.GetUserDefinedFlag());
    // The script holds 12.5 for argument 3 and 0.0 for other arguments, so a wrong index would
    // show in the value as well as in the log.
    EXPECT_DOUBLE_EQ(trim.GetIL(3), 12.5);
    EXPECT_EQ(trim.GetDampingLayerCount(), 1);
    ASSERT_TRUE(trim.GetDampingLayer(0, &damping));
    trim.DeleteDampingLayer(0);

    // Comparing the full list also catches extra calls, such as a count asked for before an item
    // is fetched.
    EXPECT_EQ(Calls(),
              (QStringList{"db.Trims(BSTR:Roof)", "roof.ShellArea()", "roof.ShellPerimeter()",
                           "roof.SetModifiedFlag(I4:1,BOOL:1)", "roof.LeakCount()", "roof.Leak(I4:0)",
                           "leak.Name()", "leak.Area()", "roof.DeleteLeak(I4:0)",
                           "roof.DeleteAllLeaks()", "roof.DampingLayerCount()",
                           "roof.DampingLayer(I4:0)", "damping.Thickness()",
                           "roof.DeleteDampingLayer(I4:0)", "roof.TrimFace(I4:0)", "face0.Cavity()",
                           "face0.TrimCount()", "face0.GetTotalTrimArea()",
                           "face0.ModifiedFlag()=BOOL:1", "face0.Trim(I4:0)", "trim.LayerCount()",
                           "trim.Layer(I4:0)", "layer.TypeString()", "layer.Thickness()",
                           "trim.DeleteLayer(I4:1)", "trim.DeleteAllLayers()", "trim.AppliedArea()",
                           "trim.UserDefinedFlag()", "trim.IL(I4:3)", "trim.DampingLayerCount()",
                           "trim.DampingLayer(I4:0)", "trim.DeleteDampingLayer(I4:0)"}));
}

// The search asks for a face, then its cavity, and stops at the first match. The result is the
// face index, or -1 when neither face matches or a face is not delivered.
TEST_F(TrimProxyTest, FindTrimFaceAsksFaceByFaceAndComparesExactly)
{
    Start();
    CZoCOM_Trims roof, lid;
    ASSERT_TRUE(m_db.GetTrims(QStringLiteral("Roof"), &roof));
    ASSERT_TRUE(m_db.GetTrims(QStringLiteral("Lid"), &lid));
    // Looking for "Trunk" on the roof: face 0 answers "Cabin", which does not match, then face 1
    // answers "Trunk" and the result is 1. A cavity that is not there costs the same four calls.
    const QStringList bothFaces{"roof.TrimFace(I4:0)", "face0.Cavity()", "roof.TrimFace(I4:1)",
                                "face1.Cavity()"};
    // The expected calls are part of each case because the result alone cannot tell a search that
    // stopped early from one that asked both faces: both can give -1.
    struct Case {
        const char* label;
        const CZoCOM_Trims* trims;
        QString cavity;
        long face;
        QStringList calls;
    } cases[] = {
        {"first face", &roof, "Cabin", 0, {"roof.TrimFace(I4:0)", "face0.Cavity()"}},
        {"second face", &roof, "Trunk", 1, bothFaces},
        {"other case", &roof, "trunk", -1, bothFaces},
        {"trailing blank", &roof, "Trunk ", -1, bothFaces},
        {"no such cavity", &roof, "Engine", -1, bothFaces},
        // Face 1 would match, but a face that does not come back ends the search.
        {"first face missing", &lid, "Trunk", -1, {"lid.TrimFace(I4:0)"}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or the calls of the earlier ones would be counted too.
        m_fakes.ClearLog(kTrimProxyRevo);
        EXPECT_EQ(c.trims->FindTrimFace(c.cavity), c.face) << c.label;
        EXPECT_EQ(Calls(), c.calls) << c.label;
    }
}

// A filling member returns false when the answer is null and leaves the proxy attached to its
// former object. Callers must check the result, since the proxy still answers afterwards, but for
// the old object.
TEST_F(TrimProxyTest, FillingMembersKeepTheProxyWhenNothingComesBack)
{
    Start();
    CZoCOM_Trims roof;
    ASSERT_TRUE(m_db.GetTrims(QStringLiteral("Roof"), &roof));
    EXPECT_FALSE(m_db.GetTrims(QStringLiteral("Bonnet"), &roof));
    EXPECT_DOUBLE_EQ(roof.GetShellArea(), 2.5); // still the roof

    CZoCOM_TrimFace face;
    ASSERT_TRUE(roof.GetTrimFace(0, &face));
    CZoCOM_Trim trim;
    ASSERT_TRUE(face.GetTrim(0, &trim));
    CZoCOM_TrimLayer layer;
    ASSERT_TRUE(trim.GetLayer(0, &layer));
    // The script's LayerCount is 2 but it delivers only layer 0, so index 1 comes back null
    // although it is within the count.
    EXPECT_FALSE(trim.GetLayer(1, &layer));
    EXPECT_DOUBLE_EQ(layer.GetThickness(), 0.02);

    // From here on the targets are null. The arguments are ones the script can answer, so the
    // false results come from the missing target, and the empty log shows that it is tested before
    // anything is sent.
    m_fakes.ClearLog(kTrimProxyRevo);
    EXPECT_FALSE(trim.GetLayer(0, nullptr));
    EXPECT_FALSE(trim.GetDampingLayer(0, nullptr));
    EXPECT_FALSE(roof.GetDampingLayer(0, nullptr));
    EXPECT_FALSE(roof.GetLeak(0, nullptr));
    EXPECT_FALSE(face.GetTrim(0, nullptr));
    EXPECT_FALSE(roof.GetTrimFace(0, nullptr));
    EXPECT_FALSE(m_db.GetTrims(QStringLiteral("Roof"), nullptr));
    EXPECT_TRUE(Calls().isEmpty()) << qPrintable(Calls().join(QLatin1Char(' ')));
}

// A list that comes back replaces the table's contents and its length is returned; a null list
// returns 0 and leaves the table alone. A 0 therefore does not mean that the table is empty.
TEST_F(TrimProxyTest, PartsGroupListsReplaceTheTableOnlyWhenTheListComesBack)
{
    Start();
    EXPECT_EQ(m_db.GetPartsGroupCount(), 2);
    EXPECT_EQ(m_db.GetPartsGroupNo(1), QStringLiteral("P-02"));
    EXPECT_EQ(m_db.GetPartsGroupName(0), QStringLiteral("Floor group"));

    CZoSubsystemTable table;
    // Put in beforehand to show that the list replaces old names: with appending, the table would
    // hold four names after the first call instead of three.
    table.Add(QStringLiteral("Earlier"));
    EXPECT_EQ(m_db.GetPartsGroupPlateList(0, &table), 3);
    // "Floor" stays in twice and in its place; names are neither merged nor sorted.
    EXPECT_EQ(table.Names(), (std::vector<QString>{"Floor", "Tunnel", "Floor"}));
    EXPECT_EQ(m_db.GetPartsGroupFrontCavityList(0, &table), 1);
    EXPECT_EQ(table.Names(), (std::vector<QString>{"Cabin"}));

    m_fakes.ClearLog(kTrimProxyRevo);
    // Group 1 has a number and a name, but the script has no lists for it.
    EXPECT_EQ(m_db.GetPartsGroupPlateList(1, &table), 0);
    EXPECT_EQ(m_db.GetPartsGroupFrontCavityList(1, &table), 0);
    EXPECT_EQ(table.Names(), (std::vector<QString>{"Cabin"}));
    // With no list object there is nothing to ask for Count or Item, so one call per list is all
    // that is sent.
    EXPECT_EQ(Calls(), (QStringList{"db.PartsGroupPlateList(I4:1)",
                                    "db.PartsGroupFrontCavityList(I4:1)"}));
}

// The same text is read in two ways. For "FOAM", an empty line, "PU 30" and "1.2", the fields put
// "PU 30" third, while the tokens close the gap and put it second.
TEST_F(TrimProxyTest, TypeFieldsKeepLinePlacesWhileTypeTokensSkipEmptyLines)
{
    // Longer than the 255 characters a field keeps; the token reading returns all 300.
    const QString longLine(300, QLatin1Char('x'));
    // Beyond the last place the readings differ too: with seven lines the sixth field takes the
    // rest, "6\n7", whereas the tokens stop after the fifth.
    struct Case {
        const char* label;
        QString text;
        QStringList fields; // six
        QStringList tokens; // five
    } cases[] = {
        {"one line", "FOAM", {"FOAM", "", "", "", "", ""}, {"FOAM", "", "", "", ""}},
        {"empty second line", "FOAM\n\nPU 30\n1.2", {"FOAM", "", "PU 30", "1.2", "", ""},
         {"FOAM", "PU 30", "1.2", "", ""}},
        {"run of newlines", "A\n\n\nB", {"A", "", "", "B", "", ""}, {"A", "B", "", "", ""}},
        {"more than six lines", "1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5", "6\n7"},
         {"1", "2", "3", "4", "5"}},
        {"trailing newline", "A\n", {"A", "", "", "", "", ""}, {"A", "", "", "", ""}},
        {"empty text", "", {"", "", "", "", "", ""}, {"", "", "", "", ""}},
        {"long line", longLine + "\nB", {longLine.left(255), "B", "", "", "", ""},
         {longLine, "B", "", "", ""}},
    };
    QJsonObject app, byArgs;
    QJsonObject objects;
    int n = 0;
    // Case 2 becomes object "layer2" and is reached by Layer(2), so the place in the table is the
    // only link between a case and its layer.
    for (const Case& c : cases) {
        const QString name = QStringLiteral("layer%1").arg(n);
        byArgs.insert(QString::number(n++), QLatin1Char('@') + name);
        objects.insert(name, QJsonObject{{"TypeString", c.text}});
    }
    app.insert("Layer", QJsonObject{{"byArgs", byArgs}});
    objects.insert("app", app);
    // Start is not used because this script has no trim database; its "app" object offers just
    // Layer.
    m_fakes.Script(kTrimProxyRevo, QJsonDocument(QJsonObject{{"objects", objects}}).toJson());
    CDispatch trimObject;
    ASSERT_TRUE(trimObject.CreateDispatch(kTrimProxyRevo));
    CZoCOM_Trim trim; // the stand-in's application plays the trim
    trim.AttachDispatch(trimObject);

    // Counts from zero again to fetch the layers in the order they were scripted.
    n = 0;
    for (const Case& c : cases) {
        CZoCOM_TrimLayer layer;
        ASSERT_TRUE(trim.GetLayer(n++, &layer)) << c.label;
        // Filled with "stale" first, so that a place the reading should empty but leaves untouched
        // fails the comparison.
        QString f[6], t[5];
        for (QString& s : f)
            s = QStringLiteral("stale");
        for (QString& s : t)
            s = QStringLiteral("stale");
        layer.GetTypeFields(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
        layer.GetTypeTokens(&t[0], &t[1], &t[2], &t[3], &t[4]);
        EXPECT_EQ(QStringList(std::begin(f), std::end(f)), c.fields) << c.label;
        EXPECT_EQ(QStringList(std::begin(t), std::end(t)), c.tokens) << c.label;
    }
}

} // namespace
