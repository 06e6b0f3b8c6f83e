/*
 * Checks how till sales are added up into one stored settlement per day, and how that day is
 * closed, reopened, reconciled and listed. Sales go in through the notifier, which takes the day
 * from the fixture's clock, or straight through the repository when a test needs other days or a
 * second till. Results are read back from the raw document as well as from the providers, so both
 * the stored form and the parsed one are pinned. Amounts are whole pence, and a day must hold a
 * sale before it can be closed.
 */
#include "support/core/signed_in_store.h"

#include "models/pos/pos_settlement.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/accounts/staff_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"
#include "support/wait.h"
#include "utils/calendar_days.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

class Settlements : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        signIn();
    }
    // Looked up anew on each call, so it stays right after a test has replaced the container.
    PosSettlementsNotifier& settlements() { return container->notifier(posSettlementsNotifierProvider); }
    // Gives the day's raw map, which is empty when there is no such document.
    QVariantMap stored(const QString& day) { return await(store->get(collection("posSettlements/" + day))).data; }
    void record(const QString& order, PosPaymentMethod method, qint64 sale, qint64 tip = 0, qint64 giftCard = 0)
    {
        await(settlements().recordTransaction({order, method, sale, tip, giftCard}));
    }
    // Awaits the task and returns the message of the exception it threw. FAIL cannot be used in a
    // function that returns a value, so a task that succeeds is reported with ADD_FAILURE and an
    // empty string is returned.
    QString failureOf(QCoro::Task<PosSettlement>&& task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        ADD_FAILURE() << "expected a failure";
        return {};
    }
};

TEST_F(Settlements, TheFirstCashSaleCreatesTheDayWithOnlyTheFieldsItTouches)
{
    record("#1001", PosPaymentMethod::cash, 1250);
    const QVariantMap data = stored("2025-06-02");
    QStringList keys = data.keys();
    keys.sort();
    // A cash sale writes no keys for card sales, gift cards, fees or payout. The zeros expected
    // below come from fromMap filling in what is absent.
    EXPECT_EQ(keys, QStringList({"cashSalesPence", "date", "status", "tipsPence", "transactionCount", "transactions"}));
    EXPECT_EQ(data.value("status"), "open");
    EXPECT_EQ(data.value("tipsPence").typeId(), QMetaType::LongLong) << "totals are stored as integers";

    const PosSettlement day = PosSettlement::fromMap(data);
    EXPECT_EQ(day.date, "2025-06-02");
    EXPECT_EQ(day.cashSalesPence, 1250);
    EXPECT_EQ(day.transactionCount, 1);
    EXPECT_EQ(day.cardSalesPence + day.giftCardSalesPence + day.tipsPence + day.stripeFeesPence + day.netCardPayoutPence, 0);
    EXPECT_FALSE(day.expectedPayoutDate.has_value());
    ASSERT_EQ(day.transactions.size(), 1);
    const PosTransaction& sale = day.transactions[0];
    // The id is the day and the clock's milliseconds, so two sales recorded at the same instant
    // would get the same id.
    EXPECT_EQ(sale.id, "2025-06-02_" + QString::number(now.toMSecsSinceEpoch()));
    EXPECT_EQ(sale.shopifyOrderName, "#1001");
    EXPECT_EQ(sale.timestamp, now);
    EXPECT_FALSE(sale.staffName || sale.staffId || sale.stripePaymentIntentId) << "no staff user was selected";
    EXPECT_FALSE(data.value("transactions").toList()[0].toMap().contains("staffName"));
}

