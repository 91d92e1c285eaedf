// A newcomer's walk through the design program, against a real model program: a design project
// of the sample car with two models, a third added by hand through "Add/Del. Model" from the
// model program's document, its input cavities and acoustic SYSTEMs given in "Define SYSTEM",
// the name mapping confirmed, and "Calculate ETLs" on the summary: the added model is a column
// of the summary under its model-program name, and its column shows the ETLs just calculated.
#include "SummaryWinTestSupport.h"

#include "ui/tests/ModalTestSupport.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgMakeUserPartsWnd.h"
#include "ui/CDlgSetRevoProjectWnd.h"
#include "ui/CDlgWizardBarWnd.h"
#include "ui/CHarloFilePrompt.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloView.h"
#include "ui/SummaryCommandIds.h"

#include "etl/ui/CDlgSetLevelToCalcWnd.h"

#include "shell/HarloCommandIds.h"

#include "automation/CDispatch.h"
#include "framework/ui/CColorButton.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>

namespace {

/// The acoustic SYSTEMs of the sample: the cavities they join and the panels between them.
struct AcousticSystem {
    const char* name;
    QStringList panels;
    QStringList cavities;
};

const AcousticSystem kSystems[] = {
    {"Dash", {"Dash upper", "Dash lower-L", "Dash lower-R"},
     {"Engine bay", "Cabin front", "Footwell front-C-L", "Footwell front-C-R"}},
    {"Floor", {"Floor seat-L", "Floor seat-R", "Tunnel"}, {"Underbody", "Cabin front"}},
    {"Windscreen", {"Windscreen"}, {"Exterior front", "Cabin front"}},
    {"Front doors", {"Door front-L", "Door front-R", "Door glass front-L", "Door glass front-R"},
     {"Exterior side-L", "Exterior side-R", "Cabin front"}},
    {"Roof", {"Roof front"}, {"Exterior roof", "Cabin front"}},
    {"Front end", {"Dash upper", "Windscreen"}, {"Engine bay", "Exterior front", "Cabin front"}},
};

const QStringList kInputCavities = {"Engine bay", "Underbody", "Exterior front", "Exterior side-L", "Exterior side-R",
                                    "Exterior roof"};

/// Sets the check of every row of a check list to whether its text is in `names`, as clicks do.
void CheckExactly(QListWidget* list, const QStringList& names)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const Qt::CheckState want = names.contains(item->text()) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != want) {
            list->setCurrentRow(i);
            item->setCheckState(want);
        }
    }
}

class NewcomerWalkTest : public SummaryWinTest {
protected:
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not part of this build";
#else
        SummaryWinTest::SetUp();
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"),
                                                                         QStringLiteral(REVO_PROGRAM)));
        CDispatch::SetStartTimeout(60000);
        for (const char* name : {"sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    Path(QLatin1String(name))))
                << name;
        // The project the newcomer starts from: the sample without its last model.
        QString error;
        std::unique_ptr<CHarloProject> sample =
            CHarloDoc::ReadProjectFile(SeaSourceDir() + QStringLiteral("/examples/sample-car.hlo"), &error);
        ASSERT_TRUE(sample) << error.toStdString();
        m_added = sample->GetModel(sample->GetModelCount() - 1)->GetLink()->GetModelProjectIndex();
        m_addedName = sample->GetModel(sample->GetModelCount() - 1)->GetName();
        sample->DeleteModel(sample->GetModelCount() - 1);
        m_project = Path(QStringLiteral("walk.hlo"));
        ASSERT_EQ(CHarloDoc::WriteProjectFile(m_project, *sample), QString());
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        CHarloFilePrompt::SetAnswer([this](const CHarloFilePrompt::Request& r) -> QStringList {
            if (r.kind == CHarloFilePrompt::Kind::OpenMany)
                return {Path(QStringLiteral("sample-car-input.txt"))};
            if (r.filter.contains(QLatin1String(".revo")))
                return {Path(QStringLiteral("sample-car.revo"))};
            return {};
        });
        // A dialog nobody answers would hang the run: name it and close it.
        m_watch.setInterval(120000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == m_lastModal && !ModalsInAction().contains(modal)) {
                ADD_FAILURE() << "unanswered dialog " << modal->metaObject()->className();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
            m_lastModal = modal;
        });
        m_watch.start();
#endif
    }
    void TearDown() override
    {
        m_watch.stop();
        CHarloFilePrompt::SetAnswer({});
        SummaryWinTest::TearDown();
    }

    CHarloView* View() { return Frame().ProjectFrames().front()->GetView(); }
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
    std::string Messages() const { return m_ui->messages.join(QLatin1Char('\n')).toStdString(); }

    int m_added = -1;
    QString m_addedName;
    QTimer m_watch;
    QWidget* m_lastModal = nullptr;
};

} // namespace

