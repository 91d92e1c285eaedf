// Every command that starts the model program, run as a user runs it (its button or menu
// command) while the model program cannot be had: once a program that ends at once serves
// "Revo.Application", once a stand-in that starts but refuses to open the document. In each case
// the design program goes on, the user is told why in words that name the cause, and no progress
// window is left open.
#include "L6WinTestSupport.h"

#include "analyses/ui/CDlgWizL6FlatSample.h"
#include "analyses/ui/CDlgWizTransferToFem.h"
#include "automation/CDispatch.h"
#include "automation/CRevoWrapper.h"
#include "core/CProgressState.h"
#include "core/HarloSharedFunctions.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "framework/CJoltWrapper.h"
#include "framework/CZoMessageSink.h"
#include "framework/ui/CColorButton.h"
#include "framework/ui/CZoModalDialogs.h"
#include "presentation/CHarloSheetDoc.h"
#include "shell/HarloCommandIds.h"
#include "ui/CDlgProgress.h"
#include "ui/CHarloFrame.h"
#include "ui/CSummaryFrame.h"
#include "ui/SummaryCommandIds.h"

#include "SeaStandInScripts.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include <cctype>
#include <functional>

using namespace l6_win_test;

namespace {

/// The stand-in's model program: it starts and answers, but its documents cannot be opened.
const char* const kRefusingRevo = R"({"objects": {"app": {
    "ProjectFile": null, "GetProcessID": "$pid", "SetVisible": null, "CloseProjectFile": null,
    "OpenProjectFile": {"error": [1, "The document is locked by another user."]},
    "CloseWindows": {"quit": true}, "Quit": {"quit": true}}}})";

enum class Failure { CannotStart, CannotOpen };

class ModelProgramFailureTest : public L6WinTest {
public: // the cases use these
    using L6WinTest::m_app;
    using L6WinTest::m_dir;
    using L6WinTest::m_models;
    using L6WinTest::m_system;
    using L6WinTest::OpenBar;
    using L6WinTest::Project;
    bool RegisterSummary() const override { return true; }
    void SetUp() override
    {
#ifndef SEA_FAKE_SIBLING
        GTEST_SKIP() << "the siblings' stand-in is not part of this build";
#else
        L6WinTest::SetUp();
        CDispatch::SetStartTimeout(60000);
        // What the last guard says goes where the tests read the program's messages.
        m_previousSink = CZoMessageSink::SetHandler([this](const QString& text) { m_ui->messages << text; });
        // Every dialog a command opens on its way is answered: the level dialog with level 2
        // ticked for the first model, every other one cancelled.
        m_previousAnswer = CZoModalDialogs::SetAnswer([this](QDialog& dialog) {
            m_dialogs << QString::fromLatin1(dialog.metaObject()->className());
            if (auto* levels = qobject_cast<CDlgSetLevelToCalcWnd*>(&dialog)) {
                const auto& rows = levels->Rules().Rows();
                for (size_t r = 0; r < rows.size(); ++r)
                    if (rows[r].model == m_models[0])
                        if (QTableWidgetItem* item = levels->Grid()->item(
                                CDlgSetLevelToCalcWnd::GridRow(int(r)), CDlgSetLevelToCalcWnd::GridColumn(CDlgSetLevelToCalc::kL2)))
                            item->setCheckState(Qt::Checked);
                dialog.accept();
                return;
            }
            // The flat sample's bar: its Calculate IL/Alpha, then closed.
            if (auto* flatSample = qobject_cast<CDlgWizL6FlatSample*>(&dialog))
                flatSample->Button(CDlgWizL6FlatSample::kCalculate)->click();
            dialog.reject();
        });
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
#endif
    }
    void TearDown() override
    {
        if (!m_app)
            return;
        CZoModalDialogs::SetAnswer(m_previousAnswer);
        CZoMessageSink::SetHandler(m_previousSink);
        CDlgWizTransferToFem::SetCalcMaker(nullptr);
        if (CDlgWizTransferToFem* bar = CDlgWizTransferToFem::Current())
            bar->close();
        Settle();
        L6WinTest::TearDown();
    }
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    /// The model program as the case wants it.
    void Serve(Failure failure)
    {
        if (failure == Failure::CannotStart) {
            m_program = QStandardPaths::findExecutable(QStringLiteral("false"));
            ASSERT_FALSE(m_program.isEmpty());
            CSettingsStore(CDispatch::kProgramsKey).WriteString(CRevoWrapper::kClassName, m_program);
            return;
        }
        StandIn(CRevoWrapper::kClassName, kRefusingRevo);
        m_program = StandInProgram();
    }
    /// `className` starts the siblings' stand-in, scripted with `script`.
    void StandIn(const QString& className, const QByteArray& script)
    {
        const QString dir = m_dir.filePath(QStringLiteral("stand-ins"));
        QDir().mkpath(dir);
        qputenv("SEA_FAKE_DIR", dir.toUtf8());
        QFile file(dir + QLatin1Char('/') + className + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script);
        CSettingsStore(CDispatch::kProgramsKey).WriteString(className, StandInProgram());
    }
    static QString StandInProgram()
    {
#ifdef SEA_FAKE_SIBLING
        return QStringLiteral(SEA_FAKE_SIBLING);
#else
        return QString();
#endif
    }

