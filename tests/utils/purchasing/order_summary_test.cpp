#include "utils/purchasing/order_summary.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierOrder orderOf(const QString& id, const QString& supplier, qsizetype lines, QDateTime created,
    std::optional<QDateTime> sent = {}, SupplierOrderStatus status = SupplierOrderStatus::draft)
{
    SupplierOrder order;
    order.id = id;
    order.supplierId = supplier;
    order.createdAt = std::move(created);
    order.sentAt = std::move(sent);
    order.status = status;
    for (qsizetype i = 0; i < lines; ++i)
        order.lines.append(SupplierOrderLine{});
    return order;
}

QDateTime on(int month, int day, int hour = 10) { return QDateTime(QDate(2025, month, day), QTime(hour, 0)); }

TEST(OrderSummaryTest, TheTileNamesTheLinesAndTheSentOrMadeDay)
{
    struct Case {
        const char* what;
        SupplierOrder order;
        QString title;
    };
    const QList<Case> cases{
        {"one line", orderOf("a", "s1", 1, on(3, 5)), "1 line  ·  05/03/2025"},
        {"three lines", orderOf("a", "s1", 3, on(3, 5)), "3 lines  ·  05/03/2025"},
        {"no lines", orderOf("a", "s1", 0, on(3, 5)), "0 lines  ·  05/03/2025"},
        {"made on 28 February, sent on 5 March", orderOf("a", "s1", 2, on(2, 28), on(3, 5)), "2 lines  ·  05/03/2025"},
        {"a draft never sent", orderOf("a", "s1", 2, on(2, 28)), "2 lines  ·  28/02/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orderSummaryTitle(c.order), c.title);
    }
}

TEST(OrderSummaryTest, StatusesHaveTheirLabelsAndColours)
{
    const QList<std::tuple<SupplierOrderStatus, QString, QColor>> statuses{
        {SupplierOrderStatus::draft, "Draft", QColor(0xFF, 0x98, 0x00)},
        {SupplierOrderStatus::sent, "Sent", QColor(0x21, 0x96, 0xF3)},
        {SupplierOrderStatus::received, "Received", QColor(0x4C, 0xAF, 0x50)},
        {SupplierOrderStatus::partial, "Partial", QColor(0x00, 0x96, 0x88)},
    };
    for (const auto& [status, label, colour] : statuses) {
        EXPECT_EQ(supplierOrderStatusLabel(status), label);
        EXPECT_EQ(supplierOrderStatusColour(status), colour);
    }
}

TEST(OrderSummaryTest, TheSuppliersOrdersComeNewestMadeFirst)
{
    // The tile shows the sent day, so the shown days need not be in order.
    const QList<SupplierOrder> orders{orderOf("old", "s1", 1, on(1, 2), on(6, 1)), orderOf("other", "s2", 1, on(5, 1)),
        orderOf("new", "s1", 1, on(4, 1)), orderOf("tie", "s1", 1, on(4, 1)), orderOf("mid", "s1", 1, on(3, 1))};
    QStringList ids;
    for (const SupplierOrder& order : supplierOrdersNewestFirst(orders, "s1"))
        ids << order.id;
    EXPECT_EQ(ids, (QStringList{"new", "tie", "mid", "old"}));
    EXPECT_TRUE(supplierOrdersNewestFirst(orders, "s3").isEmpty());
}

} // namespace
