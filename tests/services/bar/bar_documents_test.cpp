/*
 * Builds the bar's PDFs, the printed menu, the summary of open tabs and the single tab slip, then
 * renders them and checks the words, sizes and pictures on the pages. Each document is built
 * asynchronously, awaited, and passed to renderPdf(), whose result gives the text, image, word
 * boxes and QR code of a page. Pages are counted from zero in that result but from one in the
 * printed footers. Money is in pence for menu lines and in pounds for tabs.
 */
#include "services/bar/bar_documents.h"

#include "support/pdf_pages.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::RenderedPdf;
using ravelin::test::renderPdf;

namespace {

// The QR code carries this address in full, while the page footer prints it without the scheme.
const QString kSite = QStringLiteral("https://brindles-bar.example/menus");

// Borrows the first default menu for its title and wording. Its configured sections are cleared,
// so what is printed can only come from the sections passed in.
BarMenuRender whiskyMenu(QList<BarMenuRenderSection> sections)
{
    BarMenuDef menu = BarMenuConfig::defaults().menus[0];
    menu.sections.clear();
    return {menu, std::move(sections)};
}

// Runs of spaces and line breaks become single spaces, so the expected text does not depend on
// where lines wrap. A page that does not exist gives an empty string.
QString pageWords(const RenderedPdf& pdf, int page) { return pdf.pageTexts.value(page).simplified(); }

// Pixels of the page lighter than ink and darker than paper: a faint picture.
int faintPixels(const RenderedPdf& pdf, int page)
{
    const QImage& image = pdf.pageImages.value(page);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reads one byte for each pixel, so the page image has to be 8-bit greyscale. Values from
        // 181 to 249 count, which leaves out black text and white paper.
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            count += line[x] > 180 && line[x] < 250;
    }
    return count;
}

TEST(BarMenuPdf, ACoverAndTheMenuPagesOfTheSectionsInStock)
{
    // The last section returns to "Scottish Whisky" after one without a group, yet the heading is
    // expected once: a section without a group does not make it print again. "Sea Spray" has no
    // price and is followed directly by the next heading, and 1234567 pence prints as £12,345.67.
    const QList<BarMenuRenderSection> sections{
        {QString("Scottish Whisky"), "Islay", {{"Peat Bog 10", 550}, {"Sea Spray", std::nullopt}}},
        {QString("Scottish Whisky"), "Speyside", {{"Glen Example 12", 1234567}}},
        {std::nullopt, "Blends", {{"House Blend", 300}}},
        {QString("Scottish Whisky"), "Highlands", {{"Ben Example", 600}}},
    };
    const RenderedPdf pdf = renderPdf(await(buildBarMenuPdf(whiskyMenu(sections), "A4", kSite, barPicture())));
    ASSERT_EQ(pdf.pageCount, 2);
    EXPECT_NEAR(pdf.pageSize.width(), 595.28, 0.5);
    const QString cover = pageWords(pdf, 0);
    for (const char* text : {"All prices are for a single shot of 25ml", "Please note we periodically reprint", "BRINDLE'S BAR",
             "Whisky Menu", "See a picture on the website to help you choose.", "Scan to Load the Website"})
        EXPECT_TRUE(cover.contains(text)) << text;
    EXPECT_EQ(pdf.qrCodeOn(0).text, kSite);
    EXPECT_GT(faintPixels(pdf, 0), 5000) << "the bar's picture shows faintly";

    const QString menu = pageWords(pdf, 1);
    EXPECT_TRUE(menu.startsWith("All prices are for a single shot of 25ml Please note")) << menu.toStdString();
    EXPECT_EQ(menu.count("Scottish Whisky"), 1) << "a group heading is printed where it changes";
    EXPECT_TRUE(menu.contains("Islay Peat Bog 10 £5.50 Sea Spray Speyside Glen Example 12 £12,345.67 Blends House Blend "
                              "£3.00 Highlands Ben Example £6.00"))
        << menu.toStdString();
    EXPECT_TRUE(menu.endsWith("Page 2 of 2 brindles-bar.example/menus")) << menu.toStdString();
}

