// "Edit Input Subsystems" with its modeless picker "Select Subsystems": the model's input
// subsystems of one kind, added one pick after the other and deleted in a group, on the rules of
// CDlgEditInputSubsystems.
#pragma once

#include "shell/CDlgEditInputSubsystems.h"

#include <QDialog>

class QComboBox;
class QListWidget;

class CDlgSelSubsystemsWnd : public QDialog {
    Q_OBJECT
public:
    /// The open picker or a new one (child of `parent`), shown.
    static CDlgSelSubsystemsWnd* OpenSelSubsystemsDialog(QWidget* parent);
    static CDlgSelSubsystemsWnd* GetSelSubsystemsDialog();
    static void CloseSelSubsystemsDialog();

    /// The combo box's choices, in the order given (the box sorts them).
    void SetChoices(const QStringList& names);
    QComboBox* Combo() const { return m_combo; }
    QString GetPicked() const { return m_picked; }
    /// Nothing chosen and nothing typed, for the next pick.
    void ClearPick();
    void accept() override;
    void reject() override;

signals:
    /// A pick was made (the original's message 0x240A to the parent).
    void picked();

private:
    explicit CDlgSelSubsystemsWnd(QWidget* parent);

    QComboBox* m_combo;
    QString m_picked;
};

class CDlgEditInputSubsystemsWnd : public QDialog {
    Q_OBJECT
public:
    CDlgEditInputSubsystemsWnd(CHarloProject* project, int model, int kind, QWidget* parent = nullptr);
    ~CDlgEditInputSubsystemsWnd() override;

    QListWidget* List() const { return m_list; }
    CDlgEditInputSubsystems& Rules() { return m_rules; }
    void Add();
    void Delete();
    void accept() override;

private:
    void Fill();

    CDlgEditInputSubsystems m_rules;
    QListWidget* m_list;
};
