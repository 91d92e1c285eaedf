// The sample design project made by hand: a user starts the design program, makes a new project
// from the sample document's base model, adds its two modified copies, marks the input cavities
// and plates, makes the acoustic and structural SYSTEMs in the new-SYSTEM dialogs of the default
// model and gives every other model their components, enables them, confirms the name mapping,
// chooses the levels and the target cavity and saves.
// Every step goes through the dialogs against a real model program; the project saved at the end
// is compared with the sample design project of examples/ element by element.

#include "HarloWinTestSupport.h"
#include "ModalTestSupport.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgMakeUserPartsWnd.h"
#include "ui/CDlgNewProject.h"
#include "ui/CDlgSetRevoProjectWnd.h"
#include "ui/CDlgWizardBarWnd.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloView.h"

#include "etl/ui/CDlgSelTargetCavityWnd.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"

#include "shell/HarloCommandIds.h"
#include "shell/tests/SetupDialogFixtures.h"

#include "automation/CProjectManager.h"

#include "automation/CDispatch.h"
#include "framework/ui/CColorButton.h"
#include "SeaTestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableWidget>

#include <tuple>

/// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

/// Answers the program's questions by their text: the input-subsystem question of the import
/// keeps the model's inputs (as the sample's maker did), every other question is answered Yes.
class ScriptedUi : public IHarloUserInteraction {
public:
    ScriptedUi() { m_previous = SetHarloUserInteraction(this); }
    ~ScriptedUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        messages << text;
        return text.contains(QLatin1String("experimental")) ? Answer::No : Answer::Yes;
    }
    Answer AskOkCancel(const QString& text) override
    {
        messages << text;
        return Answer::Ok;
    }
    QStringList messages;

private:
    IHarloUserInteraction* m_previous = nullptr;
};

