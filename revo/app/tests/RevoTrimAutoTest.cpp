// The trim database of the sample car's base model as a client walks it: shells, faces, trims,
// layers, damping layers and leaks answer what the database holds, parts groups come from its
// sheet-metal parts, edits act on the database, and objects of removed items (or of a closed
// document) raise instead of reaching freed memory. Called the way the wire calls them, inside
// this process.
#include "RevoInProcessFixture.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CZoTrimDatabaseAuto.h"

#include "automation/COleException.h"
#include "element/CZoFunc.h"
#include "gfx/CGfxCalc.h"
#include "model/CASEAModelData.h"
#include "trim/CZoLeak.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// What an automation exception carried, so that a test can check code and text after the call.
// Code 0 means that none was raised.
struct TrimRaised {
    int code = 0;
    QString text;
};

// Pairs the live trim database of the base model with the path of its automation object. The tests
// call members by path and compare the answers with what the database pointer reads directly.
class RevoTrimAutoTest : public RevoInProcessFixture {
protected:
    void SetUp() override
    {
        RevoInProcessFixture::SetUp();
        // A failed assertion in the base class's SetUp returns from that function alone, so
        // without this check the lines below would run on a fixture that was not set up.
        if (HasFatalFailure())
            return;
        // This pointer is owned by the model and is good until the document is closed; the path is
        // a text and may still be called after that.
        m_db = Base()->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(m_db, nullptr);
        m_dbPath = Path(Get(m_model, "TrimDatabase"));
        ASSERT_FALSE(m_dbPath.isEmpty());
    }

    // Both flags are passed so that one helper reads plain properties such as Name as well as
    // members with arguments such as IL or Trim.
    QVariant Get(const QString& path, const char* member, const QVariantList& args = {})
    {
        return Call(path, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }
    // Turns an object answer into its path. An empty path means the member answered no object,
    // which the tests check before going on.
    QString Object(const QString& path, const char* member, const QVariantList& args = {})
    {
        return Path(Get(path, member, args));
    }
    // Expects the call to raise. If it does not, a failure is recorded and code 0 is returned, so
    // the test goes on and its own checks fail too. Exceptions of another type are not caught
    // here.
    TrimRaised Raise(const QString& path, const char* member, const QVariantList& args = {})
    {
        try {
            Get(path, member, args);
        } catch (const COleDispatchException& e) {
            return {e.m_wCode, e.m_strDescription};
        }
        ADD_FAILURE() << member << ": no automation exception";
        return {};
    }
    // The path was taken while its item existed. Once the item is removed or the document closed,
    // a call on it must raise code 4 with the NotMade text.
    void ExpectGone(const QString& path, const char* member)
    {
        const TrimRaised r = Raise(path, member);
        EXPECT_EQ(r.code, 4) << member;
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::NotMade)) << member;
    }
    // Serves trim layers and damping layers alike, as both are CZoTrimLayer; the TypeString a
    // client reads is the layer's name.
    void ExpectLayer(const QString& path, const CZoTrimLayer& layer)
    {
        EXPECT_EQ(Get(path, "TypeString").toString(), layer.GetName());
        EXPECT_DOUBLE_EQ(Get(path, "Thickness").toDouble(), layer.m_dThickness);
    }
    // Gives the tests the document itself, for its modified flag and for the databases of model
    // projects other than the base one.
    CRevoDoc* Document() { return GetDocumentAuto(m_app)->GetDocument(); }

    CZoTrimDatabase* m_db = nullptr;
    QString m_dbPath;
};

