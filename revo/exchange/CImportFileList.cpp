/*
 * Edits an ordered list of file names by row number; rows outside it are ignored, and a move
 * returns the file's resulting row.
 */
#include "exchange/CImportFileList.h"

#include <algorithm>

void CImportFileList::Add(const QStringList& chosen)
{
    for (const QString& file : chosen)
        m_files.prepend(file);
}

void CImportFileList::Remove(const QList<int>& rows)
{
    QList<int> sorted = rows;
    // Going from the highest row down keeps the remaining numbers valid; a duplicate row would
    // remove a neighbour too.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        if (row >= 0 && row < m_files.size())
            m_files.removeAt(row);
}

int CImportFileList::MoveUp(int row)
{
    if (row <= 0 || row >= m_files.size())
        return row;
    m_files.swapItemsAt(row, row - 1);
    return row - 1;
}

int CImportFileList::MoveDown(int row)
{
    if (row < 0 || row + 1 >= m_files.size())
        return row;
    m_files.swapItemsAt(row, row + 1);
    return row + 1;
}
