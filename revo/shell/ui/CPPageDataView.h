// The data-view page of the options: how tables show numbers, the weighting filter and the
// default target subsystems; its button saves these settings as the defaults.
#pragma once

#include <QWidget>

class CHSEAOptions;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CPPageDataView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResource = 5042;
    static constexpr int kMinCellWidth = 1;
    static constexpr int kMaxCellWidth = 50;

    /// The page shows the options' values.
    explicit CPPageDataView(CHSEAOptions& options, QWidget* parent = nullptr);

    /// Reads the controls; false (with the range message) when the cell width is not a number
    /// from 1 to 50, the page then stays.
    bool ReadControls();
    /// The options take the page's values; the default targets are parsed from the text.
    void Apply();
    /// Button 4405: the page's values are applied and written as the defaults; message 7625
    /// when they could not be written.
    void OnSaveDefaults();

    QComboBox* GetDecimalPlaces() const { return m_decimals; }
    QLineEdit* GetCellWidth() const { return m_width; }
    QButtonGroup* GetWeightingFilter() const { return m_filters; }
    QCheckBox* GetUseDefaultTarget() const { return m_useTarget; }
    QLineEdit* GetDefaultTargets() const { return m_targets; }
    QPushButton* GetSaveButton() const { return m_save; }

private:
    CHSEAOptions& m_options;
    int m_decimalPlaces = -1;
    unsigned m_cellWidth = 0;
    int m_filter = -1;
    bool m_useDefaultTarget = false;
    QString m_targetText;

    QComboBox* m_decimals;
    QLineEdit* m_width;
    QButtonGroup* m_filters;
    QCheckBox* m_useTarget;
    QLineEdit* m_targets;
    QPushButton* m_save;
};