class SampleSetupTest : public HarloWinTest {
protected:
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not part of this build";
#else
        HarloWinTest::SetUp();
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"),
                                                                         QStringLiteral(REVO_PROGRAM)));
        CDispatch::SetStartTimeout(60000);
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("src"))) && QDir().mkpath(Path(QStringLiteral("design"))));
        for (const char* name : {"sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    Path(QStringLiteral("src/") + QLatin1String(name))))
                << name;
        m_ui.reset(); // the scripted answers stand in for the recording ones
        m_script = std::make_unique<ScriptedUi>();
        // A dialog nobody answers would hang the run: name it and close it. A dialog that an
        // action is still working in (the model program reading a file, slow on a loaded machine)
        // is not one of them; the interval only has to outlast the wait for a dialog to show.
        m_watch.setInterval(120000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal && !ModalsInAction().contains(modal)) {
                ADD_FAILURE() << "unanswered dialog " << modal->metaObject()->className() << " \""
                              << modal->windowTitle().toStdString() << "\"";
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
            m_lastModal = modal;
        });
        m_watch.start();
        CHarloFilePrompt::SetAnswer([this](const CHarloFilePrompt::Request& r) -> QStringList {
            if (r.kind == CHarloFilePrompt::Kind::OpenMany)
                return {Path(QStringLiteral("src/sample-car-input.txt"))};
            if (r.filter.contains(QLatin1String(".revo")))
                return {Path(QStringLiteral("src/sample-car.revo"))};
            return {};
        });
#endif
    }
    void TearDown() override
    {
        m_watch.stop();
        CHarloFilePrompt::SetAnswer({});
        m_script.reset();
        HarloWinTest::TearDown();
    }

    CHarloView* View() { return Frame().ProjectFrames().front()->GetView(); }
    /// Selects model `m`'s row in the project window, as a click does.
    void SelectModel(int m)
    {
        CHarloView* view = View();
        for (int row = 0; row < view->GridModel()->rowCount(); ++row) {
            const QStandardItem* id = view->GridModel()->item(row, CHarloView::kColId);
            if (id && id->text().trimmed() == QString::number(Project()->GetModel(m)->GetModelId())) {
                view->selectRow(row);
                Frame().UpdateCommandUi();
                return;
            }
        }
        ADD_FAILURE() << "no row of model " << m;
    }
    void RenameModel(int m, const QString& name)
    {
        SelectModel(m);
        CHarloView* view = View();
        view->GridModel()->item(view->currentIndex().row(), CHarloView::kColName)->setText(name);
    }
    /// The settings dialog of a model made from model project `index` of the sample document.
    void OnRevoSettings(int index)
    {
        OnModal<CDlgSetRevoProjectWnd>([index](CDlgSetRevoProjectWnd* dlg) {
            ButtonOf(dlg, 1105)->click(); // the project file: the model program reads its cavities
            auto* target = dlg->findChild<QComboBox*>(QStringLiteral("Combo1143"));
            EXPECT_GE(target->findText(QStringLiteral("Cabin front")), 0);
            target->setEditText(QStringLiteral("Cabin front"));
            OnModal<CDlgSelRevoModelWnd>([index](CDlgSelRevoModelWnd* select) {
                auto* list = select->findChild<QListWidget*>(QStringLiteral("List1331"));
                ASSERT_EQ(list->count(), 3);
                list->setCurrentRow(index);
                ClickOk(select);
            });
            ButtonOf(dlg, 1032)->click();
            ButtonOf(dlg, 1102)->click(); // the input power
            ClickOk(dlg);
        });
    }
    /// The input subsystems of the kind on model `m`, through "Define SYSTEM": what the import
    /// marked is deleted, then `names` are picked one after the other.
    void SetInputs(int m, int kind, const QStringList& names)
    {
        SelectModel(m);
        OnModal<CDlgDefSystemComponentsWnd>([&names](CDlgDefSystemComponentsWnd* def) {
            OnModal<CDlgEditInputSubsystemsWnd>([&names](CDlgEditInputSubsystemsWnd* inputs) {
                inputs->List()->selectAll();
                if (inputs->List()->count() > 0)
                    ButtonOf(inputs, 4538)->click();
                ButtonOf(inputs, 4537)->click();
                CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
                ASSERT_TRUE(picker);
                for (const QString& name : names) {
                    EXPECT_GE(picker->Combo()->findText(name), 0) << name.toStdString();
                    picker->Combo()->setCurrentText(name);
                    picker->accept();
                }
                ClickOk(inputs);
            });
            ButtonOf(def, 1366)->click();
            ButtonOf(def, 1)->click();
        });
        Frame().OnCommand(kind == 1 ? HarloCmd::DefineSystemSt : HarloCmd::DefineSystem);
    }

    std::unique_ptr<ScriptedUi> m_script;
    QTimer m_watch;
    QWidget* m_lastModal = nullptr;
};

const QStringList kInputCavities = {"Engine bay", "Underbody", "Exterior front", "Exterior side-L", "Exterior side-R",
                                    "Exterior roof"};

QStringList SubsystemNames(const CHarloModelData& model, int list, int input = -1)
{
    QStringList names;
    const TagSubsystemList& l = model.GetSubsystemList(list);
    for (int i = 0; i < l.GetSize(); ++i) {
        if (input < 0 || l.GetAt(i)->nInput == input)
            names << l.GetAt(i)->strName;
    }
    return names;
}

/// A SYSTEM of the sample: acoustic ones join cavities through the panels between them;
/// structural ones start from an input plate, with the panels it drives and the cavities they
/// radiate into.
struct SampleSystem {
    const char* name;
    int kind;
    QStringList inputs; ///< structural only
    QStringList panels;
    QStringList cavities;
};

const SampleSystem kSampleSystems[] = {
    {"Dash", 2, {}, {"Dash upper", "Dash lower-L", "Dash lower-R"},
     {"Engine bay", "Cabin front", "Footwell front-C-L", "Footwell front-C-R"}},
    {"Floor", 2, {}, {"Floor seat-L", "Floor seat-R", "Tunnel"}, {"Underbody", "Cabin front"}},
    {"Windscreen", 2, {}, {"Windscreen"}, {"Exterior front", "Cabin front"}},
    {"Front doors", 2, {}, {"Door front-L", "Door front-R", "Door glass front-L", "Door glass front-R"},
     {"Exterior side-L", "Exterior side-R", "Cabin front"}},
    {"Roof", 2, {}, {"Roof front"}, {"Exterior roof", "Cabin front"}},
    {"Front end", 2, {}, {"Dash upper", "Windscreen"}, {"Engine bay", "Exterior front", "Cabin front"}},
    {"Dash", 1, {"Dash upper"}, {"Dash lower-L", "Dash lower-R"}, {"Cabin front", "Footwell front-C-L", "Footwell front-C-R"}},
    {"Floor", 1, {"Floor front-L"}, {"Floor seat-L", "Tunnel"}, {"Cabin front"}},
};

