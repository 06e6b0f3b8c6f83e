#pragma once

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
    std::function<void(const PosReceiptArgs& receipt)> completed;
    // The road stopped at a step: the error card's text, worded for staff (after a card
    // taken on the terminal it says the card must not be charged again).
    std::function<void(const QString& error)> failed;
};

// Completes till sales and bar tabs once the money is taken: the order, the gift-card
// debit, the day's settlement, loyalty, the gift card sold, the customer display, the
// cleared cart and the receipt, in that order. It outlives the payment screen (one per
// running program), so a sale under way runs to its end, or to its first failure, even
// when the screen is gone. Each sale's completed steps are kept: paying again for the
// same sale after a failure resumes at the first step not done, so a sale is never made
// two orders, its gift card never debited twice, its settlement line, redemption and
// award never written twice.
class PosSaleRoad : public QObject {
    Q_OBJECT
public:
    explicit PosSaleRoad(state::ProviderContainer& container);
    ~PosSaleRoad() override;

    // Starts the completion of the sale in `args` paid by `method` (cash: `tenderedPence`
    // handed over; cards: 0). A sale whose earlier completion failed is resumed when the
    // arguments are the same. Refused (false, nothing done) while a completion runs.
    // Sets `posPaymentBusyProvider` until the road ends.
    bool pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks);

    bool isBusy() const;

    // Drops the unfinished till sales once the till's cart is empty (sold, cleared or
    // parked): the next customer's identical cart is a sale of its own, never the
    // resumption of one given up. A tab's unfinished sale stays, kept by its tab.
    void cartEmptied();

private:
    // One sale being completed: its arguments and the steps already done for it.
    struct Sale;

    QCoro::Task<> run(std::shared_ptr<Sale> sale, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks);
    // Steps 1 to 10; gives the receipt. Stops with the failure of the first step that fails.
    QCoro::Task<PosReceiptArgs> complete(
        std::shared_ptr<Sale> sale, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks);
    QCoro::Task<> makeOrder(std::shared_ptr<Sale> sale);
    QCoro::Task<> debitGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> applyLoyalty(std::shared_ptr<Sale> sale);
    QCoro::Task<> issueGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> publishPaid(PosPaymentResult result);
    void showBasket();
    void end();

    state::ProviderContainer& container_;
    // The sales whose completion failed part-way, kept for the program's run so that
    // paying again for one resumes it.
    std::vector<std::shared_ptr<Sale>> unfinished_;
    bool busy_ = false;
};

// The one road of this running program.
extern const state::Provider<std::shared_ptr<PosSaleRoad>> posSaleRoadProvider;

} // namespace ravelin
