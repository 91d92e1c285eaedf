// The modification dialogs as windows, offscreen: the solve dialog's controls for the base model
// and its solve, the picker shared by the power and energy dialogs, the energy check window and
// the one-watt dialog's source, with the frame's part played by a recording host.
#include "../../tests/ModifyTestSupport.h"

#include "ui/CDlg1WInputPowerDataWnd.h"
#include "ui/CDlgAddInputSubsystemWnd.h"
#include "ui/CDlgEditInputValuesWnd.h"
#include "ui/CDlgEnergyCheckWnd.h"
#include "ui/CDlgInputPowerDataWnd.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/IModifyDialogHost.h"

#include "framework/ui/CZoModalDialogs.h"

#include "modify/CDlgEnergyCheck.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"

#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

struct Request {
    int message;
    int command;
    int index;
    bool operator==(const Request& o) const
    {
        return message == o.message && command == o.command && index == o.index;
    }
};

class RecordingHost : public IModifyDialogHost {
public:
    RecordingHost() { SetModifyDialogHost(this); }
    ~RecordingHost() override { SetModifyDialogHost(nullptr); }
    bool AskSubsystem(CHSEAProject*, QString& name, QWidget*) override
    {
        name = subsystem;
        return !name.isEmpty();
    }
    void ProjectWindowMessage(int message, int command, int index) override
    {
        requests.push_back({message, command, index});
    }
    void FunctionValuesChanged(CMElement* function) override { changed.push_back(function); }
    QString subsystem;
    std::vector<CMElement*> changed;
    std::vector<Request> requests;
};

class ModifyDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        ASSERT_NE(m_base, nullptr);
    }
    TestDocument m_doc;
    RecordingHost m_host;
    CHSEAProject* m_base = nullptr;
};

