// The windows of the band contribution viewers: a bar chart of at most 20 contributors at one
// band, largest first, with the band combo, the display-mode radios (percent, linear, decibel),
// text and image copy, and, in the power viewer, the view radios of a cavity target (power
// contribution, power through each shell, power absorbed by the trims). Each draws the viewer
// it is given (CIcView, CPcView); its automation object drives the same instance.
#pragma once

#include <QDialog>

#include <memory>

class CBandContView;
class CGraphBarChart;
class CHSEAResultData;
class CIcView;
class CPcView;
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
    /// Redraws from the viewer's current band, mode and view (what every control does).
    void Refresh();
    /// The current band's text on the clipboard; false when it cannot be written.
    bool CopyCurrentData();
    /// The value axis the chart shows: lowest, highest and the power of ten k of its values.
    struct Scale {
        double min = 0.0;
        double max = 1.0;
        int exponent = 0;
    };
    static Scale FitScale(const std::vector<double>& values, int mode);

protected:
    CDlgBandViewBase(CBandContView* view, std::unique_ptr<CBandContView> owned, int bottomSpace, QWidget* parent);
    /// The view radios' row (power viewer only).
    virtual void AddViewRadios() {}
    virtual void SyncViewRadios() {}
    void resizeEvent(QResizeEvent* event) override;

    QButtonGroup* m_viewRadios = nullptr;

private:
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

protected:
    void AddViewRadios() override;
    void SyncViewRadios() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPcView& PcView() const;
};
