// The modification windows of the model program, taken row by row from the table of what the
// windows hold (docs/window-holds.md): each row's window opened as the user opens it on a copy of
// the sample, then each path the row names applied; the program still answers and the window is
// closed or shows nothing of what went. Modal rows and windows with a modal child of their own
// are answered busy while that dialog runs. First, what the windows of the rows that held raw
// pointers do when the object goes by a path their owner does not close first (a direct deletion).
#include "../../tests/ModifyTestSupport.h"
#include "ResultViewsSupport.h"
#include "RevoScriptCalls.h"
#include "SeaWindowHolds.h"

#include "ui/CDlg1WInputPowerDataWnd.h"
#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgCorrectEtaMatrix.h"
#include "ui/CDlgDefinePartWnd.h"
#include "ui/CDlgEnergyCheckWnd.h"
#include "ui/CDlgInputPowerDataWnd.h"
#include "ui/CDlgLeakClfWnd.h"
#include "ui/CDlgMergeOrderWnd.h"
#include "ui/CDlgModifyDampingLayersWnd.h"
#include "ui/CDlgModifyShellWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"

#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgCavPcView.h"
#include "views/CCavViewBase.h"

#include "modify/CDlgEnergyCheck.h"
#include "shell/CRevoDoc.h"
#include "shell/CTrimOptDocument.h"
#include "shell/RevoCommandIds.h"

#include "model/CEtaMatrixCorrection.h"
#include "model/CHSEAModelData.h"

#include "ui/CDlgAddInputSubsystemWnd.h"
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDlgTrimAbsGraph.h"
#include "ui/CDlgTrimGapListWnd.h"

#include "graph/CGraphChart.h"

#include "model/CHSEAGeneralData.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimGap.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QEvent>
#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

const QString kFootwell = QStringLiteral("Footwell front-C-L");
const QString kFloor = QStringLiteral("Floor front-L");

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Deletes the model project at `index` as no path of the program announces it.
void DeleteDirectly(TestDocument& doc, int index)
{
    doc.projects.erase(doc.projects.begin() + index);
}

// The trim absorption chart keeps its model project by guard: the project deleted under the
// viewer that owns the chart, a row picked meanwhile draws nothing of it, and the chart closes.
TEST(WindowHoldsDirectDeletionTest, TrimAbsorptionChartLetsGoOfItsProject)
{
    TestDocument doc;
    CHSEAProject* project = doc.AddSampleModel(QStringLiteral("Base Model"));
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->GetASEAData()->UpdateCavityFunc(kFootwell), nullptr);
    const auto open = [&](bool averaged) -> QPointer<CDlgTrimAbsGraph> {
        if (averaged)
            return OpenTrimAbsPartGraphDialog(project, kFootwell, nullptr);
        return OpenTrimAbsGraphDialog(project, kFootwell, nullptr);
    };
    for (bool averaged : {false, true}) {
        SCOPED_TRACE(averaged ? "area-weighted chart" : "shell chart");
        if (!project) {
            project = doc.AddSampleModel(QStringLiteral("Base Model"));
            ASSERT_NE(project, nullptr);
            ASSERT_NE(project->GetASEAData()->UpdateCavityFunc(kFootwell), nullptr);
        }
        QPointer<CDlgTrimAbsGraph> chart = open(averaged);
        ASSERT_FALSE(chart.isNull());
        chart->SetCavity(kFloor, 1.0);
        ASSERT_EQ(chart->GetChart()->GetSeriesCount(), 1);

        DeleteDirectly(doc, 0);
        project = nullptr;
        chart->SetCavity(QStringLiteral("Hood"), 2.0); // reads the project it had
        EXPECT_EQ(chart->GetChart()->GetTitle(), QStringLiteral("Trim Absorption [Hood]"));
        EXPECT_EQ(chart->GetChart()->GetSeriesName(0), kFloor) << "nothing drawn of the gone project";
        Settle();
        EXPECT_TRUE(chart.isNull()) << "the chart closed";
        EXPECT_EQ(averaged ? static_cast<CDlgTrimAbsGraph*>(GetTrimAbsPartGraphDialog()) : GetTrimAbsGraphDialog(), nullptr);
    }
}

