// The calculation items on the fake model program: the work copy and the calculation model
// project, the value helpers, the part records and their removal, and the formulas of the
// acoustic and structural items.
#include "EtlFixture.h"

#include "etl/CEtlCalcSystemAc.h"
#include "etl/CEtlCalcSystemSt.h"
#include "etl/CEtlRunControl.h"
#include "etl/EtlFuncTypes.h"

#include "core/HarloSharedFunctions.h"
#include "element/CZoUnfixVecFunc.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <thread>

#include <cmath>

using namespace EtlFixture;

namespace {

// The tests' own level formula, so that expected values do not come from the code under test. The
// argument must be positive: 0 gives minus infinity and a negative number gives NaN.
double ItemDb(double x)
{
    return 10.0 * std::log10(x);
}

/// An item of the SYSTEM that runs with its own process, as a worker would make it.
template <class Item>
std::unique_ptr<Item> Started(CHarloModelData* model, const char* system, int kind = kHarloKindAcoustic)
{
    auto item = std::make_unique<Item>(model, SystemOf(model, QString::fromLatin1(system), kind));
    // Set by hand because no worker runs here. The test on reopening finds state 3 afterwards.
    item->m_state = 2;
    item->StartRevo();
    return item;
}

// A leak has no group text, so its name begins with the slash, as in "/Grommet".
QStringList Names(const TagEtlPartsList& list)
{
    QStringList out;
    for (int i = 0; i < list.GetSize(); ++i)
        out << list.GetAt(i)->strText1 + QLatin1Char('/') + list.GetAt(i)->strText2;
    return out;
}

/// The entries of a part record as "plate,layer,trim,face" texts.
QStringList Entries(const TAG_ETLPARTS* part)
{
    // The four arrays run in parallel and the first gives the length. The third may be shorter, as
    // leak records leave it empty, and then shows as "-"; the others are read without a check. The
    // last number is the cavity the face looks at: 0 for Eng-C, 1 for Foot-C, 2 for Cab-C, and -1
    // when no face applies.
    QStringList out;
    for (int k = 0; k < part->arrays[0].GetSize(); ++k)
        out << QStringLiteral("%1,%2,%3,%4")
                   .arg(part->arrays[0][k])
                   .arg(part->arrays[1][k])
                   .arg(k < part->arrays[2].GetSize() ? QString::number(part->arrays[2][k]) : QStringLiteral("-"))
                   .arg(part->arrays[3][k]);
    return out;
}

} // namespace

// The %1 is the model's id. Both models use the same model-program file and the same SYSTEM names,
// so the id is what keeps one model's copy from overwriting the other's.
TEST_F(EtlTest, WorkCopiesAreNamedPerModelAndStayInTheWorkFolder)
{
    struct Case {
        const char* projectFile;
        const char* system;
        int kind;
        bool flanking;
        const char* expected; // below the project folder
    } cases[] = {
        {"Body.revo", "Dash", kHarloKindAcoustic, false, "Work/Acoustic/Body[Dash]#%1-woF.revo"},
        {"Body.revo", "Dash", kHarloKindAcoustic, true, "Work/Acoustic/Body[Dash]#%1-wF.revo"},
        {"Body.revo", "Body", kHarloKindStructural, false, "Work/Structure/Body[Body]#%1-woF.revo"},
        // Separators and dots of user names cannot lead the file elsewhere.
        {"../Body.revo", "../../Dash/x", kHarloKindAcoustic, false, "Work/Acoustic/Body[....Dashx]#%1-woF.revo"},
        {"Car.v2.revo", "A\\B:C", kHarloKindAcoustic, false, "Work/Acoustic/Car.v2[ABC]#%1-woF.revo"},
    };
    // The SYSTEMs are looked up before the loop because it renames them, after which FindSystem
    // would no longer find them by their first names.
    CHarloSystem* dash[2] = {SystemOf(base, QStringLiteral("Dash")), SystemOf(mod, QStringLiteral("Dash"))};
    CHarloSystem* body[2] = {SystemOf(base, QStringLiteral("Body"), kHarloKindStructural),
                             SystemOf(mod, QStringLiteral("Body"), kHarloKindStructural)};
    for (const Case& c : cases) {
        for (int m = 0; m < 2; ++m) {
            CHarloModelData* model = m == 0 ? base : mod;
            CHarloSystem* system = c.kind == kHarloKindAcoustic ? dash[m] : body[m];
            system->SetName(QString::fromLatin1(c.system));
            model->GetLink()->SetProjectFile(QString::fromLatin1(c.projectFile));
            CEtlCalcSystem item(model, system, c.kind);
            const QString expected = QDir(m_dir.path()).filePath(QString::fromLatin1(c.expected).arg(model->GetModelId()));
            EXPECT_EQ(item.MakeWorkCopyName(c.flanking), expected) << c.system;
            // Compares the folder alone, so a name such as "../../Dash/x" cannot have moved the
            // file: its slashes are dropped, and the dots that stay are harmless inside a file
            // name.
            EXPECT_EQ(QFileInfo(item.MakeWorkCopyName(c.flanking)).absolutePath(),
                      QDir(m_dir.path()).filePath(c.kind == kHarloKindAcoustic ? "Work/Acoustic" : "Work/Structure"));
        }
    }
    EXPECT_NE(base->GetModelId(), mod->GetModelId());
}

// The reference index lies below the model's own by a step that depends on the model's type, and
// stops at 0. For type 106 the step is 1, so 3 gives 2 and 0 stays 0. For type 130 it is 2, so 3
// gives 1, and 1 gives 0 rather than -1.
TEST_F(EtlTest, TheReferenceModelProjectPrecedesTheModelsOwn)
{
    struct Case {
        int type, linkIndex;
        int current, reference;
    } cases[] = {{106, 0, 0, 0}, {106, 1, 1, 0}, {106, 3, 3, 2}, {130, 1, 1, 0}, {130, 3, 3, 1}, {130, 2, 2, 0}};
    for (const Case& c : cases) {
        base->SetID(c.type);
        base->GetLink()->SetModelProjectIndex(c.linkIndex);
        CEtlCalcSystem item(base, SystemOf(base, QStringLiteral("Dash")), kHarloKindAcoustic);
        EXPECT_EQ(item.GetRefModelIndex(true), c.current);
        EXPECT_EQ(item.GetRefModelIndex(false), c.reference) << c.type << " " << c.linkIndex;
    }
}

