// Edits of the analytical data outside a full recalculation (trim and model property copies,
// measured plate loss factors, update records) and the stored form of older schemas.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "model/CClfMagData.h"
#include "model/CHSEAAnalyticalDataFiles.h"
#include "model/CUpdateLog.h"

#include "archive/CArchive.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace asea_test;

namespace {

// Imports the small model with couplings once per test, so each test edits its own fresh data set.
class AseaModelEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString model = m_dir.filePath("small.ntf");
        ASSERT_TRUE(WriteFile(model, SmallModelNtf()));
        // Door-L and Door-R both couple to Floor (CLF 0.01) and Cabin; Door-R-F/Cabin- only in
        // the first band.
        ASSERT_TRUE(WriteFile(m_dir.filePath("small.dat"),
                              SmallModelTextHead()
                                  + "\r\n#CLF\tSubsystem1\tSubsystem2\r\n"
                                    "<CLF>\tDoor-L-F\tFloor-F\t0.01\t0.01\t0.01\t0.01\t0.01\t0.01\r\n"
                                    "<CLF>\tDoor-R-F\tFloor-F\t0.01\t0.01\t0.01\t0.01\t0.01\t0.01\r\n"
                                    "<CLF>\tDoor-L-F\tCabin-\t1e-3\t1e-3\t1e-3\t1e-3\t1e-3\t1e-3\r\n"
                                    "<Intrinsic DLF>\tDoor-L-F\t\t0.01\t0.01\t0.01\t0.01\t0.01\t0.01\r\n"));
        // The text gives no CLF between Door-L-F and Door-R-F and none between Door-R-F and
        // Cabin-. The update cases depend on both gaps. Floor-F has no intrinsic DLF, so its total
        // consists of CLFs alone.
        m_data = std::make_unique<CASEAModelData>();
        ASSERT_TRUE(m_data->ImportModel(model, nullptr, true, true)) << m_data->GetLastError().toStdString();
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CASEAModelData> m_data;
};

} // namespace

