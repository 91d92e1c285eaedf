// The project manager and the trim proxies against a real model-program process on a copy of
// the sample car: the plates, cavities and faces it imports, the parts groups and part records
// of the model's trim database, the proxies' reads and edits of one panel's trims, user parts that follow their subsystems by name across a re-import, and the whole
// road from import to a SYSTEM definition file read into another model, after which the
// model-program process is gone.
#include "automation/CProjectManager.h"

#include "automation/CDispParams.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoSEAData.h"
#include "automation/CRevoWrapper.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"
#include "automation/COleException.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoSubsystemTable.h"
#include "framework/CZoMessageSink.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include <cerrno>
#include <csignal>

namespace {

using SeaRevoServer::ProcessGone;

class RevoAnsweringUi : public IHarloUserInteraction {
public:
    RevoAnsweringUi() { m_previous = SetHarloUserInteraction(this); }
    ~RevoAnsweringUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        questions << text;
        return Answer::No;
    }
    QStringList messages;
    QStringList questions;

private:
    IHarloUserInteraction* m_previous = nullptr;
};

class TempDocument : public IHarloDocumentContext {
public:
    TempDocument(CHarloProject* project, const QString& path) : m_project(project), m_path(path)
    {
        m_previous = SetCurrentHarloDocument(this);
    }
    ~TempDocument() override { SetCurrentHarloDocument(m_previous); }
    CHarloProject* GetProject() const override { return m_project; }
    QString GetPathName() const override { return m_path; }

private:
    CHarloProject* m_project;
    QString m_path;
    IHarloDocumentContext* m_previous = nullptr;
};

TAG_SUBSYSTEM* Named(const char* name)
{
    auto* s = new TAG_SUBSYSTEM;
    s->strName = QString::fromUtf8(name);
    return s;
}

QString NameAt(const CHarloModelData& model, int list, int i)
{
    const TAG_SUBSYSTEM* s = model.GetSubsystemList(list).GetAt(i);
    return s ? s->strName : QStringLiteral("<none>");
}

QStringList NamesOf(const CHarloModelData& model, int list, const CZoArray<int>& indexes)
{
    QStringList out;
    for (int i : indexes)
        out << NameAt(model, list, i);
    return out;
}

class ProjectManagerRevoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not built";
#else
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path());
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        m_previousSink = CZoMessageSink::SetHandler([this](const QString& text) { m_ui.messages << text; });
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(m_dir.filePath(QStringLiteral("car.revo"))));
        m_document = std::make_unique<TempDocument>(&m_project, m_dir.filePath(QStringLiteral("car.hlo")));
        for (int m = 0; m < 2; ++m)
            m_project.GetModel(m)->GetLink()->SetProjectFile(m_dir.filePath(QStringLiteral("car.revo")));
#endif
    }
    void TearDown() override
    {
        CZoMessageSink::SetHandler(m_previousSink);
        CSettingsStore::SetRootPath(QString());
    }

    CHarloModelData& Model(int i) { return *m_project.GetModel(i); }
    /// The sample is saved before its analytical update: the update makes the cavities'
    /// intrinsic-DLF functions, whose columns are the faces.
    static void UpdateAnalyticalData(CRevoManager& manager)
    {
        CRevoModelProject project;
        ASSERT_TRUE(manager.GetModelProject(&project));
        project.UpdateASEAData(false);
    }

    QTemporaryDir m_dir;
    RevoAnsweringUi m_ui;
    CHarloProject m_project{true};
    std::unique_ptr<TempDocument> m_document;
    CZoMessageSink::Handler m_previousSink;
};

