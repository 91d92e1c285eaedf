// The flat-sample IL/Alpha window: the L6 IL/Alpha graph (IL left, Alpha right, the difference
// of the models below each) of one flat-sample case, chosen beside "Case" on the window's bar
// from the cases of both models.
#pragma once

#include "analyses/ui/CL6IlAcGraphFrame.h"

class CFlatSampleIlAcDoc;
class QComboBox;

class CFlatSampleIlAcFrame : public CL6IlAcGraphFrame {
    Q_OBJECT
public:
    enum Control { CaseList = 1341 };

    explicit CFlatSampleIlAcFrame(CL6ResultDoc& doc, QWidget* parent = nullptr);

    QComboBox* GetCaseList() const { return m_cases; }
    /// The case list follows the document's cases, then the graphs are drawn again.
    void UpdateViews() override;
    /// The case of that entry becomes the document's; the document recomputes and its views redraw.
    void OnSelectCase(int index);

private:
    CFlatSampleIlAcDoc& GetCaseDoc() const;
    void FillCaseList();

    QComboBox* m_cases = nullptr;
};
