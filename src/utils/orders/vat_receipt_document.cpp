/*
 * Turns a shop order into a printable VAT receipt in PDF. VatReceiptFigures::of first works out
 * the rows and the totals in whole pence, and the page builders then lay out those finished
 * figures with the shop's own details. The heading and the body are built as separate columns,
 * which flowingPdf puts together on A4 pages. The build runs in the background on data moved into
 * it, so it does not depend on the caller's objects staying alive.
 */
#include "utils/orders/vat_receipt_document.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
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
        // The pointers themselves must not be null. A text that is present but empty is passed
        // over like an absent one, so a blank shipping name still gives way to the e-mail.
        if (text->has_value() && !(*text)->isEmpty())
            return **text;
    }
    return {};
}

// Takes the unit price with VAT in it. The net is split from one unit but the VAT from the whole
// row, so the VAT is rounded once per row and not once per unit; net times quantity plus VAT can
// therefore differ from the total by some pence.
VatReceiptRow rowOf(QString description, QString sku, qint64 quantity, qint64 unitPence, bool outsideVat)
{
    const qint64 total = pence::times(quantity, unitPence);
    // Outside VAT the unit price is its own net: two gift cards at 2500 pence give net 2500, VAT 0
    // and total 5000.
    if (outsideVat)
        return {std::move(description), std::move(sku), quantity, unitPence, 0, total};
    return {std::move(description), std::move(sku), quantity, VatBreakdown::ofGross(unitPence).netPence,
        VatBreakdown::ofGross(total).vatPence, total};
}

PdfColumn receiptHeader(const VatReceiptFigures& figures, const QString& businessAddress, const QString& orderName,
    const QString& shopName, const QString& vatNumber, const PdfTheme& theme)
{
    PdfColumn seller;
    seller.text(shopName, theme.font(PdfFace::bold, 16));
    if (!businessAddress.isEmpty())
        seller.text(businessAddress, theme.font(PdfFace::regular, 9));
    seller.space(4);
    seller.text(QStringLiteral("VAT Reg No: ") + vatNumber, theme.font(PdfFace::regular, 9));
    PdfColumn receipt;
    receipt.text(QStringLiteral("VAT RECEIPT"), theme.font(PdfFace::bold, 14), Qt::AlignRight);
    receipt.text(QStringLiteral("Order: ") + orderName, theme.font(PdfFace::regular, 10), Qt::AlignRight);
    receipt.text(QStringLiteral("Date: ") + figures.date, theme.font(PdfFace::regular, 10), Qt::AlignRight);
    PdfColumn header;
    header.beside({{std::move(seller), 1}, {std::move(receipt), 0}});
    header.space(6);
    QStringList customer;
    // An empty part is left out before the join, so a name without an address leaves no stray
    // comma, and with neither the customer line is dropped altogether.
    for (const QString& part : {figures.customer, figures.customerAddress}) {
        if (!part.isEmpty())
            customer.append(part);
    }
    if (!customer.isEmpty()) {
        PdfCell value{customer.join(QStringLiteral(", ")), theme.font(PdfFace::regular, 9)};
        value.takesRest = true;
        header.cells({PdfCell{QStringLiteral("Customer: "), theme.font(PdfFace::bold, 9)}, value}, 0);
    }
    bandRule(header, 12);
    return header;
}

PdfColumn receiptBody(const VatReceiptFigures& figures, const PdfTheme& theme)
{
    // The column heading and the totals box both take the rate from the totals, so the two cannot
    // show different percentages.
    const VatRate rate = figures.totals.rate;
    PdfTable table;
    table.columns = {PdfTableColumn::share(QStringLiteral("Description")), PdfTableColumn::fixed(QStringLiteral("SKU"), 56),
        PdfTableColumn::fixed(QStringLiteral("Qty"), 28), PdfTableColumn::fixed(QStringLiteral("Net"), 56),
        PdfTableColumn::fixed(QStringLiteral("VAT (%1%)").arg(rate.percent), 56),
        PdfTableColumn::fixed(QStringLiteral("Total"), 56)};
    for (PdfTableColumn& column : table.columns)
        column.headingAlignment = Qt::AlignLeft;
    for (const VatReceiptRow& row : figures.rows) {
        // The cells must stand in the order of the columns declared above.
        table.rows.append({row.description, row.sku, QString::number(row.quantity), figures.money(row.unitNetPence),
            figures.money(row.vatPence), figures.money(row.totalPence)});
    }
    table.style.headingFont = theme.font(PdfFace::bold, 9);
    table.style.bodyFont = theme.font(PdfFace::regular, 9);
    table.style.padding = PdfInsets(4, 3);

    PdfColumn totals;
    const QFont small = theme.font(PdfFace::regular, 9);
    totals.row(QStringLiteral("Net (excl. VAT)"), figures.money(figures.totals.netPence), small);
    totals.row(rate.label(), figures.money(figures.totals.vatPence), small);
    totals.space(2);
    totals.rule(0.5, QColor(0xBD, 0xBD, 0xBD));
    totals.space(2);
    totals.row(QStringLiteral("Total (incl. VAT)"), figures.money(figures.totals.grossPence), theme.font(PdfFace::bold, 10));

    PdfColumn body;
    body.table(std::move(table));
    body.space(12);
    body.group(std::move(totals), PdfFrame{1, QColor(0xBD, 0xBD, 0xBD), 4, 8}, 220, Qt::AlignRight);
    body.space(8);
    body.text(QStringLiteral("This document is a VAT receipt and confirms payment has been received."),
        theme.font(PdfFace::italic, 8), Qt::AlignLeft, kDocumentGrey);
    return body;
}

