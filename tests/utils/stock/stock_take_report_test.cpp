/*
 * Checks how a stock take report sorts its items into groups and how it words the kind of count.
 * Items come from the shared fixture, go through StockTakeReportGroups::of, and are compared by
 * short id.
 */
#include "utils/stock/stock_take_report.h"

#include "utils/stock/stock_take_report_fixture.h"

#include <gtest/gtest.h>

using namespace ravelin;
using test::reportItem;

namespace {

// Turns "Product a" back into "a" by dropping the 8-character prefix.
QStringList reportIdsOf(const QList<const StockTakeItem*>& items)
{
    QStringList ids;
    for (const StockTakeItem* item : items)
        ids.append(item->productTitle.mid(8));
    return ids;
}

// Item f is off by 7 and b by 3, so f leads although one is over and the other under. Item c
// matched and was not applied, so it is in neither list. Only the pending e and g count as not
// counted; the skipped d does not.
TEST(StockTakeReportGroups, AppliedRemainingAndPendingByTheirRules)
{
    using Status = StockTakeItemStatus;
    const StockTakeItems items(QList<StockTakeItem>{
        reportItem("a", 5, 5, Status::counted, true),
        reportItem("b", 5, 2, Status::counted),
        reportItem("c", 5, 5, Status::counted),
        reportItem("d", 5, std::nullopt, Status::skipped),
        reportItem("e", 5, std::nullopt, Status::pending),
        reportItem("f", 5, 12, Status::counted),
        reportItem("g", 5, std::nullopt, Status::pending),
    });
    const StockTakeReportGroups groups = StockTakeReportGroups::of(items, false);
    EXPECT_EQ(reportIdsOf(groups.applied), QStringList{"a"}) << "applied even when the count matched";
    EXPECT_EQ(reportIdsOf(groups.remaining), (QStringList{"f", "b"})) << "largest difference first";
    EXPECT_EQ(groups.notCounted, 2);
}

// Passing true orders by scan time in place of difference.
TEST(StockTakeReportGroups, ScanOrderPutsItemsWithoutAScanTimeFirst)
{
    using Status = StockTakeItemStatus;
    const QDateTime nine(QDate(2025, 3, 3), QTime(9, 0));
    const StockTakeItems items(QList<StockTakeItem>{
        reportItem("late", 5, 7, Status::counted, false, nine.addSecs(600)),
        reportItem("early", 5, 4, Status::counted, false, nine),
        reportItem("unstamped", 5, 9, Status::counted),
    });
    EXPECT_EQ(reportIdsOf(StockTakeReportGroups::of(items, true).remaining), (QStringList{"unstamped", "early", "late"}));
}

TEST(StockTakeReport, KindTexts)
{
    StockTakeSession session = test::reportSession();
    EXPECT_EQ(stockTakeKindText(session), "Full Count");
    session.type = StockTakeType::partial;
    EXPECT_EQ(stockTakeKindText(session), QStringLiteral("Partial Count \u2014 "));
    // The vendor stays set for the later checks, which shows that only a partial count mentions
    // it.
    session.filter.vendor = QStringLiteral("Kestrel");
    EXPECT_EQ(stockTakeKindText(session), QStringLiteral("Partial Count \u2014 Kestrel"));
    session.type = StockTakeType::cycleCount;
    EXPECT_EQ(stockTakeKindText(session), "Cycle Count");
    session.type = StockTakeType::spotCheck;
    EXPECT_EQ(stockTakeKindText(session), "Spot Check");
}

} // namespace
