// The rules of the trim part definition dialog: the sheet-metal parts of a model project's trim
// database, edited on copies. A part is listed under every cavity it faces; its subsystems are
// picked from the faces of the chosen cavity, and a subsystem belongs to one part at most, so
// picking it for one part takes it from the part that held it. OK replaces the database's parts
// by the copies; Cancel leaves the database as it was. A locked panel is never moved between
// parts, and a part holding one is not deleted.
//
// CDlgAddPart holds the rules of the small dialog that asks a part's number and name.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CASEAModelData;
class CHSEAProject;
class CModelData;
class CZoSheetMetal;
class CZoTrimDatabase;

using CSheetMetalList = std::vector<std::unique_ptr<CZoSheetMetal>>;

class CDlgAddPart {
public:
    static constexpr int kResource = 5131;
    enum class EResult { Stay, Ok, Cancel };

    /// `index` -1 asks for a new part, else edits the part at that position of `parts`.
    CDlgAddPart(const CSheetMetalList& parts, int index);

    bool IsNew() const { return m_index < 0; }
    /// The texts the edits start with (empty for a new part).
    QString GetNumberText() const;
    QString GetNameText() const;
    /// OK is enabled exactly when both edits hold text.
    static bool CanOk(const QString& number, const QString& name) { return !number.isEmpty() && !name.isEmpty(); }
    /// OK: a number that is no whole number stays with a message naming the field; a new part
    /// equal to an existing one stays with message 7866; an edit equal to any part (itself
    /// unchanged included) cancels.
    EResult Check(const QString& number, const QString& name);
    int GetPartNo() const { return m_number; }
    const QString& GetPartName() const { return m_name; }

private:
    const CSheetMetalList& m_parts;
    int m_index;
    int m_number = 0;
    QString m_name;
};

class CDlgDefinePart {
public:
    static constexpr int kResource = 5130;

    CDlgDefinePart(CHSEAProject* project, int modelIndex);
    ~CDlgDefinePart();
    CDlgDefinePart(const CDlgDefinePart&) = delete;
    CDlgDefinePart& operator=(const CDlgDefinePart&) = delete;

    /// False without a trim database.
    bool IsValid() const { return m_db != nullptr; }
    CHSEAProject* GetModelProject() const { return m_project; }
    int GetModelIndex() const { return m_modelIndex; }
    /// "number name".
    static QString Label(const CZoSheetMetal& part);

    /// The geometry model's cavities, each once, in model order.
    const QStringList& GetCavities() const { return m_cavities; }
    /// Chooses a cavity: no part is chosen then.
    void ChooseCavity(const QString& cavity);
    const QString& GetCavity() const { return m_cavity; }
    /// Labels of the parts that face the chosen cavity, in part order.
    QStringList GetPartLabels() const;
    void ChoosePart(const QString& label);
    const QString& GetPartLabel() const { return m_partLabel; }
    /// The chosen part's subsystems among the chosen cavity's, in the cavity function's column
    /// order (none without a cavity function).
    QStringList GetSubsystems() const;

    /// The picker's choice: the chosen cavity's faces (a shell's name, else "Face %d").
    QStringList GetPickerChoices() const;
    /// The subsystems the cavity's other parts hold (shown grey, still pickable).
    QStringList GetPickerMarked() const;

    /// Appends a new part facing only the chosen cavity.
    void AddPart(int number, const QString& name);
    /// Renumbers and renames the part of a label; false when there is none.
    bool EditPart(const QString& label, int number, const QString& name);
    /// Deletes the part of a label after the user's confirmation (7864); false when nothing was
    /// deleted (no such part, not confirmed, or it holds a locked panel).
    bool DeletePart(const QString& label);
    /// Gives the picked subsystem to the chosen part, taking it from the first part that held
    /// it (message 7863); false when nothing changed.
    bool AddPickedSubsystem(const QString& name);
    /// Removes a subsystem from the chosen part after confirmation (7865); false when nothing
    /// changed.
    bool RemoveSubsystem(const QString& name);

    /// The working parts (OK is enabled once one of them changed).
    const CSheetMetalList& GetParts() const { return m_parts; }
    int IndexOfLabel(const QString& label) const;
    bool IsModified() const { return m_modified; }

    /// OK: the database's parts are replaced by copies of the working parts. The per-part
    /// functions of the cavities are made again on demand: the document drops them.
    bool Commit();

private:
    CZoSheetMetal* ChosenPart() const;
    bool IsPanelLocked(const QString& subsystem) const;

    CHSEAProject* m_project;
    int m_modelIndex;
    CASEAModelData* m_data = nullptr;
    CModelData* m_model = nullptr;
    CZoTrimDatabase* m_db = nullptr;
    CSheetMetalList m_parts;
    QStringList m_cavities;
    QString m_cavity;
    QString m_partLabel;
    bool m_modified = false;
};