// The solve dialog keeps its model by guard and looks its position up at use: an earlier model
// gone, its own input powers are those of the model it shows; its model gone, it reads nothing
// of it and closes.
TEST(WindowHoldsDirectDeletionTest, SolveDialogFollowsItsModelAndClosesWhenItGoes)
{
    TestDocument doc;
    ASSERT_NE(doc.AddSampleModel(QStringLiteral("Base Model")), nullptr);
    ASSERT_NE(doc.AddSampleModel(QStringLiteral("Modified 1")), nullptr);
    CHSEAProject* mine = doc.AddSampleModel(QStringLiteral("Modified 2"));
    ASSERT_NE(mine, nullptr);
    QPointer<CDlgSolveWnd> dialog = OpenSolveDialog(2, true, nullptr);
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(dialog->Logic().OnInputSource(true));
    EXPECT_EQ(dialog->Logic().GetEditInputPowerRequest().index, 2);

    DeleteDirectly(doc, 1);
    ASSERT_EQ(doc.GetModelProject(1), mine);
    EXPECT_EQ(dialog->Logic().GetModelIndex(), 1);
    EXPECT_EQ(dialog->Logic().GetEditInputPowerRequest().index, 1) << "Edit Input Powers opens its own model's";
    EXPECT_EQ(dialog->Logic().GetModelProject(), mine);

    DeleteDirectly(doc, 1);
    dialog->Logic().FillCavityBox();
    EXPECT_EQ(dialog->Logic().GetCavities(), QStringList{});
    EXPECT_FALSE(dialog->Logic().SolveChecked());
    EXPECT_FALSE(dialog->isEnabled()) << "no input once its model went";
    Settle();
    EXPECT_TRUE(dialog.isNull()) << "the dialog closed";
    EXPECT_EQ(GetSolveDialog(), nullptr);
    EXPECT_TRUE(doc.ui.messages.isEmpty()) << doc.ui.messages.join('\n').toStdString();
}

// The input subsystem picker keeps its data set by guard, not by address: the set deleted, the
// picker offers nothing of it and closes; a new set is never taken for the gone one.
TEST(WindowHoldsDirectDeletionTest, InputSubsystemPickerLetsGoOfItsDataSet)
{
    TestDocument doc;
    doc.inputs.Add(QStringLiteral("Hood-F"));
    doc.inputs.Add(kFloor);
    CHSEAProject* project = doc.AddSampleModel(QStringLiteral("Base Model"));
    ASSERT_NE(project, nullptr);
    const CASEAModelData* data = project->GetASEAData();
    const auto makeSet = [&](const QString& name) {
        return new CHSEAGeneralData(name, project, ElementType::InputPowerData, data->GetFreqDomainType(),
                                    data->GetStartFreq(), data->GetEndFreq());
    };
    CHSEAGeneralData* set = makeSet(QStringLiteral("Inputs"));
    ASSERT_NE(set->CreateInputPowerFunc(QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower), nullptr);
    QPointer<CDlgAddInputSubsystemWnd> picker = OpenAddInputSubsystemDialog(0, nullptr);
    ASSERT_FALSE(picker.isNull());
    picker->Retarget(set, false, {});
    EXPECT_EQ(picker->Logic().GetCandidates(), QStringList{kFloor});

    project->DeleteChild(set);
    set = nullptr;
    EXPECT_EQ(picker->Logic().GetTarget(), nullptr);
    EXPECT_FALSE(picker->isEnabled());
    CHSEAGeneralData* other = makeSet(QStringLiteral("Inputs 2"));
    picker->Logic().ChooseSubsystem(kFloor);
    EXPECT_EQ(picker->Logic().OnOK(), nullptr) << "nothing is added to another set";
    EXPECT_EQ(other->GetChildCount(), 0);
    Settle();
    EXPECT_TRUE(picker.isNull()) << "the picker closed";
    EXPECT_EQ(GetAddInputSubsystemDialog(), nullptr);
}