TEST_F(EtlTest, AbsorptionLevelsAndWeightedMeans)
{
    CZoFunc* f = GetOrAddEtlFunc(QStringLiteral("A"), EtlType::AbsorptionTarget, base, base->GetOctaveManager());
    const int n = f->GetDataCount();
    EtlSpectrum eta(size_t(n), 0.01);
    // Bands 0 and 1 have no positive loss, for which a logarithm does not exist. The 99 put into
    // band 0 shows that the 0 is really written and not just left there.
    eta[0] = 0.0;
    eta[1] = -0.5;
    f->DataValue(0) = 99.0;
    CEtlCalcSystem::SetAbsorptionLevel(eta, f);
    EXPECT_EQ(f->DataValue(0), 0.0) << "no positive loss: 0 dB, not the no-data value";
    EXPECT_EQ(f->DataValue(1), 0.0);
    for (int b = 2; b < n; ++b)
        EXPECT_NEAR(f->DataValue(b), ItemDb(6.28318530717959 * f->DataIndex(b) * 0.01), 1e-12);
    CEtlCalcSystem::SetAbsorptionLevel(eta, nullptr); // nothing to write

    auto item = Started<CEtlCalcSystemAc>(base, "Dash");
    EtlSpectrum one, mean;
    item->GetTdlf(one, QStringLiteral("Cab-C"), false, true);
    // The mean over a single cavity must equal that cavity's own loss factor, which checks the
    // weighting before a second cavity joins.
    CZoArray<int> cavities;
    cavities.Add(kCab);
    item->GetCavityTdlfAverage(mean, cavities, false, true);
    for (size_t b = 0; b < mean.size(); ++b)
        EXPECT_NEAR(mean[b], one[b], 1e-15);
    // Weighted by volume: 0.5 m3 of Eng-C against 2.5 m3 of Cab-C.
    EtlSpectrum eng;
    item->GetTdlf(eng, QStringLiteral("Eng-C"), false, true);
    cavities.Add(kEng);
    item->GetCavityTdlfAverage(mean, cavities, false, true);
    for (size_t b = 0; b < mean.size(); ++b)
        EXPECT_NEAR(mean[b], (2.5 * one[b] + 0.5 * eng[b]) / 3.0, 1e-15);
    // No weights, or no cavity: zeros, never a division by zero.
    for (int c : {kEng, kCab})
        base->GetSubsystemList(2).GetAt(c)->dMassOrVolume = 0.0;
    item->GetCavityTdlfAverage(mean, cavities, true, true);
    EXPECT_EQ(mean, EtlSpectrum(one.size(), 0.0));
    // Without cavities the result still has one entry for each band, so callers can index it as
    // usual.
    item->GetCavityTdlfAverage(mean, CZoArray<int>(), false, true);
    EXPECT_EQ(mean, EtlSpectrum(one.size(), 0.0));
}

// The file holds model projects 0 and 1. An item on project 0 gets its calculation project as a
// copy at the end, while an item on another project calculates on that one directly.
TEST_F(EtlTest, TheCalculationModelProjectIsACopyOfTheBaseUntilReopened)
{
    auto onBase = Started<CEtlCalcSystemAc>(base, "Dash");
    std::unique_ptr<IEtlModelProject> project;
    int index = -1;
    ASSERT_TRUE(onBase->AddCalcModelProject(&index, project, true));
    EXPECT_EQ(index, 2) << "a new last model project";
    EXPECT_EQ(onBase->m_revo->GetModelProjectCount(), 3);
    EXPECT_EQ(onBase->m_revo->GetModelIndex(), 2);
    // With reuse the second call finds the copy it made before, so index and count stay. Without
    // it, the call below adds another copy at index 3.
    ASSERT_TRUE(onBase->AddCalcModelProject(&index, project, true));
    EXPECT_EQ(index, 2) << "reused";
    EXPECT_EQ(onBase->m_revo->GetModelProjectCount(), 3);
    ASSERT_TRUE(onBase->AddCalcModelProject(&index, project, false));
    EXPECT_EQ(index, 3) << "without reuse a fresh copy";
    // The copies were not saved, so opening the file again leaves the two model projects it holds
    // on disk.
    onBase->ReopenProject();
    EXPECT_EQ(onBase->m_revo->GetModelProjectCount(), 2) << "the copies went with the unsaved edits";
    EXPECT_EQ(onBase->m_revo->GetModelIndex(), 0);
    EXPECT_EQ(onBase->m_state.load(), 3);

    // A model on another model project works on that one; reopening keeps it.
    auto onMod = Started<CEtlCalcSystemAc>(mod, "Dash");
    ASSERT_TRUE(onMod->AddCalcModelProject(&index, project, true));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(onMod->m_revo->GetModelProjectCount(), 2);
    onMod->ReopenProject();
    EXPECT_EQ(onMod->m_revo->GetModelIndex(), 1);
}

