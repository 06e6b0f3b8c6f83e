#include "models/stock/restock_session.h"
#include "models/stock/transfer_item.h"
#include "models/stock/transfer_log.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace ravelin;

TEST(TransferItemTest, TheEffectiveQuantityIsTheQuantityHeldToWhatWasFound)
{
    struct Case {
        qint64 quantity;
        qint64 found;
        qint64 effective;
    };
    for (const Case c : {Case{5, 3, 3}, {-1, 3, 0}, {2, 3, 2}, {4, 0, 0}, {3, -2, 0}}) {
        TransferItem item;
        item.quantity = c.quantity;
        item.foundStock = c.found;
        EXPECT_EQ(item.effectiveQty(), c.effective) << c.quantity << " of " << c.found;
    }
}

TEST(TransferItemTest, ACopyTakesNewFiguresAndKeepsTheRest)
{
    TransferItem item;
    item.product.id = QStringLiteral("gid://shopify/Product/1");
    item.variant.id = QStringLiteral("gid://shopify/ProductVariant/1");
    item.quantity = 4;
    item.fromStock = 6;
    item.toStock = -1;
    item.foundStock = 6;
    const TransferItem quantityOnly = item.withQuantity(2);
    EXPECT_EQ(quantityOnly.quantity, 2);
    EXPECT_EQ(quantityOnly.foundStock, 6);
    const TransferItem both = item.withQuantity(1, 3);
    EXPECT_EQ(both.foundStock, 3);
    EXPECT_EQ(both.fromStock, 6);
    EXPECT_EQ(both.toStock, -1);
    EXPECT_EQ(both.variant, item.variant);

    const QJsonObject json = QJsonDocument::fromJson(both.toJson()).object();
    EXPECT_EQ(json.value("product").toObject().value("id").toString(), item.product.id);
    EXPECT_EQ(json.value("variant").toObject().value("id").toString(), item.variant.id);
    EXPECT_EQ(json.value("quantity").toInteger(), 1);
    EXPECT_EQ(json.value("foundStock").toInteger(), 3);
    EXPECT_EQ(json.value("toStock").toInteger(), -1);
}

TEST(TransferLogTest, TheLastRestockDateIsTheLatestValidEntry)
{
    const auto entry = [](const QVariant& date) { return QVariant(QVariantMap{{TransferLogEntry::kDate, date}}); };
    const QDateTime may(QDate(2024, 5, 10), QTime(9, 30));
    EXPECT_EQ(TransferLogEntry::lastDate({entry("2024-05-10T09:30:00.000"), entry("2024-03-01T10:00:00.000")}), may);
    EXPECT_EQ(TransferLogEntry::lastDate({entry("2024-03-01T10:00:00"), entry(""), entry("2024-05-10T09:30:00")}), may);
    EXPECT_FALSE(TransferLogEntry::lastDate({entry(""), entry(12), QVariant(QStringLiteral("2024-05-10")), QVariant()}));
    EXPECT_FALSE(TransferLogEntry::lastDate({}));

    const TransferLogEntry logged{may, QStringLiteral("storage"), QStringLiteral("shop"), 3};
    EXPECT_EQ(TransferLogEntry::lastDate({QVariant(logged.toMap())}), may);
    EXPECT_EQ(logged.toMap().value(TransferLogEntry::kItemCount).toLongLong(), 3);
}

TEST(TransferLogTest, KeysAreNumberedAfterTheLargest)
{
    EXPECT_EQ(TransferLogEntry::nextKey({}), "0");
    EXPECT_EQ(TransferLogEntry::nextKey({"0", "1"}), "2");
    EXPECT_EQ(TransferLogEntry::nextKey({"7", "2", "draft"}), "8");
}

TEST(RestockSessionTest, ReadsItemsAndTheSinceDateFieldByField)
{
    EXPECT_TRUE(RestockSession::items({}).isEmpty());
    EXPECT_TRUE(RestockSession::items({{RestockSession::kItems, QStringLiteral("x")}}).isEmpty());
    const QVariantList items{QVariantMap{{RestockSession::kVariantId, QStringLiteral("v1")}}};
    EXPECT_EQ(RestockSession::items({{RestockSession::kItems, items}}), items);

    const QDateTime march(QDate(2025, 3, 5), QTime(8, 0));
    const QDateTime april(QDate(2025, 4, 1), QTime(0, 0));
    EXPECT_EQ(RestockSession::sinceDate({{RestockSession::kSinceDate, march.toString(Qt::ISODate)},
                  {RestockSession::kDateOverride, april.toString(Qt::ISODate)}}),
        march);
    EXPECT_EQ(RestockSession::sinceDate({{RestockSession::kSinceDate, QVariant::fromValue(nullptr)},
                  {RestockSession::kDateOverride, april.toString(Qt::ISODate)}}),
        april);
    EXPECT_FALSE(RestockSession::sinceDate({{RestockSession::kSinceDate, QStringLiteral("soon")}}));
}
