// The result windows on a result of the sample document: the power flow window opened from the
// result command carries the result's net powers and copies its paths; a data table window draws
// its function and takes the axis settings; a comparison window takes pasted levels, marks the
// document modified and draws the difference below. Each window leaves a picture in the build
// folder (result-view-pictures/). Every close of a result window, of the choice and input data
// dialogs the menus open and of the frame's bars leaves the program running and the window
// reachable again.
#include "ResultViewsSupport.h"

#include "ui/CDlg1WInputPowerDataWnd.h"
#include "ui/CDlgClfMag.h"
#include "ui/CDlgInputPowerDataWnd.h"
#include "ui/CColorComboBox.h"
#include "ui/CDlgSelectFreq.h"
#include "ui/CDlgSelectSrc.h"
#include "ui/CDlgTrimOptResultWnd.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CFunctionTableWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CDlgSelectPowerLimit.h"
#include "ui/CHSEADataTableWnd.h"

#include "views/CTableSettings.h"
#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgColorBar.h"
#include "views/ui/CDlgCustomGraph.h"
#include "views/ui/CHSEADataGraphView.h"
#include "views/ui/CPCDataView.h"
#include "views/ui/CPowerFlowFrame.h"

#include "graph/CBarChart.h"
#include "graph/CGraphChart.h"

#include "shell/CComparisonBuilder.h"
#include "shell/CDlgShowData.h"
#include "shell/CRevoDoc.h"
#include "shell/RevoAppStringIds.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoElementWatch.h"
#include "shell/RevoCommandIds.h"

#include "model/CClfMagData.h"
#include "model/CHSEARegOptions.h"
#include "model/CDBFunc.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CGcNetPowerData.h"

#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CModelProtection.h"
#include "element/CZoSubsystemTable.h"
#include "element/CZoFunc.h"
#include "element/ElementTypes.h"
#include "model/CZoTableData.h"
#include "gfx/CGfxCalc.h"
#include "graph/CGraphBarChart.h"
#include "settings/CSettingsStore.h"
#include "SeaWindowCloses.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QTreeWidgetItemIterator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QStyle>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

using namespace result_views_test;

namespace {

const QString kCabin = QStringLiteral("Cabin front-");

/// Lets queued events (closes, deferred deletes, layouts) run.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

/// The dialog of class `T` itself (not a subclass) shown now among `root`'s children.
template <class T>
QDialog* ShownDialog(QWidget* root)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (T* d : root->findChildren<T*>())
        if (d->isVisible() && d->metaObject() == &T::staticMetaObject)
            return d;
    return nullptr;
}

/// Drags a docked tool bar by its handle away from its frame and lets go there: it floats.
void DragOut(QToolBar* bar)
{
    const QMargins margins = bar->layout() ? bar->layout()->contentsMargins() : QMargins(2, 2, 2, 2);
    const int extent = bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar);
    const QPoint handle(margins.left() + extent / 2, bar->height() / 2);
    QWidget* frame = bar->parentWidget();
    const QPoint away = frame->mapToGlobal(QPoint(frame->width() / 2, frame->height() + 300));
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QTest::mouseMove(bar, handle + QPoint(0, bar->height() + 20));
    QTest::mouseMove(bar, bar->mapFromGlobal(away));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(away));
    Settle();
}

template <class T>
T* ActiveWindow(CMainFrame* frame)
{
    QMdiSubWindow* sub = frame->GetMdiArea()->activeSubWindow();
    return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
}

class ResultViewsTest : public SampleResultFixture {
protected:
    /// A second result of the base model: `watts` into the hood in every band.
    CHSEAResultData* SolveHood(const QString& name, double watts)
    {
        return MakeHoodResult(m_base->GetASEAData(), name + QStringLiteral(" input"), name, watts);
    }

    /// Results > Power Contribution of the listed result with `cavity` chosen as the target: the
    /// viewer it opens, null when none.
    QPointer<QWidget> OpenPowerViewer(const QString& cavity)
    {
        m_app.GetDocument()->NotifyElementAdded(0, m_result);
        m_frame->GetProjectWindow()->SetActiveTab(0);
        QAction* entry = revo_win_test::ResultMenuEntry(m_frame, RevoCmd::ResultPowerContribution, m_result->GetName());
        if (!entry)
            return nullptr;
        entry->trigger();
        CDlgSelectSubsystem* chooser = m_frame->GetProjectWindow()->GetSubsystemDialog();
        if (!chooser)
            return nullptr;
        chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(cavity));
        chooser->accept();
        Settle();
        return CContributionViewers::Find(RevoCmd::ResultPowerContribution, m_result);
    }
};

// A result table that takes pasted numbers into its cells, page by page, and takes each paste
// back itself, as a table of the element library keeps its own undo buffer.
class CEditableTable : public CZoFuncElement, public CZoTableData {
public:
    static constexpr int kSize = 3; // heading row and column, then 2 x 2 cells

    explicit CEditableTable(CMElement* parent)
        : CZoFuncElement(QStringLiteral("Editable"), 3, parent, ElementType::ContributionTable, 0),
          m_cells(size_t(GetDataCount()) * kSize * kSize, 0.0)
    {
        for (int b = 0; b < GetDataCount(); ++b)
            DataIndex(b) = 100.0 * (b + 1);
    }
    double& Cell(int row, int col, int band) { return m_cells[size_t((band * kSize + row) * kSize + col)]; }

    QString GetTableCellData(int row, int col, int band, int) const override
    {
        if (row == 0 || col == 0)
            return QStringLiteral("h%1%2").arg(row).arg(col);
        return QString::number(m_cells[size_t((band * kSize + row) * kSize + col)]);
    }
    int GetTableRowCount(int) const override { return kSize; }
    int GetTableColCount(int) const override { return kSize; }
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int band) const override { return QString::number(DataIndex(band)); }
    bool PasteFromClipboard(const QString& text, int row, int col, int band) override
    {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || row < 1 || col < 1 || row >= kSize || col >= kSize || band < 0 || band >= GetDataCount())
            return false;
        m_undo.push_back({band, row, col, Cell(row, col, band)});
        Cell(row, col, band) = value;
        return true;
    }
    int UndoData() override
    {
        if (m_undo.empty())
            return -1;
        const Change c = m_undo.back();
        m_undo.pop_back();
        Cell(c.row, c.col, c.band) = c.before;
        return c.band;
    }
    bool CanUndoData() const override { return !m_undo.empty(); }

private:
    struct Change {
        int band, row, col;
        double before;
    };
    std::vector<double> m_cells;
    std::vector<Change> m_undo;
};

} // namespace