// Isolation lives in the open copy alone. The test reads the loss factors in memory, then the copy
// on disk, then memory after a reopen, and at last the model's own file, which must be unchanged.
TEST_F(EtlTest, TheWorkCopyIsIsolatedOnlyWhileOpenAndAFailedCopyIsSaid)
{
    auto item = Started<CEtlCalcSystemAc>(base, "Dash");
    ASSERT_TRUE(item->PrepareCalcProject());
    auto* revo = dynamic_cast<FakeRevo*>(item->m_revo.get());
    ASSERT_TRUE(revo);
    const FakeModel& model = revo->ModelAt(0);
    // The positions are fetched as numbers here, because the reference to the model need not
    // outlive the reopen below.
    const int dash = int(model.names.indexOf(QStringLiteral("Dash")));
    const int floor = int(model.names.indexOf(QStringLiteral("Floor")));
    const int cab = int(model.names.indexOf(QStringLiteral("Cab-C")));
    // In the open copy Dash's couplings to Floor (not a panel of the SYSTEM) are cut; its
    // couplings to its cavities stay.
    EXPECT_EQ(revo->LossAt(0).coupling[size_t(dash)][size_t(floor)][0], 1e-20);
    // The model couples Dash to Cab-C with 0.002, well above this limit, so an intact coupling
    // passes and a cut one does not.
    EXPECT_GT(revo->LossAt(0).coupling[size_t(dash)][size_t(cab)][0], 1e-4);
    // The copy on disk keeps the model as it was: a variant's reopen starts from the full loss
    // factors again.
    FakeProjectFile copy;
    ASSERT_TRUE(FakeRevo::ReadProjectFile(item->m_workCopyPath, copy));
    EXPECT_TRUE(copy.hsea.empty());
    item->ReopenProject();
    EXPECT_GT(revo->LossAt(0).coupling[size_t(dash)][size_t(floor)][0], 1e-4);
    // The item works on the copy from now on; the model's own file is as it was.
    EXPECT_EQ(item->m_revo->GetProjectFilePath(), item->m_workCopyPath);
    FakeProjectFile own;
    ASSERT_TRUE(FakeRevo::ReadProjectFile(RevoFile(), own));
    EXPECT_TRUE(own.hsea.empty());

    // A work copy that cannot be written: message 2132 and FALSE.
    auto other = Started<CEtlCalcSystemAc>(mod, "Dash");
    ASSERT_TRUE(QDir().mkpath(other->MakeWorkCopyName(false))); // a folder in its place
    // Drops earlier messages, so that the count below belongs to this failure.
    m_doc->shown.clear();
    EXPECT_FALSE(other->PrepareCalcProject());
    ASSERT_EQ(m_doc->shown.size(), 1);
    EXPECT_EQ(m_doc->shown.first(),
              QStringLiteral("Failed to copy a file \n\nFrom:[%1]\nTo:[%2]").arg(RevoFile(), other->MakeWorkCopyName(false)));
}

// The SYSTEM "Dash" has one panel between Eng-C and Cab-C. Its entries read plate, layer, trim,
// cavity: "0,1,0,2" is the second layer of the first trim on the Dash, on the side of Cab-C.
TEST_F(EtlTest, PartRecordsOfASystemComeFromTheTrimDatabase)
{
    auto item = Started<CEtlCalcSystemAc>(base, "Dash");
    ASSERT_TRUE(item->LoadPartsData(false));
    EXPECT_EQ(Names(item->GetLayerParts()), (QStringList{"Hood/Felt", "Insul/Foam", "Insul/Heavy"}));
    EXPECT_EQ(Entries(item->GetLayerParts().GetAt(0)), QStringList{"0,0,0,0"});
    EXPECT_EQ(Entries(item->GetLayerParts().GetAt(2)), QStringList{"0,1,0,2"});
    EXPECT_EQ(Names(item->GetLeakParts()), QStringList{"/Grommet"});
    EXPECT_EQ(Entries(item->GetLeakParts().GetAt(0)), QStringList{"0,0,-,-1"});
    EXPECT_EQ(item->GetLeakPanels().GetSize(), 1);
    EXPECT_EQ(Names(item->GetDampingParts()), (QStringList{"Damp/Bitumen", "Damp/Patch"}));
    // Bitumen sits on the plate itself, hence -1 for trim and cavity. The patch belongs to the
    // trim toward Cab-C and so has both.
    EXPECT_EQ(Entries(item->GetDampingParts().GetAt(0)), QStringList{"0,0,-1,-1"});
    EXPECT_EQ(Entries(item->GetDampingParts().GetAt(1)), QStringList{"0,0,0,2"});
    // The layer parts, then the layers on the other faces of the SYSTEM's cavities.
    EXPECT_EQ(Names(item->GetCavityLayerParts()), (QStringList{"Hood/Felt", "Insul/Foam", "Insul/Heavy", "Carpet/Pile",
                                                              "Head/Liner"}));
    EXPECT_EQ(Entries(item->GetCavityLayerParts().GetAt(3)), QStringList{"1,0,0,2"});
    ASSERT_EQ(item->GetPartRefAreas().GetSize(), 3);
    EXPECT_EQ(item->GetPartRefAreas().GetAt(0)->subsystems.GetSize(), 1);
    EXPECT_EQ(item->GetPartRefAreas().GetAt(0)->subsystems[0], 1);
    // Every part is registered with the model once.
    EXPECT_EQ(base->GetPartEntryList(0)->GetCount(), 7);

    // Loaded once: a second load without force keeps the lists, with force makes them anew.
    item->GetLayerParts().GetAt(0)->strText2 = QStringLiteral("changed");
    ASSERT_TRUE(item->LoadPartsData(false));
    EXPECT_EQ(item->GetLayerParts().GetAt(0)->strText2, QStringLiteral("changed"));
    // With force the hand-made text gives way to the one from the trim database. The model's count
    // must stay at 7, because the parts found again are already known to it.
    ASSERT_TRUE(item->LoadPartsData(true));
    EXPECT_EQ(item->GetLayerParts().GetAt(0)->strText2, QStringLiteral("Felt"));
    EXPECT_EQ(base->GetPartEntryList(0)->GetCount(), 7);
}

