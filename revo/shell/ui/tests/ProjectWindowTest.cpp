// The project window on a small document: tabs and trees, commands shown through the function
// builder, one comparison window per kind, the delete rules, and deleting a parent with its
// child while a table window shows the child.
#include "ui/CDockTreeWnd.h"
#include "ui/CColorComboBox.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CRevoDialogMessages.h"
#include "ui/IProjectWindowServices.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CRevoProject.h"
#include "shell/CShowResultBuilder.h"
#include "shell/RevoCommandIds.h"
#include "shell/RevoShellStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "element/CZoFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"
#include "framework/ui/CZoModalDialogs.h"
#include "settings/CSettingsStore.h"

#include "SeaTestPaths.h"

#include "SeaWindowCloses.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Destroys the widgets whose deleteLater is pending. No event loop is running in a test, and
// processEvents alone leaves such deletions queued, so they are sent explicitly; processEvents
// then handles whatever the destruction posted. Call this before expecting a QPointer to a closed
// window to be null.
void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Windows other parts of the program would open: plain widgets the test can watch.
struct FakeServices : IProjectWindowServices {
    std::vector<CMElement*> opened;
    // QPointer, because these windows delete themselves when closed and the entry then reads null
    // instead of dangling.
    std::vector<QPointer<QWidget>> windows;
    std::vector<int> viewers;
    int regFlag = 0;

    // Stands in for the real table window: it notes the element and returns a shown, unparented
    // widget. WA_DeleteOnClose makes closing it destroy it after ProcessDeferredDeletes, which is
    // how the tests tell that the project window closed it.
    QWidget* OpenDataTableWindow(CMElement* element, QWidget*) override
    {
        opened.push_back(element);
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        windows.emplace_back(w);
        return w;
    }
    // Only the setting that lets any element be deleted can be switched on here, through regFlag;
    // every other id reads 0.
    int GetRegFlag(int id) const override { return id == RevoShellStr::RegDeleteAnyElement ? regFlag : 0; }
    void OpenResultViewer(int command, CMElement*, const QString&) override { viewers.push_back(command); }
    // Answers the mode question without a dialog. A negative askedMode counts as a cancelled
    // choice, so with the default of -1 a test that wants a mode must set it first.
    bool AskMode(int& mode, QWidget*) override
    {
        mode = askedMode;
        return askedMode >= 0;
    }
    int askedMode = -1;
    // Deletes the windows a test left open. Those already closed and destroyed read null through
    // their QPointer, and deleting null does nothing.
    ~FakeServices() override
    {
        for (QPointer<QWidget>& w : windows)
            delete w.data();
    }
};

// Answers every message box with `answer` and records the texts.
struct MessageAnswers {
    QStringList texts;
    int answer = IRevoUserInteraction::kIdYes;
    // The handler is static state that holds this object's address, so the object must stay where
    // it is while installed and the destructor must clear the handler. `answer` is read at each
    // question, which lets a test change its reply halfway through.
    MessageAnswers()
    {
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
            texts << text;
            return answer;
        });
    }
    ~MessageAnswers() { CRevoDialogMessages::SetHandler({}); }
};

// Records what the window asks for instead of building it.
class RecordingBuilder : public CShowResultBuilder {
public:
    struct Call {
        EKind kind;
        int mode, variant, model;
        CMElement* element;
        QString name1, name2;
    };
    // The list belongs to the test, because the builder itself is moved into the window. It is
    // written only in Build, so it has to live as long as commands are run.
    std::vector<Call>* calls;
    // Handed out by one Build and then cleared. A second command without a new value gets null,
    // which is how the tests reach the path where there is no data to show.
    CMElement* give = nullptr;

    explicit RecordingBuilder(std::vector<Call>* out) : calls(out) {}
    CMElement* Build(const Action& a, CMElement* element, CRevoDoc*, int model, const QString& n1,
                     const QString& n2) override
    {
        calls->push_back({a.kind, a.mode, a.variant, model, element, n1, n2});
        CMElement* g = give;
        give = nullptr;
        return g;
    }
};

// A document with a base model and a modified model, each shown on its tab.
struct ProjectWindowFixture : ::testing::Test {
    // The window keeps plain pointers to the document and the services, so they are declared
    // before it and outlive it.
    CRevoDoc doc;
    FakeServices services;
    MessageAnswers messages;
    std::unique_ptr<CDockTreeWnd> wnd = std::make_unique<CDockTreeWnd>();
    CHSEAProject* base = nullptr;
    CHSEAProject* model = nullptr;