QByteArray vatReceiptPdf(const QString& businessAddress, const ShopifyOrder& order, const QString& shopName,
    const QString& vatNumber, const PdfTheme& theme)
{
    const VatReceiptFigures figures = VatReceiptFigures::of(order);
    return flowingPdf(pageFormats::a4Portrait, receiptHeader(figures, businessAddress, order.name, shopName, vatNumber, theme),
        receiptBody(figures, theme));
}

} // namespace

// The rows and the totals are worked out separately: rows from the line prices, totals from the
// order's total price. An order whose total is not the plain sum of its lines and postage shows
// that difference between the table and the totals box.
VatReceiptFigures VatReceiptFigures::of(const ShopifyOrder& order)
{
    VatReceiptFigures figures;
    // A currency other than GBP is marked by its code, so an amount reads like "EUR 12.50".
    figures.currencyMark = order.currencyCode == u"GBP" ? QStringLiteral("£") : order.currencyCode;
    qint64 giftCardsPence = 0;
    for (const OrderLineItem& line : order.lineItems) {
        VatReceiptRow row = rowOf(itemLabel(line.title, present(line.variantTitle)), present(line.sku), line.quantity,
            pricePence(line.price), line.isGiftCard);
        // The row's total is read here, before the row is moved into the list below.
        if (line.isGiftCard)
            giftCardsPence = pence::add(giftCardsPence, row.totalPence);
        figures.rows.append(std::move(row));
    }
    const qint64 postage = pricePence(order.shippingPrice);
    // Free or absent postage gets no row; when charged, it is one unit subject to VAT, with no
    // SKU.
    if (postage > 0) {
        const QString title = present(order.shippingMethod);
        figures.rows.append(
            rowOf(title.isEmpty() ? QStringLiteral("Postage & Packing") : title, QString(), 1, postage, false));
    }
    const qint64 gross = pricePence(order.totalPrice);
    // Gift cards are taken off before the VAT is split out. With a total of 6000 pence, 2500 of it
    // gift cards, 3500 is taxed; at a rate of 20% that is 583 VAT, and the net shown is 6000 - 583
    // = 5417, gift cards included. The clamp keeps the taxed part from going below zero when the
    // gift cards' price exceeds what was paid for the order.
    const VatBreakdown taxed = VatBreakdown::ofGross(pence::clamp(pence::add(gross, -giftCardsPence), 0, gross));
    figures.totals = {gross, gross - taxed.vatPence, taxed.vatPence, taxed.rate};
    figures.customer = firstGiven({&order.shippingName, &order.email});
    figures.customerAddress = firstGiven({&order.shippingAddressLine, &order.billingAddressLine});
    // Converted to local time before the date is taken: an order made at 23:30 UTC during British
    // Summer Time is dated the following day on a UK machine.
    figures.date = shortDate(order.createdAt.toLocalTime().date());
    return figures;
}

QString VatReceiptFigures::money(qint64 pence) const { return currencyMark + u' ' + money::decimals(pence); }

QCoro::Task<QByteArray> buildVatReceiptPdf(QString businessAddress, ShopifyOrder order, QString shopName,
    QString vatNumber)
{
    // Fetched before the work is handed over, so the theme is read on the calling thread and the
    // background work gets its own copy.
    const PdfTheme theme = pdfTheme();
    // The lambda owns everything it reads; the parameters are moved from here and must not be used
    // after it.
    auto build = [businessAddress = std::move(businessAddress), order = std::move(order), shopName = std::move(shopName),
                     vatNumber = std::move(vatNumber), theme] {
        return vatReceiptPdf(businessAddress, order, shopName, vatNumber, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QString vatReceiptFileName(const ShopifyOrder& order)
{
    // Works on a copy, since the order is const: "#1234" gives "vat_receipt_1234.pdf" before the
    // name is made safe.
    QString name = order.name;
    name.remove(u'#');
    return safeFileName(QStringLiteral("vat_receipt_") + name + QStringLiteral(".pdf"));
}

} // namespace ravelin
