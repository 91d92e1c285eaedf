// The user guide window both programs open from Help and F1: the guide shipped with the suite
// (docs/user-guide.md) shown as formatted text with its images (docs/images). A guide placed beside the program, in "docs",
// is shown in preference to the copy built into the program, so an installed suite can carry a
// newer one without a rebuild.
#pragma once

#include <QDialog>

class QTextBrowser;

class CUserGuideWnd : public QDialog {
    Q_OBJECT
public:
    /// The guide file: "<program folder>/docs/user-guide.md" when it exists, else the built-in copy.
    static QString GuidePath();
    /// Shows the program's one guide window (made on first use), raised and active.
    static CUserGuideWnd* Open(QWidget* parent);
    /// The open guide window; null when none.
    static CUserGuideWnd* Current();

    QTextBrowser* GetBrowser() const { return m_browser; }

private:
    explicit CUserGuideWnd(QWidget* parent);

    QTextBrowser* m_browser;
};
