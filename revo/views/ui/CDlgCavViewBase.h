// The window of a cavity contribution viewer: the contribution chart (stacked bars per row over
// the bands, a difference line on the second axis) or, in the SPL view, the SPL curves; the
// reference combo, the view and weighting radios, text and image copy, user factors edited by
// clicking the chart (left: change a row, right: reset), the data tip under the pointer and a
// point picked on an SPL curve selecting its row in the source list.
// It draws the viewer it is given (CCavViewBase); the automation object of the same viewer
// drives the same instance, so a script and the window see each other's changes.
#pragma once

#include "element/CMElementGuard.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <vector>

class CCavViewBase;
class CGraphBarChart;
class CGraphChart;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTimer;

class CDlgCavViewBase : public QDialog {
    Q_OBJECT
public:
    ~CDlgCavViewBase() override;

    CCavViewBase& View() const { return *m_view; }
    CGraphBarChart* ContributionChart() const { return m_graph1; }
    CGraphChart* SplChart() const { return m_graph2; }
    QComboBox* ReferenceCombo() const { return m_reference; }
    QRadioButton* ViewRadio(int view) const;
    QRadioButton* WeightingRadio(int weighting) const;
    QPushButton* TextCopyButton() const { return m_copyText; }

    /// Recomputes the viewer's current view and redraws (what every radio and switch does).
    void UpdateView();
    /// The shown data as text on the clipboard; false when it cannot be written.
    bool CopyCurrentData();
    /// The row under a point of the contribution chart, -1 when none.
    int HitRow(const QPoint& position) const;
    /// What a left click on a row does: the factor dialog of the current view.
    virtual void EditFactor(int row);
    /// The series the contribution chart shows, one per shown row (after normalisation).
    const std::vector<std::vector<double>>& GetShownSeries() const { return m_series; }
    const std::vector<int>& GetShownRows() const { return m_shownRows; }

protected:
    /// Draws `owned` when given (and owns it), else `view` (not owned).
    CDlgCavViewBase(CCavViewBase* view, std::unique_ptr<CCavViewBase> owned, int bottomSpace,
                    const QStringList& viewLabels, QWidget* parent);
    /// The factor dialog's text and scale (the input viewer edits in percent).
    virtual double FactorScale() const { return 1.0; }
    /// A completed choice in the reference combo (the power viewer also resets its factors).
    virtual void ApplyReference(const QString& name);
    /// The power viewers clear the reference when a factor is edited.
    virtual bool ClearsReferenceOnEdit() const { return true; }
    /// No reference result: combo entry 0 shown, the viewer compares with nothing.
    void ClearReference();

    /// A middle click on a chart row: the power viewers open the trim absorption chart of the
    /// row; the input viewer has none.
    virtual void ShowAbsorptionChart(int /*row*/) {}
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// The SPL view shows the program's one source list (opened for this viewer, or another
    /// viewer's restored); the other views hide it. Viewers without an SPL view leave it alone.
    void ShowSourceList(bool splView);
    /// The source list's messages: a check changed, a row selected, the selection cleared.
    void OnSourceListMessage(int message, int row, int state);
    /// The viewer's check states become the open list's.
    void TakeCheckStates();
    void FillReferenceCombo();
    void OnReferenceChosen(int index);
    /// The reference result was deleted: the combo lists what is left and says "normalized by
    /// NONE", and the chart is drawn anew without it.
    void OnReferenceGone();
    /// A result the combo offers was deleted: the combo lists what is left, its choice kept.
    void OnListedResultGone();
    void UpdateContributionGraph();
    void UpdateSplGraph();
    void SyncControls();
    void OnChartClicked(int button, const QPoint& position);
    void OnChartHovered(const QPoint& position);
    /// A point picked on the SPL chart: its curve stands out, its tip shows and, for a row, the
    /// source list selects that row.
    void OnSplPointPicked(int series, int point, const QPoint& position);
    /// Draws one row's SPL curve wider than the others (-1: none).
    void HighlightSplRow(int row);
    void ShowDataTip();
    void CopyImage();

    std::unique_ptr<CCavViewBase> m_owned;
    CCavViewBase* m_view;
    int m_bottomSpace;
    CGraphBarChart* m_graph1 = nullptr;
    CGraphChart* m_graph2 = nullptr;
    QComboBox* m_reference = nullptr;
    std::vector<CMElementHandle> m_listed; ///< the results the reference combo offers
    QButtonGroup* m_views = nullptr;
    QButtonGroup* m_weightings = nullptr;
    QPushButton* m_copyText = nullptr;
    QPushButton* m_copyImage = nullptr;
    QTimer* m_tipTimer = nullptr;
    QPoint m_lastPointer;
    std::vector<int> m_shownRows;
    std::vector<std::vector<double>> m_series;
};