// Each row: the sales of one day, then what the day holds and what closing it gives
// at the default fees (1.7 % and 20 pence per card transaction).
TEST_F(Settlements, SalesAddUpAndClosingEstimatesTheFees)
{
    struct Sale {
        PosPaymentMethod method;
        qint64 sale, tip, giftCard;
    };
    struct Row {
        const char* name;
        QList<Sale> sales;
        qint64 cash, card, giftCard, tips, count, fees, net;
    };
    using enum PosPaymentMethod;
    // In the fourth row, 1.7 % of 2500 is 42.5 and three fixed fees are 60; 102.5 rounds to 103
    // and leaves 2397. The 100 pence tip is outside the percentage: with it the fee would be 104.
    // The fixed fee goes by payment method, not amount: the gift card sale and the negative one
    // are both taken as externalCard, so each costs 20 against card sales of 0, giving a net of
    // -20.
    const Row rows[] = {
        {"a cash sale with a tip puts the tip apart", {{cash, 1000, 200, 0}}, 1000, 0, 0, 200, 1, 0, 0},
        {"a sale paid wholly by gift card still counts for the fixed fee", {{externalCard, 0, 0, 1500}}, 0, 0, 1500, 0, 1,
            20, -20},
        {"cash only closes at no fee", {{cash, 500, 0, 0}, {cash, 700, 50, 300}}, 1200, 0, 300, 50, 2, 0, 0},
        {"three card sales of 2500 pence in all", {{externalCard, 1000, 0, 0}, {externalCard, 1000, 100, 0}, {tapToPay, 500, 0, 0}},
            0, 2500, 0, 100, 3, 103, 2397},
        {"a negative sale adds to neither total", {{externalCard, -300, 0, 0}, {cash, 0, 0, 0}}, 0, 0, 0, 0, 2, 20, -20},
    };
    int dayNumber = 0;
    for (const Row& row : rows) {
        // Each row gets its own Monday, from 2 to 30 June, and so starts with an empty day. On a
        // shared date, one row's sales would be added to those of the row before.
        now = QDateTime(QDate(2025, 6, 2).addDays(7 * dayNumber++), QTime(10, 0));
        int order = 1000;
        for (const Sale& sale : row.sales) {
            record("#" + QString::number(++order), sale.method, sale.sale, sale.tip, sale.giftCard);
            // A second apart, so each sale gets its own timestamp and id.
            now = now.addSecs(1);
        }
        const PosSettlement closed = await(settlements().closeDay(CalendarDays::dayText(now)));
        EXPECT_EQ(closed.cashSalesPence, row.cash) << row.name;
        EXPECT_EQ(closed.cardSalesPence, row.card) << row.name;
        EXPECT_EQ(closed.giftCardSalesPence, row.giftCard) << row.name;
        EXPECT_EQ(closed.tipsPence, row.tips) << row.name;
        EXPECT_EQ(closed.transactionCount, row.count) << row.name;
        EXPECT_EQ(closed.transactions.size(), row.count) << row.name;
        EXPECT_EQ(closed.stripeFeesPence, row.fees) << row.name;
        EXPECT_EQ(closed.netCardPayoutPence, row.net) << row.name;
        EXPECT_EQ(closed.status, PosSettlementStatus::closed) << row.name;
    }
}

// Saturday and Sunday do not count: from Friday 6 June, Monday is the first working day and
// Tuesday the second, and a Saturday close comes to the same Tuesday.
TEST_F(Settlements, ThePayoutIsExpectedTwoWorkingDaysAfterTheClose)
{
    struct Row {
        QDate closedOn;
        QDate expected;
    };
    const Row rows[] = {
        {QDate(2025, 6, 2), QDate(2025, 6, 4)}, // Monday → Wednesday
        {QDate(2025, 6, 5), QDate(2025, 6, 9)}, // Thursday → Monday
        {QDate(2025, 6, 6), QDate(2025, 6, 10)}, // Friday → Tuesday
        {QDate(2025, 6, 7), QDate(2025, 6, 10)}, // Saturday → Tuesday
    };
    for (const Row& row : rows) {
        // The payout date keeps the time of the close but drops its 250 milliseconds.
        now = QDateTime(row.closedOn, QTime(17, 45, 30, 250));
        record("#1", PosPaymentMethod::externalCard, 100);
        const PosSettlement closed = await(settlements().closeDay(CalendarDays::dayText(now)));
        EXPECT_EQ(closed.expectedPayoutDate, QDateTime(row.expected, QTime(17, 45, 30))) << row.closedOn.toString().toStdString();
    }
}

