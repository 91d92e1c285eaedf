// The "L6 Distribution Graph of Thickness" window: a bar graph of both models' thickness
// classes, or one pie per model, with the class width ("Step") the project keeps. The bar graph
// shows percentages or areas; the pies always show percentages, so choosing them turns the
// percentages on.
#pragma once

#include "analyses/ui/CL6GraphFrame.h"

class CGraphBarChart;
class CL6PieChart;
class CL6TDistGraphDoc;
class QLineEdit;
class QRadioButton;

class CL6TDistGraphFrame : public CL6GraphFrame {
    Q_OBJECT
public:
    enum Control { StepEdit = 1172, UpdateStep = 1008, PieChart = 1361, BarGraph = 1362, Percentage = 1363, Absolute = 1364 };

    explicit CL6TDistGraphFrame(CL6ResultDoc& doc, QWidget* parent = nullptr);

    CGraphBarChart* GetBarView() const { return m_bar; }
    CL6PieChart* GetPieView(int slot) const { return m_pies[slot == 1 ? 1 : 0]; }
    QLineEdit* GetStepEdit() const { return m_step; }
    QRadioButton* Radio(int id) const;

    void OnCommand(int id) override;
    void UpdateViews() override;
    /// Pane widths from the layout radios; the value-kind radios only with the bar graph.
    void LayoutPanes();

    /// Class labels of the bar graph ("<5.0", then each class's upper edge).
    static QStringList BarLabels(const CL6TDistGraphDoc& doc);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CL6TDistGraphDoc& TDoc() const;
    void OnUpdateStep();

    CGraphBarChart* m_bar;
    CL6PieChart* m_pies[2];
    QLineEdit* m_step;
    QRadioButton* m_radios[4];
};
