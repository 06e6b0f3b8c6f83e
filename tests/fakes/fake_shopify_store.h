#pragma once

#include "fakes/fake_shopify_data.h"
#include "fakes/raw_http_server.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::fakes {

// A stand-in for the online store's Admin API on loopback. It keeps products,
// variants, inventory items with their levels per location, metafields, locations,
// publications and customers, answers GraphQL by the documented shapes (whatever
// selection the client sends), applies the published query-cost rules with a leaky
// bucket, replays an answer for a repeated idempotency key, serves the payout REST
// reads and the OAuth token exchange, and injects failures on request.
class FakeShopifyStore : public QObject {
    Q_OBJECT
public:
    using Level = FakeShopifyData::Level;
    using Item = FakeShopifyData::Item;
    using Variant = FakeShopifyData::Variant;
    using Metafield = FakeShopifyData::Metafield;
    using Product = FakeShopifyData::Product;
    using Location = FakeShopifyData::Location;
    using Order = FakeShopifyData::Order;
    using OrderLine = FakeShopifyData::OrderLine;
    using FulfillmentOrder = FakeShopifyData::FulfillmentOrder;
    using Customer = FakeShopifyData::Customer;

    // A failure to inject into the next matching request: by operation name, root
    // field or REST path ("" matches any), after letting `skip` matching ones pass.
    struct Fault {
        enum class Kind { HttpStatus, GraphqlErrors, Throttled, UserErrors, Drop, Silent, Slow, Malformed, Body };
        Kind kind = Kind::HttpStatus;
        QString match;
        int status = 500;
        QStringList messages;
        bool withData = false; // GraphqlErrors: keep `data` beside `errors`
        QByteArray body; // Body: the answer's JSON text, with status 200
        int delayMs = 0;
        int skip = 0;
        int times = 1;
    };

    explicit FakeShopifyStore(QObject* parent = nullptr, quint16 port = 0);
    ~FakeShopifyStore() override;

    // From now on the store answers on a thread of its own, so that a bench's event loop
    // waits on the program alone, not on the store working out its answers. Seed it
    // first: while a client reads, only advanceClock() may be called; the rest once the
    // client is idle again.
    void answerOnOwnThread();

    QUrl baseUrl() const;
    quint16 port() const;
    QString domain() const { return data_.shop.domain; }
    QString accessToken() const { return accessToken_; }
    void setAccessToken(QString token) { accessToken_ = std::move(token); }

    // --- Seeding and inspection ---
    QString addLocation(const QString& name, bool active = true, const QString& city = {});
    // Adds a product with one variant per entry of `variantPrices`; gives its id.
    QString addProduct(const QString& title, const QStringList& variantPrices = {QStringLiteral("10.00")},
        const QString& status = QStringLiteral("ACTIVE"), const QStringList& tags = {});
    Product& product(const QString& id);
    Variant& variant(const QString& id);
    Item& item(const QString& id);
    const QList<QString>& productIds() const { return data_.productOrder; }
    QList<Location>& locations() { return data_.locations; }
    // Stocks the item at the location with the available quantity (on hand the same).
    void stock(const QString& itemId, const QString& locationId, qint64 available);
    void setMetafield(const QString& productId, const QString& key, const QString& type, const QString& value);
    QString addPublication(const QString& name);
    // Everything the store holds, for what the accessors above do not reach (draft
    // orders, orders and their fulfilment orders).
    FakeShopifyData& data()
    {
        data_.ordersChanged();
        return data_;
    }
    // Adds the order with one open fulfilment order at the location (none without one)
    // for all its lines (an id and a name are given when it has none); gives its id.
    QString addOrder(Order order, const QString& locationId);
    Order& order(const QString& id);
    FulfillmentOrder& fulfillmentOrder(const QString& id);
    // Adds a customer at the end of the store's list; gives its id.
    QString addCustomer(Customer customer);
    QList<Customer>& customers() { return data_.customers; }
    // Loads a seed catalogue: {"shop", "locations", "products", "publications", "accessToken"}.
    void loadSeed(const QJsonObject& seed);

    // An order takes stock as the store does: creating it commits the quantity
    // (available falls), fulfilling it removes it from on hand.
    void createOrder(const QString& itemId, const QString& locationId, qint64 quantity);
    void fulfilOrder(const QString& itemId, const QString& locationId, qint64 quantity);

    // Payouts and their balance transactions as the REST reads give them, in order. A
    // read answers one page of `limit` entries (50 by default) and, when more remain,
    // a Link header to the next page.
    void addPayout(const QJsonObject& payout) { payouts_.append(payout); }
    void addBalanceTransaction(const QString& payoutId, const QJsonObject& transaction)
    {
        balanceTransactions_[payoutId].append(transaction);
    }

    // --- Budget ---
    void setBudget(double maximumAvailable, double restoreRate);
    // The clock that refills the bucket, as a factor of real time (the bench scales it).
    // 0 stops real time; advanceClock() then moves the store's clock alone.
    void setClockScale(double scale) { clockScale_ = scale; }
    void advanceClock(double ms)
    {
        const QMutexLocker locker(&lock_);
        clockOffsetMs_ += ms;
    }
    double currentlyAvailable();
    int throttledReplies() const { return throttledReplies_; }
    // The points charged so far: the actual cost of every answered query.
    double chargedPoints() const { return chargedPoints_; }