// Covers two ways to count twice: one part fitted on two panels, and one shell that touches two
// cavities of the SYSTEM.
TEST_F(EtlTest, PartRecordsShareAPartAndTakeEachShellOnce)
{
    // The carpet also on the toe board, toward the footwell; a layer without a group.
    FakeProjectFile file;
    // The file is read, changed and written back before the item starts, because the item opens it
    // in StartRevo.
    ASSERT_TRUE(FakeRevo::ReadProjectFile(RevoFile(), file));
    FakeShell& toe = file.models[0].shells[kToe];
    toe.faces[1].trims.push_back({false, {Layer("Carpet", "Pile", "C1", 0.005)}, {}});
    FakeLayer glue;
    glue.typeText = QStringLiteral("Glue\n\n"); // one field only
    toe.faces[1].trims.back().layers.push_back(glue);
    ASSERT_TRUE(FakeRevo::WriteProjectFile(RevoFile(), file));

    auto item = Started<CEtlCalcSystemAc>(base, "Path"); // panels Toe and Floor; cavities Eng-C, Foot-C, Cab-C
    ASSERT_TRUE(item->LoadPartsData(false));
    ASSERT_EQ(Names(item->GetLayerParts()), QStringList{"Carpet/Pile"}) << "one record for the part on two panels";
    // The toe board comes first because the parts group lists it before the floor. The last
    // numbers differ as the carpet faces Foot-C there and Cab-C on the floor.
    EXPECT_EQ(Entries(item->GetLayerParts().GetAt(0)), (QStringList{"2,0,0,1", "1,0,0,2"}));
    // Dash faces Eng-C and Cab-C, both cavities of the SYSTEM: taken for Eng-C only.
    EXPECT_EQ(Names(item->GetCavityLayerParts()), (QStringList{"Carpet/Pile", "Hood/Felt", "Head/Liner"}));
    EXPECT_EQ(base->GetPartEntryList(0)->GetIndex(QStringLiteral("Glue")), -1)
        << "a layer without a second field is no part";
}

TEST_F(EtlTest, PartsLeaveTheModelProjectByTheRulesOfTheKeptParts)
{
    auto item = Started<CEtlCalcSystemAc>(base, "Dash");
    ASSERT_TRUE(item->LoadPartsData(false));
    // A part stays if its group is kept, or if its group and number stand at the same position in
    // the two pair lists. Keeping Insul with N2 therefore still lets N1 of the same group go.
    struct Case {
        QStringList groups, pairGroups, pairNumbers;
        const char* f1;
        const char* f3;
        bool removable;
    } cases[] = {
        {{}, {}, {}, "Insul", "N1", true},
        {{"Insul"}, {}, {}, "Insul", "N1", false},
        {{}, {"Insul"}, {"N2"}, "Insul", "N1", true},
        {{}, {"Insul"}, {"N2"}, "Insul", "N2", false},
        {{}, {"Insul", "Hood"}, {"N1", "F1"}, "Hood", "F1", false},
    };
    for (const Case& c : cases) {
        // The lists are refilled for each row; a group left from an earlier row would make parts
        // look kept.
        item->m_keptGroups.Clear();
        item->m_keptPairGroups.Clear();
        item->m_keptPairNumbers.Clear();
        for (const QString& g : c.groups)
            item->m_keptGroups.Add(g);
        for (const QString& g : c.pairGroups)
            item->m_keptPairGroups.Add(g);
        for (const QString& n : c.pairNumbers)
            item->m_keptPairNumbers.Add(n);
        EXPECT_EQ(item->IsRemovablePart(QString::fromLatin1(c.f1), QString::fromLatin1(c.f3)), c.removable)
            << c.f1 << " " << c.f3;
    }

    // Stripping the panels: the kept group's layer stays, leaks and damping go, trims of other
    // shells are untouched; a user-defined trim keeps its layers but not its removable damping.
    item->m_keptGroups.Clear();
    item->m_keptGroups.Add(QStringLiteral("Hood"));
    item->m_keptPairGroups.Clear();
    item->m_keptPairNumbers.Clear();
    std::unique_ptr<IEtlModelProject> project = item->m_revo->GetModelProject(-1);
    std::unique_ptr<IEtlTrimDb> db = project->GetTrimDatabase();
    auto* fake = static_cast<FakeRevo*>(item->m_revo.get());
    // Changes the model in memory, not on disk, so the reopen further down undoes it together with
    // the stripping.
    fake->ModelAt(-1).shells[kDash].faces[1].trims[0].userDefined = true;
    item->StripPanels(*project);
    const FakeShell& dash = fake->ModelAt(-1).shells[kDash];
    EXPECT_EQ(dash.faces[0].trims[0].layers.size(), 1u) << "kept group";
    EXPECT_EQ(dash.faces[1].trims[0].layers.size(), 2u) << "user-defined trim";
    EXPECT_TRUE(dash.faces[1].trims[0].dampingLayers.empty());
    EXPECT_TRUE(dash.dampingLayers.empty());
    EXPECT_TRUE(dash.leaks.empty());
    EXPECT_TRUE(dash.faces[0].modified && dash.faces[1].modified);
    // The floor is no panel of this SYSTEM, so its carpet must survive even though it also faces
    // Cab-C.
    EXPECT_EQ(fake->ModelAt(-1).shells[kFloor].faces[1].trims[0].layers.size(), 1u);
    std::unique_ptr<IEtlTrim> trim = db->GetTrims(QStringLiteral("Dash"))->GetTrimFace(1)->GetTrim(0);
    EXPECT_EQ(item->StripTrim(*trim, true), 1) << "a user-defined trim counts as one layer";

    // Only one leak: every other leak goes, on panels without the part all of them.
    item->ReopenProject();
    // The project handle is fetched again after each reopen, since the old one was made for the
    // project as it was open before.
    project = item->m_revo->GetModelProject(-1);
    // A leak record made by hand in the form the loader gives: no trim entry, and -1 for the
    // cavity. It names the floor, so the Dash is a panel without this part and loses its leaks.
    TAG_ETLPARTS other;
    other.strText2 = QStringLiteral("Elsewhere");
    other.arrays[0].Add(kFloor);
    other.arrays[1].Add(0);
    other.arrays[3].Add(-1);
    item->KeepOnlyLeak(*project, other);
    EXPECT_TRUE(fake->ModelAt(-1).shells[kDash].leaks.empty());
    item->ReopenProject();
    project = item->m_revo->GetModelProject(-1);
    // This record is the Grommet on the Dash, so the same call now leaves that leak in place.
    item->KeepOnlyLeak(*project, *item->GetLeakParts().GetAt(0));
    EXPECT_EQ(fake->ModelAt(-1).shells[kDash].leaks.size(), 1u);
    // One part's layers toward one cavity.
    CZoArray<int> toward, touched;
    toward.Add(kCab);
    // Record 2 is Insul/Heavy, the second layer toward Cab-C. Foam in the same trim has to stay,
    // and the one panel that was changed is reported in `touched`.
    item->RemovePartLayers(*project, *item->GetLayerParts().GetAt(2), toward, touched);
    EXPECT_EQ(fake->ModelAt(-1).shells[kDash].faces[1].trims[0].layers.size(), 1u);
    EXPECT_EQ(fake->ModelAt(-1).shells[kDash].faces[1].trims[0].layers[0].typeText.section(QLatin1Char('\n'), 1, 1),
              QStringLiteral("Foam"));
    EXPECT_EQ(touched.GetSize(), 1);
}

