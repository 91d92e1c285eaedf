// The look of the analyses' small wizard bars (the flat-sample bar, the FEM transfer bar): the
// wizard bars' background and a row of multi-line step buttons, black on the step colour, each
// named after its command id and running the bar's command when clicked.
#pragma once

#include <functional>
#include <initializer_list>

class CColorButton;
class QWidget;

class CWizardBarButtons {
public:
    /// The command of the bars' "Close" button.
    static constexpr int kClose = 2;

    struct Button {
        int id;
        const char* text;
    };

    /// Gives `bar` the background and lays out `buttons` in a row, each at least `width` wide
    /// ("Close" narrower); a click runs `command` with the button's id.
    static void Make(QWidget& bar, std::initializer_list<Button> buttons, int width,
                     const std::function<void(int)>& command);
    /// The bar's button of that command; null when it has none.
    static CColorButton* Find(const QWidget& bar, int id);
};
