// The file list of a page of the model-file sheet (post-processor workbooks, experimental data):
// files added at the top, the selected row removed or moved one place up or down.
#pragma once

#include <QStringList>

class CImportFileList {
public:
    const QStringList& GetFiles() const { return m_files; }
    void SetFiles(const QStringList& files) { m_files = files; }
    /// The files of one add action, each inserted at the top: the last chosen ends first.
    void Add(const QStringList& chosen);
    /// Removes the rows given (any order).
    void Remove(const QList<int>& rows);
    /// Swaps the row with its upper neighbour; the new row of the moved file (unchanged at the top).
    int MoveUp(int row);
    /// Swaps the row with its lower neighbour; the new row (unchanged at the bottom).
    int MoveDown(int row);

private:
    QStringList m_files;
};
