/*
 * Drives the stock take list, its draft banner and the spot check screen in a test window, using
 * sessions written straight to the repository or made by the engine. Each screen test calls
 * startWith before it touches the container. Widgets are then found by object name and compared as
 * lists of session ids, so the order of the cards is checked along with their content. The screens
 * fill in asynchronously, which is why the tests wait in processUntil before they read single
 * cards.
 */
#include "providers/shell/tab_manager_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_take_active_provider.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "screens/stock_take/fraction_ring.h"
#include "screens/stock_take/spot_check_screen.h"
#include "screens/stock_take/stock_take_list_screen.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using stock_take::FractionRing;
using stock_take::SpotCheckScreen;
using stock_take::StockTakeScreen;

// The status is set after create, which is not given one, so a test can have a completed or partly
// applied session without taking the engine through a count. The caller picks the id, and cards
// are recognised by it later.
StockTakeSession session(const QString& id, StockTakeType type, StockTakeStatus status, const QDateTime& startedAt,
    const QString& locationName = QStringLiteral("Shop Floor"), const QString& locationId = QStringLiteral("loc"))
{
    StockTakeSession s = StockTakeSession::create({}, locationId, locationName, 0, type, startedAt, 20, false, id);
    s.status = status;
    return s;
}

class ListsTest : public StockTakeScreenFixture {
protected:
    // Waits for the write, so the session is in the repository before the next statement runs.
    void store(const StockTakeSession& s) { await(container->read(stockTakeRepositoryProvider)->createSession(s, {})); }
    // Gives each card as "id:title", such as "newer:Shop Floor", which ties a title to its session
    // whatever the order. Each card must hold a label called titleName, as its text is read
    // directly.
    QStringList shownTitles(const char* cardName, const char* titleName)
    {
        QStringList titles;
        for (QWidget* card : window.findChildren<QWidget*>(QLatin1String(cardName)))
            titles.append(card->property("sessionId").toString() + ":" + card->findChild<QLabel*>(QLatin1String(titleName))->text());
        return titles;
    }
    // The ids come in the order findChildren returns the cards, which the tests take as the order
    // on the screen.
    QStringList cardIds(const char* cardName)
    {
        QStringList ids;
        for (QWidget* card : window.findChildren<QWidget*>(QLatin1String(cardName)))
            ids.append(card->property("sessionId").toString());
        return ids;
    }
};

TEST_F(ListsTest, FractionRingsRoundHalvesAway)
{
    EXPECT_EQ(FractionRing::percentText(8, 11), "73%");
    // Nothing out of nothing reads as 0%, with no division by zero.
    EXPECT_EQ(FractionRing::percentText(0, 0), "0%");
    EXPECT_EQ(FractionRing::percentText(1, 8), "13%"); // 12.5
}

TEST_F(ListsTest, TheListShowsOpenSessionsFirstAndFollowsTheEngine)
{
    startWith({});
    const QDateTime day(QDate(2025, 1, 5), QTime(9, 0));
    // Started on 7 January, the latest of the three. By time alone it would come first, but being
    // completed it must come last.
    store(session("done", StockTakeType::full, StockTakeStatus::completed, day.addDays(2)));
    store(session("older", StockTakeType::spotCheck, StockTakeStatus::inProgress, day));
    store(session("newer", StockTakeType::cycleCount, StockTakeStatus::partiallyApplied, day.addDays(1), "gid://shopify/Location/1", shop));
    auto* screen = new StockTakeScreen(*container, &window);
    screen->show();
    ASSERT_TRUE(processUntil([&] { return cardIds("sessionCard").size() == 3; }));
    EXPECT_EQ(cardIds("sessionCard"), QStringList({"newer", "older", "done"}));
    QStringList kinds;
    // Only the spot check carries its start date, written day first: 05/01/2025 is 5 January.
    for (QWidget* card : window.findChildren<QWidget*>(QStringLiteral("sessionCard")))
        kinds.append(card->findChild<QLabel*>(QStringLiteral("sessionKind"))->text());
    EXPECT_EQ(kinds, QStringList({"Cycle count", "Spot Check \u2014 05/01/2025", "Full count"}));
    // A location id stored as the name shows as the location's name once they are in.
    EXPECT_TRUE(processUntil([&] { return shownTitles("sessionCard", "sessionTitle").contains("newer:Shop Floor"); }));

    // The engine makes and closes a session: the list is read again each time.
    StockTakeActiveNotifier& engine = container->notifier(stockTakeActiveProvider);
    const QString made = await(engine.createSession({}, bar, "Bar", StockTakeType::cycleCount, 20, false));
    ASSERT_TRUE(processUntil([&] { return cardIds("sessionCard").size() == 4; }));
    EXPECT_EQ(cardIds("sessionCard").first(), made); // started now, the newest open one
    await(engine.closeSession());
    // The cards are looked up again on each pass and matched by id, because reading the list again
    // may replace them, and a closed session no longer sorts among the open ones.
    ASSERT_TRUE(processUntil([&] {
        for (QWidget* card : window.findChildren<QWidget*>(QStringLiteral("sessionCard")))
            if (card->property("sessionId") == made)
                return card->findChild<QLabel*>(QStringLiteral("statusChip"))->text() == "Completed";
        return false;
    }));
}