TEST(BarMenuPdf, AMenuWithNothingInStockSaysSoOnItsOnePage)
{
    const RenderedPdf pdf = renderPdf(await(buildBarMenuPdf(whiskyMenu({}), "A5", kSite, QImage())));
    // The cover is still printed, so an empty menu has two pages: the cover and one page with the
    // message.
    ASSERT_EQ(pdf.pageCount, 2);
    EXPECT_TRUE(pageWords(pdf, 1).contains("No products in stock for this menu."));
    EXPECT_TRUE(pageWords(pdf, 1).contains("Page 2 of 2"));
    EXPECT_EQ(faintPixels(pdf, 0), 0) << "no picture, no watermark";
}

TEST(BarMenuPdf, AnA5CoverIsTheA4OneScaledBy072AndItsMenuPagesAreNot)
{
    const QList<BarMenuRenderSection> sections{{std::nullopt, "Islay", {{"Peat Bog 10", 550}}}};
    const RenderedPdf a4 = renderPdf(await(buildBarMenuPdf(whiskyMenu(sections), "A4", kSite, QImage())), 4);
    // Asks for "A6" but expects 419.53 by 595.28 points, which is A5, so this also fixes what the
    // builder does with that size name.
    const RenderedPdf a5 = renderPdf(await(buildBarMenuPdf(whiskyMenu(sections), "A6", kSite, QImage())), 4);
    EXPECT_NEAR(a5.pageSize.width(), 419.53, 0.5);
    EXPECT_NEAR(a5.pageSize.height(), 595.28, 0.5);
    const QRectF nameA4 = a4.wordBox(0, "BRINDLE'S");
    const QRectF nameA5 = a5.wordBox(0, "BRINDLE'S");
    ASSERT_FALSE(nameA4.isEmpty());
    EXPECT_NEAR(nameA5.height() / nameA4.height(), 0.72, 0.02);
    EXPECT_NEAR(a4.qrCodeOn(0).box.width(), 140, 2);
    // The code shrinks with the cover: 140 × 0.72 = 100.8 points. The menu text further down keeps
    // its A4 height instead.
    EXPECT_NEAR(a5.qrCodeOn(0).box.width(), 100.8, 2);
    EXPECT_EQ(a5.qrCodeOn(0).text, kSite);
    EXPECT_NEAR(a5.wordBox(1, "Peat").height(), a4.wordBox(1, "Peat").height(), 0.5);
}

TEST(BarMenuPdf, ALongMenuRunsOverPagesEachHeadedAndNumbered)
{
    QList<BarMenuLine> lines;
    // The numbers are padded to three digits, "Dram 000" to "Dram 149", and the price is the same
    // throughout, so counting "Dram " counts the lines.
    for (int i = 0; i < 150; ++i)
        lines.append({QString("Dram %1").arg(i, 3, 10, QChar('0')), 500});
    const RenderedPdf pdf = renderPdf(await(buildBarMenuPdf(whiskyMenu({{std::nullopt, "Islay", lines}}), "A4", kSite, QImage())));
    ASSERT_GE(pdf.pageCount, 4);
    int printed = 0;
    // Starts at 1 to pass over the cover, which has no menu lines.
    for (int page = 1; page < pdf.pageCount; ++page) {
        const QString words = pageWords(pdf, page);
        EXPECT_TRUE(words.startsWith("All prices are for a single shot")) << page;
        EXPECT_TRUE(words.contains(QString("Page %1 of %2").arg(page + 1).arg(pdf.pageCount))) << page;
        printed += int(words.count("Dram "));
    }
    EXPECT_EQ(printed, 150) << "every line is printed once";
}

// The total is handed in and not added up from the lines, so a case has to give one that fits
// them.
DraftOrder tab(std::optional<QString> tabName, QString name, QList<DraftOrderLineItem> lines, double total)
{
    DraftOrder order;
    order.tabName = std::move(tabName);
    order.name = std::move(name);
    order.lineItems = std::move(lines);
    order.totalPrice = total;
    return order;
}

DraftOrderLineItem line(QString title, qint64 quantity, double price)
{
    DraftOrderLineItem item;
    item.title = std::move(title);
    item.quantity = quantity;
    item.price = price;
    return item;
}

