// The hover tip of the graphs: a small borderless window beside the pointer with the data under
// it. It hides on any key, a mouse press, or when the pointer leaves a few pixels around the
// point it was shown for.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CZoDataTipCtrl : public QWidget {
    Q_OBJECT
public:
    CZoDataTipCtrl();
    ~CZoDataTipCtrl() override;

    /// The tip that reacts to keys (the first one made); null when none.
    static CZoDataTipCtrl* Current();

    /// Makes the tip window owned by `owner`; false without an owner.
    bool Create(QWidget* owner);
    void SetOffset(int x, int y);
    void SetUseCapture(bool capture);
    void SetText(const QString& text);
    const QString& GetText() const { return m_text; }
    /// The point (the owner's client coordinates) becomes the anchor when it lies inside the
    /// owner; the text is replaced in any case.
    void SetTip(int x, int y, const QString& text);
    /// 1 shows the tip, anything else hides it.
    void ShowTip(int show);
    QPoint GetAnchor() const { return m_anchor; }
    /// The anchor (screen coordinates) widened by the margin on each side.
    QRect GetHotRect() const { return m_hotRect; }
    /// Hides the tip when `globalPos` lies outside the hot rectangle; true when it hid.
    bool HandleMouseMove(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pOwner = nullptr;
    QPoint m_anchor;
    QPoint m_offset{10, 5};
    QString m_text;
    QFont m_font;
    int m_nMargin = 2;
    QRect m_hotRect;
    bool m_bCapture = true;
    bool m_bCaptured = false;
};