TEST_F(ModifyDialogsTest, SolveWindowOfTheBaseModelSolvesAndCloses)
{
    auto* set = new C1WInputPowerData(QStringLiteral("P1"), nullptr, 60, -1, 0, 0);
    set->SetKind(CHSEAGeneralData::kInputPowers);
    m_base->AddChild(set);
    set->CreateInputPowerFunc(QStringLiteral("Engine bay-"), CHSEAGeneralData::kInputPower);
    set->SetSourceName(QStringLiteral("Engine bay-"));

    CDlgSolveWnd* dlg = OpenSolveDialog(0, false, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(OpenSolveDialog(0, false, nullptr), nullptr); // one at a time
    EXPECT_FALSE(dlg->GetButton(4309)->isVisible());         // the base model has no own input
    EXPECT_FALSE(dlg->GetButton(1010)->isVisible());
    ASSERT_EQ(dlg->GetDataSetList()->count(), 1);
    EXPECT_EQ(dlg->GetDataSetList()->item(0)->checkState(), Qt::Checked);
    // The model has analytical data only: that is the data offered.
    EXPECT_EQ(dlg->GetModelDataChoice()->checkedId(), CDlgSolve::kAnalyticalData);
    dlg->GetButton(4778)->click();
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_TRUE((m_host.requests[0] == Request{5085, 2565, 0}));

    // Hybrid data is missing: the message, and the dialog stays. While the solve runs only the
    // solve dialog and the windows it shows take input: the message box gets its click.
    // A modal window that was open before the solve began gets none.
    QDialog earlier;
    auto* earlierButton = new QPushButton(QStringLiteral("Change"), &earlier);
    bool earlierClicked = false;
    QObject::connect(earlierButton, &QPushButton::clicked, [&] { earlierClicked = true; });
    earlier.setModal(true);
    earlier.show();
    const auto click = [](QPushButton* button) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
    };
    bool answered = false;
    m_doc.ui.onMessage = [&](const QString&) {
        click(earlierButton);
        QDialog box(dlg);
        box.setModal(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QTimer::singleShot(0, &box, [ok, &click] { click(ok); });
        QTimer::singleShot(5000, &box, &QDialog::reject); // a blocked click would never end it
        answered = box.exec() == QDialog::Accepted;
        return IRevoUserInteraction::kIdOk;
    };
    dlg->GetModelDataChoice()->button(CDlgSolve::kHybridData)->click();
    dlg->GetButton(QDialogButtonBox::Ok)->click();
    m_doc.ui.onMessage = nullptr;
    EXPECT_TRUE(answered) << "the click on the run's own message box was blocked (closed after 5 s)";
    EXPECT_FALSE(earlierClicked) << "a window opened before the solve took a click while it ran";
    earlier.hide();
    EXPECT_EQ(m_doc.ui.messages.size(), 1);
    EXPECT_EQ(GetSolveDialog(), dlg);
    dlg->GetModelDataChoice()->button(CDlgSolve::kAnalyticalData)->click();
    dlg->GetButton(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(GetSolveDialog(), nullptr);
    EXPECT_NE(m_base->FindOne(QStringLiteral("ASEA Result [P1]"), 51, true), nullptr);
    QApplication::processEvents(); // the closed dialog is deleted
}

TEST_F(ModifyDialogsTest, PickerReusedByTheEnergyDialogAsksForTheKindAgain)
{
    for (const char* name : {"Engine bay", "Hood", "Roof front"})
        m_doc.inputs.Add(QString::fromLatin1(name));
    CDlgInputPowerDataWnd power(0);
    power.GetButton(2231)->click(); // a new data set, chosen
    ASSERT_EQ(power.GetDataSetBox()->count(), 1);
    EXPECT_TRUE(power.GetButton(2002)->isEnabled());
    power.GetButton(2002)->click();
    CDlgAddInputSubsystemWnd* picker = GetAddInputSubsystemDialog();
    ASSERT_NE(picker, nullptr);
    // Its title bar shows the whole caption: the bold text, the icon and three buttons.
    QApplication::processEvents();
    QFont bold = picker->font();
    bold.setBold(true);
    EXPECT_GE(picker->width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Add Input Subsystem"))
                                   + 4 * QFontMetrics(bold).height());
    EXPECT_FALSE(picker->GetKindChoice()->button(CDlgAddInputSubsystem::kEnergyKind)->isVisible());
    ASSERT_EQ(picker->GetSubsystemBox()->count(), 3);
    picker->GetSubsystemBox()->setCurrentIndex(0);
    picker->accept();
    EXPECT_EQ(GetAddInputSubsystemDialog(), picker); // stays for the next one
    EXPECT_EQ(picker->GetSubsystemBox()->count(), 2);
    ASSERT_EQ(power.GetFunctionList()->count(), 1); // the dialog heard of the addition
    EXPECT_EQ(power.GetFunctionList()->item(0)->text(), QStringLiteral("Engine bay-"));

    CDlgInputEnergyDataWnd* energy = OpenInputEnergyDataDialog(0, nullptr);
    ASSERT_NE(energy, nullptr);
    energy->GetDataSetBox()->setCurrentIndex(0);
    energy->GetDataSetBox()->activated(0);
    energy->GetButton(2002)->click();
    EXPECT_EQ(GetAddInputSubsystemDialog(), picker);
    EXPECT_TRUE(picker->GetKindChoice()->button(CDlgAddInputSubsystem::kEnergyKind)->isVisible());
    // The same data set: the subsystem with a function already is not offered.
    EXPECT_EQ(picker->GetSubsystemBox()->count(), 2);
    CloseInputEnergyDataDialog();
    CloseAddInputSubsystemDialog();
    QApplication::processEvents();
    EXPECT_EQ(GetInputEnergyDataDialog(), nullptr);
}

// Delete takes the chosen set out of the model at once and marks the document changed; Cancel
// does not bring it back.
TEST_F(ModifyDialogsTest, InputPowerDeleteMarksTheDocumentChanged)
{
    auto* set = new CHSEAGeneralData(QStringLiteral("P1"), nullptr, ElementType::InputPowerData, -1, 0, 0);
    set->SetKind(CHSEAGeneralData::kInputPowers);
    m_base->AddChild(set);
    CDlgInputPowerDataWnd power(0);
    ASSERT_EQ(power.GetDataSetBox()->count(), 1);
    ASSERT_EQ(power.Logic().GetChosen(), set);
    power.GetButton(2232)->click();
    EXPECT_EQ(power.GetDataSetBox()->count(), 0);
    EXPECT_EQ(m_base->FindOne(QStringLiteral("P1"), ElementType::InputPowerData, true), nullptr);
    EXPECT_EQ(m_doc.modifiedMarks, 1);
    power.reject();
    EXPECT_EQ(m_base->FindOne(QStringLiteral("P1"), ElementType::InputPowerData, true), nullptr);
    EXPECT_EQ(m_doc.modifiedMarks, 1);
}

// The picker with one input subsystem left to add shows it chosen, and Add adds it; with more it
// waits for a choice.
TEST_F(ModifyDialogsTest, PickerShowsItsOneChoiceChosen)
{
    for (const char* name : {"Engine bay", "Hood"})
        m_doc.inputs.Add(QString::fromLatin1(name));
    CDlgInputPowerDataWnd power(0);
    power.GetButton(2231)->click();
    power.GetButton(2002)->click();
    CDlgAddInputSubsystemWnd* picker = GetAddInputSubsystemDialog();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetSubsystemBox()->count(), 2);
    EXPECT_EQ(picker->GetSubsystemBox()->currentText(), QString());
    picker->GetSubsystemBox()->setCurrentIndex(0);
    picker->accept();
    ASSERT_EQ(picker->GetSubsystemBox()->count(), 1);
    EXPECT_EQ(picker->GetSubsystemBox()->currentText(), QStringLiteral("Hood"));
    picker->accept(); // Add, nothing chosen by hand
    ASSERT_EQ(power.GetFunctionList()->count(), 2);
    EXPECT_EQ(power.GetFunctionList()->item(1)->text(), QStringLiteral("Hood-F")); // a shell, marked by its wave
    CloseAddInputSubsystemDialog();
    QApplication::processEvents();

    // Opened on a new data set with a single input subsystem: chosen at once.
    m_doc.inputs = CZoSubsystemTable();
    m_doc.inputs.Add(QStringLiteral("Roof front"));
    power.GetButton(2231)->click();
    power.GetButton(2002)->click();
    picker = GetAddInputSubsystemDialog();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetSubsystemBox()->count(), 1);
    EXPECT_EQ(picker->GetSubsystemBox()->currentText(), QStringLiteral("Roof front"));
    CloseAddInputSubsystemDialog();
    QApplication::processEvents();
}