TEST_F(Settlements, ClosingADayWithoutSalesFailsAndASaleAfterTheCloseReopensIt)
{
    EXPECT_EQ(failureOf(settlements().closeDay("2025-06-02")), "No transactions recorded for 2025-06-02");
    EXPECT_TRUE(stored("2025-06-02").isEmpty()) << "a failed close writes nothing";

    container->notifier(stripeFeePercentProvider).set(2.0);
    record("#1", PosPaymentMethod::externalCard, 1000);
    const PosSettlement closed = await(settlements().closeDay(CalendarDays::dayText(now)));
    // 2 % of 1000 is 20, plus one fixed fee of 20.
    EXPECT_EQ(closed.stripeFeesPence, 40);

    now = now.addSecs(60);
    // A new sale sets the closed day back to open and adds to its sales, but leaves the figures of
    // the last close alone. Fees worked out on 2000 pence and two transactions would be 80, not
    // 40.
    record("#2", PosPaymentMethod::externalCard, 1000);
    const PosSettlement reopened = PosSettlement::fromMap(stored("2025-06-02"));
    EXPECT_EQ(reopened.status, PosSettlementStatus::open);
    EXPECT_EQ(reopened.cardSalesPence, 2000);
    EXPECT_EQ(reopened.stripeFeesPence, 40) << "the fees stay as they were until the next close";
    EXPECT_EQ(reopened.netCardPayoutPence, 960);
    EXPECT_EQ(reopened.expectedPayoutDate, closed.expectedPayoutDate);
}

TEST_F(Settlements, AClosingRightAfterStartTakesTheStoredFeesNotTheDefaults)
{
    container->notifier(stripeFeePercentProvider).set(2.0);
    container->notifier(stripePerTransactionPenceFeeProvider).set(30);
    record("#1", PosPaymentMethod::externalCard, 1000);
    // Ends the first run and starts another over the same stored data, so the fees set above have
    // to come from storage.
    container.reset();
    start();
    // Settlement writes are refused without a store id, so the close waits until it is known.
    ASSERT_TRUE(test::processUntil([&] { return !container->read(storeIdProvider).isEmpty(); }));
    // The fee settings are first read by the close itself, before their own load after
    // start has run: 2 % and 30p, not 1.7 % and 20p.
    const PosSettlement closed = await(settlements().closeDay(CalendarDays::dayText(now)));
    // 2 % of 1000 is 20, plus 30; the defaults would give 17 plus 20, or 37.
    EXPECT_EQ(closed.stripeFeesPence, 50);
    EXPECT_EQ(closed.netCardPayoutPence, 950);
}

TEST_F(Settlements, TheSelectedStaffUserIsRecordedWithTheSale)
{
    container->notifier(currentAppUserProvider).select(AppUser{.id = "u7", .name = "Ann"});
    record("#1", PosPaymentMethod::cash, 100);
    // value(0) gives a default transaction if the list is empty, so a missing sale fails the
    // checks below instead of reading past the end.
    const PosTransaction sale = PosSettlement::fromMap(stored("2025-06-02")).transactions.value(0);
    EXPECT_EQ(sale.staffName, "Ann");
    EXPECT_EQ(sale.staffId, "u7");
}

