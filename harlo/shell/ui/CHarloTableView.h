// The base of the design program's grid views (the project window, and the result tables to
// come): a table with the program's fonts and two cell styles, built by SetupGrid and filled by
// FillGrid, and rebuilt only on the program-wide refresh (hint 0x2400) from another view. Its
// selection copies to the clipboard as tab-separated text.
#pragma once

#include "shell/IHarloView.h"

#include <QFont>
#include <QTableView>

class QStandardItem;
class QStandardItemModel;

class CHarloTableView : public QTableView, public IHarloView {
    Q_OBJECT
public:
    /// The font's point size, and the family tried first (a Japanese-capable one).
    static constexpr int kFontPointSize = 9;
    static inline const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");

    explicit CHarloTableView(QWidget* parent = nullptr);
    ~CHarloTableView() override;

    /// The first fill: SetupGrid, then FillGrid, under the wait cursor.
    virtual void OnInitialUpdate();
    /// Refills on hint 0x2400 from another view; any other hint or its own leaves the grid.
    void OnUpdate(IHarloView* sender, int hint) override;

    QStandardItemModel* GridModel() const { return m_model; }
    const QFont& NormalFont() const { return m_normalFont; }
    const QFont& BoldFont() const { return m_boldFont; }
    /// How often the grid was filled (the initial fill included).
    int GetFillCount() const { return m_nFills; }
    /// True once the grid has been set up.
    bool HasGrid() const { return m_bSetUp; }

    /// The selected cells as tab-separated lines; false when nothing is selected.
    bool CopySelection();
    bool HasSelection() const;

    /// Sets the item's text to n ("%ld") and marks the value as a number.
    static void SetStyleIntValue(QStandardItem* item, long n);
    /// The header style: white, black text, normal font, centred, wrapped, not selectable.
    void ApplyHeaderStyle(QStandardItem* item) const;
    /// The cell style: black text, normal font, vertically centred.
    void ApplyCellStyle(QStandardItem* item) const;

protected:
    virtual void SetupGrid() = 0;
    virtual void FillGrid() = 0;
    /// True while FillGrid runs: cell changes then are the program's, not the user's.
    bool IsFilling() const { return m_bFilling; }
    /// Marks cell changes the view makes itself outside FillGrid.
    void SetFilling(bool filling) { m_bFilling = filling; }

private:
    void RunFill();

    QStandardItemModel* m_model;
    QFont m_normalFont;
    QFont m_boldFont;
    bool m_bSetUp = false;
    bool m_bFilling = false;
    int m_nFills = 0;
};
