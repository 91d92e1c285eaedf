// The "L6 Parts Informations" window: the two models' specifications of a part side by side,
// each a view with the model's name, the part's number and name, the information grid (hole
// ratio, area, mass, cover ratio and the supplier, which the user may edit) and the layer grid.
#pragma once

#include "analyses/ui/CL6GraphFrame.h"

class CL6PartsInfoDoc;
class QLabel;
class QTableWidget;

class CL6PartsInfoView : public QWidget {
    Q_OBJECT
public:
    CL6PartsInfoView(CL6PartsInfoDoc& doc, int slot, QWidget* parent = nullptr);

    QLabel* GetLabel(int id) const; ///< 1301 model, 1302 part number, 1303 part name
    QTableWidget* GetInfoGrid() const { return m_info; }
    QTableWidget* GetLayerGrid() const { return m_layers; }
    void UpdateView();

signals:
    /// The supplier text was edited (the document holds it already).
    void SupplierChanged();

private:
    void OnInfoChanged(int row, int column);

    CL6PartsInfoDoc& m_doc;
    int m_slot;
    QLabel* m_labels[3];
    QTableWidget* m_info;
    QTableWidget* m_layers;
    bool m_filling = false;
};

class CL6PartsInfoFrame : public CL6GraphFrame {
    Q_OBJECT
public:
    explicit CL6PartsInfoFrame(CL6ResultDoc& doc, QWidget* parent = nullptr);

    CL6PartsInfoView* GetView(int slot) const { return m_views[slot == 1 ? 1 : 0]; }
    void UpdateViews() override;

private:
    CL6PartsInfoView* m_views[2];
};
