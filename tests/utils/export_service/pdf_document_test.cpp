/*
 * Checks how a document breaks content over pages and how tables are measured, by rendering the
 * PDF and reading back the text of each page and the boxes of single words. Flows are built with
 * numbered lines, so a lost or repeated line at a page break changes a count. Tables get a visible
 * border, so the bounds of the ink equal the bounds of the table.
 */
#include "utils/export_service/pdf_document.h"

#include "support/pdf_pages.h"
#include "utils/export_service/pdf_theme.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::renderPdf;

namespace {

// Wraps a body in an A5 flow with a header and a page-numbered footer. The callbacks capture the
// font by value because they are called after this function has returned. The footer prints the
// total as well as the page, so it can be set only once the number of pages is known.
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
    // An A5 page is about 595 points high, so margins of 30 leave 535. After this space fewer than
    // 135 remain, less the header and footer, which is too little for twelve framed lines of
    // 10-point text.
    body.space(400);
    PdfColumn kept;
    for (int i = 0; i < 12; ++i)
        kept.text(QStringLiteral("Kept %1").arg(i), font);
    body.group(kept, PdfFrame{1, Qt::gray, 4, 4});
    PdfColumn split;
    // 120 lines of 10-point text cannot fit on one page, so this group has to be split.
    for (int i = 0; i < 120; ++i)
        split.text(QStringLiteral("Split %1").arg(i), font);
    body.group(split);
    PdfDocument document;
    PdfColumn cover;
    cover.text(QStringLiteral("Cover"), font);
    // The cover is a page of its own before the flow: it takes index 0 in the rendered pages, and
    // the flow starts at index 1.
    document.addPage({pageFormats::a5Portrait, QMarginsF(30, 30, 30, 30), cover, PdfPlacement::centred, 0, {}, 1});
    document.addFlow(flowOf(body));
    const test::RenderedPdf pdf = renderPdf(document.pdf());
    ASSERT_GE(pdf.pageCount, 4);
    EXPECT_FALSE(pdf.pageTexts[1].contains("Kept")) << "the group did not fit under the space";
    // Starting with the header and then the first kept line proves that the group opens the page.
    // simplified() turns the line breaks of the extracted text into single blanks.
    EXPECT_TRUE(pdf.pageTexts[2].simplified().startsWith("Header Kept 0")) << pdf.pageTexts[2].toStdString();
    EXPECT_TRUE(pdf.pageTexts[2].contains("Kept 11"));
    int splitLines = 0;
    // Footers count the cover too: the first flow page, index 1, reads "Page 2". The cover is
    // skipped because it has no footer.
    for (int page = 1; page < pdf.pageCount; ++page) {
        EXPECT_TRUE(pdf.pageTexts[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pdf.pageCount)));
        splitLines += int(pdf.pageTexts[page].count("Split "));
    }
    // The exact total shows that no line was dropped or set twice where the group was split.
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
    // This is one text item, not 150, so the break has to fall inside it. 150 lines of 10-point
    // text need well over two pages of 535 points.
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

namespace {

// Builds a table whose cells name their own row and column, such as "r1c0", with one cell for each
// column. The border is what lets the tests read the table's width from the ink.
PdfTable ruledTable(QList<PdfTableColumn> columns, int rows)
{
    PdfTable table;
    table.columns = std::move(columns);
    table.style.headingFont = pdfTheme().font(PdfFace::bold, 9);
    table.style.bodyFont = pdfTheme().font(PdfFace::regular, 9);
    table.style.padding = PdfInsets(4, 3);
    table.style.border = 1;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            cells.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        table.rows.append(cells);
    }
    return table;
}

TEST(PdfTable, FixedColumnsKeepTheirWidthSharesFillTheColumnAndAWrappedCellMakesItsRowTaller)
{
    PdfColumn fixed;
    fixed.table(ruledTable({PdfTableColumn::fixed("A", 90), PdfTableColumn::fixed("B", 82)}, 2));
    const test::RenderedPdf narrow = renderPdf(singlePagePdf(fixed, pageFormats::a4Portrait, pageFormats::a4Portrait.margins));
    // 90 + 82 = 172 points, far less than the content width of about 482.
    EXPECT_NEAR(narrow.inkBounds().width(), 172, 1.5) << "a table of fixed columns does not stretch";
    EXPECT_NEAR(narrow.inkBounds().left(), pageFormats::kTwoCentimetres, 1);

    PdfColumn shared;
    shared.table(ruledTable({PdfTableColumn::fixed("#", 24), PdfTableColumn::share("Product", 3), PdfTableColumn::share("Note")}, 2));
    const test::RenderedPdf wide = renderPdf(singlePagePdf(shared, pageFormats::a4Portrait, pageFormats::a4Portrait.margins));
    const double content = pageFormats::a4Portrait.size.width() - 2 * pageFormats::kTwoCentimetres;
    EXPECT_NEAR(wide.inkBounds().width(), content, 1.5);
    // Product takes 3/4 of what the 24 pt column leaves and Note 1/4; each heading is
    // centred in its column, so their centres are half of that apart.
    const double productCentre = wide.wordBox(0, "Product").center().x();
    const double noteCentre = wide.wordBox(0, "Note").center().x();
    // With 481.9 points of content the centres are (481.9 - 24) / 2, about 229 points, apart.
    EXPECT_NEAR(noteCentre - productCentre, (content - 24) / 2, 2);

    // The six words cannot fit on one line of a 60-point column, while the row's other cell stays
    // on one line. The row after it shows where the taller row ends.
    PdfTable wrapped = ruledTable({PdfTableColumn::fixed("A", 60), PdfTableColumn::share("B")}, 1);
    wrapped.rows.append({QStringLiteral("one two three four five six"), QStringLiteral("tall")});
    wrapped.rows.append({QStringLiteral("x"), QStringLiteral("after")});
    PdfColumn column;
    column.table(wrapped);
    const test::RenderedPdf tall = renderPdf(singlePagePdf(column, pageFormats::a4Portrait, pageFormats::a4Portrait.margins));
    const QRectF first = tall.wordBox(0, "one");
    const QRectF last = tall.wordBox(0, "six");
    EXPECT_GT(last.top(), first.bottom()) << "the cell wraps";
    EXPECT_LT(last.bottom(), tall.wordBox(0, "after").top()) << "the next row starts below the wrapped lines";
    EXPECT_NEAR(tall.wordBox(0, "tall").center().y(), (first.top() + last.bottom()) / 2, 2)
        << "the row's other cell is centred in its height";
}

} // namespace
