/*
 * Builds till documents, renders the PDFs and reads the pages back: their text, the bounds of what
 * is printed and the QR code. The receipt cases start from one card sale, change a copy of it and
 * look for label and value side by side in the flattened text, so a wrong figure fails as well as
 * a missing row. The layout cases measure in points and cover both forms, the roll whose page is
 * as tall as its content and the A4 page.
 */
#include "utils/pos/till_documents.h"

#include "support/pdf_pages.h"
#include "support/wait.h"

#include <functional>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::RenderedPdf;
using ravelin::test::renderPdf;

namespace {

// A sale of 1200 pence with no tip, gift card or cash tendered, so a case adds just what it tests.
// At 23:30, a shift of one hour forward would already print the 16th.
PosReceipt cardSale()
{
    PosReceipt r;
    r.shopName = QStringLiteral("Brindle Spirits");
    r.businessAddress = QStringLiteral("1 High Street\nTownham\nTN1 1AA");
    r.vatNumber = QStringLiteral("GB123456789");
    r.date = QDateTime(QDate(2026, 12, 15), QTime(23, 30));
    r.sale.orderName = QStringLiteral("#1001");
    r.sale.paymentMethodLabel = QStringLiteral("Tap to Pay");
    r.sale.cardDisplay = QStringLiteral("Visa 4242");
    r.sale.salePence = 1200;
    r.sale.totalPence = 1200;
    r.sale.vat = VatBreakdown::ofGross(1200);
    r.thermal = true;
    return r;
}

// The page's text with every run of blanks and line ends made one blank, so a row
// reads as its label, a blank and its value.
QString words(const RenderedPdf& pdf) { return pdf.text.simplified(); }

TEST(PosReceiptPdf, RowsShownByTheSale)
{
    const struct {
        const char* name;
        std::function<void(PosReceipt&)> change;
        QStringList shown;
        QStringList notShown;
    } rows[] = {
        {"a card sale without a tip", [](PosReceipt&) {},
            {"Order #1001", "Date 15/12/2026", "Payment Tap to Pay", "Card Visa 4242", "Sale total £12.00",
                "Total charged £12.00", "Net (excl. VAT) £10.00", "VAT @ 20% £2.00", "Total (incl. VAT) £12.00",
                "VAT Reg: GB123456789", "Thank you"},
            {"Gratuity", "Cash tendered", "Change"}},
        {"a cash sale shows both cash rows, change 0 included",
            [](PosReceipt& r) {
                r.sale.paymentMethodLabel = QStringLiteral("Cash");
                r.sale.cardDisplay.reset();
                // Tendered equals the total, so the change is 0; its row must still appear, since
                // cash was tendered.
                r.sale.tenderedPence = 1200;
            },
            {"Payment Cash", "Cash tendered £12.00", "Change £0.00"}, {"Card"}},
        {"an empty card display has no card row", [](PosReceipt& r) { r.sale.cardDisplay = QString(); }, {}, {"Card"}},
        {"the sale's breakdown as it was worked out",
            [](PosReceipt& r) {
                // One penny holds a sixth of a penny of VAT, which rounds to 0, so the net is the
                // whole penny.
                r.sale.salePence = r.sale.totalPence = 1;
                r.sale.vat = VatBreakdown::ofGross(1);
            },
            {"Net (excl. VAT) £0.01", "VAT @ 20% £0.00", "Total (incl. VAT) £0.01"}, {}},
        {"a tip and a gift card tendered are rows of their own",
            [](PosReceipt& r) {
                // salePence is what the gift card leaves: 1200 − 200 = 1000. The sale total adds
                // the card back, 1000 + 200, and the charge adds the tip, 1000 + 300 = 1300. The
                // breakdown stays that of 1200, so neither the tip nor the gift card alters the
                // net of 10.00.
                r.sale.tipPence = 300;
                r.sale.salePence = 1000;
                r.sale.giftCardPence = 200;
                r.sale.totalPence = 1300;
            },
            {"Sale total £12.00", "Gratuity £3.00", "Gift card \u2212£2.00", "Total charged £13.00",
                "Net (excl. VAT) £10.00", "Total (incl. VAT) £12.00"},
            {}},
        {"a block without the sale's VAT shows none", [](PosReceipt& r) { r.sale.vat.reset(); }, {"Total charged £12.00"},
            {"VAT breakdown", "Net (excl. VAT)"}},
        {"no VAT number, no breakdown", [](PosReceipt& r) { r.vatNumber.clear(); }, {"Total charged £12.00"},
            {"VAT Reg", "VAT breakdown", "Net (excl. VAT)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh receipt for each row, so no change carries over to the next.
        PosReceipt receipt = cardSale();
        row.change(receipt);
        const QString text = words(renderPdf(await(buildPosReceiptPdf(receipt)), 1));
        for (const QString& shown : row.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
        for (const QString& absent : row.notShown)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString() << " in " << text.toStdString();
    }
}

TEST(PosReceiptPdf, WithoutAddressOrVatNumberOnlyTheShopNameIsAboveTheFirstRule)
{
    PosReceipt receipt = cardSale();
    receipt.businessAddress.clear();
    receipt.vatNumber.clear();
    // The heading follows the name directly, so nothing is printed for the empty address.
    const QString text = words(renderPdf(await(buildPosReceiptPdf(receipt)), 1));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Brindle Spirits SALES RECEIPT"))) << text.toStdString();
}

TEST(PosReceiptPdf, ARollReceiptIsOnePageOfItsOwnHeight)
{
    // One line and sixty: a page of fixed height would leave blank paper under the first or run on
    // to a second page with the other.
    for (const int addressLines : {1, 60}) {
        SCOPED_TRACE(addressLines);
        PosReceipt receipt = cardSale();
        QStringList address;
        for (int i = 1; i <= addressLines; ++i)
            address.append(QStringLiteral("Address line %1").arg(i));
        receipt.businessAddress = address.join(u'\n');
        const RenderedPdf pdf = renderPdf(await(buildPosReceiptPdf(receipt)));

        EXPECT_EQ(pdf.pageCount, 1);
        // 80 mm of roll: 80 × 72 / 25.4 = 226.77 points.
        EXPECT_NEAR(pdf.pageSize.width(), 226.77, 0.5);
        const QRectF ink = pdf.inkBounds();
        // "Thank you" closes the receipt: its line ends at the bottom margin of 6 pt.
        EXPECT_GE(pdf.pageSize.height() - ink.bottom(), 6);
        EXPECT_LE(pdf.pageSize.height() - ink.bottom(), 10);
        EXPECT_GE(ink.top(), 6);
        EXPECT_LE(ink.top(), 12);
        EXPECT_NEAR(ink.left(), 4, 1) << "the rules span the column";
        EXPECT_NEAR(pdf.pageSize.width() - ink.right(), 4, 1);
    }
}

TEST(PosReceiptPdf, OnA4TheColumnIs280PointsCentredAtTheTop)
{
    PosReceipt receipt = cardSale();
    receipt.thermal = false;
    const RenderedPdf pdf = renderPdf(await(buildPosReceiptPdf(receipt)));
    EXPECT_EQ(pdf.pageCount, 1);
    EXPECT_NEAR(pdf.pageSize.height(), 841.89, 0.5);
    const QRectF ink = pdf.inkBounds();
    // The rules run the column's full width, so the width of the ink is that of the column.
    EXPECT_NEAR(ink.width(), 280, 1);
    EXPECT_NEAR(ink.center().x(), pdf.pageSize.width() / 2, 1);
    // The top margin is 20 mm: 20 × 72 / 25.4 = 56.69 points.
    EXPECT_GE(ink.top(), 56.69);
    EXPECT_LE(ink.top(), 62);
}

TEST(GiftCardPdf, TheQrCodeReadsAsTheCardsCodeAtItsSize)
{
    for (const bool thermal : {true, false}) {
        SCOPED_TRACE(thermal ? "roll" : "A4");
        const GiftCardDocument card{QStringLiteral("GC-7F3K-29QX"), std::nullopt, QStringLiteral("Brindle Spirits"),
                                    2500, thermal};
        const RenderedPdf pdf = renderPdf(await(buildGiftCardPdf(card)), 3);
        EXPECT_EQ(pdf.pageCount, 1);
        const test::FoundQr qr = pdf.qrCodeOn();
        EXPECT_EQ(qr.text, card.code);
        // Sides in points, the same unit as the page size; 160 fits the roll's width of 226.77.
        const double side = thermal ? 160 : 220;
        EXPECT_NEAR(qr.box.width(), side, 1.5);
        EXPECT_NEAR(qr.box.height(), side, 1.5);
        EXPECT_NEAR(qr.box.center().x(), pdf.pageSize.width() / 2, 1);

        const QString text = words(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("GIFT CARD £25.00"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Scan at the till to redeem")));
        EXPECT_FALSE(text.contains(QStringLiteral("For "))) << "no named customer";
    }
}

TEST(GiftCardPdf, ANamedCustomerHasAForLine)
{
    // The tags must come out as typed: a name is plain text and must not be read as markup.
    const GiftCardDocument card{QStringLiteral("GC1"), QStringLiteral("Sam <b>Jones</b>"), QStringLiteral("Shop"), 100, true};
    EXPECT_TRUE(words(renderPdf(await(buildGiftCardPdf(card)), 1)).contains(QStringLiteral("For Sam <b>Jones</b>")));
}

} // namespace