TEST_F(RevoTrimAutoTest, EveryShellFaceTrimLayerAndLeakAnswersWhatTheDatabaseHolds)
{
    // The analytical data hands out the same database object as its model project.
    const QString asea = Object(m_model, "ASEAData");
    // Equal paths show that both routes lead to one automation object, not to two objects for the
    // same database.
    EXPECT_EQ(Object(asea, "TrimDatabase"), m_dbPath);
    EXPECT_TRUE(Object(m_dbPath, "Trims", {QStringLiteral("No such shell")}).isEmpty());
    EXPECT_TRUE(Object(m_dbPath, "Trims", {QStringLiteral("hood")}).isEmpty()) << "names are exact";

    // Tallies of what the walk met, raised in the loops below and checked at the end.
    int leaks = 0, trims = 0, layers = 0, damping = 0, spectra = 0;
    for (int s = 0; s < m_db->GetTrimSetCount(); ++s) {
        const CZoTrimMapSet* set = m_db->GetTrimSet(s);
        SCOPED_TRACE(set->GetName().toStdString());
        // A client finds a shell by its name, while this loop goes by index; the name is the link
        // between the two.
        const QString shell = Object(m_dbPath, "Trims", {set->GetName()});
        ASSERT_FALSE(shell.isEmpty());
        EXPECT_EQ(Get(shell, "Name").toString(), set->GetName());
        EXPECT_DOUBLE_EQ(Get(shell, "ShellArea").toDouble(), set->GetArea());
        EXPECT_DOUBLE_EQ(Get(shell, "ShellPerimeter").toDouble(), set->GetPerimeter());

        ASSERT_EQ(Get(shell, "LeakCount").toInt(), set->GetLeakCount());
        for (int i = 0; i < set->GetLeakCount(); ++i, ++leaks) {
            const CZoLeak* leak = set->GetLeak(i);
            const QString path = Object(shell, "Leak", {i});
            EXPECT_EQ(Get(path, "Name").toString(), leak->GetName());
            // The open area of the leak's own dimensions.
            const double area = leak->GetKind() == CZoLeak::circular
                                    ? std::numbers::pi * leak->GetRadius() * leak->GetRadius()
                                    : leak->GetWidth() * leak->GetLength();
            // The tolerance leaves room for rounding and nothing else: a circular leak of radius
            // 0.01 has an area of about 3.14e-4, where a rounding error is many orders below
            // 1e-15.
            EXPECT_NEAR(Get(path, "Area").toDouble(), area, 1e-15) << leak->GetName().toStdString();
        }

        // Base layer 0 is the plate itself and is not counted as damping. With two base layers the
        // client sees a count of 1, and its DampingLayer 0 is base layer 1.
        ASSERT_EQ(Get(shell, "DampingLayerCount").toInt(), set->GetBaseLayerCount() - 1);
        for (int i = 1; i < set->GetBaseLayerCount(); ++i, ++damping)
            ExpectLayer(Object(shell, "DampingLayer", {i - 1}), *set->GetBaseLayer(i));

        // A shell has two faces, numbered 0 and 1, and both must answer an object, even one that
        // holds no trims.
        for (int f = 0; f < 2; ++f) {
            const CZoTrimMap* map = set->GetTrimMap(f);
            const QString face = Object(shell, "TrimFace", {f});
            ASSERT_FALSE(face.isEmpty());
            EXPECT_EQ(Get(face, "Cavity").toString(), map->GetCavity());
            EXPECT_DOUBLE_EQ(Get(face, "GetTotalTrimArea").toDouble(), map->GetTotalTrimArea());
            // IsModified gives a number, so it is compared with 0 to get the truth value that the
            // client reads.
            EXPECT_EQ(Get(face, "ModifiedFlag").toBool(), map->IsModified() != 0);
            ASSERT_EQ(Get(face, "TrimCount").toInt(), map->GetTrimCount());
            for (int t = 0; t < map->GetTrimCount(); ++t, ++trims) {
                const CZoTrim* trim = map->GetTrim(t);
                const QString path = Object(face, "Trim", {t});
                EXPECT_DOUBLE_EQ(Get(path, "AppliedArea").toDouble(), trim->GetAppliedArea());
                EXPECT_EQ(Get(path, "UserDefinedFlag").toBool(), !trim->IsLayered());
                // Counts the trims that are not layered, which the client sees as user-defined, so
                // that the end of the test can tell whether both kinds were met.
                spectra += trim->IsLayered() ? 0 : 1;
                // The spectrum is read through this pointer in the next loop, for layered and
                // user-defined trims alike, so a null must end the test here.
                ASSERT_NE(trim->GetIL(), nullptr);
                for (int b = 0; b < trim->GetIL()->GetDataCount(); ++b)
                    EXPECT_DOUBLE_EQ(Get(path, "IL", {b}).toDouble(), trim->GetIL()->DataValue(b)) << b;
                ASSERT_EQ(Get(path, "LayerCount").toInt(), trim->GetLayerCount());
                for (int i = 0; i < trim->GetLayerCount(); ++i, ++layers)
                    ExpectLayer(Object(path, "Layer", {i}), *trim->GetLayer(i));
                // The trim has base layers of its own with the plate first, so the same shift by
                // one applies as for the shell.
                ASSERT_EQ(Get(path, "DampingLayerCount").toInt(), trim->GetBaseLayerCount() - 1);
                for (int i = 1; i < trim->GetBaseLayerCount(); ++i)
                    ExpectLayer(Object(path, "DampingLayer", {i - 1}), *trim->GetBaseLayer(i));
            }
        }
    }
    // The sample has all of them: a walk that met none would prove nothing.
    EXPECT_GT(leaks, 0);
    EXPECT_GT(trims, 0);
    EXPECT_GT(layers, 0);
    EXPECT_GT(damping, 0);
    EXPECT_GT(spectra, 0);
}

