// What the engine's unit tests share: a design project in a private folder with two models of a
// small car (the default model and a modified one, both on one model-program file), acoustic and
// structural SYSTEMs with parts, and the fake model program behind every item.
//
//   plates   0 Dash (Eng-C | Cab-C)  1 Floor (Foot-C | Cab-C)  2 Toe (Eng-C | Foot-C)
//            3 Sill (Out | Cab-C, input)  4 Roof (Out | Cab-C)
//   cavities 0 Eng-C (input)  1 Foot-C  2 Cab-C (the target)  3 Out (input)
//   acoustic SYSTEMs "Dash" (Dash) and "Path" (Toe, Floor); structural SYSTEM "Body" (Sill, Floor)
#pragma once

#include "FakeRevo.h"

#include "etl/CEtlCalcSystem.h"

#include "archive/CArchive.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

// Plays the application's document and its dialogs at the same time. The constructor registers the
// object in both roles and keeps the pointers it displaced; the destructor puts those back. Two of
// these objects must therefore end in reverse order of creation, or a pointer to a destroyed one
// would be registered again.
class EtlTestDocument : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    // The path is just a name, since nothing here creates design.hlo. Its folder matters: the
    // tests expect the Work folder below it and car.revo beside it.
    explicit EtlTestDocument(const QString& folder) : m_path(QDir(folder).filePath(QStringLiteral("design.hlo")))
    {
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    ~EtlTestDocument() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
    }
    // The interface's getter is const, so the cast takes off the const that this method puts on
    // the member. The project is held by value here, and callers must not delete it.
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_path; }
    // Takes the lock because calculation items can run on worker threads. Tests read `shown`
    // without the lock, so they must do that when no worker is running.
    void ShowMessage(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        shown << text;
    }
    Answer AskYesNo(const QString&) override { return Answer::No; }
    QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return saveAnswer; }

    CHarloProject project{true};
    QStringList shown;
    QString saveAnswer; ///< the file a save dialog gives; empty: Cancel

private:
    std::mutex m_mutex;
    QString m_path;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

