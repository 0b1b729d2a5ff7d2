/*
 * Shows a print dialog that does not block and, once the user accepts, lays out a plain text with
 * QTextDocument and paints the chosen pages. present keeps the QPrinter in a shared pointer that
 * the finished handler also captures, so the printer outlives present itself; printText does the
 * painting and reports failures as text.
 */
#include "platform/ui/PrintPanel.h"

#include "platform/ui/WindowTitle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

namespace {
constexpr double kMarginPoints = 72;
constexpr double kMaximumWidthPoints = 432;
}

namespace PrintPanel {

QString printText(QPrinter& printer, const QString& text, const QFont& font)
{
    // One inch (72 points) on every side.
    printer.setPageMargins(QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("the printer could not start the job");
    QTextDocument document;
    // Lays the text out against the printer's resolution, so that text is measured as it will
    // print.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    // The 432-point cap in device pixels; e.g. at 1200 dpi it is 7200.
    const double maximumWidth = kMaximumWidthPoints * printer.resolution() / 72.0;
    // Lines wrap at the narrower of the printable width and the cap; each page is the printable
    // area's height.
    const QSizeF page(std::min(area.width(), maximumWidth), area.height());
    document.setPageSize(page);
    // At least one page is printed.
    const int pages = std::max(1, document.pageCount());
    // A value of 0 means no range was chosen; otherwise the range is cut to the real count, e.g.
    // pages 3 to 9999 of a 5-page text print 3 to 5.
    const int from = printer.fromPage() > 0 ? std::min(printer.fromPage(), pages) : 1;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), pages) : pages;
    for (int number = from; number <= to; ++number) {
        // newPage is called only between pages, never before the first.
        if (number > from && !printer.newPage())
            return QStringLiteral("the printer could not start a new page");
        painter.save();
        const QRectF shown(0, (number - 1) * page.height(), page.width(), page.height());
        // Shifts page N's slice of the one long document up to the page's top, and shown clips the
        // drawing to that slice; e.g. page 2 starts one page height down.
        painter.translate(0, -shown.top());
        document.drawContents(&painter, shown);
        painter.restore();
    }
    if (!painter.end())
        return QStringLiteral("the printer could not finish the job");
    return QString();
}

QPrintDialog* present(QWidget* parent, const QString& jobName, const QString& text, const QFont& font,
                      std::function<void(bool, const QString&)> completion)
{
    // Prints at the printer's own resolution rather than the screen's.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The job's name goes to the print system and into the document's title, one line in each.
    const QString name = WindowTitle::fitted(jobName);
    printer->setDocName(name);
    printer->setCreator(name);
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    // The dialog deletes itself on close; the handler's copy of the printer pointer keeps the
    // printer alive while the dialog exists.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    // Any range up to 9999 may be entered; printText cuts it to the pages the text has.
    dialog->setMinMax(1, 9999);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, text, font, completion](int result) {
        // Cancelling reports false with an empty error, which tells it apart from a failed print.
        if (result != QDialog::Accepted) {
            if (completion)
                completion(false, QString());
            return;
        }
        const QString error = printText(*printer, text, font);
        if (completion)
            completion(error.isEmpty(), error);
    });
    // open() shows the dialog window-modal and returns at once, so the caller gets the dialog back
    // before the user answers.
    dialog->open();
    return dialog;
}

}
