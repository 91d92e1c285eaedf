// The project window's frame (a child of the main frame's MDI area): the bar of the modelling
// steps (dialog 5289) over the project window. Its coloured buttons run the commands of the
// project frame and the project window, each enabled by the project's or the selected model's
// progress level; the radios choose how the models are sorted. Closing the last window of the
// project closes the project (asking to save it first).
#pragma once

#include "framework/ui/CZoMDIChildFrame.h"

#include <QString>

#include <functional>
#include <map>

class CColorButton;
class CHarloApp;
class CHarloCommandTarget;
class CHarloDocument;
class CHarloView;
class QRadioButton;

class CHarloFrame : public CZoMDIChildFrame {
    Q_OBJECT
public:
    /// Dialog bar 5289: the buttons of the modelling steps and the sort radios.
    class CMyDialogBar : public QWidget {
    public:
        static constexpr int kDialogId = 5289;
        /// `run` executes a command id.
        CMyDialogBar(std::function<void(int)> run, QWidget* parent);
        /// Enabled states, tips and the radios' checks from the command rules.
        void UpdateControls(const CHarloCommandTarget& commands);
        CColorButton* Button(int id) const;
        QRadioButton* Radio(int id) const;

    private:
        std::map<int, CColorButton*> m_buttons;
        std::map<int, QRadioButton*> m_radios;
    };

    /// What the status bar says when the close box's close found a dialog open by the time the
    /// program got to it.
    static inline const QString kCloseDropped =
        QStringLiteral("The project was not closed: a dialog opened before the close. Close it again when the dialog is closed.");

    /// A new project window on `doc`; `run` executes a command id (the main frame's commands).
    CHarloFrame(CHarloApp& app, CHarloDocument& doc, std::function<void(int)> run, QWidget* parent = nullptr);
    ~CHarloFrame() override;

    CHarloView* GetView() const { return m_view; }
    CMyDialogBar* GetBar() const { return m_bar; }
    void InitialUpdate(bool makeVisible) override;
    void CloseFrame() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CHarloApp& m_app;
    CHarloDocument& m_doc;
    std::function<void(int)> m_run;
    CMyDialogBar* m_bar;
    CHarloView* m_view;
    bool m_bClosingWithDocument = false;
};