TEST_F(ResultViewsTest, PowerFlowWindowCarriesTheResultsNetPowers)
{
    const int band = m_result->GetOctaveManager().GetFreqCount() / 2;
    // The result command asks for the band and the threshold, then opens the window.
    const QStringList asked = revo_win_test::RunAnswering(
        [&] { m_frame->OpenResultViewer(RevoCmd::ResultPowerFlow, m_result, kCabin); },
        [&](QDialog* dialog) {
            if (auto* freq = qobject_cast<CDlgSelectFreq*>(dialog)) {
                freq->GetCombo()->setCurrentIndex(band);
                freq->OnSelectionChange(band);
            }
            dialog->accept();
        });
    EXPECT_EQ(asked, (QStringList{"CDlgSelectFreq", "CDlgSelectPowerLimit"}));
    auto* window = ActiveWindow<CPowerFlowFrame>(m_frame);
    ASSERT_NE(window, nullptr);
    const CPowerFlowDoc& doc = window->GetDocument();
    EXPECT_EQ(doc.GetBand(), band);
    EXPECT_EQ(doc.GetThreshold(), 80.0);
    EXPECT_TRUE(window->windowTitle().startsWith(kCabin + " [" + doc.GetFreqText() + "Hz] - Hood 1 mW - "));

    // The target's children carry the net powers the result balances at the target.
    const int count = m_result->GetSubsystemCount();
    std::vector<double> row(size_t(count) + 1, 0.0);
    m_result->GetPowerBalanceRow(row.data(), count, m_result->GetSubsystemTable().GetIndex(kCabin), band);
    const auto& nodes = doc.GetTree().GetNodes();
    ASSERT_GT(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].label, kCabin);
    double shares = 0.0;
    for (int c : nodes[0].children) {
        const auto& n = nodes[size_t(c)];
        const int j = n.input ? count : m_result->GetSubsystemTable().GetIndex(n.label);
        ASSERT_GE(j, 0) << n.label.toStdString();
        EXPECT_NEAR(n.power, row[size_t(j)], 1e-9 * std::abs(row[size_t(j)]) + 1e-30) << n.label.toStdString();
        EXPECT_GT(n.power, 0.0);
        shares += n.rate;
    }
    EXPECT_GT(shares, 80.0) << "contributors until their shares pass the threshold";
    // The tree shows the same: the root's first child is the largest contributor.
    QTreeWidgetItem* root = window->GetTreeView()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), int(nodes[0].children.size()));
    EXPECT_EQ(root->child(0)->text(1), nodes[size_t(nodes[0].children[0])].powerText);
    // The watts under "Power [W]" read in fixed notation with three significant digits.
    EXPECT_EQ(window->GetTreeView()->headerItem()->text(1), QStringLiteral("Power [W]"));
    for (int i = 0; i < root->childCount(); ++i) {
        const double power = nodes[size_t(nodes[0].children[size_t(i)])].power;
        const QString text = root->child(i)->text(1);
        if (std::abs(power) >= 1e-4 && std::abs(power) < 1e6)
            EXPECT_FALSE(text.contains(QLatin1Char('e'))) << text.toStdString();
        EXPECT_NEAR(text.toDouble(), power, 0.005 * std::abs(power)) << text.toStdString();
    }
    EXPECT_EQ(root->child(0)->background(0).color(), CPowerFlowView::RankColor(1));
    // The hood is driven: every path ends at the input power into the hood.
    const QString paths = doc.PathText();
    EXPECT_TRUE(paths.startsWith("Freq.[Hz]\t" + doc.GetFreqText() + "\nTarget\t" + kCabin + "\n"));
    EXPECT_TRUE(paths.contains("\tHood-F\t")) << paths.toStdString();
    window->CopyPaths();
    EXPECT_EQ(QApplication::clipboard()->text(), paths);

    // Apply in the setting pane rebuilds at another band and threshold.
    window->GetSettingView()->GetBandCombo()->setCurrentIndex(0);
    window->GetSettingView()->GetThresholdCombo()->setCurrentIndex(20);
    window->GetSettingView()->GetApplyButton()->click();
    EXPECT_EQ(doc.GetBand(), 0);
    EXPECT_EQ(doc.GetThreshold(), 100.0);

    window->GetSettingView()->GetBandCombo()->setCurrentIndex(band);
    window->GetSettingView()->GetThresholdCombo()->setCurrentIndex(16);
    window->GetSettingView()->GetApplyButton()->click();
    window->parentWidget()->resize(1000, 480);
    Settle();
    EXPECT_TRUE(window->grab().toImage().save(PicturePath("power-flow.png")));

    // Copy Image of the main frame works on the active power flow: its picture on the clipboard.
    ASSERT_EQ(ActiveWindow<CPowerFlowFrame>(m_frame), window);
    ASSERT_TRUE(m_frame->Commands().IsEnabled(RevoCmd::CopyImage));
    QApplication::clipboard()->clear();
    m_frame->Commands().Execute(RevoCmd::CopyImage);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), window->grab().size());

    // Deleting the result closes the window.
    QPointer<CPowerFlowFrame> alive(window);
    CRevoElementWatch::Instance().ElementDeleting(m_result);
    m_base->DeleteChild(m_result);
    m_result = nullptr;
    Settle();
    EXPECT_TRUE(alive.isNull());
}

// A model project under a lock keeps its data in the program: the copies of its result windows
// (the power flow's paths and picture, a data table's text, the main frame's Copy Image) say
// that the model is protected and leave the clipboard as it was; unlocked, they copy again.
TEST_F(ResultViewsTest, ALockedModelsResultsDoNotLeaveThroughTheClipboard)
{
    revo_win_test::RunAnswering([&] { m_frame->OpenResultViewer(RevoCmd::ResultPowerFlow, m_result, kCabin); },
                                [](QDialog* dialog) {
                                    if (auto* freq = qobject_cast<CDlgSelectFreq*>(dialog)) {
                                        freq->GetCombo()->setCurrentIndex(0);
                                        freq->OnSelectionChange(0);
                                    }
                                    dialog->accept();
                                });
    auto* flow = ActiveWindow<CPowerFlowFrame>(m_frame);
    ASSERT_NE(flow, nullptr);
    CZoVecFunc* energies = m_result->GetModalEnergyData();
    ASSERT_NE(energies, nullptr);
    m_frame->OpenTableWindow(energies);
    CHSEADataTableWnd* table = m_frame->FindTableWindow(energies);
    ASSERT_NE(table, nullptr);
    const auto activate = [&](QWidget* window) {
        for (QMdiSubWindow* sub : m_frame->GetMdiArea()->subWindowList())
            if (sub->widget() == window)
                m_frame->GetMdiArea()->setActiveSubWindow(sub);
        ASSERT_EQ(m_frame->GetMdiArea()->activeSubWindow()->widget(), window);
    };
    const QString sentinel = QStringLiteral("what the user copied before");
    const struct {
        const char* copy;
        std::function<void()> run;
    } copies[] = {
        {"power flow paths", [&] { flow->CopyPaths(); }},
        {"power flow image", [&] { flow->CopyImage(); }},
        {"Copy Image of the power flow", [&] { activate(flow); m_frame->Commands().Execute(RevoCmd::CopyImage); }},
        {"data table text", [&] { table->CopyTable(true); }},
        {"Copy Image of the data table", [&] { activate(table); m_frame->Commands().Execute(RevoCmd::CopyImage); }},
    };

    ASSERT_EQ(m_base->GetPanelProtection()->SetLock(1, QStringLiteral("pw")), 0);
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        QApplication::clipboard()->setText(sentinel);
        m_env.messages.clear();
        c.run();
        EXPECT_EQ(QApplication::clipboard()->text(), sentinel);
        EXPECT_TRUE(QApplication::clipboard()->image().isNull());
        ASSERT_EQ(m_env.messages.size(), 1) << "the refusal is said once";
        EXPECT_TRUE(m_env.messages[0].contains(QStringLiteral("locked")))
            << m_env.messages[0].toStdString();
    }

    m_base->GetPanelProtection()->Unlock(0);
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        QApplication::clipboard()->setText(sentinel);
        c.run();
        EXPECT_TRUE(QApplication::clipboard()->text() != sentinel || !QApplication::clipboard()->image().isNull())
            << "an unlocked model's data are copied";
    }
}

// The project window in a narrow dock still shows each name whole ("Leak CLF [Cabin front]<->
// [Engine bay]" was cut to "Leak CLF [Cabin fro..."): the tree scrolls sideways instead.
TEST_F(ResultViewsTest, TheProjectWindowShowsEveryNameWhole)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    CDockTreeWnd* dock = m_frame->GetProjectWindow();
    m_frame->resizeDocks({dock}, {160}, Qt::Horizontal);
    CMTreeCtrl* tree = dock->GetActiveTree();
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    Settle();
    ASSERT_LT(tree->viewport()->width(), 200) << "a narrow project window";
    int checked = 0, long_ = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString text = (*it)->text(0);
        const QFontMetrics metrics((*it)->font(0));
        long_ += metrics.horizontalAdvance(text) > tree->viewport()->width() ? 1 : 0;
        EXPECT_GE(tree->visualItemRect(*it).width(), metrics.horizontalAdvance(text) + 4) << text.toStdString();
        ++checked;
    }
    EXPECT_GT(long_, 0) << "names longer than the window is wide";
    EXPECT_GT(checked, 3);
}

TEST_F(ResultViewsTest, DataTableWindowDrawsItsFunctionWithTheAxisSettings)
{
    CDBFunc* spl = m_result->GetSPLData(kCabin, 1);
    ASSERT_NE(spl, nullptr);
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(spl, nullptr));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetGraph(), nullptr);
    CGraphChart* chart = window->GetGraph()->GetChart();
    ASSERT_EQ(chart->GetSeriesCount(), 1);
    EXPECT_EQ(chart->GetSeriesPoints(0).size(), spl->GetDataCount());
    // The legend names the spectrum (as the title does), not its column's number.
    Settle();
    const QStringList drawn = chart->GetDrawnTexts();
    EXPECT_EQ(drawn.count(QStringLiteral("SPL [%1]").arg(kCabin)), 2) << drawn.join(" | ").toStdString();
    EXPECT_FALSE(drawn.contains(QStringLiteral("1"))) << drawn.join(" | ").toStdString();
    // SPLs are drawn A-weighted, as the options show them by default.
    EXPECT_EQ(chart->GetValueAxisLabel(0), "dB(A) (ref=2E-5Pa)");
    EXPECT_DOUBLE_EQ(chart->GetSeriesPoints(0).first().y(), GetAWeightingDecibel(spl->DataIndex(0), spl->DataValue(0)));

    // The graph settings command binds the dialog to the active table; a manual range redraws.
    m_frame->UpdateCommandUi();
    ASSERT_TRUE(m_frame->Commands().IsEnabled(RevoCmd::GraphSettings));
    m_frame->Commands().Execute(RevoCmd::GraphSettings);
    CDlgCustomGraph* dialog = GetCustomGraphDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDocument(), spl);
    EXPECT_FALSE(dialog->GetDiffManual()->isEnabled()) << "no difference axis on a plain table";
    dialog->GetMainManual()->click();
    dialog->GetMainMin()->setText("20");
    dialog->GetMainMax()->setText("90");
    dialog->accept();
    EXPECT_EQ(chart->GetValueRange(0), std::make_pair(20.0, 90.0));
    EXPECT_EQ(MainAxisRange(spl, true, 0, 0), std::make_pair(20.0, 90.0)) << "kept with the element";
    int mode = 0;
    EXPECT_FALSE(GetTableIntSetting(spl, TableKey::DiffManual, mode));

    // A minimum not below the maximum leaves the axis automatic.
    dialog->GetMainMin()->setText("90");
    dialog->GetMainMax()->setText("20");
    dialog->accept();
    EXPECT_NE(chart->GetValueRange(0), std::make_pair(90.0, 20.0));
    CloseCustomGraphDialog();

    window->parentWidget()->resize(900, 420);
    Settle();
    EXPECT_TRUE(window->grab().toImage().save(PicturePath("data-table.png")));

    // A click on the curve picks its column in the grid; the band shown stays.
    window->GetTable()->clearSelection();
    const QPoint onCurve = chart->MapToPosition(0, chart->GetSeriesPoints(0).at(3));
    QWidget* target = chart->childAt(onCurve);
    ASSERT_TRUE(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(chart, onCurve));
    const QModelIndexList picked = window->GetTable()->selectionModel()->selectedIndexes();
    ASSERT_FALSE(picked.isEmpty());
    for (const QModelIndex& index : picked)
        EXPECT_EQ(index.column(), 1);
}

