// The project manager's work on the design project itself: the question about inputs without
// experimental data, target and source cavities carried to three models through the name
// lists, user parts and their SYSTEMs, SYSTEM lists kept in step over all models, SYSTEM
// membership and the parts import loop.
#include "automation/CProjectManager.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

// The constructor installs the object as the current user interaction and the destructor puts the
// previous one back, so instances must be destroyed in reverse order of creation. Shown texts and
// questions are recorded in the order they arrive, and each question gets the preset answer.
class ScriptedUi : public IHarloUserInteraction {
public:
    ScriptedUi() { m_previous = SetHarloUserInteraction(this); }
    ~ScriptedUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        questions << text;
        return answer;
    }
    QStringList messages;
    QStringList questions;
    Answer answer = Answer::No;

private:
    IHarloUserInteraction* m_previous = nullptr;
};

// Appends to the list, so a second call with another input value gives one model a mix of input
// and non-input subsystems. A subsystem's index is its place over all calls. The system groups are
// set up after the list has grown.
void AddSubsystems(CHarloModelData& model, int list, std::initializer_list<const char*> names, int input = 0)
{
    for (const char* n : names) {
        auto* s = new TAG_SUBSYSTEM;
        s->strName = QString::fromUtf8(n);
        s->nInput = input;
        model.GetSubsystemList(list).Add(s);
    }
    model.EnsureSystemGroups();
}

// Builds a part record by hand, without the SYSTEM work that AddPartEntry does. The source flag
// keeps its default.
TAG_PARTSGROUP* AddPart(CHarloModelData& model, int list, const char* number, const char* name,
                        CZoArray<int> plates, CZoArray<int> front, CZoArray<int> back = {})
{
    auto* p = new TAG_PARTSGROUP;
    p->strNumber = QString::fromUtf8(number);
    p->strName = QString::fromUtf8(name);
    // Read before the Add below, so the index equals the position the record is about to take.
    p->nIndex = model.GetPartsGroupList(list).GetSize();
    p->plates = plates;
    p->cavities1 = front;
    p->cavities2 = back;
    model.GetPartsGroupList(list).Add(p);
    return p;
}

// The panels are positions in the parts group list of the same kind, not plate indexes. A test
// therefore has to add its parts in the order these numbers assume.
CHarloSystem* AddSystem(CHarloModelData& model, int kind, const char* name, CZoArray<int> panels, int enabled = 1)
{
    auto* s = dynamic_cast<CHarloSystem*>(model.GetSystemGroup(kind)->AddSystem(QString::fromUtf8(name), kind));
    for (int p : panels)
        s->AddPanel(p);
    s->SetEnabled(enabled);
    return s;
}

// Replaces the whole list. The position of a name matters: the same row in two models' lists of
// one kind means the same thing.
void SetNames(CHarloModelData& model, int kind, std::initializer_list<const char*> names)
{
    CZoStringList* list = model.GetNameList(kind);
    list->Clear();
    for (const char* n : names)
        list->Add(QString::fromUtf8(n));
}

// Copies the names into a Qt list, so that a test can compare them in one step and print both
// sides on failure.
QStringList Names(const CZoStringList* list)
{
    QStringList out;
    for (const QString& s : list->Items())
        out << s;
    return out;
}

// "Target", "Default" and "Bench": the same three cavities under other names and orders.
struct ThreeModels {
    // The project starts with models 0 and 1, and the bench model added here becomes model 2.
    // Cavity orders differ on purpose: the engine is index 1 in the target model but 2 in the
    // default one, so an index copied without the name lookup gives a wrong result.
    ThreeModels()
    {
        bench = new CHarloModelData(QStringLiteral("Bench"), nullptr, true);
        project.AddModel(bench);
        AddSubsystems(*target(), 2, {"Cabin", "Engine", "Trunk"});
        AddSubsystems(*def(), 2, {"Cabin", "Trunk", "Engine"});
        AddSubsystems(*bench, 2, {"Boot", "Room", "Motor"});
        // The bench model's names are too far from the common ones to match: mapped by hand.
        SetNames(*def(), 4, {"Cabin", "Engine", "Trunk"});
        // Rows pair up with the default model's list above: Cabin with Room and Trunk with Boot.
        // Engine gets no counterpart here, which the target test relies on.
        SetNames(*bench, 4, {"Room", "", "Boot"});
    }
    CHarloModelData* target() const { return project.GetModel(0); }
    CHarloModelData* def() const { return project.GetModel(1); }

