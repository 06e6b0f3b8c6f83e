#pragma once

#include "models/pos/paid_sale.h"
#include "models/pos/pos_payment.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class SaleJournalStore;
class ShopifyOrdersApi;

// What the payment screen does for the road while it is shown. The road calls a hook
// only while `screen` is alive; a hook left empty is skipped.
struct PosSaleRoadHooks {
    QPointer<QObject> screen;
    // The gift card used as tender was not debited: the 8-second message, e.g.
    // "Sale completed, but the gift card could not be debited: … Debit £5.00 manually in Shopify."
    std::function<void(const QString& message)> giftCardNotDebited;
    // A gift card sold was not issued (or may have been): a dialog with one "OK"; the
    // road waits until the task ends (when the dialog is closed).
    std::function<QCoro::Task<>(const QString& title, const QString& text)> giftCardNotIssued;
    // The sale is complete: the screen replaces itself with the receipt.
    std::function<void(const PaidSale& sale)> completed;
    // The road stopped at a step: the error card's text, worded for staff (after a card
    // taken on the terminal it says the card must not be charged again).
    std::function<void(const QString& error)> failed;
};

// Completes till sales and bar tabs once the money is taken: the order, the gift-card
// debit, the day's settlement, loyalty, the gift card sold, the customer display, the
// cleared cart and the receipt, in that order. It outlives the payment screen (one per
// running program), so a sale under way runs to its end, or to its first failure, even
// when the screen is gone. Each sale is journaled on disk before its first call to the
// store and before and after every step (SaleJournalStore): paying again after a
// failure, or resuming after the program ended part-way, carries on at the first step
// not done with the amounts the sale started with, and a step whose outcome is unknown
// is first looked for in the store, so a sale is never made two orders, its gift card
// never debited twice, its settlement line, redemption and award never written twice.
class PosSaleRoad : public QObject {
    Q_OBJECT
public:
    explicit PosSaleRoad(state::ProviderContainer& container);
    ~PosSaleRoad() override;

    // Starts the completion of the sale in `args` paid by `method` (cash: `tenderedPence`
    // handed over; cards: 0). While a till sale is journaled, a till payment resumes that
    // sale as it started (its cart, method and amounts) instead; a tab's journaled sale is
    // resumed by paying for the same tab. Refused (false, nothing done) while a
    // completion runs; a cart other than the journaled sale's (another tip does not make
    // it another) is then left as it is, to be paid after. Sets `posPaymentBusyProvider`
    // until the road ends.
    bool pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks);
    // Resumes the oldest journaled sale, if any and none runs; false when nothing started.
    bool resume(PosSaleRoadHooks hooks);
    // "Finishing sale #1001…" ("Finishing sale…" before it has an order) while a sale is
    // journaled; none otherwise.
    std::optional<QString> finishingLabel();

    bool isBusy() const;

    // Forgets the journaled till sales that never reached the store once the till's cart
    // is empty (sold, cleared or parked): the next customer's identical cart is a sale of
    // its own. A sale the store has seen stays until it is finished.
    void cartEmptied();

private:
    // One sale being completed: its journal, written through as its steps advance.
    struct Sale;

    void start(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> run(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    // Steps 1 to 10; gives the paid sale. Stops with the failure of the first step that fails.
    QCoro::Task<PaidSale> complete(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> makeOrder(std::shared_ptr<Sale> sale);
    QCoro::Task<> debitGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> recordSettlement(std::shared_ptr<Sale> sale);
    QCoro::Task<> applyLoyalty(std::shared_ptr<Sale> sale);
    QCoro::Task<> issueGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    // The paid sale on the customer display at once, with the order's status page when
    // the completion gave it; else the status page follows when looked up.
    void publishPaid(const PaidSale& paid, const std::optional<QString>& statusPageUrl);
    // Looks the order's status page up and hands it to the display; a failure is noted.
    static QCoro::Task<> addStatusPage(
        QPointer<PosSaleRoad> self, std::shared_ptr<ShopifyOrdersApi> orders, QString orderId, QString orderName);
    // Writes the sale's journal and waits until it is on disk.
    QCoro::Task<> journal(std::shared_ptr<Sale> sale);
    SaleJournalStore& journals();
    void showBasket();
    void end();

    state::ProviderContainer& container_;
    std::unique_ptr<SaleJournalStore> journals_;
    // The journaled sales not finished, oldest first, as read at start and kept since.
    std::vector<std::shared_ptr<Sale>> unfinished_;
    bool loaded_ = false;
    bool busy_ = false;
};

// The one road of this running program.
extern const state::Provider<std::shared_ptr<PosSaleRoad>> posSaleRoadProvider;

} // namespace ravelin
