// The experimental energy-ratio wizard: the project page (the SEA modeller's project file and the
// cavity) and the local-point page (the measurement points to keep). Finish runs the update of
// CPSheetSelectCavExpRes; the wizard reports whether it succeeded.
#pragma once

#include <QWizard>

#include <memory>

class CHSEAProject;
class CPSheetSelectCavExpRes;
class QComboBox;
class QLineEdit;
class QListWidget;

class CPSheetSelectCavExpResWnd : public QWizard {
    Q_OBJECT
public:
    explicit CPSheetSelectCavExpResWnd(CHSEAProject* base, QWidget* parent = nullptr);
    ~CPSheetSelectCavExpResWnd() override;

    CPSheetSelectCavExpRes& Logic() { return *m_logic; }
    QComboBox* GetCavityCombo() const { return m_cavity; }
    QLineEdit* GetPathEdit() const { return m_path; }
    QListWidget* GetLocalPoints() const { return m_points; }
    /// Whether the last Finish updated the base model.
    bool Updated() const { return m_updated; }

    bool validateCurrentPage() override;
    void initializePage(int id) override;

private:
    std::unique_ptr<CPSheetSelectCavExpRes> m_logic;
    QComboBox* m_cavity;
    QLineEdit* m_path;
    QListWidget* m_points;
    bool m_updated = false;
};
