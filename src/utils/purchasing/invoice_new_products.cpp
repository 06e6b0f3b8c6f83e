/*
 * Plans what an invoice needs beyond its matched lines: draft products for lines with no shop
 * variant, and the payables invoice of a PDF. The planning functions write nothing themselves;
 * they turn the ask into plain structs, taking ids from the caller's newId. The amount payable is
 * chosen from several sources by payablesAmountOf and can be checked against the lines separately.
 * The toJson and fromJson pairs carry the plans, and the record of what was done, through storage,
 * so a key changed in one must be changed in the other.
 */
#include "utils/purchasing/invoice_new_products.h"

#include "utils/online_store/max_stock_defaults.h"
#include "utils/purchasing/invoice_columns.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/purchasing/invoice_review.h"
#include "utils/vat_breakdown.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace ravelin {

namespace {

// Used to set a draft's price from its bottle cost when the invoice line gives no RRP.
constexpr double kNewProductMargin = 0.30;
// Pence an invoice's total may stray from its lines' beyond a penny a line.
constexpr qint64 kPayablesRoundingPence = 5;

// Takes the first cost it can find: the user's override, then the line's own bottle cost, then the
// case price shared over the pack, so 72 for 6 gives 12. With no usable pack or a case price of 0
// or less there is no cost, and a draft without an RRP then gets no price either.
std::optional<double> newProductBottleCost(const InvoiceLine& line)
{
    if (line.overrideCostPrice)
        return line.overrideCostPrice;
    if (const std::optional<double> cost = line.effectivePerBottleCost())
        return cost;
    const qint64 pack = line.effectivePackSize();
    if (pack >= 1 && line.casePrice > 0)
        return line.casePrice / double(pack);
    return std::nullopt;
}

// An absent value writes no key at all, which draftTakeText and draftTakeNumber read back as
// absent.
void draftPutOptional(QJsonObject& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json.insert(QLatin1String(key), *value);
}

void draftPutOptional(QJsonObject& json, const char* key, const std::optional<double>& value)
{
    if (value)
        json.insert(QLatin1String(key), *value);
}

// Text of any other type, or a missing key, comes back as absent and not as an empty string, so a
// draft without a code does not return with a blank one.
std::optional<QString> draftTakeText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<double> draftTakeNumber(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

QJsonArray draftAllocsJson(const QList<LocationAlloc>& allocs)
{
    QJsonArray json;
    for (const LocationAlloc& alloc : allocs)
        json.append(QJsonObject{{"locationId", alloc.locationId}, {"qty", alloc.qty}});
    return json;
}

// Reads the allocations of drafts and also those of the receipts in NewProductsDone, which are
// written with the same two keys; a change to the keys has to be made in both places.
QList<LocationAlloc> draftAllocsOf(const QJsonArray& json)
{
    QList<LocationAlloc> allocs;
    for (const QJsonValue& value : json)
        allocs.append({value[QLatin1String("locationId")].toString(), value[QLatin1String("qty")].toInteger()});
    return allocs;
}

QStringList draftTextsOf(const QJsonValue& json)
{
    QStringList texts;
    for (const QJsonValue& value : json.toArray())
        texts.append(value.toString());
    return texts;
}

// The day becomes midnight in local time, as the invoice date does in stockInvoiceOf.
std::optional<QDateTime> draftDayOf(const std::optional<QDate>& date)
{
    return date ? std::optional(QDateTime(*date, QTime(0, 0))) : std::nullopt;
}

} // namespace

bool needsNewProduct(const InvoiceLine& line, const QMap<QString, bool>& addToCatalogue)
{
    // A line matched to a catalogue row still counts as unlinked when that row has no shop
    // variant. The tick is looked up by product name, so lines with the same name share one
    // answer.
    const bool unlinked = !line.catalogueMatch || !line.catalogueMatch->shopifyVariantId;
    return unlinked && addToCatalogueTick(addToCatalogue, line.productName);
}

// Makes one draft per catalogue row, however many lines name it: the first line sets the draft's
// name, cost and price, and later ones add only their stock. newId is called once per new draft in
// line order, so with a generator that repeats its sequence the same lines get the same label ids.
QList<NewDraftProduct> planNewProducts(
    const NewProductsAsk& ask, const QList<SupplierProduct>& rows, const std::function<QString()>& newId)
{
    // The ids of the rows that already exist, used below to tell whether a row made for a line has
    // to be created or is there already.
    QSet<QString> held;
    for (const SupplierProduct& row : rows)
        held.insert(row.id);
    QList<NewDraftProduct> drafts;
    QHash<QString, qsizetype> byRow;
    for (qsizetype i = 0; i < ask.lines.size(); ++i) {
        const InvoiceLine& line = ask.lines.at(i);
        if (!needsNewProduct(line, ask.addToCatalogue))
            continue;
        std::optional<SupplierProduct> newRow;
        QString rowId;
        if (line.catalogueMatch) {
            rowId = line.catalogueMatch->id;
        } else {
            // A line with no match gets a row built from its own figures, with the user's pack
            // size ahead of the one read. Its id serves as the key for merging lines and for the
            // look-up in held.
            newRow = SupplierProduct::create({.supplierId = ask.supplierId, .priceListId = SupplierProduct::kInvoiceImport,
                .supplierName = line.productName, .supplierCode = line.supplierCode, .price = line.casePrice,
                .packSize = line.packSizeOverride ? line.packSizeOverride : line.packSize, .unitSize = line.unitSize,
                .abv = line.abv, .importedAt = ask.now});
            rowId = newRow->id;
        }
        auto at = byRow.constFind(rowId);
        if (at == byRow.cend()) {
            NewDraftProduct draft;
            draft.productName = line.productName;
            draft.title = buildProductTitle(line.productName, line.unitSize, line.abv);
            draft.cost = newProductBottleCost(line);
            // The invoice's RRP is taken as it is, without rounding. A price worked out from cost
            // and margin is rounded by the chosen mode.
            if (line.invoiceRrp)
                draft.price = line.invoiceRrp;
            else if (draft.cost)
                draft.price = pricing::roundPrice(ask.roundMode, pricing::sellForMarginPct(*draft.cost, kNewProductMargin));
            draft.unitSize = line.unitSize;
            draft.sku = line.supplierCode;
            // Exactly one of the two is set: the id of an existing row, to be mapped to the new
            // product, or the whole row, still to be created.
            if (!newRow || held.contains(rowId))
                draft.mapRowId = rowId;
            else
                draft.newRow = newRow;
            // The unit size is joined to the name because the default level is worked out from
            // text alone, for example "Gin 70cl".
            const QString sized = line.unitSize ? line.productName + QLatin1Char(' ') + *line.unitSize : line.productName;
            draft.defaultLevel = defaultMaxStockForText(sized);
            draft.labelId = newId();
            // The size before the append is the position the draft is about to take. Positions are
            // stored because a pointer into the list could dangle once it grows.
            at = byRow.insert(rowId, drafts.size());
            drafts.append(draft);
        }
        // The draft is kept even when its line is not received or has no allocation entry; it
        // merely gets no stock from that line.
        if (!line.receiveStock || i >= ask.allocations.size())
            continue;
        // This reference is taken after the append above, and nothing is added to drafts while it
        // is in use, so it stays valid through the loop.
        QList<LocationAlloc>& allocs = drafts[*at].allocs;
        for (const LocationAlloc& alloc : ask.allocations.at(i)) {
            // Quantities of 0 or less are left out, so an allocation in the plan stands for at
            // least one bottle.
            if (alloc.qty < 1)
                continue;
            // A location appears once per draft. If one line sends 6 to a location and a second
            // line of the same row sends 4, the entry reads 10.
            auto same = std::find_if(allocs.begin(), allocs.end(),
                [&alloc](const LocationAlloc& a) { return a.locationId == alloc.locationId; });
            if (same == allocs.end())
                allocs.append(alloc);
            else
                same->qty += alloc.qty;
        }
    }
    return drafts;
}

std::optional<StockInvoicePlan> planStockInvoice(const NewProductsAsk& ask, const std::function<QString()>& newId)
{
    // Without a PDF no id is drawn, so newId's sequence is not moved on for an invoice that will
    // not exist.
    if (!ask.hasPdf)
        return std::nullopt;
    return stockInvoiceOf(ask, newId());
}

StockInvoicePlan stockInvoiceOf(const NewProductsAsk& ask, QString id)
{
    StockInvoicePlan invoice;
    invoice.id = std::move(id);
    const std::optional<InvoiceExtractResult>& read = ask.extraction;
    // Without a date read from the invoice, the moment of the commit stands in with its time of
    // day. A date that was read starts at midnight.
    invoice.invoiceDate = read && read->invoiceDate ? QDateTime(*read->invoiceDate, QTime(0, 0)) : ask.now;
    if (read) {
        invoice.invoiceNumber = read->invoiceNumber;
        invoice.dueDate = draftDayOf(read->dueDate);
    }
    const PayablesAmount amount = payablesAmountOf(read, ask.invoiceTotal, ask.lines, ask.payablesAmount);
    invoice.amount = amount.amount;
    invoice.amountFromLines = amount.fromLines;
    return invoice;
}

// Adds up the lines as billed. payablesAmountOf uses the sum as a last resort, and
// checkPayablesAmount uses it as the value before VAT.
double invoiceLinesValue(const QList<InvoiceLine>& lines)
{
    double sum = 0;
    for (const InvoiceLine& line : lines)
        sum += line.billedValue();
    return sum;
}

// The first source that exists wins: the user's correction, the gross total read, net plus VAT,
// the total passed in, then the lines. A net total of 100 with VAT of 20 gives 120; a net total
// without its VAT is passed over, as it would fall short of what is payable. Only the sum of the
// lines is marked as such.
PayablesAmount payablesAmountOf(const std::optional<InvoiceExtractResult>& extraction,
    std::optional<double> invoiceTotal, const QList<InvoiceLine>& lines, std::optional<double> corrected)
{
    if (corrected)
        return {*corrected};
    if (extraction && extraction->totalGross)
        return {*extraction->totalGross};
    if (extraction && extraction->totalNet && extraction->totalVat)
        return {*extraction->totalNet + *extraction->totalVat};
    if (invoiceTotal)
        return {*invoiceTotal};
    return {invoiceLinesValue(lines), true};
}

// Compares in whole pence, so the limits are exact. An amount of 0 or less comes back with a
// message and true, an unlikely one with a message and false, and a plausible one with the default
// result.
PayablesAmountCheck checkPayablesAmount(double amount, const QList<InvoiceLine>& lines)
{
    const qint64 asked = pence::fromPounds(amount);
    if (asked <= 0)
        return {QStringLiteral("The amount payable reads as ") + money::pounds(asked)
                + QStringLiteral(" — enter the invoice's total above £0.00 here before committing."),
            true};
    const qint64 net = pence::fromPounds(invoiceLinesValue(lines));
    // Lines worth nothing give no range to compare with, so a positive amount is accepted as it
    // stands.
    if (net <= 0)
        return {};
    const qint64 gross = net + pence::rounded(double(net) * VatRate::standard().percent / 100);
    // A penny a line either way for the lines' own rounding, and a few for the total's.
    const qint64 rounding = qint64(lines.size()) + kPayablesRoundingPence;
    // Ten lines worth £100.00 at a rate of 20 give net 10000, gross 12000 and a rounding of 15, so
    // 9985 to 12015 passes. Amounts between net and gross pass too, which suits an invoice with
    // VAT on some lines only.
    if (asked >= net - rounding && asked <= gross + rounding)
        return {};
    return {QStringLiteral("The amount payable, ") + money::pounds(asked) + QStringLiteral(", is not what the lines come to: ")
            + money::pounds(net) + QStringLiteral(" before VAT, ") + money::pounds(gross)
            + QStringLiteral(" with it. Check the invoice and correct the amount here if it was misread."),
        false};
}

QString creatingDraftsStatus(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("Creating new Shopify draft products\u2026");
    return QStringLiteral("Creating %1 new Shopify draft product%2\u2026").arg(count).arg(count == 1 ? "" : "s");
}

// Shortens an error to one readable line. The permission case is tested first, on the full text,
// before anything is cut away.
QString pdfNotSavedReason(const QString& error)
{
    if (error.contains(QLatin1String("unauthorized")) || error.contains(QLatin1String("permission-denied")))
        return QStringLiteral("permission denied by storage");
    QString reason = error;
    const qsizetype prefix = reason.indexOf(QLatin1String("Exception: "));
    if (prefix >= 0)
        reason.remove(prefix, 11);
    // The test is for more than 0, so a text that begins with a line end is not cut down to
    // nothing.
    const qsizetype lineEnd = reason.indexOf(QLatin1Char('\n'));
    if (lineEnd > 0)
        reason.truncate(lineEnd);
    return reason;
}

QJsonObject NewDraftProduct::toJson() const
{
    QJsonObject json{{"productName", productName}, {"title", title}, {"allocs", draftAllocsJson(allocs)},
        {"defaultLevel", defaultLevel}, {"labelId", labelId}};
    draftPutOptional(json, "cost", cost);
    draftPutOptional(json, "price", price);
    draftPutOptional(json, "unitSize", unitSize);
    draftPutOptional(json, "sku", sku);
    draftPutOptional(json, "mapRowId", mapRowId);
    // The row is stored through its own map form, nested under one key, and fromJson hands the
    // same map back to SupplierProduct::fromMap.
    if (newRow)
        json.insert(QStringLiteral("newRow"), QJsonObject::fromVariantMap(newRow->toMap()));
    return json;
}

// Missing keys do not fail here: texts come back empty, the level as 0 and optional values as
// absent.
NewDraftProduct NewDraftProduct::fromJson(const QJsonObject& json)
{
    NewDraftProduct draft;
    draft.productName = json.value(QLatin1String("productName")).toString();
    draft.title = json.value(QLatin1String("title")).toString();
    draft.cost = draftTakeNumber(json, "cost");
    draft.price = draftTakeNumber(json, "price");
    draft.unitSize = draftTakeText(json, "unitSize");
    draft.sku = draftTakeText(json, "sku");
    draft.mapRowId = draftTakeText(json, "mapRowId");
    // Anything but an object leaves newRow absent, so a draft mapped to an existing row does not
    // come back with a blank row to create.
    if (json.value(QLatin1String("newRow")).isObject())
        draft.newRow = SupplierProduct::fromMap(json.value(QLatin1String("newRow")).toObject().toVariantMap());
    draft.allocs = draftAllocsOf(json.value(QLatin1String("allocs")).toArray());
    draft.defaultLevel = json.value(QLatin1String("defaultLevel")).toInteger();
    draft.labelId = json.value(QLatin1String("labelId")).toString();
    return draft;
}

// Dates are written with milliseconds, since the invoice date may be the moment of the commit and
// would otherwise lose part of its time when read back.
QJsonObject StockInvoicePlan::toJson() const
{
    QJsonObject json{{"id", id}, {"invoiceDate", invoiceDate.toString(Qt::ISODateWithMs)}, {"amount", amount},
        {"amountFromLines", amountFromLines}};
    draftPutOptional(json, "invoiceNumber", invoiceNumber);
    if (dueDate)
        json.insert(QStringLiteral("dueDate"), dueDate->toString(Qt::ISODateWithMs));
    return json;
}

StockInvoicePlan StockInvoicePlan::fromJson(const QJsonObject& json)
{
    StockInvoicePlan invoice;
    invoice.id = json.value(QLatin1String("id")).toString();
    invoice.invoiceDate = QDateTime::fromString(json.value(QLatin1String("invoiceDate")).toString(), Qt::ISODateWithMs);
    invoice.invoiceNumber = draftTakeText(json, "invoiceNumber");
    // The due date is parsed only when its key is there; parsing a missing one would give a
    // present but invalid date.
    if (const std::optional<QString> due = draftTakeText(json, "dueDate"))
        invoice.dueDate = QDateTime::fromString(*due, Qt::ISODateWithMs);
    invoice.amount = json.value(QLatin1String("amount")).toDouble();
    invoice.amountFromLines = json.value(QLatin1String("amountFromLines")).toBool();
    return invoice;
}

// Stores what the late steps did in one object. Lists are written even when empty; the finance
// invoice's id is the one key left out when absent.
QJsonObject NewProductsDone::toJson() const
{
    QJsonArray created, deltasJson, receiptsJson;
    for (const CreatedDraft& draft : createdProducts)
        created.append(QJsonObject{{"productId", draft.productId}, {"productName", draft.productName}});
    for (const StockDelta& delta : deltas)
        deltasJson.append(QJsonObject{{"delta", delta.delta}, {"item", delta.inventoryItemId}, {"location", delta.locationId}});
    for (const ReceivedProduct& receipt : receipts) {
        QJsonArray allocs;
        for (const ReceivedAllocation& alloc : receipt.allocs)
            allocs.append(QJsonObject{{"locationId", alloc.locationId}, {"qty", alloc.qty}});
        receiptsJson.append(QJsonObject{{"productName", receipt.productName}, {"allocs", allocs}});
    }
    QJsonObject json{{"createdProducts", created}, {"failedDrafts", QJsonArray::fromStringList(failedDrafts)},
        {"draftsCreated", draftsCreated}, {"catalogueAdded", catalogueAdded},
        {"createdCatalogueIds", QJsonArray::fromStringList(createdCatalogueIds)},
        {"mappedCatalogueIds", QJsonArray::fromStringList(mappedCatalogueIds)},
        {"labelIds", QJsonArray::fromStringList(labelIds)}, {"deltas", deltasJson}, {"receipts", receiptsJson},
        {"stockNotSet", QJsonArray::fromStringList(stockNotSet)}, {"financeInvoiceCreated", financeInvoiceCreated},
        {"pdfNotSaved", pdfNotSaved}, {"amountFromLines", amountFromLines}};
    draftPutOptional(json, "financeInvoiceId", financeInvoiceId);
    return json;
}

// Rebuilds the record key by key. A key that is missing gives an empty list, 0 or false, the same
// as a step that has done nothing.
NewProductsDone NewProductsDone::fromJson(const QJsonObject& json)
{
    NewProductsDone done;
    for (const QJsonValue& value : json.value(QLatin1String("createdProducts")).toArray())
        done.createdProducts.append({value[QLatin1String("productId")].toString(), value[QLatin1String("productName")].toString()});
    done.failedDrafts = draftTextsOf(json.value(QLatin1String("failedDrafts")));
    done.draftsCreated = json.value(QLatin1String("draftsCreated")).toInt();
    done.catalogueAdded = json.value(QLatin1String("catalogueAdded")).toInt();
    done.createdCatalogueIds = draftTextsOf(json.value(QLatin1String("createdCatalogueIds")));
    done.mappedCatalogueIds = draftTextsOf(json.value(QLatin1String("mappedCatalogueIds")));
    done.labelIds = draftTextsOf(json.value(QLatin1String("labelIds")));
    // The braces fill StockDelta by position: change, item, location. Item and location are both
    // text, so swapping them would still compile.
    for (const QJsonValue& value : json.value(QLatin1String("deltas")).toArray())
        done.deltas.append({value[QLatin1String("delta")].toInteger(), value[QLatin1String("item")].toString(),
            value[QLatin1String("location")].toString()});
    for (const QJsonValue& value : json.value(QLatin1String("receipts")).toArray()) {
        // The receipt's first field is left empty because toJson does not write it; name and
        // allocations are what comes back.
        ReceivedProduct receipt{{}, value[QLatin1String("productName")].toString()};
        for (const LocationAlloc& alloc : draftAllocsOf(value[QLatin1String("allocs")].toArray()))
            receipt.allocs.append({alloc.locationId, alloc.qty});
        done.receipts.append(receipt);
    }
    done.stockNotSet = draftTextsOf(json.value(QLatin1String("stockNotSet")));
    done.financeInvoiceId = draftTakeText(json, "financeInvoiceId");
    done.financeInvoiceCreated = json.value(QLatin1String("financeInvoiceCreated")).toBool();
    done.pdfNotSaved = json.value(QLatin1String("pdfNotSaved")).toBool();
    done.amountFromLines = json.value(QLatin1String("amountFromLines")).toBool();
    return done;
}

} // namespace ravelin
