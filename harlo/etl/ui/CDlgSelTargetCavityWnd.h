// "Select Target Cavities for Calculation": the (target, source) cavity pairs of one run, edited
// in place in the level dialog's lists, on the rules of CDlgSelTargetCavity.
#pragma once

#include "etl/CDlgSelTargetCavity.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTableWidget;

class CDlgSelTargetCavityWnd : public QDialog {
    Q_OBJECT
public:
    CDlgSelTargetCavityWnd(const CHarloModelData* model, CZoArray<int>* targets, CZoArray<int>* sources,
                           QWidget* parent = nullptr);

    QComboBox* Targets() const { return m_targets; }
    QComboBox* Sources() const { return m_sources; }
    QCheckBox* ChangeSource() const { return m_change; }
    QTableWidget* Pairs() const { return m_pairs; }
    void Add();
    void Delete();

private:
    void Fill();

    CDlgSelTargetCavity m_rules;
    QComboBox* m_targets;
    QComboBox* m_sources;
    QCheckBox* m_change;
    QTableWidget* m_pairs;
};
