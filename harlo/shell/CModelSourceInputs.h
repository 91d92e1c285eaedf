// The input-power list both model-source dialogs share: one row per file (name and folder), a
// file whose name is listed already is not added again, removal asks first, and the collected
// paths go to the link on OK.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CRevoProject;

class CModelSourceInputs {
public:
    /// One input-power row: file name and folder.
    struct InputRow {
        QString file;
        QString folder;
    };

    const std::vector<InputRow>& InputRows() const { return m_inputs; }
    /// Rows sorted ascending by file name, as the list shows them.
    std::vector<InputRow> SortedInputRows() const;
    /// Adds the chosen files; one whose name is listed already (from any folder) is skipped.
    void AddInputFiles(const QStringList& paths);
    /// Asks 2116 and removes the rows (indexes into InputRows()); false when nothing went.
    bool RemoveInputRows(std::vector<int> rows);
    /// "folder/file" of every row in list order.
    QStringList CollectInputPowers() const;

protected:
    /// The rows of the link's input-power files.
    void SetInputsFromLink(const CRevoProject& link);

    std::vector<InputRow> m_inputs;
};
