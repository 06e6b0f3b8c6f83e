/*
 * Checks how Shopify payouts and their balance transactions are read, first through the API object
 * alone, then through the providers that hold the results. A test fills the fixture's fake store,
 * lets the client read it, and compares the parsed lists and often the requests the store
 * received. Injected faults supply error statuses and odd bodies and are used up by matching
 * requests, so the order of injections and reads decides which read fails. The provider tests swap
 * in the fixture's client. The transactions holder works from the payouts already loaded, so these
 * must arrive before its refresh finds anything.
 */
#include "providers/online_store/payouts_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_payouts_api.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QUrlQuery>

using namespace ravelin;
using namespace ravelin::test;
using Fault = fakes::FakeShopifyStore::Fault;

namespace {

const QString kPayoutsPath = QStringLiteral("/shopify_payments/payouts.json");
const QString kTransactionsPath = QStringLiteral("/shopify_payments/balance/transactions.json");

// Every entry carries the same date, so several payouts in one store collide wherever they are
// keyed by day. The summary holds only the gross charges, with no fees or refunds to subtract.
QJsonObject payoutEntry(const QString& id, const QString& status, const QString& charges = QStringLiteral("10.00"))
{
    return QJsonObject{{"id", id}, {"date", "2026-07-01"}, {"status", status}, {"amount", charges},
        {"currency", "GBP"}, {"summary", QJsonObject{{"charges_gross_amount", charges}}}};
}

// The fee is a fixed 0.10 whatever the type, so expected fee totals are simply the number of
// entries times 0.10. Amounts travel as two-decimal strings, for example 3 as "3.00" with a net of
// "2.90".
QJsonObject transactionEntry(const QString& type, double amount, const QString& sourceType = QStringLiteral("visa"))
{
    return QJsonObject{{"type", type}, {"source_type", sourceType}, {"amount", QString::number(amount, 'f', 2)},
        {"fee", "0.10"}, {"net", QString::number(amount - 0.1, 'f', 2)}, {"test", false}};
}

struct ShopifyPayoutsTest : ShopifyFixture {
    ShopifyPayoutsApi api{client};

    // The payout ids of the transaction reads, in order.
    QStringList transactionReads() const
    {
        QStringList ids;
        for (const auto& request : store.received()) {
            // The received path begins with the versioned API prefix, so only its end can be
            // compared with the constant.
            if (request.path().endsWith(kTransactionsPath))
                ids.append(QUrlQuery(request.url()).queryItemValue("payout_id"));
        }
        return ids;
    }
};

} // namespace

TEST_F(ShopifyPayoutsTest, OnlyTheFirstPageOfPayoutsAndOfTransactionsIsRead)
{
    // Ten more than the page limit of 250, so that a second page exists and reading it would show
    // in the size.
    for (int i = 1; i <= 260; ++i)
        store.addPayout(payoutEntry(QString::number(i), "paid"));
    // The two entries to be dropped come first and so take up places in the page. With the 258
    // below, the store holds 260 entries; the page of 250 ends at i = 248, an even number and
    // hence a refund.
    store.addBalanceTransaction("1", transactionEntry("adjustment", 3));
    store.addBalanceTransaction("1", transactionEntry("payout", -100));
    for (int i = 1; i <= 258; ++i)
        store.addBalanceTransaction("1", transactionEntry(i % 2 ? "charge" : "refund", i));

    const QList<ShopifyPayout> payouts = await(api.fetchPayouts());
    ASSERT_EQ(payouts.size(), 250);
    EXPECT_EQ(payouts.first().id, "1");
    EXPECT_EQ(payouts.last().id, "250");
    // The summary names gross charges of 10.00 and nothing to take off, so net sales equal that
    // figure.
    EXPECT_NEAR(payouts.first().netSales, 10, 1e-9);

    const QList<ShopifyPayoutTransaction> transactions = await(api.fetchPayoutTransactions("1"));
    // 250 entries in the page, of which the adjustment and the payout are left out.
    ASSERT_EQ(transactions.size(), 248);
    EXPECT_EQ(transactions.first().type, PayoutTransactionType::charge);
    EXPECT_EQ(transactions.first().amount, 1);
    EXPECT_EQ(transactions[1].type, PayoutTransactionType::refund);
    EXPECT_EQ(transactions.last().amount, 248);
    EXPECT_EQ(transactions.last().sourceType, "visa");

    // Each list is one request though the store offers a next page.
    ASSERT_EQ(store.received().size(), 2);
    EXPECT_EQ(store.received()[0].target, "/admin/api/2026-04/shopify_payments/payouts.json?limit=250");
    EXPECT_EQ(store.received()[1].target,
        "/admin/api/2026-04/shopify_payments/balance/transactions.json?payout_id=1&limit=250");
    // A payout without transactions gives an empty list, not a failure. This read comes last
    // because it adds a third request to the log checked above.
    EXPECT_TRUE(await(api.fetchPayoutTransactions("2")).isEmpty());
}

