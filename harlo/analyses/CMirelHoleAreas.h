// The hole areas of a SYSTEM's trim parts as the post-processor's worksheets give them: the
// list table of the SYSTEM (all parts, then each part) and one table per panel. Each figure is
// a sum over the worksheets of the SYSTEM's parts. The worksheets and their layers' part
// numbers are read once per load: the figures are the same, the calls far fewer.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CQuillWrapper;
class CQuillWorksheet;

class CMirelHoleAreas {
public:
    /// `worksheetParts`: the SYSTEM's part names, each naming a worksheet.
    CMirelHoleAreas(CQuillWrapper& quill, const QStringList& worksheetParts);
    ~CMirelHoleAreas();
    CMirelHoleAreas(const CMirelHoleAreas&) = delete;
    CMirelHoleAreas& operator=(const CMirelHoleAreas&) = delete;

    /// The hole area of `subsystem` (empty: the whole SYSTEM) summed over the worksheets: with
    /// an empty part number the worksheet's own figure; otherwise that of its first layer whose
    /// part number, bracket tag removed, is `partNumber` (no such layer adds nothing). A part
    /// without a worksheet adds nothing. Throws when the server fails, CHarloUserException when
    /// a worksheet it listed cannot be had (its message shown).
    double Sum(const QString& subsystem, const QString& partNumber, bool all);

    struct Tables {
        std::vector<double> list;                     ///< 0: all parts; k+1: part k
        std::vector<std::vector<double>> subsystems;  ///< the same per subsystem, in order
    };
    /// Fills `out` for the parts and subsystems given. `cancelled` is asked after each part's
    /// figure; a true answer ends the load with false. `step` after the list and each subsystem.
    bool Load(const QStringList& partNumbers, const QStringList& subsystems, Tables& out,
              const std::function<bool()>& cancelled, const std::function<void()>& step);

private:
    struct Sheet;
    void ReadSheets();

    CQuillWrapper& m_quill;
    QStringList m_worksheetParts;
    bool m_read = false;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};