// First a load that is cancelled from the start must fail and leave every list empty. Then eight
// threads load at once, and the model may change only in CommitResults, after they are joined.
TEST_F(EtlTest, ACancelledLoadLeavesNoPartsAndStagedPartsAreRegisteredOnce)
{
    CEtlRunControl control;
    auto item = Started<CEtlCalcSystemAc>(base, "Dash");
    item->SetRunControl(&control);
    control.Cancel();
    // Force is on, so the call cannot succeed just by finding lists from an earlier load.
    EXPECT_FALSE(item->LoadPartsData(true));
    for (const TagEtlPartsList* list : {&item->GetLayerParts(), &item->GetCavityLayerParts(), &item->GetLeakParts(),
                                        &item->GetDampingParts()})
        EXPECT_EQ(list->GetSize(), 0);
    EXPECT_EQ(item->GetLeakPanels().GetSize(), 0);
    EXPECT_EQ(item->GetPartRefAreas().GetSize(), 0);

    // Eight items of one model find the same parts side by side: each keeps them aside, and the
    // model gets every part once.
    control.Reset();
    std::vector<std::unique_ptr<CEtlCalcSystemAc>> items;
    std::vector<std::thread> threads;
    // Even numbers take "Dash" and odd ones "Path", so four items share each SYSTEM, and the parts
    // of the two SYSTEMs overlap as well.
    for (int i = 0; i < 8; ++i) {
        items.push_back(std::make_unique<CEtlCalcSystemAc>(base, SystemOf(base, QString::fromLatin1(i % 2 ? "Path" : "Dash"))));
        items.back()->SetRunControl(&control);
        items.back()->EnableStaging();
        items.back()->m_state = 2;
    }
    for (auto& it : items)
        threads.emplace_back([&it] {
            it->StartRevo();
            it->LoadPartsData(true);
            it->EndRevo();
        });
    // All threads must have ended before the commits, which work on the shared model one after
    // another.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(base->GetPartEntryList(0)->GetCount(), 0) << "nothing reached the model from a worker";
    for (auto& it : items)
        it->CommitResults();
    EXPECT_EQ(base->GetPartEntryList(0)->GetCount(), 7);
    QStringList keys;
    // Lists 0 and 2 run in parallel, and a pair of their texts identifies a part. Seven keys left
    // after removing duplicates mean that no part was registered twice.
    for (int i = 0; i < base->GetPartEntryList(0)->GetCount(); ++i)
        keys << base->GetPartEntryList(0)->GetAt(i) + QLatin1Char('|') + base->GetPartEntryList(2)->GetAt(i);
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 7);
    EXPECT_EQ(Names(SystemOf(base, QStringLiteral("Dash"))->GetEtlPartsList(0)),
              (QStringList{"Hood/Felt", "Insul/Foam", "Insul/Heavy"}))
        << "the SYSTEM took its part lists from its item";
}

// ---------------------------------------------------------------- the acoustic item

TEST(EtlAcousticItem, InsulationLevelTable)
{
    CZoFunc f(QStringLiteral("I"), 1);
    f.DataIndex(0) = 1000.0;
    const double w = 6.28318530717959 * 1000.0;
    struct Case {
        double a, b, es, et;
        double expected; // NaN: the band keeps its value
    } cases[] = {
        {1e-3, 2e-3, 0.01, 0.02, ItemDb(1.0 - 1e-3 * 2e-3 / (0.01 * 0.02)) - ItemDb(w * 1e-3)},
        // A B >= eta_S eta_T: the first term is 0
        {0.1, 0.002, 0.01, 0.02, -ItemDb(w * 0.1)},
        {0.1, 0.01, 0.01, 0.02, -ItemDb(w * 0.1)},
        {0.0, 2e-3, 0.01, 0.02, NAN},
        {1e-3, 0.0, 0.01, 0.02, NAN},
        {1e-3, 2e-3, 0.0, 0.02, NAN},
        {1e-3, 2e-3, 0.01, -1.0, NAN},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so a band that was skipped can be told from one that was
        // written.
        f.DataValue(0) = 77.0;
        CEtlCalcSystemAc::SetInsulationLevel(&f, {c.a}, {c.b}, {c.es}, {c.et});
        // NaN is unequal to itself, so the rows that must leave the band alone need this check and
        // not a comparison.
        if (std::isnan(c.expected))
            EXPECT_EQ(f.DataValue(0), 77.0) << c.a << " " << c.b << " " << c.es << " " << c.et;
        else
            EXPECT_NEAR(f.DataValue(0), c.expected, 1e-12) << c.a << " " << c.b;
    }
}