TEST_F(Settlements, TwoTillsRecordingAtOnceLoseNoSale)
{
    // The second till is another instance over the same stored file.
    auto secondDevice = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    const FirestorePosSettlementRepository otherTill(secondDevice, kStoreId);
    PosTransaction theirs{"2025-06-02_1", "#2001", PosPaymentMethod::externalCard, 800, 100, now};
    // QCoro tasks start when they are called, so the writes of both tills are started in turn
    // before the first is awaited.
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 5; ++i) {
        writes.push_back(settlements().recordTransaction({"#100" + QString::number(i), PosPaymentMethod::cash, 100, 10, 0}));
        // The second till's entries share one id and differ only in order name, yet each must be
        // kept as a sale of its own.
        theirs.shopifyOrderName = "#200" + QString::number(i);
        writes.push_back(otherTill.addTransaction("2025-06-02", theirs, 50));
    }
    for (auto& write : writes)
        await(std::move(write));
    const PosSettlement day = PosSettlement::fromMap(stored("2025-06-02"));
    // Five sales from each till: 5 × 100 cash, 5 × 800 card, 5 × 50 gift card, and tips of 5 × 10
    // plus 5 × 100. A write based on an outdated copy of the day would leave these short.
    EXPECT_EQ(day.transactionCount, 10);
    EXPECT_EQ(day.transactions.size(), 10);
    EXPECT_EQ(day.cashSalesPence, 500);
    EXPECT_EQ(day.cardSalesPence, 4000);
    EXPECT_EQ(day.giftCardSalesPence, 250);
    EXPECT_EQ(day.tipsPence, 550);
}

TEST_F(Settlements, TheLiveListHoldsNinetyDaysNewestFirstAndFeedsThePendingPayouts)
{
    const auto followed = container->listen(pendingStripePayoutsProvider, [](auto, auto) {});
    const auto held = container->listen(posSettlementsNotifierProvider, [](auto, auto) {});
    // The notifier records on the clock's day; the repository takes the day as an argument, so
    // older days can be filled.
    const FirestorePosSettlementRepository repository(store, kStoreId);
    const PosTransaction sale{"x", "#1", PosPaymentMethod::externalCard, 100, 0, now};
    for (const char* day : {"2025-03-03", "2025-03-04", "2025-05-30", "2025-06-01"})
        await(repository.addTransaction(day, sale, 0));
    await(repository.closeDay("2025-05-30", now, 80, 20));
    await(repository.closeDay("2025-06-01", now, 80, 20));
    // 3 March lies 91 days back and is left out; 4 March, exactly 90 days back, is in.
    ASSERT_TRUE(test::processUntil([&] { return settlements().state().size() == 3; }));
    QStringList days;
    for (const PosSettlement& s : settlements().state())
        days.append(s.date);
    EXPECT_EQ(days, QStringList({"2025-06-01", "2025-05-30", "2025-03-04"})) << "90 days back from 2 June is 4 March";
    // 4 March was not closed, so of the three listed days only two await a payout.
    ASSERT_TRUE(test::processUntil([&] { return container->read(pendingStripePayoutsProvider).size() == 2; }));

    await(settlements().reconcile("2025-05-30", "ledger-9"));
    ASSERT_TRUE(test::processUntil([&] { return container->read(pendingStripePayoutsProvider).size() == 1; }));
    EXPECT_EQ(container->read(pendingStripePayoutsProvider)[0].date, "2025-06-01");
    const PosSettlement reconciled = PosSettlement::fromMap(stored("2025-05-30"));
    EXPECT_EQ(reconciled.status, PosSettlementStatus::reconciled);
    EXPECT_EQ(reconciled.bankTransactionId, "ledger-9");

    EXPECT_THROW(await(settlements().reconcile("2025-05-31", "ledger-10")), std::exception) << "the day must exist";
    EXPECT_TRUE(stored("2025-05-31").isEmpty());
}

TEST_F(Settlements, TheYearsListReachesTheCardTakingsFirstDayWhereTheRecentOneStopsAtNinetyDays)
{
    const auto recent = container->listen(posSettlementsProvider, [](auto, auto) {});
    const auto year = container->listen(yearOfSettlementsProvider, [](auto, auto) {});
    const FirestorePosSettlementRepository repository(store, kStoreId);
    const PosTransaction cash{"x", "#1", PosPaymentMethod::cash, 6000, 0, now};
    // 200 days before 2 June 2025, the 2nd of June 2024, and the day before it.
    for (const char* day : {"2024-06-01", "2024-06-02", "2024-11-14", "2025-06-01"})
        await(repository.addTransaction(day, cash, 0));
    EXPECT_EQ(takingsYearStart(now), QDate(2024, 6, 2));
    // valueOr turns a list still loading into an empty one, so the wait goes on. 1 June 2024 is
    // one day too early, which leaves three.
    ASSERT_TRUE(test::processUntil([&] { return container->read(yearOfSettlementsProvider).valueOr({}).size() == 3; }));
    QStringList days;
    for (const PosSettlement& s : container->read(yearOfSettlementsProvider).valueOr({}))
        days.append(s.date);
    EXPECT_EQ(days, QStringList({"2025-06-01", "2024-11-14", "2024-06-02"}));
    ASSERT_TRUE(test::processUntil([&] { return container->read(posSettlementsProvider).isData(); }));
    EXPECT_EQ(container->read(posSettlementsProvider).valueOr({}).size(), 1) << "the recent list keeps its 90 days";
}