TEST_F(ProjectManagerRevoTest, ImportsSubsystemsAndFacesAndKeepsUserPartsByName)
{
    CHarloModelData& model = Model(1);
    // What an earlier import left: other positions, a plate the model program no longer has,
    // and a user part and target cavity by those positions.
    model.GetSubsystemList(1).Add(Named("Ghost"));
    model.GetSubsystemList(1).Add(Named("Roof front"));
    model.GetSubsystemList(1).Add(Named("Hood"));
    model.GetSubsystemList(2).Add(Named("Cabin rear"));
    model.GetSubsystemList(2).Add(Named("Engine bay"));
    auto* part = new TAG_PARTSGROUP;
    part->nSourceFlag = 1;
    part->strName = QStringLiteral("Front end");
    part->plates = {2, 0, 1};
    part->cavities1 = {1};
    part->cavities2 = {0};
    model.GetPartsGroupList(2).Add(part);
    model.EnsureSystemGroups();
    model.SetTargetCavity(0);

    CRevoManager manager(model.GetLink(), 0);
    UpdateAnalyticalData(manager);
    CProjectManager pm(&m_project, m_document.get());
    ASSERT_TRUE(pm.ImportHSEAModelData(1, manager)) << qPrintable(m_ui.messages.join('\n'));

    // Plates and cavities in the model program's order, each with its index in the analytical
    // data's table ("-F" for a plate, "-" for a cavity) and its size from the sample model.
    const TagSubsystemList& plates = model.GetSubsystemList(1);
    const TagSubsystemList& cavities = model.GetSubsystemList(2);
    ASSERT_EQ(plates.GetSize(), 43);
    ASSERT_EQ(cavities.GetSize(), 14);
    CRevoModelProject base;
    ASSERT_TRUE(manager.GetModelProject(&base, 0));
    QStringList serverPlates;
    base.GetSubsystemList(1, &serverPlates);
    for (int i = 0; i < plates.GetSize(); ++i)
        EXPECT_EQ(plates.GetAt(i)->strName, serverPlates.value(i));
    CRevoASEAData analytical;
    manager.GetASEAData(&analytical);
    CDispatch table = analytical.GetDispatch().GetDispatch(QStringLiteral("SubsystemTable"));
    ASSERT_TRUE(table.GetIDispatch());
    auto tableName = [&](int i) {
        CDispParams at(1);
        at.SetLong(0, i);
        return table.GetString(QStringLiteral("Item"), &at);
    };
    for (const TagSubsystemList* list : {&plates, &cavities}) {
        const QString mark = list == &plates ? QStringLiteral("-F") : QStringLiteral("-");
        for (int i = 0; i < list->GetSize(); ++i) {
            const TAG_SUBSYSTEM* s = list->GetAt(i);
            ASSERT_GE(s->nTableIndex, 0) << qPrintable(s->strName);
            EXPECT_EQ(tableName(s->nTableIndex), s->strName + mark);
        }
    }
    const TAG_SUBSYSTEM* hood = plates.GetAt(model.FindSubsystem(QStringLiteral("Hood"), 1));
    ASSERT_TRUE(hood);
    EXPECT_NEAR(hood->dArea, 1.5, 1e-9);
    EXPECT_NEAR(hood->dMassOrVolume, 1.5 * 0.001 * 2700, 1e-6);
    const TAG_SUBSYSTEM* engine = cavities.GetAt(model.FindSubsystem(QStringLiteral("Engine bay"), 2));
    ASSERT_TRUE(engine);
    EXPECT_NEAR(engine->dMassOrVolume, 0.55, 1e-9);
    EXPECT_NEAR(engine->dArea, 5.0, 1e-9);
    EXPECT_EQ(model.GetFreqCount(), 20) << "third octaves from 100 Hz to 8 kHz";

    // Faces: each plate between the two cavities the sample puts it between.
    const struct {
        const char* plate;
        const char* a;
        const char* b;
    } faces[] = {{"Hood", "Exterior front", "Engine bay"},
                 {"Rear seatback", "Trunk", "Cabin rear"},
                 {"Floor seat-L", "Cabin front", "Underbody"},
                 {"Trunk lid", "Exterior rear", "Trunk"}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.plate);
        const TAG_CAVITYFACE* face = model.GetCavityFace(model.FindSubsystem(QString::fromUtf8(f.plate), 1));
        ASSERT_TRUE(face);
        const QStringList pair{NameAt(model, 2, face->nCavity1), NameAt(model, 2, face->nCavity2)};
        EXPECT_TRUE(pair.contains(QString::fromUtf8(f.a)) && pair.contains(QString::fromUtf8(f.b)))
            << qPrintable(pair.join(", "));
    }
    EXPECT_EQ(model.GetCavityFaceList().GetSize(), 43) << "one record per shell";

    // The user part points at the same subsystems as before; the vanished plate is dropped.
    EXPECT_EQ(NamesOf(model, 1, part->plates), (QStringList{"Hood", "Roof front"}));
    EXPECT_EQ(NamesOf(model, 2, part->cavities1), QStringList{"Engine bay"});
    EXPECT_EQ(NamesOf(model, 2, part->cavities2), QStringList{"Cabin rear"});
    EXPECT_EQ(model.GetTargetCavityName(), QStringLiteral("Cabin rear"));
    // The groups and SYSTEMs see the new lists; the link names the model project.
    EXPECT_EQ(model.GetSystemGroup(2)->GetSubsystemList(2), &cavities);
    EXPECT_EQ(model.GetLink()->GetModelProjectName(), base.GetName());
}

