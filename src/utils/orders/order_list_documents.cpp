/*
 * Turns a list of orders into a PDF and into CSV rows, and names the file for each. For the PDF,
 * the theme is fetched first, then a background task builds one card per order, boxes the cards
 * into a body and flows header and body onto pages. The CSV is built directly in the calling
 * thread, from the same order fields. The status colours and the express test are free functions
 * that the cards rely on, and they keep no state between calls.
 */
#include "utils/orders/order_list_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"

namespace ravelin {

namespace {

const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kGrey(0x75, 0x75, 0x75);

// The order's day as the store holds it: the UTC date, not the local one.
QString orderDay(const ShopifyOrder& order) { return shortDate(order.createdAt.toUTC().date()); }

// An absent value becomes an empty cell rather than no cell, so the cells after it stay under
// their headings.
CsvCell outsideOrEmpty(const std::optional<QString>& text) { return CsvCell::outside(text.value_or(QString())); }

// Text that is present but empty counts as absent, so a label such as "Location: " is not printed
// with nothing after it.
bool given(const std::optional<QString>& text) { return text && !text->isEmpty(); }

constexpr double kMargin = 32;

// The one colour goes to both the text and the frame. The gap keeps a pill off its left neighbour:
// 0 for the payment pill, 4 for the fulfilment pill.
PdfCell pill(const QString& status, const QColor& colour, const PdfTheme& theme, double gapBefore)
{
    return PdfCell{status, theme.font(PdfFace::regular, 9), colour, gapBefore, PdfFrame{0.8, colour, 3, PdfInsets(5, 2)}};
}

// Fills the card from top to bottom and skips each optional part the order lacks, so cards differ
// in height. The outer box is not drawn here: ordersPdf adds it when it groups the card into the
// body.
PdfColumn orderCard(const ShopifyOrder& order, const PdfTheme& theme)
{
    const QFont plain = theme.font(PdfFace::regular, 10);
    PdfColumn card;
    card.spread({{PdfCell{order.name, theme.font(PdfFace::bold, 12)}},
                    {pill(order.displayFinancialStatus, financialStatusColour(order.displayFinancialStatus), theme, 0),
                        pill(order.displayFulfillmentStatus, fulfillmentStatusColour(order.displayFulfillmentStatus),
                            theme, 4)},
                    {PdfCell{orderDay(order), plain}}},
        0);
    card.space(4);
    if (given(order.fulfillmentLocationName))
        card.text(QStringLiteral("Location: ") + *order.fulfillmentLocationName, plain);
    // Name and e-mail are collected first so that " / " appears only when both are there; with one
    // of them the line is just that one.
    QStringList customer;
    if (given(order.shippingName))
        customer.append(*order.shippingName);
    if (given(order.email))
        customer.append(*order.email);
    if (!customer.isEmpty())
        card.text(QStringLiteral("Customer: ") + customer.join(QStringLiteral(" / ")), plain);
    if (given(order.shippingAddressLine))
        card.text(QStringLiteral("Ship to: ") + *order.shippingAddressLine, plain);
    // The billing address is printed only where it tells something new. An absent shipping address
    // compares unequal to a given one, so the billing address still appears when it is the only
    // one.
    if (given(order.billingAddressLine) && order.billingAddressLine != order.shippingAddressLine)
        card.text(QStringLiteral("Bill to: ") + *order.billingAddressLine, plain);
    // The price depends on the method: without a shipping method no postage line is printed, even
    // if a price is known. With both it reads like "Postage: Next Day - GBP 6.50".
    if (given(order.shippingMethod)) {
        QString postage = QStringLiteral("Postage: ") + *order.shippingMethod;
        if (given(order.shippingPrice))
            postage += QStringLiteral(" - ") + order.currencyCode + u' ' + *order.shippingPrice;
        // An express method gets the same text in bold inside a tinted block with a side bar, to
        // stand out among the cards; other methods stay a plain line.
        if (isExpressPostage(*order.shippingMethod)) {
            PdfColumn highlight;
            highlight.text(postage, theme.font(PdfFace::bold, 10), Qt::AlignLeft, QColor(0xE6, 0x51, 0x00));
            PdfFrame frame{0, Qt::transparent, 0, PdfInsets(6, 4)};
            frame.fill = QColor(0xFF, 0xF3, 0xE0);
            frame.barWidth = 4;
            frame.barColour = QColor(0xFF, 0x98, 0x00);
            card.space(3);
            card.group(std::move(highlight), frame);
            card.space(3);
        } else {
            card.text(postage, plain);
        }
    }
    if (given(order.note)) {
        PdfColumn note;
        note.text(QStringLiteral("Note:"), theme.font(PdfFace::bold, 10));
        note.text(*order.note, plain);
        PdfFrame frame{1, QColor(0xFF, 0xA0, 0x00), 3, 6};
        frame.fill = QColor(0xFF, 0xF8, 0xE1);
        card.space(3);
        card.group(std::move(note), frame);
        card.space(3);
    }
    // The total belongs to this block, so an order without lines shows neither rules nor total.
    if (!order.lineItems.isEmpty()) {
        card.space(4);
        bandRule(card, 16, 0.5);
        for (const OrderLineItem& item : order.lineItems) {
            QString line = QStringLiteral("  ") + item.title;
            // "Default Title" is the store's placeholder for a product without variants and would
            // mean nothing on paper.
            if (given(item.variantTitle) && *item.variantTitle != u"Default Title")
                line += QStringLiteral(" - ") + *item.variantTitle;
            line += QStringLiteral("  x") + QString::number(item.quantity);
            // The price is printed as the item holds it, not multiplied by the quantity: two at
            // 35.00 read "x2  GBP 35.00".
            if (item.price)
                line += QStringLiteral("  ") + order.currencyCode + u' ' + *item.price;
            card.text(line, plain);
        }
        bandRule(card, 16, 0.5);
        card.text(QStringLiteral("Total: ") + order.currencyCode + u' ' + order.totalPrice, theme.font(PdfFace::bold, 11),
            Qt::AlignRight);
    }
    return card;
}

// Runs synchronously, inside the background task. Header and body are separate columns because the
// header is repeated on each page while the body flows. An empty list still gets a header, which
// then says "0 order(s)".
QByteArray ordersPdf(const QList<ShopifyOrder>& orders, const QString& title, const QDate& printedOn,
    const PdfTheme& theme)
{
    PdfColumn body;
    for (const ShopifyOrder& order : orders) {
        body.group(orderCard(order, theme), PdfFrame{1, QColor(0xBD, 0xBD, 0xBD), 4, 8});
        body.space(10);
    }
    const QString printed = QStringLiteral("Printed: ") + shortDate(printedOn) + QStringLiteral("  |  ")
        + QString::number(orders.size()) + QStringLiteral(" order(s)");
    PdfColumn header;
    header.text(title, theme.font(PdfFace::bold, 16));
    header.text(printed, theme.font(PdfFace::regular, 10));
    bandRule(header, 16);
    header.space(4);
    return flowingPdf(PageFormat{pageFormats::a4Portrait.size, QMarginsF(kMargin, kMargin, kMargin, kMargin)},
        std::move(header), std::move(body));
}

} // namespace

// These groupings are the printed list's own and differ from the tile labels: PARTIALLY_REFUNDED
// is red here but amber there, and PARTIALLY_PAID falls through to grey.
QColor financialStatusColour(const QString& status)
{
    const QString upper = status.toUpper();
    if (upper == u"PAID")
        return kGreen;
    if (upper == u"PENDING" || upper == u"AUTHORIZED")
        return kOrange;
    if (upper == u"REFUNDED" || upper == u"VOIDED" || upper == u"PARTIALLY_REFUNDED")
        return kRed;
    return kGrey;
}

QColor fulfillmentStatusColour(const QString& status)
{
    const QString upper = status.toUpper();
    if (upper == u"FULFILLED")
        return kGreen;
    if (upper == u"UNFULFILLED" || upper == u"OPEN" || upper == u"PENDING_FULFILLMENT")
        return kOrange;
    if (upper == u"IN_PROGRESS" || upper == u"PARTIALLY_FULFILLED" || upper == u"ON_HOLD")
        return kBlue;
    return kGrey;
}

// Looks for each phrase anywhere in the lower-cased title, so "2-3 Days Tracked" matches through
// "2-3 day". Spellings are matched literally, which is why "next day" and "next-day" are both
// listed.
bool isExpressPostage(const QString& title)
{
    static constexpr const char16_t* kWords[] = {u"express", u"next day", u"next-day", u"overnight", u"1-2 day",
        u"1-3 day", u"2-3 day", u"same day", u"priority", u"special delivery"};
    const QString lower = title.toLower();
    for (const char16_t* word : kWords) {
        if (lower.contains(QStringView(word)))
            return true;
    }
    return false;
}

QCoro::Task<QByteArray> buildOrdersPdf(QList<ShopifyOrder> orders, QString title, QDate printedOn)
{
    const PdfTheme theme = pdfTheme();
    // The lambda owns the orders and title and copies the date and theme, so the background work
    // refers to nothing in the caller. The parameters are moved from here on and must not be read
    // again.
    auto build = [orders = std::move(orders), title = std::move(title), printedOn, theme] {
        return ordersPdf(orders, title, printedOn, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QList<CsvRow> buildOrdersCsv(const QList<ShopifyOrder>& orders)
{
    // The cells appended below must keep the sequence of these headings, as nothing else ties a
    // value to its column. The date is the one cell not marked as outside text, since it is
    // formatted here.
    QList<CsvRow> rows{{"Order", "Date", "Customer", "Email", "Financial Status", "Fulfilment Status", "Ship To",
        "Shipping Method", "Total"}};
    for (const ShopifyOrder& order : orders) {
        rows.append({CsvCell::outside(order.name), orderDay(order), outsideOrEmpty(order.shippingName),
            outsideOrEmpty(order.email), CsvCell::outside(order.displayFinancialStatus),
            CsvCell::outside(order.displayFulfillmentStatus), outsideOrEmpty(order.shippingAddressLine),
            outsideOrEmpty(order.shippingMethod), CsvCell::outside(order.currencyCode + u' ' + order.totalPrice)});
    }
    return rows;
}

// The time is converted to local first, so the same instant gives the same name whether it is
// passed as UTC or local. The order dates inside the document stay in UTC.
QString ordersPdfFileName(const QDateTime& now) { return QStringLiteral("orders_") + fileStamp(now.toLocalTime()) + QStringLiteral(".pdf"); }

QString ordersCsvFileName(const QDateTime& now) { return QStringLiteral("orders_") + fileStamp(now.toLocalTime()) + QStringLiteral(".csv"); }

} // namespace ravelin
