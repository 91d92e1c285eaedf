// A push button painted as a swatch: its face and caption in colours of the caller's choice,
// with the classic raised and sunken frames, and an embossed caption when disabled.
#pragma once

#include <QColor>
#include <QPushButton>

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    /// Caption alignment, as the button styles of the original (none: centred on one line).
    enum Align { kAlignNone = 0, kAlignLeft = 1, kAlignRight = 2, kAlignCenter = 3 };
    enum VAlign { kVAlignNone = 0, kVAlignTop = 1, kVAlignBottom = 2, kVAlignCenter = 3 };

    explicit CColorButton(QWidget* parent = nullptr);
    CColorButton(const QString& text, QWidget* parent = nullptr);

    /// Stores the caption and face colours and repaints.
    void SetColors(const QColor& caption, const QColor& face);
    QColor GetCaptionColor() const { return m_caption; }
    QColor GetFaceColor() const { return m_face; }

    /// Multi-line captions are split at line feeds.
    void SetMultiLine(bool multiLine);
    void SetCaptionAlignment(Align horizontal, VAlign vertical);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitColors();

    QColor m_caption;
    QColor m_face;
    QColor m_disabledFace;
    QColor m_light;
    QColor m_highlight;
    QColor m_shadow;
    QColor m_darkShadow;
    bool m_bMultiLine = false;
    Align m_align = kAlignNone;
    VAlign m_vAlign = kVAlignNone;
};
