#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// One completed storage-to-shop transfer, an entry of the local box "transfer_log"
// under an automatically numbered key. Entries are only ever added.
struct TransferLogEntry {
    static inline const QString kBox = QStringLiteral("transfer_log");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kFromLocationId = QStringLiteral("fromLocationId");
    static inline const QString kToLocationId = QStringLiteral("toLocationId");
    static inline const QString kItemCount = QStringLiteral("itemCount");

    QDateTime date; // local time the picking list was opened
    QString fromLocationId;
    QString toLocationId;
    qint64 itemCount = 0; // products moved

    bool operator==(const TransferLogEntry&) const = default;

    // `date` as local ISO-8601 text.
    QVariantMap toMap() const;

    // The latest `date` among the stored values; values that are not maps, or whose
    // date is absent or not a valid ISO-8601 text, are ignored.
    static std::optional<QDateTime> lastDate(const QList<QVariant>& entries);
    // The key after the largest numbered one of the keys ("0" for none).
    static QString nextKey(const QStringList& keys);
};

} // namespace ravelin
