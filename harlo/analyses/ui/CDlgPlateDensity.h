// "Set Area Density of Panels": per model of the FEM transfer, the panels of the sheet's SYSTEM
// with their thickness, their initial area density and the area density the user edits. Edits
// go straight into the model's plate properties when the model changes or the dialog closes;
// a value within 1 % of the stored one is left alone, and one that is not a positive number is
// refused with a message.
#pragma once

#include "element/CZoArray.h"

#include <QDialog>
#include <QString>

#include <vector>

class CHarloSystem;
class QComboBox;
class QTableWidget;

class CDlgPlateDensity : public QDialog {
    Q_OBJECT
public:
    CDlgPlateDensity(const QString& system, const CZoArray<int>& models, QWidget* parent = nullptr);
    ~CDlgPlateDensity() override;

    /// Whether any area density was changed.
    bool IsChanged() const { return m_changed; }
    QComboBox* GetModelCombo() const { return m_combo; }
    /// Row 0 holds the headers, one row per panel below.
    QTableWidget* GetGrid() const { return m_grid; }
    /// The grid as tab-separated text (what "Copy Table" puts on the clipboard).
    QString TableText() const;
    /// Writes the edited column back into the current model's plate properties.
    void ReadBack();

    void done(int result) override;

private:
    void Fill();
    void OnModelChanged(int position);
    void OnCopyTable();

    QString m_system;
    CZoArray<int> m_models;
    std::vector<CHarloSystem*> m_systems;
    int m_current = -1;
    bool m_changed = false;
    QComboBox* m_combo = nullptr;
    QTableWidget* m_grid = nullptr;
};
