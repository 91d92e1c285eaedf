// The windows that show a result's values after the result is solved again, by the menu's Solve
// or by a script's: its input-power and modal-energy tables and its power flow, left open,
// show the new solution, cell by cell and node by node, as the document holds it; the table of
// All Results keeps what it took and says that it is a snapshot, and when it was taken.
#include "RevoScriptCalls.h"

#include "ui/CDlgSelectFreq.h"
#include "ui/CColorComboBox.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"

#include "shell/CComparisonBuilder.h"
#include "shell/CRevoResultMenu.h"
#include "shell/RevoCommandIds.h"

#include "model/CDBFunc.h"

#include "views/ui/CPowerFlowFrame.h"

#include "element/CZoVecFunc.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include <functional>

using revo_win_test::ScriptedResultFixture;

namespace {

const QString kCabin = QStringLiteral("Cabin front-");

class WindowsAfterASolveTest : public ScriptedResultFixture {
public: // the cases call these
    void SetUp() override
    {
        ScriptedResultFixture::SetUp();
        // The fixture's input set ("Inputs (n)"): 1 mW into the hood.
        CMElementList sets;
        m_base->Find(ElementType::InputPowerData, sets, false);
        for (CMElement* e : sets)
            if (auto* set = dynamic_cast<CHSEAGeneralData*>(e); set && set->GetName().startsWith(QStringLiteral("Inputs")))
                m_inputs = set;
        ASSERT_NE(m_inputs, nullptr);
        m_setName = m_inputs->GetName();
    }

    /// The result of the input set other than the fixture's own; null when none.
    CHSEAResultData* SolvedResult() const
    {
        CMElementList found;
        m_base->Find(ElementType::ResultData, found, true);
        for (CMElement* e : found)
            if (auto* r = dynamic_cast<CHSEAResultData*>(e); r && r != m_result && r->GetName().contains(m_setName))
                return r;
        return nullptr;
    }

    /// Solve on the tool bar: the input set checked, the analytical data, OK.
    void SolveByMenu()
    {
        m_frame->GetProjectWindow()->SetActiveTab(0); // the base model's
        m_frame->UpdateCommandUi();
        QAction* solve = m_frame->FindAction(RevoCmd::Solve);
        ASSERT_NE(solve, nullptr);
        solve->trigger();
        CDlgSolveWnd* dialog = GetSolveDialog();
        ASSERT_NE(dialog, nullptr);
        const QList<QListWidgetItem*> sets = dialog->GetDataSetList()->findItems(m_setName, Qt::MatchExactly);
        ASSERT_EQ(sets.size(), 1);
        sets.front()->setCheckState(Qt::Checked);
        dialog->GetModelDataChoice()->button(1)->click();
        dialog->GetButton(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(GetSolveDialog(), nullptr) << m_env.messages.join('\n').toStdString();
    }

    /// A script's Solve of the input set on the analytical data.
    void SolveByScript()
    {
        const QString outcome = Outcome([&] { Call(m_script->ModelPath(0), "Solve", DISPATCH_METHOD, {m_setName, 1}); });
        ASSERT_EQ(outcome, QStringLiteral("answered"));
    }

    /// Results > Power Flow of `result` to the cabin at `band`, threshold 80 %.
    CPowerFlowFrame* OpenPowerFlow(CHSEAResultData* result, int band)
    {
        revo_win_test::RunAnswering([&] { m_frame->OpenResultViewer(RevoCmd::ResultPowerFlow, result, kCabin); },
                                    [&](QDialog* dialog) {
                                        if (auto* freq = qobject_cast<CDlgSelectFreq*>(dialog)) {
                                            freq->GetCombo()->setCurrentIndex(band);
                                            freq->OnSelectionChange(band);
                                        }
                                        dialog->accept();
                                    });
        QMdiSubWindow* sub = m_frame->GetMdiArea()->activeSubWindow();
        return sub ? qobject_cast<CPowerFlowFrame*>(sub->widget()) : nullptr;
    }

    CHSEAGeneralData* m_inputs = nullptr;
    QString m_setName;
};

/// Every cell of the table window against the function it shows (three significant digits).
void ExpectShows(CHSEADataTableWnd* window, const CZoVecFunc& function)
{
    const QTableWidget* grid = window->GetTable();
    ASSERT_EQ(grid->rowCount(), function.GetDataCount());
    ASSERT_EQ(grid->columnCount(), function.GetSubsystemCount() + 1);
    for (int b = 0; b < function.GetDataCount(); ++b)
        for (int s = 0; s < function.GetSubsystemCount(); ++s) {
            const double value = function.DataValue(b, s);
            const QString text = grid->item(b, s + 1)->text();
            bool ok = false;
            const double shown = text.toDouble(&ok);
            ASSERT_TRUE(ok) << text.toStdString();
            EXPECT_NEAR(shown, value, 0.005 * std::abs(value))
                << function.GetName().toStdString() << " band " << b << ", " << function.GetSubsystem(s).toStdString();
        }
}

/// The power flow's root and its children against the result's power balance at the band.
void ExpectFlowShows(CPowerFlowFrame* flow, CHSEAResultData* result)
{
    const CPowerFlowDoc& doc = flow->GetDocument();
    const int count = result->GetSubsystemCount();
    std::vector<double> row(size_t(count) + 1, 0.0);
    result->GetPowerBalanceRow(row.data(), count, result->GetSubsystemTable().GetIndex(kCabin), doc.GetBand());
    const auto& nodes = doc.GetTree().GetNodes();
    ASSERT_GT(nodes.size(), 1u);
    const QTreeWidgetItem* root = flow->GetTreeView()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), int(nodes[0].children.size()));
    for (int i = 0; i < root->childCount(); ++i) {
        const auto& n = nodes[size_t(nodes[0].children[size_t(i)])];
        const int j = n.input ? count : result->GetSubsystemTable().GetIndex(n.label);
        ASSERT_GE(j, 0) << n.label.toStdString();
        const double power = row[size_t(j)];
        EXPECT_NEAR(root->child(i)->text(1).toDouble(), power, 0.005 * std::abs(power)) << n.label.toStdString();
    }
}

} // namespace

