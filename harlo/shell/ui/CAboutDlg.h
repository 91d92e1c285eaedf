// The About box (dialog 1000, "About Harlo"): the program's description with its version and the
// legal notice, from the program file's version block.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    /// Line 1301: "<description>\r\nVersion. <version>"; line 1302: the legal notice.
    QString GetLine(int id) const;

private:
    QLabel* m_line1301;
    QLabel* m_line1302;
};
