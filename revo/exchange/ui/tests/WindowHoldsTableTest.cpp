// The import windows of the model program, one case per row of docs/window-holds.md in this
// folder. The post-processor launcher, opened on a model as the menu opens it, closes on each
// path its row names while the program answers; the modal import dialogs answer every path a
// script takes busy while they run, and keep what they show until the user cancels them.
#include "WindowHoldsSupport.h"

#include "exchange/ui/CDlgQuillLauncher.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CPSheetSelectCavExpResWnd.h"

#include <QComboBox>
#include <QPointer>

#include <gtest/gtest.h>

using namespace window_holds_test;
using revo_win_test::ModalAnswers;

namespace {

const QStringList kFolders = {QStringLiteral("revo/exchange/ui/")};

class ImportWindowHoldsTest : public WindowHoldsFixture {
public:
    void TearDown() override
    {
        CloseQuillLauncherDlg();
        WindowHoldsFixture::TearDown();
    }
};

struct Case {
    QString key;
    /// Opens the window as its menu command does.
    std::function<void(ImportWindowHoldsTest&)> open;
    /// What a modal dialog of the row shows (empty for a modeless row).
    std::function<QString(QDialog*)> shown;
};

std::vector<Case> Cases()
{
    return {
        // Import > Post-Processor Launcher on the selected model.
        {QStringLiteral("CDlgQuillLauncher"), [](ImportWindowHoldsTest& t) { t.Press(RevoCmd::QuillLauncher); }, {}},
        // Import > Cavity Experimental Results, past its check of the installed modeller
        // (which a test machine lacks): the document's own import.
        {QStringLiteral("CPSheetSelectCavExpResWnd"),
         [](ImportWindowHoldsTest& t) { t.m_app.GetDocument()->ImportCavityExpResults(); },
         [](QDialog* d) -> QString {
             auto* wizard = qobject_cast<CPSheetSelectCavExpResWnd*>(d);
             if (!wizard)
                 return QStringLiteral("not the wizard");
             QStringList cavities;
             for (int i = 0; i < wizard->GetCavityCombo()->count(); ++i)
                 cavities << wizard->GetCavityCombo()->itemText(i);
             return cavities.join(QLatin1Char(','));
         }},
        // Import > New Model: the kind of model to add to the open document.
        {QStringLiteral("CDlgNewModelWnd"), [](ImportWindowHoldsTest& t) { t.Press(RevoCmd::ImportNewModel); },
         [](QDialog* d) -> QString {
             auto* dialog = qobject_cast<CDlgNewModelWnd*>(d);
             return dialog ? QStringLiteral("choice %1, %2").arg(dialog->GetChoice()).arg(dialog->windowTitle())
                           : QStringLiteral("not the new-model dialog");
         }},
    };
}

std::vector<sea_window_holds::Row> Rows()
{
    return sea_window_holds::RowsIn(QStringLiteral("revo"), kFolders);
}

} // namespace

TEST(ImportWindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    ASSERT_FALSE(Rows().empty()) << sea_window_holds::TablePath().toStdString();
    EXPECT_EQ(sea_window_holds::CasesMismatch(Rows(), Cases()), QString());
}

// The launcher on its model, then each path of its row: it closes, the program answers.
TEST_F(ImportWindowHoldsTest, EachPathOfAModelessRowClosesItsWindow)
{
    int runs = 0;
    const std::vector<Case> cases = Cases();
    for (const sea_window_holds::Row& row : Rows()) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        ASSERT_NE(c, nullptr) << row.label.toStdString();
        if (row.answeredBusy)
            continue;
        for (const QString& path : row.paths) {
            SCOPED_TRACE((c->key + QStringLiteral(" / ") + path).toStdString());
            ++runs;
            Fresh();
            c->open(*this);
            QPointer<CDlgQuillLauncher> launcher = GetQuillLauncherDlg();
            ASSERT_FALSE(launcher.isNull());
            ASSERT_TRUE(launcher->isVisible());
            ASSERT_EQ(launcher->GetTargetIndex(), m_index);
            Apply(path);
            EXPECT_EQ(Read(), QStringLiteral("answered"));
            EXPECT_TRUE(launcher.isNull() || !launcher->isVisible());
            EXPECT_EQ(GetQuillLauncherDlg(), nullptr);
        }
    }
    EXPECT_GT(runs, 0);
}

// A modal row: while its dialog runs, each path a script takes is answered busy, reads are
// served, and the dialog stays with what it shows; the user then cancels it.
TEST_F(ImportWindowHoldsTest, ScriptsAreAnsweredBusyWhileAModalImportRuns)
{
    int runs = 0;
    const std::vector<Case> cases = Cases();
    for (const sea_window_holds::Row& row : Rows()) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        ASSERT_NE(c, nullptr) << row.label.toStdString();
        if (!row.answeredBusy)
            continue;
        ASSERT_TRUE(c->shown) << c->key.toStdString();
        Fresh();
        QStringList dialogs;
        QStringList outcomes;
        QStringList expected;
        bool stayed = true;
        {
            ModalAnswers answers([&](QDialog* dialog) {
                dialogs << QString::fromLatin1(dialog->metaObject()->className());
                const QString before = c->shown(dialog);
                EXPECT_FALSE(before.isEmpty());
                for (const QString& path : row.paths) {
                    if (!IsScripted(path))
                        continue;
                    ++runs;
                    outcomes << path + QStringLiteral(": ") + Script(path);
                    expected << path + QStringLiteral(": ") + kWaitingForDialog;
                    outcomes << QStringLiteral("read: ") + Read();
                    expected << QStringLiteral("read: answered");
                    Settle();
                    stayed = stayed && dialog->isVisible() && c->shown(dialog) == before;
                }
                dialog->reject();
            });
            c->open(*this);
        }
        SCOPED_TRACE(c->key.toStdString());
        EXPECT_EQ(dialogs.value(0), c->key);
        EXPECT_EQ(outcomes, expected);
        EXPECT_TRUE(stayed) << "the dialog closed or changed under a script";
        // Cancelled, the document is as it was and takes the same calls again.
        EXPECT_NE(m_app.GetDocument(), nullptr);
        EXPECT_EQ(m_app.GetModelProject(m_index), m_base);
        EXPECT_EQ(Script(QStringLiteral("Remove")), QStringLiteral("answered"));
        m_result = nullptr;
    }
    EXPECT_GT(runs, 0);
}