// "Edit Values" of an input power opens an editor whose typed powers reach the model on OK only;
// a refused text says why and keeps the old value.
TEST_F(ModifyDialogsTest, EditValuesTakesTypedPowersOnOkOnly)
{
    CDlgInputPowerDataWnd dialog(0);
    dialog.GetButton(2231)->click(); // a new data set over the model's bands, chosen
    CHSEAGeneralData* set = dialog.Logic().GetChosen();
    ASSERT_NE(set, nullptr);
    CZoPowerFunc* power = set->CreateInputPowerFunc(QStringLiteral("Engine bay-"), CHSEAGeneralData::kInputPower);
    ASSERT_NE(power, nullptr);
    ASSERT_GT(power->GetDataCount(), 2);
    const double before = power->DataValue(1);
    dialog.FillFunctionList();
    ASSERT_EQ(dialog.GetFunctionList()->count(), 1);
    dialog.GetFunctionList()->setCurrentRow(0);

    const auto editAndClose = [&](bool ok) {
        QString refused;
        int asked = 0;
        const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&](QDialog& dialog) {
            ++asked;
            auto* editor = qobject_cast<CDlgEditInputValuesWnd*>(&dialog);
            ASSERT_NE(editor, nullptr) << dialog.metaObject()->className();
            EXPECT_EQ(editor->GetTable()->horizontalHeaderItem(1)->text(), QStringLiteral("Power [W]"));
            editor->GetTable()->item(1, 1)->setText(QStringLiteral("-2"));
            refused = editor->GetErrorLabel()->text();
            EXPECT_EQ(editor->GetTable()->item(1, 1)->text(), CInputPowerValues::ValueText(before));
            editor->GetTable()->item(1, 1)->setText(QStringLiteral("0.25"));
            EXPECT_TRUE(editor->GetErrorLabel()->text().isEmpty());
            ok ? editor->accept() : editor->reject();
        });
        dialog.GetButton(4778)->click();
        CZoModalDialogs::SetAnswer(previous);
        EXPECT_EQ(asked, 1) << "the value editor opens once";
        return refused;
    };
    EXPECT_FALSE(editAndClose(false).isEmpty());
    EXPECT_EQ(power->DataValue(1), before);
    EXPECT_TRUE(m_host.changed.empty());

    editAndClose(true);
    EXPECT_EQ(power->DataValue(1), 0.25);
    EXPECT_EQ(m_host.changed, std::vector<CMElement*>{power});
}

