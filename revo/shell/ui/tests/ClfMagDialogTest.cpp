// The CLF magnification dialog: one at a time, the pair list and its add, delete and edit
// commands, and OK recomputing the CLFs (and rebuilding the hybrid model of a model project
// other than the base one).
#include "../../../model/tests/ModelCoreTestSupport.h"

#include "ui/CDlgClfMag.h"
#include "ui/CFunctionTableWnd.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/RevoShellStringIds.h"

#include "model/CClfMagData.h"
#include "model/CHSEAModelData.h"

#include "element/CZoFunc.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the CLF magnification dialog against a document with two model projects, index 0 the base
// and index 1 the other, both given hybrid data. The dialog's outside work goes through service
// hooks, which the fixture fills with lambdas that record each call; the chooser hook answers with
// whatever the test put into pair. Tests then call OnAdd, OnEdit, OnDelete, accept() or reject()
// and compare the list, the CClfMagData and the recorded calls. The dialog is a single static
// instance, so TearDown has to destroy it and clear the hooks before the document goes.
class ClfMagDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings go to a temporary directory, set before the document is created, so a test run
        // stays apart from the user's own settings.
        CSettingsStore::SetRootPath(m_settings.path());
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
            messages << text;
            return IRevoUserInteraction::kIdOk;
        });
        InstallServices(true);

        doc = std::make_unique<CRevoDoc>();
        // The document takes ownership of each project; base and other only borrow the returned
        // pointers.
        base = doc->GetProject().AppendModelProject(std::unique_ptr<CHSEAProject>(MakeTestProject(QStringLiteral("Base"))));
        other = doc->GetProject().AppendModelProject(std::unique_ptr<CHSEAProject>(MakeTestProject(QStringLiteral("Other"))));
        ASSERT_TRUE(base && other);
        // The new objects attach themselves to the project they are given, which owns them from
        // then on. That is why the pointers are not kept, and GetHSEAData finds the data
        // afterwards.
        new CHSEAModelData(nullptr, base);
        new CHSEAModelData(nullptr, other);
        ASSERT_TRUE(other->GetHSEAData());
    }
    // With tableHook false the openFunctionTable hook stays empty, and the dialog opens its own
    // CFunctionTableWnd children instead. A test may call this again to replace the hooks
    // installed by SetUp.
    void InstallServices(bool tableHook)
    {
        CDlgClfMag::Services services;
        services.choosePair = [this](CHSEAProject*, CASEAModelData*, QWidget*, QString& a, QString& b) {
            ++chooserRuns;
            // Runs before the names are handed back, so a test can change the document while OnAdd
            // is still waiting for the chooser.
            if (whileChoosing)
                whileChoosing();
            a = pair.first;
            b = pair.second;
            // An empty first name stands for a cancelled chooser.
            return !pair.first.isEmpty();
        };
        if (tableHook)
            services.openFunctionTable = [this](CZoFunc* f, QWidget*) { opened.push_back(f); };
        services.updateClfs = [this](CASEAModelData* data) { updated.push_back(data); };
        services.rebuildHybrid = [this](CRevoDoc*, int index) { rebuilt.push_back(index); };
        CDlgClfMag::SetServices(services);
    }
    // The order matters. The dialog and its deferred deletions go first, while the document and
    // the hooks still exist. The hooks and the message handler capture this fixture, so they are
    // cleared before it dies. The settings path is reset before m_settings removes its directory.
    void TearDown() override
    {
        CDlgClfMag::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CDlgClfMag::SetServices({});
        CRevoDialogMessages::SetHandler({});
        doc.reset();
        CSettingsStore::SetRootPath(QString());
    }
    // Gives each row as its two names joined by a slash, such as A/C, in list order.
    QStringList Rows(const CDlgClfMag* dialog) const
    {
        QStringList out;
        for (int i = 0; i < dialog->GetList()->topLevelItemCount(); ++i)
            out << dialog->GetList()->topLevelItem(i)->text(0) + QLatin1Char('/') + dialog->GetList()->topLevelItem(i)->text(1);
        return out;
    }

    QTemporaryDir m_settings;
    std::unique_ptr<CRevoDoc> doc;
    CHSEAProject* base = nullptr;
    CHSEAProject* other = nullptr;
    QStringList messages;
    std::pair<QString, QString> pair;
    int chooserRuns = 0;
    /// What happens while the chooser waits for the user.
    std::function<void()> whileChoosing;
    // Recorded pointers are meant for comparing only; the functions and data behind them may be
    // deleted later in a test.
    std::vector<CZoFunc*> opened;
    std::vector<CASEAModelData*> updated;
    std::vector<int> rebuilt;
};