// What the sample car's trim database holds (examples/docgen): its sheet-metal parts, the trim
// parts of its treatments' layers and bitumen sheets, and the leaks of its model.
TEST_F(ProjectManagerRevoTest, ImportsThePartsGroupsAndPartRecordsOfTheTrimDatabase)
{
    CHarloModelData& model = Model(1);
    CRevoManager manager(model.GetLink(), 0);
    UpdateAnalyticalData(manager);
    CProjectManager pm(&m_project, m_document.get());
    ASSERT_TRUE(pm.ImportHSEAModelData(1, manager)) << qPrintable(m_ui.messages.join('\n'));
    ASSERT_EQ(model.GetSubsystemList(1).GetSize(), 43);
    ASSERT_EQ(model.GetCavityFaceList().GetSize(), 43);

    // Parts groups, sorted by name, with their plates and the cavities in front of them.
    const struct {
        const char* name;
        const char* number;
        QStringList plates;
        QStringList front;
    } groups[] = {
        {"Dash", "10", {"Dash upper", "Dash lower-L", "Dash lower-R"}, {"Cabin front", "Footwell front-C-L", "Footwell front-C-R"}},
        {"Front doors", "50", {"Door front-L", "Door front-R", "Door glass front-L", "Door glass front-R"}, {"Cabin front"}},
        {"Front floor", "20", {"Floor front-L", "Floor front-R", "Tunnel", "Floor seat-L", "Floor seat-R"},
         {"Footwell front-C-L", "Footwell front-C-R", "Cabin front"}},
        {"Rear floor", "30", {"Floor rear-L", "Floor rear-R", "Rear seat pan"}, {"Footwell rear-C-L", "Footwell rear-C-R", "Cabin rear"}},
        {"Roof", "40", {"Roof front", "Roof rear"}, {"Cabin front", "Cabin rear"}},
        {"Trunk", "60", {"Trunk floor", "Spare wheel well", "Trunk lid", "Rear panel"}, {"Trunk"}},
    };
    const TagPartsGroupList& list = model.GetPartsGroupList(0);
    ASSERT_EQ(list.GetSize(), int(std::size(groups)));
    for (int g = 0; g < list.GetSize(); ++g) {
        const TAG_PARTSGROUP* record = list.GetAt(g);
        SCOPED_TRACE(record->strName.toStdString());
        EXPECT_EQ(record->strName, QString::fromUtf8(groups[g].name));
        EXPECT_EQ(record->strNumber, QString::fromUtf8(groups[g].number));
        EXPECT_EQ(record->nSourceFlag, 0);
        EXPECT_EQ(NamesOf(model, 1, record->plates), groups[g].plates);
        EXPECT_EQ(NamesOf(model, 2, record->cavities1), groups[g].front);
    }
    // Behind the dash: the engine bay, the other side of each of its plates.
    EXPECT_EQ(NamesOf(model, 2, list.GetAt(0)->cavities2), QStringList{"Engine bay"});

    // Part records: per record, the plates it lies on (every entry's plate).
    using Plates = std::set<QString>;
    const auto platesOf = [&](const TagEtlPartsList& parts) {
        std::map<QString, Plates> out;
        for (int i = 0; i < parts.GetSize(); ++i) {
            const TAG_ETLPARTS* record = parts.GetAt(i);
            EXPECT_FALSE(out.count(record->strText2)) << "one record per name: " << qPrintable(record->strText2);
            for (int p : record->arrays[0])
                out[record->strText2].insert(NameAt(model, 1, p));
        }
        return out;
    };
    const Plates carpet{"Floor front-L", "Floor front-R", "Tunnel", "Floor seat-L", "Floor seat-R", "Floor rear-L",
                        "Floor rear-R", "Trunk floor"};
    const Plates dash{"Dash upper", "Dash lower-L", "Dash lower-R", "Floor seat-L", "Floor seat-R"};
    const std::map<QString, Plates> layers{{"Carpet decoupler", carpet},      {"Carpet heavy layer", carpet},
                                           {"Carpet pile", carpet},           {"Dash insulator foam", dash},
                                           {"Dash insulator heavy layer", dash}, {"Headliner board", {"Roof front", "Roof rear"}}};
    EXPECT_EQ(platesOf(model.GetEtlPartsList(0)), layers);
    const std::map<QString, Plates> leaks{
        {"Door seal front-L", {"Door front-L"}}, {"Door seal front-R", {"Door front-R"}},
        {"Door seal rear-L", {"Door rear-L"}},   {"Door seal rear-R", {"Door rear-R"}},
        {"Steering column pass-through", {"Dash upper"}},
        {"Harness grommet-L", {"Dash lower-L"}}, {"Harness grommet-R", {"Dash lower-R"}},
        {"Body plug-L", {"Floor seat-L"}},       {"Body plug-R", {"Floor seat-R"}}};
    EXPECT_EQ(platesOf(model.GetEtlPartsList(1)), leaks);
    const Plates floors{"Floor front-L", "Floor front-R", "Floor seat-L", "Floor seat-R", "Floor rear-L",
                        "Floor rear-R", "Trunk floor"};
    const std::map<QString, Plates> damping{{"Floor damping sheet", floors}, {"Dash damping sheet", {"Dash upper"}}};
    EXPECT_EQ(platesOf(model.GetEtlPartsList(2)), damping);

    // A layer record's entries: (plate, layer, trim, cavity); its type text's first field is
    // the part number. The decoupler is the first layer of every carpet trim.
    const TagEtlPartsList& layerParts = model.GetEtlPartsList(0);
    for (int i = 0; i < layerParts.GetSize(); ++i) {
        const TAG_ETLPARTS* record = layerParts.GetAt(i);
        if (record->strText2 != QStringLiteral("Carpet decoupler"))
            continue;
        EXPECT_EQ(record->strText1, QStringLiteral("101"));
        ASSERT_EQ(record->arrays[0].GetSize(), 8);
        for (int e = 0; e < 8; ++e) {
            EXPECT_EQ(record->arrays[1][e], 0) << "the layer next to the panel";
            EXPECT_EQ(record->arrays[2][e], 0) << "the carpet is each face's first trim";
        }
    }
    // Shell-level bitumen sheets carry no trim and no face; the trims' copies carry both.
    const TagEtlPartsList& dampingParts = model.GetEtlPartsList(2);
    for (int i = 0; i < dampingParts.GetSize(); ++i) {
        const TAG_ETLPARTS* record = dampingParts.GetAt(i);
        int shellLevel = 0;
        for (int e = 0; e < record->arrays[2].GetSize(); ++e)
            shellLevel += record->arrays[2][e] < 0 && record->arrays[3][e] < 0 ? 1 : 0;
        EXPECT_EQ(shellLevel, int(damping.at(record->strText2).size())) << qPrintable(record->strText2);
        EXPECT_GT(record->arrays[2].GetSize(), shellLevel) << qPrintable(record->strText2);
    }
}

