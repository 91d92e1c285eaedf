// The window of the cavity power-contribution viewer: the bounding plates, their sub-entries and the neighbouring cavities.
// In the "each part" view a click on a shell's bar offers, beside a factor, the shell's IL=0
// model: a copy of the base model whose trim on that shell insulates nothing, solved with the
// viewed result's input powers and shown in a viewer of its own.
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

    /// The "each part" view's factor dialog with its three choices (CDlgUserCont); the other
    /// views edit as every viewer.
    void EditFactor(int row) override;
    /// What the dialog's OK does with choice 0 (use `value`), 1 (remove the row) or 2 (IL=0 model).
    void ApplyPowerFactor(int row, int choice, double value);
    /// Finds or builds (after message 7847) the row's IL=0 model, finds or solves its result
    /// named like the viewed one and opens a viewer of it on the contribution view; the new
    /// window, null when there is none (the user is told why, a Cancel says nothing).
    QWidget* OpenIL0Model(int row);

protected:
    double FactorScale() const override { return 1.0; }
    bool ClearsReferenceOnEdit() const override { return true; }
    void ShowAbsorptionChart(int row) override;
    void ApplyReference(const QString& name) override;

private:
    CDlgCavPcView(CCavPcView* view, std::unique_ptr<CCavPcView> owned, QWidget* parent);
};
