#include "widgets/pdf_printing.h"

#include "platform/error.h"

#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include "platform/poppler_document.h"
#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace ravelin::ui {

namespace {

// Pages are drawn as pictures of this resolution at most: enough for print, and an A4
// page stays near 35 MB while it is drawn.
constexpr double kMaxPrintDpi = 300;

struct PrintJob {
    QPromise<void> done;
    std::exception_ptr error;
    bool finished = false;

    void finish()
    {
        if (finished)
            return;
        finished = true;
        done.finish();
    }
};

} // namespace

void printPdfPages(const QByteArray& bytes, QPrinter& printer)
{
    const platform::PopplerDocument document = platform::loadPopplerDocument(bytes);
    if (!document || document->isLocked())
        throw Error(QStringLiteral("The document could not be read for printing."));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("The printer could not be started."));
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double dpi = std::min<double>(printer.resolution(), kMaxPrintDpi);
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            throw Error(QStringLiteral("Page %1 of the document could not be read.").arg(i + 1));
        if (i > 0 && !printer.newPage())
            throw Error(QStringLiteral("The printer refused page %1.").arg(i + 1));
        const QSizeF points = page->pageSizeF();
        const double scale = std::min(paper.width() / points.width(), paper.height() / points.height());
        const QSizeF size = points * scale;
        const QRectF target(paper.left() + (paper.width() - size.width()) / 2,
                            paper.top() + (paper.height() - size.height()) / 2, size.width(), size.height());
        painter.drawImage(target, page->renderToImage(dpi, dpi));
    }
    if (!painter.end())
        throw Error(QStringLiteral("The printer did not take the document."));
}

QString printJobName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

QCoro::Task<> printPdf(QByteArray bytes, QWidget* parent, QString fileName)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(printJobName(fileName));
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                       QPageLayout::Millimeter));
    auto job = std::make_shared<PrintJob>();
    job->done.start();
    QFuture<void> done = job->done.future();

    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [job, printer, bytes](int result) {
        if (result == QDialog::Accepted) {
            try {
                printPdfPages(bytes, *printer);
            } catch (...) {
                job->error = std::current_exception();
            }
        }
        job->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, [job] { job->finish(); });
    dialog->open();

    co_await done;
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace ravelin::ui