    // Puts each model on the tab with the same index as in the project, base at 0 and modified at
    // 1. The tests use one number for both, for example when the model index given to the builder
    // is expected to name the tree the function lands in.
    ProjectWindowFixture()
    {
        wnd->SetRevoDoc(&doc);
        wnd->SetServices(&services);
        base = doc.GetProject().AppendModelProject(std::make_unique<CHSEAProject>(QStringLiteral("Base Model")));
        model = doc.GetProject().AppendModelProject(std::make_unique<CHSEAProject>(QStringLiteral("Model #1")));
        for (int i = 0; i < 2; ++i) {
            CHSEAProject* p = doc.GetProject().GetModelProject(i);
            wnd->AddModelTab(p->GetName());
            wnd->AddElement(i, p);
        }
    }
    // The window goes first and its pending deletions are run here, while the document, the
    // services and the message handler it may still call exist.
    ~ProjectWindowFixture() override
    {
        wnd.reset();
        ProcessDeferredDeletes();
    }

    // A result whose energies can be had for subsystems C1 and C2.
    CHSEAResultData* AddResult(CHSEAProject* owner, const QString& name, double first, double last)
    {
        // The same two subsystems go into the data set and into both functions below, so a row for
        // C1 or C2 means the same in each.
        CZoSubsystemTable table;
        table.Add(QStringLiteral("C1"));
        table.Add(QStringLiteral("C2"));
        // The data set the result was solved from holds the modal densities.
        auto* data = new CSEAModelData(name + QStringLiteral(" data"), owner, ElementType::HybridData,
                                       COctaveManager::kOctave, first, last);
        data->GetSubsystemTable() = table;
        // The functions are not kept in a variable: passing the parent to the constructor makes
        // them its children, and they are found again by their element type.
        new CZoVecFunc(QStringLiteral("n"), table, data->GetFreqCount(), data, ElementType::ModalDensity);
        // The result gets its own octave bands, not necessarily those of another result. From 125
        // to 1000 Hz there are four: 125, 250, 500 and 1000. The energy function below is sized
        // from the result, so it must be made after it.
        COctaveManager bands(COctaveManager::kOctave, first, last);
        auto* r = new CHSEAResultData(data, name, owner, &bands);
        new CZoVecFunc(QStringLiteral("e"), table, r->GetFreqCount(), r, ElementType::OneWattEnergies);
        return r;
    }
};

TEST_F(ProjectWindowFixture, ElementsGoToTheActiveOrGivenTabAndOutOfRangeIsIgnored)
{
    ASSERT_EQ(wnd->GetTabCount(), 2);
    EXPECT_EQ(wnd->GetActiveTabIndex(), 1); // the last added tab is active
    CMTreeCtrl* tree0 = wnd->GetTree(0);
    CMTreeCtrl* tree1 = wnd->GetTree(1);
    // An index of -1 stands for the active tab, here tab 1. An index equal to the tab count is out
    // of range and gives null.
    EXPECT_EQ(wnd->GetTree(-1), tree1);
    EXPECT_EQ(wnd->GetTree(2), nullptr);
    EXPECT_NE(tree0->FindItem(base), nullptr);

    wnd->SetActiveTab(0);
    wnd->SetActiveTab(9); // ignored
    EXPECT_EQ(wnd->GetActiveTabIndex(), 0);

    auto* data = new CMElement(QStringLiteral("Data"), base, ElementType::UserClfData);
    // Cleared so that the check below proves that AddElement itself marks the document modified,
    // not the set-up before it.
    doc.SetModifiedFlag(false);
    wnd->AddElement(-1, data);
    EXPECT_NE(tree0->FindItem(data), nullptr);
    EXPECT_EQ(tree0->FindItem(data)->parent(), tree0->FindItem(base)); // under its parent's item
    EXPECT_TRUE(doc.IsModified());

    auto* other = new CMElement(QStringLiteral("Other"), model, ElementType::UserClfData);
    doc.SetModifiedFlag(false);
    // One past the last tab and one below the -1 shorthand: both ends of the range are refused,
    // and a refused call must not mark the document modified either.
    wnd->AddElement(2, other);
    wnd->AddElement(-2, other);
    EXPECT_EQ(tree0->FindItem(other), nullptr);
    EXPECT_EQ(tree1->FindItem(other), nullptr);
    EXPECT_FALSE(doc.IsModified());

    wnd->RemoveElement(5, data); // ignored
    EXPECT_NE(tree0->FindItem(data), nullptr);
    // The flag was still false after the refused calls above, so the modified state checked below
    // comes from removing the item.
    wnd->RemoveElement(-1, data);
    EXPECT_EQ(tree0->FindItem(data), nullptr);
    EXPECT_TRUE(doc.IsModified());

    wnd->RenameTab(1, QStringLiteral("Renamed"));
    wnd->RemoveModelTab(4); // ignored
    EXPECT_EQ(wnd->GetTabCount(), 2);
    // Removing tab 0 shifts the other down, so an index kept from before the call may name a
    // different tab; the tree object itself stays the same.
    wnd->RemoveModelTab(0);
    ASSERT_EQ(wnd->GetTabCount(), 1);
    EXPECT_EQ(wnd->GetTree(0), tree1); // later trees move down
    wnd->RemoveAllTabs();
    EXPECT_EQ(wnd->GetTabCount(), 0);
    EXPECT_EQ(wnd->GetActiveTree(), nullptr);
    EXPECT_EQ(wnd->GetActiveTabIndex(), -1);
}