TEST_F(AseaModelEditsTest, UpdateRecordsChangeTheMatrixOrFailAndLeaveTheLog)
{
    CASEAModelData& d = *m_data;
    // Kinds 0 and 4 change a CLF and kind 2 a total DLF, for which the second name stays empty;
    // kind 7 is refused. A negative expectation means "not checked". All cases work on the same
    // data set, so each accepted change uses a band that no later case relies on.
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        int kind;
        int band;
        double value;
        bool symmetric;
        bool applied;
        double expectFirst; // the record's own value afterwards (CLF first->second, or TDLF)
        double expectMirror; // Door-R-F's counterpart afterwards (-1: not checked)
        bool message;
    } cases[] = {
        {"clf changed", "Door-L-F", "Floor-F", 0, 1, 0.02, false, true, 0.02, 0.01, false},
        {"clf with symmetric copy", "Door-L-F", "Floor-F", 4, 2, 0.03, true, true, 0.03, 0.03, false},
        {"clf to zero: accepted, no change", "Door-L-F", "Floor-F", 0, 3, 0.0, false, true, 0.01, -1, false},
        {"same value fails", "Door-L-F", "Floor-F", 0, 4, 0.01, false, false, 0.01, -1, false},
        {"uncoupled pair fails", "Door-L-F", "Door-R-F", 0, 0, 0.05, false, false, 0.0, -1, true},
        {"mirrored pair uncoupled", "Door-L-F", "Cabin-", 0, 0, 0.002, true, false, 1e-3, -1, true},
        {"same subsystem", "Door-L-F", "Door-L-F", 0, 0, 0.5, false, false, -1, -1, false},
        {"unknown subsystem", "Roof-F", "Floor-F", 0, 0, 0.5, false, false, -1, -1, false},
        {"band outside", "Door-L-F", "Floor-F", 0, 6, 0.5, false, false, -1, -1, false},
        {"total dlf", "Floor-F", "", 2, 5, 0.5, false, true, 0.5, -1, false},
        {"total dlf symmetric", "Door-L-F", "", 2, 5, 0.4, true, true, 0.4, 0.4, false},
        {"total dlf not positive", "Floor-F", "", 2, 4, -1.0, false, false, -1, -1, false},
        {"other kind", "Door-L-F", "Floor-F", 7, 0, 0.5, false, false, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mirrored write is governed by this option and not by the record, so it is set for
        // each case. With it on, a change to Door-L-F must also succeed for Door-R-F. The Cabin-
        // case fails as a whole, and Door-L-F keeps its 1e-3 because its mirror is uncoupled.
        m_context.options.m_symmetricCopy = c.symmetric ? 1 : 0;
        m_context.ui.messages.clear();
        // Band 6 lies past the last valid index 5, so that case reads band 0 instead of asking for
        // a value out of range.
        const double idlf = d.ExtractIntrinsicDlf("Door-L-F", c.band < 6 ? c.band : 0);
        CUpdateLog log(&d);
        log.AddUpdate(CUpdateRecord(c.first, c.second, c.kind, c.band, c.value));
        // The return value counts applied records. Setting a CLF to zero counts as applied
        // although the old 0.01 stays, while writing the value already present counts as failed.
        EXPECT_EQ(d.ApplyUpdateLog(&log), c.applied ? 1 : 0);
        EXPECT_EQ(log.GetUpdateCount(), c.applied ? 1 : 0); // failed records leave the log
        // Only the missing couplings are reported to the user; the other refusals are silent.
        EXPECT_EQ(m_context.ui.messages.size(), c.message ? 1 : 0);
        if (c.expectFirst >= 0) {
            // A total DLF belongs to one subsystem, a CLF to an ordered pair.
            const double now = c.kind == 2 ? d.ExtractTotalDlf(c.first, c.band) : d.ExtractClf(c.first, c.second, c.band);
            EXPECT_NEAR(now, c.expectFirst, 1e-15);
        }
        if (c.expectMirror >= 0) {
            const double mirror = c.kind == 2 ? d.ExtractTotalDlf("Door-R-F", c.band) : d.ExtractClf("Door-R-F", c.second, c.band);
            EXPECT_NEAR(mirror, c.expectMirror, 1e-15);
        }
        // Because the intrinsic part stays, the total has to move with the CLF: in band 1,
        // Door-L-F goes from 0.01 + 0.01 + 0.001 = 0.021 to 0.031. Total DLF edits are left out,
        // as they change the balance itself.
        if (c.applied && c.kind != 2) // a CLF change keeps the source's intrinsic DLF
            EXPECT_NEAR(d.ExtractIntrinsicDlf("Door-L-F", c.band), idlf, 1e-15);
    }
    // Band 0 still holds the imported values here, since the cases that used it were all refused.
    CUpdateRecord record("Floor-F", "", 2, 0, 0.3);
    EXPECT_EQ(d.ApplyUpdate(&record), 1);
    // Each door contributes 0.01 * 2 / 4 = 0.005 by reciprocity, which makes 0.01 for the two. The
    // record receives this previous value when it is applied.
    EXPECT_NEAR(record.m_oldValue, 0.01 * 2 / 4 * 2, 1e-15); // Floor's CLFs to both doors
    EXPECT_TRUE(d.IsModified());
    // A null log is accepted and counts as no updates.
    EXPECT_EQ(d.ApplyUpdateLog(nullptr), 0);
}