TEST_F(ClfMagDialogTest, OneDialogAtATime)
{
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(GetClfMagDialog(), dialog);
    // A second show is refused even for another model project; it does not switch the open dialog
    // over.
    EXPECT_EQ(ShowClfMagDialog(doc.get(), 1), nullptr);
    EXPECT_TRUE(CDlgClfMag::DestroyInstance());
    EXPECT_EQ(GetClfMagDialog(), nullptr);
    // DestroyInstance tells whether there was a dialog to destroy, so the second call in a row
    // returns false.
    EXPECT_FALSE(CDlgClfMag::DestroyInstance());
    CDlgClfMag* next = ShowClfMagDialog(doc.get(), 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetProject(), other);
    // Closing the window clears the single instance too.
    next->close();
    EXPECT_EQ(GetClfMagDialog(), nullptr);
}

TEST_F(ClfMagDialogTest, AddDeleteAndEditPairs)
{
    CClfMagData& mag = base->GetASEAData()->GetClfMagData();
    // The pairs are added before the dialog is shown, so its first fill must already list them in
    // this order.
    mag.AddPair(QStringLiteral("A"), QStringLiteral("C"));
    mag.AddPair(QStringLiteral("B"), QStringLiteral("D"));
    mag.AddPair(QStringLiteral("A"), QStringLiteral("D"));
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Rows(dialog), QStringList({"A/C", "B/D", "A/D"}));
    EXPECT_EQ(dialog->GetList()->headerItem()->text(0), QStringLiteral("Subsystem 1"));

    // An existing pair (in the other order) only refills the list and opens its table.
    pair = {QStringLiteral("C"), QStringLiteral("A")};
    dialog->OnAdd();
    EXPECT_EQ(mag.GetCount(), 3);
    EXPECT_EQ(Rows(dialog), QStringList({"A/C", "B/D", "A/D"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], mag.GetFunction(QStringLiteral("A"), QStringLiteral("C")));
    pair = {QStringLiteral("B"), QStringLiteral("C")};
    dialog->OnAdd();
    EXPECT_EQ(Rows(dialog), QStringList({"A/C", "B/D", "A/D", "B/C"}));
    EXPECT_EQ(opened.size(), 2u);
    // The empty pair makes the chooser hook return false, so the count stays at the four pairs
    // reached by adding B/C.
    pair = {}; // cancelled
    dialog->OnAdd();
    EXPECT_EQ(mag.GetCount(), 4);

    // Edit without a selection does nothing; with one it opens the first selected row's table.
    dialog->OnEdit();
    EXPECT_EQ(opened.size(), 2u);
    // Row 3 is selected before row 1 on purpose: first means first in the list, not first
    // selected, so the table of B/D opens.
    dialog->GetList()->topLevelItem(3)->setSelected(true);
    dialog->GetList()->topLevelItem(1)->setSelected(true);
    dialog->OnEdit();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], mag.GetFunction(QStringLiteral("B"), QStringLiteral("D")));

    // Rows 0, 1 and 3 selected: each of their pairs goes once.
    dialog->GetList()->topLevelItem(0)->setSelected(true);
    // Rows 1 and 3 are still selected from the edit step. A/C, B/D and B/C go, and A/D is left.
    dialog->OnDelete();
    EXPECT_EQ(Rows(dialog), QStringList({"A/D"}));
    EXPECT_EQ(mag.GetCount(), 1);
    dialog->OnDelete(); // no selection: only refills
    EXPECT_EQ(Rows(dialog), QStringList({"A/D"}));
}

TEST_F(ClfMagDialogTest, OkOnTheBaseModelRecomputesWithoutRebuilding)
{
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 0);
    // OK recomputes even though the list is empty.
    dialog->accept();
    EXPECT_EQ(updated, std::vector<CASEAModelData*>({base->GetASEAData()}));
    EXPECT_TRUE(rebuilt.empty());
    EXPECT_EQ(messages, QStringList({CRevoDialogMessages::Text(RevoShellStr::MsgDone)}));
    EXPECT_EQ(GetClfMagDialog(), nullptr);
}

TEST_F(ClfMagDialogTest, OkOnAnotherModelWithHybridDataRebuildsIt)
{
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 1);
    ASSERT_TRUE(dialog);
    dialog->accept();
    EXPECT_EQ(updated, std::vector<CASEAModelData*>({other->GetASEAData()}));
    // The rebuild hook gets the project's index in the document, here 1.
    EXPECT_EQ(rebuilt, std::vector<int>({1}));
    EXPECT_EQ(GetClfMagDialog(), nullptr);

    // Without hybrid data there is nothing to rebuild.
    other->DeleteChild(other->GetHSEAData());
    dialog = ShowClfMagDialog(doc.get(), 1);
    ASSERT_TRUE(dialog);
    dialog->accept();
    EXPECT_EQ(updated.size(), 2u);
    EXPECT_EQ(rebuilt.size(), 1u);
}

