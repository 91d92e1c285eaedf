// The model program's basic loop, as a user goes through it: File > New from the sample car's
// model file, a one-watt input at the engine bay, a solve from the solve dialog, the SPL table of
// the cabin, whose levels must be those a script gets from a real automation server for the same
// model. And Cancel in the middle of a long solve of a generated 2,000-subsystem model: the solve
// stops and the result that existed stays as it was. And a newcomer's first input powers and solve.
#include "RevoRunSupport.h"
#include "RevoWinTestSupport.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlg1WInputPowerDataWnd.h"
#include "ui/CDlgAddInputSubsystemWnd.h"
#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgConfigFreq.h"
#include "ui/CDlgEditInputValuesWnd.h"
#include "ui/CDlgInputPowerDataWnd.h"
#include "ui/CDlgSelectSrc.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgShowDataWnd.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CPSheetNewModelWnd.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoWinApp.h"

#include "exchange/CModelImporter.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "automation/CDispatch.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxCalc.h"
#include "gfx/COctaveManager.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"

#include "ModelGenerator.h"
#include "SeaRevoServer.h"

#include <QAbstractButton>
#include <QFile>
#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <unistd.h>

using namespace revo_win_test;

namespace {

/// Answers the modal dialogs that come up, in order, as a user would, through the program's
/// modal seam; a step returns false when the dialog is not its own. A dialog no step expects
/// fails the test naming it and is cancelled, so the call that opened it returns.
class ModalScript {
public:
    using Step = std::function<bool(QWidget*)>;
    ModalScript()
        : m_answers([this](QDialog* dialog) {
              // Counted first: the step may open the next step's dialog before it returns.
              const size_t step = m_next++;
              if (step < m_steps.size() && m_steps[step](dialog))
                  return;
              m_next = step;
              ADD_FAILURE() << "no step of the script expected the dialog " << dialog->metaObject()->className()
                            << " \"" << dialog->windowTitle().toStdString() << "\" (step " << step + 1 << " of "
                            << m_steps.size() << ")";
          })
    {
    }
    void Add(Step step) { m_steps.push_back(std::move(step)); }
    bool Done() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    ModalAnswers m_answers;
};

/// The sample car's levels of the cabin as a script gets them from `revo --automation`.
std::vector<double> ScriptedCabinLevels(const QString& document, int bands)
{
    std::vector<double> levels;
    CDispatch app;
    QString error;
    if (!app.CreateDispatch(QStringLiteral("Revo.Application"), &error)) {
        ADD_FAILURE() << qPrintable(error);
        return levels;
    }
    CDispParams open(1);
    open.SetString(0, document);
    if (!app.CallBool(QStringLiteral("OpenProjectFile"), &open)) {
        ADD_FAILURE() << "the server did not open " << qPrintable(document);
        return levels;
    }
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    CDispParams oneWatt(2);
    oneWatt.SetString(0, QStringLiteral("1W Engine bay"));
    oneWatt.SetString(1, QStringLiteral("Engine bay"));
    doc.CallDispatch(QStringLiteral("Add1WInputPowerData"), &oneWatt);
    CDispParams first(1);
    first.SetLong(0, 0);
    CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &first);
    CDispParams solve(2);
    solve.SetString(0, QStringLiteral("1W Engine bay"));
    solve.SetShort(1, 1); // the analytical data
    CDispatch result = model.CallDispatch(QStringLiteral("Solve"), &solve);
    if (result.GetIDispatch()) {
        for (int b = 0; b < bands; ++b) {
            CDispParams at(2);
            at.SetString(0, QStringLiteral("Cabin front"));
            at.SetLong(1, b);
            levels.push_back(result.CallDouble(QStringLiteral("CalcSPLAt"), &at));
        }
    }
    result.ReleaseDispatch();
    model.ReleaseDispatch();
    doc.ReleaseDispatch();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    return levels;
}

/// A new document's import offers the base model's cavity volume points on the way: the user
/// looks and closes them.
bool CloseCavityPoints(QWidget* w)
{
    auto* points = qobject_cast<CDlgCavityVolWnd*>(w);
    if (!points)
        return false;
    points->reject();
    return true;
}

