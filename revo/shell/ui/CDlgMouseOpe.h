// The small floating panel on which the user chooses how the mouse moves the 3D model window's
// view: turning and zooming about the centre, or turning about the eye and walking. One panel at
// most; a child of the 3D window (covered with it by the windows above it), it sits at the top-right
// corner of the window's 3D view and can be dragged by any point within it. Closing it changes no
// mode.
#pragma once

#include <QDialog>
#include <QPoint>

class C3DModelDoc2;
class CColorButton;
class QPlainTextEdit;
class QRadioButton;

class CDlgMouseOpe : public QDialog {
    Q_OBJECT
public:
    /// The radio group's modes.
    static constexpr int kCentreMode = 0;
    static constexpr int kWalkMode = 1;

    int GetMode() const { return m_nMode; }
    QRadioButton* GetModeButton(int mode) const;
    CColorButton* GetCancelButton() const { return m_btnCancel; }
    void SetDocument(C3DModelDoc2* doc) { m_pDocument = doc; }
    C3DModelDoc2* GetDocument() const { return m_pDocument; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    friend CDlgMouseOpe* OpenMouseOpePanel(QWidget* parent);
    explicit CDlgMouseOpe(QWidget* parent);
    void OnMode(int mode);

    QString m_strHelp;
    QPlainTextEdit* m_editHelp;
    CColorButton* m_btnCancel;
    QRadioButton* m_radios[2];
    int m_nMode = kCentreMode;
    C3DModelDoc2* m_pDocument = nullptr;
    QPoint m_dragFrom;
};

/// Opens the panel on `parent` (the 3D model window) and places it; null when one is open.
CDlgMouseOpe* OpenMouseOpePanel(QWidget* parent);
/// The open panel, null when none.
CDlgMouseOpe* GetMouseOpePanel();
/// Closes the open panel (nothing when none).
void CloseMouseOpePanel();
/// Moves the panel so that its top-right corner lies on that of its window's 3D view.
void PlaceMouseOpePanel(CDlgMouseOpe* panel);
