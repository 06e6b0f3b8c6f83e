#pragma once

#include "models/operation_entry.h"
#include "models/pos/paid_sale.h"
#include "models/pos/pos_payment.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class OperationJournal;
class ShopifyOrdersApi;
class TabEndingClaim;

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

// What the payment screen says of a payment before any money is taken.
struct PaymentCheck {
    enum class Kind {
        clear, // a sale of its own
        finishes, // the payment finishes a sale already journaled, as it was charged
        warned, // the cart was paid as a sale whose journal is gone: it may be in the store
        blocked, // another sale must be finished or given up first
    };
    Kind kind = Kind::clear;
    QString text;

    bool operator==(const PaymentCheck&) const = default;
};

// One journaled sale as the till's list shows it: open (with the store's refusal in
// words when it stopped), or ended (done, with its receipt, or given up).
struct JournaledSale {
    QString kind;
    QString id;
    QString label; // "Sale #1001", "Tab Table 4 #1002"
    OperationEntry::State state = OperationEntry::State::open;
    std::optional<QString> problem;
    PosPaymentMethod method = PosPaymentMethod::cash;
    qint64 chargedPence = 0;
    qint64 tipPence = 0;
    QString orderName;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    QString givenUpBy;
    QString givenUpWhy;
    std::optional<PaidSale> receipt; // a finished sale's

    bool operator==(const JournaledSale&) const = default;
};

// Completes till sales and bar tabs once the money is taken: the order, the gift-card
// debit, the day's settlement, loyalty, the gift card sold, the customer display, the
// cart and the receipt, in that order. It outlives the payment screen (one per running
// program), so a sale under way runs to its end, or to its first failure, even when
// the screen is gone.
//
// Each sale is an operation of the journal (SaleJournal): written before its first call
// to the store and before and after every step. Paying again after a failure, or
// finishing after the program ended part-way, carries on at the first step not done
// with the amounts, lines, tender and earn rate the sale started with; a step whose
// outcome is unknown is first looked for in the store (with growing pauses after a lost
// answer), so a sale is never made two orders, its gift card never debited twice, its
// card never issued twice, its settlement line, redemption and award never written
// twice. A sale stays journaled until it is done or a person gives it up; ended sales
// stay listed (with their receipt) for the journal's recent days. A sale whose entry is
// lost or damaged is found again with every step looked for first: a till sale when its
// cart, which keeps the sale's key, is paid again; a tab's payment at the journal's
// first read, from the copy of its entry the bar keeps from before its completion is sent.
class PosSaleRoad : public QObject {
    Q_OBJECT
public:
    explicit PosSaleRoad(state::ProviderContainer& container);
    ~PosSaleRoad() override;

    // Before the money is taken: a till cart while another till sale is journaled is
    // blocked (finish or give up that sale first); the cart of a journaled sale finishes
    // it; a cart paid as a sale whose journal is gone is warned of.
    PaymentCheck check(const PosPaymentArgs& args);
    // Starts the completion of the sale in `args` paid by `method` (cash: `tenderedPence`
    // handed over; cards: 0), or finishes the journaled sale the payment is for (see
    // check). Refused (false, nothing done) while a completion runs or while check()
    // blocks it. Sets `posPaymentBusyProvider` until the road ends.
    bool pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks);
    // Finishes every journaled sale still open, oldest first, one after another; one that
    // fails keeps its problem and the next goes on. False when none is open or one runs.
    bool resume(PosSaleRoadHooks hooks);
    // Finishes the one journaled sale ("Finish" in the list).
    bool finish(const QString& kind, const QString& id, PosSaleRoadHooks hooks);
    // The same for a caller with no payment screen (Open Work): resumes once the road
    // has ended, and throws the failure in the words the screen would show; refused
    // while a completion runs or when the sale is not open.
    QCoro::Task<> finishNow(QString kind, QString id);
    // Gives the open sale up for `why`, in the selected staff user's name: it frees the
    // till and stays listed (and on the day's settlement screen) with its amounts. Its
    // order, if made, is never undone: nothing is refunded or cancelled.
    QCoro::Task<> giveUp(QString kind, QString id, QString why);

    // The sales of the journal: open ones first (oldest first), then ended ones, newest
    // first.
    QList<JournaledSale> sales();
    // "Finishing sale #1001…" ("Finishing sale…" before it has an order) while a sale is
    // open; none otherwise.
    std::optional<QString> finishingLabel();
    // Journaled sales that could not be read and were set aside: staff are told a sale
    // may already be in the online store.
    QStringList setAside();

    bool isBusy() const;

    // A tab's ending claim, taken when its payment page opened: held until the road has
    // ended the tab's payment, or released when the page closes without one.
    void holdTabEnding(const QString& draftOrderId, std::shared_ptr<const TabEndingClaim> claim);
    void releaseTabEnding(const QString& draftOrderId);

    // Forgets the journaled till sales that never reached the store once the till's cart
    // is empty (sold, cleared or parked): the next customer's identical cart is a sale of
    // its own. A sale the store has seen stays until it is finished or given up.
    void cartEmptied();

    static inline const QString kSaleMayBeInStore =
        QStringLiteral("A sale may already be in the online store \u2014 check before taking payment again");

