/*
 * Checks how payout and balance-transaction JSON becomes ShopifyPayout and
 * ShopifyPayoutTransaction values, and how those are grouped. Transactions feed MethodStats::of,
 * which gives one entry per payment method; payouts feed ShopifyPayoutsNotifier::buildPayoutsMap,
 * which keeps one payout per local day. Amounts may be JSON numbers or decimal text, and an
 * unreadable one counts as 0, but a payout without a readable date throws Error.
 */
#include "models/online_store/shopify_payout.h"
#include "platform/error.h"
#include "providers/online_store/payouts_providers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Serves payouts and transactions alike. Malformed text gives an empty object without a failure,
// so the rows must be well-formed JSON.
QJsonObject payoutJson(const char* text) { return QJsonDocument::fromJson(text).object(); }

ShopifyPayout payoutOn(const char* id, const QDateTime& date, double netSales)
{
    ShopifyPayout payout;
    payout.id = QString::fromLatin1(id);
    payout.date = date;
    payout.netSales = netSales;
    payout.status = PayoutStatus::paid;
    return payout;
}

} // namespace

TEST(ShopifyPayoutReading, SummaryAmountsGiveNetSalesRefundsAndTheSizeOfTheFees)
{
    struct Row {
        const char* name;
        const char* entry;
        double netSales;
        double refunds;
        double fees;
    };
    // In the first row net sales are 120.00 - 20.00 = 100, and the fees are -3.50 + 0.40 = -3.10,
    // taken as 3.1. In the third, a decimal comma makes the text unreadable while surrounding
    // spaces do not. In the last, the top-level amount of 99.00 plays no part.
    const Row rows[] = {
        {"decimal texts; fees of opposite signs are summed before the size is taken",
            R"({"id": 1, "date": "2026-07-01", "summary": {"charges_gross_amount": "120.00",
                "refunds_gross_amount": "20.00", "charges_fee_amount": "-3.50", "refunds_fee_amount": "0.40"}})",
            100, 20, 3.1},
        {"numbers", R"({"id": 2, "date": "2026-07-01", "summary": {"charges_gross_amount": 75.25,
                "refunds_gross_amount": 0, "charges_fee_amount": 2.1}})",
            75.25, 0, 2.1},
        {"unreadable and missing amounts count as 0", R"({"id": 3, "date": "2026-07-01", "summary": {
                "charges_gross_amount": "12,50", "refunds_gross_amount": null, "charges_fee_amount": "abc",
                "refunds_fee_amount": " 1.25 "}})",
            0, 0, 1.25},
        {"refunds above the charges leave net sales below zero", R"({"id": 4, "date": "2026-07-01", "summary": {
                "charges_gross_amount": "10.00", "refunds_gross_amount": "35.00"}})",
            -25, 35, 0},
        {"no summary", R"({"id": 5, "date": "2026-07-01", "amount": "99.00", "currency": "GBP"})", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShopifyPayout payout = ShopifyPayout::fromJson(payoutJson(row.entry));
        // Decimal fractions such as 0.40 are not exact in binary, so the sums are compared within
        // a small tolerance.
        EXPECT_NEAR(payout.netSales, row.netSales, 1e-9);
        EXPECT_NEAR(payout.refunds, row.refunds, 1e-9);
        EXPECT_NEAR(payout.fees, row.fees, 1e-9);
    }
}

TEST(ShopifyPayoutReading, IdStatusAndDate)
{
    const ShopifyPayout numbered = ShopifyPayout::fromJson(payoutJson(R"({"id": 512467833, "date": "2026-07-01", "status": "paid"})"));
    // A JSON number is read as a double, and Qt's default text for a double of this size would be
    // 5.12468e+08; the id has to keep all its digits.
    EXPECT_EQ(numbered.id, "512467833");
    EXPECT_EQ(numbered.status, PayoutStatus::paid);
    // A date without a time means local midnight. QDateTime equality compares moments only, hence
    // the separate check of the time spec.
    EXPECT_EQ(numbered.date, QDateTime(QDate(2026, 7, 1), QTime(0, 0)));
    EXPECT_EQ(numbered.date.timeSpec(), Qt::LocalTime);
    const ShopifyPayout timed = ShopifyPayout::fromJson(payoutJson(R"({"id": "p-7", "date": "2026-06-30T23:30:00Z"})"));
    EXPECT_EQ(timed.id, "p-7");
    EXPECT_EQ(timed.date.toUTC(), QDateTime(QDate(2026, 6, 30), QTime(23, 30), Qt::UTC));
    EXPECT_EQ(timed.status, PayoutStatus::unknown);

    // Status text is matched exactly: PAID in capitals is unknown, as is the missing status above.
    const std::pair<const char*, PayoutStatus> statuses[] = {{"paid", PayoutStatus::paid},
        {"in_transit", PayoutStatus::inTransit}, {"pending", PayoutStatus::pending},
        {"scheduled", PayoutStatus::scheduled}, {"failed", PayoutStatus::failed}, {"canceled", PayoutStatus::unknown},
        {"PAID", PayoutStatus::unknown}, {"", PayoutStatus::unknown}};
    for (const auto& [text, status] : statuses) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ShopifyPayout::statusFromText(QString::fromLatin1(text)), status);
    }
}