// The user's steps: a result of the input set, its tables and its power flow open; 4 W instead
// of 1 mW into the hood; the result solved again, by the menu or by a script. The open windows
// show the solution the result holds now.
TEST_F(WindowsAfterASolveTest, OpenTablesAndThePowerFlowShowTheNewSolution)
{
    const struct {
        const char* path;
        std::function<void(WindowsAfterASolveTest&)> solve;
    } paths[] = {
        {"menu Solve", [](WindowsAfterASolveTest& t) { t.SolveByMenu(); }},
        {"script Solve", [](WindowsAfterASolveTest& t) { t.SolveByScript(); }},
    };
    CZoPowerFunc* hood = m_inputs->FindInputPowerFunc(QStringLiteral("Hood-F"));
    ASSERT_NE(hood, nullptr);
    double watts = 1e-3;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        hood->SetAllValues(watts);
        p.solve(*this);
        CHSEAResultData* result = SolvedResult();
        ASSERT_NE(result, nullptr) << m_env.messages.join('\n').toStdString();
        CZoVecFunc* energies = result->GetModalEnergyData();
        CZoVecFunc* powers = result->GetInputPowerData();
        ASSERT_NE(energies, nullptr);
        ASSERT_NE(powers, nullptr);
        auto* energyTable = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(energies, nullptr));
        auto* powerTable = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(powers, nullptr));
        ASSERT_NE(energyTable, nullptr);
        ASSERT_NE(powerTable, nullptr);
        CPowerFlowFrame* flow = OpenPowerFlow(result, result->GetFreqCount() / 2);
        ASSERT_NE(flow, nullptr);
        ExpectShows(energyTable, *energies);
        ExpectFlowShows(flow, result);

        watts *= 4000.0;
        hood->SetAllValues(watts);
        p.solve(*this);
        ASSERT_EQ(SolvedResult(), result) << "solved again in place";
        ASSERT_EQ(m_frame->FindTableWindow(energies), energyTable);
        ASSERT_EQ(m_frame->FindTableWindow(powers), powerTable);
        EXPECT_EQ(powers->DataValue(0, powers->GetSubsystemTable().GetIndex(QStringLiteral("Hood-F"))), watts);
        ExpectShows(energyTable, *energies);
        ExpectShows(powerTable, *powers);
        ExpectFlowShows(flow, result);
        m_frame->GetMdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Results > Energy > All Results takes every result's energy in the cabin as it is: solved again,
