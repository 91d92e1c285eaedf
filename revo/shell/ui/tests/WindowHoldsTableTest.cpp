// The rows of docs/window-holds.md in revo/shell/ui/ (but the 3D window's, which needs OpenGL:
// WindowHoldsTableGLTest), each run through every path its row names: the window opened as the
// user opens it on a fresh copy of the sample (on its second model, which can be removed), the
// path applied, and then the program answers and the window is closed or shows nothing stale.
// A window with a modal child of its own, and each modal dialog of the table, is run again with
// that dialog open: every scripted path is answered busy and the window stays with its data.
#include "ScriptedWindowsSupport.h"

#include "ui/CDlgClfMag.h"
#include "ui/CDlgLockModel.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CDlgShowDataWnd.h"
#include "ui/CFunctionTableWnd.h"
#include "ui/CHSEADataTableWnd.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEARegOptions.h"
#include "model/CModelProtection.h"

#include "shell/RevoAppStringIds.h"
#include "shell/RevoShellStringIds.h"

#include "settings/CSettingsStore.h"

#include "element/CZoSubsystemTable.h"
#include "element/CZoVecFunc.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cmath>

using namespace revo_win_test;
using namespace scripted_windows;

namespace {

/// The model the windows are opened on: the sample's second, which Remove Model can take.
constexpr int kModel = 1;
const QString kEnergy = QStringLiteral("Modal Energy");

class WindowHoldsTableTest : public ScriptedSampleFixture {
public:
    void SetUp() override
    {
        ScriptedSampleFixture::SetUp();
        // The user's setting that lets the project window delete any element: Delete reaches
        // the analytical data too.
        CSettingsStore(CHSEARegOptions().GetKeyPath())
            .WriteInt(RevoAppText(RevoShellStr::RegDeleteAnyElement), 1);
    }
    void TearDown() override
    {
        CDlgClfMag::DestroyInstance();
        Settle();
    }
    CDockTreeWnd* ProjectWindow() const { return m_frame->GetProjectWindow(); }
    /// The analytical data of the model the windows are on.
    CASEAModelData* Data() const { return m_base ? m_base->GetASEAData(false) : nullptr; }
    /// Model > CLF Magnification... on the model, with one pair of the sample's subsystems listed.
    CDlgClfMag* OpenClfMag()
    {
        CASEAModelData* data = Data();
        if (!data || data->GetSubsystemTable().GetCount() < 2)
            return nullptr;
        data->GetClfMagData().AddPair(data->GetSubsystemTable().GetAt(0), data->GetSubsystemTable().GetAt(1));
        m_pairFile = m_env.Path(QStringLiteral("pairs.xml"));
        if (!data->ExportClfMagXml(m_pairFile) || !Press(RevoCmd::ClfMagnification))
            return nullptr;
        return GetClfMagDialog();
    }
    /// What the CLF magnification dialog lists, as "first/second" per row.
    static QStringList Pairs(const CDlgClfMag* dialog)
    {
        QStringList out;
        for (int i = 0; i < dialog->GetList()->topLevelItemCount(); ++i)
            out << dialog->GetList()->topLevelItem(i)->text(0) + QLatin1Char('/') + dialog->GetList()->topLevelItem(i)->text(1);
        return out;
    }
    /// The pairs the model's data hold now, listed as the dialog lists them.
    QStringList PairsHeld() const
    {
        QStringList out;
        CASEAModelData* data = Data();
        if (!data)
            return out;
        const CClfMagData& pairs = data->GetClfMagData();
        for (int i = 0; i < pairs.GetCount(); ++i)
            out << pairs.GetName1(i) + QLatin1Char('/') + pairs.GetName2(i);
        return out;
    }
    /// Whether `element` is in the open document's tree of elements (found from the document's
    /// side: a freed element is never read).
    bool InDocument(const CMElement* element) const
    {
        std::vector<const CMElement*> open;
        for (int i = 0; m_app.GetDocument() && i < m_app.GetModelProjectCount(); ++i)
            open.push_back(m_app.GetModelProject(i));
        while (!open.empty()) {
            const CMElement* e = open.back();
            open.pop_back();
            if (e == element)
                return true;
            open.insert(open.end(), e->GetChildren().begin(), e->GetChildren().end());
        }
        return false;
    }
    /// The project window's tree of the model lists only elements of the document.
    void ExpectTreeListsOnlyLiveElements(const QString& path)
    {
        for (int t = 0; t < ProjectWindow()->GetTabCount(); ++t)
            for (QTreeWidgetItemIterator it(ProjectWindow()->GetTree(t)); *it; ++it) {
                CMElement* e = CMTreeCtrl::ElementOf(*it);
                EXPECT_TRUE(!e || InDocument(e)) << (*it)->text(0).toStdString() << " after " << path.toStdString();
            }
    }
    /// The sample's input-power file named after the model's input set: its import replaces that set.
    void ImportInputs()
    {
        ASSERT_NE(Inputs(), nullptr);
        const QString file = m_env.Path(Inputs()->GetName() + QStringLiteral(".txt"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/sample-car-input.txt"), file));
        EXPECT_EQ(Outcome([&] { Call(DocPath(), "ImportInputPowerFile", DISPATCH_METHOD, {file, kModel}); }), kAnswered);
    }
    void ImportPairs()
    {
        EXPECT_EQ(Outcome([&] { Call(DocPath(), "ImportJunctionAdjustment", DISPATCH_METHOD, {kModel, m_pairFile}); }),
                  kAnswered);
    }
    /// The result solved again, as a solve does: what it derived is made anew.
    void Recalc()
    {
        ASSERT_NE(m_result, nullptr);
        // Twice the input powers: a window left open on a kept element must show new numbers.
        CZoVecFunc* powers = m_result->GetInputPowerData();
        ASSERT_NE(powers, nullptr);
        for (int b = 0; b < powers->GetDataCount(); ++b)
            for (int s = 0; s < powers->GetSubsystemCount(); ++s)
                powers->DataValue(b, s) *= 2.0;
        ASSERT_EQ(m_result->Update(m_base->GetASEAData(), 0, 0, 0), 1);
    }
    /// The model's input set the result was solved from (the last so named, as an import adds it).
    CMElement* Inputs() const
    {
        CMElement* found = nullptr;
        for (CMElement* child : m_base ? m_base->GetChildren() : std::vector<CMElement*>())
            if (child->GetID() == ElementType::InputPowerData && child->GetName().startsWith(QLatin1String("Inputs")))
                found = child;
        return found;
    }

    QString m_pairFile;
};

using Fixture = WindowHoldsTableTest;

/// What a modal dialog shows: its title and the rows of its lists and trees.
QStringList Shown(const QWidget* dialog)
{
    QStringList out{dialog->windowTitle()};
    for (const QListWidget* list : dialog->findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    for (const QTreeWidget* tree : dialog->findChildren<QTreeWidget*>())
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
    return out;
}

/// A row's case. A plain window: how it opens, what Delete and Remove take, what the user reads
/// after each path, its own Import and Recalc, and its modal child. A modal dialog: the command
/// that runs it (and, for a modal child of a modal dialog, how its parent runs it).
struct Case {
    QString key;
    std::function<QWidget*(Fixture&)> open;
    std::function<CMElement*(Fixture&)> target;
    std::function<void(Fixture&, QPointer<QWidget>&, const QString& path)> check;
    std::function<void(Fixture&)> import;
    std::function<void(Fixture&)> recalc;
    QString childClass;
    std::function<void(QWidget*)> runChild;
    int modalCommand = 0;
    std::function<void(Fixture&)> prepareModal;
    QString parentClass;
    std::function<void(QDialog*)> runFromParent;
};

void ExpectClosed(QPointer<QWidget>& w, const QString& path)
{
    EXPECT_TRUE(w.isNull() || !w->isVisible()) << "still open after " << path.toStdString();
}

CMElement* TheResult(Fixture& t) { return t.m_result; }

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    {
        Case c;
        c.key = QStringLiteral("CDockTreeWnd");
        // A command on the input set waits for its subsystem.
        c.open = [](Fixture& t) -> QWidget* {
            t.m_app.GetDocument()->NotifyElementAdded(kModel, t.Inputs());
            t.ProjectWindow()->OnSelectSubsystem(2410, t.Inputs());
            return t.ProjectWindow()->GetSubsystemDialog();
        };
        c.target = [](Fixture& t) { return t.Inputs(); };
        c.check = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
            ExpectClosed(w, path);
            EXPECT_EQ(t.ProjectWindow()->GetSubsystemDialog(), nullptr);
        };
        c.import = [](Fixture& t) { t.ImportInputs(); };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CMTreeCtrl");
        c.open = [](Fixture& t) -> QWidget* {
            t.m_app.GetDocument()->NotifyElementAdded(kModel, t.Inputs());
            CMTreeCtrl* tree = t.ProjectWindow()->GetTree(kModel);
            return tree && tree->FindItem(t.Inputs()) && tree->FindItem(t.m_result) ? tree : nullptr;
        };
        c.target = [](Fixture& t) { return t.Inputs(); };
        c.check = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
            t.ExpectTreeListsOnlyLiveElements(path);
            if (path == QLatin1String("Import") || path == QLatin1String("Recalc")) {
                // Every input set of the model listed, the imported one too, and the result.
                ASSERT_FALSE(w.isNull());
                auto* tree = static_cast<CMTreeCtrl*>(w.data());
                int sets = 0;
                for (CMElement* child : t.m_base->GetChildren())
                    if (child->GetID() == ElementType::InputPowerData) {
                        ++sets;
                        EXPECT_NE(tree->FindItem(child), nullptr) << child->GetName().toStdString();
                    }
                EXPECT_GT(sets, 0);
                EXPECT_NE(tree->FindItem(t.m_result), nullptr);
            }
        };
        c.import = [](Fixture& t) { t.ImportInputs(); };
        c.recalc = [](Fixture& t) { t.Recalc(); };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgSelectSubsystem");
        c.open = [](Fixture& t) -> QWidget* {
            t.ProjectWindow()->OnSelectSubsystem(RevoCmd::ResultSpl, t.m_result);
            return t.ProjectWindow()->GetSubsystemDialog();
        };
        c.target = TheResult;
        c.check = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
            ExpectClosed(w, path);
            EXPECT_EQ(t.ProjectWindow()->GetSubsystemDialog(), nullptr);
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgSelectSubsystemPair");
        c.open = [](Fixture& t) -> QWidget* {
            t.ProjectWindow()->OnSelectSubsystemPair(2501, t.m_result);
            return t.ProjectWindow()->GetPairDialog();
        };
        c.target = TheResult;
        c.check = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
            ExpectClosed(w, path);
            EXPECT_EQ(t.ProjectWindow()->GetPairDialog(), nullptr);
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgSelectSrc");
        c.modalCommand = RevoCmd::SourceSubsystems;
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgClfMag");
        c.open = [](Fixture& t) -> QWidget* { return t.OpenClfMag(); };
        c.target = [](Fixture& t) -> CMElement* { return t.Data(); };
        c.check = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
            if (path == QLatin1String("Import")) {
                // Open still, listing the pairs the data hold now.
                ASSERT_FALSE(w.isNull());
                EXPECT_EQ(Fixture::Pairs(static_cast<CDlgClfMag*>(w.data())), t.PairsHeld());
                EXPECT_FALSE(t.PairsHeld().isEmpty());
                return;
            }
            ExpectClosed(w, path);
            EXPECT_EQ(GetClfMagDialog(), nullptr);
        };
        c.import = [](Fixture& t) { t.ImportPairs(); };
        c.childClass = QStringLiteral("CDlgSelectSubsystemPair");
        c.runChild = [](QWidget* w) { static_cast<CDlgClfMag*>(w)->OnAdd(); };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgLockModel");
        c.modalCommand = RevoCmd::LockModel;
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgUnlockPassword");
        c.modalCommand = RevoCmd::LockModel;
        c.prepareModal = [](Fixture& t) { t.m_base->GetPanelProtection()->LockPanels(QStringLiteral("Secret"), nullptr); };
        c.parentClass = QStringLiteral("CDlgLockModel");
        c.runFromParent = [](QDialog* d) {
            auto* lock = static_cast<CDlgLockModel*>(d);
            QTreeWidget* tree = lock->GetTree();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->text(0).startsWith(QStringLiteral("Lock")))
                    tree->setCurrentItem(tree->topLevelItem(i));
            ASSERT_TRUE(lock->GetUnlockButton()->isEnabled());
            lock->OnUnlock();
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CDlgShowDataWnd");
        // The show-data choice on the result's SPL, waiting for the user.
        c.open = [](Fixture& t) -> QWidget* {
            auto* d = new CDlgShowDataWnd(&t.m_app.GetDocument()->GetProject(), CDlgShowData::kSpl, t.m_result,
                                          QStringLiteral("Cabin front-"), t.m_frame);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->show();
            d->GetChoice()->button(0)->click();
            return d;
        };
        c.target = TheResult;
        c.check = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
            if (path == QLatin1String("Recalc") && !w.isNull() && w->isVisible()) {
                // The result stays: OK shows its SPL as it is now.
                auto* d = static_cast<CDlgShowDataWnd*>(w.data());
                d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                EXPECT_EQ(d->result(), QDialog::Accepted);
                ASSERT_NE(d->GetResultFunction(), nullptr);
                EXPECT_TRUE(t.InDocument(d->GetResultFunction()) || d->GetResultFunction()->GetParent() == nullptr);
                return;
            }
            ExpectClosed(w, path);
        };
        c.recalc = [](Fixture& t) { t.Recalc(); };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CFunctionTableWnd");
        // CLF Magnification, the pair selected, Edit: the pair's band table.
        c.open = [](Fixture& t) -> QWidget* {
            CDlgClfMag* dialog = t.OpenClfMag();
            if (!dialog || dialog->GetList()->topLevelItemCount() < 1)
                return nullptr;
            dialog->GetList()->topLevelItem(0)->setSelected(true);
            auto* edit = dialog->findChild<QPushButton*>(QStringLiteral("4778"));
            if (!edit)
                return nullptr;
            edit->click();
            const QList<CFunctionTableWnd*> tables = dialog->findChildren<CFunctionTableWnd*>();
            return tables.size() == 1 ? tables.front() : nullptr;
        };
        c.target = [](Fixture& t) -> CMElement* { return t.Data(); };
        c.check = [](Fixture&, QPointer<QWidget>& w, const QString& path) { ExpectClosed(w, path); };
        c.import = [](Fixture& t) { t.ImportPairs(); };
        cases.push_back(c);
    }
    const auto openEnergyTable = [](Fixture& t) -> QWidget* {
        CMElement* energy = t.m_result->FindOneChild(kEnergy);
        return dynamic_cast<CZoVecFunc*>(energy) ? t.m_frame->OpenDataTableWindow(energy, t.m_frame) : nullptr;
    };
    const auto checkEnergyTable = [](Fixture& t, QPointer<QWidget>& w, const QString& path) {
        if (!w.isNull() && w->isVisible()) {
            // Open still only on what the result holds now, and shows its numbers (three
            // significant digits), not the former solution's.
            auto* table = static_cast<CHSEADataTableWnd*>(w.data());
            EXPECT_EQ(path, QStringLiteral("Recalc"));
            EXPECT_TRUE(t.InDocument(table->GetTableData()));
            EXPECT_EQ(t.m_frame->FindTableWindow(table->GetTableData()), table);
            const auto* energy = dynamic_cast<const CZoVecFunc*>(table->GetTableData());
            ASSERT_NE(energy, nullptr);
            const QTableWidget* grid = table->GetTable();
            ASSERT_EQ(grid->rowCount(), energy->GetDataCount());
            for (int b = 0; b < energy->GetDataCount(); ++b)
                for (int s = 0; s < energy->GetSubsystemCount() && s + 1 < grid->columnCount(); ++s) {
                    const double value = energy->DataValue(b, s);
                    EXPECT_NEAR(grid->item(b, s + 1)->text().toDouble(), value, 0.005 * std::abs(value))
                        << "band " << b << ", " << energy->GetSubsystem(s).toStdString();
                }
            return;
        }
        for (CHSEADataTableWnd* open : t.m_frame->findChildren<CHSEADataTableWnd*>())
            EXPECT_FALSE(open->isVisible()) << open->windowTitle().toStdString();
    };
    for (const QString& key : {QStringLiteral("CHSEADataTableWnd"), QStringLiteral("CMainFrame")}) {
        Case c;
        c.key = key;
        c.open = openEnergyTable;
        c.target = TheResult;
        c.check = checkEnergyTable;
        c.recalc = [](Fixture& t) { t.Recalc(); };
        c.childClass = QStringLiteral("CSearchDataInVectorDlg");
        c.runChild = [](QWidget* w) { static_cast<CHSEADataTableWnd*>(w)->Search(); };
        cases.push_back(c);
    }
    {
        Case c;
        c.key = QStringLiteral("CPSheetOptions");
        c.modalCommand = RevoCmd::Options;
        cases.push_back(c);
    }
    return cases;
}

} // namespace

TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    EXPECT_EQ(sea_window_holds::CasesMismatch(ShellRows(false), Cases()), QString());
    // Together with the rows drawn with OpenGL, every row of the folder.
    EXPECT_EQ(ShellRows(false).size() + ShellRows(true).size(),
              sea_window_holds::RowsIn(QStringLiteral("revo"), {QStringLiteral("revo/shell/ui/")}).size());
}

// Each path of each row, plainly.
TEST_F(WindowHoldsTableTest, EachPathOfARowLeavesItsWindowClosedOrCurrent)
{
    const std::vector<sea_window_holds::Row> rows = ShellRows(false);
    for (const Case& c : Cases()) {
        const sea_window_holds::Row* row = sea_window_holds::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr) << c.key.toStdString();
        if (row->answeredBusy || c.modalCommand)
            continue;
        for (const QString& path : row->paths) {
            SCOPED_TRACE((c.key + QStringLiteral(" / ") + path).toStdString());
            CDlgClfMag::DestroyInstance();
            Settle();
            ASSERT_TRUE(OpenFreshSample(kModel));
            QPointer<QWidget> window = c.open(*this);
            ASSERT_FALSE(window.isNull()) << m_env.messages.join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(window->isVisible() || qobject_cast<CMTreeCtrl*>(window));
            if (path == QLatin1String("Delete")) {
                ASSERT_TRUE(DeleteInProjectWindow(kModel, c.target(*this)));
            } else if (path == QLatin1String("Import")) {
                ASSERT_TRUE(bool(c.import)) << "the row names an import its case lacks";
                c.import(*this);
            } else if (path == QLatin1String("Recalc")) {
                ASSERT_TRUE(bool(c.recalc)) << "the row names a recalculation its case lacks";
                c.recalc(*this);
            } else {
                ASSERT_EQ(ApplyScripted(path, kModel, c.target(*this)), kAnswered);
            }
            Settle();
            EXPECT_EQ(Read(), kAnswered);
            c.check(*this, window, path);
            if (window)
                window->grab(); // a window left open reads what it holds as it paints
            CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
                m_env.messages << text;
                return IRevoUserInteraction::kIdNo;
            });
        }
    }
}

