// Prints a view's pages through a printer as the user set it up: straight onto a real printer,
// or, when the printer prints to a PDF file, into a PDF made whole in memory that then replaces
// the file in one step, so that a failed print never leaves a cut PDF over a good one.
#pragma once

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

class CZoPrintJob {
public:
    /// Paints every page with `painter` on `device` (already begun; the painter calls
    /// device.newPage() between pages). Empty when done, else the reason.
    using PaintPages = std::function<QString(QPainter& painter, QPagedPaintDevice& device)>;

    /// Prints through `printer` with its page layout and resolution; `title` names the document
    /// (the PDF's title, the print queue's job). Empty on success, else the reason, naming the
    /// file of a PDF.
    static QString Print(QPrinter& printer, const QString& title, const PaintPages& paint);
    /// True when `printer` writes a PDF file rather than printing on paper.
    static bool PrintsToFile(const QPrinter& printer);
};
