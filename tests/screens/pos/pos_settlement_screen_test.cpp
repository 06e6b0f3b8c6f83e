/*
 * Tests the day's settlement screen against a store, a clock and a printer that the tests control.
 * A test writes settlements with put or records a sale, opens the screen, and reads back what its
 * labels, metric cards and day tiles say. A change made after opening reaches the screen through
 * the event loop, so such checks wait with processUntil or eventuallyShows, while plain shows
 * reads the present state. The clock is the fixture's now, which starts on 2 June 2025 and can be
 * moved to cross midnight.
 */
#include "screens/pos/pos_settlement_screen.h"

#include "fakes/fake_printer.h"
#include "models/pos/pos_settlement.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/pos/receipt_printer.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;
using pos::PosSettlementScreen;
using test::processUntil;

namespace {

class SettlementScreen : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        start({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({printer.port(), 300ms, 300ms}))});
        signIn();
    }
    void TearDown() override
    {
        // The screen was built on the container, so it goes before the base class does its own
        // tear down.
        screen.reset();
        SignedInStore::TearDown();
    }
    PosSettlementScreen* open()
    {
        // Each call replaces the screen, so a pointer or button kept from an earlier call must not
        // be used afterwards.
        screen = std::make_unique<PosSettlementScreen>(*container);
        screen->resize(900, 1200);
        screen->show();
        EXPECT_TRUE(processUntil([&] { return screen->findChild<QWidget*>("settlementLoading") == nullptr; }));
        return screen.get();
    }
    void put(const PosSettlement& settlement)
    {
        test::await(store->set(collection("posSettlements/" + settlement.date), settlement.toMap()));
    }
    // Every text on screen, in order, transient messages included.
    QStringList texts() const
    {
        QStringList out;
        for (const QLabel* label : screen->findChildren<QLabel*>()) {
            if (label->isVisibleTo(screen.get()) && !label->text().isEmpty())
                out.append(label->text());
        }
        return out;
    }
    bool shows(const QString& text) const { return texts().contains(text); }
    bool eventuallyShows(const QString& text)
    {
        return processUntil([&] { return shows(text); });
    }
    // The value and note of a metric card, "" when it is absent.
    QString metric(const QString& title) const
    {
        for (const QWidget* card : screen->findChildren<QWidget*>("metricCard")) {
            if (card->property("metric").toString() == title) {
                QStringList parts;
                for (const QLabel* label : card->findChildren<QLabel*>())
                    parts.append(label->text());
                // The card's first label is its title and is dropped, so a gift card amount of 500
                // pence reads "£5.00 not banked".
                return parts.mid(1).join(u' ');
            }
        }
        return {};
    }
    QStringList recentDays() const
    {
        QStringList days;
        for (const QWidget* tile : screen->findChildren<QWidget*>("historyTile"))
            days.append(tile->property("day").toString());
        return days;
    }
    PosTransaction sale(const QString& order, PosPaymentMethod method, qint64 pence, qint64 tip, QTime at)
    {
        // The time of day is the caller's but the date is the clock's, so move now before calling
        // this for another day; the id keeps 2 June whatever the clock says.
        return {.id = "2025-06-02_" + order, .shopifyOrderName = order, .method = method, .salePence = pence,
            .tipPence = tip, .timestamp = QDateTime(now.date(), at)};
    }

    fakes::FakePrinter printer;
    std::unique_ptr<PosSettlementScreen> screen;
};

} // namespace