// Runs level two twice on the same item: in full with the measured loss, then as a resum without
// it. The sum has to hold both times, although the second call does not calculate the insulation
// again.
TEST_F(EtlTest, LevelTwoIsTheSumOfItsThreeItemsAndAResumStepKeepsTheInsulation)
{
    auto item = Started<CEtlCalcSystemAc>(base, "Path");
    item->m_pSystem->GetOrAddSystemEtl(true, base->GetOctaveManager());
    ASSERT_TRUE(item->ReadExpData());
    ASSERT_TRUE(item->PrepareCalcProject());
    item->CalcL2(true, false);
    CZoFunc* etl = item->m_pSystem->GetSystemEtl(false);
    CZoFunc* target = FindFuncOfType(EtlType::AbsorptionTarget, etl);
    CZoFunc* insulation = FindFuncOfType(EtlType::Insulation, etl);
    CZoFunc* source = FindFuncOfType(EtlType::AbsorptionSource, etl);
    // Reads the functions afresh at each call, so it also checks the values that the second CalcL2
    // writes into them.
    auto sumHolds = [&] {
        for (int b = 0; b < etl->GetDataCount(); ++b)
            EXPECT_NEAR(etl->DataValue(b), target->DataValue(b) + insulation->DataValue(b) + source->DataValue(b), 1e-12);
    };
    sumHolds();
    // Zeros would satisfy the sum as well, so this makes sure that the solves produced something.
    for (int b = 0; b < insulation->GetDataCount(); ++b)
        EXPECT_NE(insulation->DataValue(b), 0.0) << "the solves gave an insulation in band " << b;
    // Copies, because the second CalcL2 writes into the same functions.
    const std::vector<double> insulated = insulation->GetValues();
    const std::vector<double> withExp = target->GetValues();
    // The insulation must come out exactly equal, not just close. The target part drops by 10 log
    // 1.05, about 0.21 dB, as the measured loss no longer counts.
    item->CalcL2(false, true);
    EXPECT_EQ(insulation->GetValues(), insulated);
    // The measured target loss is 5 % above the calculated one.
    for (int b = 0; b < target->GetDataCount(); ++b)
        EXPECT_NEAR(withExp[size_t(b)] - target->DataValue(b), ItemDb(1.05), 1e-9);
    sumHolds();
}

// CalcMiddleTarget works with changed losses and another target for a while. The test compares the
// cavity losses before and after, and then checks the sum stored for Foot-C.
TEST_F(EtlTest, AMiddleTargetIsTheSumOfItsFourPartsAndTheLossesAreGivenBack)
{
    base->SetMiddleTargetLevel(1);
    // Built by hand instead of through Started, because the middle target is set before the
    // process starts.
    auto item = std::make_unique<CEtlCalcSystemAc>(base, SystemOf(base, QStringLiteral("Path")));
    item->m_middleTarget = kFoot;
    item->m_state = 2;
    item->StartRevo();
    auto* fake = static_cast<FakeRevo*>(item->m_revo.get());
    QList<double> before[2], after[2];
    fake->GetTDlfArray(QStringLiteral("Cab-C"), &before[0], -1);
    fake->GetTDlfArray(QStringLiteral("Eng-C"), &before[1], -1);
    item->CalcMiddleTarget();
    fake->GetTDlfArray(QStringLiteral("Cab-C"), &after[0], -1);
    fake->GetTDlfArray(QStringLiteral("Eng-C"), &after[1], -1);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(before[k].size(), after[k].size());
        for (qsizetype b = 0; b < before[k].size(); ++b)
            EXPECT_NEAR(after[k][b], before[k][b], 1e-15 * before[k][b]) << "restored " << k;
    }
    // The item's own target must be back as well, or later steps would calculate toward the wrong
    // cavity.
    EXPECT_EQ(item->m_targetName, QStringLiteral("Cab-C"));
    EXPECT_EQ(item->m_middleTargets.size(), 2u) << "Eng-C and Foot-C, never the target";

    // The result is stored under the name of the cavity, and its four parts hang below it.
    CZoFunc* middle = FindFuncByName(QStringLiteral("Foot-C"), item->m_pSystem->GetMiddleTargetEtls());
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->GetID(), EtlType::MiddleTarget);
    CZoFunc* parts[4] = {FindFuncOfType(EtlType::InsulationFromSource, middle), FindFuncOfType(EtlType::Correction, middle),
                         FindFuncOfType(EtlType::AbsorptionTarget, middle), FindFuncOfType(EtlType::InsulationToTarget, middle)};
    for (CZoFunc* p : parts)
        ASSERT_TRUE(p);
    for (int b = 0; b < middle->GetDataCount(); ++b) {
        EXPECT_NEAR(middle->DataValue(b), parts[0]->DataValue(b) + parts[1]->DataValue(b) + parts[2]->DataValue(b)
                                              + parts[3]->DataValue(b),
                    1e-12);
        // The ratio is the inverse of the one in level two, so the correction is negative: 10
        // log(1 / 1.05) is about -0.21 dB.
        EXPECT_NEAR(parts[1]->DataValue(b), ItemDb(1.0 / 1.05), 1e-9) << "calculated over measured loss";
    }
}

// MakeRatioFunc needs an ETL with flanking, an ER below it, and both volumes. The test supplies
// these one at a time and then takes the target away again.
TEST_F(EtlTest, RatioFunctionsNeedTheirErAndBothVolumes)
{
    auto item = Started<CEtlCalcSystemAc>(base, "Dash");
    EXPECT_EQ(item->MakeRatioFunc(true, EtlType::Er, EtlType::P2Ratio), nullptr) << "no ETL with flanking";
    CZoFunc* flanking = item->m_pSystem->GetOrAddSystemEtl(true, base->GetOctaveManager());
    EXPECT_EQ(item->MakeRatioFunc(true, EtlType::Er, EtlType::P2Ratio), nullptr) << "no ER";
    // A refused call must not leave a half-made function behind.
    EXPECT_EQ(flanking->GetChildCount(), 0) << "nothing made";
    CZoFunc* er = GetOrAddEtlFunc(QStringLiteral("ER"), EtlType::Er, flanking, base->GetOctaveManager());
    er->DataValue(0) = -20.0;
    // An ER of exactly 0 means no value, so no volume term is added and the ratio of that band
    // stays 0.
    er->DataValue(1) = 0.0; // keeps the ratio's value
    CZoFunc* ratio = item->MakeRatioFunc(true, EtlType::Er, EtlType::P2Ratio);
    ASSERT_TRUE(ratio);
    EXPECT_EQ(ratio->GetName(), QStringLiteral("P^2 Ratio"));
    // Source Eng-C (0.5 m3) to target Cab-C (2.5 m3).
    EXPECT_NEAR(ratio->DataValue(0), -20.0 + ItemDb(0.5 / 2.5), 1e-12);
    EXPECT_EQ(ratio->DataValue(1), 0.0);
    base->GetSubsystemList(2).GetAt(kCab)->dMassOrVolume = 0.0;
    EXPECT_EQ(item->MakeRatioFunc(true, EtlType::Er, EtlType::ExpP2Ratio), nullptr) << "no target volume";
    item->m_targetName = QStringLiteral("Nowhere");
    EXPECT_EQ(item->MakeRatioFunc(true, EtlType::Er, EtlType::P2Ratio), nullptr) << "target not a cavity of the model";
}

