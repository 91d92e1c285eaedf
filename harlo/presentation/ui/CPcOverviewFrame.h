// The power-contribution window: one pane per model's case side by side under a bar with the
// close button and "Copy Data", which puts the shares of every case on the clipboard as text.
#pragma once

#include "ui/CHarloDocFrame.h"

#include <vector>

class CPcOverviewDoc;
class CPcOverviewView;

class CPcOverviewFrame : public CHarloDocFrame {
    Q_OBJECT
public:
    enum Command { Close = 8, CopyData = 1005 };
    static inline const QString kCopied = QStringLiteral("The table data were copied to clipboard.");   // 2135
    static inline const QString kClipboardClosed = QStringLiteral("Clipboad can not be opened.");      // 2138

    CPcOverviewFrame(CPcOverviewDoc& doc, QWidget* parent = nullptr);
    ~CPcOverviewFrame() override;

    CPcOverviewDoc& GetPcDoc() const { return m_doc; }
    const std::vector<CPcOverviewView*>& GetViews() const { return m_views; }
    void OnCommand(int id);
    void CloseFrame() override;
    /// All panes side by side in one image.
    QImage GrabPanes() const;

private:
    CPcOverviewDoc& m_doc;
    std::vector<CPcOverviewView*> m_views;
};
