#include "utils/orders/order_list_documents.h"

#include "utils/export_service/document_formats.h"

namespace ravelin {

namespace {

const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kGrey(0x75, 0x75, 0x75);

// The order's day as the store holds it: the UTC date, not the local one.
QString orderDay(const ShopifyOrder& order) { return shortDate(order.createdAt.toUTC().date()); }

CsvCell outsideOrEmpty(const std::optional<QString>& text) { return CsvCell::outside(text.value_or(QString())); }

} // namespace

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

QList<CsvRow> buildOrdersCsv(const QList<ShopifyOrder>& orders)
{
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

QString ordersPdfFileName(const QDateTime& now) { return QStringLiteral("orders_") + fileStamp(now.toLocalTime()) + QStringLiteral(".pdf"); }

QString ordersCsvFileName(const QDateTime& now) { return QStringLiteral("orders_") + fileStamp(now.toLocalTime()) + QStringLiteral(".csv"); }

} // namespace ravelin
