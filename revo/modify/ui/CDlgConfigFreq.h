// The frequency configuration of a new model whose bands come from nowhere else (a model file
// read without its model text into an empty document): third-octave or octave bands, and the
// first and last band of the model. Without it such an import could only fail.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;

class CDlgConfigFreq : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5113;
    /// The bands offered: every band of the domain from 20 Hz to 20 kHz.
    static constexpr double kLowest = 20.0;
    static constexpr double kHighest = 20000.0;

    explicit CDlgConfigFreq(QWidget* parent = nullptr);

    QButtonGroup* GetDomainChoice() const { return m_domain; }
    QComboBox* GetFirstBox() const { return m_first; }
    QComboBox* GetLastBox() const { return m_last; }

    /// The choice: domain type (COctaveManager's) and the centres of the first and last band.
    int GetDomainType() const;
    double GetStartFreq() const;
    double GetEndFreq() const;

    /// Asks modally; true on OK with the choice.
    static bool Ask(QWidget* parent, int& domainType, double& startFreq, double& endFreq);

    void accept() override;

private:
    void FillBands();

    QButtonGroup* m_domain;
    QComboBox* m_first;
    QComboBox* m_last;
};
