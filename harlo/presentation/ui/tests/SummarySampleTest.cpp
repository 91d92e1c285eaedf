// The summary controller on the sample design project, as a user meets it: "Show Summary" on the
// project window opens it, its cells are the band averages of the project's ETLs, "Calculate
// ETLs" goes through the level dialog to the long-calculation question (cancelled: nothing runs
// and nothing is saved), and "Replace ETLs" opens the replacement dialog.
#include "SummaryWinTestSupport.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CEtlGraphFrame.h"
#include "ui/tests/ModalTestSupport.h"

#include "ui/SummaryCommandIds.h"

#include "shell/HarloAppStringIds.h"
#include "shell/HarloCommandIds.h"

#include "archive/CArchive.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoVecFunc.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CDlgExchangeEtl.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "gfx/COctaveManager.h"

#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QPushButton>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <QTimer>

namespace {

/// The mean of a function's levels over bands start..end (clamped to its bands; bands without
/// data left out).
double Mean(const CZoFunc* f, int start, int end)
{
    if (!f)
        return 0.0;
    end = std::min(end, f->GetDataCount() - 1);
    double sum = 0.0;
    int n = 0;
    for (int i = std::max(start, 0); i <= end; ++i) {
        if (f->DataValue(i) > -307.0)
            sum += f->DataValue(i), ++n;
    }
    return n ? sum / n : 0.0;
}

class SummarySampleTest : public SummaryWinTest {
protected:
    /// The sample file keeps no ETLs: the acoustic SYSTEMs of every model get components as a
    /// calculation leaves them (different in each model, SYSTEM and band).
    void FillEtls()
    {
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m) {
            CHarloModelData* model = project->GetModel(m);
            CHarloSystemGroup* group = model->GetSystemGroup(2);
            for (int i = 0; group && i < group->GetSystemCount(); ++i) {
                CZoFunc* plain = group->GetSystem(i)->GetOrAddSystemEtl(false, model->GetOctaveManager());
                if (!plain)
                    continue;
                const char* names[3] = {EtlText::AbsorptionTarget, EtlText::AbsorptionSource, EtlText::Insulation};
                const int types[3] = {EtlType::AbsorptionTarget, EtlType::AbsorptionSource, EtlType::Insulation};
                for (int k = 0; k < 3; ++k) {
                    CZoFunc* f = GetOrAddEtlFunc(QLatin1String(names[k]), types[k], plain, model->GetOctaveManager());
                    for (int b = 0; b < f->GetDataCount(); ++b)
                        f->DataValue(b) = 5.0 * (k + 1) + 1.3 * m + 0.7 * i + 0.11 * b;
                }
            }
        }
    }
    QByteArray Snapshot()
    {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(Project());
        return bytes;
    }
};