namespace EtlFixture {

// The position of a name is the plate's index throughout: in the constants below, the rows of
// kFaces, the mass and area arrays of BuildModel and the shells of MakeFakeModel. A plate inserted
// in the middle shifts them all.
inline const QStringList kPlates = {QStringLiteral("Dash"), QStringLiteral("Floor"), QStringLiteral("Toe"),
                                    QStringLiteral("Sill"), QStringLiteral("Roof")};
inline const QStringList kCavities = {QStringLiteral("Eng-C"), QStringLiteral("Foot-C"), QStringLiteral("Cab-C"),
                                      QStringLiteral("Out")};
constexpr int kDash = 0, kFloor = 1, kToe = 2, kSill = 3, kRoof = 4;
constexpr int kEng = 0, kFoot = 1, kCab = 2, kOut = 3;
/// The two cavities of each plate.
inline const int kFaces[5][2] = {{kEng, kCab}, {kFoot, kCab}, {kEng, kFoot}, {kOut, kCab}, {kOut, kCab}};

// The type text holds five fields separated by line breaks. Layer("Hood", "Felt", "F1", 0.004)
// gives Hood, Felt, F1, "Material Felt" and "Felt layer". The tests match parts by the first and
// third field and show them by the first two.
inline FakeLayer Layer(const char* group, const char* name, const char* number, double absorption, double damping = 0)
{
    FakeLayer l;
    l.typeText = QStringLiteral("%1\n%2\n%3\nMaterial %2\n%2 layer").arg(QLatin1String(group), QLatin1String(name),
                                                                          QLatin1String(number));
    l.absorption = absorption;
    l.damping = damping;
    return l;
}

/// The model program's model: `carpet` is the carpet's absorption (the modified model's is higher).
inline FakeModel MakeFakeModel(const QString& name, double carpet)
{
    FakeModel m;
    m.name = name;
    // Subsystems in the model program's own order: cavities first.
    for (const QString& c : kCavities) {
        m.names << c;
        m.cavity << 1;
        m.damping << 0.02;
    }
    // The plates follow the four cavities, so Dash is plate 0 in the design project but subsystem
    // 4 here. The two numberings are not interchangeable, and a lookup has to go through the name.
    for (const QString& p : kPlates) {
        m.names << p;
        m.cavity << 0;
        m.damping << 0.01;
    }
    // A name that is not in the list gives -1, which would become a coupling key without any
    // error.
    auto at = [&](const QString& n) { return int(m.names.indexOf(n)); };
    for (int p = 0; p < kPlates.size(); ++p) {
        for (int side : kFaces[p])
            m.couplings[{at(kPlates[p]), at(kCavities[side])}] = 0.002;
    }
    // Couplings from plate to plate and from cavity to cavity. The one from Dash to Floor is what
    // the isolation test expects to be cut for the SYSTEM "Dash" and to be back after a reopen.
    m.couplings[{at(QStringLiteral("Dash")), at(QStringLiteral("Floor"))}] = 0.001;
    m.couplings[{at(QStringLiteral("Floor")), at(QStringLiteral("Sill"))}] = 0.003;
    m.couplings[{at(QStringLiteral("Toe")), at(QStringLiteral("Floor"))}] = 0.001;
    m.couplings[{at(QStringLiteral("Foot-C")), at(QStringLiteral("Cab-C"))}] = 1e-4;

    for (int p = 0; p < kPlates.size(); ++p) {
        FakeShell s;
        s.plate = kPlates[p];
        s.faces[0].cavity = kCavities[kFaces[p][0]];
        s.faces[1].cavity = kCavities[kFaces[p][1]];
        m.shells.push_back(s);
    }
    // References into the shells are taken after the last push_back, because growing the container
    // may move its elements.
    FakeShell& dash = m.shells[kDash];
    dash.faces[0].trims.push_back({false, {Layer("Hood", "Felt", "F1", 0.004)}, {}});
    dash.faces[1].trims.push_back({false, {Layer("Insul", "Foam", "N1", 0.003), Layer("Insul", "Heavy", "N2", 0.002)},
                                   {Layer("Damp", "Patch", "D2", 0, 0.005)}});
    dash.leaks.push_back({QStringLiteral("Grommet"), 2e-4});
    dash.dampingLayers.push_back(Layer("Damp", "Bitumen", "D1", 0, 0.01));
    FakeShell& floor = m.shells[kFloor];
    floor.faces[1].trims.push_back({false, {Layer("Carpet", "Pile", "C1", carpet)}, {}});
    floor.leaks.push_back({QStringLiteral("Plug"), 1e-4});
    m.shells[kRoof].faces[1].trims.push_back({false, {Layer("Head", "Liner", "R1", 0.003)}, {}});
    return m;
}

// Makes a heap object that the caller hands to a subsystem list; nothing here deletes it. The
// third argument is a mass for a plate and a volume for a cavity.
inline TAG_SUBSYSTEM* Subsystem(const QString& name, int input, double sizeOrVolume, double area)
{
    auto* s = new TAG_SUBSYSTEM;
    s->strName = name;
    s->nInput = input;
    s->dMassOrVolume = sizeOrVolume;
    s->dArea = area;
    return s;
}

// The numbers are indexes into kPlates and kCavities. A cavity may be on both sides: in "Path",
// Foot-C is behind the toe board and in front of the floor.
inline TAG_PARTSGROUP* Group(const QString& name, std::initializer_list<int> plates, std::initializer_list<int> c1,
                             std::initializer_list<int> c2)
{
    auto* g = new TAG_PARTSGROUP;
    g->strName = name;
    for (int p : plates)
        g->plates.Add(p);
    for (int c : c1)
        g->cavities1.Add(c);
    for (int c : c2)
        g->cavities2.Add(c);
    return g;
}

/// Fills a design-project model linked to model project `index` of "car.revo".
inline void BuildModel(CHarloModelData* model, int index)
{
    // The third-octave centres from 100 to 1000 Hz make eleven bands, which the fake model program
    // gets from the default model in SetUp.
    model->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
    const double mass[5] = {6.0, 5.0, 2.0, 4.0, 7.0};
    const double area[5] = {0.8, 0.6, 0.3, 0.3, 1.0};
    for (int p = 0; p < kPlates.size(); ++p)
        model->GetSubsystemList(1).Add(Subsystem(kPlates[p], p == kSill ? 1 : 0, mass[p], area[p]));
    const double volume[4] = {0.5, 0.1, 2.5, 30.0};
    for (int c = 0; c < kCavities.size(); ++c)
        model->GetSubsystemList(2).Add(Subsystem(kCavities[c], c == kEng || c == kOut ? 1 : 0, volume[c], 5.0));
    // Faces 3 and 4 both lie between Out and Cab-C, so a SYSTEM between these cavities meets the
    // roof too, although "Body" has just the sill and the floor as panels.
    for (int p = 0; p < kPlates.size(); ++p) {
        auto* f = new TAG_CAVITYFACE;
        f->nFaceIndex = p;
        f->nCavity1 = kFaces[p][0];
        f->nCavity2 = kFaces[p][1];
        model->GetCavityFaceList().Add(f);
    }
    model->GetPartsGroupList(2).Add(Group(QStringLiteral("Dash"), {kDash}, {kEng}, {kCab}));
    model->GetPartsGroupList(2).Add(Group(QStringLiteral("Path"), {kToe, kFloor}, {kEng, kFoot}, {kFoot, kCab}));
    model->GetPartsGroupList(1).Add(Group(QStringLiteral("Body"), {kSill, kFloor}, {kOut}, {kCab}));
    // Must come before GetSystemGroup, whose results are used below without a check.
    model->EnsureSystemGroups();
    CHarloSystemGroup* ac = model->GetSystemGroup(kHarloKindAcoustic);
    auto* dash = static_cast<CHarloSystem*>(ac->AddSystem(QStringLiteral("Dash"), kHarloKindAcoustic));
    // The number is a position in the parts-group list of the same kind: acoustic 0 is "Dash" and
    // 1 is "Path", while structural 0 is "Body".
    dash->AddPanel(0);
    dash->SetEnabled(1);
    auto* path = static_cast<CHarloSystem*>(ac->AddSystem(QStringLiteral("Path"), kHarloKindAcoustic));
    path->AddPanel(1);
    path->SetEnabled(1);
    CHarloSystemGroup* st = model->GetSystemGroup(kHarloKindStructural);
    auto* body = static_cast<CHarloSystem*>(st->AddSystem(QStringLiteral("Body"), kHarloKindStructural));
    body->AddPanel(0);
    body->SetEnabled(1);
    model->EnsureSystemGroups();
    ac->SetSubsystemList(2, &model->GetSubsystemList(2));
    st->SetSubsystemList(2, &model->GetSubsystemList(2));
    CRevoProject* link = model->GetLink();
    // A relative name that has to lead to the file SetUp writes in the project folder. `index`
    // picks the model inside it, 0 for the default model and 1 for "Mod".
    link->SetProjectFile(QStringLiteral("car.revo"));
    link->SetModelProjectIndex(index);
    CZoStringList files;
    files.Add(QStringLiteral("ip.txt"));
    link->SetInputPowerFiles(files);
    model->SetTargetCavity(kCab);
}

/// The model's SYSTEM of that name and kind.
inline CHarloSystem* SystemOf(CHarloModelData* model, const QString& name, int kind = kHarloKindAcoustic)
{
    return model->GetSystemGroup(kind)->FindSystem(name);
}

/// The whole project as the file would hold it: two equal byte strings mean equal projects.
inline QByteArray Snapshot(CHarloProject& project)
{
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    ar.WriteObject(&project);
    return bytes;
}

} // namespace EtlFixture