TEST_F(RevoTrimAutoTest, IndexesOutsideTheirListsRaiseWithTheArgumentsPosition)
{
    // The damped dash: a layered trim towards the cabin, a leak, a bitumen sheet on the plate.
    const CZoTrimMapSet* set = m_db->GetTrimSet(QStringLiteral("Dash upper"));
    ASSERT_NE(set, nullptr);
    const QString shell = Object(m_dbPath, "Trims", {set->GetName()});
    // GetFace gives the index of the face towards the named cavity; a negative answer means
    // neither face is, and must not be used as an index.
    const int face = set->GetFace(QStringLiteral("Cabin front"));
    ASSERT_GE(face, 0);
    const QString map = Object(shell, "TrimFace", {face});
    const QString trim = Object(map, "Trim", {0});
    const CZoTrim* t = set->GetTrimMap(face)->GetTrim(0);
    // Each index is the nearest one outside its list: -1 below it, or the count above it. A trim
    // with three layers has layers 0 to 2, so Layer 3 is refused. For damping the count leaves out
    // the plate, hence the - 1.
    const struct {
        // A reference to one of the path variables above, which must outlive the table; a
        // temporary text put here would dangle.
        const QString& path;
        const char* member;
        QVariantList args;
        int position;
    } cases[] = {
        {m_dbPath, "PartsGroupNo", {0}, 1}, // the base model has no sheet-metal parts
        {m_dbPath, "PartsGroupPlateList", {-1}, 1},
        {shell, "TrimFace", {2}, 1},
        {shell, "SetModifiedFlag", {-1, true}, 1},
        {shell, "Leak", {set->GetLeakCount()}, 1},
        {shell, "DeleteLeak", {set->GetLeakCount()}, 1},
        {shell, "DampingLayer", {set->GetBaseLayerCount() - 1}, 1},
        {map, "Trim", {-1}, 1},
        {trim, "Layer", {t->GetLayerCount()}, 1},
        {trim, "DeleteLayer", {-1}, 1},
        {trim, "IL", {t->GetIL()->GetDataCount()}, 1},
        {trim, "DeleteDampingLayer", {t->GetBaseLayerCount() - 1}, 1},
    };
    for (const auto& c : cases) {
        const TrimRaised r = Raise(c.path, c.member, c.args);
        EXPECT_EQ(r.code, 3) << c.member;
        // Positions in the text count from 1, so the first argument is reported as 1 although the
        // argument lists here are indexed from 0.
        EXPECT_EQ(r.text, QStringLiteral("Argument %1 is out of range.").arg(c.position)) << c.member;
    }
    // Nothing was changed by the refused calls.
    EXPECT_EQ(Get(shell, "LeakCount").toInt(), set->GetLeakCount());
    EXPECT_EQ(Get(trim, "LayerCount").toInt(), t->GetLayerCount());
}

TEST_F(RevoTrimAutoTest, PartsGroupsAreTheSheetMetalParts)
{
    // The part is handed over by pointer and not deleted here. It is still read after
    // AddSheetMetal, to compare its lists with what the client gets.
    auto* dash = new CZoSheetMetal;
    // The numbers 10 and then 7 are out of order on purpose of the check below: groups keep the
    // order in which they were added and are not sorted by number.
    dash->SetPartNo(10);
    dash->SetPartName(QStringLiteral("Dash"));
    dash->SetPlateList({QStringLiteral("Dash upper"), QStringLiteral("Dash lower-L")});
    // The surface cavities are what a client reads as the front cavity list. Engine bay, set
    // through the other cavity list, must not appear in it.
    dash->SetSufaceCavityList({QStringLiteral("Cabin front"), QStringLiteral("Footwell front-C-L")});
    dash->SetCavityList({QStringLiteral("Engine bay")});
    m_db->AddSheetMetal(dash);
    auto* roof = new CZoSheetMetal;
    roof->SetPartNo(7);
    roof->SetPartName(QStringLiteral("Roof"));
    roof->SetPlateList({QStringLiteral("Roof front")});
    m_db->AddSheetMetal(roof);

    ASSERT_EQ(Get(m_dbPath, "PartsGroupCount").toInt(), 2);
    // The part number was set as an integer and reaches the client as text.
    EXPECT_EQ(Get(m_dbPath, "PartsGroupNo", {0}).toString(), QStringLiteral("10"));
    EXPECT_EQ(Get(m_dbPath, "PartsGroupName", {0}).toString(), QStringLiteral("Dash"));
    EXPECT_EQ(Get(m_dbPath, "PartsGroupNo", {1}).toString(), QStringLiteral("7"));
    EXPECT_EQ(Get(m_dbPath, "PartsGroupName", {1}).toString(), QStringLiteral("Roof"));
    // Reads a text table the way a client does, by Count and then Item from index 0, so the lists
    // can be compared in order.
    const auto names = [&](const QString& table) {
        QStringList out;
        for (int i = 0; i < Get(table, "Count").toInt(); ++i)
            out << Get(table, "Item", {i}).toString();
        return out;
    };
    const QString plates = Object(m_dbPath, "PartsGroupPlateList", {0});
    EXPECT_EQ(names(plates), dash->GetPlateList());
    EXPECT_EQ(names(Object(m_dbPath, "PartsGroupFrontCavityList", {0})), dash->GetSurfaceCavityList());
    // A part without surface cavities still answers a table object, with a count of 0.
    EXPECT_EQ(names(Object(m_dbPath, "PartsGroupFrontCavityList", {1})), QStringList());
    // The lists are the caller's copies.
    Call(plates, "Add", DISPATCH_METHOD, {QStringLiteral("Hood")});
    EXPECT_EQ(dash->GetPlateList().size(), 2);
}