TEST_F(ResultViewsTest, ComparisonWindowTakesPastedLevelsAndDrawsTheDifference)
{
    CDBFunc* spl = m_result->GetSPLData(kCabin, 1);
    ASSERT_NE(spl, nullptr);
    CZoSubsystemTable columns;
    for (const char* c : {"This Result", "Ext. Result", "Diff.", "Ext. Diff."})
        columns.Add(QString::fromLatin1(c));
    const int bands = spl->GetDataCount();
    auto* comparison = new CMultiDBFunc(spl->GetName() + " Comparison", columns, bands, m_result, spl->GetID());
    for (int b = 0; b < bands; ++b) {
        comparison->DataIndex(b) = spl->DataIndex(b);
        comparison->GetPointData(b)[0] = spl->DataValue(b);
    }
    m_app.GetDocument()->SetModifiedFlag(false);
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(comparison, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTemplateName(), "CompView");
    ASSERT_NE(dynamic_cast<CCompGraphView*>(window->GetGraph()), nullptr);

    // Only the first band of the compared column takes a paste; elsewhere nothing changes.
    QStringList levels;
    for (int b = 0; b < bands; ++b)
        // A-weighted, as the options show levels by default: they are stored unweighted.
        levels << QString::number(GetAWeightingDecibel(spl->DataIndex(b), spl->DataValue(b) - 3.0 - 0.1 * b), 'g', 17);
    m_env.messages.clear();
    m_frame->GetMdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    // The window's column 0 holds the frequencies: column 2 is the compared levels.
    window->GetTable()->setCurrentCell(1, 2);
    EXPECT_FALSE(window->PasteText(levels.join('\n')));
    EXPECT_EQ(m_env.messages.size(), 1);
    window->GetTable()->setCurrentCell(0, 1);
    EXPECT_FALSE(window->PasteText(levels.join('\n')));
    EXPECT_EQ(m_env.messages.size(), 2);
    window->GetTable()->setCurrentCell(0, 2);
    QStringList bad = levels;
    bad[2] = "7O";
    EXPECT_FALSE(window->PasteText(bad.join('\n')));
    EXPECT_TRUE(m_env.messages.last().contains("row 3, column 1")) << m_env.messages.last().toStdString();
    EXPECT_EQ(comparison->GetPointData(0)[1], -307.0);
    EXPECT_FALSE(m_app.GetDocument()->IsModified());

    EXPECT_FALSE(window->CanUndo()) << "refused pastes leave nothing to undo";
    ASSERT_TRUE(window->PasteText(levels.join('\n')));
    EXPECT_NEAR(comparison->GetPointData(1)[2], 3.1, 1e-9);
    EXPECT_NEAR(comparison->GetPointData(1)[1], spl->DataValue(1) - 3.1, 1e-9);
    EXPECT_TRUE(m_app.GetDocument()->IsModified()) << "pasted levels are saved with the document";

    // Undo takes a paste back, levels and differences, one paste at a time.
    const std::vector<double> first = comparison->GetValues();
    QStringList louder = levels;
    for (QString& l : louder)
        l = QString::number(l.toDouble() + 1.0, 'g', 17);
    window->GetTable()->setCurrentCell(0, 2);
    ASSERT_TRUE(window->PasteText(louder.join('\n')));
    EXPECT_NEAR(comparison->GetPointData(1)[2], 2.1, 1e-9);
    ASSERT_TRUE(window->CanUndo());
    EXPECT_TRUE(window->Undo());
    EXPECT_EQ(comparison->GetValues(), first);
    EXPECT_NEAR(window->GetTable()->item(1, 3)->text().toDouble(), 3.1, 0.01) << "the grid shows the values again";
    EXPECT_TRUE(window->Undo());
    EXPECT_EQ(comparison->GetPointData(0)[1], -307.0) << "back to before the first paste";
    EXPECT_FALSE(window->CanUndo());
    EXPECT_FALSE(window->Undo());
    window->GetTable()->setCurrentCell(0, 2);
    ASSERT_TRUE(window->PasteText(levels.join('\n')));

    // Levels on the main axis, the differences on a pane of their own below (a fifth of the
    // height by default).
    CGraphChart* chart = window->GetGraph()->GetChart();
    ASSERT_EQ(chart->GetPaneCount(), 2);
    ASSERT_EQ(chart->GetSeriesCount(), 4);
    EXPECT_EQ(chart->GetSeriesPane(2), 1);
    EXPECT_EQ(chart->GetSeriesColor(2), QColor(255, 0, 0));
    EXPECT_NEAR(chart->GetSeriesPoints(2)[1].y(), 3.1, 1e-9);
    EXPECT_TRUE(chart->GetSeriesPoints(3).isEmpty()) << "a missing difference is not drawn";
    double share = 0.0;
    EXPECT_TRUE(GetTableRealSetting(comparison, TableKey::DiffShare, share));
    EXPECT_DOUBLE_EQ(share, 0.2);

    // Copy without headers still names the table.
    window->GetTable()->clearSelection();
    EXPECT_TRUE(window->CopyText(false).startsWith(comparison->GetName() + " [dB (A-Weighting)]\n"));

    // The axis settings of a comparison reach its difference axis.
    m_frame->Commands().Execute(RevoCmd::GraphSettings);
    CDlgCustomGraph* dialog = GetCustomGraphDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetDiffManual()->isEnabled());
    dialog->GetDiffManual()->click();
    dialog->GetDiffMin()->setText("-10");
    dialog->GetDiffMax()->setText("10");
    dialog->accept();
    EXPECT_EQ(chart->GetValueRange(1), std::make_pair(-10.0, 10.0));
    CloseCustomGraphDialog();

    window->parentWidget()->resize(900, 460);
    Settle();
    EXPECT_TRUE(window->grab().toImage().save(PicturePath("comparison.png")));
}

// "Compare with result" of a cavity: two results of the hood, one with twice the power, so that
// their levels differ by 10 log10(2) dB in every band whatever the weighting. The comparison
// window shows SPLs as the SPL window beside it does (A-weighted by the default options), in
// its grid and its chart alike; the difference stays unweighted and the empty second difference
// is "---" in the grid and no curve in the chart.
TEST_F(ResultViewsTest, CompareWithResultShowsOneWeightingInTitleGridAndChart)
{
    CHSEAResultData* louder = SolveHood(QStringLiteral("Hood 2 mW"), 2e-3);
    ASSERT_NE(louder, nullptr);
    CRevoProject& project = m_app.GetDocument()->GetProject();
    ASSERT_EQ(project.GetOptions().m_weightingFilter, 1);
    CDlgShowData choice(&project, CDlgShowData::kSpl, louder, kCabin);
    ASSERT_TRUE(choice.OnOK(2, m_result->GetName()));
    CMElement* comparison = choice.ResultFunction();
    ASSERT_NE(comparison, nullptr);
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(comparison, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTemplateName(), "CompView");
    EXPECT_TRUE(window->windowTitle().endsWith("Sound pressure level [dB(A) re 2E-5 Pa], A-weighted"))
        << window->windowTitle().toStdString();
    CGraphChart* chart = window->GetGraph()->GetChart();
    EXPECT_EQ(chart->GetValueAxisLabel(0), "dB(A) (ref=2E-5Pa)");

    // The SPL window of the same result, for what the user reads beside it.
    CDBFunc* spl = louder->GetSPLData(kCabin, 1);
    ASSERT_NE(spl, nullptr);
    auto* splWindow = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(spl, nullptr));
    ASSERT_NE(splWindow, nullptr);

    const int bands = louder->GetFreqCount();
    const double doubled = 10.0 * std::log10(2.0);
    ASSERT_EQ(chart->GetSeriesCount(), 4);
    ASSERT_EQ(chart->GetSeriesPoints(0).size(), bands);
    ASSERT_EQ(chart->GetSeriesPoints(2).size(), bands);
    for (int b = 0; b < bands; ++b) {
        SCOPED_TRACE(testing::Message() << louder->GetFreq(b) << " Hz");
        const double level = louder->GetSPLValue(kCabin, b);
        const double weighted = GetAWeightingDecibel(louder->GetFreq(b), level);
        EXPECT_EQ(window->GetTable()->item(b, 1)->text(), splWindow->GetTable()->item(b, 1)->text());
        EXPECT_NEAR(window->GetTable()->item(b, 1)->text().toDouble(), weighted, 0.006);
        EXPECT_NEAR(chart->GetSeriesPoints(0)[b].y(), weighted, 1e-9) << "the chart weighs as the grid";
        EXPECT_NEAR(chart->GetSeriesPoints(1)[b].y(), weighted - doubled, 1e-6);
        EXPECT_NEAR(window->GetTable()->item(b, 3)->text().toDouble(), doubled, 0.006);
        EXPECT_NEAR(chart->GetSeriesPoints(2)[b].y(), doubled, 1e-6) << "a difference is never weighted";
        EXPECT_EQ(window->GetTable()->item(b, 4)->text(), "---");
    }
    EXPECT_TRUE(chart->GetSeriesPoints(3).isEmpty()) << "no data is no curve";
    const QStringList copied = window->CopyText(true).split(QStringLiteral("\r\n"));
    ASSERT_GT(copied.size(), 2);
    EXPECT_TRUE(copied[0].endsWith(" [dB (A-Weighting)]\nFreq.[Hz]\tThis Result\tBase Result\tDiff.\tExt. Diff."))
        << copied[0].toStdString();
    const QStringList first = copied[1].split('\t');
    ASSERT_EQ(first.size(), 5);
    EXPECT_NEAR(first[3].toDouble(), doubled, 1e-9);
    EXPECT_EQ(first[4], "---");
}

