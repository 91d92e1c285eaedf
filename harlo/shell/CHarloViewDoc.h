// The document base of the design program's windows: a framework document that knows its views
// and tells them of updates in order (the project document and every result document).
#pragma once

#include "framework/CZoDocument.h"

#include <vector>

class IHarloView;

class CHarloViewDoc : public CZoDocument {
public:
    CHarloViewDoc() = default;
    ~CHarloViewDoc() override;

    void AddView(IHarloView* view);
    void RemoveView(IHarloView* view);
    const std::vector<IHarloView*>& GetViews() const { return m_views; }
    /// Every view but `sender` gets OnUpdate(sender, hint), in the order they were added.
    void UpdateAllViews(IHarloView* sender, int hint);

private:
    std::vector<IHarloView*> m_views;
};
