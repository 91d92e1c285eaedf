// Asks which known subsystem replaces a name that was not found.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;

class CDlgReplaceSubsystem : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5100;
    explicit CDlgReplaceSubsystem(QWidget* parent = nullptr);

    /// The candidates in table order; clears the Cancel caption option.
    void SetSubsystemTable(const CZoSubsystemTable& table);
    /// The name that was not found.
    void SetSubsystemName(const QString& name);
    /// Captions the Cancel button with string 8151 (set after the table).
    void SetCancelOption(bool on);
    /// The chosen candidate (set on OK).
    const QString& GetNewSubsystemName() const { return m_newName; }

    QComboBox* GetCombo() const { return m_combo; }
    QLabel* GetNameLabel() const { return m_label; }
    bool IsOkEnabled() const;
    QString GetCancelText() const;
    void OnSelectionChange(int index);
    void accept() override;

private:
    CZoSubsystemTable m_table;
    QString m_newName;
    QComboBox* m_combo;
    QLabel* m_label;
    QDialogButtonBox* m_buttons;
};
