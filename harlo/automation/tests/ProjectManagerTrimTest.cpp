// Parts groups and part lists as the project manager reads them from a model's trim database,
// served here by a scripted stand-in that holds what the sample car has not (names the model
// lacks, groups out of order, type texts with empty lines): plates and front cavities by name,
// back cavities from the faces, sorted insertion, and the layer, damping and leak records keyed
// by their second type token or name.
#include "automation/CProjectManager.h"

#include "automation/CDispatch.h"
#include "automation/CZoCOM_TrimDB.h"
#include "core/CHarloModelData.h"

#include "FakeSiblings.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

const QString kTrimManagerClass = QStringLiteral("Revo.Application");

// Plates Roof, Floor, Dash, Door; cavities Cabin, Trunk, Engine, Outside. Roof lies between
// Cabin and Outside, Floor between Cabin and Trunk, Dash between Engine and Cabin; Door has no
// face record.
void BuildModel(CHarloModelData& model)
{
    auto add = [&](int list, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            auto* s = new TAG_SUBSYSTEM;
            s->strName = QString::fromUtf8(n);
            model.GetSubsystemList(list).Add(s);
        }
    };
    add(1, {"Roof", "Floor", "Dash", "Door"});
    add(2, {"Cabin", "Trunk", "Engine", "Outside"});
    for (auto [plate, c1, c2] : {std::tuple{0, 0, 3}, std::tuple{1, 0, 1}, std::tuple{2, 2, 0}}) {
        auto* f = new TAG_CAVITYFACE;
        f->nFaceIndex = plate;
        f->nCavity1 = c1;
        f->nCavity2 = c2;
        model.GetCavityFaceList().Add(f);
    }
}

const char* kTrimManagerScript = R"({
 "objects": {
  "app": { "TrimDatabase": "@db" },
  "db": {
   "PartsGroupCount": 5,
   "PartsGroupNo": { "byArgs": { "0": "N-2", "1": "N-1", "2": "N-3", "3": "N-4", "4": "N-5" } },
   "PartsGroupName": { "byArgs": { "0": "Zeta", "1": "Alpha", "2": "Mid", "3": "Alpha", "4": "Beta" } },
   "PartsGroupPlateList": { "byArgs": { "0": "@pl0", "1": "@pl1", "2": "@pl2", "3": "@pl3" } },
   "PartsGroupFrontCavityList": { "byArgs": { "0": "@fc0", "1": "@fc1", "2": "@fc2", "3": "@fc3" } },
   "Trims": { "byArgs": { "Roof": "@trRoof", "Dash": "@trDash" } }
  },
  "pl0": { "Count": 3, "Item": { "byArgs": { "0": "Roof", "1": "Ghost", "2": "Door" } } },
  "fc0": { "Count": 2, "Item": { "byArgs": { "0": "Cabin", "1": "Nowhere" } } },
  "pl1": { "Count": 2, "Item": { "byArgs": { "0": "Dash", "1": "Floor" } } },
  "fc1": { "Count": 1, "Item": { "byArgs": { "0": "Cabin" } } },
  "pl2": { "Count": 1, "Item": { "byArgs": { "0": "Floor" } } },
  "fc2": { "Count": 1, "Item": { "byArgs": { "0": "Trunk" } } },
  "pl3": { "Count": 1, "Item": { "byArgs": { "0": "Roof" } } },
  "fc3": { "Count": 1, "Item": { "byArgs": { "0": "Engine" } } },

  "trRoof": {
   "LeakCount": 2, "Leak": { "byArgs": { "0": "@lk0", "1": "@lk1" } },
   "DampingLayerCount": 1, "DampingLayer": { "byArgs": { "0": "@dShell" } },
   "TrimFace": { "byArgs": { "0": "@f0", "1": "@f1" } }
  },
  "lk0": { "Name": "Grommet" },
  "lk1": { "Name": "Seam" },
  "dShell": { "TypeString": "Damping\nMastic A\n" },
  "f0": { "Cavity": "Cabin", "TrimCount": 1, "Trim": { "byArgs": { "0": "@t0" } } },
  "f1": { "Cavity": "Nowhere", "TrimCount": 1, "Trim": { "byArgs": { "0": "@t0" } } },
  "t0": {
   "LayerCount": 2, "Layer": { "byArgs": { "0": "@L0", "1": "@L1" } },
   "DampingLayerCount": 1, "DampingLayer": { "byArgs": { "0": "@dTrim" } }
  },
  "L0": { "TypeString": "Foam\nPU 20\nsoft" },
  "L1": { "TypeString": "Felt\n\n" },
  "dTrim": { "TypeString": "Damping\nMastic A" },

  "trDash": {
   "LeakCount": 1, "Leak": { "byArgs": { "0": "@lk2" } },
   "TrimFace": { "byArgs": { "0": "@f2" } }
  },
  "lk2": { "Name": "Grommet" },
  "f2": { "Cavity": "Engine", "TrimCount": 2, "Trim": { "byArgs": { "0": "@t1", "1": "@t2" } } },
  "t1": { "LayerCount": 1, "Layer": { "byArgs": { "0": "@L2" } } },
  "t2": { "LayerCount": 1, "Layer": { "byArgs": { "0": "@L3" } } },
  "L2": { "TypeString": "Foam\n\nPU 20" },
  "L3": { "TypeString": "Barrier\nEPDM 2" }
 }
})";

class ProjectManagerTrimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        m_fakes.ServeClass(kTrimManagerClass);
        m_fakes.Script(kTrimManagerClass, kTrimManagerScript);
        ASSERT_TRUE(m_app.CreateDispatch(kTrimManagerClass));
        m_db.AttachDispatch(m_app.GetDispatch(QStringLiteral("TrimDatabase")));
        ASSERT_TRUE(m_db.HasDispatch());
        BuildModel(m_model);
    }

    CFakeSiblings m_fakes;
    CDispatch m_app;
    CZoCOM_TrimDB m_db;
    CHarloModelData m_model{QStringLiteral("Car"), nullptr, true};
};

TEST_F(ProjectManagerTrimTest, PartsGroupsAreSortedWithTheirBackCavities)
{
    // A re-import starts from nothing.
    m_model.GetPartsGroupList(0).Add(new TAG_PARTSGROUP);
    CProjectManager::UpdatePartsGroups(m_model, m_db);

    const struct {
        const char* number;
        const char* name;
        int index;
        CZoArray<int> plates, front, back;
    } expected[] = {
        // Dash faces Engine behind the Cabin in front; Floor's first cavity is the front one.
        {"N-1", "Alpha", 1, {2, 1}, {0}, {2, 1}},
        // Equal names keep the trim database's order; a plate facing no front cavity adds none.
        {"N-4", "Alpha", 3, {0}, {2}, {}},
        {"N-5", "Beta", 4, {}, {}, {}},
        {"N-3", "Mid", 2, {1}, {1}, {0}},
        // Ghost is no plate of the model; Nowhere is kept as -1; Door has no face.
        {"N-2", "Zeta", 0, {0, 3}, {0, -1}, {3}},
    };
    const TagPartsGroupList& groups = m_model.GetPartsGroupList(0);
    ASSERT_EQ(groups.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TAG_PARTSGROUP* g = groups.GetAt(i);
        EXPECT_EQ(g->nSourceFlag, 0);
        EXPECT_EQ(g->strNumber, QString::fromUtf8(expected[i].number));
        EXPECT_EQ(g->strName, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(g->nIndex, expected[i].index);
        EXPECT_EQ(g->plates, expected[i].plates);
        EXPECT_EQ(g->cavities1, expected[i].front);
        EXPECT_EQ(g->cavities2, expected[i].back);
    }
}

TEST_F(ProjectManagerTrimTest, PartListsAreKeyedByTheSecondTypeToken)
{
    m_model.GetEtlPartsList(0).Add(new TAG_ETLPARTS);
    CProjectManager::ImportPartLists(m_model, m_db);

    struct Record {
        const char* first;
        const char* key;
        CZoArray<int> plates, items, trims, cavities;
    };
    auto check = [&](int list, std::initializer_list<Record> records) {
        SCOPED_TRACE(list);
        const TagEtlPartsList& l = m_model.GetEtlPartsList(list);
        ASSERT_EQ(l.GetSize(), int(records.size()));
        int i = 0;
        for (const Record& r : records) {
            SCOPED_TRACE(r.key);
            const TAG_ETLPARTS* p = l.GetAt(i++);
            EXPECT_EQ(p->strText1, QString::fromUtf8(r.first));
            EXPECT_EQ(p->strText2, QString::fromUtf8(r.key));
            EXPECT_EQ(p->arrays[0], r.plates);
            EXPECT_EQ(p->arrays[1], r.items);
            EXPECT_EQ(p->arrays[2], r.trims);
            EXPECT_EQ(p->arrays[3], r.cavities);
        }
    };
    // Layers: a type text whose second line is empty takes its next line as key ("PU 20" on
    // the Dash); "Felt" has no key and is left out; the face towards "Nowhere" is passed over.
    check(0, {{"Foam", "PU 20", {0, 2}, {0, 0}, {0, 0}, {0, 2}},
              {"Barrier", "EPDM 2", {2}, {0}, {1}, {2}}});
    // Leaks by name, over both plates, without a trim entry.
    check(1, {{"", "Grommet", {0, 2}, {0, 0}, {}, {-1, -1}}, {"", "Seam", {0}, {1}, {}, {-1}}});
    // The shell's damping layer first, then the one of the trim on the Cabin face.
    check(2, {{"Damping", "Mastic A", {0, 0}, {0, 0}, {-1, 0}, {-1, 0}}});
}

} // namespace