TEST(BasicLoopTest, NewModelOneWattSolveAndSplTableMatchTheScriptedSolve)
{
    WinTestEnvironment env;
    ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
    for (const char* ext : {"ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, env.Path(QStringLiteral("car.") + ext)));
    const QString modelFile = env.Path(QStringLiteral("car.ntf"));
    std::unique_ptr<CRevoWinApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(app->CreateProgressMemory(getpid()));

    // File > New: the model-file choice, then the file; the text beside it is taken along.
    ModalScript script;
    bool textOffered = false;
    script.Add([](QWidget* w) {
        auto* d = qobject_cast<CDlgNewModelWnd*>(w);
        if (!d)
            return false;
        d->SetChoice(CModelImporter::kModelFiles);
        d->GetOkButton()->click();
        return true;
    });
    script.Add([&](QWidget* w) {
        auto* sheet = qobject_cast<CPSheetNewModelWnd*>(w);
        if (!sheet)
            return false;
        sheet->GetModelPage()->GetFileEdit()->setText(modelFile);
        textOffered = sheet->GetModelPage()->GetTextCheck()->isChecked();
        sheet->accept();
        return true;
    });
    script.Add(CloseCavityPoints);
    ASSERT_TRUE(frame->FindAction(RevoCmd::FileNew)->isEnabled());
    frame->FindAction(RevoCmd::FileNew)->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(textOffered);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("The process is complete."));
    CRevoDoc* doc = app->GetDocument();
    ASSERT_NE(doc, nullptr);
    CHSEAProject* base = app->GetModelProject(0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetName(), QStringLiteral("Base Model"));
    EXPECT_EQ(frame->GetProjectWindow()->GetTabCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    // What the script opens: the same model, as the import made it.
    const QString scripted = env.Path(QStringLiteral("car.revo"));
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(scripted, doc->GetProject(), doc->GetKeyedData()).isEmpty());

    // Solve > One-Watt Input Power Data: Add source asks for the subsystem.
    frame->GetProjectWindow()->SetActiveTab(0);
    frame->UpdateCommandUi();
    ASSERT_TRUE(frame->FindAction(RevoCmd::OneWattInputPower)->isEnabled());
    frame->FindAction(RevoCmd::OneWattInputPower)->trigger();
    auto* oneWatt = frame->findChild<CDlg1WInputPowerDataWnd*>();
    ASSERT_NE(oneWatt, nullptr);
    ASSERT_TRUE(oneWatt->isVisible());
    script.Add([](QWidget* w) {
        auto* chooser = qobject_cast<CDlgSelectSubsystem*>(w);
        if (!chooser)
            return false;
        chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Engine bay")));
        chooser->accept();
        return true;
    });
    oneWatt->GetButton(2002)->click();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(oneWatt->GetSubsystemList()->count(), 1);
    EXPECT_EQ(oneWatt->GetSubsystemList()->item(0)->text(), QStringLiteral("Engine bay-"));
    EXPECT_EQ(oneWatt->GetSubsystemList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(oneWatt->GetDataSetBox()->currentText(), QStringLiteral("1W Engine bay"));
    oneWatt->GetButton(4800)->click(); // the project window closes it
    QApplication::processEvents();

    // Solve > Solve by One Watt, on the analytical data.
    frame->UpdateCommandUi();
    ASSERT_TRUE(frame->FindAction(RevoCmd::SolveOneWatt)->isEnabled());
    frame->FindAction(RevoCmd::SolveOneWatt)->trigger();
    CDlgSolveWnd* solve = GetSolveDialog();
    ASSERT_NE(solve, nullptr);
    ASSERT_EQ(solve->GetDataSetList()->count(), 1);
    EXPECT_EQ(solve->GetDataSetList()->item(0)->text(), QStringLiteral("1W Engine bay"));
    solve->GetModelDataChoice()->button(1)->click();
    bool busyWhileSolving = false;
    QObject::connect(solve, &CDlgSolveWnd::solvingChanged, [&](bool solving) {
        if (solving)
            busyWhileSolving = CRevoCommandTarget::IsBusy() && !frame->Commands().Execute(RevoCmd::FileSave);
    });
    solve->GetButton(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(busyWhileSolving);
    EXPECT_EQ(GetSolveDialog(), nullptr); // solved: the dialog closed
    auto* result = dynamic_cast<CHSEAResultData*>(base->FindOne(QStringLiteral("ASEA Result [1W Engine bay]"), 51, true));
    ASSERT_NE(result, nullptr);
    const QList<QByteArray> sums = app->ReadProgressText().split(',');
    ASSERT_EQ(sums.size(), 3);
    EXPECT_GT(sums[2].toInt(), 0); // the worker's steps reached the shared memory
    EXPECT_FALSE(frame->GetStatusBar()->IsProgressShown());

    // Results > SPL > the result, then the cabin: its table window opens.
    frame->GetProjectWindow()->SetActiveTab(0);
    QAction* entry = revo_win_test::ResultMenuEntry(frame, RevoCmd::ResultSpl, result->GetName());
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    CDlgSelectSubsystem* chooser = frame->GetProjectWindow()->GetSubsystemDialog();
    ASSERT_NE(chooser, nullptr);
    chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Cabin front")));
    script.Add([](QWidget* w) {
        auto* show = qobject_cast<CDlgShowDataWnd*>(w);
        if (!show)
            return false;
        show->GetChoice()->button(0)->click(); // this result alone
        show->accept();
        return true;
    });
    chooser->accept();
    ASSERT_TRUE(script.Done());
    CMElement* spl = result->FindOneChild(QStringLiteral("SPL [Cabin front-]"));
    ASSERT_NE(spl, nullptr) << qPrintable([&] {
        QStringList names;
        for (CMElement* c : result->GetChildren())
            names << c->GetName();
        return names.join(QLatin1Char('|'));
    }());
    EXPECT_NE(frame->FindTableWindow(spl), nullptr);

    // The script's levels of the same model and input.
    const std::vector<double> expected = ScriptedCabinLevels(scripted, result->GetFreqCount());
    ASSERT_EQ(int(expected.size()), result->GetFreqCount());
    auto* levels = dynamic_cast<CZoFunc*>(spl);
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->GetDataCount(), result->GetFreqCount());
    for (int b = 0; b < result->GetFreqCount(); ++b)
        EXPECT_NEAR(levels->DataValue(b), expected[size_t(b)], 1e-9) << "band " << b;
}

// File > New on the shipped model file, with the model files chosen and the cavity points closed.
void NewModelFromTheShippedFile(CMainFrame* frame)
{
    ModalScript script;
    script.Add([](QWidget* w) {
        auto* d = qobject_cast<CDlgNewModelWnd*>(w);
        if (!d)
            return false;
        d->SetChoice(CModelImporter::kModelFiles);
        d->GetOkButton()->click();
        return true;
    });
    script.Add([](QWidget* w) {
        auto* sheet = qobject_cast<CPSheetNewModelWnd*>(w);
        if (!sheet)
            return false;
        sheet->GetModelPage()->GetFileEdit()->setText(SeaSourceDir() + "/examples/sample-car.xml");
        sheet->accept();
        return true;
    });
    script.Add(CloseCavityPoints);
    frame->FindAction(RevoCmd::FileNew)->trigger();
    ASSERT_TRUE(script.Done());
}

// A newcomer's first hour: File > New on the shipped model file itself, the engine bay made a
// source, 2 W typed into its input power, a solve, and the cabin's SPL table, which says what it
// shows and whose 100 Hz value is the 1 W level (113.19 dB with the converged junction average) raised by 3.01 dB, A-weighted.
TEST(BasicLoopTest, NewcomerWalkFromTheShippedModelToALabelledSplTable)
{
    WinTestEnvironment env;
    std::unique_ptr<CRevoWinApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NO_FATAL_FAILURE(NewModelFromTheShippedFile(frame));
    ModalScript script;
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("The process is complete.")) << qPrintable(env.messages.join('|'));
    ASSERT_NE(app->GetModelProject(0), nullptr);
    frame->GetProjectWindow()->SetActiveTab(0);

    // Solve > Source Subsystems: the engine bay.
    script.Add([](QWidget* w) {
        auto* sources = qobject_cast<CDlgSelectSrc*>(w);
        if (!sources)
            return false;
        sources->OnAdd();
        CDlgSelectSubsystem* chooser = sources->GetChooser();
        chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Engine bay")));
        chooser->accept();
        sources->accept();
        return true;
    });
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::SourceSubsystems)->trigger();
    ASSERT_TRUE(script.Done());

    // Solve > Input Power Data: a new set, the engine bay added, 2 W typed in every band.
    frame->FindAction(RevoCmd::InputPowerData)->trigger();
    auto* powers = frame->findChild<CDlgInputPowerDataWnd*>();
    ASSERT_NE(powers, nullptr);
    powers->GetButton(2231)->click();
    powers->GetButton(2002)->click();
    CDlgAddInputSubsystemWnd* picker = GetAddInputSubsystemDialog();
    ASSERT_NE(picker, nullptr);
    ASSERT_GE(picker->GetSubsystemBox()->count(), 1);
    picker->GetSubsystemBox()->setCurrentIndex(0);
    picker->accept();
    ASSERT_EQ(powers->GetFunctionList()->count(), 1);
    powers->GetFunctionList()->setCurrentRow(0);
    script.Add([](QWidget* w) {
        auto* editor = qobject_cast<CDlgEditInputValuesWnd*>(w);
        if (!editor)
            return false;
        for (int r = 0; r < editor->GetTable()->rowCount(); ++r)
            editor->GetTable()->item(r, 1)->setText(QStringLiteral("2"));
        editor->accept();
        return true;
    });
    powers->GetButton(4778)->click();
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(app->GetDocument()->IsModified());
    const QString setName = powers->GetDataSetBox()->currentText();
    powers->accept(); // the project window closes it
    QApplication::processEvents();

    // Solve > Solve on the analytical data.
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::Solve)->trigger();
    CDlgSolveWnd* solve = GetSolveDialog();
    ASSERT_NE(solve, nullptr);
    ASSERT_EQ(solve->GetDataSetList()->count(), 1);
    solve->GetDataSetList()->item(0)->setCheckState(Qt::Checked);
    solve->GetModelDataChoice()->button(1)->click();
    solve->GetButton(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(GetSolveDialog(), nullptr);
    CHSEAProject* base = app->GetModelProject(0);
    auto* result = dynamic_cast<CHSEAResultData*>(base->FindOne(QStringLiteral("ASEA Result [%1]").arg(setName), 51, true));
    ASSERT_NE(result, nullptr);

    // Results > SPL > the result > the cabin.
    QAction* entry = revo_win_test::ResultMenuEntry(frame, RevoCmd::ResultSpl, result->GetName());
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    CDlgSelectSubsystem* chooser = frame->GetProjectWindow()->GetSubsystemDialog();
    ASSERT_NE(chooser, nullptr);
    chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Cabin front")));
    script.Add([](QWidget* w) {
        auto* show = qobject_cast<CDlgShowDataWnd*>(w);
        if (!show)
            return false;
        show->GetChoice()->button(0)->click();
        show->accept();
        return true;
    });
    chooser->accept();
    ASSERT_TRUE(script.Done());
    auto* spl = dynamic_cast<CZoFunc*>(result->FindOneChild(QStringLiteral("SPL [Cabin front-]")));
    ASSERT_NE(spl, nullptr);
    CHSEADataTableWnd* table = frame->FindTableWindow(spl);
    ASSERT_NE(table, nullptr);

    EXPECT_TRUE(table->windowTitle().contains(QStringLiteral("Sound pressure level [dB(A) re 2E-5 Pa], A-weighted")))
        << qPrintable(table->windowTitle());
    QTableWidget* grid = table->GetTable();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Freq. [Hz]"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("SPL [Cabin front-]"));
    int row100 = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == QStringLiteral("100"))
            row100 = r;
    ASSERT_GE(row100, 0);
    const double level = spl->DataValue(row100);
    EXPECT_NEAR(level - 10.0 * std::log10(2.0), 113.19, 0.006);
    EXPECT_EQ(grid->item(row100, 1)->text(), CGfxUtil::GenFormat(GetAWeightingDecibel(100.0, level), 2));

    // The subsystem choice closed by its window's close button leaves SPL, Power Contribution and
    // Cavity Power Contribution as Cancel does: each opens the choice again.
    for (int block : {RevoCmd::ResultSpl, RevoCmd::ResultPowerContribution, RevoCmd::ResultCavityPowerContribution}) {
        SCOPED_TRACE(block);
        QAction* again = revo_win_test::ResultMenuEntry(frame, block, result->GetName());
        ASSERT_NE(again, nullptr);
        again->trigger();
        CDlgSelectSubsystem* choice = frame->GetProjectWindow()->GetSubsystemDialog();
        ASSERT_NE(choice, nullptr) << "the command opened nothing";
        EXPECT_TRUE(choice->isVisible());
        // As the window manager closes it: through the window system, not the widget.
        ASSERT_NE(choice->windowHandle(), nullptr);
        choice->windowHandle()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(frame->GetProjectWindow()->GetSubsystemDialog(), nullptr);
    }
    for (int block : {RevoCmd::ResultSpl, RevoCmd::ResultPowerContribution, RevoCmd::ResultCavityPowerContribution}) {
        QAction* again = revo_win_test::ResultMenuEntry(frame, block, result->GetName());
        ASSERT_NE(again, nullptr);
        again->trigger();
        CDlgSelectSubsystem* choice = frame->GetProjectWindow()->GetSubsystemDialog();
        ASSERT_NE(choice, nullptr) << block << " opens nothing after the choice was closed";
        EXPECT_TRUE(choice->isVisible()) << block;
        choice->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// File > New on the shipped model file without its model text: the bands come from the frequency
// dialog (the import used to fail without a word, as there was none); Cancel there makes no model.
TEST(BasicLoopTest, FileNewWithoutTheModelTextAsksForTheBands)
{
    for (const bool ok : {false, true}) {
        WinTestEnvironment env;
        std::unique_ptr<CRevoWinApp> app = StartProgram();
        ASSERT_NE(app, nullptr);
        ModalScript script;
        script.Add([](QWidget* w) {
            auto* d = qobject_cast<CDlgNewModelWnd*>(w);
            if (!d)
                return false;
            d->SetChoice(CModelImporter::kModelFiles);
            d->GetOkButton()->click();
            return true;
        });
        script.Add([](QWidget* w) {
            auto* sheet = qobject_cast<CPSheetNewModelWnd*>(w);
            if (!sheet)
                return false;
            sheet->GetModelPage()->GetFileEdit()->setText(SeaSourceDir() + "/examples/sample-car.ntf");
            sheet->GetModelPage()->GetTextCheck()->setChecked(false);
            sheet->accept();
            return true;
        });
        script.Add([ok](QWidget* w) {
            auto* bands = qobject_cast<CDlgConfigFreq*>(w);
            if (!bands)
                return false;
            bands->GetDomainChoice()->button(COctaveManager::kOctave)->click();
            bands->GetFirstBox()->setCurrentIndex(bands->GetFirstBox()->findText(QStringLiteral("125")));
            bands->GetLastBox()->setCurrentIndex(bands->GetLastBox()->findText(QStringLiteral("4000")));
            ok ? bands->accept() : bands->reject();
            return true;
        });
        if (ok)
            script.Add(CloseCavityPoints);
        app->GetMainFrame()->FindAction(RevoCmd::FileNew)->trigger();
        ASSERT_TRUE(script.Done()) << ok;
        if (!ok) {
            EXPECT_TRUE(env.messages.isEmpty()) << "a cancel is no failure: " << env.messages.join('\n').toStdString();
            EXPECT_EQ(app->GetModelProject(0), nullptr);
            continue;
        }
        EXPECT_EQ(env.messages, QStringList{QStringLiteral("The process is complete.")});
        CHSEAProject* base = app->GetModelProject(0);
        ASSERT_NE(base, nullptr);
        CASEAModelData* data = base->GetASEAData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetFreqCount(), 6); // 125 Hz to 4 kHz in octaves
        EXPECT_EQ(data->GetFreq(0), 125.0);
    }
}

