// The L6 results bar: a bar in its design sheet's window, under the sheet's own bar, from which
// the part-level results of the sheet's two models are inspected. It lists the parts that have
// results (its L6 results builder, in the user's display order) and opens, for the chosen part,
// the thickness map, the thickness-distribution graph, the IL/Alpha graph, the layer and
// material specification and the report. There is at most one bar; the design sheet opens it
// and closes it with itself.
#pragma once

#include "analyses/CMakeL6Results.h"

#include <QWidget>

#include <map>

class CHarloResultDoc;
class QComboBox;
class QPushButton;

class CDlgShowL6Results : public QWidget {
    Q_OBJECT
public:
    enum Command {
        Close = 8,
        Parts = 1163,
        ThicknessMap = 1164,
        ThicknessGraph = 1165,
        IlAlphaGraph = 1166,
        PartsInfo = 1167,
        FlatSample = 1168,
        OutputReport = 1171,
        DisplayOrder = 1175,
    };

    explicit CDlgShowL6Results(QWidget* parent = nullptr);
    ~CDlgShowL6Results() override;

    CMakeL6Results& GetBuilder() { return m_builder; }
    QComboBox* GetPartList() const { return m_parts; }
    QPushButton* Button(int id) const;
    /// Why a button is disabled; empty when enabled.
    QString DisabledReason(int id) const;

    /// The slot's model and SYSTEM; a model whose ETL-part count changed loses its display orders.
    void SetModel(int slot, int modelIndex, CHarloSystem* system);
    /// Refills the part list (only when both SYSTEMs are set); the first part is selected.
    void UpdatePartList();
    /// The selected entry's position in the output parts; -1 when none.
    int GetCurSelItemData() const;
    /// The selected part's name-list row; -1 when none.
    int GetSelectedPart() const;

    CHarloResultDoc* ShowThicknessMap();
    CHarloResultDoc* ShowThicknessGraph();
    CHarloResultDoc* ShowIlAlphaGraph();
    CHarloResultDoc* ShowPartsInfo();
    /// Runs the flat-sample bar of the selected part modally; nothing when no part is selected.
    void ShowFlatSample();
    /// Runs a button's command.
    void OnCommand(int id);
    /// Another part was chosen: the map, information and flat-sample windows close, the graphs follow.
    void OnSelectPart();
    /// Runs the display-order dialog (`dialog` lets a test answer it); OK refreshes the list.
    void EditDisplayOrder(const std::function<bool(QDialog&)>& run = {});

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RefreshGraph(int templateId);
    void UpdateButtons();

    QComboBox* m_parts;
    std::map<int, QPushButton*> m_buttons;
    CMakeL6Results m_builder;
};

/// The open bar, or a new one shown over `parent`.
CDlgShowL6Results* ShowL6ResultsDialog(QWidget* parent);
/// The open bar, null when none.
CDlgShowL6Results* GetL6ResultsDialog();
/// Closes and deletes the open bar; false when none was open.
bool CloseL6ResultsDialog();