TEST_F(SettlementScreen, ADayWithoutSalesShowsTheDateAndNothingToCloseOrPrint)
{
    open();
    EXPECT_TRUE(shows("Monday 2 June 2025"));
    EXPECT_TRUE(shows("No transactions recorded today yet."));
    EXPECT_EQ(screen->closeButton(), nullptr);
    EXPECT_EQ(screen->printButton(), nullptr) << "no printer address is set";

    container->notifier(receiptPrinterHostProvider).set(QStringLiteral("127.0.0.1"));
    open();
    ASSERT_NE(screen->printButton(), nullptr);
    EXPECT_EQ(screen->printButton()->toolTip(), "Print settlement");
    screen->printButton()->click();
    EXPECT_TRUE(eventuallyShows("Nothing to print — no takings recorded today yet."));
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST_F(SettlementScreen, TheCardsFollowTheDaysStatusAndAmountsKeepTheirSign)
{
    put({.date = "2025-06-02", .cashSalesPence = 1250, .cardSalesPence = 3000, .tipsPence = 150, .transactionCount = 3});
    open();
    EXPECT_EQ(metric("Cash sales"), "£12.50");
    EXPECT_EQ(metric("Card sales"), "£30.00");
    EXPECT_EQ(metric("Tips"), "£1.50");
    EXPECT_EQ(metric("Transactions"), "3");
    for (const char* hidden : {"Gift card", "Card fees", "Net payout"})
        EXPECT_EQ(metric(hidden), "") << hidden;
    ASSERT_NE(screen->closeButton(), nullptr);

    // The minus follows the pound sign. At -5 pence the whole pounds are 0, so a sign taken from
    // them would be lost; -103 must give 1 and 03, not a negative remainder.
    const struct {
        qint64 pence;
        const char* shown;
    } amounts[] = {{0, "£0.00"}, {5, "£0.05"}, {-5, "£-0.05"}, {-103, "£-1.03"}, {123456, "£1234.56"}};
    for (const auto& row : amounts) {
        put({.date = "2025-06-02", .giftCardSalesPence = 500, .stripeFeesPence = 71, .netCardPayoutPence = row.pence,
            .expectedPayoutDate = QDateTime(QDate(2025, 6, 4), QTime(10, 0)), .status = PosSettlementStatus::closed});
        // Each amount reads differently from the one before, so the wait cannot end on the
        // previous value.
        ASSERT_TRUE(processUntil([&] { return metric("Net payout") == row.shown; })) << metric("Net payout").toStdString();
    }
    EXPECT_EQ(metric("Gift card"), "£5.00 not banked");
    EXPECT_EQ(metric("Card fees"), "£0.71 est.");
    EXPECT_TRUE(shows("Day closed"));
    EXPECT_TRUE(shows("Stripe payout expected 4 Jun"));
    EXPECT_EQ(screen->closeButton(), nullptr);

    // The payout date is still set here, so the missing payout line comes from the reconciled
    // status.
    put({.date = "2025-06-02", .expectedPayoutDate = QDateTime(QDate(2025, 6, 4), QTime(10, 0)),
        .bankTransactionId = "bank-7", .status = PosSettlementStatus::reconciled});
    EXPECT_TRUE(eventuallyShows("Reconciled"));
    EXPECT_TRUE(shows("Bank tx: bank-7"));
    EXPECT_FALSE(shows("Stripe payout expected 4 Jun"));
}

TEST_F(SettlementScreen, TransactionsShowTheirTimeMethodAndTipAndOutsideTextStaysPlain)
{
    put({.date = "2025-06-02",
        .transactions = {sale("#1001", PosPaymentMethod::cash, 1250, 0, QTime(9, 5)),
            sale("<b>#1002</b>", PosPaymentMethod::externalCard, 3000, 150, QTime(14, 30))}});
    open();
    const QStringList shown = texts();
    const qsizetype first = shown.indexOf("#1001");
    ASSERT_GE(first, 0);
    // Three texts for the first sale and four for the second: a tip of 0 gets no label.
    EXPECT_EQ(shown.mid(first, 7),
        QStringList({"#1001", "09:05 · Cash", "£12.50", "<b>#1002</b>", "14:30 · External Card", "£30.00", "+£1.50 tip"}));
    // text() returns the source whether or not it is rendered as markup, so it takes the format to
    // show that tags are displayed as typed.
    for (const QLabel* label : screen->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
}

TEST_F(SettlementScreen, RecentDaysAreEveryOtherDayUpToSeven)
{
    put({.date = "2025-05-31"});
    put({.date = "2025-06-01", .status = PosSettlementStatus::closed});
    open();
    EXPECT_EQ(recentDays(), QStringList({"2025-06-01", "2025-05-31"})) << "yesterday is listed while today has none";

    // Nine days, 2 June back to 25 May. Leaving out today gives eight, and the limit of seven
    // drops 25 May, so the list ends at 26 May.
    for (int back = 0; back <= 8; ++back)
        put({.date = QDate(2025, 6, 2).addDays(-back).toString(Qt::ISODate)});
    ASSERT_TRUE(processUntil([&] { return recentDays().size() == 7; }));
    EXPECT_EQ(recentDays().first(), "2025-06-01");
    EXPECT_EQ(recentDays().last(), "2025-05-26");
}

TEST_F(SettlementScreen, CloseDayClosesTheDayShownAndAfterMidnightOnlyRedraws)
{
    test::await(container->notifier(posSettlementsNotifierProvider)
              .recordTransaction({"#1001", PosPaymentMethod::externalCard, 1000, 0, 0}));
    open();
    ASSERT_NE(screen->closeButton(), nullptr);

    // The screen still shows 2 June when the clock passes midnight; the click must notice the new
    // day and redraw instead of closing 2 June.
    now = QDateTime(QDate(2025, 6, 3), QTime(0, 1));
    screen->closeButton()->click();
    EXPECT_EQ(screen->shownDay(), "2025-06-03");
    EXPECT_TRUE(shows("Tuesday 3 June 2025"));
    EXPECT_TRUE(shows("No transactions recorded today yet."));
    EXPECT_EQ(recentDays(), QStringList({"2025-06-02"}));
    // Gives a mistaken close time to reach the store before the status is read.
    test::processFor(100);
    EXPECT_EQ(test::await(store->get(collection("posSettlements/2025-06-02"))).data.value("status"), "open");

    now = QDateTime(QDate(2025, 6, 2), QTime(18, 0));
    open();
    screen->closeButton()->click();
    EXPECT_TRUE(screen->isClosing());
    EXPECT_TRUE(eventuallyShows("Day closed"));
    EXPECT_TRUE(processUntil([&] { return !screen->isClosing(); }));
    // Of 1000 pence in card sales 37 are the estimated fee, which leaves 963.
    EXPECT_EQ(metric("Card fees"), "£0.37 est.");
    EXPECT_EQ(metric("Net payout"), "£9.63");
}

TEST_F(SettlementScreen, PrintingSaysHowItWentAndAResultAfterTheScreenClosedIsDropped)
{
    container->notifier(receiptPrinterHostProvider).set(QStringLiteral("127.0.0.1"));
    put({.date = "2025-06-02", .cashSalesPence = 1250, .transactionCount = 1});
    open();
    screen->printButton()->click();
    // Checked straight after the click, before events run, so a second click cannot start another
    // print.
    EXPECT_FALSE(screen->printButton()->isEnabled());
    EXPECT_TRUE(eventuallyShows("Settlement printed."));
    EXPECT_TRUE(screen->printButton()->isEnabled());
    EXPECT_EQ(printer.jobs().size(), 1);

    printer.refuse();
    screen->printButton()->click();
    ASSERT_TRUE(processUntil([&] { return !screen->isPrinting(); }));
    const QStringList shown = texts();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.contains("127.0.0.1"); }))
        << shown.join(" | ").toStdString();

    screen->printButton()->click();
    screen.reset();
    // Outlasts the two 300 ms values given to NetworkPrinter put together, so a late result would
    // arrive while the test still runs and find the screen gone.
    test::processFor(800);
}