TEST_F(ProjectWindowFixture, ShowResultBuildsByCommandAddsToTheModelsTabAndOpensTheTable)
{
    std::vector<RecordingBuilder::Call> calls;
    auto builder = std::make_unique<RecordingBuilder>(&calls);
    // The window owns the builder from here on. The plain pointer is kept only to set `give` and
    // is valid as long as the window keeps this builder.
    RecordingBuilder* b = builder.get();
    wnd->SetShowResultBuilder(std::move(builder));
    wnd->SetActiveTab(0); // the function goes to the element's model, not to the active tab

    auto* data = new CMElement(QStringLiteral("ASEA"), model, ElementType::HybridData);
    auto* function = new CZoFunc(QStringLiteral("TL C1"), 0, data);
    b->give = function;
    // The command number alone selects kind, mode and variant: 2421 becomes CavityTL with mode 1
    // and variant 1. The model index 1 is found from the element, whose parent is the modified
    // model, although tab 0 is active.
    wnd->ShowResult(2421, data, QStringLiteral("C1"), QString());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, CShowResultBuilder::EKind::CavityTL);
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_EQ(calls[0].variant, 1);
    EXPECT_EQ(calls[0].model, 1);
    EXPECT_EQ(calls[0].element, data);
    EXPECT_EQ(calls[0].name1, QStringLiteral("C1"));
    EXPECT_NE(wnd->GetTree(1)->FindItem(function), nullptr);
    EXPECT_EQ(wnd->GetTree(0)->FindItem(function), nullptr);
    EXPECT_EQ(services.opened, std::vector<CMElement*>{function});
    EXPECT_TRUE(messages.texts.isEmpty());

    // No function: the "no data" message and nothing opened.
    wnd->ShowResult(2401, data, QStringLiteral("C1"), QStringLiteral("C2"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, CShowResultBuilder::EKind::Clf);
    EXPECT_EQ(calls[1].name2, QStringLiteral("C2"));
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(services.opened.size(), 1u);

    // A viewer command opens its viewer and builds nothing; a null element does nothing.
    wnd->ShowResult(9500, data, QStringLiteral("C1"), QString());
    wnd->ShowResult(2401, nullptr, QStringLiteral("C1"), QString());
    EXPECT_EQ(services.viewers, std::vector<int>{9500});
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST_F(ProjectWindowFixture, SingleSubsystemCommandOpensOneModelessChooser)
{
    auto* data = new CMElement(QStringLiteral("ASEA"), model, ElementType::HybridData);
    // Both a command outside the single-subsystem set and a missing element have to leave the
    // window without a dialog, since a choice needs a command to run and an element to run it on.
    wnd->OnSelectSubsystem(4711, data); // not a single-subsystem command
    EXPECT_EQ(wnd->GetSubsystemDialog(), nullptr);
    wnd->OnSelectSubsystem(2410, nullptr); // no element
    EXPECT_EQ(wnd->GetSubsystemDialog(), nullptr);

    wnd->OnSelectSubsystem(2410, data);
    CDlgSelectSubsystem* chooser = wnd->GetSubsystemDialog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    // A different command while the choice is open keeps the same dialog, so there is at most one
    // at a time.
    wnd->OnSelectSubsystem(2402, data);
    EXPECT_EQ(wnd->GetSubsystemDialog(), chooser); // the open chooser is reused

    // Deleting the element the chooser works for closes the chooser.
    CRevoElementWatch::Instance().ElementDeleting(data);
    EXPECT_EQ(wnd->GetSubsystemDialog(), nullptr);
    ProcessDeferredDeletes();
}

// The element a subsystem choice works for may be destroyed without notice (cleared by a
// calculation or an automation client): the choice closes, and a later deletion that is
// announced does not look at the freed element.
TEST_F(ProjectWindowFixture, ASubsystemChoiceClosesWhenItsElementIsDestroyedWithoutNotice)
{
    wnd->show();
    auto* data = new CMElement(QStringLiteral("ASEA"), model, ElementType::HybridData);
    wnd->OnSelectSubsystem(2410, data);
    // The dialog may be destroyed during the test, so it is watched through a QPointer and not a
    // plain pointer.
    QPointer<CDlgSelectSubsystem> chooser(wnd->GetSubsystemDialog());
    ASSERT_FALSE(chooser.isNull());
    ASSERT_TRUE(chooser->isVisible());
    // Frees the element directly through its parent, without a call to ElementDeleting from the
    // test. `data` must not be dereferenced after this.
    model->DeleteChild(data);
    ProcessDeferredDeletes();
    EXPECT_EQ(wnd->GetSubsystemDialog(), nullptr);
    // Either outcome is accepted: the dialog destroyed, or still allocated but hidden. What counts
    // is that the window has let go of it and that the user no longer sees it.
    EXPECT_TRUE(chooser.isNull() || !chooser->isVisible());
    auto* other = new CMElement(QStringLiteral("Other"), model, ElementType::HybridData);
    CRevoElementWatch::Instance().ElementDeleting(other);
    model->DeleteChild(other);
    EXPECT_TRUE(services.opened.empty());
}

// The modeless subsystem choice, closed by Cancel and by its title bar's close, goes with its
// pending command; the same command opens it again.
TEST_F(ProjectWindowFixture, EveryCloseOfTheSubsystemChoiceLeavesItGoneAndItOpensAgain)
{
    auto* data = new CMElement(QStringLiteral("ASEA"), model, ElementType::HybridData);
    wnd->show();
    // Each row is one way to close the dialog. The lambdas capture nothing, so they convert to
    // plain function pointers.
    const struct {
        const char* name;
        void (*press)(CDlgSelectSubsystem*);
    } closes[] = {
        {"Cancel",
         [](CDlgSelectSubsystem* d) {
             auto* box = d->findChild<QDialogButtonBox*>();
             // A failed ASSERT returns from this lambda only, not from the test, so the loop goes
             // on to its own checks after it.
             ASSERT_NE(box, nullptr);
             box->button(QDialogButtonBox::Cancel)->click();
         }},
        {"the title bar's close",
         [](CDlgSelectSubsystem* d) {
             SeaWindowCloses::PressWindowClose(d);
         }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.name);
        wnd->OnSelectSubsystem(2410, data);
        QPointer<CDlgSelectSubsystem> chooser(wnd->GetSubsystemDialog());
        ASSERT_FALSE(chooser.isNull());
        ASSERT_TRUE(chooser->isVisible());
        c.press(chooser);
        ProcessDeferredDeletes();
        EXPECT_TRUE(chooser.isNull() || !chooser->isVisible()) << "the choice is still shown";
        EXPECT_EQ(wnd->GetSubsystemDialog(), nullptr);
        EXPECT_TRUE(services.opened.empty()) << "a closed choice opened a window";
        // The same command is used again, so a leftover pending state from the closed dialog would
        // show here. The second dialog is then cancelled, because an open one would be reused and
        // the next row would not start from a fresh choice.
        wnd->OnSelectSubsystem(2410, data);
        ASSERT_NE(wnd->GetSubsystemDialog(), nullptr) << "it does not open again";
        EXPECT_TRUE(wnd->GetSubsystemDialog()->isVisible());
        wnd->GetSubsystemDialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        ProcessDeferredDeletes();
    }
}

TEST_F(ProjectWindowFixture, OneComparisonWindowPerKind)
{
    // The ranges overlap only in part: the first result has 125, 250, 500 and 1000 Hz, the second
    // 250, 500, 1000 and 2000 Hz. The comparison must cover the union, five bands, with one column
    // for each result.
    CHSEAResultData* r1 = AddResult(model, QStringLiteral("Result 1"), 125, 1000);
    AddResult(model, QStringLiteral("Result 2"), 250, 2000);
    AddResult(base, QStringLiteral("Base Result"), 125, 1000); // another model: not compared

    // Starting only arms the comparison; the next ShowResult uses it up. That is why
    // StartComparison comes before each command below.
    wnd->StartComparison();
    EXPECT_TRUE(wnd->IsComparisonRunning());
    wnd->ShowResult(9000, r1, QStringLiteral("C1"), QString());
    EXPECT_FALSE(wnd->IsComparisonRunning()); // one command ends the comparison
    CMultiDBFunc* energy = wnd->GetComparisonFunction(ElementType::EnergyFunc);
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->GetParent(), model);
    EXPECT_EQ(energy->GetSubsystemCount(), 2);
    EXPECT_EQ(energy->GetDataCount(), 5); // 125 to 2000 Hz
    // Row 4 is 2000 Hz, which the first result lacks, and row 0 is 125 Hz, which the second lacks.
    // A band a result does not have reads -307.
    EXPECT_EQ(energy->DataValue(4, 0), -307.0);
    EXPECT_EQ(energy->DataValue(0, 1), -307.0);
    EXPECT_NE(wnd->GetTree(1)->FindItem(energy), nullptr);
    QPointer<QWidget> energyWindow = wnd->GetComparisonWindow(ElementType::EnergyFunc);
    ASSERT_NE(energyWindow, nullptr);

    wnd->StartComparison();
    wnd->ShowResult(9100, r1, QStringLiteral("C1"), QStringLiteral("C2"));
    QPointer<QWidget> ratioWindow = wnd->GetComparisonWindow(ElementType::EnergyRatio);
    ASSERT_NE(ratioWindow, nullptr);
    EXPECT_EQ(wnd->GetComparisonFunction(ElementType::EnergyRatio)->GetName(),
              QStringLiteral("Energy Ratio: [C1] [C2]"));

    // A new energy comparison closes the previous energy window only.
    wnd->StartComparison();
    // Same kind as the first comparison but another subsystem: the window is remembered by element
    // type, not by subsystem, so this replaces the C1 energy window and leaves the ratio window
    // alone.
    wnd->ShowResult(9000, r1, QStringLiteral("C2"), QString());
    ProcessDeferredDeletes();
    EXPECT_TRUE(energyWindow.isNull());
    EXPECT_FALSE(ratioWindow.isNull());
    EXPECT_NE(wnd->GetComparisonFunction(ElementType::EnergyFunc), energy);
    EXPECT_EQ(wnd->GetComparisonFunction(ElementType::EnergyFunc)->GetName(), QStringLiteral("Energy: [C2]"));

    // A closing table window of a remembered comparison is forgotten; null is refused.
    EXPECT_EQ(wnd->OnTableWindowClosed(nullptr, false), -1);
    // Reports the closing as a table window would. The window pointer for this kind is dropped,
    // and 0 is returned where null gave -1.
    EXPECT_EQ(wnd->OnTableWindowClosed(wnd->GetComparisonFunction(ElementType::EnergyRatio), false), 0);
    EXPECT_EQ(wnd->GetComparisonWindow(ElementType::EnergyRatio), nullptr);

    // Closing the document's tabs closes the remembered comparison windows.
    QPointer<QWidget> lastEnergy = wnd->GetComparisonWindow(ElementType::EnergyFunc);
    wnd->RemoveAllTabs();
    ProcessDeferredDeletes();
    EXPECT_TRUE(lastEnergy.isNull());
    EXPECT_EQ(wnd->GetComparisonWindow(ElementType::EnergyFunc), nullptr);
}