// the result holds new energies and its own table shows them, while All Results keeps the former
// ones and its window says so: "All Results, taken" with the date and time it was taken.
TEST_F(WindowsAfterASolveTest, AllResultsKeepsWhatItTookAndSaysItIsASnapshotOfItsTime)
{
    CZoPowerFunc* hood = m_inputs->FindInputPowerFunc(QStringLiteral("Hood-F"));
    ASSERT_NE(hood, nullptr);
    hood->SetAllValues(1e-3);
    SolveByMenu();
    CHSEAResultData* result = SolvedResult();
    ASSERT_NE(result, nullptr) << m_env.messages.join('\n').toStdString();

    m_frame->GetProjectWindow()->SetActiveTab(0);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QAction* all = revo_win_test::ResultMenuEntry(m_frame, RevoCmd::ResultEnergy, CRevoResultMenu::kAllResultsText);
    ASSERT_NE(all, nullptr);
    all->trigger();
    if (CDlgSelectSubsystem* chooser = m_frame->GetProjectWindow()->GetSubsystemDialog()) {
        chooser->GetCombo()->setCurrentIndex(chooser->GetCombo()->findText(QStringLiteral("Cabin front")));
        chooser->accept();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    CMultiDBFunc* snapshot = m_frame->GetProjectWindow()->GetComparisonFunction(ElementType::EnergyFunc);
    ASSERT_NE(snapshot, nullptr) << m_env.messages.join('\n').toStdString();
    auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->FindTableWindow(snapshot));
    ASSERT_NE(window, nullptr);
    const int column = snapshot->GetSubsystemTable().GetIndex(result->GetName());
    ASSERT_GE(column, 0);
    const std::vector<double> taken = [&] {
        std::vector<double> values;
        for (int b = 0; b < snapshot->GetDataCount(); ++b)
            values.push_back(snapshot->DataValue(b, column));
        return values;
    }();
    const CZoFuncElement* own = result->GetEnergyData(kCabin);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetDataCount(), snapshot->GetDataCount());
    for (int b = 0; b < own->GetDataCount(); ++b)
        EXPECT_EQ(taken[size_t(b)], own->GetPointData(b)[0]) << "band " << b;

    // When it was taken, as its window says it.
    ASSERT_GE(snapshot->GetSnapshotTime(), before);
    ASSERT_LE(snapshot->GetSnapshotTime(), after);
    const QString when = QDateTime::fromSecsSinceEpoch(snapshot->GetSnapshotTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString said = QStringLiteral("All Results, taken %1").arg(when);
    EXPECT_TRUE(window->windowTitle().contains(said)) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith(snapshot->GetName())) << window->windowTitle().toStdString();

    hood->SetAllValues(4.0);
    SolveByMenu();
    ASSERT_EQ(SolvedResult(), result) << "solved again in place";
    const CZoFuncElement* now = result->GetEnergyData(kCabin);
    ASSERT_NE(now, nullptr);
    EXPECT_GT(now->GetPointData(0)[0], 1000.0 * taken[0]) << "the result holds the new solution";
    ASSERT_EQ(m_frame->FindTableWindow(snapshot), window);
    for (int b = 0; b < snapshot->GetDataCount(); ++b)
        EXPECT_EQ(snapshot->DataValue(b, column), taken[size_t(b)]) << "band " << b;
    EXPECT_TRUE(window->windowTitle().contains(said)) << window->windowTitle().toStdString();
    // A single result's table is no snapshot and says nothing of the kind.
    auto* single = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(const_cast<CZoFuncElement*>(now), nullptr));
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->windowTitle().contains(QStringLiteral("All Results"))) << single->windowTitle().toStdString();
}
