// The trim optimisation from its dialog on the sample car's document: the run works on a worker
// thread while the dialog shows its progress and takes Cancel, its results open in the result
// dialog and are listed in the Results menu, and a cancelled later run leaves the shown results
// alone; the result dialog closes when a result it shows is deleted, the dialog when a load case
// it lists is. The dialogs are grabbed into dialog-shots/.
#include "../../../shell/tests/RevoDocTestSupport.h"

#include "ui/CDlgTrimOptResultWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/IModifyDialogHost.h"

#include "modify/CTrimOptFunc.h"
#include "modify/ModifyStringIds.h"
#include "modify/RevoModifyStringIds.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CRevoResultMenu.h"
#include "shell/CTrimOptDocument.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CHSEAResultData.h"

#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"
#include "graph/CGraphBarChart.h"
#include "graph/CGraphXYChart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace revo_doc_test;

namespace {

const QString kShell = QStringLiteral("Dash upper-F");
const QString kTarget = QStringLiteral("Cabin front-");

void Shoot(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral("dialog-shots"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dialog-shots/") + name + QStringLiteral(".png"));
    EXPECT_TRUE(window->grab().save(path)) << qPrintable(path);
}

void Check(QListWidget* list, const QStringList& texts, Qt::MatchFlags match = Qt::MatchExactly)
{
    for (const QString& text : texts) {
        const auto found = list->findItems(text, match);
        ASSERT_EQ(found.size(), 1) << qPrintable(text);
        found.front()->setCheckState(Qt::Checked);
    }
}

class TrimOptWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = env.Path(QStringLiteral("sample-car.revo"));
        ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/examples/sample-car.revo"), path));
        doc = std::make_unique<CRevoDoc>(&host);
        ASSERT_TRUE(doc->OnOpenDocument(path));
        base = doc->GetProject().GetModelProject(0);
        ASSERT_TRUE(base && base->GetHSEAData());
        CASEAModelData* data = base->GetASEAData();
        input = new CHSEAGeneralData(QStringLiteral("Engine 1W"), base, ElementType::InputPowerData,
                                           data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
        ASSERT_TRUE(input->CreateInputPowerFunc(QStringLiteral("Engine bay-"), 0));
        // One shell, as a user checking a single place would set it.
        CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptSingleShell), QStringLiteral("1"));
        CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptShellName), kShell);
    }
    void TearDown() override
    {
        CloseTrimOptDialog();
        QApplication::processEvents();
        delete GetTrimOptDialog();
    }

    CDlgTrimOptWnd* Open()
    {
        CDlgTrimOptWnd* dlg = OpenTrimOptDialog(std::make_unique<CTrimOptDocument>(*doc), kTarget, nullptr);
        if (dlg) {
            Check(dlg->GetLoadCaseList(), {QStringLiteral("Engine 1W")}, Qt::MatchStartsWith); // the set's name has its serial
            Check(dlg->GetBandList(), {QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2000")});
        }
        return dlg;
    }

    DocTestEnvironment env{20000};
    CRevoApp app; // the program's services (hybrid builds, calculators); the document is ours
    TestHost host;
    std::unique_ptr<CRevoDoc> doc;
    CHSEAProject* base = nullptr;
    CHSEAGeneralData* input = nullptr;
};

/// Deletes an element as the project window's Delete does.
void DeleteAsProjectWindow(CMElement* element)
{
    CRevoElementWatch::Instance().ElementDeleting(element);
    element->GetParent()->DeleteChild(element);
}

} // namespace