// "All Results" of a cavity compared with the base model: one column block per result, each with
// its level, the base model's level, their difference and the empty second difference. Every
// result is its own base here, so each difference is 0 dB: drawn at 0 whatever the weighting,
// and the empty column not drawn at all.
TEST_F(ResultViewsTest, AllResultsTableDrawsItsDifferencesUnweightedAndLeavesOutMissingValues)
{
    ASSERT_NE(SolveHood(QStringLiteral("Hood 2 mW"), 2e-3), nullptr);
    CRevoProject& project = m_app.GetDocument()->GetProject();
    CComparisonBuilder builder;
    CMultiDBFunc* all = builder.Build(m_base, CDlgShowData::kSpl, kCabin, QString(), 1, [&](CMElement* e) -> CZoFuncElement* {
        auto* r = DynamicDowncast<CHSEAResultData>(e);
        CDlgShowData choice(&project, CDlgShowData::kSpl, r, kCabin);
        return r && choice.OnOK(2, r->GetName()) ? DynamicDowncast<CZoFuncElement>(choice.ResultFunction()) : nullptr;
    });
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetValuesPerPoint(), 8);
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(all, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().endsWith("A-weighted")) << window->windowTitle().toStdString();
    CGraphChart* chart = window->GetGraph()->GetChart();
    ASSERT_EQ(chart->GetSeriesCount(), 8);
    EXPECT_EQ(chart->GetValueAxisLabel(0), "dB(A) (ref=2E-5Pa)");
    for (int block = 0; block < 2; ++block) {
        SCOPED_TRACE(testing::Message() << "result " << block);
        const int c = 4 * block;
        EXPECT_EQ(chart->GetSeriesName(c + 2), "Diff.");
        const QList<QPointF> levels = chart->GetSeriesPoints(c);
        const QList<QPointF> diffs = chart->GetSeriesPoints(c + 2);
        ASSERT_EQ(levels.size(), all->GetDataCount());
        ASSERT_EQ(diffs.size(), all->GetDataCount());
        for (int b = 0; b < all->GetDataCount(); ++b) {
            EXPECT_NEAR(levels[b].y(), GetAWeightingDecibel(all->DataIndex(b), all->DataValue(b, c)), 1e-9);
            EXPECT_NEAR(levels[b].y(), window->GetTable()->item(b, c + 1)->text().toDouble(), 0.006);
            EXPECT_EQ(diffs[b].y(), 0.0) << "a difference is never weighted";
            EXPECT_EQ(window->GetTable()->item(b, c + 4)->text(), "---");
        }
        EXPECT_TRUE(chart->GetSeriesPoints(c + 3).isEmpty()) << "no data is no curve";
    }
}

// Energies (about 1e-6 J), energy ratios and net powers are no levels: in every table that
// shows them, "All Results" too, each cell reads as the document's value to its shown digits
// at the options' decimals (a zero as 0), and the title names the quantity.
TEST_F(ResultViewsTest, EnergiesRatiosAndNetPowersKeepTheirDigitsInEveryTable)
{
    ASSERT_NE(SolveHood(QStringLiteral("Hood 2 mW"), 2e-3), nullptr);
    std::vector<std::unique_ptr<CComparisonBuilder>> builders;
    const auto allResults = [&](int command, const std::function<CZoFuncElement*(CHSEAResultData*)>& of) {
        builders.push_back(std::make_unique<CComparisonBuilder>());
        return builders.back()->Build(m_base, command, kCabin, QString(), 0, [&](CMElement* e) -> CZoFuncElement* {
            auto* r = DynamicDowncast<CHSEAResultData>(e);
            return r ? of(r) : nullptr;
        });
    };
    const QString hood = QStringLiteral("Hood-F");
    const struct {
        const char* what;
        CMElement* element;
        const char* title; // in the window's title
    } cases[] = {
        {"All Results of the energy", allResults(9000, [&](CHSEAResultData* r) { return r->GetEnergyData(kCabin); }),
         "Energy [J]"},
        {"All Results of the energy ratio",
         allResults(9100, [&](CHSEAResultData* r) { return r->GetEnergyRatioData(hood, kCabin); }), "Energy Ratio"},
        {"one result's energy", m_result->GetEnergyData(kCabin), "Energy [J]"},
        // No global CLFs in the sample: every net power is 0, which reads as 0, not as a value
        // rounded to 0.00.
        {"the net-power matrix", m_result->FindNetPowerData(), "Power [W]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.element, nullptr);
        auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(c.element, nullptr));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->windowTitle().contains(QString::fromLatin1(c.title))) << window->windowTitle().toStdString();
        const QTableWidget* grid = window->GetTable();
        // The value the document holds in a cell of the grid.
        std::function<double(int, int)> valueAt;
        int nonzero = 0;
        if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(c.element)) {
            const int band = matrix->GetDataCount() / 2;
            window->ShowPage(band);
            valueAt = [matrix, band](int r, int col) -> double { return matrix->DataValue(band, r, col); };
        } else {
            const auto* function = dynamic_cast<const CZoFuncElement*>(c.element);
            ASSERT_NE(function, nullptr);
            valueAt = [function](int r, int col) -> double {
                return col == 0 ? function->DataIndex(r) : function->GetPointData(r)[col - 1];
            };
        }
        ASSERT_GT(grid->rowCount(), 0);
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int col = 0; col < grid->columnCount(); ++col) {
                const double value = valueAt(r, col);
                const QString text = grid->item(r, col)->text();
                bool ok = false;
                const double shown = text.toDouble(&ok);
                ASSERT_TRUE(ok) << r << "," << col << ": " << text.toStdString();
                EXPECT_NEAR(shown, value, 0.005 * std::abs(value)) << r << "," << col << ": " << text.toStdString();
                if (value == 0.0)
                    EXPECT_EQ(text, QStringLiteral("0")) << r << "," << col;
                nonzero += value != 0.0;
            }
        EXPECT_EQ(nonzero > 0, c.element != m_result->FindNetPowerData());
    }
}

TEST_F(ResultViewsTest, TableWindowPastesIntoAResultTableAndUndoesItsChangeOnItsPage)
{
    auto* table = new CEditableTable(m_result);
    table->Cell(1, 2, 0) = 5.0; // tells page 0 from page 1
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(table, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->CanUndo());
    m_app.GetDocument()->SetModifiedFlag(false);

    // The grid leaves out the table's headings: grid cell (0, 1) is table cell (1, 2).
    window->ShowPage(1);
    window->GetTable()->setCurrentCell(0, 1);
    ASSERT_TRUE(window->PasteText("42"));
    EXPECT_EQ(table->Cell(1, 2, 1), 42.0);
    EXPECT_EQ(window->GetTable()->item(0, 1)->text().toDouble(), 42.0);
    EXPECT_TRUE(m_app.GetDocument()->IsModified());
    window->ShowPage(2);
    window->GetTable()->setCurrentCell(1, 0);
    ASSERT_TRUE(window->PasteText("7"));
    EXPECT_EQ(table->Cell(2, 1, 2), 7.0);
    m_env.messages.clear();
    EXPECT_FALSE(window->PasteText("x")) << "a paste the table refuses";
    EXPECT_EQ(m_env.messages.size(), 1);

    // Undo takes back the table's changes, last first, each on the page it was made on.
    window->ShowPage(0);
    ASSERT_TRUE(window->CanUndo());
    EXPECT_TRUE(window->Undo());
    EXPECT_EQ(table->Cell(2, 1, 2), 0.0);
    EXPECT_EQ(window->GetTable()->item(1, 0)->text().toDouble(), 0.0);
    window->ShowPage(0);
    EXPECT_EQ(window->GetTable()->item(0, 1)->text().toDouble(), 5.0);
    EXPECT_TRUE(window->Undo());
    EXPECT_EQ(table->Cell(1, 2, 1), 0.0);
    EXPECT_EQ(window->GetTable()->item(0, 1)->text().toDouble(), 0.0) << "page 1 is shown again";
    EXPECT_FALSE(window->CanUndo());
    EXPECT_FALSE(window->Undo());

    // A table of the model takes no paste: refused with a message, nothing to undo.
    CHSEAPowerContribution* power = m_result->MakePowerContribution(kCabin, 1);
    ASSERT_NE(power, nullptr);
    auto* powerWindow = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(power, nullptr));
    ASSERT_NE(powerWindow, nullptr);
    powerWindow->GetTable()->setCurrentCell(0, 0);
    const QString before = powerWindow->CopyText(true);
    m_env.messages.clear();
    EXPECT_FALSE(powerWindow->PasteText("1"));
    EXPECT_EQ(m_env.messages.size(), 1);
    EXPECT_EQ(powerWindow->CopyText(true), before);
    EXPECT_FALSE(powerWindow->CanUndo());
    EXPECT_FALSE(powerWindow->Undo());
}

