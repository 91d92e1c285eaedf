// The program's questions as message boxes: each button of a Yes/No/Cancel question gives its
// answer, and closing the box counts as Cancel.
#include "ui/CHarloWindowInteraction.h"

#include "ModalTestSupport.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using Answer = IHarloUserInteraction::Answer;

TEST(WindowInteractionTest, YesNoCancelQuestionGivesTheButtonsAnswer)
{
    CHarloWindowInteraction ui;
    const struct {
        QMessageBox::StandardButton button;
        Answer answer;
    } cases[] = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    for (const auto& c : cases) {
        QStringList buttons;
        OnModal<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                buttons << QString::number(int(box->standardButton(b)));
            box->button(c.button)->click();
        });
        EXPECT_EQ(ui.AskYesNoCancel(QStringLiteral("Output report to PowerPoint file?")), c.answer) << int(c.button);
        EXPECT_EQ(buttons.size(), 3);
    }
    OnModal<QMessageBox>([](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(ui.AskYesNoCancel(QStringLiteral("Closed?")), Answer::Cancel);
}

} // namespace