// ---------------------------------------------------------------- the structural item

TEST_F(EtlTest, StructuralPanelsSplitByInputAndCavityFaces)
{
    CEtlCalcSystemSt item(base, SystemOf(base, QStringLiteral("Body"), kHarloKindStructural));
    EXPECT_EQ(item.m_panels.GetSize(), 2);
    ASSERT_EQ(item.m_inputPanels.GetSize(), 1);
    EXPECT_EQ(item.m_inputPanels[0], kSill);
    ASSERT_EQ(item.m_nonInputPanels.GetSize(), 1);
    EXPECT_EQ(item.m_nonInputPanels[0], kFloor);
    // Pairs of the SYSTEM's cavities (Out, Cab-C): the faces between them, in face order,
    // duplicates kept.
    QList<int> faces(item.m_cavityFacePanels.begin(), item.m_cavityFacePanels.end());
    EXPECT_EQ(faces, (QList<int>{kSill, kRoof}));
    CZoFunc* parent = GetOrAddEtlFunc(QStringLiteral("F"), 1, base, base->GetOctaveManager());
    // The columns are the non-input panels followed by the cavity-face panels. The roof gets one
    // although it is no panel of the SYSTEM, while the sill, which is also an input panel, appears
    // once.
    CZoUnfixVecFunc* panel = item.NewPanelFunc(parent, QStringLiteral("Panel ER"), EtlType::PanelEr);
    EXPECT_EQ(panel->GetSubsystemTable().GetCount(), 3);
    EXPECT_EQ(panel->GetSubsystem(0), QStringLiteral("Floor")) << "the non-input panels first";
    EXPECT_EQ(panel->GetSubsystem(1), QStringLiteral("Sill"));
    EXPECT_EQ(panel->GetSubsystem(2), QStringLiteral("Roof"));
    // The second call replaces the function of that type, so `panel` must not be used after this
    // line.
    EXPECT_EQ(item.NewPanelFunc(parent, QStringLiteral("Panel ER"), EtlType::PanelEr)->GetParent(), parent);
    EXPECT_EQ(parent->GetChildCount(), 1) << "made anew, not added";
}

// Checks the whole text for one calculation with the sill as input. All input plates of the model
// are listed, Dash included, although the SYSTEM has the sill alone.
TEST_F(EtlTest, TheInputEnergyFileListsEveryInputPlateOfTheModel)
{
    base->GetSubsystemList(1).GetAt(kDash)->nInput = 1; // two input plates in the model
    CEtlCalcSystemSt item(base, SystemOf(base, QStringLiteral("Body"), kHarloKindStructural));
    // Date, version and path are passed in, so the text does not depend on when or where the test
    // runs.
    const QDateTime when(QDate(2024, 5, 1), QTime(13, 45));
    const QString text = item.MakeInputEnergyText(kSill, QStringLiteral("/w/St1J[Sill].txt"), when,
                                                  QStringLiteral("2.1.0 build(7)"),
                                                  [](const QString& a, const QString& b, int band) {
                                                      // Gives 0.5, 1.5, 2.5 and so on for the pair Sill
                                                      // and Dash, and -1 for any other. Swapped names or a
                                                      // question about another plate would thus show up in
                                                      // the text.
                                                      return a == QStringLiteral("Sill") && b == QStringLiteral("Dash")
                                                          ? 0.5 + band
                                                          : -1.0;
                                                  });
    // The loaded plate's own row is 1 in every band and is not taken from the callback; the Dash
    // row starts with 5.00000000e-01.
    QString dashValues, sillValues;
    for (int b = 0; b < base->GetFreqCount(); ++b) {
        dashValues += QStringLiteral("\t%1").arg(QString::asprintf("%.8e", 0.5 + b));
        sillValues += QStringLiteral("\t1.00000000e+00");
    }
    const QString expected = QStringLiteral("#@2024/05/01 13:45 Harlo 2.1.0 build(7) [Input Power Data]\n"
                                            "# /w/St1J[Sill].txt\n#\n#Input Power Data\n[St1J[Sill]]\n"
                                            "THIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n1000\nDash-F\nSill-F\n\n\n[Input powers]\n"
                                            "[Input Energy (J) [Dash-F]]\t5\nDash-F%1\n"
                                            "[Input Energy (J) [Sill-F]]\t5\nSill-F%2\n")
                                 .arg(dashValues, sillValues);
    EXPECT_EQ(text, expected);

    // Written into the structural work folder, one file per item; no file for a plate that is no input.
    item.m_state = 2;
    item.StartRevo();
    // The slash would split the file name into folders. It is dropped, so the name still begins
    // with St1J[Sill].
    base->GetSubsystemList(1).GetAt(kSill)->strName = QStringLiteral("Si/ll");
    const QString path = item.WriteInputEnergyFile(kSill);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_dir.path()).filePath(QStringLiteral("Work/Structure")));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("St1J[Sill]#")));
    // The floor is not an input, and the empty path tells the caller that no file was written.
    EXPECT_TRUE(item.WriteInputEnergyFile(kFloor).isEmpty());
}