TEST(ShopifyPayoutReading, AnEntryWithoutAReadableDateFailsWithAMessage)
{
    // A number as date is reported like a missing one. 2026-02-30 has the right shape but is no
    // day of the calendar, so it fails like plain words.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"id": 9})", "Cannot read payout 9: it has no date"},
        {R"({"id": 9, "date": 20260701})", "Cannot read payout 9: it has no date"},
        {R"({"id": 9, "date": "next Tuesday"})", "Cannot read payout 9: its date \"next Tuesday\" is not a date"},
        {R"({"id": 9, "date": "2026-02-30"})", "Cannot read payout 9: its date \"2026-02-30\" is not a date"},
    };
    for (const auto& [entry, message] : rows) {
        SCOPED_TRACE(entry);
        try {
            ShopifyPayout::fromJson(payoutJson(entry));
            // Reached only when the read throws nothing; it records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << "expected a failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(ShopifyPayoutReading, TransactionTypesAndDisplayNames)
{
    const std::pair<const char*, PayoutTransactionType> types[] = {{"charge", PayoutTransactionType::charge},
        {"refund", PayoutTransactionType::refund}, {"payout", PayoutTransactionType::payout},
        {"adjustment", PayoutTransactionType::adjustment}, {"payout_failure", PayoutTransactionType::payoutFailure},
        {"reserved_funds", PayoutTransactionType::reservedFunds},
        {"release_reserved_funds", PayoutTransactionType::reservedFunds}, {"dispute", PayoutTransactionType::unknown},
        {"", PayoutTransactionType::unknown}};
    for (const auto& [text, type] : types) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ShopifyPayoutTransaction::typeFromText(QString::fromLatin1(text)), type);
    }
    // With type, source_type, amount and fee all absent, the result equals a default-built one; id
    // and net leave no trace.
    const ShopifyPayoutTransaction bare = ShopifyPayoutTransaction::fromJson(payoutJson(R"({"id": 3, "net": "1.00"})"));
    EXPECT_EQ(bare, ShopifyPayoutTransaction{});

    // Known keys ignore case, as VISA shows. A key outside the list comes back as written, which
    // is why unknown stays lowercase, while the empty key gives Unknown.
    const std::pair<const char*, const char*> names[] = {{"visa", "Visa"}, {"VISA", "Visa"}, {"master", "Mastercard"},
        {"american_express", "Amex"}, {"maestro", "Maestro / Debit"}, {"discover", "Discover"}, {"jcb", "JCB"},
        {"shop_pay", "Shop Pay"}, {"shopify_pay", "Shop Pay"}, {"paypal", "PayPal"}, {"apple_pay", "Apple Pay"},
        {"google_pay", "Google Pay"}, {"", "Unknown"}, {"unknown", "unknown"}, {"Klarna", "Klarna"}};
    for (const auto& [key, name] : names) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ShopifyPayoutTransaction::displayNameFor(QString::fromLatin1(key)), name);
    }
}

