#include "widgets/pdf_printing.h"

#include "platform/error.h"
#include "support/pdf_pages.h"
#include "support/wait.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using ravelin::test::renderPdf;

namespace {

// A document of two A4 pages, each with a full-width bar at the top margin.
QByteArray twoPages()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.fillRect(QRectF(56.69, 56.69, 595.28 - 2 * 56.69, 4), Qt::black);
    writer.newPage();
    painter.fillRect(QRectF(56.69, 56.69, 100, 4), Qt::black);
    painter.end();
    return buffer.data();
}

QByteArray printedTo(const QString& path, const QByteArray& document, const QPageSize& paper)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(paper);
    ui::printPdfPages(document, printer);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(PdfPrinting, PagesArePrintedAsTheyAreOnThePaperChosen)
{
    const QByteArray document = twoPages();
    const QRectF original = renderPdf(document).inkBounds();
    QTemporaryDir dir;

    const auto onA4 = renderPdf(printedTo(dir.filePath("a4.pdf"), document, QPageSize(QPageSize::A4)));
    EXPECT_EQ(onA4.pageCount, 2);
    const QRectF printed = onA4.inkBounds();
    EXPECT_NEAR(printed.left(), original.left(), 1);
    EXPECT_NEAR(printed.top(), original.top(), 1);
    EXPECT_NEAR(printed.width(), original.width(), 1);

    // On US Letter (wider, shorter) the page is scaled to the paper's height and centred.
    const auto onLetter = renderPdf(printedTo(dir.filePath("letter.pdf"), document, QPageSize(QPageSize::Letter)));
    const double scale = 792 / 841.89;
    EXPECT_NEAR(onLetter.inkBounds().width(), original.width() * scale, 1);
    EXPECT_NEAR(onLetter.inkBounds().center().x(), onLetter.pageSize.width() / 2, 1);
}

TEST(PdfPrinting, AnUnreadableDocumentIsAnError)
{
    QTemporaryDir dir;
    EXPECT_THROW(printedTo(dir.filePath("x.pdf"), QByteArrayLiteral("not a pdf"), QPageSize(QPageSize::A4)), Error);
}

TEST(PdfPrinting, TheDialogProposesA4WithTwoCentimetreMarginsAndCompletesWhenClosed)
{
    QWidget parent;
    parent.show();
    auto task = ui::printPdf(twoPages(), &parent, "receipt_1001.pdf");
    QPrintDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] { return (dialog = parent.findChild<QPrintDialog*>()) && dialog->isVisible(); }));
    QPrinter* printer = dialog->printer();
    EXPECT_EQ(printer->docName(), QStringLiteral("receipt_1001")) << "named as the file it is saved under";
    const QPageLayout layout = printer->pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 20, 0.1);
    EXPECT_NEAR(margins.top(), 20, 0.1);
    dialog->reject();
    await(std::move(task));
}

TEST(PdfPrinting, ClosingTheParentEndsTheWait)
{
    auto parent = std::make_unique<QWidget>();
    parent->show();
    auto task = ui::printPdf(twoPages(), parent.get(), "picking_list.pdf");
    ASSERT_TRUE(processUntil([&] { return parent->findChild<QPrintDialog*>() != nullptr; }));
    parent.reset();
    await(std::move(task));
}

} // namespace
