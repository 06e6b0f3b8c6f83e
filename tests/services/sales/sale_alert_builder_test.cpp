/*
 * Checks how Shopify orders become sale alerts: which lines an alert shows, what shop stock each
 * line carries, how the total is read, and how new alerts join a list already held. Small helpers
 * build orders and a one-product catalogue in memory, then reduce alerts to plain lists of titles
 * or stocks so that a whole result is compared at once. The polling test follows the full path:
 * orders are filtered by a "seen" test, turned into alerts with catalogue stock, and then
 * corrected in place by live stock.
 */
#include "services/sales/sale_alert_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;

namespace {

// Each variant id doubles as its line's title, so the titles of an alert tell which variants it
// kept.
ShopifyOrder orderWithLines(const QStringList& variants, QList<LocationVariants> shipping)
{
    ShopifyOrder order;
    order.id = "gid://shopify/Order/1";
    order.name = "#1";
    for (const QString& variant : variants) {
        OrderLineItem line;
        line.title = variant;
        line.quantity = 1;
        line.variantId = variant;
        order.lineItems.append(line);
    }
    order.locationVariants = std::move(shipping);
    return order;
}

// No alert and an alert without items both give an empty list, so a case expecting {} does not
// tell the two apart.
QStringList alertLineTitles(const std::optional<SaleAlert>& alert)
{
    QStringList titles;
    if (alert) {
        for (const SaleAlertItem& item : alert->items)
            titles.append(item.title);
    }
    return titles;
}

} // namespace

TEST(SaleAlertBuilder, TheShopsLinesAreThoseItShipsInWhateverOrderTheyAreListed)
{
    QStringList many;
    for (int i = 0; i < 70; ++i)
        many.append(QStringLiteral("m%1").arg(i));
    // The shipping list is the exact reverse of the order's lines, so a search that only moves
    // forward through both lists would miss nearly every line.
    QStringList manyBackwards = many;
    std::reverse(manyBackwards.begin(), manyBackwards.end());
    struct Case {
        const char* what;
        QStringList lines;
        QList<LocationVariants> shipping;
        QStringList shown;
    };
    // The result follows the order's own lines, not the shipping list. With lines c, b, a, d and
    // the shop holding a, b in one group and d in another, c drops out and b, a, d remain. No
    // shipping information at all means every line is shown.
    const Case cases[] = {
        {"in fulfilment order", {"a", "b", "c"}, {{"shop", {"a", "b"}}, {"store", {"c"}}}, {"a", "b"}},
        {"out of fulfilment order", {"c", "b", "a", "d"}, {{"shop", {"a", "b"}}, {"store", {"c"}}, {"shop", {"d"}}},
            {"b", "a", "d"}},
        {"a variant split between two places", {"a", "b"}, {{"store", {"a", "b"}}, {"shop", {"b"}}}, {"b"}},
        {"a variant twice on the order", {"a", "a", "b"}, {{"shop", {"a"}}}, {"a", "a"}},
        {"shipped from elsewhere", {"a"}, {{"store", {"a"}}}, {}},
        {"nothing said of where it ships", {"a", "b"}, {}, {"a", "b"}},
        {"a long list, backwards", many, {{"shop", manyBackwards}}, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(alertLineTitles(saleAlertOf(orderWithLines(c.lines, c.shipping), QString("shop"), {}, {})), c.shown);
    }
}

TEST(SaleAlertBuilder, VariantIdsComeOnceInTheOrderFirstMet)
{
    // Repeats are dropped both inside an order (the second "a") and between orders (the second
    // "b").
    const QList<ShopifyOrder> orders{orderWithLines({"a", "b", "a"}, {}), orderWithLines({"c", "b"}, {})};
    EXPECT_EQ(saleVariantIds(orders), (QStringList{"a", "b", "c"}));
}

namespace {

Catalogue shopCatalogue(const QList<std::pair<QString, qint64>>& stockAtShop)
{
    ShopifyProduct product;
    product.id = "p";
    for (const auto& [id, stock] : stockAtShop) {
        ProductVariant variant;
        variant.id = id;
        // The same number fills both quantities of the level, so these tests do not depend on
        // which of them is read.
        variant.inventoryLevels = {{"shop", "Shop", stock, stock}};
        product.variants.append(variant);
    }
    return {makeProductRecord(product)};
}

QList<qint64> alertStocks(const SaleAlert& alert)
{
    QList<qint64> stocks;
    for (const SaleAlertItem& item : alert.items)
        stocks.append(item.shopStock);
    return stocks;
}

} // namespace

TEST(SaleAlertBuilder, OnePassGivesTheUnseenOrdersAlertsAndEveryLinesIdOnce)
{
    const CatalogueVariantIndex index(shopCatalogue({{"a", 4}, {"b", 0}}), "shop");
    ShopifyOrder first = orderWithLines({"a", "x", "b"}, {{"shop", {"a", "x"}}, {"store", {"b"}}});
    first.totalPrice = "64.50";
    // Its only variant, "s", is on no other order, so it would show up in variantIds if the seen
    // order were read at all.
    ShopifyOrder seen = orderWithLines({"s"}, {});
    seen.id = "gid://shopify/Order/2";
    ShopifyOrder second = orderWithLines({"b", "x", "y", "a"}, {});
    second.id = "gid://shopify/Order/3";
    second.totalPrice = "1e3";
    // A line without a variant id adds nothing to variantIds but still takes a place in the alert,
    // as the last -1 of the second one.
    OrderLineItem custom;
    custom.title = "Gift wrap";
    custom.quantity = 1;
    second.lineItems.append(custom);
    const auto wasSeen = [](const QString& id) { return id == "gid://shopify/Order/2"; };

    PolledSaleAlerts polled = polledSaleAlerts({first, seen, second}, wasSeen, QString("shop"), index);
    // Ids the catalogue holds and ones it lacks, each once, the seen order's left out.
    EXPECT_EQ(polled.variantIds, (QStringList{"a", "x", "b", "y"}));
    ASSERT_EQ(polled.alerts.size(), 2);
    EXPECT_EQ(polled.alerts[0].orderId, first.id);
    // The shop ships only a and x, so b has no item here although its id is still collected. The
    // catalogue holds 4 of a and does not know x, which gives -1.
    EXPECT_EQ(alertStocks(polled.alerts[0]), (QList<qint64>{4, -1}));
    // No shipping information, so all five lines appear. A stock of 0 for b is a known figure and
    // stays distinct from -1, which means unknown.
    EXPECT_EQ(alertStocks(polled.alerts[1]), (QList<qint64>{0, -1, -1, 4, -1}));
    EXPECT_EQ(polled.alerts[0].total, 64.5);
    EXPECT_EQ(polled.alerts[1].total, 1000.0);

    // The live answer wins over the catalogue where it names a line.
    applyLiveShopStock(polled.alerts, {{"a", 9}, {"y", 2}});
    EXPECT_EQ(alertStocks(polled.alerts[0]), (QList<qint64>{9, -1}));
    EXPECT_EQ(alertStocks(polled.alerts[1]), (QList<qint64>{0, -1, 2, 9, -1}));

    // No shop location: every line, stock unknown until the live answer.
    const PolledSaleAlerts unset = polledSaleAlerts({first}, wasSeen, std::nullopt, index);
    ASSERT_EQ(unset.alerts.size(), 1);
    EXPECT_EQ(alertStocks(unset.alerts[0]), (QList<qint64>{-1, -1, -1}));
}

TEST(SaleAlertBuilder, TotalsReadAsTheGeneralReadingReadsThem)
{
    const char* texts[] = {"64.50", "0.1", "12", "1234567.89", "0.30000000000000004", "99999999999999999999.5", " 5.00",
        "5.", ".5", "1.2.3", "", "TBC", "-3.25", "1e3"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ShopifyOrder order = orderWithLines({"a"}, {});
        order.totalPrice = text;
        bool parsed = false;
        const double general = QString(text).toDouble(&parsed);
        const std::optional<SaleAlert> alert = saleAlertOf(order, std::nullopt, {}, {});
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->total, parsed ? general : 0.0);
    }
}

