// The project window (the view of template 101): one row per model of the project with its ID,
// name, display order and comment, the last three editable (the display order not for the target
// and default models), coloured by the model's role, sorted by model ID or by display order.
// Edits go straight into the model elements and mark the project modified.
#pragma once

#include "ui/CHarloTableView.h"

#include <vector>

class CHarloApp;
class CHarloDocument;
class CHarloModelData;
class CHarloProject;
class QStandardItem;

class CHarloView : public CHarloTableView {
    Q_OBJECT
public:
    // Columns of the grid.
    enum Column { kColId = 0, kColName = 1, kColOrder = 2, kColComment = 3, kColumnCount = 4 };
    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 20;
    /// Row colours: target and default models, models with a display order.
    static inline const QColor kRoleColor = QColor(248, 203, 173);
    static inline const QColor kOrderColor = QColor(198, 224, 180);

    CHarloView(CHarloApp& app, CHarloDocument& doc, QWidget* parent = nullptr);
    ~CHarloView() override;

    /// The model shown in each row, top to bottom.
    const std::vector<int>& GetRowMap() const { return m_rowMap; }
    /// The model of the first selected row; with none selected, selects the second row and
    /// answers 1 (the default model). -1 before the grid is set up.
    int GetSelectedModel();
    /// 0 below project level 40 or without a selection, else the selected model's level.
    int GetSelectedModelLevel();
    /// The order the rows show the models in: by display order (sort mode 2, ordered models
    /// first, ascending) or by model ID (any other mode). Ties keep the project's order.
    static std::vector<int> SortModels(const CHarloProject& project);
    /// The colour of a model's row.
    static QColor RowColor(const CHarloModelData& model);

    /// Runs the end of an edit of a cell (as the grid does when an editor closes); false when
    /// the edit is refused.
    bool OnEndEditing(int row, int column);
    /// The document is going: the view lets go of it and shows nothing more.
    void Detach();

protected:
    void SetupGrid() override;
    void FillGrid() override;

private:
    void FillModelRow(int row, int model);
    void OnItemChanged(QStandardItem* item);
    CHarloModelData* ModelOfRow(int row) const;

    CHarloApp& m_app;
    CHarloDocument* m_pDoc; // null once detached
    std::vector<int> m_rowMap;
};