TEST_F(ResultViewsTest, ContributionTableWindowShowsItsLargestContributionsAsBars)
{
    CHSEAPowerContribution* table = m_result->MakePowerContribution(kCabin, 1);
    ASSERT_NE(table, nullptr);
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(table, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTemplateName(), "PCDataView");
    ASSERT_NE(window->GetBars(), nullptr);
    const int band = table->GetDataCount() / 2;
    window->ShowPage(band);
    CBarChart* chart = window->GetBars()->GetChart();
    const int ranked = std::min(table->GetInflowCount(band), 20);
    ASSERT_EQ(chart->GetBarLabels().size(), ranked);
    ASSERT_GT(ranked, 0);
    const int first = table->GetRankedIndex(band, 0);
    EXPECT_EQ(chart->GetBarLabels().first(), table->GetSubsystemLabel(first));
    EXPECT_EQ(chart->GetBarValues().first(), table->GetValue(band, first, CHSEAPowerContribution::kPower));
    const auto [lo, hi] = chart->GetValueRange();
    EXPECT_LE(lo, chart->GetBarValues().last());
    EXPECT_GE(hi, chart->GetBarValues().first());
    // The watts under their headers read in fixed notation wherever their size allows, with the
    // digits the window's precision gives.
    // The table's row 0 and column 0 head the grid's columns and rows.
    QTableWidget* grid = window->GetTable();
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Inflow Power (W)"));
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Outflow Power (W)"));
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : {1, 4}) {
            const QTableWidgetItem* item = grid->item(r, c);
            bool number = false;
            const double shown = item ? item->text().toDouble(&number) : 0.0;
            if (!number)
                continue;
            const double exact = table->GetTableCellData(r + 1, c + 1, band, 17).toDouble();
            EXPECT_NEAR(shown, exact, 0.005 * std::abs(exact)) << item->text().toStdString();
            if (std::abs(exact) >= 1e-4 && std::abs(exact) < 1e6)
                EXPECT_FALSE(item->text().contains(QLatin1Char('e'))) << item->text().toStdString();
        }

    // Every bar's name is drawn whole, at a narrow window and a wide one, once the chart has
    // laid out its turned labels (the same texts two passes in a row).
    for (int width : {640, 1400}) {
        window->parentWidget()->resize(width, 460);
        QStringList drawn;
        for (int pass = 0; pass < 50; ++pass) {
            Settle();
            const QStringList now = chart->GetDrawnTexts();
            if (now == drawn)
                break;
            drawn = now;
        }
        for (const QString& label : chart->GetBarLabels())
            EXPECT_TRUE(drawn.contains(label)) << width << " " << label.toStdString() << " drawn: "
                                               << drawn.join(QLatin1Char('|')).toStdString();
    }

    window->parentWidget()->resize(900, 460);
    Settle();
    EXPECT_TRUE(window->grab().toImage().save(PicturePath("contribution-table.png")));
}

// A linear quantity in a data table (watts, joules, loss factors) shows the significant digits
// of the window's precision in fixed notation, e-notation only beyond what fixed shows at a
// glance; levels in dB keep their decimals.
TEST(DataTableNumbers, LinearValuesReadInFixedNotationWithTheirSignificantDigits)
{
    CZoFunc power(QStringLiteral("Input Power"), 1, nullptr, ElementType::InputPowerFunc);
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.00193, "0.00193"}, {0.5, "0.500"},       {1234.0, "1234"},      {-0.0625, "-0.0625"},
                 {2.1e-7, "2.10e-07"}, {3.0e7, "3.00e+07"}, {0.0, "0"}}; // "0.00" would read as rounded
    for (const auto& c : cases)
        EXPECT_EQ(CHSEADataTableWnd::FunctionValueText(&power, 0, c.value, 1000.0, 2, false, false),
                  QLatin1String(c.text))
            << c.value;
}

TEST_F(ResultViewsTest, SearchFindsASubsystemsColumnOrCellOfAVectorOrMatrixTable)
{
    CASEAModelData* data = m_base->GetASEAData();
    const auto searchOf = [&](CMElement* element) {
        auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(element, nullptr));
        EXPECT_NE(window, nullptr);
        QAction* search = window ? window->GetSearchAction() : nullptr;
        EXPECT_NE(search, nullptr);
        if (search) {
            // On the window's menu (the grid's context menu) and on its tool bar.
            EXPECT_EQ(search->objectName(), QStringLiteral("2391"));
            EXPECT_TRUE(window->GetTable()->actions().contains(search));
            const auto* tools = window->findChild<QToolBar*>();
            EXPECT_TRUE(tools && tools->actions().contains(search));
        }
        return std::make_pair(window, search);
    };

    // A vector function: the chosen subsystem's column, with no row.
    CZoVecFunc* density = data->GetModalDensity();
    ASSERT_NE(density, nullptr);
    CHSEADataTableWnd* vectorWindow = nullptr;
    QAction* vectorSearch = nullptr;
    std::tie(vectorWindow, vectorSearch) = searchOf(density);
    ASSERT_TRUE(vectorSearch && vectorSearch->isEnabled());
    const int k = density->GetSubsystemCount() / 2;
    const QString name = density->GetSubsystem(k);
    const QStringList seen = revo_win_test::RunAnswering([&] { vectorSearch->trigger(); }, [&](QDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("4363"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(name));
        dialog->accept();
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("CSearchDataInVectorDlg")});
    const QList<QTableWidgetSelectionRange> columns = vectorWindow->GetTable()->selectedRanges();
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns[0].leftColumn(), columns[0].rightColumn());
    EXPECT_EQ(vectorWindow->GetTable()->horizontalHeaderItem(columns[0].leftColumn())->text(), name);
    EXPECT_EQ(columns[0].rowCount(), vectorWindow->GetTable()->rowCount());

    // The loss-factor matrix: a page per band of its rows and columns, and the cell of a pair.
    CZoMatFunc* eta = data->GetEtaMatrix();
    ASSERT_NE(eta, nullptr);
    int row = -1, col = -1;
    for (int r = 0; r < eta->GetRowSubsystemCount() && row < 0; ++r)
        for (int c = eta->GetColSubsystemCount() - 1; c >= 0; --c)
            if (r != c && eta->DataValue(2, r, c) != 0.0) {
                row = r;
                col = c;
                break;
            }
    ASSERT_GE(row, 0);
    CHSEADataTableWnd* matrixWindow = nullptr;
    QAction* matrixSearch = nullptr;
    std::tie(matrixWindow, matrixSearch) = searchOf(eta);
    ASSERT_TRUE(matrixSearch && matrixSearch->isEnabled());
    matrixWindow->ShowPage(2);
    QTableWidget* grid = matrixWindow->GetTable();
    ASSERT_EQ(grid->rowCount(), eta->GetRowSubsystemCount());
    ASSERT_EQ(grid->columnCount(), eta->GetColSubsystemCount());
    EXPECT_EQ(grid->verticalHeaderItem(row)->text(), eta->GetRowSubsystem(row));
    EXPECT_EQ(grid->horizontalHeaderItem(col)->text(), eta->GetColSubsystem(col));
    EXPECT_NEAR(grid->item(row, col)->text().toDouble(), eta->DataValue(2, row, col),
                std::fabs(eta->DataValue(2, row, col)) * 0.01);
    revo_win_test::RunAnswering([&] { matrixSearch->trigger(); }, [&](QDialog* dialog) {
        auto* rows = dialog->findChild<QComboBox*>(QStringLiteral("4365"));
        auto* cols = dialog->findChild<QComboBox*>(QStringLiteral("4366"));
        ASSERT_TRUE(rows && cols);
        rows->setCurrentIndex(rows->findText(eta->GetRowSubsystem(row)));
        cols->setCurrentIndex(cols->findText(eta->GetColSubsystem(col)));
        dialog->accept();
    });
    EXPECT_EQ(grid->currentRow(), row);
    EXPECT_EQ(grid->currentColumn(), col);
    EXPECT_EQ(m_frame->GetMdiArea()->activeSubWindow()->widget(), matrixWindow);
    // Its copy is the page as shown; a matrix takes no pastes here.
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(row, col, row, col), true);
    EXPECT_EQ(matrixWindow->CopyText(true), QStringLiteral("\t%1\r\n%2\t%3\r\n")
                                                 .arg(eta->GetColSubsystem(col), eta->GetRowSubsystem(row),
                                                      grid->item(row, col)->text()));
    EXPECT_FALSE(matrixWindow->PasteText(QStringLiteral("1")));

    // A result table has no subsystem to search by.
    CHSEAPowerContribution* table = m_result->MakePowerContribution(kCabin, 1);
    ASSERT_NE(table, nullptr);
    CHSEADataTableWnd* tableWindow = nullptr;
    QAction* tableSearch = nullptr;
    std::tie(tableWindow, tableSearch) = searchOf(table);
    ASSERT_NE(tableSearch, nullptr);
    EXPECT_FALSE(tableSearch->isEnabled());
}

