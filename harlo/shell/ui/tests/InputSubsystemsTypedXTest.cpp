// The input subsystems typed into the Select Subsystems picker as the user guide says, the names
// one after the other, each ended with Return, the keys going through the X server as a user's
// do: each name is taken on its own, the box empty again for the next.
#include "HarloWinTestSupport.h"
#include "ModalTestSupport.h"

#include "ui/CDlgEditInputSubsystemsWnd.h"

#include "shell/CDlgEditInputSubsystems.h"

#include "SeaTestPaths.h"
#include "SeaXInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

namespace {

/// The user types `text` (letters and spaces) into whichever window has the keyboard.
void Type(const QString& text)
{
    for (const QChar c : text) {
        if (c == u' ')
            sea_x_input::Press(QKeyCombination(Qt::Key_Space));
        else if (c.isLetter())
            sea_x_input::Press(QKeyCombination(c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier,
                                               Qt::Key(Qt::Key_A + (c.toLower().unicode() - u'a'))));
        else
            ADD_FAILURE() << "no key for " << QString(c).toStdString();
    }
}

void Pump() { QCoreApplication::processEvents(); }

QStringList Shown(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

class InputSubsystemsTypedTest : public HarloWinTest {};

} // namespace

TEST_F(InputSubsystemsTypedTest, NamesTypedOneAfterTheOtherWithReturnAreTakenEachOnItsOwn)
{
    ASSERT_TRUE(sea_x_input::Available()) << "no X server with XTest";
    for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name), Path(QLatin1String(name))));
    ASSERT_NE(m_app->OpenDocumentFile(Path(QStringLiteral("sample-car.hlo"))), nullptr);
    const QStringList typed = {QStringLiteral("Engine bay"), QStringLiteral("Underbody")};
    QStringList before, after;
    QString leftInBox = QStringLiteral("(no picker)");
    OnModal<CDlgEditInputSubsystemsWnd>([&](CDlgEditInputSubsystemsWnd* dlg) {
        // The sample lists both already: taken off first, so that typing adds them again.
        for (int i = 0; i < dlg->List()->count(); ++i)
            dlg->List()->item(i)->setSelected(typed.contains(dlg->List()->item(i)->text()));
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        dlg->Delete();
        m_ui->messages.clear();
        before = Shown(dlg->List());
        ButtonOf(dlg, 4537)->click();
        CDlgSelSubsystemsWnd* picker = CDlgSelSubsystemsWnd::GetSelSubsystemsDialog();
        ASSERT_TRUE(picker && picker->isVisible());
        // The user clicks into the picker's box and types.
        ASSERT_TRUE(sea_x_input::Activate(picker));
        ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), Pump));
        ASSERT_TRUE(sea_x_input::Click(picker->Combo()->lineEdit()));
        ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), Pump));
        for (const QString& name : typed) {
            Type(name);
            sea_x_input::Press(QKeyCombination(Qt::Key_Return));
            ASSERT_TRUE(sea_x_input::PumpUntilRead(sea_x_input::Mark(), Pump));
        }
        after = Shown(dlg->List());
        leftInBox = picker->Combo()->currentText();
        dlg->reject();
    });
    m_app->RunEditInputSubsystemsDialog(1, 2);
    ASSERT_FALSE(before.isEmpty());
    for (const QString& name : typed)
        ASSERT_FALSE(before.contains(name)) << name.toStdString();
    QStringList expected = before + typed;
    expected.sort();
    EXPECT_EQ(after.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
    EXPECT_EQ(m_ui->messages.join(QLatin1Char('\n')).toStdString(), std::string());
    EXPECT_EQ(leftInBox.toStdString(), std::string()) << "the box keeps the name taken";
}