private:
    // One sale being completed: its journal, written through as its steps advance, and
    // the entry's standing (open, its problem).
    struct Sale;

    std::shared_ptr<Sale> openSale(const QString& kind, const QString& id);
    // The open till sale the payment is for: the cart's own sale, or one with the same cart.
    std::shared_ptr<Sale> tillSaleFor(const PosPaymentArgs& args);
    void start(std::vector<std::shared_ptr<Sale>> sales, PosSaleRoadHooks hooks);
    // The till busy until the road ends.
    void begin();
    QCoro::Task<> runAll(std::vector<std::shared_ptr<Sale>> sales, PosSaleRoadHooks hooks);
    // Ends the road (the till free again) after the last sale, before its hooks are called.
    QCoro::Task<> run(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks, bool last);
    // Steps 1 to 10; gives the paid sale. Stops with the failure of the first step that fails.
    QCoro::Task<PaidSale> complete(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> makeOrder(std::shared_ptr<Sale> sale);
    QCoro::Task<> debitGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    QCoro::Task<> recordSettlement(std::shared_ptr<Sale> sale);
    QCoro::Task<> applyLoyalty(std::shared_ptr<Sale> sale);
    QCoro::Task<> issueGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks);
    // The cart after a till sale: emptied when it is the sale's cart, left with only the
    // lines added since when it grew from it, untouched when it is another.
    QCoro::Task<> settleCart(std::shared_ptr<Sale> sale);
    // The paid sale on the customer display at once, with the order's status page when
    // the completion gave it; else the status page follows when looked up.
    void publishPaid(const PaidSale& paid, const std::optional<QString>& statusPageUrl);
    // Looks the order's status page up and hands it to the display; a failure is noted.
    static QCoro::Task<> addStatusPage(
        QPointer<PosSaleRoad> self, std::shared_ptr<ShopifyOrdersApi> orders, QString orderId, QString orderName);
    // Writes the sale's journal and waits until it is on disk.
    QCoro::Task<> journal(std::shared_ptr<Sale> sale);
    // Reads whether a step whose answer was lost was done, with the pauses.
    QCoro::Task<bool> lookedUp(std::optional<QDateTime> since, std::function<QCoro::Task<bool>()> read);
    OperationJournal& operations();
    // The journaled sales: read once (an earlier version's journal moved in first, and
    // tabs' payments found again).
    void load();
    // Each tab's payment the bar kept a copy of whose entry is gone or cannot be read is
    // journaled again from the copy; a copy of a payment that has ended is dropped.
    void findKeptTabPayments();
    // A tab's: the bar keeps a copy of its entry, on disk before the completion it is
    // about to send (a new mark) reaches the store. Dropped once the payment ends.
    QCoro::Task<> keepTabPayment(std::shared_ptr<Sale> sale);
    void dropTabPayment(const QString& kind, const QString& id);
    void showBasket();
    void end();

    state::ProviderContainer& container_;
    std::shared_ptr<OperationJournal> operations_;
    // The open sales, oldest first, as read at start and kept since.
    std::vector<std::shared_ptr<Sale>> unfinished_;
    QHash<QString, std::shared_ptr<const TabEndingClaim>> tabClaims_;
    bool loaded_ = false;
    bool busy_ = false;
};

// The one road of this running program.
extern const state::Provider<std::shared_ptr<PosSaleRoad>> posSaleRoadProvider;

} // namespace ravelin
