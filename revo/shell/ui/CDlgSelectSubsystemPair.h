// The pair chooser: a first subsystem from the candidates, then a second one from those the
// model (or a given result) connects to it; each name marked by its own wave choice. Modal, or
// modeless with the single chooser's protocol (message 5070). Its model project and connection
// data are held by guard: when either goes it cancels.
#pragma once

#include "element/CMElementGuard.h"
#include "element/CZoSubsystemTable.h"

#include <QDialog>

class CHSEAProject;
class CMElement;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;

class CDlgSelectSubsystemPair : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5070;

    explicit CDlgSelectSubsystemPair(CHSEAProject* project, QWidget* parent = nullptr);

    /// Binds the dialog to another model project (a modeless one reused for another model); set
    /// the kind again afterwards.
    void SetProject(CHSEAProject* project);
    CHSEAProject* GetProject() const;

    void SetSubsystemKind(int kind);
    void SetSubsystemTable(const CZoSubsystemTable& table);
    const CZoSubsystemTable& GetSubsystemTable() const { return m_candidates; }
    void SetTitle(const QString& title);
    /// For both names.
    void EnableWaveChoice(bool enable);
    /// Presets both names: the dialog then offers exactly those two.
    void SetSubsystemNames(const QString& first, const QString& second);
    /// The first name itself may be chosen second (TRUE at start).
    void SetAllowSame(bool allow) { m_allowSame = allow; }
    /// The second list holds only what is connected to the first name (TRUE at start).
    void SetConnectedOnly(bool connectedOnly) { m_connectedOnly = connectedOnly; }
    /// The data telling the connections when it is a result (else the model's analytical data).
    void SetConnectionData(CMElement* data) { m_data.Reset(data); }
    void SetModeless(bool modeless, int tag = 0, bool alternateCode = false);

    /// The two names, marked on OK.
    QString GetSubsystemName1() const { return m_names[0]; }
    QString GetSubsystemName2() const { return m_names[1]; }

    QComboBox* GetCombo(int which) const { return m_combos[which & 1]; }
    int GetWaveRadio(int which) const;
    void SetWaveRadio(int which, int position);
    bool IsOkEnabled() const;
    /// Selection changes of the user (what the combos' signals call).
    void OnFirstChanged(int index);
    void OnSecondChanged(int index);

    void accept() override;
    void reject() override;

signals:
    void Notify(int message, int wParam, int lParam);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Start();
    void ApplyWaveChoice();
    void FillCombos();

    CMElementPtr<CHSEAProject> m_project;
    CZoSubsystemTable m_candidates;
    QString m_names[2];
    bool m_preset = false;
    bool m_waveEnabled = true;
    bool m_allowSame = true;
    bool m_connectedOnly = true;
    CMElementGuard m_data;
    bool m_modeless = false;
    int m_tag = 0;
    bool m_alternate = false;
    bool m_started = false;

    QComboBox* m_combos[2];
    QButtonGroup* m_waves[2];
    QDialogButtonBox* m_buttons;
};
