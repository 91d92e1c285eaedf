// The colour bar and the two band viewers of its result as the document's automation reaches
// them in the program a user started: shown and hidden together, placed in a desktop corner,
// and driven as a user would (a band chosen in the viewer that feeds the bar, the trim view of
// its power viewer clicked).
#pragma once

#include <functional>

class CDlgBandViewBase;
class QWidget;

class CColorBarWindows {
public:
    static bool IsOpen();
    /// Shows (non-zero) or hides the bar and the band viewers of its result; nothing without a bar.
    static void Show(int show);
    /// The bar, then its power viewer, then its input viewer where open, into corner 1 to 4;
    /// false as soon as one placement fails. No bar: nothing to place, true.
    static bool MoveToCorner(int corner);
    /// The viewer that feeds the bar: the power viewer of its result, else its input viewer;
    /// null without a bar or viewer.
    static CDlgBandViewBase* FeedingViewer();
    /// The band list's length of the feeding viewer; -1 when there is none.
    static int BandCount();
    /// Band `band` chosen in the feeding viewer as a user would; false when there is none or
    /// the band is outside its list.
    static bool SelectBand(int band);
    /// A click on the trim-absorption view button of the bar's power viewer; false when the bar
    /// or that viewer is not open.
    static bool ClickShowTrim();
    /// The bar shown and kept on top (same size and place) while `letDraw` runs, then its image
    /// copied to the clipboard as its Copy button does; false without a bar or when the copy failed.
    static bool CopyImage(const std::function<void()>& letDraw);
    /// Moves a top-level window into a corner (1 top left, 2 top right, 3 bottom left, 4 bottom
    /// right) of its screen's work area; false for another corner or without a screen.
    static bool MoveWidgetToCorner(QWidget& window, int corner);
};