// Every result window (power flow, data table, contribution table, comparison chart), closed by
// its title bar's close and by the window's close, goes and leaves the program running: the
// main frame and the document answer, and the window opens again. The graph settings tool
// window goes by its Close button and its title bar's close.
TEST_F(ResultViewsTest, EveryCloseOfAResultWindowLeavesTheProgramRunningAndTheWindowGone)
{
    QMdiArea* area = m_frame->GetMdiArea();
    // A comparison with a second result, as "Compare with result" makes it.
    CHSEAResultData* louder = SolveHood(QStringLiteral("Hood 2 mW"), 2e-3);
    ASSERT_NE(louder, nullptr);
    CDlgShowData choice(&m_app.GetDocument()->GetProject(), CDlgShowData::kSpl, louder, kCabin);
    ASSERT_TRUE(choice.OnOK(2, m_result->GetName()));
    CMElement* comparison = choice.ResultFunction();
    ASSERT_NE(comparison, nullptr);
    const int band = m_result->GetOctaveManager().GetFreqCount() / 2;
    const auto answer = [band](QDialog* dialog) {
        if (auto* freq = qobject_cast<CDlgSelectFreq*>(dialog)) {
            freq->GetCombo()->setCurrentIndex(band);
            freq->OnSelectionChange(band);
        }
        dialog->accept();
    };
    const struct {
        const char* name;
        std::function<void()> open;
    } windows[] = {
        {"power flow",
         [&] {
             revo_win_test::RunAnswering(
                 [&] { m_frame->OpenResultViewer(RevoCmd::ResultPowerFlow, m_result, kCabin); }, answer);
         }},
        {"data table", [&] { m_frame->OpenDataTableWindow(m_result->GetSPLData(kCabin, 1), nullptr); }},
        {"contribution table",
         [&] { m_frame->OpenDataTableWindow(m_result->MakePowerContribution(kCabin, 1), nullptr); }},
        {"comparison chart", [&] { m_frame->OpenDataTableWindow(comparison, nullptr); }},
    };
    const auto titleClose = SeaWindowCloses::PressTitleClose;
    const struct {
        const char* name;
        std::function<void(QMdiSubWindow*)> press;
    } closes[] = {{"the title bar's close", titleClose},
                  {"the window's close (Ctrl+F4)", [](QMdiSubWindow* sub) { sub->close(); }}};
    const auto openNew = [area](const std::function<void()>& open) { return SeaWindowCloses::OpenedWindow(area, open); };
    for (const auto& w : windows) {
        for (const auto& c : closes) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            QMdiSubWindow* sub = openNew(w.open);
            ASSERT_NE(sub, nullptr);
            QPointer<QMdiSubWindow> alive(sub);
            c.press(sub);
            Settle();
            EXPECT_TRUE(alive.isNull()) << "the window is still there";
            ASSERT_EQ(m_app.GetMainFrame(), m_frame);
            ASSERT_EQ(m_app.GetModelProject(0), m_base);
            m_frame->UpdateCommandUi();
            QMdiSubWindow* again = openNew(w.open);
            ASSERT_NE(again, nullptr) << "it does not open again";
            again->close();
            Settle();
        }
    }

    // The graph settings of a data table: its Close and its title bar's close.
    const struct {
        const char* name;
        std::function<void(CDlgCustomGraph*)> press;
    } toolCloses[] = {
        {"Close",
         [](CDlgCustomGraph* d) {
             auto* box = d->findChild<QDialogButtonBox*>();
             ASSERT_NE(box, nullptr);
             box->button(QDialogButtonBox::Close)->click();
         }},
        {"the title bar's close", [](CDlgCustomGraph* d) { SeaWindowCloses::PressWindowClose(d); }},
    };
    QMdiSubWindow* table = openNew(windows[1].open);
    ASSERT_NE(table, nullptr);
    for (const auto& c : toolCloses) {
        SCOPED_TRACE(std::string("graph settings, ") + c.name);
        area->setActiveSubWindow(table);
        m_frame->UpdateCommandUi();
        ASSERT_TRUE(m_frame->Commands().IsEnabled(RevoCmd::GraphSettings));
        m_frame->Commands().Execute(RevoCmd::GraphSettings);
        QPointer<CDlgCustomGraph> dialog(GetCustomGraphDialog());
        ASSERT_FALSE(dialog.isNull());
        c.press(dialog);
        Settle();
        EXPECT_TRUE(dialog.isNull()) << "the tool window is still there";
        EXPECT_EQ(GetCustomGraphDialog(), nullptr);
        ASSERT_EQ(m_app.GetMainFrame(), m_frame);
    }
    table->close();
    Settle();
}