TEST_F(AseaModelEditsTest, PlateLossFactorsReplaceValuesThatDifferByOnePercent)
{
    CZoTrimDatabase* trims = m_data->GetTrimDatabase();
    CZoTrimMapSet* left = trims->GetTrimSet("Door-L");
    CZoTrimMapSet* right = trims->GetTrimSet("Door-R");
    CZoTrimMapSet* floor = trims->GetTrimSet("Floor");
    ASSERT_TRUE(left && right && floor);
    // Each set starts from the same plate loss factor of 0.1 in all six bands, so any later
    // difference comes from the call under test.
    CZoFunc ep(QStringLiteral("Ep"), 6);
    ep.SetAllValues(0.1);
    for (CZoTrimMapSet* s : {left, right, floor}) {
        s->CopyEp(&ep);
        ASSERT_NE(s->GetEp(), nullptr);
    }

    CZoSubsystemTable table;
    table.Add("Door-L-F");
    table.Add("Floor-F");
    CZoVecFunc spectrum("m", table, 6);
    // Against the stored 0.1, the first two values differ by 0.5 % and are ignored, and 0.0 and
    // -1.0 are not usable as loss factors. Only 0.2 and 0.05 get through.
    const double measured[6] = {0.1005, 0.0995, 0.2, 0.0, -1.0, 0.05};
    for (int b = 0; b < 6; ++b) {
        spectrum.DataValue(b, 0) = measured[b];
        // Column 1 is Floor-F. Its measured value equals the stored one, so the floor must stay as
        // it is while the doors change.
        spectrum.DataValue(b, 1) = 0.1;
    }
    bool changed = false;
    m_data->ApplyPlateLossFactors(changed, spectrum, false);
    EXPECT_TRUE(changed);
    const double expected[6] = {0.1, 0.1, 0.2, 0.1, 0.1, 0.05}; // within 1 % or not positive: kept
    for (int b = 0; b < 6; ++b) {
        EXPECT_DOUBLE_EQ(left->GetEp()->DataValue(b), expected[b]) << b;
        // The spectrum has no column for Door-R; its values come from Door-L.
        EXPECT_DOUBLE_EQ(right->GetEp()->DataValue(b), expected[b]) << b; // the mirrored shell too
        EXPECT_DOUBLE_EQ(floor->GetEp()->DataValue(b), 0.1) << b;
    }

    // Nothing when the band count differs, or for plates with frequency-dependent moduli.
    CZoVecFunc shorter("m", table, 5);
    shorter.SetAllValues(0.7);
    m_data->ApplyPlateLossFactors(changed, shorter, false);
    // The flag was still true from the first call, so this also shows that each call sets it anew.
    EXPECT_FALSE(changed);
    // Marks only the left door's plate. The 0.9 sent to both columns must then reach the floor but
    // not this door.
    left->GetBaseLayer(0)->SetEDependsOnFreq(true);
    spectrum.SetAllValues(0.9);
    m_data->ApplyPlateLossFactors(changed, spectrum, true);
    EXPECT_TRUE(changed); // the floor took it
    EXPECT_DOUBLE_EQ(left->GetEp()->DataValue(0), 0.1);
    EXPECT_DOUBLE_EQ(floor->GetEp()->DataValue(0), 0.9);
}