// A window with a modal child of its own, the child open: each scripted path of the row is
// answered busy, the window and its child stay; the child closed, the same call goes through.
TEST_F(WindowHoldsTableTest, NoScriptedPathTakesAWindowUnderItsOwnDialog)
{
    const std::vector<sea_window_holds::Row> rows = ShellRows(false);
    for (const Case& c : Cases()) {
        const sea_window_holds::Row* row = sea_window_holds::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr);
        if (!c.runChild)
            continue;
        for (const QString& path : ScriptedPaths(row->paths)) {
            SCOPED_TRACE((c.key + QStringLiteral(" / ") + path).toStdString());
            CDlgClfMag::DestroyInstance();
            Settle();
            ASSERT_TRUE(OpenFreshSample(kModel));
            QPointer<QWidget> window = c.open(*this);
            ASSERT_FALSE(window.isNull());
            ExpectBusyUnderChild(window, c.runChild, c.childClass, path, kModel, [&] { return c.target(*this); });
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(ApplyScripted(path, kModel, c.target(*this)), kAnswered);
            Settle();
            EXPECT_EQ(Read(), kAnswered);
            c.check(*this, window, path);
        }
    }
}

// A modal dialog of the table (and a modal child of one) open: each scripted path of its row is
// answered busy, the dialog stays with what it showed; then it is cancelled.
TEST_F(WindowHoldsTableTest, EveryScriptedPathIsAnsweredBusyUnderAModalDialog)
{
    const std::vector<sea_window_holds::Row> rows = ShellRows(false);
    for (const Case& c : Cases()) {
        const sea_window_holds::Row* row = sea_window_holds::RowOf(rows, c.key);
        ASSERT_NE(row, nullptr);
        if (!c.modalCommand)
            continue;
        EXPECT_TRUE(row->answeredBusy) << c.key.toStdString();
        ASSERT_TRUE(OpenFreshSample(kModel));
        if (c.prepareModal)
            c.prepareModal(*this);
        QStringList seen;
        for (const QString& path : ScriptedPaths(row->paths)) {
            SCOPED_TRACE((c.key + QStringLiteral(" / ") + path).toStdString());
            QStringList before;
            QStringList after;
            QString during;
            bool stayed = false;
            {
                ModalAnswers answers([&](QDialog* dialog) {
                    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
                    if (cls == c.parentClass && c.runFromParent) {
                        c.runFromParent(dialog);
                    } else if (cls == c.key) {
                        before = Shown(dialog);
                        during = ApplyScripted(path, kModel, m_result);
                        Settle();
                        stayed = dialog->isVisible();
                        after = Shown(dialog);
                    }
                    dialog->reject();
                });
                ASSERT_TRUE(Press(c.modalCommand));
                seen = answers.seen;
            }
            EXPECT_TRUE(seen.contains(c.key)) << seen.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(during, kWaitingForDialog);
            EXPECT_TRUE(stayed);
            EXPECT_EQ(after, before);
            EXPECT_FALSE(before.isEmpty());
            EXPECT_EQ(Read(), kAnswered);
            ASSERT_NE(m_app.GetDocument(), nullptr);
            ASSERT_EQ(m_app.GetModelProject(kModel), m_base) << "nothing went under the dialog";
        }
    }
}
