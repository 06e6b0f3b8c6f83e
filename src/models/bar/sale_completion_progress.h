#pragma once

#include "models/online_store/draft_order.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The operation journal's kind for a bar tab's payment, kept under the tab's draft-order
// id: a tab ended another way gives up its payment's entry.
inline const QString kTabSaleJournalKind = QStringLiteral("tabSale");
// The journal's step of a sale that completes its draft order as the paid order.
inline const QString kSaleCompletionStep = QStringLiteral("completion");

// What a sale's payment charged: its draft is completed only while it holds these
// lines at this total.
struct ChargedTab {
    QList<DraftOrderLineItem> lines;
    qint64 totalPence = 0;
};

// What the store has done for one sale. A step marked tried was sent and its outcome
// is not known: it is asked of the store before it is sent again (the draft by the
// sale key it carries, the completion by the draft's order).
struct SaleCompletionProgress {
    bool draftCreationTried = false;
    std::optional<QString> draftOrderId;
    bool completionTried = false;
    // The tag the completion now tried put on the draft in its own request: an order
    // found later is this sale's only when it carries it, else another device or the
    // store's own terminal completed the draft. None for a completion journaled before
    // completions were marked, and for a tab closed at no value.
    std::optional<QString> completionMark;
    std::optional<QString> orderId;
    QString orderName;
    // The order's status page for the customer, when the completion gave it.
    std::optional<QString> statusPageUrl;
    bool fulfilled = false;
    // When the step now tried was sent: a look-up waits only for the rest of its pauses.
    std::optional<QDateTime> triedAt;

    bool operator==(const SaleCompletionProgress&) const = default;
};

} // namespace ravelin
