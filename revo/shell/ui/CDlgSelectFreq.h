// Chooses one frequency band of a band table.
#pragma once

#include <QDialog>

class COctaveManager;
class QComboBox;
class QDialogButtonBox;

class CDlgSelectFreq : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5116;
    explicit CDlgSelectFreq(const COctaveManager& bands, QWidget* parent = nullptr);
    /// The chosen band's index (set on OK; -1 before).
    int GetFreqIndex() const { return m_index; }
    QComboBox* GetCombo() const { return m_combo; }
    bool IsOkEnabled() const;
    /// The user chose a band.
    void OnSelectionChange(int index);
    void accept() override;

private:
    QComboBox* m_combo;
    QDialogButtonBox* m_buttons;
    int m_index = -1;
};