TEST_F(NewcomerWalkTest, AModelAddedByHandIsCalculatedAndShownInTheSummary)
{
    const int before = Project()->GetModelCount();

    // Add/Del. Model > From a Revo project file: the document, its model project, the input power.
    OnModal<CDlgWizardBarWnd>([this](CDlgWizardBarWnd* bar) {
        OnModal<CDlgSetRevoProjectWnd>([this](CDlgSetRevoProjectWnd* dlg) {
            ButtonOf(dlg, 1105)->click();
            dlg->findChild<QComboBox*>(QStringLiteral("Combo1143"))->setEditText(QStringLiteral("Cabin front"));
            OnModal<CDlgSelRevoModelWnd>([this](CDlgSelRevoModelWnd* select) {
                select->findChild<QListWidget*>(QStringLiteral("List1331"))->setCurrentRow(m_added);
                ClickOk(select);
            });
            ButtonOf(dlg, 1032)->click();
            ButtonOf(dlg, 1102)->click();
            ClickOk(dlg);
        });
        bar->Step(1321)->click();
    });
    Frame().OnCommand(HarloCmd::AddDelModel);
    ASSERT_EQ(Project()->GetModelCount(), before + 1) << Messages();
    const int added = before;
    CHarloModelData* model = Project()->GetModel(added);
    // Named as in the model program and shown after the others; the program says what is next.
    EXPECT_EQ(model->GetName(), m_addedName);
    int lastOrder = 0;
    for (int m = 0; m < added; ++m)
        lastOrder = std::max(lastOrder, Project()->GetModel(m)->GetDisplayOrder());
    EXPECT_EQ(model->GetDisplayOrder(), lastOrder + 1);
    EXPECT_TRUE(m_ui->messages.filter(QStringLiteral("Define SYSTEM")).size() == 1) << Messages();
    EXPECT_EQ(GetProgressLevel(Project()), 40) << "the new model's SYSTEMs are the next step";

    // Define SYSTEM: its input cavities, then the components of every acoustic SYSTEM, enabled.
    SelectModel(added);
    OnModal<CDlgDefSystemComponentsWnd>([](CDlgDefSystemComponentsWnd* def) {
        OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* inputs) {
            inputs->List()->selectAll();
            if (inputs->List()->count() > 0)
                ButtonOf(inputs, 4538)->click();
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
        for (const AcousticSystem& system : kSystems) {
            SCOPED_TRACE(system.name);
            OnModal<CDlgMakeUserPartsWnd>([&system](CDlgMakeUserPartsWnd* make) {
                CheckExactly(make->List(1331), system.cavities);
                CheckExactly(make->List(1332), system.panels);
                ClickOk(make);
                if (make->isVisible()) {
                    ADD_FAILURE() << "the SYSTEM was not stored";
                    make->reject();
                }
            });
            const auto rows = def->List()->findItems(QLatin1String(system.name), Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1);
            def->List()->setCurrentCell(rows.front()->row(), 1);
            ButtonOf(def, 1023)->click();
        }
        def->findChild<QCheckBox*>(QStringLiteral("Check1003"))->setChecked(true);
        ButtonOf(def, 1)->click();
    });
    Frame().OnCommand(HarloCmd::DefineSystem);
    EXPECT_GE(GetProgressLevel(model), 70) << Messages();
    EXPECT_GE(GetProgressLevel(Project()), 70) << Messages();

    // The name mapping, confirmed.
    OnModal<CDlgBenchmarkMappingTableWnd>([](CDlgBenchmarkMappingTableWnd* map) {
        map->SelectCategory(3);
        ButtonOf(map, 8)->click();
    });
    Frame().OnCommand(HarloCmd::NameMapping);
    ASSERT_EQ(GetProgressLevel(Project()), 80) << Messages();

    // The summary shows the new model as a column, still without values.
    CSummaryFrame* frame = OpenSummary(2);
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    const int column = doc.GetColumnOfModel(added);
    ASSERT_GE(column, 0) << "the added model is a column of the summary";
    EXPECT_EQ(doc.GetColumnNames().GetAt(column), m_addedName);
    ASSERT_GT(doc.GetRowCount(), 0);
    for (int r = 0; r < doc.GetRowCount(); ++r)
        EXPECT_EQ(doc.CellText(r, column), QString()) << doc.GetRowSubsystem(r).toStdString();

    // Calculate ETLs: the levels as they are, the long calculation confirmed. Only the added
    // model is ticked, so that the walk calculates what it is about.
    for (int m = 0; m < Project()->GetModelCount(); ++m)
        Project()->GetModel(m)->SetCalcCheck(m == added);
    OnModal<CDlgSetLevelToCalcWnd>([](CDlgSetLevelToCalcWnd* levels) { ClickOk(levels); });
    m_ui->messages.clear();
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    frame->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    ASSERT_FALSE(m_ui->messages.isEmpty());
    EXPECT_TRUE(m_ui->messages.last().startsWith(QStringLiteral("Process is complete."))) << Messages();

    // Its column now holds the ETLs of every SYSTEM, as the summary shows them.
    doc.UpdateEtlMatrix();
    for (int r = 0; r < doc.GetRowCount(); ++r) {
        bool ok = false;
        doc.CellText(r, column).toDouble(&ok);
        EXPECT_TRUE(ok) << doc.GetRowSubsystem(r).toStdString() << ": \"" << doc.CellText(r, column).toStdString() << '"';
    }
    frame->close();
}
