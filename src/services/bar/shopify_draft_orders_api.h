#pragma once

#include "models/online_store/draft_order.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

class ShopifyClient;

// The optional named arguments of createBarTab.
struct NewBarTabOptions {
    qint64 appliedDiscountPence = 0;
    std::optional<QString> appliedDiscountTitle;
    std::optional<QString> customerId;
    std::optional<QString> email;
    std::optional<QString> staffId;
    std::optional<QString> staffName;
    // A till sale's own key, carried as the custom attribute "sale_key" so that the
    // draft can be found again when the answer to its creation was lost.
    std::optional<QString> saleKey;
    QStringList tags{QStringLiteral("bar-tab")};
};

// The order a draft order became when it was completed. The completion itself also
// gives the order's status page and its fulfilment orders (each with its status, its
// assigned location and its lines), which spares the fulfilment its first read; an
// order found again by a later read carries neither.
struct CompletedOrder {
    QString id;
    QString name;
    std::optional<QString> statusPageUrl;
    std::optional<QJsonArray> fulfillmentOrders;
    // The order's tags, as a read of its completion gives them (the completion's own
    // answer leaves them out).
    QStringList tags;

    bool operator==(const CompletedOrder&) const = default;
};

// A till sale's draft order as found by its sale key: its id, and the order it became
// when it has been completed.
struct FoundSaleDraft {
    QString draftOrderId;
    std::optional<CompletedOrder> order;

    bool operator==(const FoundSaleDraft&) const = default;
};

// Draft orders in the online store: the bar tabs and the till sales, their completion
// as paid orders, and the fulfilment of those orders from the locations their stock
// left. No mutation here takes an idempotency key: the store documents none for draft
// orders or fulfilment in this API version (and refuses the directive). Creating and
// completing a draft raise StoreOutcomeUnknown when the answer was lost; the reads
// below tell what the store did.
class ShopifyDraftOrdersApi {
public:
    static inline const QString kSaleKeyAttribute = QStringLiteral("sale_key");
    // How many of the newest till-sale drafts findSaleDraft looks through.
    static constexpr qsizetype kSaleDraftsSearched = 200;

    explicit ShopifyDraftOrdersApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    QCoro::Task<DraftOrder> createBarTab(QString tabName, QList<DraftOrderLineItem> lines, NewBarTabOptions options = {});
    // Replaces every line of the draft order.
    QCoro::Task<DraftOrder> updateBarTabItems(QString draftOrderId, QList<DraftOrderLineItem> lines);
    // Sets the attribute "tab_name", keeping the draft order's other attributes.
    QCoro::Task<DraftOrder> renameBarTab(QString draftOrderId, QString newName);
    // The draft order as the store holds it now, with its first 100 lines; none when
    // the store has no draft order of that id (shopify_bar_tab_read.cpp).
    QCoro::Task<std::optional<DraftOrder>> getBarTab(QString draftOrderId);
    // The first 50 open draft orders tagged "bar-tab".
    QCoro::Task<QList<DraftOrder>> getOpenBarTabs();
    QCoro::Task<> deleteBarTab(QString draftOrderId);
    // Closes the draft order at a 100 % discount and fulfils it at the location (no
    // location, or an empty one: where the store put it); gives the order's name. A
    // failure after the completion raises UnfulfilledOrderException.
    QCoro::Task<QString> finaliseBarTab(
        QString draftOrderId, std::optional<QString> locationId = {}, QList<DraftOrderLineItem> lineItems = {});
    // Completes the draft order as paid and fulfils it from each line's source
    // location (the default location for a line without one). A failure after the
    // completion raises UnfulfilledOrderException, naming the order, which stays paid.
    QCoro::Task<CompletedOrder> completeDraftOrderWithPayment(
        QString draftOrderId, QString defaultLocationId, QList<DraftOrderLineItem> lines);
    // The steps of completeDraftOrderWithPayment, for a caller that resumes a sale: the
    // completion alone, and the fulfilment of a completed order. A fulfilment failure
    // raises UnfulfilledOrderException, which carries the order. With a mark, the same
    // request first tags the draft with it, so that the order carries it exactly when
    // this completion made it (the order takes the draft's tags).
    QCoro::Task<CompletedOrder> completeDraftOrderAsPaid(QString draftOrderId, std::optional<QString> mark = std::nullopt);
    QCoro::Task<> fulfillOrderFromSourceLocations(CompletedOrder order, QString defaultLocationId, QList<DraftOrderLineItem> lines);
    // Fulfils every open fulfilment order of the order at the location, moved there
    // first unless the location is empty.
    QCoro::Task<> fulfillOrderAtLocation(CompletedOrder order, QString locationId);
    // The order a draft order was completed as, with its tags; none while it is not
    // completed (or the store does not know it) (shopify_draft_completion.cpp).
    QCoro::Task<std::optional<CompletedOrder>> draftOrderCompletion(QString draftOrderId);
    // The till sale's draft order carrying the sale key (attribute "sale_key"), among
    // the newest kSaleDraftsSearched drafts tagged "pos-sale"; none when there is none
    // (shopify_sale_draft_lookup.cpp).
    QCoro::Task<std::optional<FoundSaleDraft>> findSaleDraft(QString saleKey);
    // Fulfils each fulfilment order whole, in order; the first refusal stops the run.
    // A fulfilment whose answer was lost is asked of the store: when the fulfilment
    // order is no longer open the run goes on, else StoreOutcomeUnknown is raised.
    QCoro::Task<> fulfillOrder(QStringList fulfillmentOrderIds, bool notifyCustomer);

private:
    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