// Unlike close() and accept(), reject() leaves the instance registered, so GetClfMagDialog still
// returns the hidden dialog. Nothing is recomputed.
TEST_F(ClfMagDialogTest, CancelHidesButKeepsTheInstance)
{
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 0);
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(GetClfMagDialog(), dialog);
    EXPECT_TRUE(updated.empty());
}

TEST_F(ClfMagDialogTest, OwnFunctionTableEditsTheFactorsAndClosesWithItsPair)
{
    // Drops the table hook, so OnAdd opens a real table window that belongs to the dialog.
    InstallServices(false);
    CClfMagData& mag = base->GetASEAData()->GetClfMagData();
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 0);
    ASSERT_TRUE(dialog);
    pair = {QStringLiteral("A"), QStringLiteral("C")};
    dialog->OnAdd();
    CZoFunc* function = mag.GetFunction(QStringLiteral("A"), QStringLiteral("C"));
    CFunctionTableWnd* table = dialog->FindFunctionTable(function);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetTable()->rowCount(), function->GetDataCount());
    // The test edits row 1, so the function needs at least two points.
    ASSERT_GE(function->GetDataCount(), 2);
    // Column 1 holds the factor. Row 1 of the table is point 1 of pair 0, so the edit must show up
    // in GetValueAt(0, 1).
    table->GetTable()->item(1, 1)->setText(QStringLiteral("2.5"));
    EXPECT_EQ(mag.GetValueAt(0, 1), 2.5);
    // Text that is no number must leave the stored 2.5 alone, and the cell goes back to showing
    // it.
    table->GetTable()->item(1, 1)->setText(QStringLiteral("much"));
    EXPECT_EQ(mag.GetValueAt(0, 1), 2.5);
    EXPECT_EQ(table->GetTable()->item(1, 1)->text(), QStringLiteral("2.5"));
    // Editing the same pair again shows the open table.
    dialog->GetList()->topLevelItem(0)->setSelected(true);
    dialog->OnEdit();
    EXPECT_EQ(dialog->findChildren<CFunctionTableWnd*>().size(), 1);
    dialog->OnDelete();
    // The pair is deleted by now, so function serves only as a search key. No events are processed
    // in between: the window must be gone from the children at once.
    EXPECT_EQ(dialog->FindFunctionTable(function), nullptr);
    EXPECT_TRUE(dialog->findChildren<CFunctionTableWnd*>().isEmpty());
}

TEST_F(ClfMagDialogTest, LetsGoWhenItsModelProjectLeavesTheDocument)
{
    InstallServices(false);
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 1);
    ASSERT_TRUE(dialog);
    pair = {QStringLiteral("A"), QStringLiteral("C")};
    dialog->OnAdd();
    ASSERT_EQ(dialog->findChildren<CFunctionTableWnd*>().size(), 1);
    // The detached project lives on in gone, so it is leaving the document, not being destroyed,
    // that makes the dialog let go.
    std::unique_ptr<CHSEAProject> gone = doc->GetProject().DetachModelProjectAt(1);
    EXPECT_EQ(GetClfMagDialog(), nullptr);
    // The dialog is no longer the instance but is still read here, so its deletion must not happen
    // inside the detach call.
    EXPECT_EQ(dialog->GetProject(), nullptr);
    EXPECT_EQ(dialog->GetData(), nullptr);
    EXPECT_TRUE(dialog->findChildren<CFunctionTableWnd*>().isEmpty());
    // The next show makes a new dialog.
    EXPECT_NE(ShowClfMagDialog(doc.get(), 0), nullptr);
}

// The pair chooser waits for the user; the analytical data may go meanwhile. The pair chosen is
// then added nowhere: the dialog has let go and closed.
TEST_F(ClfMagDialogTest, APairChosenAfterItsDataWentIsAddedNowhere)
{
    CDlgClfMag* dialog = ShowClfMagDialog(doc.get(), 0);
    ASSERT_TRUE(dialog);
    // Deletes the analytical data from inside the chooser hook. The hook then still returns A and
    // C as a confirmed choice, so OnAdd has to notice that its data went before it adds the pair.
    whileChoosing = [this] { base->DeleteChild(base->GetASEAData()); };
    pair = {QStringLiteral("A"), QStringLiteral("C")};
    dialog->OnAdd();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(base->GetASEAData(false), nullptr);
    EXPECT_EQ(GetClfMagDialog(), nullptr);
    // The list is read after the dialog has let go, so the object must outlive the OnAdd call that
    // closed it.
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 0);
    EXPECT_TRUE(opened.empty());
}

} // namespace
