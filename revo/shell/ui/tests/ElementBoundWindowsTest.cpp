// Windows bound to an element of the document let go of it however it goes: the CLF
// magnification dialog and a pair's band table, left open while the user, an import or an
// automation client deletes the pairs or the whole document. A table left on a deleted function
// would write into freed memory at the user's next edit.
#include "ScriptedWindowsSupport.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlgClfMag.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CFunctionTableWnd.h"
#include "ui/CDlgShowDataWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CRevoWinApp.h"

#include "exchange/ui/CDlgQuillLauncher.h"

#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"
#include "shell/RevoShellStringIds.h"

#include "automation/AppProxy.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/CRevoCallGate.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"

#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "element/CZoSubsystemTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

using namespace revo_win_test;

namespace {

class ElementBoundWindowsTest : public scripted_windows::ScriptedSampleFixture {
public: // the cases' steps below use the fixture's helpers
    void SetUp() override
    {
        ScriptedSampleFixture::SetUp();
        if (HasFatalFailure())
            return;

        // Two subsystems of the sample and a file of magnification factors for that pair.
        CASEAModelData* data = Data();
        ASSERT_NE(data, nullptr);
        const CZoSubsystemTable& names = data->GetSubsystemTable();
        ASSERT_GE(names.GetCount(), 2);
        m_first = names.GetAt(0);
        m_second = names.GetAt(1);
        m_pairFile = m_env.Path(QStringLiteral("pairs.xml"));
        data->GetClfMagData().AddPair(m_first, m_second);
        ASSERT_TRUE(data->ExportClfMagXml(m_pairFile));
    }
    void TearDown() override
    {
        CDlgClfMag::DestroyInstance();
        Settle();
    }

