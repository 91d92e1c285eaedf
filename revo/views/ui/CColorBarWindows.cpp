/*
 * Finds the colour bar and the band viewers of its linked result and drives them. No window is
 * remembered between calls: each call asks for the bar again and reaches the viewers through it,
 * so a closed window is simply not found. Showing and placing go through the bar and both viewers
 * in turn, while the band calls act on one viewer, the power viewer being preferred to the input
 * viewer.
 */
#include "views/ui/CColorBarWindows.h"
#include "views/ui/CDlgBandView.h"
#include "views/ui/CDlgColorBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QScreen>

namespace {

// Null without a bar, with a bar linked to no result, or when no viewer of that kind is open for
// the result.
CDlgBandViewBase* Viewer(bool power)
{
    const CDlgColorBar* bar = GetColorBarDialog();
    return bar && bar->GetLinkedResult() ? CDlgBandViewBase::FindOpenOfKind(bar->GetLinkedResult(), power) : nullptr;
}

} // namespace

bool CColorBarWindows::IsOpen()
{
    return GetColorBarDialog() != nullptr;
}

void CColorBarWindows::Show(int show)
{
    CDlgColorBar* bar = GetColorBarDialog();
    if (!bar)
        return;
    for (QWidget* window : {static_cast<QWidget*>(bar), static_cast<QWidget*>(Viewer(true)),
                            static_cast<QWidget*>(Viewer(false))})
        if (window)
            window->setVisible(show != 0);
}

bool CColorBarWindows::MoveToCorner(int corner)
{
    CDlgColorBar* bar = GetColorBarDialog();
    if (!bar)
        return true;
    // Windows placed before a failure stay where they were moved.
    for (QWidget* window : {static_cast<QWidget*>(bar), static_cast<QWidget*>(Viewer(true)),
                            static_cast<QWidget*>(Viewer(false))})
        if (window && !MoveWidgetToCorner(*window, corner))
            return false;
    return true;
}

CDlgBandViewBase* CColorBarWindows::FeedingViewer()
{
    if (CDlgBandViewBase* power = Viewer(true))
        return power;
    return Viewer(false);
}

int CColorBarWindows::BandCount()
{
    const CDlgBandViewBase* viewer = FeedingViewer();
    return viewer ? viewer->BandCombo()->count() : -1;
}

bool CColorBarWindows::SelectBand(int band)
{
    CDlgBandViewBase* viewer = FeedingViewer();
    if (!viewer || band < 0 || band >= viewer->BandCombo()->count())
        return false;
    viewer->ChooseBand(band);
    return true;
}

bool CColorBarWindows::ClickShowTrim()
{
    // The cast of a null viewer is null too, so a missing viewer and a missing button end in the
    // same test.
    auto* power = dynamic_cast<CDlgPcView*>(Viewer(true));
    QAbstractButton* button = power ? power->GetTrimAbsorptionButton() : nullptr;
    if (!button)
        return false;
    button->click();
    return true;
}

bool CColorBarWindows::CopyImage(const std::function<void()>& letDraw)
{
    CDlgColorBar* bar = GetColorBarDialog();
    if (!bar)
        return false;
    // Changing the flags re-creates the native window: its place is put back each time.
    const auto keepOnTop = [bar](bool onTop) {
        const QRect place = bar->geometry();
        bar->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        bar->setGeometry(place);
        // Changing a window flag also hides the window, so it has to be shown again.
        bar->show();
    };
    const bool wasOnTop = bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    keepOnTop(true);
    bar->raise();
    // Runs between raising and copying, so that the caller can let the bar paint first. An empty
    // function is skipped.
    if (letDraw)
        letDraw();
    const bool copied = bar->CopyBitmap();
    // A bar that was on top before stays so.
    if (!wasOnTop)
        keepOnTop(false);
    return copied;
}

bool CColorBarWindows::MoveWidgetToCorner(QWidget& window, int corner)
{
    if (corner < 1 || corner > 4)
        return false;
    QScreen* screen = window.screen() ? window.screen() : QApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on an area from 0 to 1919, a frame 400
    // wide goes to x = 1520 and ends at 1919. The same holds for bottom().
    const int x = (corner == 1 || corner == 3) ? area.left() : area.right() - frame.width() + 1;
    const int y = (corner == 1 || corner == 2) ? area.top() : area.bottom() - frame.height() + 1;
    // move() places the frame, title bar included, which is why frameGeometry() was measured.
    window.move(x, y);
    return true;
}
