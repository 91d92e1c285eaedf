// The window of the cavity power-contribution-by-part viewer: the sheet-metal parts of the trim database.
#pragma once

#include <memory>

#include "views/ui/CDlgCavViewBase.h"

class CCavPcPartView;
class CHSEAResultData;

class CDlgCavPcPartView : public CDlgCavViewBase {
    Q_OBJECT
public:
    /// A window over a viewer it makes and owns.
    CDlgCavPcPartView(CHSEAResultData* result, const QString& cavity, QWidget* parent = nullptr);
    /// A window over a viewer that another owner keeps (its automation object).
    CDlgCavPcPartView(CCavPcPartView& view, QWidget* parent = nullptr);

    /// The transmitted-power view asks for a value or the row's removal (CDlgUserCont1); the
    /// absorbed-power view edits as every viewer.
    void EditFactor(int row) override;

protected:
    double FactorScale() const override { return 1.0; }
    bool ClearsReferenceOnEdit() const override { return true; }
    void ShowAbsorptionChart(int row) override;

private:
    CDlgCavPcPartView(CCavPcPartView* view, std::unique_ptr<CCavPcPartView> owned, QWidget* parent);
};