// Cancel in either dialog of File > New, or of the new-model command, reports nothing: the user
// chose to stop, nothing failed. A model file that cannot be read still reports its failure.
TEST(BasicLoopTest, CancelledNewModelReportsNothing)
{
    enum Stop { AtKind, AtFiles, BadFile };
    for (const Stop stop : {AtKind, AtFiles, BadFile}) {
        for (const int command : {RevoCmd::FileNew, RevoCmd::ImportNewModel}) {
            WinTestEnvironment env;
            std::unique_ptr<CRevoWinApp> app = StartProgram();
            ASSERT_NE(app, nullptr);
            if (command == RevoCmd::ImportNewModel)
                ASSERT_NE(app->OpenDocumentFile(env.CopySample()), nullptr);
            const int modelsBefore = app->GetDocument() ? app->GetDocument()->GetProject().GetModelProjectCount() : 0;
            ModalScript script;
            script.Add([stop](QWidget* w) {
                auto* d = qobject_cast<CDlgNewModelWnd*>(w);
                if (!d)
                    return false;
                if (stop == AtKind) {
                    d->reject();
                    return true;
                }
                d->SetChoice(CModelImporter::kModelFiles);
                d->GetOkButton()->click();
                return true;
            });
            if (stop != AtKind)
                script.Add([stop, &env](QWidget* w) {
                    auto* sheet = qobject_cast<CPSheetNewModelWnd*>(w);
                    if (!sheet)
                        return false;
                    if (stop == AtFiles) {
                        sheet->reject();
                        return true;
                    }
                    QFile broken(env.Path(QStringLiteral("broken.ntf")));
                    broken.open(QIODevice::WriteOnly);
                    broken.write("SEAMODEL format=1\r\nnot a model\r\n");
                    broken.close();
                    sheet->GetModelPage()->GetFileEdit()->setText(broken.fileName());
                    sheet->GetModelPage()->GetTextCheck()->setChecked(false);
                    sheet->accept();
                    return true;
                });
            EXPECT_TRUE(app->GetMainFrame()->Commands().Execute(command)) << command;
            ASSERT_TRUE(script.Done()) << stop << " " << command;
            ASSERT_NE(app->GetDocument(), nullptr);
            EXPECT_EQ(app->GetDocument()->GetProject().GetModelProjectCount(), modelsBefore);
            if (stop == BadFile) {
                ASSERT_FALSE(env.messages.isEmpty()) << command;
                EXPECT_TRUE(env.messages.back().contains(QStringLiteral("failed"))) << env.messages.back().toStdString();
                continue;
            }
            EXPECT_TRUE(env.messages.isEmpty()) << stop << " " << command << ": " << env.messages.join('\n').toStdString();
        }
    }
}