// The pair choice, the input data dialogs and the CLF magnification window as the menus open
// them, each left by its Cancel, its own Close, its title bar's close and Escape: it goes, the
// window it was to open does not open, what it made with New goes again as Cancel takes it back,
// and the same command opens it again and it works. The pair choice that CLF Magnification's Add
// runs modally adds no pair when left that way.
TEST_F(ResultViewsTest, EveryCloseOfAChoiceOrInputDataDialogLeavesTheProgramAsCancelDoes)
{
    QMdiArea* area = m_frame->GetMdiArea();
    m_frame->GetProjectWindow()->SetActiveTab(0); // the commands act on the base model
    const auto menu = [this](int id) {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    };
    const auto dataSets = [this] {
        CMElementList found;
        m_base->Find(ElementType::InputPowerData, found, true);
        return found.GetSize();
    };
    const auto click = [](QDialog* d, const char* id) {
        auto* button = d->findChild<QPushButton*>(QLatin1String(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    };
    // The first pair of two subsystems the choice offers.
    const auto pickFirstPair = [](QDialog* d) {
        auto* pair = qobject_cast<CDlgSelectSubsystemPair*>(d);
        ASSERT_NE(pair, nullptr);
        ASSERT_GT(pair->GetCombo(0)->count(), 0);
        pair->OnFirstChanged(0);
        const QString first = pair->GetCombo(0)->itemText(0);
        int second = 0;
        while (second < pair->GetCombo(1)->count() && pair->GetCombo(1)->itemText(second) == first)
            ++second;
        ASSERT_LT(second, pair->GetCombo(1)->count()) << "nothing is connected to " << first.toStdString();
        pair->OnSecondChanged(second);
        ASSERT_TRUE(pair->IsOkEnabled());
    };
    // A chosen pair opens its table.
    const auto choosePair = [&](QDialog* d) {
        pickFirstPair(d);
        QMdiSubWindow* table = SeaWindowCloses::OpenedWindow(area, [d] { d->accept(); });
        ASSERT_NE(table, nullptr) << "the chosen pair opens no window";
        table->close();
    };
    // New makes a data set; the one-watt dialog's Delete takes its set away again.
    const auto pressNew = [&](QDialog* d) {
        const int before = dataSets();
        click(d, "2231");
        EXPECT_EQ(dataSets(), before + 1) << "New made no data set";
    };
    const auto newAndDelete = [&](QDialog* d) {
        const int before = dataSets();
        pressNew(d);
        click(d, "2232");
        EXPECT_EQ(dataSets(), before) << "Delete left the set";
    };
    const auto pairDialog = [this]() -> QDialog* { return ShownDialog<CDlgSelectSubsystemPair>(m_frame); };
    // Add asks for a pair, lists it and opens its table.
    const auto addPair = [&](QDialog* d) {
        auto* list = qobject_cast<CDlgClfMag*>(d)->GetList();
        revo_win_test::RunAnswering([&] { click(d, "4537"); }, [&](QDialog* choice) {
            pickFirstPair(choice);
            choice->accept();
        });
        EXPECT_GT(list->topLevelItemCount(), 0) << "Add listed no pair";
        EXPECT_EQ(d->findChildren<CFunctionTableWnd*>().size(), 1) << "the pair's table did not open";
    };
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<QDialog*()> find;
        std::function<void(QDialog*)> before; ///< done before the close, which takes it back
        std::function<void(QDialog*)> use;    ///< a user's work that shows it works again
    } dialogs[] = {
        {"Data > Analytical > CLF, the pair choice", [&] { menu(2401); }, pairDialog, {}, choosePair},
        {"Results > Energy Ratio, the pair choice",
         [&] {
             QAction* entry = revo_win_test::ResultMenuEntry(m_frame, RevoCmd::ResultEnergyRatio, m_result->GetName());
             ASSERT_NE(entry, nullptr);
             ASSERT_TRUE(entry->isEnabled());
             entry->trigger();
         },
         pairDialog, {}, choosePair},
        {"Solve > Input Power Data", [&] { menu(RevoCmd::InputPowerData); },
         [this] { return ShownDialog<CDlgInputPowerDataWnd>(m_frame); }, pressNew, pressNew},
        {"Solve > Input Energy Data", [&] { menu(RevoCmd::InputEnergyData); },
         [this] { return ShownDialog<CDlgInputEnergyDataWnd>(m_frame); }, pressNew, pressNew},
        {"Solve > One-Watt Input Power Data", [&] { menu(RevoCmd::OneWattInputPower); },
         [this] { return ShownDialog<CDlg1WInputPowerDataWnd>(m_frame); }, {}, newAndDelete},
        {"Model > CLF Magnification", [&] { menu(RevoCmd::ClfMagnification); },
         [this] { return ShownDialog<CDlgClfMag>(m_frame); }, {}, addPair},
    };
    for (const auto& w : dialogs) {
        for (const SeaWindowCloses::DialogClose& c : SeaWindowCloses::kDialogCloses) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            const int setsBefore = dataSets();
            const qsizetype windowsBefore = area->subWindowList().size();
            w.open();
            QPointer<QDialog> dialog(w.find());
            ASSERT_FALSE(dialog.isNull()) << "the command opens nothing";
            if (w.before)
                w.before(dialog);
            const bool pressed = c.press(dialog);
            if (!pressed) // the dialog has no such button
                SeaWindowCloses::kDialogCloses[0].press(dialog);
            Settle();
            if (!pressed)
                continue;
            EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "the dialog is still shown";
            EXPECT_EQ(w.find(), nullptr);
            EXPECT_EQ(dataSets(), setsBefore) << "what it made with New stays";
            EXPECT_EQ(area->subWindowList().size(), windowsBefore) << "a closed dialog opened a window";
            ASSERT_EQ(m_app.GetMainFrame(), m_frame);
            ASSERT_EQ(m_app.GetModelProject(0), m_base);
            w.open();
            QDialog* again = w.find();
            ASSERT_NE(again, nullptr) << "it does not open again";
            w.use(again);
            SeaWindowCloses::kDialogCloses[0].press(again);
            Settle();
            EXPECT_EQ(w.find(), nullptr) << "Cancel leaves it shown";
        }
    }

    // Model > CLF Magnification, Add: the pair choice runs modally.
    menu(RevoCmd::ClfMagnification);
    QPointer<CDlgClfMag> clfMag(GetClfMagDialog());
    ASSERT_FALSE(clfMag.isNull());
    CClfMagData& mag = m_base->GetASEAData()->GetClfMagData();
    while (mag.GetCount() > 0) // the rows above added the pair the choice offers first
        mag.DeletePair(mag.GetName1(0), mag.GetName2(0));
    clfMag->FillList();
    const auto tables = [&] { return clfMag->findChildren<CFunctionTableWnd*>().size(); };
    const int pairs = mag.GetCount();
    for (const SeaWindowCloses::DialogClose& c : SeaWindowCloses::kDialogCloses) {
        SCOPED_TRACE(std::string("CLF Magnification > Add, the pair choice, ") + c.name);
        const bool modified = m_app.GetDocument()->IsModified();
        bool pressed = false;
        const QStringList seen = revo_win_test::RunAnswering([&] { click(clfMag, "4537"); }, [&](QDialog* d) {
            pickFirstPair(d);
            pressed = c.press(d);
            EXPECT_TRUE(!pressed || !d->isVisible()) << "the choice is still shown";
        });
        EXPECT_EQ(seen, QStringList{QStringLiteral("CDlgSelectSubsystemPair")});
        Settle();
        ASSERT_FALSE(clfMag.isNull()) << "the magnification dialog went with the choice";
        EXPECT_EQ(mag.GetCount(), pairs) << "a pair was added";
        EXPECT_EQ(tables(), 0) << "a pair's table opened";
        EXPECT_EQ(m_app.GetDocument()->IsModified(), modified);
    }
    revo_win_test::RunAnswering([&] { click(clfMag, "4537"); }, [&](QDialog* d) {
        pickFirstPair(d);
        d->accept();
    });
    EXPECT_EQ(mag.GetCount(), pairs + 1) << "Add adds nothing after the closes";
    EXPECT_EQ(tables(), 1);
    clfMag->close();
    Settle();
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join(QLatin1Char('\n')).toStdString();
}

// The frame's bars: the tool bar floated and closed by its title bar's close, or hidden through
// the menu that lists the bars (the frame's context menu); the project window closed by its own
// close button, floated and closed by its title bar's close, hidden through that menu or by View
// > Project Window. Each goes, the program runs on, the menu lists it unchecked, it comes back
// through that menu (the project window through its View command too) and works again.
TEST_F(ResultViewsTest, EveryCloseOfABarLeavesItReachableAgain)
{
    auto* toolBar = m_frame->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    ASSERT_NE(toolBar, nullptr);
    CDockTreeWnd* projectWindow = m_frame->GetProjectWindow();
    ASSERT_TRUE(toolBar->isVisible());
    ASSERT_TRUE(projectWindow->isVisible());
    // The bar's entry in the menu that lists the bars; the bar owns it.
    const auto listEntry = [this](QWidget* bar) -> QAction* {
        std::unique_ptr<QMenu> menu(m_frame->createPopupMenu());
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == bar->windowTitle())
                return a;
        return nullptr;
    };
    const auto projectWindowCommand = [this] {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(RevoCmd::ToggleProjectWindow);
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
    };
    const auto fromList = [&](QWidget* bar) {
        QAction* entry = listEntry(bar);
        ASSERT_NE(entry, nullptr) << "the menu of bars does not list it";
        entry->trigger();
    };
    // The tool bar's Project Window button hides and shows the project window.
    const auto toolBarWorks = [&] {
        auto* button = toolBar->widgetForAction(m_frame->FindAction(RevoCmd::ToggleProjectWindow));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(projectWindow->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(projectWindow->isVisible());
    };
    const auto projectWindowWorks = [&] {
        m_frame->UpdateCommandUi();
        EXPECT_TRUE(m_frame->FindAction(RevoCmd::ToggleProjectWindow)->isChecked());
        ASSERT_NE(projectWindow->GetTree(0), nullptr);
        EXPECT_NE(projectWindow->GetTree(0)->FindItem(m_base), nullptr) << "the tree lost the model";
    };
    const struct {
        const char* name;
        QWidget* bar;
        std::function<void()> press;
        std::function<void()> back;
        std::function<void()> works;
    } cases[] = {
        {"tool bar floated, its title bar's close",
         toolBar,
         [&] {
             DragOut(toolBar);
             ASSERT_TRUE(toolBar->isFloating()) << "the drag did not float the tool bar";
             SeaWindowCloses::PressWindowClose(toolBar);
         },
         [&] { fromList(toolBar); }, toolBarWorks},
        {"tool bar, unchecked in the menu of bars", toolBar, [&] { fromList(toolBar); }, [&] { fromList(toolBar); },
         toolBarWorks},
        {"project window, its close button",
         projectWindow,
         [&] {
             auto* close = projectWindow->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
             ASSERT_NE(close, nullptr);
             ASSERT_TRUE(close->isVisible());
             QTest::mouseClick(close, Qt::LeftButton);
         },
         projectWindowCommand, projectWindowWorks},
        {"project window floated, its title bar's close",
         projectWindow,
         [&] {
             projectWindow->setFloating(true);
             Settle();
             SeaWindowCloses::PressWindowClose(projectWindow);
         },
         [&] { fromList(projectWindow); }, projectWindowWorks},
        {"project window, unchecked in the menu of bars", projectWindow, [&] { fromList(projectWindow); },
         projectWindowCommand, projectWindowWorks},
        {"project window, View > Project Window", projectWindow, projectWindowCommand,
         [&] { fromList(projectWindow); }, projectWindowWorks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.press();
        Settle();
        EXPECT_FALSE(c.bar->isVisible()) << "the bar is still shown";
        ASSERT_EQ(m_app.GetMainFrame(), m_frame);
        ASSERT_EQ(m_app.GetModelProject(0), m_base);
        EXPECT_TRUE(m_frame->isVisible());
        QAction* entry = listEntry(c.bar);
        ASSERT_NE(entry, nullptr) << "the menu of bars no longer lists it";
        EXPECT_FALSE(entry->isChecked());
        m_frame->UpdateCommandUi();
        EXPECT_EQ(m_frame->FindAction(RevoCmd::ToggleProjectWindow)->isChecked(), projectWindow->isVisible());
        c.back();
        Settle();
        ASSERT_TRUE(c.bar->isVisible()) << "it does not come back";
        QAction* shown = listEntry(c.bar);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isChecked());
        c.works();
        // Docked again for the next case.
        if (toolBar->isFloating())
            m_frame->addToolBar(Qt::TopToolBarArea, toolBar);
        projectWindow->setFloating(false);
        Settle();
    }
}