TEST_F(RevoTrimAutoTest, EditsActOnTheDatabaseAndObjectsOfRemovedItemsRaise)
{
    // The front floor: carpet and dash insulator on the cabin side, bitumen on the plate, a plug.
    CZoTrimMapSet* set = m_db->GetTrimSet(QStringLiteral("Floor seat-L"));
    ASSERT_NE(set, nullptr);
    // The numbers checked further down rest on this shape of the sample: one leak, and a plate
    // with one sheet of damping. If the sample changes, the test should stop here and not at a
    // puzzling later count.
    ASSERT_EQ(set->GetLeakCount(), 1);
    ASSERT_EQ(set->GetBaseLayerCount(), 2);
    const int f = set->GetFace(QStringLiteral("Cabin front"));
    ASSERT_GE(f, 0);
    CZoTrimMap* map = set->GetTrimMap(f);
    ASSERT_GE(map->GetTrimCount(), 2);
    CZoTrim* carpet = map->GetTrim(0);
    ASSERT_EQ(carpet->GetLayerCount(), 3);
    ASSERT_EQ(carpet->GetBaseLayerCount(), 2);
    // Taken by value, because the deletion below moves the layers and the copy has to outlast
    // that. The plate is kept as a pointer instead, to show later that the very same layer object
    // is still in place.
    const CZoTrimLayer second = *carpet->GetLayer(1);
    const CZoTrimLayer* plate = carpet->GetBaseLayer(0);

    // All these objects are fetched before the first edit: the test is about what a client's older
    // objects answer once the item behind them is gone or has moved.
    const QString shell = Object(m_dbPath, "Trims", {set->GetName()});
    const QString face = Object(shell, "TrimFace", {f});
    const QString trim = Object(face, "Trim", {0});
    const QString first = Object(trim, "Layer", {0});
    const QString kept = Object(trim, "Layer", {1});
    const QString leak = Object(shell, "Leak", {0});
    const QString shellDamping = Object(shell, "DampingLayer", {0});
    const QString trimDamping = Object(trim, "DampingLayer", {0});
    // Cleared so that a set flag after the next call can come from that edit alone.
    Document()->SetModifiedFlag(false);

    // A layer: the next one moves up, the deleted one's object raises, the moved one's answers.
    Call(trim, "DeleteLayer", DISPATCH_METHOD, {0});
    EXPECT_TRUE(Document()->IsModified());
    ASSERT_EQ(carpet->GetLayerCount(), 2);
    EXPECT_EQ(*carpet->GetLayer(0), second);
    ExpectGone(first, "TypeString");
    // This object was fetched as layer 1 and the layer is now at index 0. It still answers for the
    // same layer, so an automation object follows its item and not an index.
    EXPECT_EQ(Get(kept, "TypeString").toString(), second.GetName());
    EXPECT_EQ(Get(Object(trim, "Layer", {0}), "TypeString").toString(), second.GetName());

    // Damping layers: the bitumen goes, the plate stays.
    Call(trim, "DeleteDampingLayer", DISPATCH_METHOD, {0});
    // Damping index 0 is base layer 1, so of the two base layers the one with index 0 has to
    // remain.
    ASSERT_EQ(carpet->GetBaseLayerCount(), 1);
    EXPECT_EQ(carpet->GetBaseLayer(0), plate);
    ExpectGone(trimDamping, "Thickness");
    // The shell's base layers are held apart from the trim's: deleting the trim's damping left
    // this one in place, and it takes a call of its own.
    Call(shell, "DeleteDampingLayer", DISPATCH_METHOD, {0});
    EXPECT_EQ(set->GetBaseLayerCount(), 1);
    ExpectGone(shellDamping, "Thickness");

    Call(trim, "DeleteAllLayers", DISPATCH_METHOD);
    EXPECT_EQ(carpet->GetLayerCount(), 0);
    // This object outlived the deletion of the layer before it; now its own layer is gone and it
    // has to raise as well.
    ExpectGone(kept, "TypeString");

    Call(shell, "DeleteLeak", DISPATCH_METHOD, {0});
    EXPECT_EQ(set->GetLeakCount(), 0);
    ExpectGone(leak, "Name");

    // Modified marks of a face, by the face and by the shell.
    Call(shell, "SetModifiedFlag", DISPATCH_METHOD, {f, false});
    // The shell's member takes the face index and the new value, and it acts on the same mark that
    // the face reads and sets as a property.
    EXPECT_EQ(map->IsModified(), 0);
    EXPECT_FALSE(Get(face, "ModifiedFlag").toBool());
    Call(face, "ModifiedFlag", DISPATCH_PROPERTYPUT, {true});
    EXPECT_NE(map->IsModified(), 0);

    // A trim that leaves its face (the face is given another's make-up) takes its object along.
    *map = *set->GetTrimMap(1 - f);
    // The copy replaced the trims of this face, so the carpet pointer taken at the start must not
    // be used from here on.
    ExpectGone(trim, "LayerCount");

    // Everything raises once the document is closed.
    const QString door = Object(Object(m_dbPath, "Trims", {QStringLiteral("Door front-L")}), "Leak", {0});
    // Reading the name first shows that the object works while the document is open, so the
    // exception after closing is due to the closing.
    EXPECT_FALSE(Get(door, "Name").toString().isEmpty());
    // Closing ends the life of the database as well. After this line the pointers to the shell,
    // its faces and m_db are no longer valid, and the checks use paths alone.
    Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD);
    ExpectGone(shell, "LeakCount");
    ExpectGone(face, "TrimCount");
    ExpectGone(door, "Area");
}