TEST(BasicLoopTest, CancelStopsASolveOfAGeneratedModelAndKeepsTheResult)
{
    WinTestEnvironment env;
    // A generated grid model of 2,000 subsystems with its analytical text.
    const QString file = env.Path(QStringLiteral("grid.xml"));
    {
        CModelData model;
        ASSERT_GE(ModelGenerator::BuildGridModel(model, 2000), 2000);
        ASSERT_TRUE(model.ExportFor206(file, QStringLiteral("test"), true));
        QString error;
        ASSERT_TRUE(ModelGenerator::WriteAseaText(model, env.Path(QStringLiteral("grid.dat")), QStringLiteral("test"),
                                                  QStringLiteral("01/01/2024 00:00"), &error))
            << qPrintable(error);
    }
    std::unique_ptr<CRevoWinApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    CRevoDoc* doc = app->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    CHSEAProject* base = doc->GetProject().CreateBaseModelProject(file, 1, 0, 1);
    ASSERT_NE(base, nullptr);
    doc->AddToProjectWindow(base);
    CASEAModelData* model = base->GetASEAData();
    ASSERT_GE(model->GetSubsystemCount(), 2000);

    // An input set of one source, solved once.
    int domain = -1;
    double low = 0, high = 0;
    base->GetFreqInfo(domain, low, high);
    auto* load = new CHSEAGeneralData(QStringLiteral("Load"), nullptr, 60, domain, low, high);
    load->SetKind(CHSEAGeneralData::kInputPowers);
    load->CreateInputPowerFunc(model->GetSubsystem(0), CHSEAGeneralData::kInputPower);
    base->AddChild(load);
    frame->GetProjectWindow()->SetActiveTab(0);
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::Solve)->trigger();
    CDlgSolveWnd* solve = GetSolveDialog();
    ASSERT_NE(solve, nullptr);
    solve->GetModelDataChoice()->button(1)->click();
    solve->GetButton(QDialogButtonBox::Ok)->click();
    auto* result = dynamic_cast<CHSEAResultData*>(base->FindOne(QStringLiteral("ASEA Result [Load]"), 51, true));
    ASSERT_NE(result, nullptr);
    const std::vector<double> energies = result->GetModalEnergyData()->GetValues();
    const std::vector<double> powers = result->GetInputPowerData()->GetValues();

    // A hundred sources make a long solve; Cancel as soon as its progress shows: the watch runs
    // at every pump of the solve, so it cannot miss the moment.
    for (int i = 1; i <= 100; ++i)
        load->CreateInputPowerFunc(model->GetSubsystem(i * 17), CHSEAGeneralData::kInputPower);
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::Solve)->trigger();
    solve = GetSolveDialog();
    ASSERT_NE(solve, nullptr);
    solve->GetModelDataChoice()->button(1)->click();
    QElapsedTimer sinceCancel;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sinceCancel.isValid() || !app->GetProgress().GetStatusText().startsWith(QStringLiteral("Calculating")))
            return;
        sinceCancel.start();
        solve->GetButton(QDialogButtonBox::Cancel)->click();
    });
    watch.start();
    env.messages.clear();
    solve->GetButton(QDialogButtonBox::Ok)->click(); // returns when the solve ended
    watch.stop();
    ASSERT_TRUE(sinceCancel.isValid()) << "the solve ended before its progress showed";
    // A generous bound: the solve stops between bands, well within a second outside sanitizers.
    EXPECT_LT(sinceCancel.elapsed(), 30000);

    EXPECT_EQ(GetSolveDialog(), solve); // still open
    EXPECT_FALSE(solve->IsSolving());
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].contains(QStringLiteral("cancelled")));
    EXPECT_EQ(base->FindOne(QStringLiteral("ASEA Result [Load]"), 51, true), result);
    EXPECT_EQ(result->GetModalEnergyData()->GetValues(), energies);
    EXPECT_EQ(result->GetInputPowerData()->GetValues(), powers);
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());
    EXPECT_FALSE(frame->GetStatusBar()->IsProgressShown());
    solve->GetButton(QDialogButtonBox::Cancel)->click(); // not solving: closes
    EXPECT_EQ(GetSolveDialog(), nullptr);
}

} // namespace

