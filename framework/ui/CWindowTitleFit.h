// A window at least as wide as its title: a title bar cuts a caption longer than its window
// ("Select...uency"). The window's minimum width follows its title whenever the title changes
// (a progress caption with its time estimate grows while the window is open).
#pragma once

#include <QObject>

class QString;
class QWidget;

class CWindowTitleFit : public QObject {
    Q_OBJECT
public:
    /// From now on keeps `window`'s minimum width at TitleWidth of its title.
    static void Keep(QWidget& window);
    /// The width a title bar needs for `title`: the text in the bold face title bars use, with
    /// room for the window's icon and its buttons.
    static int TitleWidth(const QWidget& window, const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CWindowTitleFit(QWidget& window);
    static void Fit(QWidget& window);
};
