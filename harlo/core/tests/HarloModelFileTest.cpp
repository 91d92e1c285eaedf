/*
 * Checks the archive form of CHarloModelData: a full round trip, the conversion of older schemas
 * and the refusal of damaged input. Current data is written by the model itself, while OldModel
 * writes earlier layouts value by value, with one callback for the level block and one for the
 * child elements. Read loads such bytes and checks that none are left over. Values are written
 * without names, so the order in OldModel::Write has to match the loader exactly.
 */
#include "ElementTestFixtures.h"

#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a model the way an older version did; only what a test sets is non-empty.
struct OldModel {
    // Lowering this number alone removes the blocks that later schemas added.
    int schema = 13;
    // The shape of the level block depends on the schema, so a test supplies its own: a single
    // number for schema 4, a size and the diagonal for schema 6.
    std::function<void(CArchive&)> levels = [](CArchive& ar) { ar << int32_t(-1); };
    int32_t rangeStart = 0;
    int32_t rangeEnd = 999;
    QStringList cavities;
    std::vector<TAG_CAVITYFACE> faces;
    int nameListCount = 6;
    std::function<void(CMElement&)> children = [](CMElement&) {};

    // Both callbacks run again on each call, so one object can be changed and written a second
    // time with another schema.
    QByteArray Write() const
    {
        QByteArray buffer;
        CArchive ar(CArchive::store, &buffer);
        ar << uint8_t(schema) << int32_t(5) << int32_t(0) << QStringLiteral("old");
        levels(ar);
        ar << rangeStart << rangeEnd;
        ar << int32_t(COctaveManager::kThirdOctave) << 100.0 << 1000.0;
        ar << int32_t(0); // plates
        ar << int32_t(cavities.size());
        for (const QString& c : cavities)
            ar << int32_t(0) << int32_t(0) << c << int32_t(-1) << 1.0 << 2.0;
        ar << int32_t(faces.size());
        for (const TAG_CAVITYFACE& f : faces) {
            ar << int32_t(f.nFaceIndex) << int32_t(f.nCavity1) << int32_t(f.nCavity2);
            // Before schema 13 a face carries no flag, and the loader has to work it out from the
            // structural SYSTEMs.
            if (schema >= 13)
                ar << int32_t(f.nFlag);
        }
        ar << int32_t(1) << int32_t(0) << QStringLiteral("P1") << QStringLiteral("Roof") << int32_t(0)
           << int32_t(0) << int32_t(1) << int32_t(0) << int32_t(0); // parts-group list 2: one record
        // Two more parts-group lists, both empty. Below schema 9 they are absent and the loader
        // fills list 0 from list 2.
        if (schema >= 9)
            ar << int32_t(0) << int32_t(0);
        ar << int32_t(1) << QString() << QStringLiteral("Dash"); // ETL part list 0: one record
        for (int i = 0; i < 4; ++i)
            ar << int32_t(0);
        ar << int32_t(0) << int32_t(0);
        ar << int32_t(nameListCount);
        for (int k = 0; k < nameListCount; ++k)
            ar << int32_t(0);
        if (schema >= 2)
            CZoStringList().Serialize(ar);
        if (schema >= 12) {
            for (int k = 0; k < 6; ++k)
                CZoStringList().Serialize(ar);
        }
        // One part flag with the value 7. Below schema 8 it is absent, and the loader makes the
        // flags from the ETL parts instead.
        if (schema >= 8)
            ar << int32_t(1) << int32_t(7);
        if (schema >= 11)
            ar << int32_t(0);
        // The children hang on a plain element of the model's type, so its Serialize writes just
        // the element part and does not repeat the fields written by hand above.
        CMElement element(QStringLiteral("Old model"), nullptr, HarloType::Model);
        children(element);
        element.Serialize(ar);
        return buffer;
    }
};

std::unique_ptr<CHarloModelData> Read(const QByteArray& bytes)
{
    // The archive takes a pointer to a buffer it could change, so it gets a copy.
    QByteArray copy = bytes;
    auto model = std::make_unique<CHarloModelData>();
    CArchive in(CArchive::load, &copy);
    model->Serialize(in);
    // Bytes left over mean that writer and loader disagree about the layout, even when the values
    // read look right.
    EXPECT_EQ(in.Remaining(), 0u);
    return model;
}

} // namespace