TEST_F(ProjectManagerRevoTest, TrimProxiesReadAndEditThePanelsOfTheModelProgram)
{
    CRevoManager manager(Model(1).GetLink(), 0);
    CZoCOM_TrimDB db;
    ASSERT_TRUE(manager.GetTrimDatabase(&db));
    CZoCOM_Trims floor, door;
    ASSERT_TRUE(db.GetTrims(QStringLiteral("Floor seat-L"), &floor));
    ASSERT_TRUE(db.GetTrims(QStringLiteral("Door front-L"), &door));
    EXPECT_FALSE(db.GetTrims(QStringLiteral("floor seat-L"), &floor)) << "names are exact";

    // The sample's floor panel: 0.45 m2, 2.8 m round, carpet and dash insulator towards the
    // cabin (85 % and 10 %), a bitumen sheet on the plate and a body plug.
    EXPECT_DOUBLE_EQ(floor.GetShellArea(), 0.45);
    EXPECT_DOUBLE_EQ(floor.GetShellPerimeter(), 2.8);
    const long cabin = floor.FindTrimFace(QStringLiteral("Cabin front"));
    ASSERT_GE(cabin, 0);
    EXPECT_EQ(floor.FindTrimFace(QStringLiteral("Underbody")), 1 - cabin);
    EXPECT_EQ(floor.FindTrimFace(QStringLiteral("cabin front")), -1);
    CZoCOM_TrimFace face;
    ASSERT_TRUE(floor.GetTrimFace(cabin, &face));
    EXPECT_EQ(face.GetCavity(), QStringLiteral("Cabin front"));
    EXPECT_NEAR(face.GetTotalTrimArea(), 0.95, 1e-12);
    ASSERT_EQ(face.GetTrimCount(), 2);
    CZoCOM_Trim carpet;
    ASSERT_TRUE(face.GetTrim(0, &carpet));
    EXPECT_NEAR(carpet.GetAppliedArea(), 0.85, 1e-12);
    EXPECT_FALSE(carpet.GetUserDefinedFlag());
    ASSERT_EQ(carpet.GetLayerCount(), 3);
    CZoCOM_TrimLayer decoupler;
    ASSERT_TRUE(carpet.GetLayer(0, &decoupler));
    QString f[6];
    decoupler.GetTypeFields(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    EXPECT_EQ(QStringList(std::begin(f), std::end(f)),
              (QStringList{"101", "Carpet decoupler", "PU foam", "Foam", "Polyurethane foam, 30 kg/m3", ""}));
    EXPECT_DOUBLE_EQ(decoupler.GetThickness(), 0.015);
    EXPECT_EQ(carpet.GetDampingLayerCount(), 1);
    EXPECT_EQ(floor.GetDampingLayerCount(), 1);
    ASSERT_EQ(floor.GetLeakCount(), 1);

    // The door's trim panel is measured: its insertion loss rises from 2 dB in the first band
    // to 15 dB in the last (the sample model's spectrum); its seal is a 0.5 mm by 3.2 m slit.
    CZoCOM_TrimFace doorFace;
    ASSERT_TRUE(door.GetTrimFace(door.FindTrimFace(QStringLiteral("Cabin front")), &doorFace));
    CZoCOM_Trim panel;
    ASSERT_TRUE(doorFace.GetTrim(0, &panel));
    EXPECT_TRUE(panel.GetUserDefinedFlag());
    EXPECT_NEAR(panel.GetIL(0), 2.0, 1e-9);
    EXPECT_NEAR(panel.GetIL(19), 15.0, 1e-9) << "the last of the sample's 20 third-octave bands";
    CZoCOM_Leak seal;
    ASSERT_TRUE(door.GetLeak(0, &seal));
    EXPECT_EQ(seal.GetName(), QStringLiteral("Door seal front-L"));
    EXPECT_NEAR(seal.GetArea(), 0.0005 * 3.2, 1e-15);

    // An index the model program does not hold is its error, passed to the caller.
    CZoCOM_Trim none;
    try {
        face.GetTrim(2, &none);
        ADD_FAILURE() << "no error for trim 2 of 2";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 3);
        EXPECT_EQ(e.m_strDescription, QStringLiteral("Argument 1 is out of range."));
    }

    // Edits act at once; a proxy of a deleted layer then fails instead of reading freed memory.
    carpet.DeleteLayer(0);
    ASSERT_EQ(carpet.GetLayerCount(), 2);
    CZoCOM_TrimLayer first;
    ASSERT_TRUE(carpet.GetLayer(0, &first));
    EXPECT_EQ(first.GetTypeString().section(QLatin1Char('\n'), 0, 0), QStringLiteral("102"));
    EXPECT_THROW(decoupler.GetThickness(), COleDispatchException);
    carpet.DeleteDampingLayer(0);
    EXPECT_EQ(carpet.GetDampingLayerCount(), 0);
    floor.DeleteDampingLayer(0);
    EXPECT_EQ(floor.GetDampingLayerCount(), 0);
    carpet.DeleteAllLayers();
    EXPECT_EQ(carpet.GetLayerCount(), 0);
    floor.DeleteLeak(0);
    EXPECT_EQ(floor.GetLeakCount(), 0);
    door.DeleteAllLeaks();
    EXPECT_EQ(door.GetLeakCount(), 0);
    face.SetModifiedFlag(false);
    EXPECT_FALSE(face.GetDispatch().GetBool(QStringLiteral("ModifiedFlag")));
    floor.SetModifiedFlag(cabin, true);
    EXPECT_TRUE(face.GetDispatch().GetBool(QStringLiteral("ModifiedFlag")));
}

