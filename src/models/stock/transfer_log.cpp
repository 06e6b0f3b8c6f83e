/*
 * Turns a transfer into its stored map, finds the latest date among stored entries and picks the
 * key for the next one, skipping what it cannot read.
 */
#include "models/stock/transfer_log.h"

#include <algorithm>

namespace ravelin {

QVariantMap TransferLogEntry::toMap() const
{
    return {{kDate, date.toString(Qt::ISODateWithMs)}, {kFromLocationId, fromLocationId}, {kToLocationId, toLocationId},
        {kItemCount, itemCount}};
}

std::optional<QDateTime> TransferLogEntry::lastDate(const QList<QVariant>& entries)
{
    std::optional<QDateTime> last;
    for (const QVariant& entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant value = entry.toMap().value(kDate);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        // Entries are compared by moment, so they may come in any order.
        if (date.isValid() && (!last || date > *last))
            last = date;
    }
    return last;
}

QString TransferLogEntry::nextKey(const QStringList& keys)
{
    qint64 next = 0;
    for (const QString& key : keys) {
        bool ok = false;
        const qint64 number = key.toLongLong(&ok);
        // Keys "0", "2" and "x" give "3": gaps are not refilled and negative numbers have no
        // effect.
        if (ok && number >= next)
            next = number + 1;
    }
    return QString::number(next);
}

} // namespace ravelin
