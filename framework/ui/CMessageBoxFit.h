// A message box grows with its text: a long reason ("Process is failed." with every file it
// names) made it taller than the screen, its OK button out of reach. A box whose text would not
// fit keeps the height the screen allows and shows the text in a scrolling area.
#pragma once

#include <QRect>

class QMessageBox;

class CMessageBoxFit {
public:
    /// The widest text, in pixels, a message box shows before it wraps the text.
    static constexpr int kTextWidth = 500;

    /// Before the box shows: puts its text in a scrolling area when the box would not fit in
    /// `available` (the available area of its screen when empty). True when the text scrolls.
    static bool Fit(QMessageBox& box, QRect available = {});
    /// The tallest text area a box keeps on a screen area this tall: room is left for the
    /// title bar, the buttons and the margins.
    static int MaxTextHeight(int availableHeight);
};