// The trim layer dialog and the gap list keep the model data and the trim database by guard, and
// the layer dialog its trim through the guard of the trim map that holds it: the model project
// deleted under them, nothing reads or writes what went and both close as Cancel.
TEST(WindowHoldsDirectDeletionTest, LayerDialogAndGapListLetGoOfTheModelsTrims)
{
    TestDocument doc;
    CHSEAProject* project = doc.AddSampleModel(QStringLiteral("Base Model"));
    ASSERT_NE(project, nullptr);
    CASEAModelData* data = project->GetASEAData();
    CZoTrimDatabase* db = data->GetTrimDatabase();
    ASSERT_NE(db, nullptr);
    CZoTrimMapSet* faces = db->GetTrimSet(kFloor);
    ASSERT_NE(faces, nullptr);
    CZoTrimMap* map = faces->GetTrimMap(faces->GetFace(kFootwell));
    ASSERT_NE(map, nullptr);
    auto* gap = new CZoTrimGap;
    gap->SetName(QStringLiteral("Seat rail"));
    gap->SetLength(0.45);
    gap->CreateWidthFunc(data->GetOctaveManager(), 0.003);
    map->AddTrimGap(gap);

    // The layer dialog on the gap, as the gap list opens it.
    QPointer<CDlgModifyLayerWnd> layers =
        OpenModifyLayerDialog(data->GetModelData(), db, kFootwell, kFloor, gap, nullptr, nullptr);
    ASSERT_FALSE(layers.isNull());
    ASSERT_TRUE(layers->Logic().IsTargetAlive());
    QPointer<CDlgTrimGapListWnd> list = new CDlgTrimGapListWnd(map, data, data->GetModelData(), db, kFloor, kFootwell);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->show();
    ASSERT_EQ(list->GetList()->rowCount(), 1);

    DeleteDirectly(doc, 0);
    EXPECT_FALSE(layers->Logic().IsTargetAlive());
    EXPECT_EQ(layers->Logic().GetMaterials(), QStringList{}) << "no materials of a gone model";
    EXPECT_FALSE(layers->Logic().OnOK()) << "nothing written into a gone trim";
    layers->Logic().Undo();
    EXPECT_FALSE(layers->isEnabled());
    list->EditGap(0);
    EXPECT_EQ(GetModifyLayerDialog(), layers.data()) << "no layer dialog on a gone gap";
    EXPECT_FALSE(list->isEnabled());
    Settle();
    EXPECT_TRUE(layers.isNull()) << "the layer dialog closed";
    EXPECT_TRUE(list.isNull()) << "the gap list closed";
    EXPECT_TRUE(doc.ui.messages.isEmpty()) << doc.ui.messages.join('\n').toStdString();
}


// --- the table ------------------------------------------------------------------------------------

using revo_win_test::kWaitingForDialogAnswer;
const QString kCabin = QStringLiteral("Cabin front-");

/// The model project an element belongs to.
CHSEAProject* ModelOf(CMElement* element)
{
    for (CMElement* e = element; e; e = e->GetParent())
        if (auto* model = dynamic_cast<CHSEAProject*>(e))
            return model;
    return nullptr;
}

