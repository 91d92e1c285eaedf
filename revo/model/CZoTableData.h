// The grid side of a result table: the operations through which the data-table windows, the
// contribution viewers, the clipboard and the automation layer read a table page by page (one
// page per band). A result table is a band function and this interface at once; members override
// what they show and keep the defaults for the rest. Also the helpers the contribution tables
// share: the band text of their exports and the rank palette that paints subsystems by share.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// A block of grid cells, both corners included.
struct CZoTableRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

class CZoTableData {
public:
    virtual ~CZoTableData() = default;

    /// Background colour of a cell as 0x00BBGGRR; 0 for the grid's own.
    virtual uint32_t GetTableCellColor(int row, int col, int band) const;
    /// Appends the cell's text at precision 0 (the windows select the subsystems it names).
    virtual void GetSelection(int row, int col, int band, QStringList& list) const;
    /// Takes an edited cell; false when the table is read-only.
    virtual bool ChangeDataValue(int row, int col, int band, const QString& text);
    /// Appends the table's text export (or a block of it) to `out`; false when it has none.
    virtual bool CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const;
    /// Takes a pasted block with its top-left cell at (row, col) of a band (row 0 and column 0
    /// are headings); false, changing nothing, when the table takes no paste there.
    virtual bool PasteFromClipboard(const QString& text, int row, int col, int band);
    /// Takes back the table's last change (an edited cell or a paste): the band to show, or -1
    /// when there is nothing to undo.
    virtual int UndoData();
    /// True while the table holds a change to take back.
    virtual bool CanUndoData() const;
    virtual QString GetTableCellData(int row, int col, int band, int precision) const = 0;
    virtual int GetTableRowCount(int band) const = 0;
    virtual int GetTableColCount(int band) const = 0;
    /// Number of pages (bands).
    virtual int GetTableFreqCount() const = 0;
    /// The page's label: its band centre as the tables show frequencies.
    virtual QString GetFreqIndicator(int band) const = 0;
    virtual int GetTableIndexCount() const { return 0; }
    virtual QString GetTableIndexText(int) const { return QString(); }

    // --- helpers of the contribution tables ----------------------------------------------------
    /// A band frequency in the contribution exports: "%3.3f" cut at the first '0' after the point,
    /// the point dropped when that '0' follows it directly (125, 31.5, 1250).
    static QString ExportFrequencyText(double freq);
    /// Index 0..15 of `value` against the band's top value; clamped, and 0 for a zero top.
    static int RankPaletteIndex(double value, double top);
    /// The palette entry as 0x00BBGGRR (index clamped to 0..15).
    static uint32_t RankPaletteColor(int index);
};