    CHarloProject project{true};
    CHarloModelData* bench = nullptr;
};

TEST(ProjectManagerInputsTest, InputsWithoutExperimentalDataFollowTheAnswer)
{
    // The text is compared exactly, including the two spaces after "subsystems" and one bracketed
    // name per line in the order the names are passed in.
    const QString question = QStringLiteral(
        "The following subsystems  have no experimental energy data to the target cavity.\n"
        "Would you like to remove them from the input subsystems list?\n[Roof]\n[Trunk]");
    const struct {
        const char* label;
        IHarloUserInteraction::Answer answer;
        bool otherInput;       // an input that has data stays an input
        bool result;
        int roof, dash, trunk; // the flags afterwards
        QStringList messages;
    } cases[] = {
        {"No keeps every flag, even with no input left that has data", IHarloUserInteraction::Answer::No, false,
         true, 1, 0, 1, {}},
        {"Yes clears the listed plate and cavity, another input remains", IHarloUserInteraction::Answer::Yes, true,
         true, 0, 1, 0, {}},
        {"Yes leaving no input at all", IHarloUserInteraction::Answer::Yes, false, false, 0, 0, 0,
         {QStringLiteral("There are not any input subsystems.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Created anew for each case, so the recorded questions and messages start out empty.
        ScriptedUi ui;
        ui.answer = c.answer;
        CHarloModelData model(QStringLiteral("Car"), nullptr, true);
        // Roof and Trunk are inputs in every case and Cabin in none. Dash is the one that varies,
        // and it decides whether an input is left once the listed two are cleared.
        AddSubsystems(model, 1, {"Roof"}, 1);
        AddSubsystems(model, 1, {"Dash"}, c.otherInput ? 1 : 0);
        AddSubsystems(model, 2, {"Cabin"}, 0);
        AddSubsystems(model, 2, {"Trunk"}, 1);
        // The names passed in cover both lists: Roof is a plate and Trunk a cavity. With Yes and
        // Dash as input, the flags go from 1, 1, 1 to 0, 1, 0 and the result is true. Without Dash
        // nothing is left, so the message appears and the result is false.
        EXPECT_EQ(CProjectManager::ConfirmInputSubsystems(model, {QStringLiteral("Roof"), QStringLiteral("Trunk")}),
                  c.result);
        EXPECT_EQ(ui.questions, QStringList{question});
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(model.GetSubsystemList(1).GetAt(0)->nInput, c.roof);
        EXPECT_EQ(model.GetSubsystemList(1).GetAt(1)->nInput, c.dash);
        EXPECT_EQ(model.GetSubsystemList(2).GetAt(1)->nInput, c.trunk);
    }

    ScriptedUi ui;
    CHarloModelData model(QStringLiteral("Car"), nullptr, true);
    // The model has no subsystems at all, so an empty name list gives true even where no input
    // exists.
    EXPECT_TRUE(CProjectManager::ConfirmInputSubsystems(model, {}));
    EXPECT_TRUE(ui.questions.isEmpty()) << "nothing to ask when every input has data";
}

TEST(ProjectManagerTargetTest, TargetAndSourceAreCarriedToEveryModelByName)
{
    ThreeModels t;
    CProjectManager pm(&t.project);

    // The argument is a cavity index of the default model, model 1. Its name gives a row in name
    // list 4, and that row's name in each other model gives that model's own index.
    pm.SetTarget(0); // "Cabin"
    EXPECT_EQ(t.project.GetTargetModel(), 0);
    EXPECT_EQ(t.def()->GetTargetCavity(), 0);
    EXPECT_EQ(t.target()->GetTargetCavity(), 0) << "matched by name: Cabin";
    EXPECT_EQ(t.bench->GetTargetCavity(), 1) << "mapped by hand: Room";
    // The fixture never filled the target model's list, so setting the target did. Just the first
    // three rows are compared, which leaves room for further rows.
    EXPECT_EQ(Names(t.target()->GetNameList(4)).mid(0, 3), (QStringList{"Cabin", "Engine", "Trunk"}));

    // Engine is index 2 in the default model and row 1 of the names, which is index 1 in the
    // target model. The bench model's earlier 1 must be reset to -1, not left standing.
    pm.SetTarget(2); // "Engine": the bench model has no counterpart
    EXPECT_EQ(t.def()->GetTargetCavity(), 2);
    EXPECT_EQ(t.target()->GetTargetCavity(), 1);
    EXPECT_EQ(t.bench->GetTargetCavity(), -1);

    // Trunk is index 1 in the default model and row 2 of the names: index 2 in the target model,
    // and Boot, index 0, in the bench model.
    pm.SetSource(1); // "Trunk"
    EXPECT_EQ(t.project.GetCurrentSource(), 1);
    EXPECT_EQ(t.def()->GetSourceCavity(), 1);
    EXPECT_EQ(t.target()->GetSourceCavity(), 2);
    EXPECT_EQ(t.bench->GetSourceCavity(), 0);
    EXPECT_EQ(t.def()->GetTargetCavity(), 2) << "the source leaves the targets alone";

    // An index of -1 clears the source in all three models instead of being looked up.
    pm.SetSource(-1);
    EXPECT_EQ(t.project.GetCurrentSource(), -1);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(t.project.GetModel(m)->GetSourceCavity(), -1) << "model " << m;

    // From model 1 on: the default and the bench model, not the target model.
    t.target()->SetTargetCavity(2);
    pm.MapTargetFrom(1, 1); // "Trunk"
    EXPECT_EQ(t.target()->GetTargetCavity(), 2);
    EXPECT_EQ(t.def()->GetTargetCavity(), 1);
    EXPECT_EQ(t.bench->GetTargetCavity(), 0);
    // Starting from model 0 includes the target model, whose index goes from 2 to 0. The bench
    // model gets 1, the index of Room.
    pm.MapTargetFrom(0, 0); // "Cabin" everywhere
    EXPECT_EQ(t.target()->GetTargetCavity(), 0);
    EXPECT_EQ(t.def()->GetTargetCavity(), 0);
    EXPECT_EQ(t.bench->GetTargetCavity(), 1);
}

TEST(ProjectManagerPartsTest, PartEntriesTakeTheirSideAndJoinTheirSystem)
{
    CHarloModelData model(QStringLiteral("Car"), nullptr, true);
    AddSubsystems(model, 1, {"Door", "Roof"});
    AddSubsystems(model, 2, {"Cabin", "Outside"});
    CHarloSystemGroup* group = model.GetSystemGroup(2);
    TagPartsGroupList& parts = model.GetPartsGroupList(2);

    // The number after the name is the side: 0 adds "-L", 1 adds "-R" and 2 adds nothing. The
    // suffixed name is used for both the part record and its SYSTEM.
    CHarloSystem* left = CProjectManager::AddPartEntry(group, parts, "10", "Door", 0, 2, {0}, {0, 1});
    CHarloSystem* again = CProjectManager::AddPartEntry(group, parts, "11", "Door", 0, 2, {0}, {1});
    CHarloSystem* right = CProjectManager::AddPartEntry(group, parts, "12", "Door", 1, 2, {0}, {1});
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left, again) << "both left entries go to one SYSTEM";
    EXPECT_EQ(left->GetName(), QStringLiteral("Door-L"));
    EXPECT_EQ(right->GetName(), QStringLiteral("Door-R"));
    ASSERT_EQ(parts.GetSize(), 3);
    EXPECT_EQ(parts.GetAt(0)->strName, QStringLiteral("Door-L"));
    EXPECT_EQ(parts.GetAt(1)->strName, QStringLiteral("Door-L"));
    EXPECT_EQ(parts.GetAt(2)->strName, QStringLiteral("Door-R"));
    // Panels are positions in the parts list, not plates. All three entries name plate 0, yet the
    // left SYSTEM holds records 0 and 1 and the right one holds record 2.
    EXPECT_EQ(left->GetPanels(), (CZoArray<int>{0, 1}));
    EXPECT_EQ(right->GetPanels(), (CZoArray<int>{2}));
    const TAG_PARTSGROUP* p = parts.GetAt(1);
    // Entries made this way carry source flag 1, and their cavities go to the front list while the
    // back list stays empty.
    EXPECT_EQ(p->nSourceFlag, 1);
    EXPECT_EQ(p->strNumber, QStringLiteral("11"));
    EXPECT_EQ(p->nIndex, 1);
    EXPECT_EQ(p->cavities1, (CZoArray<int>{1}));
    EXPECT_TRUE(p->cavities2.IsEmpty());

    // A part already named without a side is taken over by its side entry.
    AddPart(model, 2, "20", "Roof", {}, {}, {0});
    // The list holds three door records and the Roof record added by hand, and it stays at four.
    // Record 3 is reused: its number goes from 20 to 21, its back cavity 0 is dropped, and the
    // SYSTEM's panel is 3.
    CHarloSystem* roof = CProjectManager::AddPartEntry(group, parts, "21", "Roof", 2, 2, {1}, {0});
    ASSERT_EQ(parts.GetSize(), 4);
    EXPECT_EQ(parts.GetAt(3)->strNumber, QStringLiteral("21"));
    EXPECT_TRUE(parts.GetAt(3)->cavities2.IsEmpty());
    EXPECT_EQ(roof->GetName(), QStringLiteral("Roof"));
    EXPECT_EQ(roof->GetPanels(), (CZoArray<int>{3}));

    // A structural entry makes a structural SYSTEM.
    CHarloSystem* st = CProjectManager::AddPartEntry(model.GetSystemGroup(1), model.GetPartsGroupList(1), "30",
                                                     "Floor", 2, 1, {1}, {});
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->IsStructural());
    // Without a group there is no SYSTEM to join, and the result is null.
    EXPECT_EQ(CProjectManager::AddPartEntry(nullptr, parts, "1", "X", 0, 2, {}, {}), nullptr);
}

TEST(ProjectManagerSystemListTest, RenameAndEnableReachEveryModel)
{
    ThreeModels t;
    // Every model gets a part and a name "Dash" for both kinds, so a rename that leaks into the
    // other kind shows up. Name list 0 goes with kind 2 and name list 5 with kind 1.
    for (int m = 0; m < 3; ++m) {
        CHarloModelData* model = t.project.GetModel(m);
        AddSubsystems(*model, 1, {"Dash"});
        AddPart(*model, 2, "1", "Dash", {0}, {0});
        AddPart(*model, 1, "2", "Dash", {0}, {});
        SetNames(*model, 0, {"Dash", "Roof"});
        SetNames(*model, 5, {"Dash"});
        AddSystem(*model, 1, "Dash", {1});
        if (m != 2)
            AddSystem(*model, 2, "Dash", {0}, 0);
    }
    CProjectManager pm(&t.project);

    // A name that no model knows makes the rename return false.
    EXPECT_FALSE(pm.RenameSystem(QStringLiteral("Floor"), QStringLiteral("X"), 2));
    // The bench model has no SYSTEM "Dash" of kind 2, but its part record and name list must still
    // follow. Otherwise its names would no longer agree with the other models'.
    EXPECT_TRUE(pm.RenameSystem(QStringLiteral("Dash"), QStringLiteral("Bulkhead"), 2));
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        CHarloModelData* model = t.project.GetModel(m);
        EXPECT_EQ(model->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead")) != nullptr, m != 2);
        EXPECT_EQ(model->GetSystemGroup(2)->FindSystem(QStringLiteral("Dash")), nullptr);
        EXPECT_NE(model->GetSystemGroup(1)->FindSystem(QStringLiteral("Dash")), nullptr) << "other kind untouched";
        EXPECT_EQ(model->GetPartsGroupList(2).GetAt(0)->strName, QStringLiteral("Bulkhead"));
        EXPECT_EQ(model->GetPartsGroupList(1).GetAt(0)->strName, QStringLiteral("Dash"));
        EXPECT_EQ(Names(model->GetNameList(0)), (QStringList{"Bulkhead", "Roof"}));
    }
    EXPECT_TRUE(pm.RenameSystem(QStringLiteral("Dash"), QStringLiteral("Front wall"), 1));
    EXPECT_EQ(Names(t.bench->GetNameList(5)), QStringList{"Front wall"});
    EXPECT_NE(t.bench->GetSystemGroup(1)->FindSystem(QStringLiteral("Front wall")), nullptr);

    // The expected 3 cannot be read as the number of SYSTEMs with this name, since the bench model
    // has none of kind 2. In the target model the value goes from 0 to 1.
    EXPECT_EQ(pm.SetSystemEnabled(QStringLiteral("Bulkhead"), 2, true), 3);
    EXPECT_EQ(t.target()->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead"))->GetEnabled(), 1);
    // The value is stored as given: 7 stays 7 and is not reduced to 1.
    EXPECT_EQ(pm.SetSystemEnabledValue(QStringLiteral("Front wall"), 1, 7), 3);
    EXPECT_EQ(t.bench->GetSystemGroup(1)->FindSystem(QStringLiteral("Front wall"))->GetEnabled(), 7);
    EXPECT_EQ(pm.SetSystemEnabled(QStringLiteral("Front wall"), 1, false), 3);
    EXPECT_EQ(t.def()->GetSystemGroup(1)->FindSystem(QStringLiteral("Front wall"))->GetEnabled(), 0);
}

TEST(ProjectManagerMembershipTest, SystemsCollectTheirPartsSubsystemsOnce)
{
    CHarloModelData model(QStringLiteral("Car"), nullptr, true);
    AddSubsystems(model, 1, {"Roof", "Floor", "Dash"});
    // Makes Floor, plate 1, an input. The last argument of GetSystemSubsystemIndices decides
    // whether that matters.
    model.GetSubsystemList(1).GetAt(1)->nInput = 1;
    AddSubsystems(model, 2, {"Cabin", "Trunk", "Engine"});
    // The -1 stands for a cavity that is not known and must not reach the result. Plates are
    // listed as 2, 0 to show that the order of the parts is kept, not sorted.
    AddPart(model, 2, "A1", "Front", {2, 0}, {0, -1}, {2});
    AddPart(model, 2, "A2", "Top", {0}, {0}, {1, 2});
    AddPart(model, 1, "S1", "Under", {1, 2}, {}, {});
    AddPart(model, 1, "S2", "Front", {2, 0}, {0}, {});
    CHarloSystem* ac = AddSystem(model, 2, "AC", {0, 1});
    CHarloSystem* st = AddSystem(model, 1, "ST", {0, 1});

    // The 9s are leftovers that every call has to clear, including the one with a null SYSTEM.
    CZoArray<int> plates{9}, cavities{9};
    CProjectManager::GetSystemSubsystemIndices(&model, ac, plates, cavities, true);
    // Part A1 gives plates 2 and 0, and A2's 0 is a repeat. For the cavities, front 0 comes first,
    // then 2 from A1's back and 1 from A2's back, whose 2 is a repeat.
    EXPECT_EQ(plates, (CZoArray<int>{2, 0}));
    EXPECT_EQ(cavities, (CZoArray<int>{0, 2, 1})) << "front then back, each once, no unknown cavity";
    CProjectManager::GetSystemSubsystemIndices(&model, st, plates, cavities, false);
    // S1 gives 1 and 2; S2 repeats 2 and adds 0. The input plate 1 stays in because the last
    // argument is false.
    EXPECT_EQ(plates, (CZoArray<int>{1, 2, 0}));
    EXPECT_EQ(cavities, (CZoArray<int>{0}));
    CProjectManager::GetSystemSubsystemIndices(&model, st, plates, cavities, true);
    EXPECT_EQ(plates, (CZoArray<int>{2, 0})) << "the input plate is left out of a structural SYSTEM";
    CProjectManager::GetSystemSubsystemIndices(&model, nullptr, plates, cavities, true);
    EXPECT_TRUE(plates.IsEmpty() && cavities.IsEmpty());

    // Trim-database groups that share a plate with the SYSTEM, by number.
    AddPart(model, 0, "P-10", "Roof group", {0}, {});
    AddPart(model, 0, "", "No number", {0}, {});
    AddPart(model, 0, "#UP-3", "User", {2}, {});
    AddPart(model, 0, "P-20", "Floor group", {1}, {});
    AddPart(model, 0, "P-30", "Dash group", {2, 1}, {});
    QStringList names{"old"};
    // The SYSTEM has plates 2 and 0. P-10 shares 0 and P-30 shares 2, while P-20 has just plate 1.
    // The group without a number and "#UP-3" are left out although they share a plate. The old
    // content of the list is replaced.
    EXPECT_EQ(CProjectManager::GetSystemPartNames(&model, ac, names), 2);
    EXPECT_EQ(names, (QStringList{"P-10", "P-30"}));
    EXPECT_EQ(CProjectManager::GetSystemPartNames(&model, nullptr, names), 0);
    EXPECT_TRUE(names.isEmpty());
}

TEST(ProjectManagerMembershipTest, BandAverageOverAnInclusiveRange)
{
    CZoFunc f(QStringLiteral("f"), 4);
    for (int i = 0; i < 4; ++i)
        f.DataValue(i) = 10.0 * (i + 1);
    // The values are 10, 20, 30 and 40, and both range ends count. The mean is a plain arithmetic
    // one: 0 to 3 gives 100 / 4 = 25.
    EXPECT_DOUBLE_EQ(CProjectManager::GetBandAverage(&f, 2, 2), 30.0);
    EXPECT_DOUBLE_EQ(CProjectManager::GetBandAverage(&f, 0, 3), 25.0);
    EXPECT_DOUBLE_EQ(CProjectManager::GetBandAverage(&f, 1, 2), 25.0);
    EXPECT_DOUBLE_EQ(CProjectManager::GetBandAverage(nullptr, 0, 3), 0.0);
}

TEST(ProjectManagerMembershipTest, BandAverageLeavesOutBandsWithoutData)
{
    // 40, -307, 50, -307, 60: the bands without data are no level to average.
    CZoFunc f(QStringLiteral("f"), 5);
    // Counting a -307 band would ruin the mean: bands 0 and 1 would give (40 - 307) / 2 = -133.5
    // instead of 40.
    const double values[] = {40.0, -307.0, 50.0, -307.0, 60.0};
    for (int i = 0; i < 5; ++i)
        f.DataValue(i) = values[i];
    struct Case {
        int first, last;
        double mean;
    };
    // Ranges are cut to the existing bands at both ends. From -2 to 2, bands 0 to 2 remain, and
    // (40 + 50) / 2 = 45 because band 1 has no data.
    const Case cases[] = {
        {0, 4, 50.0},  // over the whole range: (40 + 50 + 60) / 3
        {0, 1, 40.0},  // one band with data
        {1, 1, 0.0},   // none: no value, as for a missing function
        {3, 999, 60.0}, // a range end never set reaches past the bands
        {-2, 2, 45.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CProjectManager::GetBandAverage(&f, c.first, c.last), c.mean) << c.first << ".." << c.last;
}

TEST(ProjectManagerPartsImportTest, EveryEnabledSystemLoadsItsPartsStructuralFirst)
{
    CHarloProject project(true);
    // The acoustic SYSTEMs are added before the structural ones, so the structural-first order in
    // the result does not come from the order of creation. A3 and S2 come after a failing SYSTEM
    // of their group and must not be loaded.
    CHarloModelData* model = project.GetModel(1);
    AddSubsystems(*model, 1, {"Roof"});
    AddSystem(*model, 2, "A1", {});
    AddSystem(*model, 2, "A2", {});
    AddSystem(*model, 2, "A-off", {}, 0);
    AddSystem(*model, 2, "A3", {});
    AddSystem(*model, 1, "S1", {});
    AddSystem(*model, 1, "S2", {});

    QStringList calls;
    QStringList statuses;
    int high = -1;
    // The loader is shared by all project managers, and this one refers to local variables. The
    // previous loader must be put back before they go out of scope.
    CProjectManager::PartsLoader previous =
        CProjectManager::SetPartsLoader([&](int m, CHarloModelData& data, CHarloSystem& system, int kind, bool force) {
            EXPECT_EQ(m, 1);
            EXPECT_EQ(&data, model);
            calls << QStringLiteral("%1:%2:%3").arg(system.GetName()).arg(kind).arg(force);
            if (CProgressState* progress = GetProgressDlg()) {
                statuses << progress->GetThirdLine();
                high = progress->GetHigh();
            }
            // False means the load failed. S1 failing skips S2, and A2 failing skips A3.
            return system.GetName() != QStringLiteral("S1") && system.GetName() != QStringLiteral("A2");
        });
    CProjectManager(&project).ImportModelParts(1, true);
    CProjectManager::SetPartsLoader(previous);

    // A failing SYSTEM ends its own group; the other group still runs.
    EXPECT_EQ(calls, (QStringList{"S1:1:1", "A1:2:1", "A2:2:1"}));
    EXPECT_EQ(statuses, (QStringList{"S1", "A1", "A2"}));
    // A1, A2, A3, S1 and S2 make five. The disabled SYSTEM is not counted, and the range stays at
    // five although just three loads run.
    EXPECT_EQ(high, 5) << "the enabled SYSTEMs of both groups";
    EXPECT_EQ(GetProgressDlg(), nullptr) << "the progress window is closed at the end";
}

TEST(ProjectManagerPartsImportTest, TheImportEndsWhenItsProjectGoesDuringALoad)
{
    // A load pumps events; a project closed there ends the import without reading it again.
    auto project = std::make_unique<CHarloProject>(true);
    CHarloModelData* model = project->GetModel(1);
    AddSubsystems(*model, 1, {"Roof"});
    AddSystem(*model, 2, "A1", {});
    AddSystem(*model, 2, "A2", {});
    AddSystem(*model, 1, "S1", {});

    QStringList calls;
    CProjectManager::PartsLoader previous =
        CProjectManager::SetPartsLoader([&](int, CHarloModelData&, CHarloSystem& system, int, bool) {
            // The name has to be recorded before the reset, because the SYSTEM belongs to the
            // project and its reference is dead afterwards.
            calls << system.GetName();
            project.reset();
            // Reports success, so the import cannot stop because of a failed load; it has to
            // notice that the project is gone.
            return true;
        });
    // The manager gets a plain pointer, which does not keep the project alive. After the import it
    // points to a deleted object and must not be used, and the same holds for the model pointer
    // above.
    CHarloProject* held = project.get();
    CProjectManager(held).ImportModelParts(1, true);
    CProjectManager::SetPartsLoader(previous);

    // Neither A1 nor A2 is loaded. In contrast to a failed load, a vanished project ends the
    // second group as well.
    EXPECT_EQ(calls, QStringList{QStringLiteral("S1")});
    EXPECT_EQ(GetProgressDlg(), nullptr) << "the progress window is closed";
}

} // namespace