TEST_F(ProjectWindowFixture, ClosingAModifiedLeftoverTableAsksToRebuildModifiedModels)
{
    // The two elements are built alike under the same parent and differ only in name, so it is the
    // name, taken from the string table, that marks the leftover table.
    auto* leftover = new CMElement(RevoContext().LoadString(RevoStr::CavityTDlfLeftover), base);
    auto* plain = new CMElement(QStringLiteral("Some table"), base);
    // With No the question is recorded but no rebuild is started, so the test sees only whether it
    // was asked.
    messages.answer = IRevoUserInteraction::kIdNo;
    EXPECT_EQ(wnd->OnTableWindowClosed(leftover, false), 0); // not modified: nothing asked
    EXPECT_EQ(wnd->OnTableWindowClosed(plain, true), 0);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(wnd->OnTableWindowClosed(leftover, true), 0);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], RevoContext().LoadString(RevoShellStr::AskUpdateAllModels));

    // Without modified models there is nothing to rebuild and nothing to ask.
    ASSERT_TRUE(doc.RemoveModelProject(1, false));
    EXPECT_EQ(wnd->OnTableWindowClosed(leftover, true), 0);
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST_F(ProjectWindowFixture, DeleteRulesFollowTheTabAndTheSetting)
{
    // Same name and type on both tabs, so a difference in the answers below can come only from the
    // tab.
    auto* baseHybrid = new CMElement(QStringLiteral("HSEA"), base, ElementType::HybridData);
    auto* modelHybrid = new CMElement(QStringLiteral("HSEA"), model, ElementType::HybridData);
    wnd->AddElement(0, baseHybrid);
    wnd->AddElement(1, modelHybrid);

    wnd->SetActiveTab(0);
    EXPECT_FALSE(wnd->CanDeleteSelection()); // nothing selected
    wnd->GetTree(0)->SelectElement(baseHybrid);
    EXPECT_FALSE(wnd->CanDeleteSelection());
    // On the base tab the setting decides: the same selection is refused with 0 and allowed with
    // 1. It is put back to 0 so that the modified model's tab is tested without its help.
    services.regFlag = 1;
    EXPECT_TRUE(wnd->CanDeleteSelection());
    services.regFlag = 0;

    wnd->SetActiveTab(1);
    wnd->GetTree(1)->SelectElement(modelHybrid);
    EXPECT_TRUE(wnd->CanDeleteSelection());

    // Refused question: nothing is deleted.
    messages.answer = IRevoUserInteraction::kIdNo;
    wnd->DeleteSelection();
    EXPECT_EQ(model->GetChildCount(), 1);
    messages.answer = IRevoUserInteraction::kIdYes;
    // Cleared after the refused question, so the flag checked below can only come from the
    // deletion that was confirmed.
    doc.SetModifiedFlag(false);
    wnd->DeleteSelection();
    EXPECT_EQ(model->GetChildCount(), 0);
    EXPECT_EQ(wnd->GetTree(1)->FindItem(modelHybrid), nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Delete [HSEA]?"));
}

// A minimal table window bound to one element, as the data windows are: it lets go of its
// element when told and reads it when it closes.
class BoundTableWindow : public QWidget {
public:
    explicit BoundTableWindow(CMElement* element) : m_element(element)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // The callback holds this window's address, so the destructor must unsubscribe. Closing
        // alone does not end the subscription, because the widget is destroyed later, when its
        // deferred deletion runs.
        m_id = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) {
            // Asks whether the bound element is the dying one or lies below it. A window on a
            // child therefore reacts when only its parent is announced.
            if (CRevoElementWatch::IsInSubtree(m_element, dying)) {
                // Must come before close(), which runs closeEvent at once: with the pointer
                // already null, closeEvent skips reading the name.
                m_element = nullptr;
                close();
            }
        });
    }
    ~BoundTableWindow() override { CRevoElementWatch::Instance().Unsubscribe(m_id); }
    CMElement* Element() const { return m_element; }
    QString lastTitle;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (m_element)
            lastTitle = m_element->GetName(); // a freed element here is what the watch prevents
        QWidget::closeEvent(event);
    }