TEST_F(ShopifyPayoutsTest, UnreadableAnswersFailTheirReadWithAMessage)
{
    struct Row {
        const char* name;
        QString path;
        Fault fault;
        const char* message; // "" for an empty list
    };
    const auto status = [](const QString& path, int code) {
        Fault f;
        f.match = path;
        f.status = code;
        return f;
    };
    // Replaces the answer's body, so the row tests how the content is parsed and not how a status
    // is mapped.
    const auto body = [](const QString& path, const char* text) {
        Fault f;
        f.kind = Fault::Kind::Body;
        f.match = path;
        f.body = text;
        return f;
    };
    // A 404 and an answer without the list both read as "nothing there", while a list of the wrong
    // type or a bad entry fails the whole read. In the date row, payout 4 is readable, yet payout
    // 5 still makes the call fail instead of returning a shortened list.
    const Row rows[] = {
        {"payouts missing at the store", kPayoutsPath, status(kPayoutsPath, 404), ""},
        {"transactions missing at the store", kTransactionsPath, status(kTransactionsPath, 404), ""},
        {"no list in the answer", kPayoutsPath, body(kPayoutsPath, R"({})"), ""},
        {"a token without the payments scope", kPayoutsPath, status(kPayoutsPath, 403),
            "Access denied (HTTP 403) for /shopify_payments/payouts.json.\n"
            "The API access token is missing a required scope.\n"
            "Go to your Shopify Partner Dashboard \u2192 App \u2192 Configuration \u2192 Admin API access scopes "
            "and add the missing permission."},
        {"a payout without a readable date", kPayoutsPath,
            body(kPayoutsPath, R"({"payouts": [{"id": 4, "date": "2026-07-01"}, {"id": 5, "date": "soon"}]})"),
            "Cannot read payout 5: its date \"soon\" is not a date"},
        {"a payout that is not an object", kPayoutsPath, body(kPayoutsPath, R"({"payouts": [17]})"),
            "Cannot read the payouts: an entry of the store's list is not an object"},
        {"payouts that are not a list", kPayoutsPath, body(kPayoutsPath, R"({"payouts": {"id": 1}})"),
            "Cannot read the payouts: the store's answer has no list of them"},
        {"a transaction that is not an object", kTransactionsPath,
            body(kTransactionsPath, R"({"transactions": [{"type": "charge"}, "charge"]})"),
            "Cannot read the transactions of payout 42: an entry of the store's list is not an object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Injected just before the single read that uses it up, so that no fault is left to
        // disturb the next row.
        store.inject(row.fault);
        const bool payouts = row.path == kPayoutsPath;
        if (QString::fromUtf8(row.message).isEmpty()) {
            if (payouts)
                EXPECT_TRUE(await(api.fetchPayouts()).isEmpty());
            else
                EXPECT_TRUE(await(api.fetchPayoutTransactions("42")).isEmpty());
        } else {
            // The conditional operator evaluates only the chosen branch, so one read is made and
            // the fault meets the path it was written for.
            EXPECT_EQ(payouts ? failureOf(api.fetchPayouts()) : failureOf(api.fetchPayoutTransactions("42")),
                QString::fromUtf8(row.message));
        }
    }
}

TEST_F(ShopifyPayoutsTest, ThePayoutsHolderLeavesOutFailedPayoutsAndReadsAgainOnRefresh)
{
    store.addPayout(payoutEntry("p1", "paid", "50.00"));
    store.addPayout(payoutEntry("p2", "failed", "70.00"));
    store.addPayout(payoutEntry("p3", "reversed", "80.00"));
    // The override makes the payouts holder read from the fake store through the fixture's client.
    state::ProviderContainer container({state::overrideWithValue(shopifyClientProvider, client)});
    // The first read starts the load, and the event loop has to run until the answer turns the
    // state into data.
    ASSERT_TRUE(processUntil([&] { return container.read(shopifyPayoutsProvider).isData(); }));
    const auto ids = [&] {
        QStringList list;
        for (const ShopifyPayout& p : container.read(shopifyPayoutsProvider).valueOr({}))
            list.append(p.id);
        return list;
    };
    EXPECT_EQ(ids(), QStringList({"p1", "p3"}));
    ShopifyPayoutsNotifier& payouts = container.notifier(shopifyPayoutsProvider);
    // All three payouts are dated 2026-07-01, so the map has one slot for them. The later p3
    // replaces p1, and the failed p2 never gets there.
    EXPECT_EQ(payouts.payoutsMap().value(QDate(2026, 7, 1)).id, "p3");

    // Added after the first load, so it can only appear if the refresh asks the store again. It
    // also shows that a payout still in transit is kept.
    store.addPayout(payoutEntry("p4", "in_transit"));
    await(payouts.refresh());
    EXPECT_EQ(ids(), QStringList({"p1", "p3", "p4"}));

    // A null client means no store is connected: the holder then settles on an empty list as data,
    // not on an error.
    state::ProviderContainer offline({state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    ASSERT_TRUE(processUntil([&] { return offline.read(shopifyPayoutsProvider).isData(); }));
    EXPECT_TRUE(offline.read(shopifyPayoutsProvider).valueOrNull()->isEmpty());
}

TEST_F(ShopifyPayoutsTest, AMissingScopeIsThePayoutsErrorAndLeavesNoTransactions)
{
    store.addPayout(payoutEntry("p1", "paid"));
    store.addBalanceTransaction("p1", transactionEntry("charge", 10));
    Fault forbidden;
    forbidden.match = kPayoutsPath;
    forbidden.status = 403;
    // One use for the first load and one for the first refresh; the second refresh then meets a
    // working store.
    forbidden.times = 2;
    store.inject(forbidden);
    state::ProviderContainer container({state::overrideWithValue(shopifyClientProvider, client)});
    ASSERT_TRUE(processUntil([&] { return container.read(shopifyPayoutsProvider).hasError(); }));
    EXPECT_TRUE(container.read(shopifyPayoutsProvider).error().startsWith(
        "Access denied (HTTP 403) for /shopify_payments/payouts.json.\nThe API access token is missing a required scope."));
    EXPECT_TRUE(container.notifier(shopifyPayoutsProvider).payoutsMap().isEmpty());

    ShopifyPayoutTransactionsNotifier& transactions = container.notifier(shopifyPayoutTransactionsProvider);
    // With the payouts in error there are no ids to ask for, so the refresh ends as empty data and
    // sends no transaction request, although p1 has a charge in the store.
    await(transactions.refresh());
    EXPECT_TRUE(container.read(shopifyPayoutTransactionsProvider).isData());
    EXPECT_TRUE(container.read(shopifyPayoutTransactionsProvider).valueOrNull()->isEmpty());
    EXPECT_TRUE(transactionReads().isEmpty());

    // A refresh that fails again stays in the error state.
    await(container.notifier(shopifyPayoutsProvider).refresh());
    EXPECT_TRUE(container.read(shopifyPayoutsProvider).hasError());
    // Both uses of the fault are spent, so this refresh leaves the error state.
    await(container.notifier(shopifyPayoutsProvider).refresh());
    EXPECT_TRUE(container.read(shopifyPayoutsProvider).isData());
}

TEST_F(ShopifyPayoutsTest, TransactionsComeFromTheFirstTenPaidPayoutsSkippingOneThatFails)
{
    for (int i = 1; i <= 12; ++i) {
        const QString id = QString::number(i);
        store.addPayout(payoutEntry(id, "paid"));
        store.addBalanceTransaction(id, transactionEntry("charge", i, i % 2 ? "visa" : "master"));
        // Placed fourth in the list, among the first ten entries. It must be passed over without
        // using up one of the ten places, or payout 10 would not be read.
        if (i == 3)
            store.addPayout(payoutEntry("in-transit", "in_transit"));
    }
    store.addBalanceTransaction("2", transactionEntry("refund", -1.5, "master"));
    store.addBalanceTransaction("2", transactionEntry("adjustment", 4, "master"));
    state::ProviderContainer container({state::overrideWithValue(shopifyClientProvider, client)});

    // Read before the payouts arrive, the list stays empty until refreshed.
    ASSERT_TRUE(processUntil([&] { return container.read(shopifyPayoutTransactionsProvider).isData(); }));
    EXPECT_TRUE(container.read(shopifyPayoutTransactionsProvider).valueOrNull()->isEmpty());
    ASSERT_TRUE(processUntil([&] { return container.read(shopifyPayoutsProvider).isData(); }));
    // Gives a late reload the time to happen, so that the empty list below shows that arriving
    // payouts do not trigger one.
    processFor(50);
    EXPECT_TRUE(container.read(shopifyPayoutTransactionsProvider).valueOrNull()->isEmpty());
    EXPECT_TRUE(transactionReads().isEmpty());

    // The fault is used once, so only the first transaction read, that of payout 1, fails.
    Fault broken;
    broken.match = kTransactionsPath;
    broken.status = 500;
    store.inject(broken);
    ShopifyPayoutTransactionsNotifier& transactions = container.notifier(shopifyPayoutTransactionsProvider);
    await(transactions.refresh());
    EXPECT_EQ(transactionReads(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Payout 1 failed; payouts 2 to 10 give their charges, and payout 2 its refund.
    const QList<ShopifyPayoutTransaction> read = container.read(shopifyPayoutTransactionsProvider).valueOr({});
    // Nine charges from payouts 2 to 10 plus one refund; the adjustment of payout 2 is left out.
    ASSERT_EQ(read.size(), 10);
    EXPECT_EQ(read[0].amount, 2);
    EXPECT_EQ(read[1].type, PayoutTransactionType::refund);
    const QList<MethodStats> stats = transactions.methodStats();
    ASSERT_EQ(stats.size(), 2);
    // visa: 3 + 5 + 7 + 9; master: 2 + 4 + 6 + 8 + 10, with the refund of 1.50.
    EXPECT_EQ(stats[0].method, "master");
    EXPECT_NEAR(stats[0].sales, 30, 1e-9);
    // The refund was entered as -1.50 but is reported as a positive figure, kept apart from sales.
    EXPECT_NEAR(stats[0].refunds, 1.5, 1e-9);
    // Six entries at 0.10 each: the refund's fee counts as well as the five charges', and so does
    // the refund in the count below.
    EXPECT_NEAR(stats[0].fees, 0.6, 1e-9);
    EXPECT_EQ(stats[0].count, 6);
    EXPECT_EQ(stats[1].method, "visa");
    EXPECT_NEAR(stats[1].sales, 24, 1e-9);
    EXPECT_NEAR(stats[1].fees, 0.4, 1e-9);
    EXPECT_EQ(stats[1].count, 4);

    // The fault is spent, so payout 1 is now read too. Its visa charge of 1 lifts the list from 10
    // to 11 and visa sales from 24 to 25.
    await(transactions.refresh());
    EXPECT_EQ(container.read(shopifyPayoutTransactionsProvider).valueOrNull()->size(), 11);
    EXPECT_NEAR(transactions.methodStats()[1].sales, 25, 1e-9);
}
