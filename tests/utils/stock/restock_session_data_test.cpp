#include "models/stock/restock_session.h"
#include "utils/stock/restock_session_data.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

using S = RestockSession;

ProductRecord sessionProduct(int n, int variants = 1, std::optional<qint64> minStock = {})
{
    ShopifyProduct p;
    p.id = QStringLiteral("gid://shopify/Product/%1").arg(n);
    p.title = QStringLiteral("Product %1").arg(n);
    p.minStock = minStock;
    for (int v = 0; v < variants; ++v) {
        ProductVariant variant;
        variant.id = QStringLiteral("gid://shopify/ProductVariant/%1%2").arg(n).arg(v);
        variant.title = QStringLiteral("V%1").arg(v);
        p.variants.append(variant);
    }
    return makeProductRecord(p);
}

QVariantMap sessionEntry(int n, qint64 found = 0)
{
    return {{S::kProductId, QStringLiteral("gid://shopify/Product/%1").arg(n)},
        {S::kVariantId, QStringLiteral("gid://shopify/ProductVariant/%1").arg(n) + QLatin1Char('0')}, {S::kReason, qint64(1)},
        {S::kFromStock, qint64(5)}, {S::kToStock, qint64(1)}, {S::kSoldQty, qint64(3)}, {S::kMaxQuantity, qint64(5)},
        {S::kMaxWasNull, false}, {S::kIncluded, true}, {S::kQuantity, qint64(2)}, {S::kFoundStock, found},
        {S::kEditedMaxNormal, qint64(6)}, {S::kEditedMaxDecember, qint64(8)}, {S::kEditedMinStock, qint64(4)}};
}

} // namespace

TEST(RestockSessionDataTest, AStoredEntryThatCannotBeReadIsLeftOutAndCounted)
{
    Catalogue catalogue;
    QVariantList items;
    for (int n = 1; n <= 13; ++n) {
        catalogue.append(sessionProduct(n));
        items.append(sessionEntry(n));
    }
    QVariantMap bad = items[6].toMap();
    bad.insert(S::kQuantity, QStringLiteral("x"));
    items[6] = bad;
    const RestoredSession restored = readStoredSession({{S::kItems, items}}, catalogue);
    EXPECT_EQ(restored.lines.size(), 12);
    EXPECT_EQ(restored.unreadable, 1);
    EXPECT_EQ(restoreQuestion(restoreFigures({{S::kItems, items}}, "device-1"), restored.unreadable),
        "A restock session from an earlier session was found.\n\n13 items.\n\n1 item cannot be read and is left "
        "out.\n\nThis was picked on another device — discarding it loses that work.");
}

TEST(RestockSessionDataTest, EntriesAreReadFieldByField)
{
    struct Row {
        const char* name;
        QString key;
        QVariant value; // invalid: the key is removed
        bool readable;
    };
    const Row rows[] = {
        {"soldQty absent", S::kSoldQty, QVariant(), true},
        {"soldQty null", S::kSoldQty, QVariant::fromValue(nullptr), true},
        {"editedMinStock absent", S::kEditedMinStock, QVariant(), true},
        {"a whole double", S::kQuantity, QVariant(2.0), true},
        {"a fraction", S::kQuantity, QVariant(2.5), false},
        {"a text", S::kFromStock, QVariant(QStringLiteral("5")), false},
        {"included absent", S::kIncluded, QVariant(), false},
        {"included a number", S::kIncluded, QVariant(qint64(1)), false},
        {"reason out of range", S::kReason, QVariant(qint64(4)), false},
        {"productId a number", S::kProductId, QVariant(qint64(1)), false},
    };
    const Catalogue catalogue{sessionProduct(1, 1, 9)};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QVariantMap e = sessionEntry(1);
        if (row.value.isValid())
            e.insert(row.key, row.value);
        else
            e.remove(row.key);
        const RestoredSession restored = readStoredSession({{S::kItems, QVariantList{e}}}, catalogue);
        EXPECT_EQ(restored.lines.size(), row.readable ? 1 : 0);
        EXPECT_EQ(restored.unreadable, row.readable ? 0 : 1);
    }
    QVariantMap noMin = sessionEntry(1);
    noMin.remove(S::kEditedMinStock);
    const SuggestedItem line = readStoredSession({{S::kItems, QVariantList{noMin}}}, catalogue).lines.value(0);
    EXPECT_EQ(line.editedMinStock, 9); // the product's minimum
    EXPECT_EQ(line.originalMinStock, 9);
    EXPECT_EQ(line.reason, restock::RestockReason::recentlySold);
    EXPECT_EQ(line.soldQty, 3);
}

TEST(RestockSessionDataTest, AGoneVariantComesBackAsTheFirstAndAGoneProductIsDroppedSilently)
{
    QVariantMap gone = sessionEntry(1);
    gone.insert(S::kVariantId, QStringLiteral("gid://shopify/ProductVariant/999"));
    const RestoredSession restored
        = readStoredSession({{S::kItems, QVariantList{gone, sessionEntry(2)}}}, Catalogue{sessionProduct(1, 2)});
    ASSERT_EQ(restored.lines.size(), 1);
    EXPECT_EQ(restored.lines[0].variantId(), "gid://shopify/ProductVariant/10");
    EXPECT_EQ(restored.unreadable, 0);
}