TEST(ModelFile, PopulatedModelRoundTrips)
{
    CHarloModelData model(QStringLiteral("M"), nullptr, true);
    model.SetModelId(4);
    model.SetDisplayOrder(2);
    model.SetComment(QStringLiteral("comment"));
    model.CreateOctaveManager(COctaveManager::kOctave, 125.0, 4000.0);
    model.GetSubsystemList(1).Add(new TAG_SUBSYSTEM{0, 1, QStringLiteral("Dash"), 7, 12.5, 1.25});
    AddCavities(model, {"Cabin", "Trunk"});
    model.GetCavityFaceList().Add(new TAG_CAVITYFACE{0, 0, 1, 1});
    // Each parts-group list gets a panel with a different name, so lists exchanged between storing
    // and loading would show up in the name checks.
    AddPanel(model, 2, QStringLiteral("Roof"), {0});
    AddPanel(model, 0, QStringLiteral("All"), {1});
    AddPanel(model, 1, QStringLiteral("Pillar"), {0, 1});
    model.GetEtlPartsList(1).Add(new TAG_ETLPARTS{QStringLiteral("L"), QStringLiteral("Leak"), {}});
    model.GetEtlPartsList(0).Add(new TAG_ETLPARTS{QStringLiteral("P"), QStringLiteral("Part"), {}});
    model.GetEtlPartFlags().Add(3);
    // A different text in each list serves the same purpose for the six name lists.
    for (int k = 0; k < 6; ++k)
        model.GetNameList(k)->Add(QStringLiteral("name%1").arg(k));
    model.GetCalcTextList().Add(QStringLiteral("excluded"));
    model.AddPartEntry(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                       QStringLiteral("e"));
    model.GetPartEntryList(5)->Add(QStringLiteral("m5"));
    PLATEPROP plate;
    plate.dAreaDensity = 7.85;
    plate.dThickness = 0.001;
    plate.dDensity = 7850;
    plate.dThickness2 = 0.0012;
    model.GetPlateProps().Add(plate);
    // Cavity 1 is Trunk, so the stored level matrix is 2 by 2 with 3 in [1][1].
    model.SetTargetCavity(1);
    model.SetPairLevel(3);
    model.SetQuillProjectFile(QStringLiteral("q.qpj"));
    auto* roof = static_cast<CHarloSystem*>(model.GetSystemGroup(2)->AddSystem(QStringLiteral("Roof"), 2));
    roof->SetEnabled(1);

    auto copy = RoundTrip(model);
    EXPECT_EQ(copy->GetModelId(), 4);
    EXPECT_EQ(copy->GetDisplayOrder(), 2);
    EXPECT_EQ(copy->GetComment(), QStringLiteral("comment"));
    ASSERT_NE(copy->GetOctaveManager(), nullptr);
    EXPECT_EQ(*copy->GetOctaveManager(), *model.GetOctaveManager());
    ASSERT_EQ(copy->GetSubsystemList(1).GetSize(), 1);
    const TAG_SUBSYSTEM* dash = copy->GetSubsystemList(1)[0];
    EXPECT_EQ(dash->strName, QStringLiteral("Dash"));
    EXPECT_EQ(dash->nInput, 1);
    EXPECT_EQ(dash->nTableIndex, 7);
    EXPECT_EQ(dash->dMassOrVolume, 12.5);
    EXPECT_EQ(dash->dArea, 1.25);
    EXPECT_EQ(copy->GetSubsystemList(2).GetSize(), 2);
    ASSERT_EQ(copy->GetCavityFaceList().GetSize(), 1);
    EXPECT_EQ(copy->GetCavityFaceList()[0]->nFlag, 1);
    for (int list = 0; list < 3; ++list) {
        ASSERT_EQ(copy->GetPartsGroupList(list).GetSize(), 1) << list;
        EXPECT_EQ(copy->GetPartsGroupList(list)[0]->strName, model.GetPartsGroupList(list)[0]->strName);
    }
    EXPECT_EQ(copy->GetPartsGroupList(1)[0]->cavities1, (CZoArray<int>{0, 1}));
    EXPECT_EQ(copy->GetEtlPartsList(1)[0]->strText2, QStringLiteral("Leak"));
    EXPECT_EQ(copy->GetEtlPartsList(0)[0]->strText2, QStringLiteral("Part"));
    EXPECT_EQ(copy->GetEtlPartsList(2).GetSize(), 0);
    EXPECT_EQ(copy->GetEtlPartFlags(), CZoArray<int>{3});
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(*copy->GetNameList(k), *model.GetNameList(k));
    EXPECT_EQ(copy->GetCalcTextList(), model.GetCalcTextList());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(*copy->GetPartEntryList(k), *model.GetPartEntryList(k));
    ASSERT_EQ(copy->GetPlateProps().GetSize(), 1);
    EXPECT_EQ(copy->GetPlateProps()[0].dThickness2, 0.0012);
    EXPECT_EQ(copy->GetLevelMatrix(), model.GetLevelMatrix());
    EXPECT_EQ(copy->GetQuillProjectFile(), QStringLiteral("q.qpj"));
    // The groups are found again and get the model's own lists.
    CHarloSystemGroup* ac = copy->GetSystemGroup(2);
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->GetSubsystemList(2), &copy->GetSubsystemList(2));
    ASSERT_EQ(ac->GetSystemCount(), 1);
    EXPECT_EQ(ac->GetSystem(0)->GetSubsystemList(1), &copy->GetSubsystemList(1));
    EXPECT_NE(copy->GetLink(), nullptr);
    // Duplication rests on the same archive form.
    std::unique_ptr<CMElement> dup(model.Duplicate(nullptr));
    auto* dupModel = DynamicDowncast<CHarloModelData>(dup.get());
    ASSERT_NE(dupModel, nullptr);
    EXPECT_EQ(dupModel->GetSystemGroup(2)->GetSubsystemList(2), &dupModel->GetSubsystemList(2));
}