private:
    CMElement* m_element;
    int m_id = 0;
};

TEST_F(ProjectWindowFixture, DeletingParentAndChildTogetherWithATableOnTheChildIsSafe)
{
    auto* parent = new CMElement(QStringLiteral("Result"), model, ElementType::ResultData);
    auto* child = new CZoFunc(QStringLiteral("Energy"), 4, parent, ElementType::EnergyFunc);
    auto* sibling = new CMElement(QStringLiteral("User CLF"), model, ElementType::UserClfData);
    // Adding the parent brings its child into the tree too, as the check on the child's item below
    // shows.
    wnd->AddElement(1, parent);
    wnd->AddElement(1, sibling);
    CMTreeCtrl* tree = wnd->GetTree(1);
    ASSERT_NE(tree->FindItem(child), nullptr);

    QPointer<BoundTableWindow> table = new BoundTableWindow(child);
    table->show();
    QPointer<BoundTableWindow> other = new BoundTableWindow(sibling);
    other->show();

    // Child first in the selection, then its parent.
    tree->clearSelection();
    // Both parent and child are selected, so deleting them one after the other would meet the
    // child twice. The window has to reduce the selection to the parent, ask once and let the
    // child go with it.
    tree->FindItem(child)->setSelected(true);
    tree->FindItem(parent)->setSelected(true);
    services.regFlag = 1;
    ASSERT_TRUE(wnd->CanDeleteSelection());
    wnd->DeleteSelection();
    ProcessDeferredDeletes();

    EXPECT_EQ(messages.texts.size(), 1); // asked once, for the parent
    EXPECT_EQ(model->GetChildCount(), 1);
    EXPECT_EQ(model->GetChild(0), sibling);
    EXPECT_EQ(tree->FindItem(parent), nullptr);
    EXPECT_TRUE(table.isNull()); // the child's table window closed before the child was freed
    ASSERT_FALSE(other.isNull()); // a window on another element stays
    EXPECT_EQ(other->Element(), sibling);
    // This window was made by the test, not by the services, so nothing else deletes it.
    delete other.data();
}

