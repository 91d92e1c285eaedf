// The ETL graph window (template 113) in the main frame's MDI area: the table and graph of
// CEtlGraphWindow over the curves of its document. The application's OpenEtlGraph opens it
// (the summary's rows and the design sheets' cells) or brings the open one the new curves.
// "X" closes it with its document.
#pragma once

#include "framework/ui/CZoMDIChildFrame.h"
#include "shell/IHarloView.h"

class CEtlGraphResultDoc;
class CEtlGraphWindow;
class CHarloWinApp;

class CEtlGraphFrame : public CZoMDIChildFrame, public IHarloView {
    Q_OBJECT
public:
    explicit CEtlGraphFrame(CEtlGraphResultDoc& doc, QWidget* parent = nullptr);
    ~CEtlGraphFrame() override;

    CEtlGraphWindow* GetWindow() const { return m_window; }
    /// The refresh hint: the window shows the document's curves.
    void OnUpdate(IHarloView* sender, int hint) override;
    void CloseFrame() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CEtlGraphResultDoc* m_pDoc;
    CEtlGraphWindow* m_window;
};

/// Makes the ETL windows reachable: the ETL graph window's document and frame makers (template
/// 113) and the settings window of a replaced model for the model information command. Called
/// once on the application before its main frame is made.
void RegisterEtlWindows(CHarloWinApp& app);