    template <class T>
    T* Child()
    {
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<T*>(w))
                return f;
        return nullptr;
    }
    /// The first model and its first acoustic SYSTEM alone to calculate.
    void OneSystemToCalculate()
    {
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m)
            project->GetModel(m)->SetCalcCheck(m == m_models[0]);
        CHarloSystemGroup* group = project->GetModel(m_models[0])->GetSystemGroup(kHarloKindAcoustic);
        ASSERT_GT(group->GetSystemCount(), 0);
        m_systemName = group->GetSystem(0)->GetName();
        for (int s = 0; s < group->GetSystemCount(); ++s)
            group->GetSystem(s)->SetEnabled(s == 0 ? 1 : 0);
    }
    /// The structural design sheet of the first model, made a FEM model, and another model; null
    /// where it does not open.
    CHarloSheetFrame* FemSheet()
    {
        CHarloModelData* model = Project()->GetModel(m_models[0]);
        CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindStructural);
        CHarloSystem* system = group && group->GetSystemCount() > 0 ? group->GetSystem(0) : nullptr;
        if (!system)
            return nullptr;
        system->GetOrAddPartsEtl(model->GetOctaveManager(), 0);
        model->SetSourceType(CHarloSheetDoc::kFennicSource);
        model->SetID(CHarloSheetDoc::kFemModelType);
        CZoArray<int> models;
        models.Add(m_models[0]);
        models.Add(m_models[1]);
        if (!m_app->OpenSheetWindow(system->GetName(), models, kHarloKindStructural))
            return nullptr;
        CHarloSheetFrame* sheet = Child<CHarloSheetFrame>();
        if (sheet)
            sheet->OnUpdateSheet();
        return sheet;
    }
    /// The sheet's models' panels' plate data as a former import left them.
    void PlateDataRead()
    {
        for (int slot : {0, 1}) {
            CHarloModelData* model = Project()->GetModel(m_models[slot]);
            CZoArray<PLATEPROP>& props = model->GetPlateProps();
            props.SetSize(model->GetSubsystemList(1).GetSize());
            for (int i = 0; i < props.GetSize(); ++i) {
                props[i].dDensity = 7800.0;
                props[i].dThickness = props[i].dThickness2 = 0.0008;
                props[i].dAreaDensity = 7800.0 * 0.0008;
            }
        }
    }
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
        button->click();
    }
    /// The progress windows on the screen.
    static int ProgressWindows()
    {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CDlgProgress*>(w) && w->isVisible())
                ++shown;
        return shown;
    }

    CZoMessageSink::Handler m_previousSink;
    CZoModalDialogs::Answer m_previousAnswer;
    QStringList m_dialogs;
    QString m_program;
    QString m_systemName;
};