TEST_F(ProjectManagerRevoTest, ImportWriteAndReadASystemDefinitionThenTheProcessIsGone)
{
    long pid = 0;
    const QString path = m_dir.filePath(QStringLiteral("SystemDef.txt"));
    {
        CRevoManager manager(Model(1).GetLink(), 0);
        UpdateAnalyticalData(manager);
        CProjectManager pm(&m_project, m_document.get());
        ASSERT_TRUE(pm.ImportHSEAModelData(1, manager)) << qPrintable(m_ui.messages.join('\n'));
        EXPECT_EQ(Model(1).GetSubsystemList(1).GetSize(), 43);
        EXPECT_EQ(Model(1).GetSubsystemList(2).GetSize(), 14);
        EXPECT_GT(Model(1).GetCavityFaceList().GetSize(), 0);
        pid = manager.GetProcessID();
        ASSERT_GT(pid, 0);
        // Another model of the project from the same process.
        ASSERT_TRUE(pm.ImportHSEAModelData(0, manager)) << qPrintable(m_ui.messages.join('\n'));
        EXPECT_EQ(manager.GetProcessID(), pid);

        // SYSTEMs of user parts on the first model, in the model program's names.
        CHarloModelData& def = Model(1);
        auto plate = [&](const char* n) { return def.FindSubsystem(QString::fromUtf8(n), 1); };
        auto cavity = [&](const char* n) { return def.FindSubsystem(QString::fromUtf8(n), 2); };
        CProjectManager::AddPartEntry(def.GetSystemGroup(2), def.GetPartsGroupList(2), "D1", "Door front", 0, 2,
                                      {plate("Door front-L"), plate("Door glass front-L")}, {cavity("Cabin front")});
        CProjectManager::AddPartEntry(def.GetSystemGroup(2), def.GetPartsGroupList(2), "D2", "Door front", 1, 2,
                                      {plate("Door front-R"), plate("Door glass front-R")}, {cavity("Cabin front")});
        CProjectManager::AddPartEntry(def.GetSystemGroup(2), def.GetPartsGroupList(2), "F1", "Dash", 2, 2,
                                      {plate("Dash upper")}, {cavity("Cabin front"), cavity("Engine bay")});
        def.SetInputFlags(2, 0);
        def.GetSubsystemList(2).GetAt(cavity("Engine bay"))->nInput = 1;
        ASSERT_TRUE(pm.WriteSystemDefFile(1, 2, path));

        CHarloModelData& other = Model(0);
        other.SetInputFlags(2, 1);
        ASSERT_TRUE(pm.ReadSystemDefFile(0, 2, path)) << qPrintable(m_ui.messages.join('\n'));
        CHarloSystemGroup* group = other.GetSystemGroup(2);
        ASSERT_EQ(group->GetSystemCount(), 3);
        const struct {
            const char* system;
            QStringList plates;
            QStringList cavities;
        } expected[] = {{"Door front-L", {"Door front-L", "Door glass front-L"}, {"Cabin front"}},
                        {"Door front-R", {"Door front-R", "Door glass front-R"}, {"Cabin front"}},
                        {"Dash", {"Dash upper"}, {"Cabin front", "Engine bay"}}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.system);
            const CHarloSystem* system = group->FindSystem(QString::fromUtf8(e.system));
            ASSERT_TRUE(system);
            CZoArray<int> plates, cavities;
            CProjectManager::GetSystemSubsystemIndices(&other, system, plates, cavities, false);
            EXPECT_EQ(NamesOf(other, 1, plates), e.plates);
            EXPECT_EQ(NamesOf(other, 2, cavities), e.cavities);
        }
        for (int c = 0; c < other.GetSubsystemList(2).GetSize(); ++c)
            EXPECT_EQ(other.GetSubsystemList(2).GetAt(c)->nInput, NameAt(other, 2, c) == QStringLiteral("Engine bay"))
                << qPrintable(NameAt(other, 2, c));
    }
    EXPECT_TRUE(ProcessGone(pid)) << "the model program ends with its manager";
}

} // namespace
