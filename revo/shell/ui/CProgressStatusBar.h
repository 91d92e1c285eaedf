// The main frame's status bar: a 160-pixel progress bar and a progress text laid over the first
// pane, both hidden until a long operation shows them. The text may change while hidden; it is
// seen when the pane shows next.
#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

class CProgressStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kProgressWidth = 160;

    explicit CProgressStatusBar(QWidget* parent = nullptr);

    void ShowProgress(bool show);
    bool IsProgressShown() const { return m_bShowProgress; }
    void SetRange(int low, int high);
    void SetPosition(int pos);
    /// Sets the text; while the pane is shown it is repainted at once.
    void SetProgressText(const QString& text);

    QProgressBar* GetProgressBar() const { return m_progress; }
    QLabel* GetTextLabel() const { return m_text; }

private:
    QProgressBar* m_progress;
    QLabel* m_text;
    bool m_bShowProgress = false;
};
