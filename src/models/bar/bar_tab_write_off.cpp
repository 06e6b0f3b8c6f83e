/*
 * Records bar tabs closed without a sale and converts the records to and from maps. The lines come
 * from a draft order through linesOf, and create joins them with a reason, a name and a total into
 * a new record. Reinstatement is only carried here: create leaves the status and the reinstatement
 * time at their defaults, and the map functions pass on what the record holds.
 */
#include "models/bar/bar_tab_write_off.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

#include <QVariantList>

namespace ravelin {

QString writeOffReasonLabel(WriteOffReason reason)
{
    switch (reason) {
    case WriteOffReason::complimentary:
        return QStringLiteral("Complimentary");
    case WriteOffReason::paymentOffline:
        return QStringLiteral("Payment taken offline");
    case WriteOffReason::customerLeft:
        return QStringLiteral("Customer left without paying");
    case WriteOffReason::staffError:
        return QStringLiteral("Staff error / opened in error");
    // Leaves the switch for the return below, which also answers for a value outside the enum.
    case WriteOffReason::other:
        break;
    }
    return QStringLiteral("Other");
}

QList<WriteOffLineItem> WriteOffLineItem::linesOf(const DraftOrder& tab)
{
    QList<WriteOffLineItem> lines;
    for (const DraftOrderLineItem& line : tab.lineItems)
        lines.append({line.title, line.quantity, line.price, line.variantId});
    return lines;
}

QVariantMap WriteOffLineItem::toMap() const
{
    QVariantMap map{{kTitle, title}, {kQuantity, quantity}, {kUnitPrice, unitPrice}};
    stored::putText(map, kVariantId, variantId);
    return map;
}

WriteOffLineItem WriteOffLineItem::fromMap(const QVariantMap& map)
{
    WriteOffLineItem line;
    line.title = stored::text(map, kTitle);
    line.quantity = stored::whole(map, kQuantity);
    line.unitPrice = stored::pounds(map, kUnitPrice);
    line.variantId = stored::optionalText(map, kVariantId);
    return line;
}

BarTabWriteOff BarTabWriteOff::create(QList<WriteOffLineItem> lineItems, WriteOffReason reason,
    std::optional<QString> reasonNote, QString tabName, double totalPrice)
{
    BarTabWriteOff record;
    // Each call draws a new id, so calling twice for one tab makes two separate records.
    record.id = platform::uuidV4();
    record.tabName = std::move(tabName);
    record.lineItems = std::move(lineItems);
    // Taken as given and not added up from the lines: two drinks at 4.50 with a total of 8.00
    // passed in are recorded as 8.00.
    record.totalPrice = totalPrice;
    record.reason = reason;
    // The pointer-like test comes first because an absent note has no text to look at. Only a note
    // without characters is dropped; one made of blanks is kept.
    if (reasonNote && !reasonNote->isEmpty())
        record.reasonNote = std::move(reasonNote);
    record.writtenOffAt = QDateTime::currentDateTime();
    return record;
}

QVariantMap BarTabWriteOff::toMap() const
{
    QVariantList lines;
    for (const WriteOffLineItem& line : lineItems)
        lines.append(line.toMap());
    // Reason and status are stored by name, so their stored form does not depend on the order of
    // the enums.
    QVariantMap map{{kId, id}, {kTabName, tabName}, {kLineItems, lines}, {kTotalPrice, totalPrice},
        {kReason, stored::enumName(reason, kWriteOffReasonNames)}, {kWrittenOffAt, stored::isoText(writtenOffAt)},
        {kStatus, stored::enumName(status, kWriteOffStatusNames)}};
    stored::putText(map, kReasonNote, reasonNote);
    stored::putDateTime(map, kReinstatedAt, reinstatedAt);
    return map;
}

BarTabWriteOff BarTabWriteOff::fromMap(const QVariantMap& map)
{
    BarTabWriteOff record;
    record.id = stored::text(map, kId);
    record.tabName = stored::text(map, kTabName);
    for (const QVariantMap& line : stored::mapList(map, kLineItems))
        record.lineItems.append(WriteOffLineItem::fromMap(line));
    record.totalPrice = stored::pounds(map, kTotalPrice);
    record.reason = stored::enumValue(map, kReason, kWriteOffReasonNames, WriteOffReason::other);
    record.reasonNote = stored::optionalText(map, kReasonNote);
    record.writtenOffAt = stored::dateTime(map, kWrittenOffAt);
    record.status = stored::enumValue(map, kStatus, kWriteOffStatusNames, WriteOffStatus::writtenOff);
    // Read as optional, unlike the write-off time above, because a tab that was never reinstated
    // has no such time.
    record.reinstatedAt = stored::optionalDateTime(map, kReinstatedAt);
    return record;
}

} // namespace ravelin
