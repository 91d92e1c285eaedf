// The single modeless axis settings dialog of the data table and comparison windows: automatic
// or fixed main-axis range, the same for a comparison's difference axis, and the difference
// axis's share of the chart height. It edits the keyed settings of the table element of the
// window it is bound to (or of every table window), so they are saved with the document.
#pragma once

#include "element/CMElement.h"
#include "element/CMElementGuard.h"

#include <QDialog>
#include <QList>

#include <functional>

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgCustomGraph : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5144;

    /// The elements of every open data table and comparison window.
    using TableLister = std::function<QList<CMElement*>()>;

    explicit CDlgCustomGraph(QWidget* parent = nullptr);

    /// Binds the dialog to a window's element and shows its settings; `comparison` enables the
    /// difference-axis controls. Once the element is destroyed, by whatever path, the dialog is
    /// bound to nothing.
    void SetDocument(CMElement* element, bool comparison);
    CMElement* GetDocument() const { return m_element.Get(); }
    void SetTableLister(TableLister lister) { m_lister = std::move(lister); }

    /// Applies (button 1 and Enter); the dialog stays open.
    void accept() override;

    QRadioButton* GetMainAuto() const { return m_mainAuto; }
    QRadioButton* GetMainManual() const { return m_mainManual; }
    QRadioButton* GetDiffAuto() const { return m_diffAuto; }
    QRadioButton* GetDiffManual() const { return m_diffManual; }
    QLineEdit* GetMainMin() const { return m_mainMin; }
    QLineEdit* GetMainMax() const { return m_mainMax; }
    QLineEdit* GetDiffMin() const { return m_diffMin; }
    QLineEdit* GetDiffMax() const { return m_diffMax; }
    QDoubleSpinBox* GetShare() const { return m_share; }
    QRadioButton* GetScopeAll() const { return m_scopeAll; }

signals:
    /// Settings were written into these elements: their windows redraw.
    void settingsApplied(const QList<CMElement*>& elements);

private:
    void UpdateEnabling();
    /// The bound element went: its name and controls go too.
    void ElementGone();

    CMElementPtr<CMElement> m_element;
    bool m_comparison = false;
    TableLister m_lister;
    QLabel* m_name;
    QRadioButton* m_mainAuto;
    QRadioButton* m_mainManual;
    QRadioButton* m_diffAuto;
    QRadioButton* m_diffManual;
    QLineEdit* m_mainMin;
    QLineEdit* m_mainMax;
    QLineEdit* m_diffMin;
    QLineEdit* m_diffMax;
    QDoubleSpinBox* m_share;
    QRadioButton* m_scopeThis;
    QRadioButton* m_scopeAll;
};

/// Shows the open dialog, or creates and shows one.
CDlgCustomGraph* OpenCustomGraphDialog(QWidget* parent);
CDlgCustomGraph* GetCustomGraphDialog();
void CloseCustomGraphDialog();