    // --- Faults and observation ---
    void inject(Fault fault);
    void clearFaults()
    {
        faults_.clear();
        lateAnswers_.clear();
    }
    // The next `times` requests naming the operation (its operation name or a root
    // field, "giftCardDebit", "draftOrderCreate" …) are carried out, and then their
    // answer is held back for delayMs, or, with hangUp, never sent: the connection
    // closes. A client that gives up first leaves the store having done it.
    void answerLate(const QString& operation, int delayMs, int times = 1) { lateAnswers_.append({operation, delayMs, false, times}); }
    void hangUpAfter(const QString& operation, int times = 1) { lateAnswers_.append({operation, 0, true, times}); }
    // The next `count` requests naming the operation are each carried out when they
    // arrive, and all their answers are held back until the last of them has been, so
    // clients that read at once all read before any of them goes on.
    void holdAnswersUntil(const QString& operation, int count);
    // The next request naming the operation is carried out when it arrives and its
    // answer held back until openHeldAnswers(): its client stays suspended inside the
    // call for as long as a test needs.
    void holdAnswer(const QString& operation) { heldAnswers_.append({operation, 1, std::make_shared<ReplyGate>(), true}); }
    void openHeldAnswers();
    // Runs the hook whenever a request naming the operation is about to be carried
    // out (Before) or has just been, before its answer leaves (After). Faults and
    // throttling come first: a refused request runs neither.
    enum class Phase { Before, After };
    void onOperation(const QString& operation, Phase phase, std::function<void()> hook)
    {
        operationHooks_.append({operation, phase, std::move(hook)});
    }
    // Runs after each request has been answered (a test changes stock between two
    // requests of the client).
    void onAnswered(std::function<void(const QString& operation)> hook) { onAnswered_ = std::move(hook); }
    // Operation names (or root fields of unnamed documents) of the GraphQL requests, in order.
    const QStringList& operations() const { return operations_; }
    // Their bodies as received.
    const QList<QJsonObject>& graphqlBodies() const { return bodies_; }
    const QList<ReceivedRequest>& received() const { return server_->received(); }
    void clearLog();

    // The address a browser lands on after the merchant approves the app: the
    // authorisation address's redirect_uri with code, shop, state, timestamp and
    // hmac signed with the client secret.
    QUrl approve(const QUrl& authorizeUrl, const QString& clientSecret) const;
    QString issuedCode() const { return QStringLiteral("fake-authorisation-code"); }

private:
    ScriptedReply handle(const ReceivedRequest& request);
    ScriptedReply handleGraphql(const ReceivedRequest& request);
    ScriptedReply handleRest(const ReceivedRequest& request);
    ScriptedReply handleOAuth(const ReceivedRequest& request);
    // A refusal is the store's answer to carrying a request out: a keyed mutation the
    // store already carried out is answered from its first reply instead, and the
    // refusal waits for the next request the store carries out.
    // The key is the operation's name and its root fields' names, joined by '|'; user
    // errors answer under each root field's response key (its alias where it has one).
    std::optional<ScriptedReply> takeFault(
        const QString& key, const QJsonObject& cost, bool replayed = false, const QStringList& responseKeys = {});
    void runHooks(const QStringList& names, Phase phase);
    // Holds the answer back when a late answer names the request.
    void delayIfLate(const QStringList& names, ScriptedReply& reply);
    void refill();
    QJsonObject costExtension(double requested, double actual);
    void logBody(const QByteArray& body) const;

    RawHttpServer* server_;
    std::unique_ptr<QThread> thread_;
    // Held while a request is answered, which on a thread of the store's own is beside
    // the client's calls.
    QRecursiveMutex lock_;
    QString accessToken_ = QStringLiteral("shpat_fake_token");
    FakeShopifyData data_;
    QHash<QString, QByteArray> idempotentReplies_;
    QList<QJsonObject> payouts_;
    QHash<QString, QList<QJsonObject>> balanceTransactions_;
    QList<Fault> faults_;
    struct LateAnswer {
        QString operation;
        int delayMs = 0;
        bool hangUp = false;
        int times = 1;
    };
    QList<LateAnswer> lateAnswers_;
    struct HeldAnswers {
        QString operation;
        int remaining = 0;
        std::shared_ptr<ReplyGate> gate;
        // Opened by openHeldAnswers() alone.
        bool untilOpened = false;
    };
    QList<HeldAnswers> heldAnswers_;
    struct OperationHook {
        QString operation;
        Phase phase;
        std::function<void()> hook;
    };
    QList<OperationHook> operationHooks_;
    QStringList operations_;
    QList<QJsonObject> bodies_;
    std::function<void(const QString&)> onAnswered_;
    double maximumAvailable_ = 2000;
    double restoreRate_ = 100;
    double available_ = 2000;
    double clockScale_ = 1.0;
    QElapsedTimer clock_;
    double lastRefillMs_ = 0;
    double clockOffsetMs_ = 0;
    int throttledReplies_ = 0;
    double chargedPoints_ = 0;
};

} // namespace ravelin::fakes
