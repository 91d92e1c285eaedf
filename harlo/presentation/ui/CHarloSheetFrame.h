// The window of a design sheet: the dialog bar (close, the SYSTEM's name, "Copy Table", the
// acoustic sheet's L5 detail and L6 buttons or the structural sheet's FEM transfer, and the
// PDF and image exports) over the drawn sheet. Activating it tells the main frame the kind;
// closing it closes its document.
#pragma once

#include "ui/CHarloDocFrame.h"

#include <functional>
#include <map>

class CHarloSheetDoc;
class CHarloSheetView;
class QLabel;
class QPushButton;

class CHarloSheetFrame : public CHarloDocFrame {
    Q_OBJECT
public:
    /// Command ids of the bar.
    enum Command {
        Close = 8,
        CopyTable = 1005,
        TransferToFem = 1007,
        L5DetailFirst = 1010,
        L5DetailSecond = 1013,
        ShowL6Results = 1014,
        SavePdf = 1015,
        SaveImage = 1016,
    };
    static inline const QString kCopied = QStringLiteral("The table data were copied to clipboard.");   // 2135
    static inline const QString kCopyFailed = QStringLiteral("Failed to Copy to Clipboard.");          // 2136
    static inline const QString kClipboardClosed = QStringLiteral("Clipboad can not be opened.");      // 2138

    /// The L6 results bar, which lives with the supplementary analyses: opened (or handed the
    /// sheet's models again) by "Show L6 Results", closed with the sheet. Unset: the button
    /// says the bar is not available.
    struct L6Bar {
        std::function<void(CHarloSheetFrame&)> show;
        std::function<void()> close;
    };
    static L6Bar& L6ResultsBar();

    CHarloSheetFrame(CHarloSheetDoc& doc, std::function<void(int)> tellKind, QWidget* parent = nullptr);
    ~CHarloSheetFrame() override;

    /// Puts a tool bar of the sheet (the L6 results bar) under the sheet's own bar: it belongs
    /// to this window, which windows above it cover, and goes with it.
    void DockBar(QWidget* bar);

    CHarloSheetDoc& GetSheetDoc() const { return m_doc; }
    CHarloSheetView* GetView() const { return m_view; }
    QPushButton* Button(int id) const;
    QString GetSystemLabel() const;

    void InitialUpdate(bool makeVisible) override;
    void CloseFrame() override;

    /// Runs a bar command as its button does.
    void OnCommand(int id);
    /// Why a command is disabled; empty when enabled.
    QString DisabledReason(int id) const;
    /// Refreshes the SYSTEM label, the FEM button and the enabled states (message 0x2400).
    void OnUpdateSheet();
    /// The copy of the table (rows and columns without headers in the out arguments): 1 copied.
    int CopyTableToClipboard(int& rows, int& columns);

private:
    CHarloSheetDoc& m_doc;
    std::function<void(int)> m_tellKind;
    CHarloSheetView* m_view;
    QLabel* m_system;
    std::map<int, QPushButton*> m_buttons;
};