TEST_F(ProjectWindowFixture, RemovingAModelProjectClosesItsWindows)
{
    auto* data = new CMElement(QStringLiteral("User CLF"), model, ElementType::UserClfData);
    wnd->AddElement(1, data);
    QPointer<BoundTableWindow> table = new BoundTableWindow(data);
    table->show();
    ASSERT_TRUE(doc.RemoveModelProject(1, false));
    ProcessDeferredDeletes();
    EXPECT_TRUE(table.isNull());
    // The document drops the model but the tab stays, so tree 1 can still be asked. The pointer
    // serves only as a lookup key here, as the element is gone.
    EXPECT_EQ(wnd->GetTree(1)->FindItem(data), nullptr); // the tree let go as well
}

// --- the sample car with two solved results ---------------------------------------------------------

const QString kCabin = QStringLiteral("Cabin front-");

// The sample car's base model on its tab, with results of 1 mW and 4 mW into the hood.
struct SampleFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<CRevoDoc> doc;
    FakeServices services;
    MessageAnswers messages;
    std::unique_ptr<CDockTreeWnd> wnd;
    CHSEAProject* base = nullptr;
    CHSEAResultData* r1 = nullptr;
    CHSEAResultData* r2 = nullptr;

    // If an ASSERT fails here, the test body is skipped but TearDown still runs. Its resets accept
    // the null pointers that are then left.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Keeps the settings of the run inside the temporary directory, which goes away with the
        // fixture.
        CSettingsStore::SetRootPath(dir.filePath(QStringLiteral("settings")));
        // Both files are copied under the same new base name, car, so they still belong together,
        // and the originals in the examples are not touched.
        for (const char* ext : {"ntf", "dat"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, dir.filePath(QStringLiteral("car.") + ext)));
        doc = std::make_unique<CRevoDoc>();
        base = doc->GetProject().CreateBaseModelProject(dir.filePath(QStringLiteral("car.ntf")), 1, 0, 0);
        ASSERT_NE(base, nullptr);
        CASEAModelData* data = base->GetASEAData();
        // Two results from the same data that differ only in input power: 1e-3 and 4e-3 in every
        // band. The level difference between them is thus known in advance, 10·log10(4) = 6.0206
        // dB.
        for (double scale : {1.0, 4.0}) {
            auto* inputs = new CHSEAGeneralData(scale == 1.0 ? "Inputs" : "Inputs x4", base, ElementType::InputPowerData,
                                                data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
            CZoPowerFunc* f = inputs->CreateInputPowerFunc("Hood-F", CHSEAGeneralData::kInputPower);
            ASSERT_NE(f, nullptr);
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b) = 1e-3 * scale;
            auto* result = new CHSEAResultData(data, scale == 1.0 ? "R1" : "R2", base, nullptr);
            // The input power has to be set before Update, which solves with it and returns 1 when
            // it succeeds.
            ASSERT_TRUE(result->SetInputPower(inputs, 0));
            ASSERT_EQ(result->Update(data, 0, 0, 0), 1);
            (scale == 1.0 ? r1 : r2) = result;
        }
        wnd = std::make_unique<CDockTreeWnd>();
        wnd->SetRevoDoc(doc.get());
        wnd->SetServices(&services);
        wnd->AddModelTab(base->GetName());
        wnd->AddElement(0, base);
    }
    void TearDown() override
    {
        // The window refers to the document by plain pointer, so it and its pending deletions go
        // before the document is freed.
        wnd.reset();
        ProcessDeferredDeletes();
        doc.reset();
        CSettingsStore::SetRootPath(QString());
    }

    // Runs one command as a comparison with the mode answer prepared. The answer must be set
    // first, because the question may come up inside ShowResult; a negative mode cancels it. Even
    // a cancelled command ends the comparison.
    void Compare(int command, int mode)
    {
        services.askedMode = mode;
        wnd->StartComparison();
        wnd->ShowResult(command, r1, kCabin, QString());
        EXPECT_FALSE(wnd->IsComparisonRunning());
    }
};