class WindowHoldsTableTest : public revo_win_test::ScriptedResultFixture {
public: // the cases below use the fixture's helpers
    void SetUp() override
    {
        ScriptedResultFixture::SetUp();
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
            m_env.messages << text;
            return (flags & 0xF) == IRevoUserInteraction::kYesNo ? IRevoUserInteraction::kIdYes
                                                                 : IRevoUserInteraction::kIdOk;
        });
    }
    void TearDown() override
    {
        CloseAll();
        Settle();
    }
    static void CloseAll()
    {
        CloseTrimAbsGraphDialog();
        CloseTrimAbsPartGraphDialog();
        CloseModifyLayerDialog();
        CloseModifyShellDialog();
        CloseModifyTrimDialog();
        CloseLeakClfDialog();
        CloseSolveDialog();
        CloseAddInputSubsystemDialog();
        Settle();
    }
    QString ModelPath(int index) { return m_script->ModelPath(index); }
    int IndexOf(const CHSEAProject* model) const
    {
        for (int i = 0; i < m_app.GetModelProjectCount(); ++i)
            if (m_app.GetModelProject(i) == model)
                return i;
        return -1;
    }
    void Press(int command)
    {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(command);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
        Settle();
    }
    template <class T>
    T* Shown() const
    {
        for (T* w : m_frame->findChildren<T*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    /// A fresh copy of the sample; the windows work on "Modified 2" (`m_model`), selected in the
    /// project window, with a listed result of its own (`m_result`) and its input set (`m_inputs`).
    void Fresh()
    {
        CloseAll();
        ASSERT_NE(m_app.ReopenDocumentFile(m_env.CopySample()), nullptr);
        Settle();
        m_model = nullptr;
        for (int i = 0; i < m_app.GetModelProjectCount(); ++i)
            if (m_app.GetModelProject(i)->GetName() == QLatin1String("Modified 2"))
                m_model = m_app.GetModelProject(i);
        ASSERT_NE(m_model, nullptr);
        m_base = m_model;
        m_result = MakeHoodResult(m_model->GetASEAData(), QStringLiteral("Result inputs"), QStringLiteral("Hood 1 mW"), 1e-3);
        ASSERT_NE(m_result, nullptr);
        const CASEAModelData* data = m_model->GetASEAData();
        auto* inputs = new CHSEAGeneralData(QStringLiteral("Hood inputs"), m_model, ElementType::InputPowerData,
                                            data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
        ASSERT_NE(inputs->CreateInputPowerFunc(QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower), nullptr);
        m_inputs = inputs;
        // An input set of the base model too: a load case of the trim optimisation.
        CHSEAProject* base = m_app.GetModelProject(0);
        const CASEAModelData* baseData = base->GetASEAData();
        auto* baseInputs = new CHSEAGeneralData(QStringLiteral("Base inputs"), base, ElementType::InputPowerData,
                                                baseData->GetFreqDomainType(), baseData->GetStartFreq(),
                                                baseData->GetEndFreq());
        ASSERT_NE(baseInputs->CreateInputPowerFunc(QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower), nullptr);
        m_baseInputs = baseInputs;
        m_app.GetDocument()->NotifyElementAdded(0, m_baseInputs);
        m_app.GetDocument()->NotifyElementAdded(IndexOf(m_model), m_inputs);
        m_app.GetDocument()->NotifyElementAdded(IndexOf(m_model), m_result);
        m_frame->GetProjectWindow()->SetActiveTab(IndexOf(m_model));
        Settle();
        m_env.messages.clear();
    }

    // The paths of the table, by name.
    void Delete(CMElement* element)
    {
        CDockTreeWnd* window = m_frame->GetProjectWindow();
        window->SetActiveTab(IndexOf(ModelOf(element)));
        ASSERT_TRUE(window->GetActiveTree()->SelectElement(element));
        window->DeleteSelection();
    }
    void Remove(CMElement* element)
    {
        CMElement* parent = element->GetParent();
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(parent, ModelOf(element)) << "a child of its model project";
        Call(ModelPath(IndexOf(ModelOf(element))), "Remove", DISPATCH_METHOD, {parent->IndexOfChild(element), true});
    }
    void RemoveModel(CHSEAProject* model) { Call(DocPath(), "RemoveModelProject", DISPATCH_METHOD, {IndexOf(model)}); }
    void Reopen() { Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {m_env.CopySample()}); }
    void Close() { Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD); }
    /// The model's analytical data read again from its model file, the former deleted.
    void Import(CHSEAProject* model)
    {
        CASEAModelData* former = model->GetASEAData(false);
        ASSERT_NE(former, nullptr);
        ASSERT_NE(model->ImportASEAData(m_env.Path(QStringLiteral("sample-car.ntf")), nullptr, false, 1, 0, 1), nullptr);
        model->DeleteChild(former);
    }
    /// Runs the path `name` of a row on what the case holds.
    void Apply(const QString& name, CMElement* element)
    {
        if (name == QLatin1String("Delete"))
            Delete(element);
        else if (name == QLatin1String("Remove"))
            Remove(element);
        else if (name == QLatin1String("Remove Model"))
            RemoveModel(m_model);
        else if (name == QLatin1String("Reopen"))
            Reopen();
        else if (name == QLatin1String("Close"))
            Close();
        else if (name == QLatin1String("Import"))
            Import(m_model);
        else
            ADD_FAILURE() << "no such path in the model program: " << name.toStdString();
    }

    CHSEAProject* m_model = nullptr;
    CMElement* m_inputs = nullptr;
    CMElement* m_baseInputs = nullptr;
};

