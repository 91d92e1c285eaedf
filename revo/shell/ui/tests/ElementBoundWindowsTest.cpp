// Windows bound to an element of the document let go of it however it goes: the CLF
// magnification dialog and a pair's band table, left open while the user, an import or an
// automation client deletes the pairs or the whole document. A table left on a deleted function
// would write into freed memory at the user's next edit.
#include "ResultViewsSupport.h"
#include "RevoWinTestSupport.h"

#include "ui/CDlgClfMag.h"
#include "ui/CFunctionTableWnd.h"
#include "ui/CDlgShowDataWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include "automation/AppProxy.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/CRevoCallGate.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAProject.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "element/CZoSubsystemTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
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

const QString kClient = QStringLiteral("c1");

class ElementBoundWindowsTest : public ::testing::Test {
public: // the cases' steps below use the fixture's helpers
    void SetUp() override
    {
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), m_env.CopySample()}, 0, false);
        plan.registerActive = false;
        ASSERT_TRUE(m_app.Start(plan)) << m_env.messages.join('\n').toStdString();
        m_frame = m_app.GetMainFrame();
        CRevoCallGate::Install(m_server);
        m_proxy = std::make_unique<AppProxy>(&m_app);
        m_appPath = m_server.Export(m_proxy.get(), QString());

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
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Press(int command)
    {
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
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
    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(path, kClient, QString::fromLatin1(member), flags, args);
    }
    QString DocPath() { return Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path; }

    WinTestEnvironment m_env;
    CRevoWinApp m_app;
    CMainFrame* m_frame = nullptr;
    CAutoServer m_server;
    std::unique_ptr<AppProxy> m_proxy;
    QString m_appPath;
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
             const QString model =
                 t.Call(t.DocPath(), "ModelProject", DISPATCH_PROPERTYGET, {t.Index()}).value<CAutoObjectRef>().path;
             const QString data = t.Call(model, "ASEAData", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path;
             t.Call(data, "ClearClfMagData", DISPATCH_METHOD);
             Settle();
         },
         false},
        {"ImportJunctionAdjustment over automation",
         [](ElementBoundWindowsTest& t) {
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