/// A design project of two models (the default model and "Mod") on the fake model program.
class EtlTest : public ::testing::Test {
protected:
    // The order matters: the document is registered before models are built, the factory is
    // swapped before an item can start a process, and the bands are read after BuildModel has made
    // them.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_doc = std::make_unique<EtlTestDocument>(m_dir.path());
        FakeRevo::Stats().Reset();
        FakeRevo::Options& options = FakeRevo::Config();
        // The options outlive a single test, so they start afresh here; otherwise the bands pushed
        // below would pile up from test to test.
        options = FakeRevo::Options{};
        m_previousFactory = CEtlCalcSystem::SetRevoFactory(FakeRevo::Factory());
        CHarloProject& project = m_doc->project;
        base = project.GetModel(1);
        EtlFixture::BuildModel(base, 0);
        mod = project.GetModel(project.AddModel(new CHarloModelData(QStringLiteral("Mod"), nullptr, true)));
        EtlFixture::BuildModel(mod, 1);
        project.RefreshFreqBands();
        project.SetTargetModel(EtlFixture::kCab);
        for (int b = 0; b < base->GetFreqCount(); ++b)
            options.freqs.push_back(base->GetOctaveManager()->GetFreq(b));
        FakeProjectFile file;
        // The order must match the link indexes given to BuildModel. Apart from their names, the
        // two models differ just in the carpet's absorption, 0.005 against 0.012.
        file.models.push_back(EtlFixture::MakeFakeModel(QStringLiteral("Base Model"), 0.005));
        file.models.push_back(EtlFixture::MakeFakeModel(QStringLiteral("Mod"), 0.012));
        ASSERT_TRUE(FakeRevo::WriteProjectFile(RevoFile(), file));
    }
    // Destroying the document also ends the project it holds, so `base` and `mod` must not be used
    // after this.
    void TearDown() override
    {
        CEtlCalcSystem::SetRevoFactory(std::move(m_previousFactory));
        m_doc.reset();
    }

    QString RevoFile() const { return m_dir.filePath(QStringLiteral("car.revo")); }
    CHarloProject& Project() { return m_doc->project; }

    // Declared before the document so that the folder is removed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<EtlTestDocument> m_doc;
    CHarloModelData* base = nullptr;
    CHarloModelData* mod = nullptr;
    EtlRevoFactory m_previousFactory;
};