/// A trim on the floor face of the model's trim database, so that the trim dialogs have one to edit.
CZoTrim* AddFloorTrim(CZoTrimDatabase* db)
{
    CZoTrimMapSet* faces = db ? db->GetTrimSet(kFloor) : nullptr;
    CZoTrimMap* map = faces ? faces->GetTrimMap(faces->GetFace(kFootwell)) : nullptr;
    if (!map)
        return nullptr;
    if (map->GetTrimCount() == 0)
        map->AddTrim(new CZoTrim);
    return map->GetTrim(0);
}

/// One row of the table: how its window opens, what a path leaves for the user to read, and for a
/// modal row (or a modal child) the step that runs the dialog.
struct Case {
    QString key;
    /// Opens the modeless window as the user does; null for a modal row.
    std::function<QWidget*(WindowHoldsTableTest&)> open;
    /// What Delete and Remove act on (the element the window holds).
    std::function<CMElement*(WindowHoldsTableTest&)> element;
    /// After a path: what the user reads (the window, null once closed).
    std::function<void(WindowHoldsTableTest&, const QString& path, QWidget* window)> check;
    /// Runs the row's modal dialog (on the window `open` gave, if any).
    std::function<void(WindowHoldsTableTest&, QWidget* window)> runModal;
    /// A modeless row's own modal child, run as the user runs it from the window.
    std::function<void(WindowHoldsTableTest&, QWidget* window)> runChild = {};
};