TEST_F(AseaModelEditsTest, TrimPropertiesGoBackIntoTheModel)
{
    CZoTrimDatabase copy;
    // The edits go into a copy, so the model can only get them through the explicit copy call
    // below.
    copy = *m_data->GetTrimDatabase();
    // Every set's plate is steel, so each of them writes the steel's values: change all alike.
    for (int i = 0; i < copy.GetTrimSetCount(); ++i) {
        CZoTrimLayer* plate = copy.GetTrimSet(i)->GetBaseLayer(0);
        ASSERT_NE(plate, nullptr);
        plate->m_dDensity = 7000;
        plate->m_dPoisson = 0.25;
        // Both doors use the cross-section "Steel 1.0" and would overwrite each other's thickness,
        // so they get the same one. The floor has a composite plate of its own and keeps its
        // thickness.
        if (copy.GetTrimSet(i)->GetName().startsWith("Door"))
            plate->m_dThickness = 0.002;
    }
    CZoTrimMapSet* set = copy.GetTrimSet("Door-L");
    set->SetArea(1.25);
    set->SetPerimeter(4.5);
    ASSERT_TRUE(m_data->CopyTrimPropertiesToModel(&copy));
    CModelData* model = m_data->GetModelData();
    const CModelShell* shell = model->GetShell("Door-L");
    EXPECT_DOUBLE_EQ(shell->GetArea(), 1.25);
    EXPECT_DOUBLE_EQ(shell->GetPerimeter(), 4.5);
    // The mass is taken from the trim set, not from the earlier value 12 of the model text.
    EXPECT_DOUBLE_EQ(shell->GetMass(), set->GetMass());
    const auto* xs = dynamic_cast<const CModelUniformPlateXSection*>(model->GetXSection("Steel 1.0"));
    EXPECT_DOUBLE_EQ(xs->GetThickness(), 0.002);
    const auto* steel = dynamic_cast<const CModelIsotropicSolid*>(model->GetMaterial("Steel"));
    EXPECT_DOUBLE_EQ(steel->GetDensity(), 7000);
    // The copy keeps Young's modulus and expresses the new Poisson's ratio through the shear
    // modulus G = E / (2 (1 + nu)): 2.1e11 / 2.5 = 8.4e10.
    EXPECT_DOUBLE_EQ(steel->GetShearModulus(), 2.1e11 * 0.5 / 1.25);

    // The reverse copy: the shell's plate into the trim set, also into the trims' base layers.
    auto* trim = new CZoTrim();
    // A bare plate layer with none of the door's values, so whatever it holds after the update was
    // copied from the shell.
    trim->AddBaseLayer(new CZoTrimLayer(CZoTrimLayer::plate));
    m_data->GetTrimDatabase()->GetTrimSet("Door-L")->GetTrimMap(0)->AddTrim(trim);
    m_data->UpdateTrimSetFromShell(m_data->GetTrimDatabase()->GetTrimSet("Door-L"));
    EXPECT_DOUBLE_EQ(trim->GetBaseLayer(0)->m_dThickness, 0.002);
    // Computed back from the model's moduli: 2.1e11 / (2 * 8.4e10) - 1 = 0.25, so the two copy
    // directions agree.
    EXPECT_DOUBLE_EQ(trim->GetBaseLayer(0)->m_dPoisson, 0.25);
    // The trim was added to map 0, yet map 1 is marked as changed too, because the plate belongs
    // to the whole set.
    EXPECT_TRUE(m_data->GetTrimDatabase()->GetTrimSet("Door-L")->GetTrimMap(1)->IsChanged());

    // A shell without a plate cross-section leaves its trim set alone.
    model->GetShell("Floor")->SetXSection(QString());
    CZoTrimLayer* floorPlate = m_data->GetTrimDatabase()->GetTrimSet("Floor")->GetBaseLayer(0);
    floorPlate->m_dThickness = 0.123;
    m_data->UpdateTrimSetsFromShells();
    EXPECT_DOUBLE_EQ(floorPlate->m_dThickness, 0.123);

    // A trim set whose shell the model lacks stops the copy.
    copy.AddTrimSet(new CZoTrimMapSet(QStringLiteral("Roof")));
    EXPECT_FALSE(m_data->CopyTrimPropertiesToModel(&copy));
    CZoTrimDatabase empty;
    // Nothing to copy counts as success, unlike a set that finds no shell.
    EXPECT_TRUE(m_data->CopyTrimPropertiesToModel(&empty));
}