TEST(RestockSessionDataTest, TheSettingsComeBackWithTheirDefaults)
{
    const RestoredSession none = readStoredSession({}, {});
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_TRUE(none.showOutOfStock);
    EXPECT_TRUE(none.showRecentlySold);
    EXPECT_TRUE(none.showMinMax);
    EXPECT_FALSE(none.groupByType);
    EXPECT_FALSE(none.hideOverstockedSold);
    EXPECT_FALSE(none.sinceDate);
    const RestoredSession older = readStoredSession(
        {{S::kDateOverride, "2025-05-01T00:00:00.000"}, {S::kSelectedSizes, QVariantList{"70cl", "5cl"}},
            {S::kCategoryFilter, "Gin"}, {S::kShowMinMax, false}, {S::kFromLocationId, "gid://shopify/Location/1"}},
        {});
    EXPECT_EQ(older.sinceDate, QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
    EXPECT_EQ(older.selectedSizes, QStringList({"70cl", "5cl"}));
    EXPECT_EQ(older.categoryFilter, "Gin");
    EXPECT_FALSE(older.showMinMax);
    EXPECT_EQ(older.fromLocationId, "gid://shopify/Location/1");
    EXPECT_FALSE(older.toLocationId);
}

TEST(RestockSessionDataTest, TheRestoreQuestionNamesWhoSavedWhatAndWhere)
{
    struct Row {
        const char* name;
        QVariantMap session;
        const char* question;
    };
    QVariantList twelve;
    for (int n = 0; n < 12; ++n)
        twelve.append(sessionEntry(n, n < 3 ? 2 : 0));
    const Row rows[] = {
        {"this device", {{S::kSavedAt, "2025-06-02T09:15:00.000"}, {S::kSavedBy, "Ann"}, {S::kSavedByDeviceId, "device-1"},
            {S::kItems, twelve}},
            "A restock session from 02/06/2025 09:15 was found.\n\n12 items, 3 already counted."},
        {"another device", {{S::kSavedAt, "2025-06-02T09:15:00.000"}, {S::kSavedBy, " Bob "}, {S::kSavedByDeviceId, "device-2"},
            {S::kItems, QVariantList{sessionEntry(1)}}},
            "A restock session started by Bob from 02/06/2025 09:15 was found.\n\n1 item.\n\nThis was picked on another "
            "device — discarding it loses that work."},
        {"blank name", {{S::kSavedAt, "2025-06-02T09:15:00.000"}, {S::kSavedBy, "  "}, {S::kSavedByDeviceId, "device-2"}},
            "A restock session from 02/06/2025 09:15 was found.\n\nThis was picked on another device — discarding it "
            "loses that work."},
        {"no time", {{S::kSavedByDeviceId, "device-1"}}, "A restock session from an earlier session was found."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(restoreQuestion(restoreFigures(row.session, "device-1"), 0), QString::fromUtf8(row.question));
    }
}

TEST(RestockSessionDataTest, AFullSaveWritesEveryFieldAndKeepsFiguresPickedElsewhere)
{
    RestockSessionHeader header;
    header.savedAt = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    header.deviceId = "device-1";
    header.fromLocationId = "gid://shopify/Location/1";
    header.filters.selectedSizes = {"70cl"};
    SuggestedItem a;
    a.product = sessionProduct(1);
    a.variant = a.product->variants[0];
    a.quantity = 2;
    SuggestedItem b = a;
    b.product = sessionProduct(2);
    b.variant = b.product->variants[0];
    const QVariantMap data = buildSessionData(header, {a, b});
    EXPECT_EQ(data.keys().size(), 14);
    EXPECT_EQ(data.value(S::kSavedAt).toString(), "2025-06-02T10:00:00.000");
    EXPECT_TRUE(data.value(S::kSavedBy).isNull());
    EXPECT_TRUE(data.value(S::kToLocationId).isNull());
    EXPECT_TRUE(data.value(S::kSinceDate).isNull());
    EXPECT_EQ(data.value(S::kSelectedSizes).toList(), QVariantList({"70cl"}));
    const QVariantList items = S::items(data);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toMap().keys().size(), 14);
    EXPECT_TRUE(items[0].toMap().value(S::kSoldQty).isNull());

    QVariantMap picked = sessionEntry(2, 1);
    picked.insert(S::kQuantity, qint64(7));
    const QVariantMap stored{{S::kItems, QVariantList{sessionEntry(1, 9), picked}}};
    const QVariantMap merged = withStoredPickedFigures(data, stored, {a.variantId()});
    const QVariantList mergedItems = S::items(merged);
    EXPECT_EQ(mergedItems[0].toMap().value(S::kQuantity).toLongLong(), 2); // changed here: ours
    EXPECT_EQ(mergedItems[0].toMap().value(S::kFoundStock).toLongLong(), 0);
    EXPECT_EQ(mergedItems[1].toMap().value(S::kQuantity).toLongLong(), 7); // picked elsewhere: theirs
    EXPECT_EQ(mergedItems[1].toMap().value(S::kFoundStock).toLongLong(), 1);

    const QVariantMap since = sinceDateFields(header.savedAt, QDateTime(QDate(2025, 5, 1), QTime(0, 0)),
        header.fromLocationId, std::nullopt);
    EXPECT_EQ(since.keys(), QStringList({S::kFromLocationId, S::kSavedAt, S::kSinceDate, S::kToLocationId}));
}