TEST(ModelFile, ModelWithoutBandsAndReplacedModels)
{
    // With no bands the stored triple is -1, 0, 0. Loading still makes an octave manager, with 0
    // bands, so the pointer is not null.
    CHarloModelData model;
    QByteArray bytes;
    {
        CArchive out(CArchive::store, &bytes);
        model.Serialize(out);
    }
    // Schema, id, order, comment, empty matrix, reserved ints, then the band triple.
    CArchive peek(CArchive::load, &bytes);
    uint8_t schema = 0;
    int32_t i = 0;
    QString comment;
    peek >> schema >> i >> i >> comment >> i >> i >> i;
    int32_t domain = 0;
    // Starting at 1 shows that the zeros checked below were really read.
    double first = 1, last = 1;
    peek >> domain >> first >> last;
    EXPECT_EQ(schema, 13);
    EXPECT_EQ(domain, -1);
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 0.0);
    auto copy = Read(bytes);
    ASSERT_NE(copy->GetOctaveManager(), nullptr);
    EXPECT_EQ(copy->GetFreqCount(), 0);
    // Storing also makes the missing SYSTEM groups.
    EXPECT_NE(copy->GetSystemGroup(1), nullptr);
    // The group also appears in the model that was stored, so storing can change its source.
    EXPECT_NE(model.GetSystemGroup(2), nullptr);

    CHarloModelData replaced;
    replaced.SetID(HarloType::ReplacedModelAc);
    QByteArray ignored;
    CArchive out(CArchive::store, &ignored);
    // After storing, a model with this type id has the calculation limit 2, where an ordinary
    // built model has 6.
    replaced.Serialize(out);
    EXPECT_EQ(replaced.GetCalcLevelLimit(), 2);
}