TEST_F(ListsTest, TheDraftBannerResumesOrIsDismissed)
{
    startWith({});
    const QString made = await(container->notifier(stockTakeActiveProvider)
                                   .createSession({}, shop, "gid://shopify/Location/x", StockTakeType::cycleCount, 20, false));
    // Dismiss goes first: the banner must come back on the second pass, so dismissing hides it but
    // keeps the session. Resume goes last, so that the tab checked after the loop is the one it
    // opened.
    for (const char* answer : {"Dismiss", "Resume"}) {
        auto* screen = new StockTakeScreen(*container, &window);
        screen->show();
        QLabel* text = nullptr;
        ASSERT_TRUE(processUntil([&] {
            text = window.findChild<QLabel*>(QStringLiteral("restoreDraftText"));
            return text && text->text() == "Continue interrupted stock take at Shop Floor?";
        }, 20000)); // the location's name comes with the online store's locations, slow under load
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == QLatin1String(answer))
                button->click();
        EXPECT_TRUE(processUntil([&] { return !window.findChild<QLabel*>(QStringLiteral("restoreDraftText")); })) << answer;
        // The next pass searches the whole window by name, so this screen's widgets must be gone
        // by then.
        delete screen;
    }
    const TabManagerState& tabs = container->notifier(tabManagerProvider).state();
    EXPECT_EQ(tabs.activePath(), "/stock-take/count/" + made);
}

TEST_F(ListsTest, SpotChecksOfTodayAndTheLastFourteenDays)
{
    startWith({});
    // With the clock at noon on 5 January 2025, the fourteen days reach back to noon on 22
    // December 2024.
    now = QDateTime(QDate(2025, 1, 5), QTime(12, 0));
    const QDateTime earlier = now.addSecs(-3600);
    const QList<StockTakeSession> active{
        session("rolled", StockTakeType::spotCheck, StockTakeStatus::inProgress, now.addDays(-1))};
    const QList<StockTakeSession> today{session("today", StockTakeType::spotCheck, StockTakeStatus::completed, earlier)};
    QList<StockTakeSession> all = active + today;
    // Exactly fourteen days old is already outside the history; one second younger, as in the next
    // session, is inside.
    all.append(session("edge", StockTakeType::spotCheck, StockTakeStatus::completed, now.addDays(-14)));
    all.append(session("inside", StockTakeType::spotCheck, StockTakeStatus::completed, now.addDays(-14).addSecs(1)));
    // Recent enough for the history, but not a spot check, so it must appear nowhere.
    all.append(session("full", StockTakeType::full, StockTakeStatus::completed, now.addDays(-2)));
    all.append(session("twoDays", StockTakeType::spotCheck, StockTakeStatus::completed, now.addDays(-2)));

    // "rolled" is in both arguments yet comes out once, and ahead of "today".
    const QList<StockTakeSession> todays = SpotCheckScreen::todaysChecks(active, today + active);
    ASSERT_EQ(todays.size(), 2);
    EXPECT_EQ(todays[0].id, "rolled");
    // Today's checks are passed in so that the history does not repeat them. Each entry pairs a
    // day's heading with its sessions, newest day first.
    const auto history = SpotCheckScreen::recentHistory(all, todays, now);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].first, "Friday 3 January 2025");
    EXPECT_EQ(history[1].first, "Sunday 22 December 2024");
    EXPECT_EQ(history[1].second.first().id, "inside");

    for (const StockTakeSession& s : all)
        store(s);
    auto* screen = new SpotCheckScreen(*container, &window);
    screen->show();
    // Today's checks come first, then the history. The sessions were stored in another order, so
    // the screen has to sort them, and "edge" and "full" must be missing.
    ASSERT_TRUE(processUntil([&] { return cardIds("spotCheckCard") == QStringList({"rolled", "today", "twoDays", "inside"}); }));
    QWidget* rolled = window.findChildren<QWidget*>(QStringLiteral("spotCheckCard"))[0];
    EXPECT_EQ(rolled->findChild<QLabel*>(QStringLiteral("rolledOver"))->text(), "Rolled over from 04/01/2025");
    EXPECT_EQ(rolled->findChild<QLabel*>(QStringLiteral("checkSubtitle"))->text(), "0/0 items checked  \u00B7  04/01/2025");
    EXPECT_EQ(rolled->findChild<QPushButton*>(QStringLiteral("checkOpen"))->text(), "Continue");
    QWidget* done = window.findChildren<QWidget*>(QStringLiteral("spotCheckCard"))[1];
    EXPECT_FALSE(done->findChild<QLabel*>(QStringLiteral("rolledOver")));
    EXPECT_EQ(done->findChild<QPushButton*>(QStringLiteral("checkOpen"))->text(), "Report");
}

} // namespace
} // namespace ravelin::test
