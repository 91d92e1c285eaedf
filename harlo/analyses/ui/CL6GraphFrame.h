// The base of the L6 windows: a bar docked at the top ("X" closes the window, "Copy Data" puts
// the document's copy text on the clipboard) over a splitter whose panes the derived window
// makes. The window redraws its panes on the program-wide refresh.
#pragma once

#include "shell/IHarloView.h"

#include <QWidget>

#include <map>

class CL6GraphDoc;
class CL6ResultDoc;
class QHBoxLayout;
class QPushButton;
class QSplitter;

class CL6GraphFrame : public QWidget, public IHarloView {
    Q_OBJECT
public:
    enum Command { Close = 8, CopyData = 1005, CopyDataSilent = 1006 };
    static inline const QString kCopied = QStringLiteral("The table data were copied to clipboard.");  // 2135
    static inline const QString kCopyFailed = QStringLiteral("Failed to Copy to Clipboard.");         // 2136
    static inline const QString kClipboardClosed = QStringLiteral("Clipboad can not be opened.");     // 2138

    explicit CL6GraphFrame(CL6ResultDoc& doc, QWidget* parent = nullptr);
    ~CL6GraphFrame() override;

    CL6ResultDoc& GetDoc() const { return *m_pDoc; }
    CL6GraphDoc& GetGraphDoc() const;
    QSplitter* GetSplitter() const { return m_splitter; }
    QPushButton* Button(int id) const;

    /// Runs a bar command as its button does (1006: the copy without a message).
    virtual void OnCommand(int id);
    /// The copy text on the clipboard; false when there is no clipboard.
    bool OnCopyData(bool tell);
    void OnUpdate(IHarloView* sender, int hint) override;
    /// Redraws every pane from the document.
    virtual void UpdateViews() = 0;
    /// The document is going (the window goes a little later): it is no longer heard or told.
    void Detach() { m_pDoc = nullptr; }
    /// Closes the window once a model or SYSTEM it shows is gone.
    void CheckData();

protected:
    QPushButton* AddButton(int id, const QString& text);
    /// The bar's row; its last item is the stretch that keeps the controls left.
    QHBoxLayout* GetBarLayout() const { return m_barLayout; }

private:
    CL6ResultDoc* m_pDoc;
    QWidget* m_bar;
    QHBoxLayout* m_barLayout;
    bool m_bStretched = false;
    QSplitter* m_splitter;
    std::map<int, QPushButton*> m_buttons;
};