// Four bands at the same frequency serve as four cases. The first gives -10 log(w * 0.01 * 1 / 2),
// about -14.97 dB.
TEST(EtlStructuralItem, TransmissionDecayAndRadiationFormulas)
{
    CZoFunc f(QStringLiteral("T"), 4);
    for (int i = 0; i < 4; ++i) {
        f.DataIndex(i) = 1000.0;
        f.DataValue(i) = 55.0;
    }
    const double w = 6.28318530717959 * 1000.0;
    // T Ep / Es: a value, an input energy of 0, a panel energy of 0, a negative loss.
    CEtlCalcSystemSt::SetTransmissionDecay(&f, {0.01, 0.01, 0.01, -0.01}, {2.0, 0.0, 2.0, 2.0}, {1.0, 1.0, 0.0, 1.0});
    EXPECT_NEAR(f.DataValue(0), -ItemDb(w * 0.01 * 1.0 / 2.0), 1e-12);
    // Bands without a usable value are set to 0, so the 55 must be gone. The acoustic insulation
    // level differs here, as it leaves such bands untouched.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(f.DataValue(i), 0.0) << "emptied, no value: " << i;
}

// Level two is the sum of five parts without sign changes. The flanking functions are checked
// first, as ReadExpData has to make them before level two is calculated.
TEST_F(EtlTest, StructuralLevelTwoIsThePlainSumOfItsFiveItems)
{
    auto item = Started<CEtlCalcSystemSt>(base, "Body", kHarloKindStructural);
    item->m_pSystem->GetOrAddSystemEtl(true, base->GetOctaveManager());
    ASSERT_TRUE(item->ReadExpData());
    CZoFunc* flanking = item->m_pSystem->GetSystemEtl(true);
    for (int type : {EtlType::Er, EtlType::ErBase, EtlType::ExpEr, EtlType::ExpCoherence, EtlType::PanelEr,
                     EtlType::PanelExpEr, EtlType::TransmissionDecay, EtlType::TransmissionDecayBase})
        EXPECT_TRUE(flanking->FindOneChild(type)) << type;
    EXPECT_EQ(base->GetPairLevel(), 1);
    ASSERT_TRUE(item->PrepareCalcProject());
    item->CalcL2(true, false);
    CZoFunc* etl = item->m_pSystem->GetSystemEtl(false);
    // Filled in the order of the list below, which the checks rely on: position 1 is the radiation
    // and position 3 the transmission decay.
    std::vector<CZoFunc*> parts;
    for (int type : {EtlType::AbsorptionTarget, EtlType::Radiation, EtlType::DissipationPanel, EtlType::TransmissionDecay,
                     EtlType::DissipationSource}) {
        parts.push_back(FindFuncOfType(type, etl));
        ASSERT_TRUE(parts.back()) << type;
    }
    for (int b = 0; b < etl->GetDataCount(); ++b) {
        double sum = 0.0;
        for (CZoFunc* p : parts)
            sum += p->DataValue(b);
        EXPECT_NEAR(etl->DataValue(b), sum, 1e-12);
        // These two parts would also fit the sum if they were 0, so they are checked on their own.
        EXPECT_NE(parts[1]->DataValue(b), 0.0) << "a radiation in band " << b;
        EXPECT_NE(parts[3]->DataValue(b), 0.0) << "a transmission decay in band " << b;
    }
}

TEST_F(EtlTest, AStructuralSystemOfInputPanelsOnlyHasNoTransmissionDecay)
{
    // The flag has to change before the item is made, because its constructor sorts the panels by
    // it.
    base->GetSubsystemList(1).GetAt(kFloor)->nInput = 1;
    auto item = Started<CEtlCalcSystemSt>(base, "Body", kHarloKindStructural);
    EXPECT_EQ(item->m_nonInputPanels.GetSize(), 0);
    CZoFunc* flanking = item->m_pSystem->GetOrAddSystemEtl(true, base->GetOctaveManager());
    ASSERT_TRUE(item->ReadExpData());
    for (double v : FindFuncOfType(EtlType::TransmissionDecay, flanking)->GetValues())
        EXPECT_EQ(v, 0.0) << "no non-input panel: no energy to decay into";
    auto* panelEr = DynamicDowncast<CZoUnfixVecFunc>(flanking->FindOneChild(EtlType::PanelEr));
    ASSERT_TRUE(panelEr);
    // With the floor now an input, no non-input column is left, and the sill and the roof make up
    // the two.
    EXPECT_EQ(panelEr->GetSubsystemCount(), 2) << "the columns are the cavity-face panels only";
}

// Without an input panel there is nothing to excite. ReadExpData still succeeds, but runs no solve
// and leaves zeros.
TEST_F(EtlTest, AStructuralSystemWithoutInputPanelsSolvesNothing)
{
    base->GetSubsystemList(1).GetAt(kSill)->nInput = 0;
    auto item = Started<CEtlCalcSystemSt>(base, "Body", kHarloKindStructural);
    EXPECT_EQ(item->m_inputPanels.GetSize(), 0);
    CZoFunc* flanking = item->m_pSystem->GetOrAddSystemEtl(true, base->GetOctaveManager());
    // Read after the item has started, so the comparison below covers the solves of ReadExpData
    // alone.
    const int solves = FakeRevo::Stats().solves.load();
    ASSERT_TRUE(item->ReadExpData());
    EXPECT_EQ(FakeRevo::Stats().solves.load(), solves);
    for (int b = 0; b < flanking->GetDataCount(); ++b) {
        EXPECT_EQ(flanking->DataValue(b), 0.0);
        EXPECT_EQ(FindFuncOfType(EtlType::Er, flanking)->DataValue(b), 0.0);
        EXPECT_EQ(FindFuncOfType(EtlType::TransmissionDecay, flanking)->DataValue(b), 0.0);
    }
    // The panel function is still made, so code that reads it finds zeros and not a missing child.
    auto* panelEr = DynamicDowncast<CZoUnfixVecFunc>(flanking->FindOneChild(EtlType::PanelEr));
    ASSERT_TRUE(panelEr);
    for (double v : panelEr->GetValues())
        EXPECT_EQ(v, 0.0);
}
