// The drawn grid of a design sheet: it paints the cells its sheet (acoustic or structural)
// fills, keeps the five header rows in place while the body scrolls, turns a click into the
// sheet's cell action, and renders the table onto printed pages or into an image, so that a
// sheet can be handed on as a PDF or a picture.
#pragma once

#include "shell/IHarloView.h"

#include <QAbstractScrollArea>

#include <memory>

class CHarloSheet;
class CHarloSheetDoc;
class QImage;
class QPainter;

class CHarloSheetView : public QAbstractScrollArea, public IHarloView {
    Q_OBJECT
public:
    CHarloSheetView(CHarloSheetDoc& doc, QWidget* parent = nullptr);
    ~CHarloSheetView() override;

    CHarloSheet& GetSheet() const { return *m_sheet; }
    CHarloSheetDoc& GetDocument() const { return m_doc; }
    void Detach();

    /// The first fill (the grid set-up, then its values).
    void OnInitialUpdate();
    /// Refills on the program-wide refresh; any update refreshes the frame's bar.
    void OnUpdate(IHarloView* sender, int hint) override;

    /// The size of the whole table in pixels.
    QSize TableSize() const;
    /// Paints the whole table with its top-left corner at the painter's origin.
    void Render(QPainter& painter) const;
    /// The whole table as an image.
    QImage GrabTable() const;
    /// Prints the table at the size the window shows it onto landscape pages of a PDF file: as
    /// many pages as it needs, each with the header rows and the row heads of the columns it
    /// shows. False with the reason in `error` when it cannot be written (a file already there
    /// is then left as it was).
    bool PrintToPdf(const QString& path, QString* error = nullptr) const;
    /// Saves the table's image as a PNG file, the same way.
    bool SaveImage(const QString& path, QString* error = nullptr) const;
    /// The grid cell under a viewport position; false outside the cells.
    bool CellAt(const QPoint& pos, int& row, int& column) const;

signals:
    /// The sheet was filled again (the frame updates its bar).
    void Updated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int ColumnLeft(int column) const;
    int RowTop(int row) const;
    int HeaderHeight() const;
    /// Paints rows and columns from the offsets; a cell spanning into the first column from
    /// the left is drawn from there, so that a run of columns shows its headers.
    void PaintCells(QPainter& painter, int firstRow, int lastRow, int firstColumn, int lastColumn, int yOffset,
                    int xOffset) const;
    /// The painter's font set to the view's font in table pixels.
    void SetTableFont(QPainter& painter) const;
    /// The metrics of the table's text as SetTableFont sets it.
    QFontMetrics TableFontMetrics() const;
    void UpdateScrollBars();

    CHarloSheetDoc& m_doc;
    std::unique_ptr<CHarloSheet> m_sheet;
    bool m_bAttached = true;
};
