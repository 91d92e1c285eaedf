// A report list whose cells each carry their own text colour, background colour and font style
// (bold, italic, underline, strike-out): the colour bar of the result views shows a value per
// row beside a coloured cell with it. Each row has a style record (standing for the row and its
// column 0) with one record per further column; a selected row shows the selection colours in
// every cell but keeps each cell's font.
#pragma once

#include <QColor>
#include <QFont>
#include <QTableWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

/// The style record of one cell; the record of column 0 stands for the row.
struct iLS_item {
    enum Flags {
        kBold = 0x01,
        kItalic = 0x02,
        kUnderline = 0x04,
        kStrikeOut = 0x08,
        kTextColor = 0x10,   ///< use the text colour
        kBkColor = 0x20,     ///< use the background colour
        kFontMask = 0x0F,
    };

    std::int32_t userData = 0;   ///< the row's data value given by the control's user
    bool userDataSet = false;
    int styleFlags = 0;
    bool fontStyleSet = false;   ///< any of the font bits is set
    QColor textColor;
    QColor bkColor;
    /// Row records only: one record per column after the first.
    std::vector<std::unique_ptr<iLS_item>> cells;
    /// The font made from the style bits, created on first use.
    std::optional<QFont> font;
};

class CListCtrlStyled : public QTableWidget {
    Q_OBJECT
public:
    explicit CListCtrlStyled(QWidget* parent = nullptr);
    ~CListCtrlStyled() override;

    /// Inserts a column (`width` and `subItem` only when not -1); the column's index, -1 when it
    /// could not be inserted. Every existing row gets a record for it.
    int InsertColumn(int index, const QString& heading, Qt::Alignment format = Qt::AlignLeft, int width = -1,
                     int subItem = -1);
    /// Inserts a row with a new row record (holding `userData` when `hasUserData`); the new row's
    /// index.
    int InsertItem(int row, const QString& text, bool hasUserData = false, std::int32_t userData = 0);
    /// Stores the row's user data and marks it set; false for a row that does not exist.
    bool SetItemData(int row, std::int32_t value);
    /// The row's user data; 0 when none was given.
    std::int32_t GetItemData(int row) const;
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    /// Stores the cell's style flags (iLS_item::Flags) and forgets its cached font.
    bool SetCellStyle(int row, int column, int flags, bool redraw = true);
    /// Stores the cell's background colour, used only while its kBkColor flag is set.
    bool SetCellBkColor(int row, int column, const QColor& color, bool redraw = true);
    /// Stores the cell's text colour, used only while its kTextColor flag is set.
    bool SetCellTextColor(int row, int column, const QColor& color, bool redraw = true);
    bool DeleteItem(int row);
    bool DeleteAllItems();
    int GetItemCount() const { return rowCount(); }

    /// The record of a cell: the row record for column 0, its k-th cell record for k > 0; null
    /// when the row or the record does not exist.
    iLS_item* GetCellRecord(int row, int column) const;
    /// How many row records the list holds (for checks that every record is freed).
    static int LiveRecordCount();

    /// What a cell is drawn with: text and background colour, and the font (none: the list's).
    struct CellLook {
        QColor text;
        QColor background;
        std::optional<QFont> font;
    };
    /// The look of a cell after its record's style, for a selected row or not.
    CellLook ResolveCellStyle(int row, int column, bool selected) const;

private:
    class Delegate;
    std::vector<std::unique_ptr<iLS_item>> m_rows;
    QColor m_selText;
    QColor m_selBack;
};