TEST(ModelFile, OlderSchemasAreConverted)
{
    OldModel m6;
    m6.schema = 6;
    // The block holds size 3 and then only the diagonal 2, -1, 4. The loader places these at
    // [0][0], [1][1] and [2][2] and fills the other cells with -1.
    m6.levels = [](CArchive& ar) { ar << int32_t(3) << int32_t(2) << int32_t(-1) << int32_t(4); };
    auto model = Read(m6.Write());
    EXPECT_EQ(model->GetLevelMatrix(), (LevelMatrix{{2, -1, -1}, {-1, -1, -1}, {-1, -1, 4}}));
    EXPECT_EQ(model->GetCalcTextList().GetCount(), 0);

    // Schema 9 still uses the stored range for both kinds: 20, 3 is put in order, and a negative
    // bound leaves the default 0 to 999. At 10 and 13 the two numbers are still in the file but
    // are skipped.
    struct RangeCase {
        int schema;
        int32_t storedStart, storedEnd;
        int start, end;
    } ranges[] = {{9, 3, 20, 3, 20}, {9, 20, 3, 3, 20}, {9, -1, 20, 0, 999}, {10, 3, 20, 0, 999}, {13, 3, 20, 0, 999}};
    for (const RangeCase& c : ranges) {
        OldModel m;
        m.schema = c.schema;
        m.levels = [](CArchive& ar) { ar << int32_t(0); };
        m.rangeStart = c.storedStart;
        m.rangeEnd = c.storedEnd;
        auto read = Read(m.Write());
        for (int kind : {1, 2}) {
            EXPECT_EQ(read->GetFreqRangeStart(kind), c.start) << c.schema << " " << c.storedStart;
            EXPECT_EQ(read->GetFreqRangeEnd(kind), c.end) << c.schema << " " << c.storedStart;
        }
    }

    // Below 9 list 0 copies list 2; below 8 the part flags follow ETL part list 0.
    OldModel m7;
    m7.schema = 7;
    m7.levels = [](CArchive& ar) { ar << int32_t(0); };
    auto seven = Read(m7.Write());
    ASSERT_EQ(seven->GetPartsGroupList(0).GetSize(), 1);
    EXPECT_EQ(seven->GetPartsGroupList(0)[0]->strName, QStringLiteral("Roof"));
    // The record is copied, not shared, so a change in one list does not reach the other.
    EXPECT_NE(seven->GetPartsGroupList(0)[0], seven->GetPartsGroupList(2)[0]);
    EXPECT_EQ(seven->GetPartsGroupList(1).GetSize(), 0);
    // The single part, Dash, gets one flag with the value 0.
    EXPECT_EQ(seven->GetEtlPartFlags(), CZoArray<int>{0});
}

TEST(ModelFile, FaceFlagsMoveFromStructuralSystems)
{
    OldModel m;
    m.schema = 12;
    m.levels = [](CArchive& ar) { ar << int32_t(0); };
    m.cavities = {"Cabin", "Trunk"};
    // Neither face has its flag written at schema 12, so a flag found after loading must come from
    // the conversion.
    m.faces = {{4, 0, 1, 0}, {5, 0, -1, 0}};
    m.children = [](CMElement& e) {
        auto* st = new CHarloSystemGroup(HarloType::StructuralSystemGroup, &e);
        auto* pillar = static_cast<CHarloSystem*>(st->AddSystem(QStringLiteral("Pillar"), 1));
        // Pillar lists face 5, so loading sets the flag of the model's face 5 to 1 and empties
        // Pillar's own list. Face 4 is not listed and stays at 0.
        pillar->GetCavityFaceList().Add(new TAG_CAVITYFACE{5, 0, -1, 0});
    };
    auto model = Read(m.Write());
    ASSERT_EQ(model->GetCavityFaceList().GetSize(), 2);
    EXPECT_EQ(model->GetCavityFace(4)->nFlag, 0);
    EXPECT_EQ(model->GetCavityFace(5)->nFlag, 1);
    EXPECT_EQ(model->GetSystemGroup(1)->GetSystem(0)->GetCavityFaceList().GetSize(), 0);
    EXPECT_NE(model->GetSystemGroup(2), nullptr); // created by the loader
}

