// The window of the cavity input-contribution viewer: the power sources, with what-if factors entered in percent.
#pragma once

#include <memory>

#include "views/ui/CDlgCavViewBase.h"

class CCavIcView;
class CHSEAResultData;

class CDlgCavIcView : public CDlgCavViewBase {
    Q_OBJECT
public:
    /// A window over a viewer it makes and owns.
    CDlgCavIcView(CHSEAResultData* result, const QString& cavity, QWidget* parent = nullptr);
    /// A window over a viewer that another owner keeps (its automation object).
    CDlgCavIcView(CCavIcView& view, QWidget* parent = nullptr);

protected:
    double FactorScale() const override { return 100.0; }
    bool ClearsReferenceOnEdit() const override { return false; }

private:
    CDlgCavIcView(CCavIcView* view, std::unique_ptr<CCavIcView> owned, QWidget* parent);
};
