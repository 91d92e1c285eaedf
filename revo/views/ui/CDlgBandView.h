// The windows of the band contribution viewers: a bar chart of at most 20 contributors at one
// band, largest first, with the band combo, the display-mode radios (percent, linear, decibel),
// text and image copy, and, in the power viewer, the view radios of a cavity target (power
// contribution, power through each shell, power absorbed by the trims). Each draws the viewer
// it is given (CIcView, CPcView); its automation object drives the same instance.
// The single colour bar sets the scale: a refresh hands it the listed values, draws the chart
// on the bar's range and paints the listed subsystems of the open 3D model in the bar's colours.
#pragma once

#include <QDialog>

#include <memory>

class CBandContView;
class CGraphBarChart;
class CHSEAResultData;
class CMElement;
class CIcView;
class CPcView;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;

class CDlgBandViewBase : public QDialog {
    Q_OBJECT
public:
    ~CDlgBandViewBase() override;

    CBandContView& View() const { return *m_view; }
    CGraphBarChart* Chart() const { return m_graph; }
    QComboBox* BandCombo() const { return m_band; }
    /// Shows the viewer's current band, mode and view (what every control does): feeds the
    /// colour bar (opening it when closed), then Redraw.
    void Refresh();
    /// Draws the chart on the colour bar's scale (left as it is while no bar is open) and paints
    /// the 3D model: what the bar's typed limits run, without recomputing the values.
    void Redraw();
    /// The current band's text on the clipboard; false when it cannot be written.
    bool CopyCurrentData();
    /// The open band viewer window of `result`: an input-contribution one first, else a power
    /// one; null when none is open.
    static CDlgBandViewBase* FindOpen(const CMElement* result);
    /// The open power (`power`) or input-contribution window of `result`; null when none is open.
    static CDlgBandViewBase* FindOpenOfKind(const CMElement* result, bool power);
    /// What a user's choice of band `band` in the band list does (the list then shows it).
    void ChooseBand(int band);

protected:
    CDlgBandViewBase(CBandContView* view, std::unique_ptr<CBandContView> owned, int bottomSpace, QWidget* parent);
    /// The view radios' row (power viewer only).
    virtual void AddViewRadios() {}
    virtual void SyncViewRadios() {}
    void resizeEvent(QResizeEvent* event) override;
    /// The colour bar this viewer owns comes up and is raised with it.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    QButtonGroup* m_viewRadios = nullptr;

private:
    void UpdateColorBar();
    void UpdateGraph();
    void ColorModel();

    std::unique_ptr<CBandContView> m_owned;
    CBandContView* m_view;
    int m_bottomSpace;
    CGraphBarChart* m_graph = nullptr;
    QComboBox* m_band = nullptr;
    QButtonGroup* m_modes = nullptr;
    QPushButton* m_copyText = nullptr;
    QPushButton* m_copyImage = nullptr;
};

class CDlgIcView : public CDlgBandViewBase {
    Q_OBJECT
public:
    CDlgIcView(CHSEAResultData* result, const QString& target, QWidget* parent = nullptr);
    explicit CDlgIcView(CIcView& view, QWidget* parent = nullptr);
};

class CDlgPcView : public CDlgBandViewBase {
    Q_OBJECT
public:
    CDlgPcView(CHSEAResultData* result, const QString& target, QWidget* parent = nullptr);
    explicit CDlgPcView(CPcView& view, QWidget* parent = nullptr);
    /// The view radio of the trims' absorbed power (disabled for a target that is no cavity).
    QAbstractButton* GetTrimAbsorptionButton() const;

protected:
    void AddViewRadios() override;
    void SyncViewRadios() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPcView& PcView() const;
};