/// Where the sample project's SYSTEMs hold more than the dialogs offer: the tool that made the
/// sample gives the structural floor the right seat panel, which has no bending-wave coupling
/// to the front-left floor the floor starts from, so the new-SYSTEM dialog does not offer it.
struct NotOffered {
    int kind;
    const char* system;
    const char* member;
};
const NotOffered kNotOffered[] = {{1, "Floor", "P:Floor seat-R"}};

const QStringList kInputPlates = {"Dash upper", "Floor front-L"};

/// Sets the check of every row of a check list to whether its text is in `names`, as clicks do;
/// a name the list does not offer fails.
void CheckExactly(QListWidget* list, const QStringList& names, const char* what)
{
    QStringList offered;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        offered << item->text();
        const Qt::CheckState want = names.contains(item->text()) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != want) {
            list->setCurrentRow(i);
            item->setCheckState(want);
        }
    }
    for (const QString& name : names)
        EXPECT_TRUE(offered.contains(name)) << what << " " << name.toStdString() << " not among "
                                            << offered.join(QLatin1Char(',')).toStdString();
}

/// Fills the new-SYSTEM dialog with the components of `system`; the panels are offered once the
/// cavities (acoustic) or the inputs (structural) are checked.
void FillComponents(CDlgMakeUserPartsWnd* make, const SampleSystem& system)
{
    if (system.kind == 2) {
        CheckExactly(make->List(1331), system.cavities, "cavity");
        CheckExactly(make->List(1332), system.panels, "panel");
    } else {
        CheckExactly(make->List(1331), system.inputs, "input");
        CheckExactly(make->List(1332), system.panels, "panel");
        CheckExactly(make->List(1333), system.cavities, "cavity");
    }
}

/// A SYSTEM's plates and cavities by name.
QStringList Members(const CHarloModelData& model, const CHarloSystem* system)
{
    QStringList out;
    if (!system)
        return out;
    CZoArray<int> plates, cavities;
    CProjectManager::GetSystemSubsystemIndices(&model, system, plates, cavities, false);
    for (int p : plates)
        out << QStringLiteral("P:") + model.GetSubsystemList(1).GetAt(p)->strName;
    for (int c : cavities)
        out << QStringLiteral("C:") + model.GetSubsystemList(2).GetAt(c)->strName;
    return out;
}

} // namespace

