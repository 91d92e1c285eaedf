// The window of the cavity power-contribution viewer: the bounding plates, their sub-entries and the neighbouring cavities.
#pragma once

#include <memory>

#include "views/ui/CDlgCavViewBase.h"

class CCavPcView;
class CHSEAResultData;

class CDlgCavPcView : public CDlgCavViewBase {
    Q_OBJECT
public:
    /// A window over a viewer it makes and owns.
    CDlgCavPcView(CHSEAResultData* result, const QString& cavity, QWidget* parent = nullptr);
    /// A window over a viewer that another owner keeps (its automation object).
    CDlgCavPcView(CCavPcView& view, QWidget* parent = nullptr);

protected:
    double FactorScale() const override { return 1.0; }
    bool ClearsReferenceOnEdit() const override { return true; }
    void ShowAbsorptionChart(int row) override;
    void ApplyReference(const QString& name) override;

private:
    CDlgCavPcView(CCavPcView* view, std::unique_ptr<CCavPcView> owned, QWidget* parent);
};
