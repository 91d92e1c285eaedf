// The trim part definition dialog over CDlgDefinePart: cavities, the parts facing the chosen
// cavity, the chosen part's subsystems, and a modeless picker of the cavity's faces (the other
// parts' subsystems grey). The part number and name dialog (CDlgAddPartWnd) and the picker
// (CDlgPartPicker) belong to it alone.
#pragma once

#include "modify/CDlgDefinePart.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The part's number and name; OK is enabled while both hold text.
class CDlgAddPartWnd : public QDialog {
    Q_OBJECT
public:
    CDlgAddPartWnd(const CSheetMetalList& parts, int index, QWidget* parent = nullptr);
    QLineEdit* GetNumberEdit() const { return m_number; }
    QLineEdit* GetNameEdit() const { return m_name; }
    QPushButton* GetOkButton() const;
    int GetPartNo() const { return m_rules.GetPartNo(); }
    QString GetPartName() const { return m_rules.GetPartName(); }
    void accept() override;

private:
    CDlgAddPart m_rules;
    QLineEdit* m_number;
    QLineEdit* m_name;
    QDialogButtonBox* m_buttons;
};

/// The modeless picker: the chosen cavity's faces; Add hands the chosen one to the dialog.
class CDlgPartPicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5071;
    explicit CDlgPartPicker(QWidget* parent);
    void SetChoices(const QStringList& choices, const QStringList& marked);
    QListWidget* GetList() const { return m_list; }
    QPushButton* GetAddButton() const { return m_add; }

signals:
    void Picked(const QString& name);

private:
    QListWidget* m_list;
    QPushButton* m_add;
};

class CDlgDefinePartWnd : public QDialog {
    Q_OBJECT
public:
    CDlgDefinePartWnd(CHSEAProject* project, int modelIndex, QWidget* parent = nullptr);
    ~CDlgDefinePartWnd() override;

    CDlgDefinePart& GetRules() { return m_rules; }
    QComboBox* GetCavityBox() const { return m_cavities; }
    QListWidget* GetPartList() const { return m_parts; }
    QListWidget* GetSubsystemList() const { return m_subsystems; }
    QPushButton* GetButton(int id) const;
    QPushButton* GetOkButton() const;
    /// The open picker, null when closed.
    CDlgPartPicker* GetPicker() const { return m_picker; }

    void AddPart();
    void EditPart();
    void DeletePart();
    void OpenPicker();
    void RemoveSubsystem();
    void accept() override;

private:
    void OnCavityChosen();
    void OnPartChosen();
    void FillPartList();
    void FillSubsystemList();
    void RefreshPicker();
    void ClosePicker();
    void UpdateButtons();

    CDlgDefinePart m_rules;
    QComboBox* m_cavities;
    QListWidget* m_parts;
    QListWidget* m_subsystems;
    QPushButton* m_addPart;
    QPushButton* m_deletePart;
    QPushButton* m_addSubsystem;
    QPushButton* m_removeSubsystem;
    QDialogButtonBox* m_buttons;
    QPointer<CDlgPartPicker> m_picker;
};
