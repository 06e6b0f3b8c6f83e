#include "utils/orders/vat_receipt_document.h"

#include "utils/export_service/document_formats.h"
#include "utils/export_service/safe_file_name.h"
#include "utils/money_text.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

qint64 pricePence(const std::optional<QString>& text) { return pence::fromPounds(poundsOf(text)); }

QString present(const std::optional<QString>& text) { return text.value_or(QString()); }

// The first of the texts that is present and not empty; empty when none is.
QString firstGiven(std::initializer_list<const std::optional<QString>*> texts)
{
    for (const std::optional<QString>* text : texts) {
        if (text->has_value() && !(*text)->isEmpty())
            return **text;
    }
    return {};
}

VatReceiptRow rowOf(QString description, QString sku, qint64 quantity, qint64 unitPence, bool outsideVat)
{
    const qint64 total = pence::times(quantity, unitPence);
    if (outsideVat)
        return {std::move(description), std::move(sku), quantity, unitPence, 0, total};
    return {std::move(description), std::move(sku), quantity, VatBreakdown::ofGross(unitPence).netPence,
        VatBreakdown::ofGross(total).vatPence, total};
}

} // namespace

VatReceiptFigures VatReceiptFigures::of(const ShopifyOrder& order)
{
    VatReceiptFigures figures;
    figures.currencyMark = order.currencyCode == u"GBP" ? QStringLiteral("£") : order.currencyCode;
    qint64 giftCardsPence = 0;
    for (const OrderLineItem& line : order.lineItems) {
        VatReceiptRow row = rowOf(itemLabel(line.title, present(line.variantTitle)), present(line.sku), line.quantity,
            pricePence(line.price), line.isGiftCard);
        if (line.isGiftCard)
            giftCardsPence = pence::add(giftCardsPence, row.totalPence);
        figures.rows.append(std::move(row));
    }
    const qint64 postage = pricePence(order.shippingPrice);
    if (postage > 0) {
        const QString title = present(order.shippingMethod);
        figures.rows.append(
            rowOf(title.isEmpty() ? QStringLiteral("Postage & Packing") : title, QString(), 1, postage, false));
    }
    const qint64 gross = pricePence(order.totalPrice);
    const VatBreakdown taxed = VatBreakdown::ofGross(pence::clamp(pence::add(gross, -giftCardsPence), 0, gross));
    figures.totals = {gross, gross - taxed.vatPence, taxed.vatPence, taxed.rate};
    figures.customer = firstGiven({&order.shippingName, &order.email});
    figures.customerAddress = firstGiven({&order.shippingAddressLine, &order.billingAddressLine});
    figures.date = shortDate(order.createdAt.toLocalTime().date());
    return figures;
}

QString VatReceiptFigures::money(qint64 pence) const { return currencyMark + u' ' + money::decimals(pence); }

QString vatReceiptFileName(const ShopifyOrder& order)
{
    QString name = order.name;
    name.remove(u'#');
    return safeFileName(QStringLiteral("vat_receipt_") + name + QStringLiteral(".pdf"));
}

} // namespace ravelin
