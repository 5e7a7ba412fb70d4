#include "TechnotePrinter.h"

#include "OutputError.h"
#include "PrintJobName.h"
#include "PrintLayout.h"
#include "SpoolerQueue.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <optional>

namespace zorvane {
namespace {

constexpr int cellHeight = 8;
const QString printFontFamily = QStringLiteral("MS Sans Serif");

}  // namespace

QFont fontWithCellHeight(const QString& family, int height, QPaintDevice* device)
{
    QFont font(family);
    for (int pixels = height; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font, device).height() <= height)
            break;
    }
    return font;
}

void printTechnote(QPrinter& printer, const PrintedTechnote& technote)
{
    printer.setDocName(printJobName(technote.topic));
    // A queue the print dialog still offers may have left the spooler since.
    std::optional<SpoolerQueue> queue;
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()) {
        queue.emplace(printer.printerName());
        if (!queue->exists())
            throw OutputError("Printer selected is not valid");
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw OutputError("Printer selected is not valid");
    const auto font = fontWithCellHeight(printFontFamily, cellHeight, &printer);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const auto printable = printer.pageRect(QPrinter::DevicePixel).size();
    int page = 0;
    for (const auto& text : layOutPrint(technote.category, technote.version, technote.bodyLines, printable, metrics)) {
        for (; page < text.page; ++page)
            printer.newPage();
        // Qt places text by its baseline; the layout by the cell's top.
        painter.drawText(text.at + QPointF(0, metrics.ascent()), text.text);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error || (queue && !queue->tookLastJob()))
        throw OutputError("The printer reported an error; the technote was not printed");
}

}  // namespace zorvane
