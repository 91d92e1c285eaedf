// The single modeless colour bar of the band contribution viewers: ten colour bins with their
// limits, the exponent of the values, typed limits and a fixed range. A viewer hands it its
// values and paints the 3D model's subsystems with the colours it answers; Apply redraws the
// viewer of the linked result with the typed limits.
#pragma once

#include "views/CColorBarScale.h"

#include "element/CMElementGuard.h"

#include <QDialog>

#include <functional>
#include <vector>

class CMElement;
class QCheckBox;
class QLineEdit;
class QPushButton;
class CListCtrlStyled;
class QTableWidget;

class CDlgColorBar : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5106;

    /// Redraws a viewer of `result` (input-contribution first, else power-contribution) without
    /// recomputing it; false when none is open. The viewers install it.
    using ViewerRefresher = std::function<bool(CMElement* result)>;
    static void SetViewerRefresher(ViewerRefresher refresher);

    explicit CDlgColorBar(QWidget* parent = nullptr);
    ~CDlgColorBar() override;

    /// Mode 0 percent, 1 linear, 2 decibel; `result` is the viewer's (not owned, watched: once
    /// destroyed the bar links no viewer); values largest first, at most 20 read.
    void SetValues(int mode, CMElement* result, const std::vector<double>& values);
    void GetScale(double& min, double& max, int& k) const { m_scale.GetScale(min, max, k); }
    /// The colour of a value as red, green and blue from 0 to 1.
    std::array<double, 3> GetColor(double value) const { return m_scale.GetColor(value); }
    const CColorBarScale& GetScaleData() const { return m_scale; }
    /// The result it was fed by last; null once that result is destroyed.
    CMElement* GetLinkedResult() const { return m_result.Get(); }

    /// The scale list: each limit beside the colour of its bin.
    QTableWidget* GetList() const;
    QCheckBox* GetFixedRangeBox() const { return m_fixed; }
    QLineEdit* GetMaxEdit() const { return m_max; }
    QLineEdit* GetMinEdit() const { return m_min; }
    QLineEdit* GetExponentEdit() const { return m_exp; }

    /// Applies the typed limits (button 1 and Enter); the bar stays open.
    void accept() override;
    /// Copies the scale list as a bitmap.
    bool CopyBitmap();

private:
    void ShowScale();

    CColorBarScale m_scale;
    CMElementGuard m_result; // a key to find its viewer, never read through
    bool m_resultLocked = false; // the scale shows a locked model's values: no picture of it leaves
    CListCtrlStyled* m_list;
    QCheckBox* m_fixed;
    QLineEdit* m_max;
    QLineEdit* m_min;
    QLineEdit* m_exp;
    QPushButton* m_copy;
};

/// Creates the bar as a tool window of `parent` and shows it, at once when `parent` is shown or
/// there is none, else when the parent (its band viewer) comes up; null when one is open already.
CDlgColorBar* OpenColorBarDialog(QWidget* parent);
/// Gives the open bar to `owner` (null: a window of its own), keeping its place; it stays shown
/// when it was and `show` allows.
void MoveColorBarDialog(QWidget* owner, bool show);
/// The open bar or null.
CDlgColorBar* GetColorBarDialog();
/// Closes and deletes the open bar.
void CloseColorBarDialog();