TEST_F(AseaModelEditsTest, StoredSchemasLoadWithTheirConversions)
{
    auto& mag = m_data->GetClfMagData();
    // The text gives this pair a CLF, so the junction pass left it out. Adding it makes the stored
    // count two, distinct from the single entry written by hand for schema 15.
    mag.AddPair("Door-L", "Floor");
    const int stored = mag.GetCount(); // with the pair the junction pass added
    // Remove one trim set: only the schema-12 load brings it back from the model.
    CZoTrimDatabase* trims = m_data->GetTrimDatabase();
    // The stored bytes therefore lack the Floor set, while the model in them still has the shell
    // from which it can be rebuilt.
    trims->DeleteChild(trims->GetTrimSet("Floor"), true);

    // Schemas 16 and up store the magnification data in full, 15 in an older layout, and 14 and
    // below not at all. Schemas 13 and 12 carry the legacy file list instead, and 12 also has its
    // trim sets updated from the shells.
    struct Case {
        int schema;
        bool legacyFiles;
        bool trimUpdate;
        int magEntries;
    } cases[] = {{101, false, false, stored}, {16, false, false, stored}, {15, false, false, 1}, {14, false, false, 0},
                 {13, true, false, 0},   {12, true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        QByteArray bytes;
        {
            CArchive ar(CArchive::store, &bytes);
            // The qualified call writes only the base class part. The schema number and what
            // follows it are then appended by hand, which allows layouts that the current
            // Serialize would not write.
            m_data->CSEAModelData::Serialize(ar);
            ar.WriteSchema(uint16_t(c.schema));
            if (c.legacyFiles) {
                CHSEAAnalyticalDataFiles files;
                files.SetName("old");
                ar.WriteObject(&files);
            }
            if (c.schema == 15) { // the older magnification layout: names and one factor
                ar.WriteCount(1);
                ar << QStringLiteral("Door-L") << QStringLiteral("Floor") << 2.5;
            } else if (c.schema >= 16) {
                mag.Serialize(ar, c.schema);
            }
        }
        CASEAModelData loaded;
        CArchive ar(CArchive::load, &bytes);
        ASSERT_NO_THROW(loaded.Serialize(ar));
        // Nothing left over means that the loader read exactly the fields of that schema. A field
        // too many or too few would shift whatever follows in a real archive.
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(loaded.GetClfMagData().GetCount(), c.magEntries);
        if (c.schema == 15)
            EXPECT_EQ(loaded.GetClfMagData().GetFactor("Floor", "Door-L", 3), 2.5);
        // Only the schema 12 load finds the Floor set again. For the newer schemas its absence is
        // kept as stored.
        EXPECT_EQ(loaded.GetTrimDatabase()->GetTrimSet("Floor") != nullptr, c.trimUpdate);
        EXPECT_EQ(*loaded.GetEtaMatrix(), *m_data->GetEtaMatrix());
    }

    // A newer schema than this program knows is refused.
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        m_data->CSEAModelData::Serialize(ar);
        // No data follows the number, so the refusal has to come from the schema itself.
        ar.WriteSchema(uint16_t(CASEAModelData::kSchema + 1));
    }
    CASEAModelData loaded;
    CArchive ar(CArchive::load, &bytes);
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
}

// Needs no model or folder, hence no fixture: the legacy file list is stored and loaded by itself.
TEST(AseaLegacyFiles, OlderSchemasReadFewerFlags)
{
    CHSEAAnalyticalDataFiles files;
    files.SetEnabled(2, true);
    files.SetFile(2, 0, "a");
    files.SetFile(2, 1, "b");
    files.SetFile(2, 2, "c");
    files.SetFile(3, 0, "ignored"); // not enabled: stored empty
    // A flag can be stored independently of whether its entry is enabled: the file name of entry 3
    // is dropped, but its cleared flag must survive.
    files.SetFlag(3, false);
    // Stores and reloads the object through an archive; the copy belongs to the caller and is held
    // here so that it is freed.
    std::unique_ptr<CObject> copy(DuplicateSerializable(files));
    const auto* read = dynamic_cast<CHSEAAnalyticalDataFiles*>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFile(2, 0), "a");
    EXPECT_EQ(read->GetFile(2, 1), "b");
    EXPECT_EQ(read->GetFile(2, 2), "c");
    EXPECT_EQ(read->GetFile(3, 0), "");
    EXPECT_FALSE(read->GetFlag(3));

    // Writes the two oldest layouts by hand. Schema 0 has no flags, schema 1 has three bytes
    // before the name. Reading the wrong number would misplace the name, which the last check
    // would notice.
    for (uint16_t schema : {0, 1}) {
        QByteArray bytes;
        {
            CArchive ar(CArchive::store, &bytes);
            ar.WriteSchema(schema);
            for (int i = 0; i < (schema == 1 ? 3 : 0); ++i)
                ar << uint8_t(0);
            ar << QStringLiteral("n");
            // Each entry consists of three strings and one byte; all entries must be present,
            // since the layout has no count in front of them.
            for (int e = 0; e < CHSEAAnalyticalDataFiles::kEntryCount; ++e)
                ar << QString() << QString() << QString() << uint8_t(0);
        }
        CHSEAAnalyticalDataFiles old;
        CArchive ar(CArchive::load, &bytes);
        old.Serialize(ar);
        // A flag missing from the archive keeps its default, true. Under schema 1 the stored zero
        // replaces it, so flag 0 is true for schema 0 and false for schema 1.
        EXPECT_EQ(old.GetFlag(0), schema == 0);
        EXPECT_TRUE(old.GetFlag(3)); // never stored before schema 2
        EXPECT_EQ(old.GetName(), "n");
    }
}