TEST_F(SampleSetupTest, TheSampleProjectIsMadeByHandThroughTheDialogs)
{
    const QString path = Path(QStringLiteral("design/sample-car.hlo"));

    // File New: where to save (answered through the program's file prompt), from a model-program
    // project, its base model.
    int saveRequests = 0;
    CHarloFilePrompt::Answer previous;
    previous = CHarloFilePrompt::SetAnswer([&](const CHarloFilePrompt::Request& r) {
        if (r.kind != CHarloFilePrompt::Kind::Save)
            return previous(r);
        ++saveRequests;
        OnModal<CDlgNewProject>([this](CDlgNewProject* kind) {
            OnRevoSettings(0);
            ClickOk(kind);
        });
        return QStringList{path};
    });
    Frame().OnCommand(HarloCmd::FileNew);
    CHarloFilePrompt::SetAnswer(previous);
    EXPECT_EQ(saveRequests, 1);
    ASSERT_TRUE(Project()) << m_script->messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Project()->GetModelCount(), 2) << m_script->messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(Project()->GetModel(1)->GetSubsystemList(2).GetSize(), 0) << m_script->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_app->GetHarloDoc()->GetPathName(), path);
    RenameModel(1, QStringLiteral("Base model"));

    // No target model of its own: the target bar is skipped.
    OnModal<CDlgWizardBarWnd>([](CDlgWizardBarWnd* bar) { bar->Step(2)->click(); });
    Frame().OnCommand(HarloCmd::SetTargetModel);
    EXPECT_GE(GetProgressLevel(Project()), 30);

    // The two modified copies, each from its model project.
    for (int copy : {1, 2}) {
        OnModal<CDlgWizardBarWnd>([&](CDlgWizardBarWnd* bar) {
            OnRevoSettings(copy);
            bar->Step(1321)->click();
        });
        Frame().OnCommand(HarloCmd::AddDelModel);
        ASSERT_EQ(Project()->GetModelCount(), 2 + copy) << m_script->messages.join(QLatin1Char('\n')).toStdString();
        RenameModel(1 + copy, QStringLiteral("Modified %1").arg(copy));
    }

    // The input cavities of every model, picked one after the other.
    for (int m = 1; m <= 3; ++m) {
        SelectModel(m);
        OnModal<CDlgDefSystemComponentsWnd>([](CDlgDefSystemComponentsWnd* def) {
            OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* inputs) {
                ButtonOf(inputs, 4537)->click();
                CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
                ASSERT_TRUE(picker);
                for (const QString& name : kInputCavities) {
                    picker->Combo()->setCurrentText(name);
                    picker->accept();
                }
                ClickOk(inputs);
            });
            ButtonOf(def, 1366)->click();
            ButtonOf(def, 1)->click();
        });
        Frame().OnCommand(HarloCmd::DefineSystem);
        QStringList inputs = SubsystemNames(*Project()->GetModel(m), 2, 1), expected = kInputCavities;
        inputs.sort();
        expected.sort();
        EXPECT_EQ(inputs, expected) << m;
    }

    // The input plates the structural SYSTEMs start from.
    for (int m = 1; m <= 3; ++m) {
        SetInputs(m, 1, kInputPlates);
        QStringList plates = SubsystemNames(*Project()->GetModel(m), 1, 1), expected = kInputPlates;
        plates.sort();
        expected.sort();
        EXPECT_EQ(plates, expected) << m;
    }

    // The SYSTEMs: added in the default model (their names are common to every model), then given
    // their components in each other model through "Edit SYSTEM"; every one enabled.
    for (int kind : {2, 1}) {
        for (int m = 1; m <= 3; ++m) {
            SelectModel(m);
            OnModal<CDlgDefSystemComponentsWnd>([m, kind](CDlgDefSystemComponentsWnd* def) {
                for (const SampleSystem& system : kSampleSystems) {
                    if (system.kind != kind)
                        continue;
                    SCOPED_TRACE(system.name);
                    OnModal<CDlgMakeUserPartsWnd>([m, &system](CDlgMakeUserPartsWnd* make) {
                        if (m == 1)
                            make->findChild<QLineEdit*>(QStringLiteral("Edit1311"))->setText(QLatin1String(system.name));
                        FillComponents(make, system);
                        ClickOk(make);
                        if (make->isVisible()) {
                            ADD_FAILURE() << "the SYSTEM was not stored";
                            make->reject();
                        }
                    });
                    if (m == 1) {
                        ButtonOf(def, 1020)->click();
                    } else {
                        const auto rows = def->List()->findItems(QLatin1String(system.name), Qt::MatchExactly);
                        ASSERT_EQ(rows.size(), 1);
                        def->List()->setCurrentCell(rows.front()->row(), 1);
                        ButtonOf(def, 1023)->click();
                    }
                }
                def->findChild<QCheckBox*>(QStringLiteral("Check1003"))->setChecked(true);
                ButtonOf(def, 1)->click();
            });
            Frame().OnCommand(kind == 1 ? HarloCmd::DefineSystemSt : HarloCmd::DefineSystem);
        }
    }
    EXPECT_GE(GetProgressLevel(Project()), 70) << m_script->messages.join(QLatin1Char('\n')).toStdString();

    // The structural dialog asks the model program which panels the checked inputs drive:
    // editing the structural dash of the base model offers its lower panels, checked as stored.
    SelectModel(1);
    QStringList offered, checked;
    OnModal<CDlgDefSystemComponentsWnd>([&](CDlgDefSystemComponentsWnd* def) {
        OnModal<CDlgMakeUserPartsWnd>([&](CDlgMakeUserPartsWnd* make) {
            for (int i = 0; i < make->List(1332)->count(); ++i) {
                offered << make->List(1332)->item(i)->text();
                if (make->List(1332)->item(i)->checkState() == Qt::Checked)
                    checked << make->List(1332)->item(i)->text();
            }
            make->reject();
        });
        const auto rows = def->List()->findItems(QStringLiteral("Dash"), Qt::MatchExactly);
        if (rows.size() == 1) {
            def->List()->setCurrentCell(rows.front()->row(), 1);
            ButtonOf(def, 1023)->click();
        }
        def->reject();
    });
    Frame().OnCommand(HarloCmd::DefineSystemSt);
    EXPECT_TRUE(offered.contains(QStringLiteral("Dash lower-L")) && offered.contains(QStringLiteral("Dash lower-R")))
        << offered.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(checked, (QStringList{"Dash lower-L", "Dash lower-R"}));

    // The name mapping, confirmed.
    OnModal<CDlgBenchmarkMappingTableWnd>([](CDlgBenchmarkMappingTableWnd* map) {
        map->SelectCategory(3);
        EXPECT_GT(map->Grid()->rowCount(), 0);
        ButtonOf(map, 8)->click();
    });
    Frame().OnCommand(HarloCmd::NameMapping);
    EXPECT_EQ(GetProgressLevel(Project()), 80) << m_script->messages.join(QLatin1Char('\n')).toStdString();

    // Levels and the target: the cabin's front for all input cavities, middle targets to
    // L2a/L2b on the base model.
    CDlgSetLevelToCalcWnd levels(Project(), {1, 2, 3}, 2, &Frame());
    QTableWidget* grid = levels.Grid();
    grid->item(CDlgSetLevelToCalcWnd::GridRow(0), CDlgSetLevelToCalcWnd::GridColumn(11))->setCheckState(Qt::Checked);
    OnModal<CDlgSelTargetCavityWnd>([](CDlgSelTargetCavityWnd* targets) {
        EXPECT_EQ(targets->Pairs()->rowCount(), 1);
        EXPECT_EQ(targets->Pairs()->item(0, 0)->text(), QStringLiteral("Cabin front"));
        targets->Targets()->setCurrentIndex(targets->Targets()->findText(QStringLiteral("Cabin front")));
        ButtonOf(targets, 4537)->click();
        EXPECT_EQ(targets->Pairs()->rowCount(), 1) << "the current pair is there already";
        ClickOk(targets);
    });
    ButtonOf(&levels, 1162)->click();
    ClickOk(&levels);
    EXPECT_EQ(levels.Rules().m_targets, (CZoArray<int>{Project()->GetTargetModel()}));
    EXPECT_EQ(levels.Rules().m_sources, (CZoArray<int>{-1}));

    Frame().OnCommand(HarloCmd::FileSave);
    EXPECT_FALSE(m_app->GetHarloDoc()->IsModified());

    // The saved project against the sample design project.
    QString error;
    std::unique_ptr<CHarloProject> made = CHarloDoc::ReadProjectFile(path, &error);
    std::unique_ptr<CHarloProject> sample = CHarloDoc::ReadProjectFile(SeaSourceDir() + QStringLiteral("/examples/sample-car.hlo"), &error);
    ASSERT_TRUE(made && sample) << error.toStdString();
    ASSERT_EQ(made->GetModelCount(), sample->GetModelCount());
    EXPECT_EQ(made->GetTargetModel(), sample->GetTargetModel());
    EXPECT_EQ(made->GetCurrentSource(), sample->GetCurrentSource());
    for (int m = 0; m < sample->GetModelCount(); ++m) {
        const CHarloModelData& a = *made->GetModel(m);
        const CHarloModelData& b = *sample->GetModel(m);
        SCOPED_TRACE(b.GetName().toStdString());
        EXPECT_EQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetModelId(), b.GetModelId());
        EXPECT_EQ(a.GetLink()->GetModelProjectIndex(), b.GetLink()->GetModelProjectIndex());
        EXPECT_EQ(a.GetLink()->GetMainTargetCavity(), b.GetLink()->GetMainTargetCavity());
        // The files are copied into the project's folder: the same names, other folders.
        if (!b.GetLink()->GetProjectFile().isEmpty())
            EXPECT_EQ(QFileInfo(a.GetLink()->GetProjectFile()).fileName(),
                      QStringLiteral("[HLO]") + QFileInfo(b.GetLink()->GetProjectFile()).fileName());
        ASSERT_EQ(a.GetLink()->GetInputPowerFileCount(), b.GetLink()->GetInputPowerFileCount());
        for (int f = 0; f < a.GetLink()->GetInputPowerFileCount(); ++f)
            EXPECT_EQ(QFileInfo(a.GetLink()->GetInputPowerFile(f)).fileName(), QFileInfo(b.GetLink()->GetInputPowerFile(f)).fileName());
        EXPECT_EQ(SubsystemNames(a, 1), SubsystemNames(b, 1));
        EXPECT_EQ(SubsystemNames(a, 2), SubsystemNames(b, 2));
        EXPECT_EQ(SubsystemNames(a, 2, 1), SubsystemNames(b, 2, 1));
        EXPECT_EQ(SubsystemNames(a, 1, 1), SubsystemNames(b, 1, 1));
        // The cavity faces as the model program reports them from the document's cavity data.
        ASSERT_EQ(a.GetCavityFaceList().GetSize(), b.GetCavityFaceList().GetSize());
        for (int f = 0; f < b.GetCavityFaceList().GetSize(); ++f) {
            const TAG_CAVITYFACE* x = a.GetCavityFaceList().GetAt(f);
            const TAG_CAVITYFACE* y = b.GetCavityFaceList().GetAt(f);
            EXPECT_EQ(std::tie(x->nFaceIndex, x->nCavity1, x->nCavity2, x->nFlag),
                      std::tie(y->nFaceIndex, y->nCavity1, y->nCavity2, y->nFlag))
                << "face " << f;
        }
        EXPECT_EQ(a.GetPartsGroupList(0).GetSize(), b.GetPartsGroupList(0).GetSize());
        EXPECT_EQ(a.GetTargetCavity(), b.GetTargetCavity());
        EXPECT_EQ(a.GetSourceCavity(), b.GetSourceCavity());
        EXPECT_EQ(a.GetMiddleTargetLevel(), b.GetMiddleTargetLevel());
        for (int list : {1, 2, 3, 4})
            EXPECT_EQ(Names(a.GetNameList(list)), Names(b.GetNameList(list))) << "name list " << list;
        // The SYSTEMs: the same names, members and enabled flags.
        for (int kind : {1, 2}) {
            const CHarloSystemGroup* ours = a.GetSystemGroup(kind);
            const CHarloSystemGroup* theirs = b.GetSystemGroup(kind);
            ASSERT_EQ(ours->GetSystemCount(), theirs->GetSystemCount()) << "kind " << kind;
            for (int i = 0; i < theirs->GetSystemCount(); ++i) {
                const CHarloSystem* t = theirs->GetSystem(i);
                const CHarloSystem* o = ours->FindSystem(t->GetName());
                ASSERT_TRUE(o) << t->GetName().toStdString();
                QStringList x = Members(a, o), y = Members(b, t);
                for (const NotOffered& n : kNotOffered) {
                    if (n.kind == kind && t->GetName() == QLatin1String(n.system))
                        y.removeAll(QLatin1String(n.member));
                }
                x.sort();
                y.sort();
                EXPECT_EQ(x, y) << t->GetName().toStdString();
                EXPECT_EQ(o->GetEnabled(), t->GetEnabled()) << t->GetName().toStdString();
            }
        }
    }
}