TEST_F(TrimOptWindowsTest, RunsWithProgressAndShowsItsRankingsAndResultsMenuEntry)
{
    CDlgTrimOptWnd* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Open(), nullptr); // one at a time
    Shoot(dlg, QStringLiteral("trim-optimisation"));

    int highest = 0;
    bool cancelLive = false;
    QObject::connect(dlg->GetProgressBar(), &QProgressBar::valueChanged, [&](int v) {
        highest = std::max(highest, v);
        cancelLive = cancelLive || dlg->GetCancelButton()->isEnabled();
    });
    host.ui.answers = {IRevoUserInteraction::kIdOk};
    dlg->GetOkButton()->click();
    EXPECT_FALSE(CTrimOpt::IsRunning());
    EXPECT_TRUE(host.ui.answers.empty()); // the question was asked
    EXPECT_EQ(highest, 2);                // both limit models of the shell
    EXPECT_TRUE(cancelLive);
    EXPECT_TRUE(doc->IsModified());

    CDlgTrimOptResultWnd* result = dlg->GetResultDialog();
    ASSERT_NE(result, nullptr);
    const auto& inf = result->Logic().GetRecords(CDlgTrimOptResult::ERanking::ILInf);
    const auto it = std::find_if(inf.begin(), inf.end(), [](const TrimOptShell& r) { return r.name == "Dash upper"; });
    ASSERT_NE(it, inf.end());
    EXPECT_TRUE(it->shown);
    EXPECT_LT(it->dSPL, 0.0);
    EXPECT_GT(it->mass, 0.0);
    EXPECT_LT(it->rank, 0.0);
    // The rank against the functions themselves: minus the root-sum-square over the chosen bands
    // of the SPL drop per added kilogram; the best drop per kilogram is kept with its mass.
    {
        CTrimOpt* o = result->Logic().GetOptimiser();
        CHSEAResultData* r = o->GetResultData().at(0);
        const std::unique_ptr<CDBFunc> spl(r->GetSPLData(kTarget, 0));
        CTrimOptFunc* fi = o->GetILInfFunc(r);
        CZoUnfixVecFunc* m = o->GetMassFunc(r);
        ASSERT_TRUE(spl && fi && m);
        const COctaveManager& bands = base->GetASEAData()->GetOctaveManager();
        double sum = 0.0, best = 0.0;
        for (double freq : {500.0, 1000.0, 2000.0}) {
            const int b = bands.GetIndex(freq);
            const double e = (fi->DataValue(b, fi->GetIndex(kShell)) - spl->DataValue(b)) / m->DataValue(b, m->GetIndex(kShell));
            sum += e * e;
            best = std::min(best, e);
        }
        EXPECT_NEAR(it->rank, -std::sqrt(sum), 1e-9);
        EXPECT_NEAR(it->dSPL / it->mass, best, 1e-9);
    }
    const QStringList bars = result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetCategories();
    EXPECT_TRUE(bars.contains(QStringLiteral("Dash upper")));
    // A bar click marks the bars up to it and selects their shells in the 3D model window.
    struct Host : IModifyDialogHost {
        void SelectIn3D(const QStringList& names) override { selected << names; }
        QList<QStringList> selected;
    } host3D;
    SetModifyDialogHost(&host3D);
    const int dash = int(bars.indexOf(QStringLiteral("Dash upper")));
    result->OnBarClicked(CDlgTrimOptResult::ERanking::ILInf, dash);
    ASSERT_EQ(host3D.selected.size(), 1);
    EXPECT_EQ(host3D.selected[0], bars.mid(0, dash + 1));
    EXPECT_EQ(result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetSeriesCount(), 2);
    SetModifyDialogHost(nullptr);
    Shoot(result, QStringLiteral("trim-optimisation-results"));

    // The trade-off curve: the fibre part left of the origin; a goal below every point marks
    // every fibre shell in the result dialog.
    CDlgTrimOptChartWnd* curve = result->OpenCurve();
    ASSERT_NE(curve, nullptr);
    const int k = curve->Logic().GetILInfCount();
    ASSERT_GT(k, 0);
    EXPECT_LT(curve->Logic().GetSubset(0)[0].x, 0.0);
    EXPECT_EQ(curve->GetChart()->GetSeriesCount(), 2);
    curve->OnChartClick(-0.5, curve->Logic().GetSubset(0)[0].y - 1.0);
    EXPECT_TRUE(curve->GetChart()->HasMarker());
    // Its mouse modes: picking first; the zoom mode and "Restore View" reach the chart.
    EXPECT_EQ(curve->GetMouseModes()->checkedId(), CDlgTrimOptChartWnd::kPickMode);
    EXPECT_FALSE(curve->GetChart()->IsZoomMode());
    curve->GetMouseModes()->button(CDlgTrimOptChartWnd::kZoomMode)->click();
    EXPECT_TRUE(curve->GetChart()->IsZoomMode());
    curve->GetMouseModes()->button(CDlgTrimOptChartWnd::kPickMode)->click();
    EXPECT_FALSE(curve->GetChart()->IsZoomMode());
    EXPECT_EQ(curve->findChild<QPushButton*>(QString::number(CDlgTrimOptChartWnd::kRestoreView)), curve->GetRestoreButton());
    EXPECT_EQ(result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetSeriesCount(), 2); // the marked bars
    Shoot(curve, QStringLiteral("trim-optimisation-curve"));

    // The load case's result is an entry of the Results menu's trim optimisation block.
    CTrimOpt* opt = result->Logic().GetOptimiser();
    ASSERT_EQ(opt->GetResultData().size(), 1u);
    QStringList entries;
    for (const CRevoResultMenu::Item& item : CRevoResultMenu::BuildMenu(RevoCmd::ResultTrimOptimisation, base))
        entries << item.text;
    EXPECT_TRUE(entries.contains(opt->GetResultData()[0]->GetName())) << qPrintable(entries.join(", "));

    // Leaving the shell out of the IL=inf ranking marks it in the saved function; Reset undoes it.
    result->Logic().m_mode = CDlgTrimOptResult::kLeaveOut;
    host.ui.answers = {IRevoUserInteraction::kIdYes};
    result->OnBarClicked(CDlgTrimOptResult::ERanking::ILInf, int(bars.indexOf(QStringLiteral("Dash upper"))));
    CTrimOptFunc* f = opt->GetILInfFunc(opt->GetResultData()[0]);
    EXPECT_TRUE(f->IsShellMarked(f->GetIndex(kShell)));
    EXPECT_FALSE(result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetCategories().contains(QStringLiteral("Dash upper")));
    host.ui.answers = {IRevoUserInteraction::kIdYes};
    result->OnReset();
    EXPECT_FALSE(f->IsShellMarked(f->GetIndex(kShell)));
    EXPECT_TRUE(result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetCategories().contains(QStringLiteral("Dash upper")));

    // A second run cancelled as soon as it shows progress: the shown results stay usable.
    QObject::connect(dlg->GetProgressBar(), &QProgressBar::valueChanged, dlg, [dlg](int) {
        if (dlg->Logic().IsRunning())
            dlg->GetCancelButton()->click();
    });
    host.ui.messages.clear();
    host.ui.answers = {IRevoUserInteraction::kIdOk};
    dlg->GetProgressBar()->setValue(0);
    dlg->GetOkButton()->click();
    EXPECT_FALSE(CTrimOpt::IsRunning());
    EXPECT_TRUE(host.ui.messages.contains(RevoModifyText(RevoModifyStr::MsgTrimOptCancelled)))
        << qPrintable(host.ui.messages.join("\n"));
    ASSERT_EQ(dlg->GetResultDialog(), result);
    EXPECT_EQ(result->Logic().GetOptimiser(), opt);
    result->Logic().Recalculate();
    EXPECT_FALSE(result->Logic().GetBars(CDlgTrimOptResult::ERanking::ILInf).empty());
    EXPECT_TRUE(dlg->GetOkButton()->isEnabled());
}

