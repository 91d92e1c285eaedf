// A combo box whose items are painted in colours given per item (the subsystem selection
// dialog marks subsystems with it). An item's data is its colour; 0 means no colour of its own.
#pragma once

#include <QComboBox>
#include <QPalette>
#include <QRgb>

class CColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CColorComboBox(QWidget* parent = nullptr);

    /// Appends an item without colour; its index.
    int AddString(const QString& text);
    /// Stores the colour (0xRRGGBB; 0: none) as the item's data and repaints at once.
    void SetItemColor(int index, QRgb color);
    /// The item's colour, 0 when none.
    QRgb GetItemColor(int index) const;

    /// The colour an item's text is drawn in.
    static QColor ItemTextColor(QRgb color, bool selected, bool enabled, const QPalette& palette);
    /// Each colour part's complement to 255.
    static QColor InverseColor(QRgb color);

protected:
    /// The selection field shows the current item in its colours, as the list does.
    void paintEvent(QPaintEvent* event) override;

private:
    class Delegate;
};