/// Clicks the window's button of that id, as the user does.
void Click(QWidget* window, int id)
{
    auto* button = window ? window->findChild<QPushButton*>(QString::number(id)) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

void ExpectClosed(WindowHoldsTableTest&, const QString&, QWidget* window)
{
    EXPECT_EQ(window, nullptr) << "the window closed";
}

/// Modify Shells, Modify Trims and Leaks: closed as Cancel, the user told the changes are not kept.
void ExpectClosedAsCancel(WindowHoldsTableTest& t, const QString& path, QWidget* window)
{
    EXPECT_EQ(window, nullptr) << "the window closed";
    // Remove Model, Reopen and Close close it first; an import going under it is told.
    if (path == QLatin1String("Import"))
        EXPECT_TRUE(t.m_env.messages.join('\n').contains(QStringLiteral("changes are not kept")))
            << t.m_env.messages.join('\n').toStdString();
}

CMElement* TheResult(WindowHoldsTableTest& t) { return t.m_result; }
CMElement* TheInputs(WindowHoldsTableTest& t) { return t.m_inputs; }

QWidget* OpenModifyTrims(WindowHoldsTableTest& t)
{
    if (!AddFloorTrim(t.m_model->GetASEAData()->GetTrimDatabase()))
        return nullptr;
    t.Press(RevoCmd::ModifyTrims);
    return GetModifyTrimDialog();
}

/// The trim of the floor face in the Modify Trims dialog's working copy.
CZoTrim* WorkingTrim(QWidget* trims)
{
    auto* dialog = qobject_cast<CDlgModifyTrimWnd*>(trims);
    return dialog ? AddFloorTrim(dialog->Logic().Session().GetWorkingDatabase()) : nullptr;
}

QWidget* OpenInputPower(WindowHoldsTableTest& t)
{
    t.Press(RevoCmd::InputPowerData);
    return t.Shown<CDlgInputPowerDataWnd>();
}

/// The modal rows are opened by the command that runs them.
std::function<void(WindowHoldsTableTest&, QWidget*)> RunCommand(int command)
{
    return [command](WindowHoldsTableTest& t, QWidget*) { t.Press(command); };
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    cases.push_back({QStringLiteral("CDlgTrimAbsGraph"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         auto* viewer = qobject_cast<CDlgCavPcView*>(
                             CContributionViewers::Open(RevoCmd::ResultCavityPowerContribution + 1, t.m_result, kCabin, t.m_frame));
                         if (!viewer)
                             return nullptr;
                         // The call a middle click on one of the viewer's rows makes.
                         return OpenTrimAbsGraphDialog(viewer->View().GetResult()->GetProject(),
                                                       viewer->View().GetCavity(), viewer);
                     },
                     TheResult, ExpectClosed, {}});
    cases.push_back({QStringLiteral("CDlgModifyShellWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         t.Press(RevoCmd::ModifyShells);
                         return GetModifyShellDialog();
                     },
                     {}, ExpectClosedAsCancel, {}});
    cases.push_back({QStringLiteral("CDlgLeakClfWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         t.Press(RevoCmd::ModifyLeaks);
                         return GetLeakClfDialog();
                     },
                     {}, ExpectClosedAsCancel, {}});
    cases.push_back({QStringLiteral("CDlgModifyTrimWnd"), OpenModifyTrims, {}, ExpectClosedAsCancel, {},
                     [](WindowHoldsTableTest&, QWidget* trims) { Click(trims, 1029); }}); // Calculation Options...
    cases.push_back({QStringLiteral("CDlgModifyLayerWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         QWidget* trims = OpenModifyTrims(t);
                         CZoTrim* trim = WorkingTrim(trims);
                         if (!trim)
                             return nullptr;
                         auto* dialog = qobject_cast<CDlgModifyTrimWnd*>(trims);
                         // The call Layers... makes on the chosen trim.
                         return OpenModifyLayerDialog(dialog->Logic().Session().GetModelData(),
                                                      dialog->Logic().Session().GetWorkingDatabase(), kFootwell,
                                                      kFloor, trim, nullptr, trims);
                     },
                     {}, ExpectClosed, {}});
    cases.push_back({QStringLiteral("CDlgModifyDampingLayersWnd"), OpenModifyTrims, {}, ExpectClosed,
                     [](WindowHoldsTableTest&, QWidget* trims) {
                         CZoTrim* trim = WorkingTrim(trims);
                         ASSERT_NE(trim, nullptr);
                         auto* dialog = qobject_cast<CDlgModifyTrimWnd*>(trims);
                         // The call Damping... makes on the chosen trim.
                         CDlgModifyDampingLayersWnd damping(dialog->Logic().Session().GetWorkingDatabase(), kFloor,
                                                            trim, nullptr, nullptr, nullptr, trims);
                         CZoModalDialogs::Exec(damping);
                     }});
    cases.push_back({QStringLiteral("CDlgSolveWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         t.Press(RevoCmd::Solve);
                         return GetSolveDialog();
                     },
                     {}, ExpectClosed, {}});
    cases.push_back({QStringLiteral("CDlgEnergyCheckWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         t.Press(RevoCmd::Solve);
                         return GetSolveDialog();
                     },
                     TheResult, ExpectClosed,
                     [](WindowHoldsTableTest& t, QWidget* solve) {
                         // The check a solve shows on its result.
                         CDlgEnergyCheck check(t.m_result);
                         CDlgEnergyCheckWnd window(check, solve);
                         CZoModalDialogs::Exec(window);
                     }});
    cases.push_back({QStringLiteral("CDlgAddInputSubsystemWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         QWidget* power = OpenInputPower(t);
                         if (!power)
                             return nullptr;
                         // The call Add... makes on the chosen set.
                         CDlgAddInputSubsystemWnd* picker = OpenAddInputSubsystemDialog(t.IndexOf(t.m_model), power);
                         if (picker)
                             picker->Retarget(dynamic_cast<CHSEAGeneralData*>(t.m_inputs), false, {});
                         return picker;
                     },
                     TheInputs, ExpectClosed, {}});
    cases.push_back({QStringLiteral("CDlgInputPowerDataWnd"), OpenInputPower, TheInputs,
                     [](WindowHoldsTableTest&, const QString& path, QWidget* window) {
                         if (path != QLatin1String("Delete") && path != QLatin1String("Remove")) {
                             EXPECT_EQ(window, nullptr) << "the window closed";
                             return;
                         }
                         ASSERT_NE(window, nullptr);
                         auto* power = static_cast<CDlgInputPowerDataWnd*>(window);
                         // The box reads "<name> (<number>)".
                         EXPECT_EQ(power->GetDataSetBox()->findText(QStringLiteral("Hood inputs ("), Qt::MatchStartsWith), -1)
                             << "the gone set left the list";
                         EXPECT_GE(power->GetDataSetBox()->findText(QStringLiteral("Result inputs ("), Qt::MatchStartsWith), 0)
                             << "the others stay";
                     },
                     {},
                     [](WindowHoldsTableTest&, QWidget* window) {
                         auto* power = static_cast<CDlgInputPowerDataWnd*>(window);
                         const int row = power->GetDataSetBox()->findText(QStringLiteral("Hood inputs ("), Qt::MatchStartsWith);
                         ASSERT_GE(row, 0);
                         power->GetDataSetBox()->setCurrentIndex(row);
                         Click(window, 4781); // Rename...
                     }});
    cases.push_back({QStringLiteral("CDlg1WInputPowerDataWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         t.Press(RevoCmd::OneWattInputPower);
                         return t.Shown<CDlg1WInputPowerDataWnd>();
                     },
                     TheInputs,
                     [](WindowHoldsTableTest&, const QString& path, QWidget* window) {
                         // Its base model stays through a set of Modified 2 going; a model removed
                         // closes the model dialogs first.
                         if (path == QLatin1String("Delete") || path == QLatin1String("Remove"))
                             EXPECT_NE(window, nullptr) << "the base model's window stays";
                         else
                             EXPECT_EQ(window, nullptr) << "the window closed";
                     },
                     {}});
    cases.push_back({QStringLiteral("CDlgDefinePartWnd"), {}, TheResult, {}, RunCommand(RevoCmd::DefineTrimParts)});
    cases.push_back({QStringLiteral("CDlgCavityVolWnd"), {}, TheResult, {}, RunCommand(RevoCmd::CavityVolumes)});
    cases.push_back({QStringLiteral("CDlgMergeOrderWnd"), {}, TheResult, {}, RunCommand(RevoCmd::MergeOrder)});
    cases.push_back({QStringLiteral("CDlgCorrectEtaMatrix"), {}, TheResult, {},
                     [](WindowHoldsTableTest& t, QWidget*) {
                         // The correction a hybrid build shows.
                         CEtaMatrixCorrection correction(t.m_model->GetHSEAData());
                         correction.CheckAndCorrect();
                         t.m_app.GetDocument();
                         CDlgCorrectEtaMatrix dialog(correction, true, t.m_frame);
                         CZoModalDialogs::Exec(dialog);
                     }});
    cases.push_back({QStringLiteral("CDlgTrimOptWnd"),
                     [](WindowHoldsTableTest& t) -> QWidget* {
                         return OpenTrimOptDialog(std::make_unique<CTrimOptDocument>(*t.m_app.GetDocument()), kCabin, t.m_frame);
                     },
                     [](WindowHoldsTableTest& t) { return t.m_baseInputs; }, ExpectClosed, {}});
    return cases;
}

TEST(WindowHoldsTableRowsTest, EveryRowOfTheTableHasItsCase)
{
    const auto rows = sea_window_holds::RowsIn(QStringLiteral("revo"), {QStringLiteral("revo/modify/ui/")});
    ASSERT_FALSE(rows.empty()) << sea_window_holds::TablePath().toStdString();
    EXPECT_EQ(sea_window_holds::CasesMismatch(rows, Cases()), QString());
}

TEST_F(WindowHoldsTableTest, EachPathOfEachRowLeavesTheWindowClosedOrShowingWhatIsThere)
{
    const auto rows = sea_window_holds::RowsIn(QStringLiteral("revo"), {QStringLiteral("revo/modify/ui/")});
    const std::vector<Case> cases = Cases();
    for (const auto& row : rows) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        ASSERT_NE(c, nullptr) << sea_window_holds::KeyOf(row).toStdString();
        if (!c->open || c->runModal)
            continue; // modal: below
        for (const QString& path : row.paths) {
            SCOPED_TRACE((c->key + QStringLiteral(" / ") + path).toStdString());
            Fresh();
            QPointer<QWidget> window = c->open(*this);
            ASSERT_FALSE(window.isNull());
            ASSERT_TRUE(window->isVisible());
            CMElement* element = c->element ? c->element(*this) : m_result;
            Apply(path, element);
            Settle();
            EXPECT_EQ(Read(), QStringLiteral("answered"));
            c->check(*this, path, window.data());
        }
    }
}

