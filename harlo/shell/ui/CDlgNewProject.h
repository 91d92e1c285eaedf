// "Create New Project": the kind of project a new design project's default model comes from
// (0 the model program, 1 the SEA modelling sibling, 2 the Fennic sibling).
#pragma once

#include <QDialog>

class QRadioButton;

class CDlgNewProject : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNewProject(QWidget* parent = nullptr);

    int GetKind() const;
    void SetKind(int kind);

private:
    QRadioButton* m_kinds[3];
};
