// The modification windows of the model program, taken row by row from the table of what the
// windows hold (docs/window-holds.md): each row's window opened as the user opens it on a copy of
// the sample, then each path the row names applied; the program still answers and the window is
// closed or shows nothing of what went. Modal rows and windows with a modal child of their own
// are answered busy while that dialog runs. Below the table, what each window does when the
// object it holds goes by a path its owner does not close first (a direct deletion).
#include "../../tests/ModifyTestSupport.h"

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
    const auto open = [&](bool part) -> QPointer<CDlgTrimAbsGraph> {
        if (part)
            return OpenTrimAbsPartGraphDialog(project, kFootwell, nullptr);
        return OpenTrimAbsGraphDialog(project, kFootwell, nullptr);
    };
    for (bool part : {false, true}) {
        SCOPED_TRACE(part ? "part chart" : "shell chart");
        if (!project) {
            project = doc.AddSampleModel(QStringLiteral("Base Model"));
            ASSERT_NE(project, nullptr);
            ASSERT_NE(project->GetASEAData()->UpdateCavityFunc(kFootwell), nullptr);
        }
        QPointer<CDlgTrimAbsGraph> chart = open(part);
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
        EXPECT_EQ(part ? static_cast<CDlgTrimAbsGraph*>(GetTrimAbsPartGraphDialog()) : GetTrimAbsGraphDialog(), nullptr);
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

} // namespace
