// The sizes of one leak: name, kind with its picture, depth, two sizes and resistance. Modeless;
// OK hands the typed values to its leak dialog, which keeps the window open when it refuses them.
// The measured TL and slit-width spectra of an existing leak open in their data tables.
#pragma once

#include "modify/CDlgLeakProps.h"

#include <QDialog>

#include <functional>
#include <map>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgLeakPropsWnd : public QDialog {
    Q_OBJECT
public:
    /// `apply` takes the properties on OK; false keeps the window open.
    CDlgLeakPropsWnd(const CDlgLeakProps& props, std::function<bool(const CDlgLeakProps&)> apply,
                     QWidget* parent = nullptr);
    ~CDlgLeakPropsWnd() override;

    CDlgLeakProps& Logic() { return m_props; }
    QLineEdit* GetEdit(int id) const;
    QButtonGroup* GetKindChoice() const { return m_kind; }
    QPushButton* GetButton(int id) const;
    /// The kind picture shown (0 slit, 1 round, 2 rectangular hole).
    int GetShownPicture() const { return m_shownPicture; }

    void accept() override;

private:
    void ReadControls();
    void ShowKindPicture();

    CDlgLeakProps m_props;
    std::function<bool(const CDlgLeakProps&)> m_apply;
    std::map<int, QLineEdit*> m_edits;
    QButtonGroup* m_kind;
    QLabel* m_picture;
    QLabel* m_firstLabel = nullptr;
    int m_shownPicture = -1;
};
