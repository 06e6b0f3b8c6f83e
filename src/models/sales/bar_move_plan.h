#pragma once

#include "models/operation_entry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ravelin {

// A sale booked to the bar instead of the shop, frozen when the move starts: the
// order, the two locations and each moved line's variant, inventory item, quantity and
// title. Kept in the operation journal under the order's id, so a move stopped halfway
// goes on from where it stood, and its adjustment, once sent, is sent again only
// under its key.
struct BarMovePlan {
    static inline const QString kJournalKind = QStringLiteral("sales-bar-move");
    // The steps, in order, after the sale's claim: the shop's figures read, the items not
    // stocked at the shop stocked there, the one adjustment (bar down, shop up), the newly
    // stocked items set to 0, and their levels removed.
    static inline const QString kReadStep = QStringLiteral("readShop");
    static inline const QString kActivateStep = QStringLiteral("activate");
    static inline const QString kAdjustStep = QStringLiteral("adjust");
    static inline const QString kZeroStep = QStringLiteral("zero");
    static inline const QString kDeactivateStep = QStringLiteral("deactivate");

    struct Line {
        QString variantId;
        QString inventoryItemId;
        qint64 quantity = 0;
        QString displayTitle;

        bool operator==(const Line&) const = default;
    };

    QString orderId;
    QString orderName;
    QString shopId;
    QString barId;
    QList<Line> lines;

    bool operator==(const BarMovePlan&) const = default;

    QJsonObject toJson() const;
    // Throws ravelin::Error on inputs this version did not write.
    static BarMovePlan fromJson(const QJsonObject& json);
    OperationEntry newEntry(QDateTime now) const;
};

} // namespace ravelin
