// A document window of the design program whose own close (its title-bar button) closes its
// document; the document then asks each of its frames to go through CloseFrame, which sets
// m_bClosingWithDocument first so that nothing closes or tells the document again.
#pragma once

#include "framework/ui/CZoMDIChildFrame.h"

#include <functional>

class CHarloDocFrame : public CZoMDIChildFrame {
    Q_OBJECT
public:
    using CZoMDIChildFrame::CZoMDIChildFrame;

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Makes this the active window of its area and calls tell whenever it becomes active
    /// again, until the document closes.
    void ActivateAndTellOnActivation(std::function<void()> tell);

    bool m_bClosingWithDocument = false;
};
