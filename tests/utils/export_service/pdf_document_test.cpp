#include "utils/export_service/pdf_document.h"

#include "support/pdf_pages.h"
#include "utils/export_service/pdf_theme.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::renderPdf;

namespace {

PdfFlow flowOf(PdfColumn body)
{
    const QFont small = pdfTheme().font(PdfFace::regular, 8);
    PdfFlow flow{pageFormats::a5Portrait, QMarginsF(30, 30, 30, 30), std::move(body), {}, {}, 6};
    flow.header = [small](const PdfPageNumber&) {
        PdfColumn header;
        header.text(QStringLiteral("Header"), small);
        return header;
    };
    flow.footer = [small](const PdfPageNumber& n) {
        PdfColumn footer;
        footer.text(QStringLiteral("Page %1 of %2").arg(n.page).arg(n.count), small, Qt::AlignRight);
        return footer;
    };
    return flow;
}

TEST(PdfDocument, AGroupThatFitsAPageGoesWholeToTheNextAndALongerOneIsSplit)
{
    const QFont font = pdfTheme().font(PdfFace::regular, 10);
    PdfColumn body;
    body.space(400);
    PdfColumn kept;
    for (int i = 0; i < 12; ++i)
        kept.text(QStringLiteral("Kept %1").arg(i), font);
    body.group(kept, PdfFrame{1, Qt::gray, 4, 4});
    PdfColumn split;
    for (int i = 0; i < 120; ++i)
        split.text(QStringLiteral("Split %1").arg(i), font);
    body.group(split);
    PdfDocument document;
    PdfColumn cover;
    cover.text(QStringLiteral("Cover"), font);
    document.addPage({pageFormats::a5Portrait, QMarginsF(30, 30, 30, 30), cover, PdfPlacement::centred, 0, {}, 1});
    document.addFlow(flowOf(body));
    const test::RenderedPdf pdf = renderPdf(document.pdf());
    ASSERT_GE(pdf.pageCount, 4);
    EXPECT_FALSE(pdf.pageTexts[1].contains("Kept")) << "the group did not fit under the space";
    EXPECT_TRUE(pdf.pageTexts[2].simplified().startsWith("Header Kept 0")) << pdf.pageTexts[2].toStdString();
    EXPECT_TRUE(pdf.pageTexts[2].contains("Kept 11"));
    int splitLines = 0;
    for (int page = 1; page < pdf.pageCount; ++page) {
        EXPECT_TRUE(pdf.pageTexts[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pdf.pageCount)));
        splitLines += int(pdf.pageTexts[page].count("Split "));
    }
    EXPECT_EQ(splitLines, 120);
    const QRectF cover0 = pdf.wordBox(0, "Cover");
    EXPECT_NEAR(cover0.center().y(), pdf.pageSize.height() / 2, 10) << "the cover is centred";
}

TEST(PdfDocument, ATextTallerThanAPageIsSplitBetweenItsLines)
{
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines.append(QStringLiteral("Line %1").arg(i));
    PdfColumn body;
    body.text(lines.join(u'\n'), pdfTheme().font(PdfFace::regular, 10));
    PdfDocument document;
    document.addFlow(flowOf(body));
    const test::RenderedPdf pdf = renderPdf(document.pdf());
    ASSERT_GE(pdf.pageCount, 3);
    int shown = 0;
    for (const QString& text : pdf.pageTexts)
        shown += int(text.count("Line "));
    EXPECT_EQ(shown, 150);
    EXPECT_TRUE(pdf.pageTexts.last().contains("Line 149"));
}

} // namespace