TEST_F(SampleFixture, LevelComparisonsOfAllResultsKeepOneWindowPerKind)
{
    Compare(9300, 0);
    CMultiDBFunc* spl = wnd->GetComparisonFunction(ElementType::CavitySpl);
    ASSERT_NE(spl, nullptr) << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(spl->GetName(), QStringLiteral("SPL: [Cabin front-]"));
    ASSERT_EQ(spl->GetSubsystemCount(), 2);
    EXPECT_EQ(spl->GetSubsystem(0), QStringLiteral("R1"));
    EXPECT_EQ(spl->GetSubsystem(1), QStringLiteral("R2"));
    ASSERT_EQ(spl->GetDataCount(), r1->GetFreqCount());
    for (int b = 0; b < spl->GetDataCount(); ++b) {
        // A band without a value would read -307, and a difference taken from it would mean
        // nothing, so this is checked before the subtraction.
        ASSERT_NE(spl->DataValue(b, 0), -307.0) << b;
        EXPECT_NEAR(spl->DataValue(b, 1) - spl->DataValue(b, 0), 6.0206, 1e-3) << b; // four times the power
    }
    EXPECT_EQ(wnd->GetShowDataMode(), 0);
    EXPECT_NE(wnd->GetTree(0)->FindItem(spl), nullptr);
    QPointer<QWidget> firstSpl = wnd->GetComparisonWindow(ElementType::CavitySpl);
    ASSERT_FALSE(firstSpl.isNull());

    // The energy comparison still opens its window with a mode of -1, so it does not depend on the
    // mode question.
    Compare(9000, -1);
    QPointer<QWidget> energy = wnd->GetComparisonWindow(ElementType::EnergyFunc);
    ASSERT_FALSE(energy.isNull());

    // A new SPL comparison closes the previous SPL window but leaves the energy window open.
    Compare(9300, 0);
    ProcessDeferredDeletes();
    EXPECT_TRUE(firstSpl.isNull());
    EXPECT_FALSE(energy.isNull());
    EXPECT_FALSE(wnd->GetComparisonWindow(ElementType::CavitySpl) == nullptr);

    // A cancelled mode choice builds nothing.
    const size_t opened = services.opened.size();
    Compare(9300, -1);
    EXPECT_EQ(services.opened.size(), opened);
}

