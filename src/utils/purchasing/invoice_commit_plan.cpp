/*
 * Works out what committing an invoice is to change, as a plan that can be frozen to JSON and read
 * back later. planInvoiceCommit goes through the lines in order, gathering catalogue, cost, price,
 * label, audit and stock changes, then adds the supplier order and, for a PDF, the new products
 * and finance invoice. Ids come from the function passed in; with idsFrom, the same seed and the
 * same order of calls give the same ids again. The plan also carries a record of later results in
 * done, which summary, allDeltas and allLabelIds combine with the planned part. toJson and
 * fromJson have to change together.
 */
#include "utils/purchasing/invoice_commit_plan.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace ravelin {

namespace {

// What the plan needs to know of a shop variant, looked up by variant id: the product for price
// changes, the inventory item for unit costs and stock.
struct PlannedVariant {
    QString productId;
    QString inventoryItemId;
};

// Goes through pence, as the label's newPrice does, so the price text and the label start from the
// same amount.
QString commitPrice(double pounds) { return money::decimals(pence::fromPounds(pounds)); }

QString commitPlural(int count, const QString& word)
{
    // Only a count of 1 is singular, so 0 gives "0 lines".
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

std::optional<double> bottleCostOf(const InvoiceLine& line)
{
    // An override on the line goes before the worked-out cost. Both may be missing, so callers
    // need a fallback of their own.
    return line.overrideCostPrice ? line.overrideCostPrice : line.effectivePerBottleCost();
}

// Finds the row's change or appends an empty one, so several edits of one catalogue row end up in
// a single entry. The reference points into the list and a later append may move it, so use it at
// once and don't keep it.
CatalogueRowChange& rowChange(QList<CatalogueRowChange>& changes, const QString& rowId)
{
    for (CatalogueRowChange& change : changes) {
        if (change.rowId == rowId)
            return change;
    }
    changes.append({rowId, std::nullopt, std::nullopt, std::nullopt});
    return changes.last();
}

// Call this only for a linked line, since the catalogue match and its variant id are read without
// a test.
SupplierOrderLine orderLineOf(const InvoiceLine& line)
{
    SupplierOrderLine row;
    row.shopifyVariantId = *line.catalogueMatch->shopifyVariantId;
    row.productName = line.productName;
    row.supplierCode = line.supplierCode;
    // The clamp makes a quantity of 0 count as 1 and keeps the value within int.
    const qint64 qty = line.overrideQty.value_or(line.qtyIsSingles ? line.singlesQty : line.caseQty);
    row.casesOrdered = int(std::clamp<qint64>(qty, 1, 1'000'000));
    // Singles are ordered as packs of one: 5 singles at 3.75 a bottle become 5 cases of pack size
    // 1 at 3.75. The case price stands in only when no bottle cost is known. Full cases keep the
    // case price and the real pack size, at least 1.
    if (line.qtyIsSingles) {
        row.unitPrice = bottleCostOf(line).value_or(line.casePrice);
        row.packSize = 1;
    } else {
        row.unitPrice = line.casePrice;
        row.packSize = int(std::clamp<qint64>(line.effectivePackSize(), 1, 1'000'000));
    }
    return row;
}

// Readers of a frozen plan: a field of the wrong kind fails the whole read.
QString frozenText(const QJsonObject& json, const char* key)
{
    // Used for text the plan cannot do without: a missing key and a value of another type both
    // throw.
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        throw Error(QStringLiteral("The frozen invoice commit has no \"%1\".").arg(QLatin1String(key)));
    return value.toString();
}

std::optional<QString> frozenOptionalText(const QJsonObject& json, const char* key)
{
    // A missing key and a value that is not text both read as none, which matches toJson leaving
    // out unset fields.
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<double> frozenOptionalNumber(const QJsonObject& json, const char* key)
{
    // JSON has one number type, so whole numbers pass this test as well and come back as double.
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// A missing key gives an empty array, so loops over it simply do nothing.
QJsonArray frozenArray(const QJsonObject& json, const char* key) { return json.value(QLatin1String(key)).toArray(); }

// Reads back what PriceChangeAudit::toMap wrote, so the keys here must follow that map. A field
// added to the audit is lost on reading until it is added here too.
PriceChangeAudit frozenAudit(const QJsonObject& json)
{
    PriceChangeAudit audit;
    audit.id = frozenText(json, "id");
    audit.importSessionId = frozenText(json, "importSessionId");
    audit.supplierId = frozenText(json, "supplierId");
    audit.supplierName = frozenText(json, "supplierName");
    audit.shopifyVariantId = frozenText(json, "shopifyVariantId");
    audit.productName = frozenText(json, "productName");
    // Relies on the first entry of the name table being the cost price; any other text reads as a
    // sell price.
    audit.changeType = frozenText(json, "changeType") == QLatin1String(kPriceChangeTypeNames[0]) ? PriceChangeType::costPrice
                                                                                                 : PriceChangeType::sellPrice;
    audit.oldValue = json.value(QLatin1String("oldValue")).toDouble();
    audit.newValue = json.value(QLatin1String("newValue")).toDouble();
    audit.changedAt = QDateTime::fromString(frozenText(json, "changedAt"), Qt::ISODateWithMs);
    audit.invoiceFileName = frozenOptionalText(json, "invoiceFileName");
    audit.changedByEmail = frozenOptionalText(json, "changedByEmail");
    return audit;
}

} // namespace

QString InvoiceCommitPlan::stockReference() const { return QStringLiteral("Invoice import \u2014 ") + supplierName; }

QString InvoiceCommitPlan::summary() const
{
    // The first three counts appear even at zero, as in "2 cost prices updated · 1 sell price
    // adjusted · 0 lines received". The parts after them appear only when they apply.
    QString text = commitPlural(costsUpdated, QStringLiteral("cost price")) + QStringLiteral(" updated \u00b7 ")
        + commitPlural(pricesAdjusted, QStringLiteral("sell price")) + QStringLiteral(" adjusted \u00b7 ")
        + commitPlural(linesReceived, QStringLiteral("line")) + QStringLiteral(" received");
    if (done.draftsCreated >= 1)
        text += QStringLiteral(" \u00b7 ") + commitPlural(done.draftsCreated, QStringLiteral("Shopify draft"))
            + QStringLiteral(" created");
    // An invoice id alone is not enough: the text claims a new invoice only when the created flag
    // is set as well.
    if (done.financeInvoiceId && done.financeInvoiceCreated)
        text += QStringLiteral(" \u00b7 finance invoice created");
    if (done.pdfNotSaved)
        text += QStringLiteral("\n\u26a0 PDF not saved \u2014 attach it from the supplier Invoice tab.");
    if (done.financeInvoiceCreated && done.amountFromLines)
        text += QStringLiteral("\n\u26a0 Finance invoice amount from invoice lines, before VAT \u2014 check it.");
    if (stockLeftTo)
        text += QStringLiteral("\n\u26a0 ") + *stockLeftTo;
    if (!done.stockNotSet.isEmpty()) {
        const int count = int(done.stockNotSet.size());
        // The count covers all the products but only five are named: with 7 the text says "7 new
        // products", lists five and ends in an ellipsis.
        text += QStringLiteral("\n\u26a0 Stock not set for ") + commitPlural(count, QStringLiteral("new product"))
            + QStringLiteral(" \u2014 set it manually: ") + done.stockNotSet.mid(0, 5).join(QStringLiteral(", "))
            + (count > 5 ? QStringLiteral("\u2026") : QString());
    }
    return text;
}

QString InvoiceCommitPlan::invoiceText() const
{
    static const QLatin1String number("number:");
    QString invoice = QStringLiteral("invoice");
    // invoiceIdentityOf stores the number in lower case, so it is raised again for display:
    // "number:inv-12" shows as "invoice INV-12". Identities of another kind hold a hash, so the
    // file name is shown instead, if there is one.
    if (invoiceIdentity.startsWith(number))
        invoice += u' ' + invoiceIdentity.mid(number.size()).section(u'/', 0, 0).toUpper();
    else if (fileName)
        invoice += u' ' + *fileName;
    return invoice + QStringLiteral(" from ") + supplierName;
}

WorkIdentity InvoiceCommitPlan::work() const
{
    // Without an identity the operation id takes its place, so two unidentified invoices of one
    // supplier do not count as the same work. The supplier id is part of the key because two
    // suppliers may use the same invoice number.
    const QString what = invoiceIdentity.isEmpty() ? QStringLiteral("operation:") + operationId : invoiceIdentity;
    return {kJournalKind, {supplierId, what}, QStringLiteral("Committing ") + invoiceText()};
}

QString invoiceIdentityOf(const std::optional<InvoiceExtractResult>& reading, const std::optional<QByteArray>& file)
{
    // The invoice number comes first because it stays the same when the file differs. Trimming and
    // lower case make " INV-12 " and "inv-12" the same identity, "number:inv-12".
    if (reading && reading->invoiceNumber && !reading->invoiceNumber->trimmed().isEmpty())
        return QStringLiteral("number:") + reading->invoiceNumber->trimmed().toLower();
    // Without a number, the exact bytes of the file decide, so a changed file is another identity.
    if (file)
        return QStringLiteral("file:") + platform::sha256Hex(*file);
    // Empty means that nothing identifies the invoice; work() then falls back to the operation id.
    if (!reading || reading->lines.isEmpty())
        return {};
    QStringList read;
    // The separators keep fields and lines from running together: name "A1" with code "2" must not
    // hash like name "A" with code "12". The order of the lines counts too.
    for (const InvoiceExtractLine& line : reading->lines)
        read.append(QStringList{line.name, line.code.value_or(QString()), QString::number(pence::fromPounds(line.casePrice)),
            QString::number(line.qty)}
                        .join(QChar(0x1f)));
    return QStringLiteral("read:") + platform::sha256Hex(read.join(QChar(0x1e)).toUtf8());
}

std::function<QString()> idsFrom(QString seed)
{
    // The counter lives inside the returned function, so a copy of it counts on separately and
    // would repeat ids. A seed of "op" hashes "op/id/0", then "op/id/1"; the same seed gives the
    // same series.
    return [seed = std::move(seed), next = 0]() mutable { return platform::uuidV5(seed + QStringLiteral("/id/") + QString::number(next++)); };
}

// The two lists are joined as they are; only the planned deltas were merged by item and location.
QList<StockDelta> InvoiceCommitPlan::allDeltas() const { return deltas + done.deltas; }

QStringList InvoiceCommitPlan::allLabelIds() const
{
    QStringList ids;
    for (const PriceLabelChange& label : labels)
        ids.append(label.id);
    return ids + done.labelIds;
}

InvoiceCommitPlan planInvoiceCommit(const InvoiceCommitAsk& ask, const QList<SupplierProduct>& rows,
    const Catalogue& products, const std::function<QString()>& newId)
{
    InvoiceCommitPlan plan;
    plan.operationId = ask.operationId;
    plan.invoiceIdentity = ask.invoiceIdentity;
    plan.supplierId = ask.supplierId;
    plan.supplierName = ask.supplierName;
    // The session takes the first id. With ids from a counter, adding, removing or moving a newId
    // call changes the ids that follow.
    plan.importSessionId = newId();
    plan.at = ask.now;
    plan.fileName = ask.fileName;

    // Holds pointers into rows, which outlives this map. If an id occurs twice, the later row is
    // used.
    QHash<QString, const SupplierProduct*> rowById;
    for (const SupplierProduct& row : rows)
        rowById.insert(row.id, &row);
    // A variant missing from the catalogue of products is not an error: its line gets no unit
    // cost, sell price or stock change, though its supplier catalogue row can still be updated.
    QHash<QString, PlannedVariant> variants;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants)
            variants.insert(variant.id, {product->id, variant.inventoryItemId});
    }
    // Each call draws a fresh id and stamps the shared session, so call it only for an audit that
    // is going to be kept.
    const auto audit = [&](const InvoiceLine& line, PriceChangeType type, double oldValue, double newValue) {
        return PriceChangeAudit{newId(), plan.importSessionId, ask.supplierId, ask.supplierName,
            *line.catalogueMatch->shopifyVariantId, line.productName, std::nullopt, type, oldValue, newValue, ask.now,
            ask.fileName, ask.email};
    };

    // Sell audits wait here so that the cost audits come first in the plan, and deltas wait to be
    // merged after the loop.
    QList<PriceChangeAudit> sellAudits;
    QList<StockDelta> deltas;
    // Goes by index because allocations are matched to lines by position; skipped lines still use
    // up their index.
    for (qsizetype i = 0; i < ask.lines.size(); ++i) {
        const InvoiceLine& line = ask.lines.at(i);
        if (!isLinkedLine(line))
            continue;
        const QString& variantId = *line.catalogueMatch->shopifyVariantId;
        // These edits need the supplier's catalogue row. If it is gone the whole commit is
        // refused, rather than planned with a part left out. A pack override under 1 is ignored.
        const bool touchesRow = line.updateCostPrice || line.abv || (line.packSizeOverride && *line.packSizeOverride >= 1);
        const SupplierProduct* row = rowById.value(line.catalogueMatch->id);
        if (touchesRow && !row)
            throw Error(QStringLiteral("The catalogue row of \"%1\" is no longer in the supplier catalogue.").arg(line.productName));
        const qint64 pack = line.effectivePackSize();
        const std::optional<double> bottleCost = bottleCostOf(line);
        const auto found = variants.constFind(variantId);
        const bool known = found != variants.cend();

        if (line.updateCostPrice) {
            // The catalogue keeps the cost per case: a bottle cost of 3.75 with a pack of 6 gives
            // 22.50. With a pack under 1 the bottle cost is used as it is, and without a bottle
            // cost the line's case price.
            const double caseCost = bottleCost ? (pack < 1 ? *bottleCost : *bottleCost * double(pack)) : line.casePrice;
            rowChange(plan.catalogue, row->id).price = caseCost;
            // row is not null here, because updateCostPrice is one of the edits that require it.
            // The row's own price is the old value only when the line has no reference cost.
            plan.audits.append(audit(line, PriceChangeType::costPrice, line.referenceCaseCost.value_or(row->price), caseCost));
            ++plan.costsUpdated;
        }
        // ABV and pack size are planned only where they differ from the row, so an unchanged value
        // makes no catalogue change.
        if (row && line.abv && row->abv != line.abv)
            rowChange(plan.catalogue, row->id).abv = line.abv;
        if (row && line.packSizeOverride && *line.packSizeOverride >= 1 && row->packSize != line.packSizeOverride)
            rowChange(plan.catalogue, row->id).packSize = line.packSizeOverride;

        // The shop's cost is per bottle, so a pack of at least 1 is needed for the division: 22.50
        // for a pack of 6 gives 3.75.
        if (line.updateCostPrice && known && pack >= 1)
            plan.unitCosts.append({found->inventoryItemId, bottleCost.value_or(line.casePrice / double(pack))});

        // An override is taken as it stands. Otherwise the price that keeps the margin comes
        // first, then the proposed one, then the current one, and the choice is rounded by the
        // ask's mode. With none of these, no price is planned.
        if (line.updateSellPrice && known) {
            std::optional<double> price = line.overrideSellPrice;
            if (!price) {
                std::optional<double> proposed = line.marginPreservingSell();
                if (!proposed)
                    proposed = line.proposedSellPrice ? line.proposedSellPrice : line.currentSellPrice;
                if (proposed)
                    price = pricing::roundPrice(ask.roundMode, *proposed);
            }
            if (price) {
                const QString newPrice = commitPrice(*price);
                plan.prices.append({found->productId, variantId, newPrice, std::nullopt, false});
                // Without a current price there is nothing to compare with, so the new price is
                // still planned but not audited, counted or listed as a change. pricesAdjusted can
                // therefore be lower than the number of planned prices.
                if (line.currentSellPrice) {
                    sellAudits.append(audit(line, PriceChangeType::sellPrice, *line.currentSellPrice, *price));
                    ++plan.pricesAdjusted;
                    plan.priceChanges.append(
                        {newPrice, commitPrice(*line.currentSellPrice), found->productId, line.productName, variantId});
                }
                // A label is planned even when the old price is unknown, which is recorded as 0.
                PriceLabelChange label;
                label.id = newId();
                label.supplierId = ask.supplierId;
                label.supplierName = ask.supplierName;
                label.shopifyProductId = found->productId;
                label.shopifyVariantId = variantId;
                label.productName = line.productName;
                label.oldPrice = line.currentSellPrice.value_or(0);
                label.newPrice = double(pence::fromPounds(*price)) / 100;
                label.changedAt = ask.now;
                plan.labels.append(label);
            }
        }

        // The allocation list may be shorter than the lines; a line past its end receives nothing.
        if (line.receiveStock && known && i < ask.allocations.size()) {
            ReceivedProduct received{{}, line.productName};
            for (const LocationAlloc& alloc : ask.allocations.at(i)) {
                if (alloc.qty < 1)
                    continue;
                deltas.append({alloc.qty, found->inventoryItemId, alloc.locationId});
                received.allocs.append({alloc.locationId, alloc.qty});
            }
            // Quantities under 1 were left out above, so a line with nothing to any location is
            // neither listed nor counted as received.
            if (!received.allocs.isEmpty()) {
                plan.receipts.append(received);
                ++plan.linesReceived;
            }
        }
    }
    plan.audits.append(sellAudits);

    // Puts deltas of the same item and location together: two lines of 6 and 4 become one delta of
    // 10, in the place of the first. The map holds indexes because appending can move the entries.
    // Receipts stay one per line.
    QHash<QString, qsizetype> mergedAt;
    for (const StockDelta& delta : deltas) {
        const QString key = delta.inventoryItemId + QLatin1Char('|') + delta.locationId;
        const auto at = mergedAt.constFind(key);
        if (at == mergedAt.cend()) {
            mergedAt.insert(key, plan.deltas.size());
            plan.deltas.append(delta);
        } else {
            plan.deltas[*at].delta += delta.delta;
        }
    }

    // The order takes every linked line marked to receive stock, even one whose allocations are
    // all empty.
    if (ask.poMode == PoMode::createNew) {
        QList<SupplierOrderLine> orderLines;
        for (const InvoiceLine& line : ask.lines) {
            if (isLinkedLine(line) && line.receiveStock)
                orderLines.append(orderLineOf(line));
        }
        SupplierOrder order = SupplierOrder::create(
            orderLines, ask.supplierId, ask.now, QStringLiteral("Created from invoice import: ") + ask.fileName.value_or(QString()));
        // Set after create so that the order's id comes from newId like the others. The goods are
        // already here, so the order starts as received.
        order.id = newId();
        order.status = SupplierOrderStatus::received;
        order.receivedAt = ask.now;
        plan.newOrder = order;
    } else if (ask.poMode == PoMode::linkExisting && ask.selectedPoId) {
        plan.linkOrderId = ask.selectedPoId;
    }
    // New products, the finance invoice and the hint belong to PDF imports only. Both planners
    // draw from newId, so their order affects the ids.
    if (ask.isPdf) {
        const NewProductsAsk late{ask.supplierId, ask.supplierName, ask.lines, ask.allocations, ask.addToCatalogue,
            ask.extraction, ask.invoiceTotal, ask.hasPdfBytes, ask.roundMode, ask.now, ask.payablesAmount};
        plan.fromPdf = true;
        plan.drafts = planNewProducts(late, rows, newId);
        plan.invoice = planStockInvoice(late, newId);
        // A refused amount stops the whole commit here, before the caller has a plan to act on.
        if (plan.invoice) {
            if (const PayablesAmountCheck check = checkPayablesAmount(plan.invoice->amount, ask.lines); check.refused)
                throw Error(check.warning);
        }
        if (ask.hint && !ask.hint->trimmed().isEmpty())
            plan.hint = ask.hint->trimmed();
    }
    return plan;
}

QJsonObject InvoiceCommitPlan::toJson() const
{
    // Unset optional fields are left out rather than written as null, and fromJson reads a missing
    // key as unset.
    QJsonArray catalogueJson, costsJson, pricesJson, labelsJson, auditsJson, changesJson, deltasJson, receiptsJson;
    for (const CatalogueRowChange& change : catalogue) {
        QJsonObject row{{"rowId", change.rowId}};
        if (change.price)
            row.insert(QStringLiteral("price"), *change.price);
        if (change.abv)
            row.insert(QStringLiteral("abv"), *change.abv);
        if (change.packSize)
            row.insert(QStringLiteral("packSize"), *change.packSize);
        catalogueJson.append(row);
    }
    for (const UnitCostChange& cost : unitCosts)
        costsJson.append(QJsonObject{{"item", cost.inventoryItemId}, {"cost", cost.cost}});
    // Reads the price without a test, which holds for plans made here because each planned update
    // has one. The update's last two fields are not frozen; fromJson puts the same constants back.
    for (const PriceUpdate& update : prices)
        pricesJson.append(QJsonObject{{"productId", update.productId}, {"variantId", update.variantId}, {"price", *update.price}});
    for (const PriceLabelChange& label : labels)
        labelsJson.append(QJsonObject::fromVariantMap(label.toMap()));
    for (const PriceChangeAudit& audit : audits)
        auditsJson.append(QJsonObject::fromVariantMap(audit.toMap()));
    for (const CommittedPriceChange& change : priceChanges)
        changesJson.append(QJsonObject{{"newPrice", change.newPrice}, {"oldPrice", change.oldPrice},
            {"productId", change.productId}, {"productName", change.productName}, {"variantId", change.variantId}});
    for (const StockDelta& delta : deltas)
        deltasJson.append(QJsonObject{{"delta", delta.delta}, {"item", delta.inventoryItemId}, {"location", delta.locationId}});
    for (const ReceivedProduct& receipt : receipts) {
        QJsonArray allocs;
        for (const ReceivedAllocation& alloc : receipt.allocs)
            allocs.append(QJsonObject{{"locationId", alloc.locationId}, {"qty", alloc.qty}});
        receiptsJson.append(QJsonObject{{"productName", receipt.productName}, {"allocs", allocs}});
    }
    QJsonObject json{{"operationId", operationId}, {"supplierId", supplierId}, {"supplierName", supplierName},
        {"importSessionId", importSessionId}, {"at", at.toString(Qt::ISODateWithMs)}, {"catalogue", catalogueJson},
        {"unitCosts", costsJson}, {"prices", pricesJson}, {"labels", labelsJson}, {"audits", auditsJson},
        {"priceChanges", changesJson}, {"deltas", deltasJson}, {"receipts", receiptsJson},
        {"costsUpdated", costsUpdated}, {"pricesAdjusted", pricesAdjusted}, {"linesReceived", linesReceived}};
    if (fileName)
        json.insert(QStringLiteral("fileName"), *fileName);
    if (newOrder)
        json.insert(QStringLiteral("newOrder"), QJsonObject::fromVariantMap(newOrder->toMap()));
    if (linkOrderId)
        json.insert(QStringLiteral("linkOrderId"), *linkOrderId);
    // These fields are written only when fromPdf is set, so drafts, an invoice or a hint on any
    // other plan would not survive freezing.
    if (fromPdf) {
        QJsonArray draftsJson;
        for (const NewDraftProduct& draft : drafts)
            draftsJson.append(draft.toJson());
        json.insert(QStringLiteral("fromPdf"), true);
        json.insert(QStringLiteral("drafts"), draftsJson);
        if (invoice)
            json.insert(QStringLiteral("invoice"), invoice->toJson());
        if (hint)
            json.insert(QStringLiteral("hint"), *hint);
    }
    // An untouched record is left out, and reading a plan without it gives the default record
    // again.
    if (done != NewProductsDone{})
        json.insert(QStringLiteral("done"), done.toJson());
    if (!invoiceIdentity.isEmpty())
        json.insert(QStringLiteral("invoiceIdentity"), invoiceIdentity);
    if (stockLeftTo)
        json.insert(QStringLiteral("stockLeftTo"), *stockLeftTo);
    return json;
}

InvoiceCommitPlan InvoiceCommitPlan::fromJson(const QJsonObject& json)
{
    // Missing required text throws and gives up the whole read. Missing counts read as 0, missing
    // lists as empty and optional fields as unset.
    InvoiceCommitPlan plan;
    plan.operationId = frozenText(json, "operationId");
    plan.supplierId = frozenText(json, "supplierId");
    plan.supplierName = frozenText(json, "supplierName");
    plan.importSessionId = frozenText(json, "importSessionId");
    // Uses the same format with milliseconds as toJson, so the time comes back as it was written.
    plan.at = QDateTime::fromString(frozenText(json, "at"), Qt::ISODateWithMs);
    plan.fileName = frozenOptionalText(json, "fileName");
    for (const QJsonValue& value : frozenArray(json, "catalogue")) {
        const QJsonObject row = value.toObject();
        // The pack size comes back as a double and is turned into a whole number again; no value
        // stays none, which means the row's pack is left alone.
        const std::optional<double> pack = frozenOptionalNumber(row, "packSize");
        plan.catalogue.append({frozenText(row, "rowId"), frozenOptionalNumber(row, "price"), frozenOptionalNumber(row, "abv"),
            pack ? std::optional<qint64>(qint64(*pack)) : std::nullopt});
    }
    for (const QJsonValue& value : frozenArray(json, "unitCosts"))
        plan.unitCosts.append({frozenText(value.toObject(), "item"), value.toObject().value(QLatin1String("cost")).toDouble()});
    for (const QJsonValue& value : frozenArray(json, "prices")) {
        const QJsonObject update = value.toObject();
        // The closing null and false repeat what planInvoiceCommit sets, since toJson does not
        // store them.
        plan.prices.append({frozenText(update, "productId"), frozenText(update, "variantId"), frozenText(update, "price"),
            std::nullopt, false});
    }
    for (const QJsonValue& value : frozenArray(json, "labels"))
        plan.labels.append(PriceLabelChange::fromMap(value.toObject().toVariantMap()));
    for (const QJsonValue& value : frozenArray(json, "audits"))
        plan.audits.append(frozenAudit(value.toObject()));
    for (const QJsonValue& value : frozenArray(json, "priceChanges")) {
        const QJsonObject change = value.toObject();
        plan.priceChanges.append({frozenText(change, "newPrice"), frozenText(change, "oldPrice"),
            frozenText(change, "productId"), frozenText(change, "productName"), frozenText(change, "variantId")});
    }
    for (const QJsonValue& value : frozenArray(json, "deltas")) {
        const QJsonObject delta = value.toObject();
        plan.deltas.append(
            {delta.value(QLatin1String("delta")).toInteger(), frozenText(delta, "item"), frozenText(delta, "location")});
    }
    for (const QJsonValue& value : frozenArray(json, "receipts")) {
        const QJsonObject receipt = value.toObject();
        ReceivedProduct product{{}, frozenText(receipt, "productName")};
        for (const QJsonValue& alloc : frozenArray(receipt, "allocs"))
            product.allocs.append(
                {frozenText(alloc.toObject(), "locationId"), alloc.toObject().value(QLatin1String("qty")).toInteger()});
        plan.receipts.append(product);
    }
    // Tested for an object first, so that a plan without an order keeps none instead of getting an
    // empty one.
    const QJsonValue order = json.value(QLatin1String("newOrder"));
    if (order.isObject())
        plan.newOrder = SupplierOrder::fromMap(order.toObject().toVariantMap());
    plan.linkOrderId = frozenOptionalText(json, "linkOrderId");
    plan.costsUpdated = json.value(QLatin1String("costsUpdated")).toInt();
    plan.pricesAdjusted = json.value(QLatin1String("pricesAdjusted")).toInt();
    plan.linesReceived = json.value(QLatin1String("linesReceived")).toInt();
    plan.fromPdf = json.value(QLatin1String("fromPdf")).toBool();
    for (const QJsonValue& value : frozenArray(json, "drafts"))
        plan.drafts.append(NewDraftProduct::fromJson(value.toObject()));
    if (json.value(QLatin1String("invoice")).isObject())
        plan.invoice = StockInvoicePlan::fromJson(json.value(QLatin1String("invoice")).toObject());
    plan.hint = frozenOptionalText(json, "hint");
    if (json.value(QLatin1String("done")).isObject())
        plan.done = NewProductsDone::fromJson(json.value(QLatin1String("done")).toObject());
    // toJson leaves out an empty identity, so a missing key means empty and work() uses the
    // operation id.
    plan.invoiceIdentity = frozenOptionalText(json, "invoiceIdentity").value_or(QString());
    plan.stockLeftTo = frozenOptionalText(json, "stockLeftTo");
    return plan;
}

} // namespace ravelin
