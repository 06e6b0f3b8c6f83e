/*
 * Checks the line of a restock list: its stored map, its defaults, its id, its quantity label and
 * its copies. Most tests start from one filled line and change a single thing. The id is derived
 * from variant and supplier, so moving a line to another supplier gives it a new id, and moving it
 * back gives the old one again.
 */
#include "models/stock/restock_item.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace ravelin;

namespace {

const QString kVariant = QStringLiteral("gid://shopify/ProductVariant/7");

// qty and suggestedQty differ, so a mix-up between them would show. The bottle cost follows from
// the case price: 120.50 / 6 is 20.08 to the penny. Fields such as the SKU are left unset to test
// how empty values are stored.
RestockItem pricedLine()
{
    RestockItem line;
    // Must be derived from the same variant and supplier as set below; the move test compares the
    // line after a round trip, which works the id out again.
    line.id = RestockItem::stableId(kVariant, QStringLiteral("s1"));
    line.variantId = kVariant;
    line.supplierId = QStringLiteral("s1");
    line.productTitle = QStringLiteral("Glen Test 12");
    line.variantTitle = QStringLiteral("70cl");
    line.supplierName = QStringLiteral("Speyside Traders");
    line.unitPrice = 120.5;
    line.packSize = 6;
    line.cheapestBottleCost = 20.08;
    line.qty = 3;
    line.suggestedQty = 2;
    line.reason = RestockReason::soldRecently;
    line.qtyEdited = true;
    line.addedBy = QStringLiteral("Sam");
    line.addedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30, 250));
    line.source = RestockSource::findStock;
    return line;
}

} // namespace

TEST(RestockItemTest, TheStoredFormHoldsAll27KeysAndReadsBackTheSame)
{
    const RestockItem line = pricedLine();
    const QVariantMap stored = line.toMap();
    EXPECT_EQ(stored.size(), 27);
    EXPECT_TRUE(stored.value(RestockItem::kSku).isNull());
    // Needed beside the null check, because value() also gives a null for a key that is absent. An
    // unset field has to be written as a null under its key.
    EXPECT_TRUE(stored.contains(RestockItem::kSku));
    EXPECT_EQ(stored.value(RestockItem::kReason).toString(), "soldRecently");
    EXPECT_EQ(stored.value(RestockItem::kSource).toString(), "findStock");
    EXPECT_EQ(stored.value(RestockItem::kAddedAt).toString(), "2026-03-04T09:15:30.250");
    EXPECT_EQ(RestockItem::fromMap(stored), line);
}

TEST(RestockItemTest, MissingAndUnknownValuesReadAsTheirDefaults)
{
    const QVariantMap bare{{RestockItem::kId, "line-1"}};
    const RestockItem line = RestockItem::fromMap(bare);
    EXPECT_EQ(line.qty, 1);
    // With no suggestion stored, the suggested quantity follows the quantity: 1 here, and 4 below,
    // where 4.9 is cut down and not rounded to 5.
    EXPECT_EQ(line.suggestedQty, 1);
    EXPECT_EQ(line.productTitle, "(unknown product)");
    EXPECT_TRUE(line.chosenIsCheapest);
    EXPECT_EQ(line.reason, RestockReason::manual);
    EXPECT_EQ(line.source, RestockSource::list);
    // The default is a fixed date and not the current time, so reading the same document twice
    // gives equal lines.
    EXPECT_EQ(line.addedAt, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));

    QVariantMap withQty = bare;
    withQty.insert(RestockItem::kQty, 4.9);
    EXPECT_EQ(RestockItem::fromMap(withQty).qty, 4);
    EXPECT_EQ(RestockItem::fromMap(withQty).suggestedQty, 4);

    struct Case {
        QVariant reason;
        RestockReason read;
    };
    // The names are matched by exact case, so "Picking" falls back to manual. The first element
    // spells out its type, from which the compiler deduces the type of the list; the bare braces
    // after it depend on that.
    for (const Case& c : {Case{"picking", RestockReason::picking}, {"Picking", RestockReason::manual},
             {"", RestockReason::manual}, {QVariant(), RestockReason::manual}}) {
        QVariantMap map = bare;
        map.insert(RestockItem::kReason, c.reason);
        EXPECT_EQ(RestockItem::fromMap(map).reason, c.read) << c.reason.toString().toStdString();
    }
    // An unknown source and an unreadable date fall back quietly, unlike the values in the next
    // test.
    QVariantMap odd = bare;
    odd.insert(RestockItem::kSource, "till");
    odd.insert(RestockItem::kAddedAt, "4 March 2026");
    EXPECT_EQ(RestockItem::fromMap(odd).source, RestockSource::list);
    EXPECT_EQ(RestockItem::fromMap(odd).addedAt, RestockItem::defaultAddedAt());
}