TEST(ModelFile, VeryOldLevelsAndNamesFollowTheLinkTarget)
{
    OldModel m;
    m.schema = 4;
    // One level for the whole model, with no pair. The link's main target is Cabin, which is
    // cavity 1, so the 3 ends up in [1][1].
    m.levels = [](CArchive& ar) { ar << int32_t(3); };
    // Cabin comes second on purpose for the checks: a target left at index 0 would put the level
    // and the names on Trunk.
    m.cavities = {"Trunk", "Cabin"};
    m.children = [](CMElement& e) {
        auto* link = new CRevoProject(&e);
        link->SetMainTargetCavity(QStringLiteral("Cabin"));
        CZoStringList files;
        files.Add(QStringLiteral("/p/Road.txt"));
        link->SetInputPowerFiles(files);
        auto* ac = new CHarloSystemGroup(HarloType::AcousticSystemGroup, &e);
        auto* roof = static_cast<CHarloSystem*>(ac->AddSystem(QStringLiteral("Roof"), 2));
        // These curve names do not mention a cavity yet. Loading adds the target: " - Cabin" for
        // the curves of the SYSTEM and "-Cabin" for the SPL curve.
        new CZoFunc(QStringLiteral("SYSTEM ETL"), 0, roof, 1);
        new CZoFunc(QStringLiteral("Parts ETL"), 0, roof, 1);
        new CZoFunc(QStringLiteral("SPL[Road]"), 0, &e, HarloType::SplFunc);
    };
    auto model = Read(m.Write());
    EXPECT_EQ(model->GetLevelMatrix(), (LevelMatrix{{-1, -1}, {-1, 3}}));
    CHarloSystemGroup* ac = model->GetSystemGroup(2);
    EXPECT_EQ(ac->GetName(), QStringLiteral("Cabin"));
    CHarloSystem* roof = ac->GetSystem(0);
    EXPECT_NE(roof->FindOneChild(QStringLiteral("SYSTEM ETL - Cabin")), nullptr);
    EXPECT_NE(roof->FindOneChild(QStringLiteral("Parts ETL - Cabin")), nullptr);
    // The SYSTEM's own matrix is also brought to the number of cavities.
    EXPECT_EQ(roof->GetLevelMatrix().GetSize(), 2);
    EXPECT_NE(model->FindOneChild(QStringLiteral("SPL[Road]-Cabin")), nullptr);
    // GetSplFunc needs a target. Finding the curve shows that the converted name is the one the
    // lookup expects.
    model->SetTargetCavity(1);
    EXPECT_NE(model->GetSplFunc(0), nullptr);
    // Schema 4 is not below 4: the level is left as stored (absent here).
    EXPECT_EQ(GetProgressLevel(model.get()), 0);

    // The same content one schema lower: the progress level is now worked out from what the model
    // holds.
    m.schema = 3;
    auto three = Read(m.Write());
    EXPECT_EQ(GetProgressLevel(three.get()), 40); // an input power, no enabled SYSTEM
}

TEST(ModelFile, DamagedFilesFailCleanly)
{
    OldModel tooManyLists;
    // The number of name lists is fixed at six, so a count of seven must be refused, although the
    // lists themselves are written correctly.
    tooManyLists.nameListCount = 7;
    tooManyLists.levels = [](CArchive& ar) { ar << int32_t(0); };
    QByteArray bytes = tooManyLists.Write();
    {
        CHarloModelData model;
        CArchive in(CArchive::load, &bytes);
        EXPECT_THROW(model.Serialize(in), CArchiveException);
    }

    OldModel hugeMatrix;
    // This size would mean 65536 * 65536 = 4294967296 cells, one more than a 32-bit unsigned
    // number can hold. Loading must throw and not build the matrix.
    hugeMatrix.levels = [](CArchive& ar) { ar << int32_t(65536) << int32_t(0); };
    bytes = hugeMatrix.Write();
    {
        CHarloModelData model;
        CArchive in(CArchive::load, &bytes);
        EXPECT_THROW(model.Serialize(in), CArchiveException);
    }

    CHarloModelData good(QStringLiteral("M"), nullptr, true);
    AddCavities(good, {"Cabin"});
    QByteArray full;
    {
        CArchive out(CArchive::store, &full);
        good.Serialize(out);
    }
    // The cuts keep only the schema byte, stop at a third and at half of the data, and drop just
    // the last byte. Each must throw, so that a shortened file is not taken for a smaller model.
    for (qsizetype cut : {qsizetype(1), full.size() / 3, full.size() / 2, full.size() - 1}) {
        QByteArray truncated = full.left(cut);
        CHarloModelData model;
        CArchive in(CArchive::load, &truncated);
        EXPECT_THROW(model.Serialize(in), CArchiveException) << cut;
    }

    QByteArray newer;
    {
        CArchive out(CArchive::store, &newer);
        // One above the 13 that storing writes, so the loader must refuse it.
        out << uint8_t(14);
    }
    CHarloModelData model;
    CArchive in(CArchive::load, &newer);
    EXPECT_THROW(model.Serialize(in), CArchiveException);
}