TEST_F(SummarySampleTest, OpensFromTheProjectWindowAndRunsItsCommands)
{
    OpenSample();
    FillEtls();
    CHarloProject* project = Project();
    ASSERT_TRUE(Frame().Commands().IsEnabled(HarloCmd::ShowSummary))
        << Frame().Commands().DisabledReason(HarloCmd::ShowSummary).toStdString();
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Frame().GetCurrentKind(), 2);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    CSummaryView* view = frame->GetView();
    QStandardItemModel* grid = view->GridModel();
    ASSERT_GT(doc.GetRowCount(), 0);
    ASSERT_GE(doc.GetColumnCount(), 2);
    EXPECT_EQ(grid->rowCount(), doc.GetRowCount() + 3);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("SYSTEM ID#"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Model ID#"));
    // Every heading and SYSTEM name shows whole in its cell, a cell's margins beside it.
    const auto whole = [&](int row, int column) {
        const QStandardItem* item = grid->item(row, column);
        ASSERT_NE(item, nullptr);
        const QFontMetrics metrics(item->font());
        EXPECT_GE(view->visualRect(grid->index(row, column)).width(), metrics.horizontalAdvance(item->text()) + 6)
            << item->text().toStdString();
    };
    whole(0, 0);
    whole(0, 1);
    whole(0, 2);
    for (int c = 0; c < doc.GetColumnCount(); ++c) {
        whole(1, c + 2);
        whole(2, c + 2);
    }
    for (int r = 0; r < doc.GetRowCount(); ++r)
        whole(r + 3, 1);

    // Every cell is the sum of the band averages of the three components of the SYSTEM's ETL
    // over the model's band range, to one decimal; a model without the SYSTEM's ETL is empty.
    int filled = 0;
    for (int r = 0; r < doc.GetRowCount(); ++r) {
        const QString name = grid->item(r + 3, 1)->text();
        EXPECT_EQ(name, doc.GetRowSubsystem(r));
        for (int c = 0; c < doc.GetColumnCount(); ++c) {
            const int model = doc.GetColumnModels()[c];
            const CHarloModelData* data = project->GetModel(model);
            const CHarloSystem* system = FindModelSystem(model, name, false, 2);
            CZoFunc* plain = system ? system->GetSystemEtl(false) : nullptr;
            double expected = 0.0;
            if (plain) {
                const int start = data->GetFreqRangeStart(2), end = data->GetFreqRangeEnd(2);
                for (int type : {EtlType::AbsorptionTarget, EtlType::AbsorptionSource, EtlType::Insulation})
                    expected += Mean(FindFuncOfType(type, plain), start, end);
            }
            const QString text = grid->item(r + 3, c + 2)->text();
            EXPECT_EQ(text, expected == 0.0 ? QString() : QString::asprintf("%.1f", expected)) << name.toStdString()
                                                                                                << " model " << model;
            filled += text.isEmpty() ? 0 : 1;
        }
    }
    EXPECT_GT(filled, 0) << "the sample project carries calculated ETLs";
    // The first SYSTEM is selected and its bands are built.
    EXPECT_EQ(view->GetSelectedRow(), 3);
    ASSERT_NE(doc.GetRowBands(), nullptr);
    EXPECT_EQ(doc.GetRowBands()->GetName(), doc.GetRowSubsystem(0));

    // "Calculate ETLs": the level dialog, cancelled: no warning of a long run (the sample's
    // run is short) and the project stays as it was, in memory and on disk.
    const QByteArray before = ProjectFileHash();
    const QByteArray tree = Snapshot();
    bool levelDialogSeen = false;
    auto accept = std::make_unique<ModalAnswer<CDlgSetLevelToCalcWnd>>([&](CDlgSetLevelToCalcWnd* dialog) {
        levelDialogSeen = true;
        EXPECT_EQ(dialog->Rules().GetKind(), 2);
        dialog->reject();
    });
    m_ui->answer = IHarloUserInteraction::Answer::No;
    m_ui->messages.clear();
    QPushButton* calculate = frame->GetBar()->Button(SummaryCmd::CalculateEtls);
    ASSERT_TRUE(calculate->isEnabled()) << calculate->toolTip().toStdString();
    calculate->click();
    accept.reset();
    EXPECT_TRUE(levelDialogSeen);
    EXPECT_EQ(m_ui->messages, QStringList{});
    EXPECT_EQ(ProjectFileHash(), before);
    EXPECT_EQ(Snapshot(), tree);

    // "Replace ETLs" opens the acoustic replacement dialog; closing the summary closes it.
    frame->GetBar()->Button(SummaryCmd::ReplaceEtls)->click();
    ASSERT_NE(GetExchangeEtlDialog(2), nullptr);
    EXPECT_TRUE(GetExchangeEtlDialog(2)->isVisible());
    // "Show results" wants two marked models.
    QPushButton* results = frame->GetBar()->Button(SummaryCmd::ShowResults);
    EXPECT_FALSE(results->isEnabled());
    EXPECT_EQ(results->toolTip(), QStringLiteral("Mark two model columns (click their model IDs)."));

    // An image of the window as a user sees it.
    frame->resize(1100, 560);
    frame->show();
    QApplication::processEvents();
    frame->grab().save(QStringLiteral(SEA_BINARY_DIR "/summary-controller.png"));

    frame->close();
    QApplication::processEvents();
    EXPECT_EQ(SummaryFrame(), nullptr);
    EXPECT_EQ(m_app->GetTemplateDocument(CHarloApp::kSummaryAc), nullptr);
    EXPECT_EQ(GetExchangeEtlDialog(2), nullptr);
    // Opened again, it is a new window.
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    EXPECT_NE(SummaryFrame(), nullptr);
}

} // namespace