TEST_F(SampleFixture, DeletingAResultWithItsSelectedFunctionClosesTheFunctionsTable)
{
    // Without StartComparison the command builds a function of this one result and makes it the
    // result's child, so deleting the result also destroys the function.
    wnd->ShowResult(9000, r1, kCabin, QString()); // a function of the result, in the tree
    ASSERT_EQ(services.opened.size(), 1u);
    CMElement* energy = services.opened[0];
    ASSERT_EQ(energy->GetParent(), r1);
    CMTreeCtrl* tree = wnd->GetTree(0);
    ASSERT_NE(tree->FindItem(energy), nullptr);
    QPointer<BoundTableWindow> table = new BoundTableWindow(energy);
    table->show();

    // Order matters: setCurrentItem makes the result current and replaces the selection, so the
    // function is added to the selection afterwards.
    tree->setCurrentItem(tree->FindItem(r1)); // the result is the selected element the rule looks at
    tree->FindItem(energy)->setSelected(true);
    ASSERT_TRUE(wnd->CanDeleteSelection());
    wnd->DeleteSelection();
    ProcessDeferredDeletes();
    EXPECT_TRUE(table.isNull());
    EXPECT_EQ(tree->FindItem(r1), nullptr);
    CMElementList results;
    base->Find(ElementType::ResultData, results, true);
    // Only the selected result and its function may go; the other result of the same model must
    // still be found.
    ASSERT_EQ(results.GetSize(), 1);
    EXPECT_EQ(results[0], r2);
}

} // namespace

TEST_F(SampleFixture, ClosingTheSubsystemChoiceByItsWindowLeavesTheResultsAsCancelDoes)
{
    // Results > SPL, Power Contribution, Cavity Power Contribution: each opens the choice again
    // after the last one was closed by its window's close button or by Cancel.
    const int commands[] = {RevoCmd::ResultSpl, RevoCmd::ResultPowerContribution,
                            RevoCmd::ResultCavityPowerContribution};
    const struct {
        const char* name;
        void (*end)(CDlgSelectSubsystem*);
    } ends[] = {
        {"Cancel",
         [](CDlgSelectSubsystem* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }},
        {"the window's close button", [](CDlgSelectSubsystem* d) { d->close(); }},
    };
    // The SPL's display choice that follows is cancelled.
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([](QDialog& d) { d.reject(); });
    for (const auto& end : ends) {
        for (int first : commands) {
            SCOPED_TRACE(std::string(end.name) + " after " + std::to_string(first));
            // This first choice is always closed without being accepted, so it must add nothing to
            // the viewers counted at the end.
            wnd->OnSelectSubsystem(first, r1);
            CDlgSelectSubsystem* chooser = wnd->GetSubsystemDialog();
            ASSERT_NE(chooser, nullptr);
            ASSERT_TRUE(chooser->isVisible());
            end.end(chooser);
            ProcessDeferredDeletes();
            EXPECT_EQ(wnd->GetSubsystemDialog(), nullptr) << "the choice is gone";
            for (int next : commands) {
                wnd->OnSelectSubsystem(next, r1);
                CDlgSelectSubsystem* again = wnd->GetSubsystemDialog();
                ASSERT_NE(again, nullptr) << next << " opens nothing";
                EXPECT_TRUE(again->isVisible()) << next;
                again->GetCombo()->setCurrentIndex(0); // the first cavity, then OK
                again->accept();
                // Passes the window the dialog's own close command after the choice was accepted,
                // so the next round starts without an open dialog to reuse.
                wnd->OnSelectSubsystem(CDockTreeWnd::kDialogClose);
                ProcessDeferredDeletes();
            }
        }
    }
    CZoModalDialogs::SetAnswer(previous);
    // Two ways of closing, three first commands and three next ones make 18 accepted choices. In 6
    // of them the next command is SPL, whose display choice is rejected, which leaves 12 viewers.
    EXPECT_EQ(services.viewers.size(), 12u) << "both viewers open after every way of closing";
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
}