namespace {

/// The input power data dialog the project window shows now (an earlier one may wait for deletion).
CDlgInputPowerDataWnd* ShownPowerDialog(CMainFrame* frame)
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto* d : frame->findChildren<CDlgInputPowerDataWnd*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

// The first input powers and the first solve of a model made from model files, as a newcomer tries
// them: the empty picker says where the sources are set, Cancel takes back a set made with New, a
// reopened dialog has its set chosen, the picker says what it added, Return in the value table
// ends the value and not the editor, the solve offers the data the model has, and Cancel in the
// SPL choice is no "no data" message.
TEST(BasicLoopTest, FirstInputPowersAndSolveOfAModelFromModelFiles)
{
    WinTestEnvironment env;
    std::unique_ptr<CRevoWinApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NO_FATAL_FAILURE(NewModelFromTheShippedFile(frame));
    ModalScript script;
    env.messages.clear();
    CHSEAProject* base = app->GetModelProject(0);
    ASSERT_NE(base, nullptr);
    frame->GetProjectWindow()->SetActiveTab(0);
    const auto ordinarySets = [base] {
        CMElementList found;
        base->Find(60, found, true);
        return size_t(found.GetSize());
    };
    const size_t setsBefore = ordinarySets();

    // Input Power Data > New > Add... before any source is set: the picker says why it is empty.
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::InputPowerData)->trigger();
    CDlgInputPowerDataWnd* powers = ShownPowerDialog(frame);
    ASSERT_NE(powers, nullptr);
    powers->GetButton(2231)->click();
    powers->GetButton(2002)->click();
    CDlgAddInputSubsystemWnd* picker = GetAddInputSubsystemDialog();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetSubsystemBox()->count(), 0);
    EXPECT_TRUE(picker->GetEmptyNote()->isVisible());
    EXPECT_TRUE(picker->GetEmptyNote()->text().contains(QStringLiteral("Solve > Source Subsystems")))
        << qPrintable(picker->GetEmptyNote()->text());
    EXPECT_FALSE(picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());

    // Cancel: the set made with New is gone again, and the picker with the dialog.
    ASSERT_EQ(ordinarySets(), setsBefore + 1);
    powers->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(ordinarySets(), setsBefore);
    EXPECT_EQ(GetAddInputSubsystemDialog(), nullptr);
    QApplication::processEvents();

    // Solve > Source Subsystems: the engine bay.
    script.Add([](QWidget* w) {
        auto* sources = qobject_cast<CDlgSelectSrc*>(w);
        if (!sources)
            return false;
        sources->OnAdd();
        CDlgSelectSubsystem* chooser = sources->GetChooser();
        chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Engine bay")));
        chooser->accept();
        sources->accept();
        return true;
    });
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::SourceSubsystems)->trigger();
    ASSERT_TRUE(script.Done());

    // Now the picker offers it, says what Add added and stays for the next one under Close.
    frame->FindAction(RevoCmd::InputPowerData)->trigger();
    powers = ShownPowerDialog(frame);
    ASSERT_NE(powers, nullptr);
    powers->GetButton(2231)->click();
    powers->GetButton(2002)->click();
    picker = GetAddInputSubsystemDialog();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetSubsystemBox()->count(), 1);
    picker->GetSubsystemBox()->setCurrentIndex(0);
    picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(powers->GetFunctionList()->count(), 1);
    EXPECT_TRUE(picker->GetEmptyNote()->text().contains(QStringLiteral("Added Engine bay")))
        << qPrintable(picker->GetEmptyNote()->text());
    // The note is drawn whole: as high as its wrapped lines, inside the picker.
    QApplication::processEvents();
    {
        QLabel* note = picker->GetEmptyNote();
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << qPrintable(note->text());
        EXPECT_TRUE(picker->rect().contains(note->geometry())) << qPrintable(note->text());
    }
    QPushButton* close = picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    close->click();
    EXPECT_EQ(GetAddInputSubsystemDialog(), nullptr);
    const QString setName = powers->GetDataSetBox()->currentText();
    powers->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QApplication::processEvents();
    ASSERT_EQ(ordinarySets(), setsBefore + 1); // OK keeps it

    // Opened again: its set is chosen, so Add and Edit work at once.
    frame->FindAction(RevoCmd::InputPowerData)->trigger();
    powers = ShownPowerDialog(frame);
    ASSERT_NE(powers, nullptr);
    EXPECT_EQ(powers->GetDataSetBox()->currentText(), setName);
    EXPECT_TRUE(powers->GetButton(2002)->isEnabled());
    EXPECT_TRUE(powers->GetButton(4778)->isEnabled());
    ASSERT_EQ(powers->GetFunctionList()->count(), 1);
    powers->GetFunctionList()->setCurrentRow(0);

    // Edit Values: "2" typed and Return pressed ends the value; the editor stays for the next.
    bool openAfterReturn = false;
    QString typed;
    script.Add([&](QWidget* w) {
        auto* editor = qobject_cast<CDlgEditInputValuesWnd*>(w);
        if (!editor)
            return false;
        QTableWidget* grid = editor->GetTable();
        grid->setCurrentCell(0, 1);
        grid->editItem(grid->item(0, 1));
        auto* line = grid->viewport()->findChild<QLineEdit*>();
        if (!line) {
            ADD_FAILURE() << "no cell editor";
            editor->reject();
            return true;
        }
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("2"));
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
        openAfterReturn = editor->isVisible();
        QTest::keyClick(grid, Qt::Key_Return); // on the table itself, not editing
        QApplication::processEvents();
        openAfterReturn = openAfterReturn && editor->isVisible();
        typed = grid->item(0, 1)->text();
        editor->accept();
        return true;
    });
    powers->GetButton(4778)->click();
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(openAfterReturn);
    EXPECT_EQ(typed, CInputPowerValues::ValueText(2.0));
    powers->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QApplication::processEvents();

    // Solve: the model has analytical data only, and that is what is offered; OK solves.
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::Solve)->trigger();
    CDlgSolveWnd* solve = GetSolveDialog();
    ASSERT_NE(solve, nullptr);
    EXPECT_EQ(solve->GetModelDataChoice()->checkedId(), 1);
    ASSERT_EQ(solve->GetDataSetList()->count(), 1);
    solve->GetButton(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(GetSolveDialog(), nullptr);
    EXPECT_TRUE(env.messages.isEmpty()) << qPrintable(env.messages.join('|'));
    auto* result = dynamic_cast<CHSEAResultData*>(base->FindOne(QStringLiteral("ASEA Result [%1]").arg(setName), 51, true));
    ASSERT_NE(result, nullptr);

    // Results > SPL > the result > the cabin, then Cancel in the choice: nothing is said.
    QAction* entry = revo_win_test::ResultMenuEntry(frame, RevoCmd::ResultSpl, result->GetName());
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    CDlgSelectSubsystem* chooser = frame->GetProjectWindow()->GetSubsystemDialog();
    ASSERT_NE(chooser, nullptr);
    chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Cabin front")));
    script.Add([](QWidget* w) {
        auto* show = qobject_cast<CDlgShowDataWnd*>(w);
        if (!show)
            return false;
        show->reject();
        return true;
    });
    chooser->accept();
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(env.messages.isEmpty()) << qPrintable(env.messages.join('|'));
}