TEST(RestockItemTest, ADocumentWithoutATextIdOrWithAValueOfTheWrongKindCannotBeRead)
{
    QVariantMap good = pricedLine().toMap();
    // One key is spoilt at a time on a fresh copy, so a throw can only come from that key. There
    // is no conversion between kinds: 1 is refused for a flag and 4 for a supplier id.
    for (const auto& [key, value] : {std::pair<QString, QVariant>{RestockItem::kId, QVariant()},
             {RestockItem::kId, 12}, {RestockItem::kQty, "three"}, {RestockItem::kUnitPrice, "cheap"},
             {RestockItem::kQtyEdited, 1}, {RestockItem::kSupplierId, 4}}) {
        QVariantMap bad = good;
        bad.insert(key, value);
        EXPECT_THROW(RestockItem::fromMap(bad), Error) << key.toStdString();
    }
}

// Devices work the id out separately, so it may depend on nothing but the variant and the
// supplier. The last check fixes the hashed text, restock/v1/s1 for v1 and s1; another text would
// give lines already stored a different id.
TEST(RestockItemTest, TheLineIdIsOnePerVariantAndSupplierOnEveryDevice)
{
    const QString unassigned = RestockItem::stableId(kVariant, std::nullopt);
    EXPECT_NE(unassigned, RestockItem::stableId(kVariant, QStringLiteral("s1")));
    EXPECT_EQ(RestockItem::stableId(kVariant, QStringLiteral("s1")), RestockItem::stableId(kVariant, QStringLiteral("s1")));
    // No supplier is hashed as the word "unassigned", so a supplier with that very id would share
    // the line.
    EXPECT_EQ(unassigned, RestockItem::stableId(kVariant, QStringLiteral("unassigned")));
    // Version 5 in the URL namespace over the text.
    EXPECT_EQ(RestockItem::stableId(QStringLiteral("v1"), QStringLiteral("s1")),
        QUuid::createUuidV5(QUuid(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8")), QByteArray("restock/v1/s1"))
            .toString(QUuid::WithoutBraces));
}

TEST(RestockItemTest, TheQuantityLabelNamesBottlesOrCases)
{
    struct Case {
        qint64 qty;
        bool byBottle;
        const char* label;
    };
    // Only 1 takes the singular; 0 is plural like 12.
    for (const Case c : {Case{1, true, "1 bottle"}, {2, true, "2 bottles"}, {1, false, "1 case"},
             {12, false, "12 cases"}, {0, false, "0 cases"}}) {
        RestockItem line;
        line.qty = c.qty;
        line.orderByBottle = c.byBottle;
        EXPECT_EQ(line.qtyLabel(), c.label);
    }
}

TEST(RestockItemTest, AMoveKeepsTheLineButItsSupplierAndPrice)
{
    const RestockItem line = pricedLine();
    // Fields not named here keep their values: the suggested quantity stays 2 when the quantity
    // becomes 5, and the id does not change.
    const RestockItem changed = line.copyWith({.qty = 5, .stockAtAdd = 2, .chosenIsCheapest = false});
    EXPECT_EQ(changed.qty, 5);
    EXPECT_EQ(changed.stockAtAdd, 2);
    EXPECT_FALSE(changed.chosenIsCheapest);
    EXPECT_EQ(changed.suggestedQty, line.suggestedQty);
    EXPECT_EQ(changed.unitPrice, line.unitPrice);
    EXPECT_EQ(changed.id, line.id);

    const RestockMoveTarget target{QStringLiteral("s2"), QStringLiteral("Lowland Wines"), std::nullopt, 18.0,
        std::nullopt, true, false};
    // The new id comes from the same variant with supplier s2. The other supplier and price fields
    // are taken from the target, including those that are empty in it.
    const RestockItem moved = line.movedToSupplier(target);
    EXPECT_EQ(moved.id, RestockItem::stableId(kVariant, QStringLiteral("s2")));
    EXPECT_EQ(moved.moveTarget(), target);
    EXPECT_TRUE(moved.supplierChosen);
    // Moving back restores the line whole: nothing else changed on the way.
    RestockItem back = moved.movedToSupplier(line.moveTarget());
    // Each move marks the supplier as chosen, which the first line did not have set, so the flag
    // is put back before the comparison.
    back.supplierChosen = false;
    EXPECT_EQ(back, line);
}