TEST_F(Settlements, AnUnreadableDayFailsTheListWithItsMessageAndIsNeverOverwritten)
{
    const auto held = container->listen(posSettlementsNotifierProvider, [](auto, auto) {});
    record("#1", PosPaymentMethod::cash, 100);
    // The good list has to arrive first, or there would be no last list to keep when the document
    // breaks.
    ASSERT_TRUE(test::processUntil([&] { return settlements().state().size() == 1; }));

    struct Row {
        const char* field;
        QVariant value;
        const char* message;
    };
    const Row rows[] = {
        {"status", "settled", "holds the unknown value \"settled\""},
        {"cashSalesPence", 12.5, "\"cashSalesPence\" is missing or not a whole number"},
        {"expectedPayoutDate", "next Tuesday", "is not a date and time"},
    };
    for (const Row& row : rows) {
        // Read again for each row, because the end of the loop puts a readable document in place;
        // each row thus breaks one field alone.
        QVariantMap broken = stored("2025-06-02");
        broken.insert(row.field, row.value);
        await(store->set(collection("posSettlements/2025-06-02"), broken));
        // One unreadable day fails the whole list instead of being left out of it.
        ASSERT_TRUE(test::processUntil([&] { return container->read(posSettlementsProvider).hasError(); })) << row.field;
        const QString message = container->read(posSettlementsProvider).error();
        EXPECT_TRUE(message.contains("The till settlement of 2025-06-02 cannot be read")) << message.toStdString();
        EXPECT_TRUE(message.contains(row.message)) << message.toStdString();
        EXPECT_EQ(settlements().state().size(), 1) << "the holder keeps its last list";

        EXPECT_THROW(await(settlements().closeDay(CalendarDays::dayText(now))), Error);
        EXPECT_EQ(stored("2025-06-02"), broken) << "a failed close leaves the document as it was";
        // Puts back a readable day and waits for it: otherwise the error of this row could satisfy
        // the next row's wait.
        await(store->set(collection("posSettlements/2025-06-02"), PosSettlement{.date = "2025-06-02"}.toMap()));
        ASSERT_TRUE(test::processUntil([&] { return container->read(posSettlementsProvider).isData(); }));
    }

    QVariantMap badSale = stored("2025-06-02");
    badSale.insert("transactions", QVariantList{QVariantMap{{"id", "x"}, {"shopifyOrderName", "#1"}, {"method", "cheque"}}});
    EXPECT_THROW(PosSettlement::fromMap(badSale), Error) << "an unknown payment method";
    EXPECT_THROW(PosSettlement::fromMap({{"status", "open"}}), Error) << "no date";
}

TEST_F(Settlements, WritesWithoutAStoreAreRefused)
{
    const FirestorePosSettlementRepository unconfigured(store, QString());
    const PosTransaction sale{"x", "#1", PosPaymentMethod::cash, 100, 0, now};
    EXPECT_THROW(await(unconfigured.addTransaction("2025-06-02", sale, 0)), Error);
    EXPECT_THROW(await(unconfigured.linkBankTransaction("2025-06-02", "ledger")), Error);
    const FirestorePosSettlementRepository repository(store, kStoreId);
    // The day is part of the document's path, so text that is not a plain date must be refused.
    EXPECT_THROW(await(repository.addTransaction("../2025-06-02", sale, 0)), Error) << "a day is a day";
}

} // namespace
