// Chooses one of a few modes by radio button; what each position means is the caller's.
#pragma once

#include <QDialog>
#include <QStringList>

class QButtonGroup;

class CDlgSelectMode : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 6130;
    /// One radio button per text, in order.
    explicit CDlgSelectMode(const QStringList& modes, QWidget* parent = nullptr);
    /// The chosen position (0 at start; set on OK).
    int GetMode() const { return m_mode; }
    void SetMode(int mode);
    QButtonGroup* GetGroup() const { return m_group; }
    void accept() override;

private:
    QButtonGroup* m_group;
    int m_mode = 0;
};
