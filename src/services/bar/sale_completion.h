#pragma once

#include "models/accounts/app_user.h"
#include "models/bar/sale_completion_progress.h"
#include "models/online_store/draft_order.h"
#include "platform/error.h"
#include "services/lost_answer_reads.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class ShopifyDraftOrdersApi;

// The draft order no longer holds what was charged for it (a line added, removed or
// repriced since): nothing was completed, and the sale is to be paid again.
class SaleChangedError : public Error {
public:
    using Error::Error;
};

// The tab's draft order was ended another way (deleted, closed as paid on the store's
// own terminal, written off or paid on another till) before this payment completed it.
class TabEndedElsewhereError : public Error {
public:
    using Error::Error;
};


// A till sale to be made an online-store order. The sale key names this one sale
// (one per sale the till takes payment for): a call again with it resumes the sale.
struct ShopSale {
    QString saleKey;
    QList<DraftOrderLineItem> lines;
    // The sale value charged: the draft is completed only while it totals this with the
    // sale's lines; none completes it as it is.
    std::optional<qint64> chargedPence;
    qint64 reductionPence = 0; // discount and loyalty redemption together
    std::optional<QString> reductionLabel;
    std::optional<QString> customerId;
    std::optional<QString> customerEmail;
};

// The order a till sale became: the completed order's own global id and its name.
struct ShopSaleOrder {
    QString orderId;
    QString orderName;

    bool operator==(const ShopSaleOrder&) const = default;
};

// Makes till sales and bar tabs paid, fulfilled online-store orders, and never makes
// one sale two orders. Each step the store has done is kept, by sale key for a till
// sale and by draft-order id for a tab: after a failure a call again for the same sale
// carries on from the failed step (a created draft is not created again, a completed
// order not completed again, and a draft whose completion failed is first asked of the
// store, which may have completed it after all); after success it gives the same order
// without asking the store. A step whose answer was lost (StoreOutcomeUnknown) is
// asked of the store at once, in the same call: a draft by the sale key it carries
// (attribute "sale_key"), a completion by the draft's order and the mark the completion
// tagged it with in its own request (an order without it was completed elsewhere, and
// nothing of it is taken), a fulfilment by the fulfilment order's status. A store still at work may not show it at once, so it is
// asked up to three times with growing pauses (LostAnswerPauses) before it counts as
// not done. Before a draft is completed it is read again (or taken from its creation's
// answer), and completed only while its lines and total are what was charged
// (SaleChangedError); a tab's draft found deleted or completed by another ending raises
// TabEndedElsewhereError. A call for a sale already under way is refused. What is
// kept lasts as long as this object, one per running program, unless a journal keeps
// it: the listener is awaited with the progress before and after each call to the
// store, and restore() puts a journaled sale's progress back after a restart.
class SaleCompletion : public std::enable_shared_from_this<SaleCompletion> {
public:
    static inline const QString kTillSaleName = QStringLiteral("POS Sale");
    static inline const QString kTillSaleTag = QStringLiteral("pos-sale");
    // The tag that marks a draft order as completed by one completion this till sent,
    // followed by that completion's own random part.
    static inline const QString kCompletionMarkPrefix = QStringLiteral("till-completion-");

    // Keys: "sale:<sale key>" for a till sale, "tab:<draft order id>" for a tab.
    static QString tillSaleKey(const QString& saleKey) { return QStringLiteral("sale:") + saleKey; }
    static QString tabKey(const QString& draftOrderId) { return QStringLiteral("tab:") + draftOrderId; }

    SaleCompletion(LostAnswerPauses pauses, std::function<QDateTime()> clock)
        : pauses_(std::move(pauses)), clock_(std::move(clock))
    {
    }

    using ProgressListener = std::function<QCoro::Task<>(const QString& key, const SaleCompletionProgress& progress)>;
    // One listener; a failure it throws stops the sale before the store is called.
    void setProgressListener(ProgressListener listener) { listener_ = std::move(listener); }
    void restore(const QString& key, const SaleCompletionProgress& progress) { progress_[key] = progress; }
    std::optional<SaleCompletionProgress> progress(const QString& key) const;

    // Creates the sale's draft order ("POS Sale", tagged "pos-sale" and the staff tag,
    // the staff attributes, the customer, the reduction as one fixed-amount discount),
    // completes it as paid and fulfils each product line from its source location (the
    // shop's when it has none or an empty one), custom lines from the shop's.
    QCoro::Task<ShopSaleOrder> completeShopSale(
        std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, ShopSale sale, std::optional<AppUser> staff, QString shopLocationId);
    // Completes a tab's draft order as paid and fulfils it from the bar's location
    // (where the store put it when the location is empty); gives the order's name. With
    // `charged`, the draft must still hold what was charged.
    QCoro::Task<QString> completeTab(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, DraftOrder tab, QString barLocationId,
        std::optional<ChargedTab> charged = std::nullopt);
    // Closes a tab at no value and fulfils it at the bar's location; gives the order's
    // name.
    QCoro::Task<QString> finaliseTab(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, DraftOrder tab, std::optional<QString> barLocationId);

private:
    // Marks the key as under way for the guard's life; refuses a key already under way.
    class Running;

    QCoro::Task<> complete(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString key, bool finalise, QString locationId,
        QList<DraftOrderLineItem> lines, std::optional<ChargedTab> charged, std::optional<DraftOrder> fresh, bool tab);
    // Reads whether a step whose answer was lost was done, with the pauses.
    QCoro::Task<bool> lookedUp(std::optional<QDateTime> since, std::function<QCoro::Task<bool>()> read);
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    // Takes the draft the store holds for the sale key, and its order when it has been
    // completed, into the key's progress; nothing when the store holds none.
    QCoro::Task<bool> adoptSaleDraft(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString key, QString saleKey);
    // Takes the order the draft was completed as into the key's progress; nothing
    // while the store shows it not completed. An order without the mark of the
    // completion the progress holds was completed elsewhere: it is never taken, and
    // raises TabEndedElsewhereError for a tab (an Error for a till sale).
    QCoro::Task<bool> adoptCompletion(
        std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString key, QString draftOrderId, bool tab);
    // Tells the listener where the key's progress stands.
    QCoro::Task<> record(QString key);

    LostAnswerPauses pauses_;
    std::function<QDateTime()> clock_;
    QHash<QString, SaleCompletionProgress> progress_;
    ProgressListener listener_;
    QSet<QString> running_;
};

} // namespace ravelin
