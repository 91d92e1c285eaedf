// The small bar of four buttons that leads to the flat samples of one output part of the L6
// results: the specification window of the part in the first or second model, the IL/Alpha
// calculation of every case of both models, and the IL/Alpha window. It runs modally beside the
// L6 bar's "Flat Sample" button; every button does its work and closes the bar.
#pragma once

#include "analyses/ui/CWizardBarButtons.h"
#include "core/CMirelData.h"
#include "element/CMElementGuard.h"

#include <QDialog>

class CColorButton;
class IFlatSampleSource;

class CDlgWizL6FlatSample : public QDialog {
    Q_OBJECT
public:
    enum Id { kClose = CWizardBarButtons::kClose, kFirstModel = 1321, kSecondModel = 1322, kCalculate = 1323, kShow = 1324 };

    /// Makes (or reuses) the part's flat sample in both models first.
    CDlgWizL6FlatSample(IFlatSampleSource& source, int row, QWidget* parent = nullptr);
    ~CDlgWizL6FlatSample() override;

    CColorButton* Button(int id) const;
    /// The part result holding the model's flat sample; null once destroyed by any path (its
    /// button is then disabled).
    CMirelData* GetHolder(int slot) const { return m_holders[slot].Get(); }
    void OnCommand(int id);

private:
    /// IL and Alpha of every case of both models; false at the first model that failed.
    bool Calculate();

    IFlatSampleSource& m_source;
    int m_row;
    CMElementPtr<CMirelData> m_holders[2];
};
