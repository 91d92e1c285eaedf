// The rules of the "Define SYSTEM" dialog without its widgets: the SYSTEM list of one model and
// one kind with check boxes and (in the default model) display orders, the members of a SYSTEM,
// rename, add, edit, delete, and import and export of SYSTEM definition files. Check boxes and
// display orders wait for OK; every other change goes into the project at once and is noted in
// IsModified() so the window marks the document modified however the dialog ends.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSystemGroup;
class CZoStringList;

class CDlgDefSystemComponents {
public:
    /// One row of the SYSTEM list.
    struct Row {
        QString name;
        int value = 0;      ///< the display order in the default model, else 1 or 0
        bool checked = false;
    };

    /// Model `model` of `project`; kind 1 structural, anything else acoustic.
    void SetModel(CHarloProject* project, int model, int kind);
    /// Rebuilds the name mapping and fills the list (the dialog's start).
    void Init();

    bool IsDefaultModel() const { return m_nModel == 1; }
    bool IsStructural() const { return m_nKind == 1; }
    int GetModelIndex() const { return m_nModel; }
    int GetKind() const { return m_nKind; }
    CHarloModelData* GetModel() const { return m_pModel; }
    CHarloSystemGroup* GetSystemGroup() const;
    QString GetTitle() const;

    const std::vector<Row>& Rows() const { return m_rows; }
    /// Whether this model has the SYSTEM of `row` (a model added later has none until its parts
    /// are chosen with Edit SYSTEM; a tick alone would not stay).
    bool HasSystem(int row) const;
    /// The question asked when such a row is ticked.
    QString AskDefineText(int row) const;
    void FillSystemList();
    /// The check box of a row: 1 or 0 as the row's value.
    void SetChecked(int row, bool checked);
    /// A typed display order: decimal, negative values as 0 (default model only).
    void SetOrderText(int row, const QString& text);
    /// The text of the display-order cell.
    QString OrderText(int row) const;
    /// "Check All".
    void CheckAll(bool checked);
    /// Members of the SYSTEM of that name in this model: plates then cavities, each once, sorted.
    QStringList Members(const QString& name) const;

    /// Renames in every model; false (with message 2142) when another row has the name; an
    /// empty name does nothing.
    bool Rename(int row, const QString& newName);
    /// After the new-SYSTEM dialog's OK with the SYSTEM's full name.
    void OnSystemAdded(const QString& fullName);
    /// After the edit dialog's OK: the SYSTEM's results and parts are cleared.
    void OnSystemEdited(const QString& name);
    /// Asks 2144, then removes the SYSTEM from every model. False when nothing was deleted.
    bool DeleteSystem(int row);
    /// Asks 2180 before the file dialog; false stops the import.
    bool ConfirmImport() const;
    /// Reads the file (empty path: cancelled) and rebuilds the lists; "Process is failed." on failure.
    bool Import(const QString& path);
    bool Export(const QString& path);
    /// OK: writes orders or enabled flags into every model and sets the model's level.
    void Ok();

    bool IsModified() const { return m_bModified; }

private:
    void SetSystemValue(int row, int value);
    const CZoStringList* NameList() const;

    CHarloProject* m_pProject = nullptr;
    CHarloModelData* m_pModel = nullptr;
    int m_nModel = -1;
    int m_nKind = 2;
    std::vector<Row> m_rows;
    bool m_bModified = false;
};
