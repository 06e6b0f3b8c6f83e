/*
 * Writes a transfer plan as the JSON inputs of a journal entry and reads it back. newEntry wraps
 * the output of toJson with the journal's kind, an id and a label; fromJson rebuilds the plan,
 * taking each line through lineOf, and reports what it cannot read under one shared message
 * prefix. sendsAsThe compares less than operator== does, leaving out the texts that are only
 * shown.
 */
#include "models/stock/restock_transfer_plan.h"

#include "platform/error.h"
#include "utils/strict_json_fields.h"

#include <QJsonArray>

#include <algorithm>

namespace ravelin {

namespace {

const QString kPlanUnreadable = QStringLiteral("The restock transfer's journal cannot be read: ");

// The keys must match those lineOf reads. Quantities go in as doubles, which hold whole numbers
// exactly up to 2^53.
QJsonObject lineJson(const TransferItem& line)
{
    return QJsonObject{{"productId", line.product.id}, {"productTitle", line.product.title}, {"variantId", line.variant.id},
        {"variantTitle", line.variant.title}, {"inventoryItemId", line.variant.inventoryItemId},
        {"quantity", double(line.quantity)}, {"fromStock", double(line.fromStock)}, {"toStock", double(line.toStock)},
        {"foundStock", double(line.foundStock)}};
}

// Fills only what lineJson wrote; anything else in the item stays as constructed.
TransferItem lineOf(const QJsonValue& value)
{
    if (!value.isObject())
        throw Error(kPlanUnreadable + QStringLiteral("a line is not an object."));
    const StrictJsonFields read(value.toObject(), kPlanUnreadable, QStringLiteral("a line's"));
    TransferItem line;
    line.product.id = read.text("productId");
    line.product.title = read.text("productTitle");
    line.variant.id = read.text("variantId");
    line.variant.title = read.text("variantTitle");
    line.variant.inventoryItemId = read.text("inventoryItemId");
    line.quantity = read.whole("quantity");
    line.fromStock = read.whole("fromStock");
    line.toStock = read.whole("toStock");
    line.foundStock = read.whole("foundStock");
    return line;
}

} // namespace

// Location names, titles, and product and variant ids are ignored; the inventory item id
// identifies a line. Lines are compared in order, so the same lines arranged differently do not
// match.
bool RestockTransferPlan::sendsAsThe(const RestockTransferPlan& other) const
{
    const auto sameLine = [](const TransferItem& a, const TransferItem& b) {
        return a.variant.inventoryItemId == b.variant.inventoryItemId && a.quantity == b.quantity
            && a.fromStock == b.fromStock && a.toStock == b.toStock && a.foundStock == b.foundStock;
    };
    // Given both ends of both lists, std::equal also returns false when their lengths differ.
    return fromId == other.fromId && toId == other.toId && pickedAt == other.pickedAt
        && std::equal(lines.begin(), lines.end(), other.lines.begin(), other.lines.end(), sameLine);
}

QJsonObject RestockTransferPlan::toJson() const
{
    QJsonArray items;
    for (const TransferItem& line : lines)
        items.append(lineJson(line));
    // The milliseconds are kept because sendsAsThe compares pickedAt exactly: 10:00:00.250 written
    // without them would come back as 10:00:00 and no longer match its own plan.
    return QJsonObject{{"fromId", fromId}, {"fromName", fromName}, {"toId", toId}, {"toName", toName},
        {"pickedAt", pickedAt.toString(Qt::ISODateWithMs)}, {"lines", items}};
}

RestockTransferPlan RestockTransferPlan::fromJson(const QJsonObject& json)
{
    const StrictJsonFields read(json, kPlanUnreadable, QStringLiteral("the transfer's"));
    RestockTransferPlan plan;
    plan.fromId = read.text("fromId");
    plan.fromName = read.text("fromName");
    plan.toId = read.text("toId");
    plan.toName = read.text("toName");
    // When the reader gives no time, the plan gets a null QDateTime.
    plan.pickedAt = read.time("pickedAt").value_or(QDateTime());
    for (const QJsonValue& line : read.array("lines"))
        plan.lines.append(lineOf(line));
    return plan;
}

OperationEntry RestockTransferPlan::newEntry(QString id, QDateTime now) const
{
    OperationEntry entry;
    entry.kind = kJournalKind;
    entry.id = std::move(id);
    // Three lines from Cellar to Shop give "Restock Cellar → Shop, 3 line(s)".
    entry.label = QStringLiteral("Restock %1 \u2192 %2, %3 line(s)").arg(fromName, toName).arg(lines.size());
    entry.startedAt = now;
    entry.updatedAt = now;
    entry.inputs = toJson();
    return entry;
}

} // namespace ravelin
