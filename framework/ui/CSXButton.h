// A push button with an icon at its left and the caption centred in the room beside it (or the
// icon alone, centred, without caption).
#pragma once

#include <QIcon>
#include <QPushButton>

class CSXButton : public QPushButton {
    Q_OBJECT
public:
    explicit CSXButton(QWidget* parent = nullptr);
    CSXButton(const QString& text, QWidget* parent = nullptr);

    /// Loads the icon (a resource or file path) at the given size; false when it cannot be
    /// loaded (the button keeps its former icon).
    bool SetIcon(const QString& iconResource, int width, int height);
    /// Returns the former gap.
    int SetImageTextGap(int gap);
    /// The icon's distance from the left edge; returns the former margin.
    int SetImageMargin(int margin);
    bool HasIcon() const { return !m_icon.isNull(); }
    QSize GetIconSize() const { return QSize(m_nIconWidth, m_nIconHeight); }
    /// Where the icon and the caption are drawn in a button of the current size.
    QRect IconRect() const;
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    int m_nIconMargin = 4;
    int m_nImageTextGap = 8;
};