TEST(BarTabsSummaryPdf, EachTabIsBoxedUnderAHeaderOnEveryPage)
{
    // The bar's name is dropped from the front of a title, with or without a dash and whatever its
    // case, but stays in "Crisps at Brindle's Bar", where it is not at the front. A line shows
    // quantity times price: 3 × 4.50 = £13.50.
    const QList<DraftOrder> tabs{
        tab(QString("Table 4"), "#D11", {line("Brindle's bar - Gin and tonic", 3, 4.5), line("Crisps at Brindle's Bar", 1, 1)}, 14.5),
        tab(std::nullopt, "#D12", {line("Brindle's Bar Lager", 2, 5)}, 10),
    };
    const RenderedPdf pdf = renderPdf(await(buildBarTabsSummaryPdf(tabs, QDate(2026, 3, 6))));
    ASSERT_EQ(pdf.pageCount, 1);
    const QString words = pageWords(pdf, 0);
    EXPECT_TRUE(words.startsWith("Brindle's Bar \u2014 Open Tabs Printed: 06/03/2026 | 2 tab(s)")) << words.toStdString();
    EXPECT_TRUE(words.contains("Table 4 Gin and tonic \u00D73 £13.50 Crisps at Brindle's Bar \u00D71 £1.00 Total: £14.50"))
        << words.toStdString();
    EXPECT_TRUE(words.contains("#D12 Lager \u00D72 £10.00 Total: £10.00")) << "a nameless tab is headed by its draft's name";
}

TEST(BarTabsSummaryPdf, ATabLongerThanAPageRunsOnWithEveryLine)
{
    QList<DraftOrderLineItem> lines;
    // Ninety rounds at £4 make the £360 total. They do not fit on one page, so the tab has to
    // continue on the next without losing or repeating a line.
    for (int i = 0; i < 90; ++i)
        lines.append(line(QString("Round %1").arg(i, 2, 10, QChar('0')), 1, 4));
    const QList<DraftOrder> tabs{tab(QString("Stag party"), "#D20", lines, 360), tab(QString("Quiet one"), "#D21", {line("Tea", 1, 2)}, 2)};
    const RenderedPdf pdf = renderPdf(await(buildBarTabsSummaryPdf(tabs, QDate(2026, 3, 6))));
    ASSERT_GE(pdf.pageCount, 2);
    int rounds = 0;
    for (int page = 0; page < pdf.pageCount; ++page) {
        const QString words = pageWords(pdf, page);
        EXPECT_TRUE(words.startsWith("Brindle's Bar \u2014 Open Tabs Printed: 06/03/2026 | 2 tab(s)")) << page;
        rounds += int(words.count("Round "));
    }
    EXPECT_EQ(rounds, 90);
    // The total belongs after the last round, and the short tab follows it on the same page.
    EXPECT_TRUE(pageWords(pdf, pdf.pageCount - 1).contains("Total: £360.00"));
    EXPECT_TRUE(pageWords(pdf, pdf.pageCount - 1).contains("Quiet one Tea \u00D71 £2.00 Total: £2.00"));
}

TEST(BarTabPdf, OneTabOnTheRollWithItsLinesAndTotal)
{
    const DraftOrder table4 = tab(QString("Table 4"), "#D30",
        {line("Brindle's Bar - Gin 2.5cl", 2, 4.35), line("Crisps", 1, 1.2)}, 9.9);
    // The time is passed in and not read from the clock, which allows the whole slip to be
    // compared word for word.
    const QDateTime printed(QDate(2026, 3, 6), QTime(21, 5));
    const RenderedPdf pdf = renderPdf(await(buildBarTabPdf(table4, "Table 4", printed)));
    ASSERT_EQ(pdf.pageCount, 1);
    EXPECT_NEAR(pdf.pageSize.width(), 226.77, 0.5) << "80 mm wide";
    const QString words = pageWords(pdf, 0);
    // Here the quantity stands before the title, unlike in the summary. 2 × 4.35 = £8.70, and with
    // £1.20 for the crisps the total is £9.90.
    EXPECT_EQ(words, "Brindle's Bar Bar Tab: Table 4 06/03/2026 21:05 2\u00D7 Gin 2.5cl £8.70 1\u00D7 Crisps £1.20 "
                     "TOTAL £9.90 Thank you!")
        << words.toStdString();
    // The space in the tab's name becomes an underscore in the file name.
    EXPECT_EQ(barTabPdfFileName("Table 4"), "bar_tab_Table_4.pdf");
}

} // namespace
