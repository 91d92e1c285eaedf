// The "Flat Sample Specifications" window of one material part: the first tab "Case" lists the
// candidate layers of the part's main worksheet, from which ticked rows with thicknesses make a
// new case; every case has a tab with its layer stack, its note and its own post-processor. The
// layer bar shows over the "Case" tab and the case bar over a case tab. Its rules live in
// CFlatSampleSpec; cases, notes and layers change the project at once.
#pragma once

#include "analyses/CFlatSampleSpec.h"
#include "shell/IHarloView.h"

#include "element/CMElementGuard.h"

#include <QWidget>

#include <memory>
#include <vector>

class CHarloResultDoc;
class CQuillWrapper;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

class CFlatSampleWindow : public QWidget, public IHarloView {
    Q_OBJECT
public:
    enum Id { kClose = 8, kAddNewCase = 12321, kOpenQuillFile = 12322, kDeleteCase = 4538, kAddLayer = 4537,
              kMoveUp = 1153, kMoveDown = 1154 };

    /// The document's first element is the part result that owns the flat sample.
    explicit CFlatSampleWindow(CHarloResultDoc* doc, QWidget* parent = nullptr);
    ~CFlatSampleWindow() override;

    void OnUpdate(IHarloView* sender, int hint) override;
    /// Lets go of the document, which is closing (the window itself goes later).
    void Detach();

    QTabWidget* GetTabs() const { return m_tabs; }
    QTableWidget* GetLayerGrid() const { return m_layerGrid; }
    /// The grid of case tab `tab` (1 and up); null for the "Case" tab.
    QTableWidget* GetCaseGrid(int tab) const;
    /// The case shown by tab `tab`, -1 for the "Case" tab.
    int GetCaseIndex(int tab) const;
    QWidget* GetLayerBar() const { return m_layerBar; }
    QWidget* GetCaseBar() const { return m_caseBar; }
    QLineEdit* GetNoteEdit() const { return m_note; }
    const std::vector<int>& GetRows() const { return m_rows; }
    const CFlatSampleSpec& GetSpec() const { return m_spec; }

    /// Ticks row r of the layer grid (check column).
    void SetTick(int r, bool ticked);
    bool IsTicked(int r) const;
    void OnCommand(int id);
    /// Removes every case tab and adds one per case, in case order.
    void RebuildCaseTabs();

private:
    struct CaseTab;
    void FillLayerRow(int r);
    void FillLayerGrid();
    void FillCaseGrid(CaseTab& tab);
    void OnTabChanged(int index);
    /// The note edit's text into the case of tab `index`, when it changed.
    void StoreNote(int index);
    void OpenQuillFile(CaseTab& tab);
    void EndQuill(CaseTab& tab);
    void MarkModified();
    CaseTab* Current();
    /// The part result or its SYSTEM was destroyed: a recalculation moved the flat sample to a
    /// new part result of the SYSTEM, which the window follows; else the flat sample went with
    /// them, and the window lets go of it and closes.
    void CheckFlatSample();

    CHarloResultDoc* m_doc;
    CFlatSampleSpec m_spec;
    CMElementGuard m_holder;
    CMElementGuard m_system;
    std::vector<int> m_rows;
    std::vector<std::unique_ptr<CaseTab>> m_caseTabs;
    int m_lastTab = 0;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_layerGrid = nullptr;
    QWidget* m_layerBar = nullptr;
    QWidget* m_caseBar = nullptr;
    QLineEdit* m_note = nullptr;
};