/// One command as a user starts it, and what it must leave besides the common checks.
struct Case {
    const char* name;
    std::function<void(ModelProgramFailureTest&)> run;
    std::function<void(ModelProgramFailureTest&)> after = {};
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // The structural design sheet's Transfer to FEM on a FEM model whose panels have no
        // plate data yet: they would be read from the model program before the bar opens.
        {"Transfer to FEM",
         [](ModelProgramFailureTest& t) {
             CHarloSheetFrame* sheet = t.FemSheet();
             ASSERT_NE(sheet, nullptr);
             ASSERT_EQ(t.Project()->GetModel(t.m_models[0])->GetPlateProps().GetSize(), 0);
             ModelProgramFailureTest::Click(sheet->Button(CHarloSheetFrame::TransferToFem));
         },
         [](ModelProgramFailureTest& t) {
             EXPECT_EQ(CDlgWizTransferToFem::Current(), nullptr) << "no bar opens without the panels' data";
             EXPECT_EQ(t.Project()->GetModel(t.m_models[0])->GetPlateProps().GetSize(), 0)
                 << "no half-read plate data passes for the panels'";
         }},
        // The FEM bar's Calculate Equivalent Stiffness, the plate data read before: the plates'
        // materials come from the model program.
        {"FEM bar: Calculate Equivalent Stiffness",
         [](ModelProgramFailureTest& t) {
             t.PlateDataRead();
             CHarloSheetFrame* sheet = t.FemSheet();
             ASSERT_NE(sheet, nullptr);
             ModelProgramFailureTest::Click(sheet->Button(CHarloSheetFrame::TransferToFem));
             CDlgWizTransferToFem* bar = CDlgWizTransferToFem::Current();
             ASSERT_NE(bar, nullptr);
             ModelProgramFailureTest::Click(bar->Button(CDlgWizTransferToFem::kStiffness));
         }},
        // The summary's Calculate ETLs, the first model to level 2.
        {"summary: Calculate ETLs",
         [](ModelProgramFailureTest& t) {
             t.OneSystemToCalculate();
             t.m_app->OpenSummary(kHarloKindAcoustic);
             CSummaryFrame* summary = t.Child<CSummaryFrame>();
             ASSERT_NE(summary, nullptr);
             ModelProgramFailureTest::Click(summary->GetBar()->Button(SummaryCmd::CalculateEtls));
         }},
        // The program's Calculate ETLs with the SYSTEM's design sheet the active window.
        {"sheet: Calculate ETLs",
         [](ModelProgramFailureTest& t) {
             t.OneSystemToCalculate();
             CZoArray<int> models;
             models.Add(t.m_models[0]);
             models.Add(t.m_models[1]);
             ASSERT_TRUE(t.m_app->OpenSheetWindow(t.m_systemName, models, kHarloKindAcoustic));
             CHarloSheetFrame* sheet = t.Child<CHarloSheetFrame>();
             ASSERT_NE(sheet, nullptr);
             sheet->OnUpdateSheet();
             t.m_app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(sheet);
             t.m_app->GetMainFrame()->OnCommand(HarloCmd::CalculateEtls);
         }},
        // The L6 results bar's Flat Sample of "Felt", whose first model has a case not
        // calculated yet: its Calculate IL/Alpha runs the case on the flat-sample rig and the
        // model program.
        {"L6 results: Flat Sample, Calculate IL/Alpha",
         [](ModelProgramFailureTest& t) {
             auto* felt = dynamic_cast<CMirelData*>(t.m_system[0]->GetMirelPartFunc(QStringLiteral("Felt"), CMakeL6Results::kTrimsTarget));
             ASSERT_TRUE(felt && felt->GetFlatSample());
             felt->GetFlatSample()->AddCase({0, 1}, {2.0, 10.0});
             const QString jolt = t.m_dir.filePath(QStringLiteral("jolt"));
             QDir().mkpath(jolt);
             for (const char* name : {"Jolt_BASE.revo", "Jolt_BASE.quill"}) {
                 QFile f(jolt + QLatin1Char('/') + QLatin1String(name));
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write("the stand-ins never read it");
             }
             t.StandIn(CJoltWrapper::kClassName, SeaStandInScripts::JoltRig(jolt));
             CDlgShowL6Results* bar = t.OpenBar();
             ASSERT_EQ(bar->GetSelectedPart(), 1) << "Felt";
             ModelProgramFailureTest::Click(bar->Button(CDlgShowL6Results::FlatSample));
             EXPECT_TRUE(t.m_dialogs.contains(QStringLiteral("CDlgWizL6FlatSample")));
         }},
        // The project window's Define Ref. Area on the default model, whose SYSTEMs have no parts
        // yet: they are read from the model program first.
        {"project window: Define Ref. Area",
         [](ModelProgramFailureTest& t) {
             CHarloFrame* frame = t.Child<CHarloFrame>();
             ASSERT_NE(frame, nullptr);
             t.m_app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(frame);
             t.m_app->GetMainFrame()->UpdateCommandUi();
             ModelProgramFailureTest::Click(frame->GetBar()->Button(HarloCmd::DefineRefArea));
         }},
    };
    return cases;
}

class ModelProgramFailureCaseTest : public ModelProgramFailureTest,
                                    public ::testing::WithParamInterface<std::tuple<int, Failure>> {};

TEST_P(ModelProgramFailureCaseTest, TheProgramGoesOnAndSaysWhy)
{
    const Case& c = Cases().at(size_t(std::get<0>(GetParam())));
    const Failure failure = std::get<1>(GetParam());
    Serve(failure);
    ASSERT_FALSE(HasFatalFailure());
    m_ui->messages.clear();

    c.run(*this);
    ASSERT_FALSE(HasFatalFailure());
    Settle();

    // The program is still there, and nothing of the command's progress.
    ASSERT_NE(m_app->GetMainFrame(), nullptr);
    EXPECT_TRUE(m_app->GetMainFrame()->isVisible());
    EXPECT_EQ(GetProgressDlg(), nullptr);
    EXPECT_EQ(ProgressWindows(), 0);
    // The user is told, in words naming the cause.
    const QString told = m_ui->messages.join(QLatin1Char('\n'));
    if (failure == Failure::CannotStart) {
        EXPECT_TRUE(told.contains(QStringLiteral("Failed to run Revo application.")) && told.contains(m_program))
            << told.toStdString();
    } else {
        EXPECT_TRUE(told.contains(QStringLiteral("could not be opened")) || told.contains(QStringLiteral("locked by another user")))
            << told.toStdString();
    }
    if (c.after)
        c.after(*this);
    // And it still works: the project window's commands answer.
    EXPECT_NE(Child<CHarloFrame>(), nullptr);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, Failure>>& info)
{
    std::string name = Cases().at(size_t(std::get<0>(info.param))).name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (std::get<1>(info.param) == Failure::CannotStart ? "_cannot_start" : "_cannot_open");
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, ModelProgramFailureCaseTest,
                         ::testing::Combine(::testing::Range(0, int(Cases().size())),
                                            ::testing::Values(Failure::CannotStart, Failure::CannotOpen)),
                         CaseName);

} // namespace
