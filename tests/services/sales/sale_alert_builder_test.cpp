#include "services/sales/sale_alert_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;

namespace {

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
    QStringList manyBackwards = many;
    std::reverse(manyBackwards.begin(), manyBackwards.end());
    struct Case {
        const char* what;
        QStringList lines;
        QList<LocationVariants> shipping;
        QStringList shown;
    };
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
    const QList<ShopifyOrder> orders{orderWithLines({"a", "b", "a"}, {}), orderWithLines({"c", "b"}, {})};
    EXPECT_EQ(saleVariantIds(orders), (QStringList{"a", "b", "c"}));
}