    /// The model the menu commands act on: the one selected in the project window.
    int Index() const { return m_app.GetSelectedModelIndex(); }
    CASEAModelData* Data() const
    {
        CHSEAProject* model = m_app.GetModelProject(Index());
        return model ? model->GetASEAData(false) : nullptr;
    }
    void Press(int command) { ASSERT_TRUE(ScriptedSampleFixture::Press(command)) << command; }
    /// A script's ClearClfMagData on the analytical data of the selected model.
    void ClearClfMagByScript()
    {
        const QString model = Call(DocPath(), "ModelProject", DISPATCH_PROPERTYGET, {Index()}).value<CAutoObjectRef>().path;
        const QString data = Call(model, "ASEAData", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
        Call(data, "ClearClfMagData", DISPATCH_METHOD);
        Settle();
    }
    static void Click(QWidget* dialog, const char* button)
    {
        auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
        Settle();
    }
    /// Model > CLF Magnification..., the first row selected, Edit: the pair's table.
    CFunctionTableWnd* OpenPairTable()
    {
        Press(RevoCmd::ClfMagnification);
        CDlgClfMag* dialog = GetClfMagDialog();
        if (!dialog || dialog->GetList()->topLevelItemCount() < 1)
            return nullptr;
        dialog->GetList()->topLevelItem(0)->setSelected(true);
        Click(dialog, "4778");
        const QList<CFunctionTableWnd*> tables = dialog->findChildren<CFunctionTableWnd*>();
        return tables.size() == 1 ? tables.front() : nullptr;
    }
    static QStringList Rows(const CDlgClfMag* dialog)
    {
        QStringList out;
        for (int i = 0; i < dialog->GetList()->topLevelItemCount(); ++i)
            out << dialog->GetList()->topLevelItem(i)->text(0) + QLatin1Char('/') + dialog->GetList()->topLevelItem(i)->text(1);
        return out;
    }
    QString m_first;
    QString m_second;
    QString m_pairFile;
};

TEST_F(ElementBoundWindowsTest, APairsTableClosesWhicheverWayItsPairGoes)
{
    struct Case {
        const char* path;
        std::function<void(ElementBoundWindowsTest&)> run;
        bool pairBack; // the path brings a pair of the same names back
    };
    const Case cases[] = {
        {"Delete in the dialog",
         [](ElementBoundWindowsTest&) {
             GetClfMagDialog()->GetList()->topLevelItem(0)->setSelected(true);
             Click(GetClfMagDialog(), "4538");
         },
         false},
        {"File > Import > CLF Magnification (XML), Yes",
         [](ElementBoundWindowsTest& t) {
             CRevoDialogMessages::SetHandler([&t](QWidget*, const QString& text, unsigned flags) {
                 t.m_env.messages << text;
                 return (flags & 0xF) == IRevoUserInteraction::kYesNo ? IRevoUserInteraction::kIdYes
                                                                     : IRevoUserInteraction::kIdOk;
             });
             ModalAnswers answers([&t](QDialog* d) {
                 if (auto* files = qobject_cast<QFileDialog*>(d)) {
                     files->selectFile(t.m_pairFile);
                     d->accept();
                 }
             });
             t.Press(RevoCmd::ImportClfMagXml);
             EXPECT_EQ(answers.seen, QStringList{QStringLiteral("QFileDialog")});
         },
         true},
        {"ClearClfMagData over automation",
         [](ElementBoundWindowsTest& t) {
             t.ClearClfMagByScript();
         },
         false},
        {"ImportJunctionAdjustment over automation",
         [](ElementBoundWindowsTest& t) {
             EXPECT_TRUE(t.Call(t.DocPath(), "ImportJunctionAdjustment", DISPATCH_METHOD, {t.Index(), t.m_pairFile}).toBool());
             Settle();
         },
         true},
        {"ClearClfMagData, then ImportJunctionAdjustment over automation",
         [](ElementBoundWindowsTest& t) {
             t.ClearClfMagByScript();
             // The list is empty now: the pairs that come next have never been listed.
             EXPECT_EQ(Rows(GetClfMagDialog()), QStringList{});
             EXPECT_TRUE(t.Call(t.DocPath(), "ImportJunctionAdjustment", DISPATCH_METHOD, {t.Index(), t.m_pairFile}).toBool());
             Settle();
         },
         true},
        {"the document reopened",
         [](ElementBoundWindowsTest& t) {
             ASSERT_NE(t.m_app.ReopenDocumentFile(t.m_env.CopySample()), nullptr);
             Settle();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!GetClfMagDialog() || Data()->GetClfMagData().GetCount() == 0) {
            CDlgClfMag::DestroyInstance();
            ASSERT_NE(m_app.ReopenDocumentFile(m_env.CopySample()), nullptr);
            Data()->GetClfMagData().AddPair(m_first, m_second);
        }
        QPointer<CFunctionTableWnd> table = OpenPairTable();
        ASSERT_FALSE(table.isNull());
        ASSERT_TRUE(table->isVisible());
        CZoFunc* function = Data()->GetClfMagData().GetFunction(m_first, m_second);
        ASSERT_EQ(table->GetFunction(), function);

        c.run(*this);
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
            m_env.messages << text;
            return 2;
        });

        // Still open, the user's next edit would write into the deleted function.
        if (table && table->isVisible() && table->GetTable()->rowCount() > 1)
            table->GetTable()->item(1, 1)->setText(QStringLiteral("3.5"));
        EXPECT_TRUE(table.isNull() || !table->isVisible());

        // The dialog, if still open, lists what the data holds now, and its Edit edits that.
        CDlgClfMag* dialog = GetClfMagDialog();
        CASEAModelData* data = Data();
        if (!dialog)
            continue;
        ASSERT_EQ(dialog->GetData(), data);
        EXPECT_EQ(Rows(dialog), c.pairBack ? QStringList{m_first + QLatin1Char('/') + m_second} : QStringList{});
        if (!c.pairBack)
            continue;
        QPointer<CFunctionTableWnd> again = OpenPairTable();
        ASSERT_FALSE(again.isNull());
        ASSERT_GE(again->GetTable()->rowCount(), 2);
        again->GetTable()->item(1, 1)->setText(QStringLiteral("2.5"));
        EXPECT_EQ(data->GetClfMagData().GetFactor(m_first, m_second, 1), 2.5);
        CDlgClfMag::DestroyInstance();
        Settle();
    }
}

TEST_F(ElementBoundWindowsTest, ADataTableWindowClosesWhicheverWayItsElementGoes)
{
    struct Case {
        const char* path;
        std::function<void(ElementBoundWindowsTest&)> run;
    };
    // The one-watt energies a solve keeps in the analytical data's work folder.
    const QString kEnergies = QStringLiteral("1W Hood-F");
    const Case cases[] = {
        {"Clear1WModalEnergyData over automation",
         [](ElementBoundWindowsTest& t) {
             const QString model =
                 t.Call(t.DocPath(), "ModelProject", DISPATCH_PROPERTYGET, {t.Index()}).value<CAutoObjectRef>().path;
             const QString data = t.Call(model, "ASEAData", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
             t.Call(data, "Clear1WModalEnergyData", DISPATCH_METHOD);
         }},
        {"the document reopened",
         [](ElementBoundWindowsTest& t) { ASSERT_NE(t.m_app.ReopenDocumentFile(t.m_env.CopySample()), nullptr); }},
        {"File > Close, not saved",
         [](ElementBoundWindowsTest& t) {
             CRevoDialogMessages::SetHandler([&t](QWidget*, const QString& text, unsigned) {
                 t.m_env.messages << text;
                 return IRevoUserInteraction::kIdNo;
             });
             t.Press(RevoCmd::FileClose);
             EXPECT_EQ(t.m_app.GetDocument(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!Data())
            ASSERT_NE(m_app.ReopenDocumentFile(m_env.CopySample()), nullptr);
        CMElement* energies = Data()->GetWorkFunc(kEnergies);
        ASSERT_NE(energies, nullptr);
        // Shown in the project window as a solve shows it, and opened from there.
        m_app.GetDocument()->NotifyElementAdded(Index(), energies);
        QPointer<CMTreeCtrl> tree = m_frame->GetProjectWindow()->GetTree(Index());
        ASSERT_FALSE(tree.isNull());
        ASSERT_NE(tree->FindItem(energies), nullptr);
        QPointer<QWidget> table = m_frame->OpenDataTableWindow(energies, m_frame);
        ASSERT_FALSE(table.isNull());
        ASSERT_EQ(m_frame->FindTableWindow(energies), table.data());

        c.run(*this);
        Settle();
        EXPECT_TRUE(table.isNull() || !table->isVisible());
        // A window left open would read the freed element when it is shown or copied.
        if (table)
            table->grab();
        // Nor does the project window keep an item for it: a double click would open it again.
        if (tree) {
            EXPECT_EQ(tree->FindItem(energies), nullptr);
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                EXPECT_NE(CMTreeCtrl::ElementOf(*it), energies);
        }
    }
}

/// The position of the sample's model of that name; -1 when none.
int ModelIndex(CRevoWinApp& app, const char* name)
{
    for (int i = 0; i < app.GetModelProjectCount(); ++i)
        if (app.GetModelProject(i)->GetName() == QLatin1String(name))
            return i;
    return -1;
}

/// The elements under `root` that have a data table window open.
QList<const CMElement*> ElementsWithTables(const CMainFrame* frame, const CMElement* root)
{
    QList<const CMElement*> out;
    if (frame->FindTableWindow(root))
        out << root;
    for (const CMElement* child : root->GetChildren())
        out << ElementsWithTables(frame, child);
    return out;
}

// The project window's Select Subsystem(s) window is one window reused by the next command of
// the same kind, for whichever model that command is on. Opened for Modified 1, then for
// Modified 2, with Modified 1 then removed: OK builds Modified 2's result, never asks the
// removed model (it read freed memory, or answered with a wrong message).
TEST_F(ElementBoundWindowsTest, AReusedSubsystemChoiceServesTheModelOfItsLastCommand)
{
    struct Case {
        const char* name;
        int command;
        std::function<void(QDialog*)> choose; // picks the first offered subsystem(s)
    };
    const Case cases[] = {
        {"Data > Analytical > Total DLF...", 2403,
         [](QDialog* d) {
             auto* single = qobject_cast<CDlgSelectSubsystem*>(d);
             ASSERT_NE(single, nullptr);
             ASSERT_GT(single->GetCombo()->count(), 0);
             single->GetCombo()->setCurrentIndex(0);
             emit single->GetCombo()->activated(0);
         }},
        {"Data > Analytical > CLF...", 2401,
         [](QDialog* d) {
             auto* pair = qobject_cast<CDlgSelectSubsystemPair*>(d);
             ASSERT_NE(pair, nullptr);
             ASSERT_GT(pair->GetCombo(0)->count(), 0);
             pair->OnFirstChanged(0);
             // The first name is offered second too: a pair of two subsystems is wanted.
             const int other = pair->GetCombo(1)->itemText(0) == pair->GetCombo(0)->itemText(0) ? 1 : 0;
             ASSERT_GT(pair->GetCombo(1)->count(), other);
             pair->OnSecondChanged(other);
         }},
    };
    AnswerQuestionsYes();
    CDockTreeWnd* projectWindow = m_frame->GetProjectWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(m_app.ReopenDocumentFile(m_env.CopySample()), nullptr);
        Settle();
        const int first = ModelIndex(m_app, "Modified 1");
        const int second = ModelIndex(m_app, "Modified 2");
        ASSERT_TRUE(first > 0 && second > first);
        CHSEAProject* kept = m_app.GetModelProject(second);

        projectWindow->SetActiveTab(first);
        Press(c.command);
        const auto shown = [this] {
            QList<QDialog*> out;
            for (QDialog* d : m_frame->findChildren<QDialog*>())
                if (d->isVisible() && (qobject_cast<CDlgSelectSubsystem*>(d) || qobject_cast<CDlgSelectSubsystemPair*>(d)))
                    out << d;
            return out;
        };
        ASSERT_EQ(shown().size(), 1);
        QPointer<QDialog> chooser = shown().front();
        projectWindow->SetActiveTab(second);
        Press(c.command);
        ASSERT_EQ(shown(), QList<QDialog*>{chooser.data()});

        projectWindow->SetActiveTab(first);
        Press(RevoCmd::RemoveModel);
        ASSERT_EQ(ModelIndex(m_app, "Modified 1"), -1);
        // The command it waits for is on Modified 2, which stays.
        ASSERT_FALSE(chooser.isNull());
        ASSERT_TRUE(chooser->isVisible());

        const QList<const CMElement*> before = ElementsWithTables(m_frame, kept);
        m_env.messages.clear();
        c.choose(chooser);
        chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        Settle();
        EXPECT_EQ(m_env.messages, QStringList{});
        QList<const CMElement*> opened = ElementsWithTables(m_frame, kept);
        for (const CMElement* e : before)
            opened.removeAll(e);
        EXPECT_EQ(opened.size(), 1) << "the result's table on Modified 2";
        if (chooser)
            chooser->reject();
        Settle();
    }
}

// The CLF magnification window keeps its model, not a position: a model before it removed
// while it is open, its OK still rebuilds its own model's hybrid data from the new factors
// (they stayed unchanged and were saved so, with "Process is complete.").
TEST_F(ElementBoundWindowsTest, ClfMagnificationOkRebuildsItsOwnModelAfterAnEarlierOneIsRemoved)
{
    AnswerQuestionsYes();
    const int first = ModelIndex(m_app, "Modified 1");
    const int second = ModelIndex(m_app, "Modified 2");
    ASSERT_TRUE(first > 0 && second > first);
    CHSEAProject* model = m_app.GetModelProject(second);
    ASSERT_NE(model->GetHSEAData(), nullptr);
    CASEAModelData* data = model->GetASEAData(false);
    ASSERT_NE(data, nullptr);
    // The dash and the cabin it radiates into, magnified twice in every band: a CLF the hybrid
    // data take from the analytical data.
    const QString a = QStringLiteral("Dash upper");
    const QString b = QStringLiteral("Cabin front");
    const auto clf = [&](CSEAModelData* d, int band) { return d->ExtractClf(a + "-F", b + "-", band); };
    data->GetClfMagData().RemoveAll();
    data->GetClfMagData().AddPair(a, b);
    const double before = clf(data, 0);
    ASSERT_GT(before, 0.0);
    ASSERT_DOUBLE_EQ(clf(model->GetHSEAData(), 0), before);

    m_frame->GetProjectWindow()->SetActiveTab(second);
    QPointer<CFunctionTableWnd> table = OpenPairTable();
    ASSERT_FALSE(table.isNull());
    for (int row = 0; row < table->GetTable()->rowCount(); ++row)
        table->GetTable()->item(row, 1)->setText(QStringLiteral("2"));
    ASSERT_EQ(data->GetClfMagData().GetFactor(a, b, 0), 2.0);
    QPointer<CDlgClfMag> dialog = GetClfMagDialog();
    ASSERT_FALSE(dialog.isNull());

    m_frame->GetProjectWindow()->SetActiveTab(first);
    Press(RevoCmd::RemoveModel);
    ASSERT_EQ(ModelIndex(m_app, "Modified 1"), -1);
    ASSERT_FALSE(dialog.isNull());
    m_env.messages.clear();
    dialog->accept();
    Settle();
    EXPECT_EQ(m_env.messages, QStringList{CRevoDialogMessages::Text(RevoShellStr::MsgDone)});
    ASSERT_NE(model->GetHSEAData(), nullptr);
    const double analytical = clf(data, 0);
    EXPECT_DOUBLE_EQ(analytical, 2.0 * before);
    EXPECT_DOUBLE_EQ(clf(model->GetHSEAData(), 0), analytical);
}

// The post-processor launcher keeps its model, not a position: a model before it removed, it
// still imports into its own model (at its new position); its own model removed, it closes.
TEST_F(ElementBoundWindowsTest, PostProcessorLauncherFollowsItsModelAndClosesWhenItGoes)
{
    AnswerQuestionsYes();
    const int first = ModelIndex(m_app, "Modified 1");
    const int second = ModelIndex(m_app, "Modified 2");
    ASSERT_TRUE(first > 0 && second > first);

    m_frame->GetProjectWindow()->SetActiveTab(second);
    Press(RevoCmd::QuillLauncher);
    QPointer<CDlgQuillLauncher> launcher = GetQuillLauncherDlg();
    ASSERT_FALSE(launcher.isNull());
    ASSERT_TRUE(launcher->isVisible());
    EXPECT_EQ(launcher->GetTargetIndex(), second);

    m_frame->GetProjectWindow()->SetActiveTab(first);
    Press(RevoCmd::RemoveModel);
    ASSERT_EQ(ModelIndex(m_app, "Modified 1"), -1);
    ASSERT_FALSE(launcher.isNull());
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_EQ(launcher->GetTargetIndex(), ModelIndex(m_app, "Modified 2"));

    m_frame->GetProjectWindow()->SetActiveTab(ModelIndex(m_app, "Modified 2"));
    Press(RevoCmd::RemoveModel);
    ASSERT_EQ(ModelIndex(m_app, "Modified 2"), -1);
    EXPECT_EQ(GetQuillLauncherDlg(), nullptr);
    EXPECT_TRUE(launcher.isNull());
    CloseQuillLauncherDlg();
}

// The show-data choice waits for the user while the program runs on: its result may be destroyed
// meanwhile without a word (the data set replaced under it). OK then cancels; nothing is made in
// freed memory.
class ShowDataChoiceTest : public result_views_test::SampleResultFixture {};

TEST_F(ShowDataChoiceTest, OkAfterItsResultWasDestroyedCancels)
{
    CDlgShowDataWnd dialog(&m_app.GetDocument()->GetProject(), CDlgShowData::kSpl, m_result,
                           QStringLiteral("Cabin front-"), m_frame);
    dialog.show();
    dialog.GetChoice()->button(0)->click();
    m_base->DeleteChild(m_result);
    m_result = nullptr;
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetResultFunction(), nullptr);
}

} // namespace
