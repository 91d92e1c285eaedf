#include "framework/ui/CZoPrintJob.h"

#include "archive/CAtomicFile.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

bool CZoPrintJob::PrintsToFile(const QPrinter& printer)
{
    // A print preview draws through the printer with an engine of its own: its pages are no file,
    // whatever file the printer names.
    const QPaintEngine* engine = printer.paintEngine();
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && (!engine || engine->type() == QPaintEngine::Pdf);
}

QString CZoPrintJob::Print(QPrinter& printer, const QString& title, const PaintPages& paint)
{
    if (!PrintsToFile(printer)) {
        printer.setDocName(title);
        QPainter painter;
        if (!painter.begin(&printer))
            return QStringLiteral("The printer %1 could not be started").arg(printer.printerName());
        const QString reason = paint(painter, printer);
        painter.end();
        return reason;
    }
    // A printer writes straight into its file: the pages go to memory first.
    const QString path = printer.outputFileName();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setTitle(title);
        QPainter painter;
        if (!painter.begin(&pdf))
            return QStringLiteral("%1: the PDF could not be started").arg(path);
        const QString reason = paint(painter, pdf);
        painter.end();
        if (!reason.isEmpty())
            return QStringLiteral("%1: %2").arg(path, reason);
    }
    return CAtomicFile::Write(path, buffer.data());
}
