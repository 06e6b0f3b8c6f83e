#pragma once

#include "models/operation_entry.h"
#include "models/stock/transfer_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ravelin {

// One storage-to-shop transfer as the operation journal keeps it (kind
// "restockTransfer", its id the one the shared session's `submission` names): the two
// locations and the lines as they were when it was submitted, with only what the
// corrections, the move and the report need of each line.
struct RestockTransferPlan {
    static inline const QString kJournalKind = QStringLiteral("restockTransfer");
    // The steps, in the order they run.
    static inline const QString kClaimStep = QStringLiteral("claim");
    static inline const QString kCorrectionsStep = QStringLiteral("corrections");
    static inline const QString kShopRaiseStep = QStringLiteral("shopRaise");
    static inline const QString kMoveStep = QStringLiteral("move");
    static inline const QString kLogStep = QStringLiteral("log");
    static inline const QString kCompletedStep = QStringLiteral("completed");

    QString fromId;
    QString fromName;
    QString toId;
    QString toName;
    QDateTime pickedAt;
    QList<TransferItem> lines;

    bool operator==(const RestockTransferPlan&) const = default;

    // The figures that decide what is sent: the same for two plans that send the same.
    bool sendsAsThe(const RestockTransferPlan& other) const;

    QJsonObject toJson() const;
    // Throws ravelin::Error with a readable message on inputs it cannot read.
    static RestockTransferPlan fromJson(const QJsonObject& json);
    // A new journal entry for the plan, not started.
    OperationEntry newEntry(QString id, QDateTime now) const;
};

} // namespace ravelin