// Each contribution viewer the Results menu opens lists the tables it adds to the result in the
// project window at once, as a script's viewer does: the result's branch names every child, the
// new tables among them, without saving and opening the document again.
TEST_F(ResultViewsTest, ContributionViewersOfTheResultsMenuListTheirTablesInTheProjectWindow)
{
    // A result of the hybrid model, which every contribution viewer takes, listed as a solve lists it.
    ASSERT_NE(m_base->GetHSEAData(), nullptr);
    CHSEAResultData* result =
        MakeHoodResult(m_base->GetHSEADataBase(), QStringLiteral("Hybrid inputs"), QStringLiteral("Hybrid 1 mW"), 1e-3);
    ASSERT_NE(result, nullptr);
    m_app.GetDocument()->NotifyElementAdded(0, result);
    m_frame->GetProjectWindow()->SetActiveTab(0);
    CMTreeCtrl* tree = m_frame->GetProjectWindow()->GetTree(0);
    ASSERT_NE(tree, nullptr);
    const auto listed = [&] {
        QStringList names;
        const QTreeWidgetItem* item = tree->FindItem(result);
        for (int i = 0; item && i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names.join(QStringLiteral(", "));
    };
    const auto children = [&] {
        QStringList names;
        for (int i = 0; i < result->GetChildCount(); ++i)
            names << result->GetChild(i)->GetName();
        return names.join(QStringLiteral(", "));
    };
    ASSERT_EQ(listed(), children());
    const struct {
        int block;
        const char* name;
        const char* table; ///< one of the tables it adds
    } viewers[] = {
        {RevoCmd::ResultPowerContribution, "Results > Power Contribution", "Power Contribution [Cabin front-]"},
        {RevoCmd::ResultInputContribution, "Results > Input Contribution", nullptr},
        {RevoCmd::ResultCavityPowerContribution, "Results > Cavity Power Contribution", "SPL [Cabin front-]"},
        {RevoCmd::ResultCavityInputContribution, "Results > Cavity Input Contribution", nullptr},
    };
    for (const auto& v : viewers) {
        SCOPED_TRACE(v.name);
        const int before = result->GetChildCount();
        QAction* entry = revo_win_test::ResultMenuEntry(m_frame, v.block, result->GetName());
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        CDlgSelectSubsystem* chooser = m_frame->GetProjectWindow()->GetSubsystemDialog();
        ASSERT_NE(chooser, nullptr);
        chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Cabin front")));
        chooser->accept();
        Settle();
        EXPECT_GT(result->GetChildCount(), before) << "the viewer made no table";
        EXPECT_EQ(listed().toStdString(), children().toStdString());
        if (v.table)
            EXPECT_TRUE(listed().contains(QLatin1String(v.table))) << listed().toStdString();
    }
}

// The colour bar of a band viewer the Results menu opens over a maximised main window is the
// viewer's own window: transient for the viewer (not for a window nobody sees, which left it
// behind the main window) and shown whenever the viewer comes up.
TEST_F(ResultViewsTest, ColourBarOfABandViewerComesUpWithItsViewer)
{
    m_frame->showMaximized();
    QPointer<QWidget> viewer = OpenPowerViewer(QStringLiteral("Cabin front"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->isVisible());
    QPointer<CDlgColorBar> bar = GetColorBarDialog();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), viewer.data());
    ASSERT_NE(bar->windowHandle(), nullptr);
    EXPECT_EQ(bar->windowHandle()->transientParent(), viewer->windowHandle());
    // Both put away, the viewer brought back: its bar comes with it.
    bar->hide();
    viewer->hide();
    viewer->show();
    Settle();
    EXPECT_TRUE(bar->isVisible());
    viewer->close();
    Settle();
    CloseColorBarDialog();
}

// Solve > Source Subsystems after a viewer's target cavity was chosen: Add opens its chooser with
// nothing chosen (not the cavity remembered from the Results menu), so an OK pressed before a
// choice adds no input subsystem; a chosen one is added.
TEST_F(ResultViewsTest, SourceSubsystemsChooserOpensWithNothingChosen)
{
    QPointer<QWidget> viewer = OpenPowerViewer(QStringLiteral("Cabin front"));
    ASSERT_TRUE(viewer);
    viewer->close();
    Settle();

    QStringList afterMissedOk, afterChoice;
    QString shown;
    bool okEnabled = true;
    revo_win_test::RunAnswering(
        [&] {
            m_frame->UpdateCommandUi();
            m_frame->FindAction(RevoCmd::SourceSubsystems)->trigger();
        },
        [&](QDialog* d) {
            auto* sources = qobject_cast<CDlgSelectSrc*>(d);
            ASSERT_NE(sources, nullptr);
            const auto listed = [sources] {
                QStringList names;
                for (int i = 0; i < sources->GetList()->count(); ++i)
                    names << sources->GetList()->item(i)->text();
                return names;
            };
            sources->findChild<QPushButton*>(QStringLiteral("4537"))->click();
            CDlgSelectSubsystem* chooser = sources->GetChooser();
            ASSERT_NE(chooser, nullptr);
            shown = chooser->GetCombo()->currentText();
            QPushButton* ok = chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            okEnabled = ok->isEnabled();
            ok->click();
            afterMissedOk = listed();
            chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Engine bay")));
            emit chooser->GetCombo()->activated(chooser->GetCombo()->currentIndex());
            ok->click();
            afterChoice = listed();
            sources->reject();
        });
    EXPECT_EQ(shown.toStdString(), "");
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(afterMissedOk.contains(QStringLiteral("Cabin front"))) << afterMissedOk.join(", ").toStdString();
    EXPECT_FALSE(afterMissedOk.contains(QStringLiteral("Cabin front-"))) << afterMissedOk.join(", ").toStdString();
    EXPECT_TRUE(afterChoice.contains(QStringLiteral("Engine bay"))) << afterChoice.join(", ").toStdString();
}

// Results > Trim Optimisation on the base model, run over every shell: the project window stays
// on the base model while the run makes and removes its models, and the result window's charts
// tell every shell apart by its whole name ("Floor seat-L", "Floor seat-R").
TEST_F(ResultViewsTest, TrimOptimisationKeepsTheModelShownAndNamesEveryShellWhole)
{
    CSettingsStore store(CHSEARegOptions().GetKeyPath());
    ASSERT_TRUE(store.WriteInt(RevoAppText(RevoAppStr::RegTrimOptimisation), 1));
    m_app.GetDocument()->NotifyElementAdded(0, m_result);
    CDockTreeWnd* projectWindow = m_frame->GetProjectWindow();
    projectWindow->SetActiveTab(0);
    m_frame->UpdateCommandUi();
    QAction* entry = revo_win_test::ResultMenuEntry(m_frame, RevoCmd::ResultTrimOptimisation, m_result->GetName());
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    CDlgSelectSubsystem* chooser = projectWindow->GetSubsystemDialog();
    ASSERT_NE(chooser, nullptr);
    chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Cabin front")));
    chooser->accept();
    Settle();
    CDlgTrimOptWnd* dlg = GetTrimOptDialog();
    ASSERT_NE(dlg, nullptr);
    const auto check = [](QListWidget* list, const QString& text, Qt::MatchFlags match) {
        const auto found = list->findItems(text, match);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found.front()->setCheckState(Qt::Checked);
    };
    check(dlg->GetLoadCaseList(), QStringLiteral("Inputs"), Qt::MatchStartsWith);
    for (const char* band : {"500", "1000", "2000"})
        check(dlg->GetBandList(), QString::fromLatin1(band), Qt::MatchExactly);
    // The question before the long run is answered OK.
    CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
        m_env.messages << text;
        return (flags & 0xF) == 4 ? 6 : 1;
    });
    dlg->GetOkButton()->click();
    Settle();
    EXPECT_EQ(projectWindow->GetActiveTabIndex(), 0) << m_env.messages.join('\n').toStdString();
    CDlgTrimOptResultWnd* result = dlg->GetResultDialog();
    ASSERT_NE(result, nullptr) << m_env.messages.join('\n').toStdString();
    result->show();
    Settle();
    for (const auto ranking : {CDlgTrimOptResult::ERanking::ILInf, CDlgTrimOptResult::ERanking::IL0}) {
        CGraphBarChart* chart = result->GetChart(ranking);
        const QStringList drawn = chart->GetDrawnTexts();
        for (const QString& shell : chart->GetCategories())
            EXPECT_TRUE(drawn.contains(shell)) << shell.toStdString() << " in " << drawn.join(" | ").toStdString();
    }
    const QStringList shells = result->GetChart(CDlgTrimOptResult::ERanking::ILInf)->GetCategories();
    EXPECT_TRUE(shells.contains(QStringLiteral("Floor seat-L")) && shells.contains(QStringLiteral("Floor seat-R")))
        << shells.join(", ").toStdString();
    CloseTrimOptDialog();
    Settle();
}
