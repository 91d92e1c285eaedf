// The model wizard bars of the project window's bar: "Set Target Model" (24169), "Add/Del.
// Model" (5347) and "Model Info." (24167). A borderless modal bar of coloured step buttons shown
// under the bar button that opened it; each step hands over to the project document, "Skip"
// raises the project's progress level.
#pragma once

#include <QDialog>

#include <map>

class CColorButton;
class CHarloApp;

class CDlgWizardBarWnd : public QDialog {
    Q_OBJECT
public:
    /// Which bar: the command of the bar button that opens it.
    enum class Bar { SetTargetModel, AddModel, ModelInfo };

    /// `model` is the model of the information bar; `corvel` tells whether the SEA modelling
    /// sibling's settings dialog is there (its steps are disabled otherwise).
    CDlgWizardBarWnd(Bar bar, CHarloApp& app, int model, bool corvel, QWidget* parent = nullptr);

    /// Puts the bar's top-left corner on the anchor's bottom-left corner (corner 2, alignment 0).
    void SetAnchor(QWidget* anchor, int corner = 2, int alignment = 0);
    CColorButton* Step(int id) const;
    /// A step's action (its button calls it).
    void RunStep(int id);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CColorButton* AddStep(int id, const QString& text, unsigned face);

    Bar m_bar;
    CHarloApp& m_app;
    int m_nModel;
    QWidget* m_pAnchor = nullptr;
    int m_nCorner = 2;
    int m_nAlignment = 0;
    std::map<int, CColorButton*> m_steps;
};
