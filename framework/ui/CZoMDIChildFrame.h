// A child window of the main frame's MDI area that shows one document through one view widget:
// the framework's frame (IZoFrame) on Qt Widgets. Closing it takes it out of its document's
// frames. It opens inside its area.
#pragma once

#include "framework/IZoFrame.h"

#include <QMdiSubWindow>

#include <functional>

class CZoMDIChildFrame : public QMdiSubWindow, public IZoFrame {
    Q_OBJECT
public:
    /// `view` (owned) shows `doc`; `viewClass` names its kind for the template look-ups.
    CZoMDIChildFrame(CZoDocument& doc, const QString& viewClass, QWidget* view, QWidget* parent = nullptr);
    ~CZoMDIChildFrame() override;

    CZoDocument* GetDocument() const override { return m_pDocument; }
    QString GetViewClass() const override { return m_viewClass; }
    void SetCaption(const QString& caption) override;
    void InitialUpdate(bool makeVisible) override;
    void Activate() override;
    void OnLanguageChanged() override;
    void CloseFrame() override;

    /// Called on a language switch (message 0x6D3), to retranslate the view.
    void SetLanguageHandler(std::function<void()> handler) { m_onLanguage = std::move(handler); }
    int GetLanguageChangeCount() const { return m_nLanguageChanges; }

private:
    /// Moves (and if need be shrinks) the shown frame into its area's client, else its screen.
    void KeepInside();

    CZoDocument* m_pDocument;
    QString m_viewClass;
    std::function<void()> m_onLanguage;
    int m_nLanguageChanges = 0;
};
