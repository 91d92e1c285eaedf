// The trim application table without its window: for every shell of the trim dialog's working
// database, the cavity each of its two faces looks at (with the face's own name when it has
// one) and whether the face carries trims; and the swap of a shell's two faces. A locked shell's
// faces are not swapped.
#pragma once

#include <QString>

#include <vector>

class CZoTrimDatabase;
class CZoTrimMapSet;

class CDlgModifyTrimAppli {
public:
    static constexpr int kResource = 5140;
    static constexpr int kExportTrimInfo = 4096;

    struct Cell {
        QString text;
        bool carriesTrims = false;
    };
    struct Row {
        QString shell;
        Cell faces[2];
        CZoTrimMapSet* set = nullptr;
    };

    explicit CDlgModifyTrimAppli(CZoTrimDatabase* working) : m_work(working) {}

    std::vector<Row> GetRows() const;
    /// Cavity of face `column - 1` of the row's shell (column 1 or 2); empty otherwise.
    QString CavityOfCell(int row, int column) const;
    /// Swaps the trims of the shell's two faces; false (nothing changed) when neither face
    /// carries trims, the shell is locked or a face has no cavity.
    bool SwapFaceTrims(const QString& shell);

private:
    CZoTrimDatabase* m_work;
};
