// The single subsystem chooser: a combo of candidate subsystems (plain names), a wave choice
// that marks the chosen name, and the name remembered for the program run. Runs modally, or
// modelessly telling its parent through Notify and never closing itself. It holds its model
// project by guard: when that model goes it cancels (a modeless one tells its parent to close it).
#pragma once

#include "element/CMElementGuard.h"
#include "element/CZoSubsystemTable.h"

#include <QDialog>

class CColorComboBox;
class CHSEAProject;
class QButtonGroup;
class QDialogButtonBox;
class QPushButton;

class CDlgSelectSubsystem : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5071;
    /// wParam of Notify: OK, OK with the alternate code, Cancel.
    static constexpr int kNotifyOk = 1;
    static constexpr int kNotifyAlternate = 4801;
    static constexpr int kNotifyCancel = 2;

    explicit CDlgSelectSubsystem(CHSEAProject* project, QWidget* parent = nullptr);

    /// Binds the dialog to another model project (a modeless one reused for another model); set
    /// the kind again afterwards.
    void SetProject(CHSEAProject* project);
    CHSEAProject* GetProject() const;

    /// Candidates of a kind of the model (5 shells, 8 type-6 subsystems, 9 all; else none).
    void SetSubsystemKind(int kind);
    /// Candidates from names, wave marks removed, each once.
    void SetSubsystemTable(const CZoSubsystemTable& table);
    const CZoSubsystemTable& GetSubsystemTable() const { return m_candidates; }
    /// An empty text changes nothing.
    void SetTitle(const QString& title);
    void EnableWaveChoice(bool enable);
    bool IsWaveChoiceEnabled() const { return m_waveEnabled; }
    /// Greys (0xCECECE) the items named in the table; every other item gets colour 0.
    void MarkItems(const CZoSubsystemTable& table);
    /// The chosen name, marked by the wave choice when it is enabled and there is a model.
    QString GetSubsystemName() const;

    /// For modeless use: set before the dialog is shown.
    void SetModeless(bool modeless, int tag = 0, bool alternateCode = false);
    /// Opens with no entry chosen, not the name remembered for the run: for a choice where a
    /// missed click must not take the subsystem last chosen elsewhere.
    void PresetNothing() { m_name.clear(); }

    /// The controls' state.
    CColorComboBox* GetCombo() const { return m_combo; }
    int GetWaveRadio() const;
    void SetWaveRadio(int position);
    bool IsOkEnabled() const;

    void accept() override;
    void reject() override;

signals:
    /// Modeless: (5071, 1 / 4801 / 2, tag) to the parent.
    void Notify(int message, int wParam, int lParam);
    /// The user picked a subsystem: the 3D model windows select it.
    void SubsystemHighlighted(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Start();
    void FillCombo();
    void ApplyWaveChoice();
    void ReadControls();
    void OnSelectionChange(int index);

    CMElementPtr<CHSEAProject> m_project;
    CZoSubsystemTable m_candidates;
    QString m_name;
    bool m_waveEnabled = true;
    int m_waveRadio = -1;
    bool m_modeless = false;
    int m_tag = 0;
    bool m_alternate = false;
    bool m_started = false;

    CColorComboBox* m_combo;
    QButtonGroup* m_waves;
    QDialogButtonBox* m_buttons;
};
