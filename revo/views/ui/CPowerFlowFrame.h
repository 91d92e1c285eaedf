// The power flow window: for one result, target subsystem and band, the tree of where the
// target's power comes from (CPowerFlowView), beside a pane that chooses the band and the
// threshold (CPowerFlowSettingView). Source subsystems are red, the first five contributors of
// the target have rank colours, and the tree copies as the text of its paths to input powers.
// The window closes when its result is destroyed, by whatever path.
#pragma once

#include "views/CPowerFlowDoc.h"

#include <QTreeWidget>
#include <QWidget>

class CHSEAResultData;
class COctaveManager;
class QComboBox;
class QPushButton;

class CPowerFlowView : public QTreeWidget {
    Q_OBJECT
public:
    /// Columns "Power Flow", "Power [W]", "Rate [%]".
    explicit CPowerFlowView(QWidget* parent = nullptr);
    /// Rebuilds the items from the document's tree.
    void Fill(const CPowerFlowDoc& doc);
    /// The background of the root's n-th contributor (rank code 1 to 5); invalid for others.
    static QColor RankColor(int rankCode);

signals:
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CPowerFlowSettingView : public QWidget {
    Q_OBJECT
public:
    explicit CPowerFlowSettingView(QWidget* parent = nullptr);
    /// Fills the band combo with "%s Hz" of every band and the threshold combo with 0 to 100 %
    /// in steps of 5, showing the band and threshold given.
    void SetViewSettings(int band, const COctaveManager& bands, double threshold);
    QComboBox* GetBandCombo() const { return m_band; }
    QComboBox* GetThresholdCombo() const { return m_threshold; }
    QPushButton* GetApplyButton() const { return m_apply; }

signals:
    /// Apply: the chosen band index and threshold in percent.
    void applyRequested(int band, double threshold);

private:
    QComboBox* m_band;
    QComboBox* m_threshold;
    QPushButton* m_apply;
};

class CPowerFlowFrame : public QWidget {
    Q_OBJECT
public:
    explicit CPowerFlowFrame(QWidget* parent = nullptr);
    ~CPowerFlowFrame() override;

    /// Shows the tree of `target` in `result` at `band` with `threshold` (percent); ignored for a
    /// null result, an empty target or a negative band.
    void SetFlowData(CHSEAResultData* result, const QString& target, int band, double threshold);
    const CPowerFlowDoc& GetDocument() const { return m_doc; }
    CPowerFlowView* GetTreeView() const { return m_view; }
    CPowerFlowSettingView* GetSettingView() const { return m_settings; }

    /// The tree of the shown target, band and threshold built again (the result was solved anew).
    void Rebuild();
    /// Copies the paths as text (message 7834 after the copy).
    void CopyPaths();
    /// Copies the window as a bitmap (7893 / 7894).
    bool CopyImage();

private:
    void UpdateViews();

    CPowerFlowDoc m_doc;
    CPowerFlowView* m_view;
    CPowerFlowSettingView* m_settings;
};