TEST(SaleAlertBuilder, NewerAlertsGoInFrontOfTheHeldWhetherOrNotTheListIsShared)
{
    const auto alertOf = [](const QString& orderId) {
        SaleAlert alert;
        alert.id = orderId + "-alert";
        alert.orderId = orderId;
        return alert;
    };
    const auto orderIds = [](const QList<SaleAlert>& alerts) {
        QStringList ids;
        for (const SaleAlert& alert : alerts)
            ids.append(alert.orderId);
        return ids;
    };
    QList<SaleAlert> held{alertOf("b"), alertOf("c")};
    // A QList copy shares its data until one side is changed, so the first prepend has to leave
    // this copy at b, c.
    const QList<SaleAlert> elsewhere = held;
    prependSaleAlerts(held, {alertOf("a")});
    EXPECT_EQ(orderIds(held), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(orderIds(elsewhere), (QStringList{"b", "c"}));
    prependSaleAlerts(held, {alertOf("z")});
    EXPECT_EQ(orderIds(held), (QStringList{"z", "a", "b", "c"}));
    prependSaleAlerts(held, {});
    EXPECT_EQ(orderIds(held), (QStringList{"z", "a", "b", "c"}));
    // Several at once, in their order, into the room a list keeps in front.
    held.remove(0, 2);
    // Only b and c are left at this point. The first call gives x, y, b, c and the second puts u,
    // v, w ahead of those, each batch keeping its own order.
    prependSaleAlerts(held, {alertOf("x"), alertOf("y")});
    prependSaleAlerts(held, {alertOf("u"), alertOf("v"), alertOf("w")});
    EXPECT_EQ(orderIds(held), (QStringList{"u", "v", "w", "x", "y", "b", "c"}));
}
