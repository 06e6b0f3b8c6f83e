#include "utils/purchasing/purchase_order_cards.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierOrder cardOrder(const QString& id, const QString& supplier, QDateTime created, QList<SupplierOrderLine> lines = {},
    std::optional<QDateTime> sent = {}, SupplierOrderStatus status = SupplierOrderStatus::draft)
{
    SupplierOrder order;
    order.id = id;
    order.supplierId = supplier;
    order.createdAt = std::move(created);
    order.sentAt = std::move(sent);
    order.lines = std::move(lines);
    order.status = status;
    return order;
}

QDateTime cardTime(int year, int month, int day, int hour = 10) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

SupplierOrderLine cardLine(int cases, double price) { return {std::nullopt, "v1", "Gin", std::nullopt, std::nullopt, cases, price, 6}; }

QStringList cardIds(const QList<PurchaseOrderCard>& cards)
{
    QStringList ids;
    for (const PurchaseOrderCard& card : cards)
        ids.append(card.orderId);
    return ids;
}

Supplier cardSupplier(const QString& id, const QString& name)
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = name;
    return supplier;
}

TEST(PurchaseOrderCards, CardsShowTheSentOrMadeDayTheLinesAndTheTotal)
{
    const QList<SupplierOrder> orders{
        cardOrder("a", "s1", cardTime(2025, 3, 5), {cardLine(10, 100.0)}, std::nullopt, SupplierOrderStatus::sent),
        cardOrder("b", "gone", cardTime(2025, 3, 5, 16), {cardLine(1, 12.5), cardLine(2, 0.125)}),
        cardOrder("c", "s2", cardTime(2025, 2, 28), {}, cardTime(2025, 3, 6)),
        cardOrder("d", "s1", cardTime(2024, 3, 5, 9)),
    };
    const QList<Supplier> suppliers{cardSupplier("s1", "Speyside Traders"), cardSupplier("s2", "Islay Imports"),
        cardSupplier("s1", "A second entry of s1")};
    const QList<PurchaseOrderCard> cards = purchaseOrderCards(orders, suppliers, std::nullopt);
    const QList<PurchaseOrderCard> expected{
        {"b", "Unknown supplier", "5 Mar 2025 · 2 lines", "", "£12.75", SupplierOrderStatus::draft},
        {"a", "Speyside Traders", "5 Mar 2025 · 1 line", "", "£1000.00", SupplierOrderStatus::sent},
        {"c", "Islay Imports", "6 Mar 2025 · 0 lines", "", "£0.00", SupplierOrderStatus::draft},
        {"d", "Speyside Traders", "5 Mar 2024 · 0 lines", "", "£0.00", SupplierOrderStatus::draft},
    };
    ASSERT_EQ(cards.size(), expected.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].orderId, expected[i].orderId) << i;
        EXPECT_EQ(cards[i].supplierName, expected[i].supplierName) << i;
        EXPECT_EQ(cards[i].dateLine, expected[i].dateLine) << i;
        EXPECT_EQ(cards[i].total, expected[i].total) << i;
        EXPECT_EQ(cards[i].status, expected[i].status) << i;
    }
}

TEST(PurchaseOrderCards, NewestMadeFirstTiesKeptInOrderAndFiltered)
{
    QList<SupplierOrder> orders{
        cardOrder("old", "s1", cardTime(2025, 1, 1), {}, cardTime(2026, 1, 1), SupplierOrderStatus::sent),
        cardOrder("tie1", "s1", cardTime(2025, 6, 1), {}, std::nullopt, SupplierOrderStatus::sent),
        cardOrder("new", "s1", cardTime(2025, 9, 1)),
        cardOrder("tie2", "s1", cardTime(2025, 6, 1)),
        cardOrder("tie3", "s1", cardTime(2025, 6, 1), {}, std::nullopt, SupplierOrderStatus::sent),
    };
    EXPECT_EQ(cardIds(purchaseOrderCards(orders, {}, std::nullopt)), QStringList({"new", "tie1", "tie2", "tie3", "old"}));
    EXPECT_EQ(cardIds(purchaseOrderCards(orders, {}, SupplierOrderStatus::sent)), QStringList({"tie1", "tie3", "old"}));
    EXPECT_TRUE(purchaseOrderCards(orders, {}, SupplierOrderStatus::partial).isEmpty());
    // The same instant written in another zone is a tie too.
    orders[3].createdAt = orders[1].createdAt.toUTC();
    EXPECT_EQ(cardIds(purchaseOrderCards(orders, {}, std::nullopt)), QStringList({"new", "tie1", "tie2", "tie3", "old"}));
}

} // namespace
