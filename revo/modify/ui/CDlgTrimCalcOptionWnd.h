// The trim calculation options dialog: the angle, resolution and method of the trim calculation,
// the IL unpeak and modified-stiffness switches, the initial cavity IDLF, the factor and the
// hybrid rebuild choice. The caller fills Logic(), calls Init() and runs the dialog; OK checks the
// typed values and keeps the dialog open on a refused one.
#pragma once

#include "modify/CDlgTrimCalcOption.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CDlgTrimCalcOptionWnd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTrimCalcOptionWnd(QWidget* parent = nullptr);
    ~CDlgTrimCalcOptionWnd() override;

    CDlgTrimCalcOption& Logic() { return m_logic; }
    /// The fields go into the controls (after the caller set them).
    void Init();
    QLineEdit* GetEdit(int id) const;
    QCheckBox* GetCheckBox(int id) const;
    QButtonGroup* GetGroup(int firstId) const;

    void accept() override;

private:
    CDlgTrimCalcOption m_logic;
    QLineEdit* m_angle;
    QLineEdit* m_resolution;
    QLineEdit* m_idlf;
    QButtonGroup* m_method;
    QButtonGroup* m_factor;
    QButtonGroup* m_rebuild;
    QCheckBox* m_unpeak;
    QCheckBox* m_stiffness;
    QCheckBox* m_plateDefaults;
};