TEST(ShopifyPayoutReading, MethodStatsFromBalanceTransactions)
{
    // The first visa fee is negative and the second positive. Each counts by its size, so they
    // make 1.25; added with their signs they would give 0.25.
    const char* entries[] = {
        R"({"type": "charge", "source_type": "visa", "amount": "20.00", "fee": "-0.50"})",
        R"({"type": "charge", "source_type": "visa", "amount": 30, "fee": 0.75})",
        R"({"type": "refund", "source_type": "visa", "amount": "-5.00", "fee": "0.00"})",
        R"({"type": "charge", "source_type": "master", "amount": "40.00", "fee": "1.00"})",
        R"({"type": "refund", "source_type": "master", "amount": "-50.00", "fee": "0.20"})",
        R"({"type": "charge", "amount": "10.00", "fee": "0.30"})",
        R"({"type": "charge", "source_type": "", "amount": "2.00", "fee": "not a fee"})",
        R"({"type": "charge", "source_type": "shop_pay", "amount": "15.50", "fee": "0.40"})",
    };
    QList<ShopifyPayoutTransaction> transactions;
    for (const char* entry : entries)
        transactions.append(ShopifyPayoutTransaction::fromJson(payoutJson(entry)));

    const QList<MethodStats> stats = MethodStats::of(transactions);
    // Has to be ASSERT: the loop below runs to the size of stats and indexes expected, which has
    // four entries.
    ASSERT_EQ(stats.size(), 4);
    struct Expected {
        const char* method;
        const char* displayName;
        double sales, refunds, fees;
        int count;
        double rate;
    };
    // The rate is fees over sales less refunds: visa has 1.25 / (50 - 5), while master, at 40 -
    // 50, falls below zero and gets 0. A missing and an empty source_type both land in unknown, 10
    // + 2 = 12. The entries run from the largest sales down, so shop_pay stands before unknown
    // although it comes later in the input.
    const Expected expected[] = {
        {"visa", "Visa", 50, 5, 1.25, 3, 1.25 / 45},
        {"master", "Mastercard", 40, 50, 1.20, 2, 0},
        {"shop_pay", "Shop Pay", 15.5, 0, 0.40, 1, 0.40 / 15.5},
        {"unknown", "unknown", 12, 0, 0.30, 2, 0.30 / 12},
    };
    for (qsizetype i = 0; i < stats.size(); ++i) {
        SCOPED_TRACE(expected[i].method);
        EXPECT_EQ(stats[i].method, expected[i].method);
        EXPECT_EQ(stats[i].displayName(), expected[i].displayName);
        EXPECT_NEAR(stats[i].sales, expected[i].sales, 1e-9);
        EXPECT_NEAR(stats[i].refunds, expected[i].refunds, 1e-9);
        EXPECT_NEAR(stats[i].fees, expected[i].fees, 1e-9);
        EXPECT_EQ(stats[i].count, expected[i].count);
        EXPECT_NEAR(stats[i].effectiveFeeRate(), expected[i].rate, 1e-12);
    }
    // Sales equal to refunds leave nothing to divide by, so the rate is 0.
    EXPECT_EQ((MethodStats{"paypal", 20, 20, 1, 2}).effectiveFeeRate(), 0);
    EXPECT_TRUE(MethodStats::of({}).isEmpty());
}

TEST(ShopifyPayoutReading, TheMapByDayKeepsEachLocalDaysLargestNetSalesFirstOfEquals)
{
    // For b to fall on 1 July, the test needs a local time zone at least half an hour ahead of
    // UTC. There b, with 80, replaces a, with 50. On 2 July c stays because d only equals it, and
    // on 3 July the later, smaller f does not replace e.
    const QList<ShopifyPayout> payouts{
        payoutOn("a", QDateTime(QDate(2026, 7, 1), QTime(0, 0)), 50),
        // 23:30 universal time is half past midnight of the next day in British summer time.
        payoutOn("b", QDateTime(QDate(2026, 6, 30), QTime(23, 30), Qt::UTC), 80),
        payoutOn("c", QDateTime(QDate(2026, 7, 2), QTime(0, 0)), 50),
        payoutOn("d", QDateTime(QDate(2026, 7, 2), QTime(0, 0)), 50),
        payoutOn("e", QDateTime(QDate(2026, 7, 3), QTime(0, 0)), 90),
        payoutOn("f", QDateTime(QDate(2026, 7, 3), QTime(0, 0)), 10),
    };
    const QMap<QDate, ShopifyPayout> byDay = ShopifyPayoutsNotifier::buildPayoutsMap(payouts);
    ASSERT_EQ(byDay.size(), 3);
    EXPECT_EQ(byDay.value(QDate(2026, 7, 1)).id, "b");
    EXPECT_EQ(byDay.value(QDate(2026, 7, 2)).id, "c");
    EXPECT_EQ(byDay.value(QDate(2026, 7, 3)).id, "e");
    EXPECT_FALSE(byDay.contains(QDate(2026, 6, 30)));
}
