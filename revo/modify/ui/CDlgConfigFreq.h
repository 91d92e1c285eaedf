// The frequency configuration of a new model whose bands come from nowhere else (a model file
// read without its model text into an empty document): third-octave or octave bands, and the
// first and last band of the model, both chosen among third-octave bands. Without it such an
// import could only fail. The bands offered come from the settings (CConfigFreqChoice).
#pragma once

#include "modify/CConfigFreqChoice.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;

class CDlgConfigFreq : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = CConfigFreqChoice::kResource;

    /// Lays out the bands from the settings value.
    explicit CDlgConfigFreq(QWidget* parent = nullptr);
    /// Lays out the bands from `setting` (tests).
    CDlgConfigFreq(const QString& setting, QWidget* parent);

    QButtonGroup* GetDomainChoice() const { return m_domain; }
    QComboBox* GetFirstBox() const { return m_first; }
    QComboBox* GetLastBox() const { return m_last; }
    const CConfigFreqChoice& GetChoice() const { return m_choice; }

    /// The choice: domain type (COctaveManager's) and the centres of the first and last band.
    int GetDomainType() const { return m_choice.GetDomainType(); }
    double GetStartFreq() const { return m_choice.GetStartFreq(); }
    double GetEndFreq() const { return m_choice.GetEndFreq(); }

    /// Asks modally; true on OK with the choice.
    static bool Ask(QWidget* parent, int& domainType, double& startFreq, double& endFreq);

    void accept() override;

private:
    void Build();
    void OnBandChosen();
    void WriteControls();

    CConfigFreqChoice m_choice;
    QButtonGroup* m_domain;
    QComboBox* m_first;
    QComboBox* m_last;
};