TEST_F(RevoTrimAutoTest, TheOutlineIsWhatTheWalkOfEveryShellReads)
{
    // The design program's one-call read of the database: every shell, each with what its
    // members answer when walked one call at a time.
    QStringList walked;
    // Writes one list into the outline: its count, then one text for each item. Two leaks A and B
    // become "2", "A", "B", and an empty list is a single "0".
    const auto texts = [&](const QString& holder, const char* count, const char* item, const char* member) {
        const int n = Get(holder, count).toInt();
        walked << QString::number(n);
        for (int i = 0; i < n; ++i)
            walked << Get(Object(holder, item, {i}), member).toString();
    };
    int trims = 0;
    // Walks the database's children and not its trim sets, so a child for which Trims answers no
    // object is also covered: it adds its name and a "0" and nothing more.
    for (int s = 0; s < m_db->GetChildCount(); ++s) {
        const QString name = m_db->GetChild(s)->GetName();
        const QString shell = Object(m_dbPath, "Trims", {name});
        walked << name << (shell.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        if (shell.isEmpty())
            continue;
        texts(shell, "LeakCount", "Leak", "Name");
        texts(shell, "DampingLayerCount", "DampingLayer", "TypeString");
        // Both faces are written in index order. A face present gives "1", its cavity and its
        // number of trims, followed by the trims; a missing one gives "0", so a reader can still
        // tell the faces apart.
        for (int f = 0; f < 2; ++f) {
            const QString face = Object(shell, "TrimFace", {f});
            walked << (face.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
            if (face.isEmpty())
                continue;
            walked << Get(face, "Cavity").toString() << QString::number(Get(face, "TrimCount").toInt());
            for (int t = 0; t < Get(face, "TrimCount").toInt(); ++t, ++trims) {
                const QString trim = Object(face, "Trim", {t});
                // A trim starts with its user-defined mark, then come its two lists. A layered
                // trim with layers a, b, c and one damping layer d reads "0", "3", "a", "b", "c",
                // "1", "d".
                walked << (Get(trim, "UserDefinedFlag").toBool() ? QStringLiteral("1") : QStringLiteral("0"));
                texts(trim, "LayerCount", "Layer", "TypeString");
                texts(trim, "DampingLayerCount", "DampingLayer", "TypeString");
            }
        }
    }
    EXPECT_GT(trims, 10);
    // The lists must agree in length and order. The counts and marks in between are what lets a
    // client split the flat list again, so a change of the outline needs the same change in this
    // walk.
    EXPECT_EQ(Get(m_dbPath, "GetTrimOutline").toStringList(), walked);
}

TEST_F(RevoTrimAutoTest, EditTrimsMakesTheEditsOfTheSingleMembersInOrder)
{
    CZoTrimMapSet* floor = m_db->GetTrimSet(QStringLiteral("Floor seat-L"));
    ASSERT_NE(floor, nullptr);
    const int f = floor->GetFace(QStringLiteral("Cabin front"));
    ASSERT_GE(f, 0);
    // The edits below delete layer 0 twice, and the trim has to keep a layer after that.
    ASSERT_GE(floor->GetTrimMap(f)->GetTrim(0)->GetLayerCount(), 3);
    const QString door = QStringLiteral("Door front-L");
    ASSERT_NE(m_db->GetTrimSet(door), nullptr);
    ASSERT_GT(m_db->GetTrimSet(door)->GetLeakCount(), 0);

    // What the edits must leave, made on a copy by the database's own functions. Deleting
    // layer 0 twice takes the first two layers: the order of the edits counts.
    CZoTrimDatabase expected;
    // The assignment makes a separate copy: the edits on it leave the live database as it was,
    // which the check before the call relies on.
    expected = *m_db;
    // Looked up again by name in the copy; floor belongs to the live database and must stay
    // unedited until EditTrims is called.
    CZoTrimMapSet* set = expected.GetTrimSet(floor->GetName());
    CZoTrim* carpet = set->GetTrimMap(f)->GetTrim(0);
    carpet->DeleteLayer(0);
    carpet->DeleteLayer(0);
    // The database counts the plate as base layer 0, while the edit list counts damping layers
    // alone. Base layer 1 here is therefore damping index 0 there, for the trim and for the shell.
    carpet->DeleteBaseLayer(1);
    set->DeleteBaseLayer(1);
    set->RemoveLeak(0);
    set->SetModifiedFlag(f, 0);
    set->GetTrimMap(1 - f)->SetModifiedFlag(1);
    expected.GetTrimSet(door)->DeleteAllLeaks();
    // If the edits changed nothing, an EditTrims that does nothing would pass the comparison at
    // the end.
    ASSERT_FALSE(expected == *m_db);

    using A = CZoTrimDatabaseAuto;
    // One shell name for each edit, repeated when several edits concern the same shell: entry i
    // goes with the numbers 5i to 5i + 4 of the second list, so these 8 names need 40 numbers.
    const QStringList shells = {floor->GetName(), floor->GetName(), floor->GetName(), floor->GetName(),
                                floor->GetName(), floor->GetName(), floor->GetName(), door};
    // Five numbers make an edit: its kind, the face, the trim, the index of the item and the value
    // of a mark. Numbers a kind does not use are 0. Rows must stay in the order of the direct
    // edits above.
    const QList<int> edits = {A::kDeleteLayer,         f, 0, 0, 0, //
                              A::kDeleteLayer,         f, 0, 0, 0, //
                              A::kDeleteTrimDamping,   f, 0, 0, 0, //
                              A::kDeleteShellDamping,  0, 0, 0, 0, //
                              A::kDeleteLeak,          0, 0, 0, 0, //
                              A::kSetShellModified,    f, 0, 0, 0, //
                              A::kSetFaceModified, 1 - f, 0, 0, 1, //
                              A::kDeleteAllLeaks,      0, 0, 0, 0};
    Document()->SetModifiedFlag(false);
    // QVariant has no implicit conversion from a list of integers, so fromValue wraps it and keeps
    // it as one typed argument.
    Call(m_dbPath, "EditTrims", DISPATCH_METHOD, {shells, QVariant::fromValue(edits)});
    EXPECT_TRUE(*m_db == expected);
    EXPECT_TRUE(Document()->IsModified());
}

TEST_F(RevoTrimAutoTest, UpdateModelDataMakesTheUpdatesOfTheThreeCalls)
{
    // Two equal copies of the base model with the same trim edits: one updated by the three
    // calls a client makes, the other by the one call; everything the updates compute must be
    // equal.
    const QString three = Path(Call(m_docPath, "CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("three"), false}));
    const QString copy = Path(Call(m_docPath, "CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("one"), false}));
    ASSERT_FALSE(three.isEmpty());
    ASSERT_FALSE(copy.isEmpty());
    const QString floor = QStringLiteral("Floor seat-L");
    ASSERT_NE(m_db->GetTrimSet(floor), nullptr);
    const int f = m_db->GetTrimSet(floor)->GetFace(QStringLiteral("Cabin front"));
    ASSERT_GE(f, 0);
    // Both copies get two deletions of layer 0, so the trim must start with at least two layers.
    ASSERT_GE(m_db->GetTrimSet(floor)->GetTrimMap(f)->GetTrim(0)->GetLayerCount(), 2);
    // Read before the edits, so that the end of the test can show that they had an effect on the
    // mass.
    const double massBefore = Call(copy, "GetPlateMass", DISPATCH_METHOD, {floor}).toDouble();
    for (const QString& model : {three, copy}) {
        const QString db = Object(model, "TrimDatabase");
        const QList<int> edits = {CZoTrimDatabaseAuto::kDeleteLayer, f, 0, 0, 0,
                                  CZoTrimDatabaseAuto::kDeleteLayer, f, 0, 0, 0};
        Call(db, "EditTrims", DISPATCH_METHOD, {QStringList{floor, floor}, QVariant::fromValue(edits)});
    }
    // The copy named three is the yardstick: shell masses first, then the analytical data, then
    // the hybrid data. The single call on the other copy has to arrive at the same numbers.
    Call(Object(three, "ASEAData"), "UpdateShellMass", DISPATCH_METHOD);
    Call(three, "UpdateASEAData", DISPATCH_METHOD);
    Call(three, "UpdateHSEAData", DISPATCH_METHOD, {false});
    const QString rebuilt = Path(Call(copy, "UpdateModelData", DISPATCH_METHOD));
    // UpdateModelData answers the hybrid data object. When the model makes none, both sides are
    // empty paths and the comparison still holds.
    EXPECT_EQ(rebuilt, Object(copy, "HSEAData")) << "the hybrid data the update made";

    const double mass = Call(copy, "GetPlateMass", DISPATCH_METHOD, {floor}).toDouble();
    EXPECT_NE(mass, massBefore) << "the edits changed nothing to compare";
    // Compared without a tolerance: the copies are equal and the same updates run on them, so even
    // the last digit has to agree.
    EXPECT_EQ(mass, Call(three, "GetPlateMass", DISPATCH_METHOD, {floor}).toDouble());
    for (const char* data : {"ASEAData", "HSEAData"}) {
        SCOPED_TRACE(data);
        const QString made = Object(three, data);
        const QString one = Object(copy, data);
        // The sample document's models make no hybrid data: then neither has any.
        ASSERT_EQ(one.isEmpty(), made.isEmpty());
        if (made.isEmpty())
            continue;
        for (const char* function : {"EtaMatrixData", "ModalDensityData"}) {
            const QVariantList expected = Get(Object(made, function), "GetFuncData").toList();
            // The size is checked because two empty or incomplete answers would also be equal to
            // each other.
            ASSERT_EQ(expected.size(), 3) << function;
            EXPECT_EQ(Get(Object(one, function), "GetFuncData").toList(), expected) << function;
            // The modal densities in one call, as the design program reads them.
            if (QByteArray(function) == "ModalDensityData")
                EXPECT_EQ(Call(one, "GetModalDensityData", DISPATCH_METHOD).toList(), expected);
        }
        // Every total DLF in one call, as the design program reads them: each subsystem's is
        // what GetTDlfArray gives it.
        const QVariantList tdlfs = Call(one, "GetTDlfArrays", DISPATCH_METHOD).toList();
        // The answer has two parts, the subsystem names and then one flat list with the values of
        // all of them.
        ASSERT_EQ(tdlfs.size(), 2);
        const QStringList names = tdlfs[0].toStringList();
        const QList<double> all = tdlfs[1].value<QList<double>>();
        // With a single subsystem the slices below would not show whether the values of the next
        // one start at the right place.
        ASSERT_GT(names.size(), 1);
        ASSERT_EQ(all.size() % names.size(), 0);
        // The values lie subsystem after subsystem with the same number of bands. With 3 names and
        // 21 values there are 7 bands, and the second subsystem has the values 7 to 13.
        const qsizetype bands = all.size() / names.size();
        ASSERT_GT(bands, 0);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(all.mid(i * bands, bands), Call(one, "GetTDlfArray", DISPATCH_METHOD, {names[i]}).value<QList<double>>())
                << names[i].toStdString();
    }
}

TEST_F(RevoTrimAutoTest, TheModelProjectReadsEditsAndUpdatesItsTrimsAsItsDatabaseAndUpdateDo)
{
    // The model project offers the outline as its own member, which must give the same list as the
    // one of its database.
    EXPECT_EQ(Call(m_model, "GetTrimOutline", DISPATCH_METHOD).toStringList(),
              Get(m_dbPath, "GetTrimOutline").toStringList());

    // Three equal copies of the base model, edited the same way: through the database and the
    // update, through the model project's edits and the update, and in the one call.
    const QString floor = QStringLiteral("Floor seat-L");
    const QString door = QStringLiteral("Door front-L");
    ASSERT_NE(m_db->GetTrimSet(floor), nullptr);
    ASSERT_NE(m_db->GetTrimSet(door), nullptr);
    const int f = m_db->GetTrimSet(floor)->GetFace(QStringLiteral("Cabin front"));
    ASSERT_GE(f, 0);
    ASSERT_GE(m_db->GetTrimSet(floor)->GetTrimMap(f)->GetTrim(0)->GetLayerCount(), 2);
    ASSERT_GT(m_db->GetTrimSet(door)->GetLeakCount(), 0);
    using A = CZoTrimDatabaseAuto;
    // Names and edits run in parallel, five numbers to a name: two layers and a modified mark on
    // the floor, then a leak on the door. The assertions above make sure there is something to
    // delete.
    const QStringList shells = {floor, floor, floor, door};
    const QList<int> edits = {A::kDeleteLayer,       f, 0, 0, 0, //
                              A::kDeleteLayer,       f, 0, 0, 0, //
                              A::kSetFaceModified,   f, 0, 0, 1, //
                              A::kDeleteLeak,        0, 0, 0, 0};
    // Copy 0 is edited through its database and then updated, copy 1 through the project's
    // EditTrims and then updated, copy 2 by the one call that does both.
    QString copies[3];
    for (int i = 0; i < 3; ++i) {
        copies[i] = Path(Call(m_docPath, "CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("copy %1").arg(i), false}));
        ASSERT_FALSE(copies[i].isEmpty());
    }
    const double massBefore = Call(copies[0], "GetPlateMass", DISPATCH_METHOD, {floor}).toDouble();
    const QVariantList args = {shells, QVariant::fromValue(edits)};
    Call(Object(copies[0], "TrimDatabase"), "EditTrims", DISPATCH_METHOD, args);
    Call(copies[0], "UpdateModelData", DISPATCH_METHOD);
    Call(copies[1], "EditTrims", DISPATCH_METHOD, args);
    // Fetched after the edits but before the update, and read again at the end: the update must
    // leave this database object usable.
    const QString edited = Object(copies[1], "TrimDatabase");
    Call(copies[1], "UpdateModelData", DISPATCH_METHOD);
    const QString rebuilt = Path(Call(copies[2], "EditTrimsAndUpdate", DISPATCH_METHOD, args));
    EXPECT_EQ(rebuilt, Object(copies[2], "HSEAData")) << "the hybrid data the update made";

    // Takes the index of a model project. The base model is project 0 and the copies follow in the
    // order they were made, so copies[i] is project i + 1.
    const auto database = [this](int modelProject) {
        return Document()->GetProject().GetModelProject(modelProject)->GetASEAData()->GetTrimDatabase();
    };
    ASSERT_FALSE(*database(1) == *m_db) << "the edits changed nothing to compare";
    const double mass = Call(copies[0], "GetPlateMass", DISPATCH_METHOD, {floor}).toDouble();
    EXPECT_NE(mass, massBefore);
    // Copy 0 is the reference, so the loop starts at 1 and compares the other two with it in
    // database, mass and modal densities.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(*database(i + 1) == *database(1));
        EXPECT_EQ(Call(copies[i], "GetPlateMass", DISPATCH_METHOD, {floor}).toDouble(), mass);
        EXPECT_EQ(Get(Object(Object(copies[i], "ASEAData"), "ModalDensityData"), "GetFuncData").toList(),
                  Get(Object(Object(copies[0], "ASEAData"), "ModalDensityData"), "GetFuncData").toList());
    }
    // Crosses the two routes: one copy read through its database, the other through its model
    // project, after different ways of editing.
    EXPECT_EQ(Get(edited, "GetTrimOutline").toStringList(), Call(copies[2], "GetTrimOutline", DISPATCH_METHOD).toStringList());
}

// A list of edits is refused as a whole. Most of the cases begin with an edit that could be made,
// so a call that worked through the list until the refusal would leave a changed database behind.
TEST_F(RevoTrimAutoTest, TheModelProjectsEditsRaiseWhatEditTrimsRaisesBeforeChangingAnything)
{
    const QString door = QStringLiteral("Door front-L");
    const QString floor = QStringLiteral("Floor seat-L");
    ASSERT_NE(m_db->GetTrimSet(door), nullptr);
    ASSERT_NE(m_db->GetTrimSet(floor), nullptr);
    const int leaks = m_db->GetTrimSet(door)->GetLeakCount();
    ASSERT_GT(leaks, 0);
    const int f = m_db->GetTrimSet(floor)->GetFace(QStringLiteral("Cabin front"));
    ASSERT_GE(f, 0);
    const int layers = m_db->GetTrimSet(floor)->GetTrimMap(f)->GetTrim(0)->GetLayerCount();
    ASSERT_GT(layers, 0);
    using A = CZoTrimDatabaseAuto;
    // One layer more deleted than the trim holds: the last delete is refused.
    QStringList floors;
    QList<int> tooMany;
    // Runs once more than there are layers: with three layers it makes four deletions of layer 0,
    // and the fourth finds none left. The check must therefore take account of the edits earlier
    // in the list, not just of the present state.
    for (int i = 0; i <= layers; ++i) {
        floors << floor;
        tooMany << A::kDeleteLayer << f << 0 << 0 << 0;
    }
    const struct {
        const char* what;
        QStringList shells;
        QList<int> edits;
        int code;
        // Position 1 does not have to mean the shell list: a refused leak or layer index is
        // reported with the position it has in the single member, and DeleteLeak and DeleteLayer
        // take it as their first argument.
        int position;
    } cases[] = {
        {"five numbers per shell", {door}, {A::kDeleteAllLeaks, 0, 0, 0}, 3, 2},
        {"no such shell", {door, QStringLiteral("No such shell")}, {A::kDeleteLeak, 0, 0, 0, 0, A::kDeleteAllLeaks, 0, 0, 0, 0}, 3, 1},
        {"no such kind", {door, door}, {A::kDeleteAllLeaks, 0, 0, 0, 0, 99, 0, 0, 0, 0}, 3, 2},
        {"no such face", {door, door}, {A::kDeleteLeak, 0, 0, 0, 0, A::kSetFaceModified, 2, 0, 0, 1}, 3, 1},
        {"no such trim", {door, door}, {A::kDeleteLeak, 0, 0, 0, 0, A::kDeleteLayer, 0, 99, 0, 0}, 3, 2},
        {"no leak left", {door, door}, {A::kDeleteAllLeaks, 0, 0, 0, 0, A::kDeleteLeak, 0, 0, 0, 0}, 3, 1},
        {"no layer left", floors, tooMany, 3, 1},
    };
    CZoTrimDatabase before;
    // A full copy taken before the first call; comparing with it finds a change anywhere in the
    // database, not just in the shells named in the cases.
    before = *m_db;
    for (const char* member : {"EditTrims", "EditTrimsAndUpdate"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(member) + ": " + c.what);
            // The database's own member raises the same at that edit.
            const QString copy = Path(Call(m_docPath, "CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("c"), false}));
            // The database's own EditTrims gets the same arguments on a fresh copy, so what it
            // does in one case cannot reach the next one or the base model.
            const TrimRaised single = Raise(Object(copy, "TrimDatabase"), "EditTrims", {c.shells, QVariant::fromValue(c.edits)});
            // Cleared after the copy was made and its database called, so that a set flag at the
            // end of the case can come from the refused call alone.
            Document()->SetModifiedFlag(false);
            const TrimRaised raised = Raise(m_model, member, {c.shells, QVariant::fromValue(c.edits)});
            EXPECT_EQ(raised.code, c.code);
            EXPECT_EQ(raised.text, QStringLiteral("Argument %1 is out of range.").arg(c.position));
            EXPECT_EQ(raised.code, single.code);
            // Code and text are compared with the fixed values and with the database's own answer,
            // so the two members cannot drift apart unnoticed.
            EXPECT_EQ(raised.text, single.text);
            EXPECT_TRUE(*m_db == before) << "nothing changed";
            EXPECT_FALSE(Document()->IsModified());
        }
    }
    EXPECT_EQ(m_db->GetTrimSet(door)->GetLeakCount(), leaks);
}

// The same refusals asked of the database's own member, on the base model itself. The last case
// pairs a deletion that could be made with one that is refused.
TEST_F(RevoTrimAutoTest, EditTrimsRaisesAtAnEditTheSingleMemberRefusesBeforeMakingAny)
{
    const QString door = QStringLiteral("Door front-L");
    const CZoTrimMapSet* set = m_db->GetTrimSet(door);
    ASSERT_NE(set, nullptr);
    // Noted before the calls, because set points into the live database and its count would follow
    // a deletion.
    const int leaks = set->GetLeakCount();
    ASSERT_GT(leaks, 0);
    using A = CZoTrimDatabaseAuto;
    const struct {
        const char* what;
        QStringList shells;
        QList<int> edits;
        int position;
    } cases[] = {
        {"five numbers per shell", {door}, {A::kDeleteAllLeaks, 0, 0, 0}, 2},
        {"no such shell", {QStringLiteral("No such shell")}, {A::kDeleteAllLeaks, 0, 0, 0, 0}, 1},
        {"no such kind", {door}, {99, 0, 0, 0, 0}, 2},
        {"no such face", {door}, {A::kSetFaceModified, 2, 0, 0, 1}, 1},
        {"no such trim", {door}, {A::kDeleteLayer, 0, 99, 0, 0}, 2},
        // The single member's own refusal, after an edit it would have made.
        {"no such leak", {door, door}, {A::kDeleteLeak, 0, 0, 0, 0, A::kDeleteLeak, 0, 0, 99, 0}, 1},
    };
    // The cases run one after another on the same database, which works as long as none of them
    // changes it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Called as a method alone, where the Raise helper would also pass the flag for
            // reading a property.
            Call(m_dbPath, "EditTrims", DISPATCH_METHOD, {c.shells, QVariant::fromValue(c.edits)});
            ADD_FAILURE() << "no automation exception";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, 3);
            EXPECT_EQ(e.m_strDescription, QStringLiteral("Argument %1 is out of range.").arg(c.position));
        }
    }
    // The first edit of the last case names leak 0, which exists. An unchanged count shows that
    // the refusal of the second edit came before the first was made.
    EXPECT_EQ(set->GetLeakCount(), leaks);
}

} // namespace