namespace {

TEST_F(SummarySampleTest, TheStructuralSummaryOpensFromTheProjectMenu)
{
    OpenSample();
    ASSERT_TRUE(Frame().Commands().IsEnabled(HarloCmd::ShowSummarySt))
        << Frame().Commands().DisabledReason(HarloCmd::ShowSummarySt).toStdString();
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummarySt));
    CSummaryFrame* frame = SummaryFrame(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SummaryFrame(2), nullptr);
    // Every model of the sample is a column; the rows are its structural SYSTEMs.
    EXPECT_EQ(frame->GetSummaryDoc().GetColumnCount(), Project()->GetModelCount());
    EXPECT_GT(frame->GetSummaryDoc().GetRowCount(), 0);
}

} // namespace

namespace {

// A change of a model's input subsystems clears its ETLs: the open summary empties that model's
// column, as a summary opened afterwards shows it, and the others keep theirs.
TEST_F(SummarySampleTest, AChangeOfInputsEmptiesTheOpenSummarysColumnOfThatModel)
{
    OpenSample();
    FillEtls();
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    const int changed = 2, kept = 1;
    const auto column = [&](int model) {
        const int c = frame->GetSummaryDoc().GetColumnOfModel(model);
        QStringList cells;
        QStandardItemModel* grid = frame->GetView()->GridModel();
        for (int r = 3; c >= 0 && r < grid->rowCount(); ++r)
            cells << grid->item(r, c + 2)->text();
        return cells.join(QLatin1Char('|'));
    };
    const QString keptBefore = column(kept);
    ASSERT_NE(column(changed).remove(QLatin1Char('|')), QString());
    OnModal<CDlgEditInputSubsystemsWnd>([](CDlgEditInputSubsystemsWnd* inputs) {
        ASSERT_GT(inputs->List()->count(), 0);
        inputs->List()->item(0)->setSelected(true);
        ButtonOf(inputs, 4538)->click();
        ClickOk(inputs);
    });
    m_app->GetHarloDoc()->EditInputSubsystems(changed, 2);
    EXPECT_EQ(column(changed).remove(QLatin1Char('|')), QString()) << column(changed).toStdString();
    EXPECT_EQ(column(kept), keptBefore);
}

} // namespace

namespace {

// Delete SYSTEM: the open summary loses the SYSTEM's row and the ETL graph opened from that row
// closes; the other rows and their graph stay.
TEST_F(SummarySampleTest, DeleteSystemTakesItsRowAndItsEtlGraphFromTheOpenSummary)
{
    OpenSample();
    FillEtls();
    ASSERT_TRUE(Frame().Commands().Execute(HarloCmd::ShowSummary));
    CSummaryFrame* frame = SummaryFrame();
    ASSERT_NE(frame, nullptr);
    CSummaryDoc& doc = frame->GetSummaryDoc();
    ASSERT_GE(doc.GetRowCount(), 2);
    const QString gone = doc.GetRowSubsystem(0);
    const auto graphs = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<CEtlGraphFrame>> open;
        for (QMdiSubWindow* w : Frame().GetMdiArea()->subWindowList())
            if (auto* g = qobject_cast<CEtlGraphFrame*>(w))
                open << g;
        return open;
    };
    ASSERT_TRUE(frame->OpenRowEtlGraph(0));
    ASSERT_EQ(graphs().size(), 1) << "the row's ETL graph did not open";
    OnModal<CDlgDefSystemComponentsWnd>([&](CDlgDefSystemComponentsWnd* def) {
        QTableWidget* list = def->List();
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c = 0; c < list->columnCount(); ++c)
                if (list->item(r, c) && list->item(r, c)->text() == gone)
                    list->selectRow(r);
        ButtonOf(def, 1021)->click();
        def->accept();
    });
    m_app->GetHarloDoc()->DefineSystem(1, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(graphs().size(), 0) << "the ETL graph of the deleted SYSTEM is still open";
    ASSERT_EQ(SummaryFrame(), frame);
    QStringList rows;
    for (int r = 0; r < doc.GetRowCount(); ++r)
        rows << doc.GetRowSubsystem(r);
    EXPECT_FALSE(rows.contains(gone)) << rows.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(rows.isEmpty());
    // A row that stays opens its graph, which stays open over the next refresh.
    ASSERT_TRUE(frame->OpenRowEtlGraph(0));
    m_app->UpdateAllDocuments();
    QCoreApplication::processEvents();
    EXPECT_EQ(graphs().size(), 1);
}

} // namespace