TEST_F(TrimOptWindowsTest, ResultsCloseWhenAShownResultGoesAndTheDialogWhenItsLoadCaseGoes)
{
    CDlgTrimOptWnd* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    host.ui.answers = {IRevoUserInteraction::kIdOk};
    dlg->GetOkButton()->click();
    QPointer<CDlgTrimOptResultWnd> result = dlg->GetResultDialog();
    ASSERT_TRUE(result);
    QPointer<CDlgTrimOptChartWnd> curve = result->OpenCurve();
    ASSERT_EQ(result->Logic().GetOptimiser()->GetResultData().size(), 1u);

    // The load case's result deleted in the project window: its rankings and curve would read it.
    DeleteAsProjectWindow(result->Logic().GetOptimiser()->GetResultData()[0]);
    EXPECT_FALSE(result && result->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(result);
    EXPECT_FALSE(curve);
    ASSERT_EQ(GetTrimOptDialog(), dlg); // the settings stay for the next run

    // That run finds the result again and shows it.
    host.ui.answers = {IRevoUserInteraction::kIdOk};
    dlg->GetOkButton()->click();
    result = dlg->GetResultDialog();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetCategories().contains(QStringLiteral("Dash upper")));

    // The load case itself deleted: the dialog, which lists it, goes with its results.
    QPointer<CDlgTrimOptWnd> watched = dlg;
    DeleteAsProjectWindow(input);
    input = nullptr;
    EXPECT_FALSE(watched && watched->isVisible());
    EXPECT_EQ(GetTrimOptDialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(result);
}