TEST_F(ModifyDialogsTest, EnergyCheckWindowShowsTheChosenBand)
{
    CHSEAResultData result(m_base->GetASEAData(), QStringLiteral("R"), nullptr, nullptr);
    CZoVecFunc* e = result.GetModalEnergyData();
    for (double& v : e->GetValues())
        v = 1.0;
    e->DataValue(0, 0) = -1.0;
    e->DataValue(2, 1) = -2.0;
    e->DataValue(2, 2) = -3.0;
    CDlgEnergyCheck check(&result);
    ASSERT_TRUE(check.FindNegativeEnergies());
    CDlgEnergyCheckWnd window(check);
    EXPECT_EQ(window.GetBandList()->count(), result.GetFreqCount());
    EXPECT_EQ(window.GetTable()->rowCount(), 1);
    EXPECT_EQ(window.GetTable()->item(0, 0)->text(), e->GetSubsystem(0));
    window.GetBandList()->setCurrentRow(2);
    ASSERT_EQ(window.GetTable()->rowCount(), 2);
    EXPECT_EQ(window.GetTable()->item(1, 1)->text(), QStringLiteral("  -3.00e+00"));
    window.GetBandList()->setCurrentRow(1);
    EXPECT_EQ(window.GetTable()->rowCount(), 0);
}

TEST_F(ModifyDialogsTest, OneWattWindowClosesOnlyWithOneSource)
{
    CDlg1WInputPowerDataWnd dlg(m_base);
    m_host.subsystem = QStringLiteral("Engine bay");
    dlg.GetButton(2002)->click();
    EXPECT_EQ(dlg.GetDataSetBox()->currentText(), QStringLiteral("1W Engine bay"));
    ASSERT_EQ(dlg.GetSubsystemList()->count(), 1);
    m_host.subsystem = QStringLiteral("Hood");
    dlg.GetButton(2002)->click(); // a second subsystem of the chosen set
    ASSERT_EQ(dlg.GetSubsystemList()->count(), 2);
    dlg.GetSubsystemList()->item(1)->setCheckState(Qt::Checked); // two sources now
    dlg.GetButton(4800)->click();
    EXPECT_TRUE(m_host.requests.empty());
    EXPECT_EQ(m_doc.ui.messages.size(), 1);
    dlg.GetSubsystemList()->item(0)->setCheckState(Qt::Unchecked);
    dlg.GetButton(4800)->click();
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_TRUE((m_host.requests[0] == Request{5085, 2, 0}));
    auto* set = dynamic_cast<C1WInputPowerData*>(m_base->FindOne(QStringLiteral("1W Engine bay"), 60, true));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSourceName(), QStringLiteral("Hood-F"));
}

} // namespace
