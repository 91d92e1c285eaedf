// Data > Hybrid > Solved CLF... as a user reads its window: the two columns are headed by their
// direction, the chart's axis spreads values that span decades apart, and the document asks to
// be saved only when the command added to it, which the status bar then says.
#include "RevoWinTestSupport.h"

#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include "views/ui/CHSEADataGraphView.h"

#include "element/CZoClfFunc.h"
#include "graph/CGraphChart.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace revo_win_test;

namespace {

constexpr int kSolvedClf = 2506;

class SolvedClfWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_env.CopySample();
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), m_path}, 0, false);
        plan.registerActive = false;
        ASSERT_TRUE(m_app.Start(plan));
        m_frame = m_app.GetMainFrame();
        m_frame->GetProjectWindow()->SetActiveTab(0);
        m_hybrid = m_app.GetModelProject(0)->GetHSEAData();
        ASSERT_NE(m_hybrid, nullptr);
    }

    /// Data > Hybrid > Solved CLF... with `first` and `second` chosen in the pair dialog as a
    /// user clicks them; the table window it opens, null when none.
    CHSEADataTableWnd* Solve(const char* first, const char* second)
    {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(kSolvedClf);
        if (!action || !action->isEnabled())
            return nullptr;
        action->trigger();
        CDlgSelectSubsystemPair* pair = m_frame->GetProjectWindow()->GetPairDialog();
        if (!pair)
            return nullptr;
        for (const auto& [which, name] : {std::pair{0, first}, std::pair{1, second}}) {
            QComboBox* combo = pair->GetCombo(which);
            const int index = combo->findText(QString::fromLatin1(name));
            if (index < 0)
                return nullptr;
            emit combo->activated(index);
        }
        pair->accept();
        QCoreApplication::processEvents();
        auto* f = dynamic_cast<CZoClfFunc*>(m_hybrid->FindOneChild(QStringLiteral("1W CLF [Dash upper-F <-> Cabin front-]")));
        m_solved = f;
        return f ? m_frame->FindTableWindow(f) : nullptr;
    }

    WinTestEnvironment m_env;
    CRevoWinApp m_app;
    CMainFrame* m_frame = nullptr;
    CHSEAModelData* m_hybrid = nullptr;
    CZoClfFunc* m_solved = nullptr;
    QString m_path;
};

} // namespace

TEST_F(SolvedClfWindowTest, ColumnsAreHeadedByDirectionAndTheAxisSpreadsEveryValue)
{
    CHSEADataTableWnd* window = Solve("Dash upper", "Cabin front");
    ASSERT_NE(window, nullptr) << m_env.messages.join('\n').toStdString();
    QTableWidget* grid = window->GetTable();
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Dash upper -> Cabin front"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Cabin front -> Dash upper"));
    // Each head is read whole: its column is as wide as its text.
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    for (int c : {1, 2})
        EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(grid->horizontalHeaderItem(c)->text()))
            << grid->horizontalHeaderItem(c)->text().toStdString();
    // Each column holds the direction its head names.
    const int there = m_solved->GetIndex(QStringLiteral("Dash upper-F"));
    ASSERT_GE(there, 0);
    const int band = m_solved->GetDataCount() / 2;
    EXPECT_NEAR(grid->item(band, 1 + there)->text().toDouble(), m_solved->DataValue(band, there),
                0.01 * m_solved->DataValue(band, there));

    // The legend names the same directions, and two values a factor of 2 or more apart are never
    // drawn within 3 pixels of each other: no value sits on the axis's floor.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->resize(1000, 600);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    auto* graph = window->findChild<CHSEADataGraphView*>();
    ASSERT_NE(graph, nullptr);
    CGraphChart* chart = graph->GetChart();
    ASSERT_EQ(chart->GetSeriesCount(), 2);
    EXPECT_EQ(chart->GetSeriesName(there), QStringLiteral("Dash upper -> Cabin front"));
    double smallest = 1e300, largest = 0.0;
    for (int s = 0; s < 2; ++s) {
        const QList<QPointF> points = chart->GetSeriesPoints(s);
        EXPECT_EQ(points.size(), m_solved->GetDataCount());
        for (const QPointF& a : points) {
            smallest = std::min(smallest, a.y());
            largest = std::max(largest, a.y());
            for (const QPointF& b : points) {
                if (b.y() < 2.0 * a.y())
                    continue;
                const int dy = chart->MapToPosition(0, a).y() - chart->MapToPosition(0, b).y();
                EXPECT_GE(dy, 3) << a.x() << " Hz " << a.y() << " and " << b.x() << " Hz " << b.y();
            }
        }
    }
    // The values span decades, which is why the spread needs it.
    EXPECT_GT(largest / smallest, 30.0);
    const auto [lo, hi] = chart->GetValueRange(0);
    EXPECT_LE(lo, smallest);
    EXPECT_GE(hi, largest);

    // A picture for people to look at, beside the other result windows'.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/result-view-pictures");
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().toImage().save(dir + QStringLiteral("/solved-clf.png")));
}

TEST_F(SolvedClfWindowTest, TheDocumentAsksToBeSavedOnlyWhenTheCommandAddedToIt)
{
    CRevoDoc* doc = m_app.GetDocument();
    ASSERT_FALSE(doc->IsModified());
    ASSERT_NE(Solve("Dash upper", "Cabin front"), nullptr);
    // The first solve of the pair adds its function to the hybrid data, and says so.
    EXPECT_TRUE(doc->IsModified());
    const QString added = m_frame->GetStatusBar()->currentMessage();
    EXPECT_TRUE(added.contains(QStringLiteral("1W CLF [Dash upper-F <-> Cabin front-] was added to")))
        << added.toStdString();
    EXPECT_TRUE(added.contains(QStringLiteral("the document has changed"))) << added.toStdString();

    ASSERT_TRUE(doc->DoSave(m_path));
    ASSERT_FALSE(doc->IsModified());
    m_frame->GetStatusBar()->clearMessage();
    // Asked again, either way round, it shows what the document holds and changes nothing.
    for (const auto& [first, second] : {std::pair{"Cabin front", "Dash upper"}, std::pair{"Dash upper", "Cabin front"}}) {
        SCOPED_TRACE(first);
        ASSERT_NE(Solve(first, second), nullptr);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(m_frame->GetStatusBar()->currentMessage().contains(QStringLiteral("changed")))
            << m_frame->GetStatusBar()->currentMessage().toStdString();
    }
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join('\n').toStdString();
}