TEST_F(WindowHoldsTableTest, AModalRowOrChildIsAnsweredBusyUntilItCloses)
{
    const auto rows = sea_window_holds::RowsIn(QStringLiteral("revo"), {QStringLiteral("revo/modify/ui/")});
    const std::vector<Case> cases = Cases();
    for (const auto& row : rows) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        ASSERT_NE(c, nullptr);
        const auto run = c->runModal ? c->runModal : c->runChild;
        if (!run)
            continue;
        SCOPED_TRACE(c->key.toStdString());
        // The paths a script can take while the dialog runs; the menus are blocked meanwhile.
        QStringList scripted;
        for (const QString& path : row.paths)
            if (path == QLatin1String("Remove") || path == QLatin1String("Remove Model") || path == QLatin1String("Reopen")
                || path == QLatin1String("Close"))
                scripted << path;
        ASSERT_FALSE(scripted.isEmpty());
        Fresh();
        QPointer<QWidget> window = c->open ? c->open(*this) : nullptr;
        if (c->open)
            ASSERT_FALSE(window.isNull());
        QStringList during;
        QStringList dialogs;
        bool stayed = true;
        {
            revo_win_test::ModalAnswers answers([&](QDialog* dialog) {
                dialogs << QString::fromLatin1(dialog->metaObject()->className());
                for (const QString& path : scripted) {
                    during << path + QStringLiteral(": ") + Outcome([&] { Apply(path, c->element ? c->element(*this) : m_result); });
                    Settle();
                    stayed = stayed && dialog->isVisible() && (!c->open || (window && window->isVisible()));
                }
                dialog->reject();
            });
            run(*this, window);
        }
        if (c->runModal)
            EXPECT_EQ(dialogs, QStringList{c->key}) << "the row's dialog ran, alone";
        else
            EXPECT_EQ(dialogs.size(), 1) << "the window's child ran, alone: " << dialogs.join(',').toStdString();
        QStringList busy;
        for (const QString& path : scripted)
            busy << path + QStringLiteral(": ") + kWaitingForDialogAnswer;
        EXPECT_EQ(during, busy);
        EXPECT_TRUE(stayed) << "the dialog and its window stayed";
        if (!window)
            continue;
        // The dialog closed, the same call goes through and the window lets go.
        EXPECT_EQ(Outcome([&] { Close(); }), QStringLiteral("answered"));
        Settle();
        EXPECT_TRUE(window.isNull()) << "the window closed";
    }
}

} // namespace
