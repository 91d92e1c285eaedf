// A bar of controls docked in a frame that fills its controls from member data when it is set
// up (UpdateControls, which the using bars override).
#pragma once

#include <QWidget>

class CZoDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CZoDialogBar(QWidget* parent = nullptr);

    /// Runs the initialisation of the bar's controls, then UpdateControls; false when either
    /// fails.
    bool OnInitDialog();
    /// Transfers member data to the controls; true by default.
    virtual bool UpdateControls();

protected:
    /// The bar's own set-up of its controls; true by default.
    virtual bool InitControls() { return true; }
};
