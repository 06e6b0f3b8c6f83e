#include "utils/purchasing/stock_allocation.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kWarehouse = QStringLiteral("W");
const QString kShop = QStringLiteral("S");

InvoiceLine casesOf(qint64 cases, qint64 pack, const QString& name = QStringLiteral("Gin"),
    const std::optional<QString>& unitSize = QStringLiteral("70cl"))
{
    return InvoiceLine{.productName = name, .caseQty = cases, .packSize = pack, .unitSize = unitSize};
}

InvoiceLine linkedTo(InvoiceLine line, const QString& variant)
{
    SupplierProduct row;
    row.id = QStringLiteral("r-") + variant;
    row.shopifyVariantId = variant;
    line.catalogueMatch = row;
    return line;
}

ShopRoomIndex roomsWith(qint64 shopMax, qint64 inShop)
{
    ProductVariant variant;
    variant.id = QStringLiteral("v1");
    variant.inventoryLevels = {InventoryLevel{kShop, QStringLiteral("Shop"), inShop, inShop}};
    ShopifyProduct product;
    product.id = QStringLiteral("p1");
    product.title = QStringLiteral("Gin");
    product.maxStockShop = shopMax;
    product.variants = {variant};
    return ShopRoomIndex({makeProductRecord(product)}, 6);
}

const AllocationPlaces kSplit{ReceiptMode::split, SplitFill::toMax, kWarehouse, kShop};

} // namespace

TEST(StockAllocationTest, ReceiptModeReadsOnlyItsNamesAndDefaultsToSplit)
{
    EXPECT_EQ(receiptModeFromName(""), ReceiptMode::split);
    EXPECT_EQ(receiptModeFromName("Warehouse"), ReceiptMode::split);
    EXPECT_EQ(receiptModeFromName("warehouse"), ReceiptMode::warehouse);
    EXPECT_EQ(receiptModeFromName(receiptModeName(ReceiptMode::shop)), ReceiptMode::shop);
}

TEST(StockAllocationTest, SplitSeedingTopsTheShopUpToItsMaximum)
{
    struct Case {
        const char* what;
        InvoiceLine line;
        ShopRoomIndex rooms;
        AllocationPlaces places;
        bool topUp;
        LineAllocation expected;
    };
    const InvoiceLine twelve = linkedTo(casesOf(2, 6), QStringLiteral("v1"));
    AllocationPlaces manual = kSplit;
    manual.fill = SplitFill::manual;
    AllocationPlaces shopIsDefault = kSplit;
    shopIsDefault.shopLocation = kWarehouse;
    AllocationPlaces noShop = kSplit;
    noShop.shopLocation.reset();
    AllocationPlaces noDefault = kSplit;
    noDefault.defaultLocation.reset();
    const std::vector<Case> cases{
        {"max 6, 2 in the shop", twelve, roomsWith(6, 2), kSplit, true, {{kWarehouse, 8}, {kShop, 4}}},
        {"max 6, 7 in the shop", twelve, roomsWith(6, 7), kSplit, true, {{kWarehouse, 12}, {kShop, 0}}},
        {"max 20, none in the shop", twelve, roomsWith(20, 0), kSplit, true, {{kWarehouse, 0}, {kShop, 12}}},
        {"new 70cl product", casesOf(2, 6), {}, kSplit, true, {{kWarehouse, 10}, {kShop, 2}}},
        {"new 5cl rum", casesOf(1, 12, "Dark Rum", "5cl"), {}, kSplit, true, {{kWarehouse, 9}, {kShop, 3}}},
        {"new 5cl vodka", casesOf(1, 12, "Vodka", "5cl"), {}, kSplit, true, {{kWarehouse, 10}, {kShop, 2}}},
        {"new 5cl other", casesOf(1, 12, "Gin", "5cl"), {}, kSplit, true, {{kWarehouse, 7}, {kShop, 5}}},
        {"a variant not in the cache", linkedTo(casesOf(2, 6), "gone"), roomsWith(20, 0), kSplit, true,
            {{kWarehouse, 10}, {kShop, 2}}},
        {"manual fill", twelve, roomsWith(20, 0), manual, true, {{kWarehouse, 12}, {kShop, 0}}},
        {"reseeding one line", twelve, roomsWith(20, 0), kSplit, false, {{kWarehouse, 12}, {kShop, 0}}},
        {"shop is the default", twelve, roomsWith(20, 0), shopIsDefault, true, {{kWarehouse, 12}}},
        {"no shop location", twelve, roomsWith(20, 0), noShop, true, {{kWarehouse, 12}}},
        {"no default location", twelve, roomsWith(20, 0), noDefault, true, {}},
        {"nothing received", casesOf(0, 6), {}, kSplit, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seedLineAllocation(c.line.totalBottlesReceived(), c.line, c.places, c.rooms, c.topUp), c.expected)
            << c.what;
    }
    const AllocationPlaces warehouse{ReceiptMode::warehouse, SplitFill::toMax, kWarehouse, kShop};
    const AllocationPlaces shop{ReceiptMode::shop, SplitFill::toMax, kWarehouse, std::nullopt};
    EXPECT_EQ(seedLineAllocation(12, twelve, warehouse, {}, true), (LineAllocation{{kWarehouse, 12}}));
    EXPECT_TRUE(seedLineAllocation(12, twelve, shop, {}, true).isEmpty()) << "shop mode without a shop location";
    EXPECT_EQ(seedLineAllocation(0, twelve, warehouse, {}, true, true), (LineAllocation{{kWarehouse, 0}}))
        << "a linked line keeps its rows at 0";
    EXPECT_EQ(seedLineAllocation(289'278, twelve, warehouse, {}, true), (LineAllocation{{kWarehouse, kMaxAllocationQty}}))
        << "a seeded row never passes what a row holds";
    const LineAllocation split = seedLineAllocation(289'278, twelve, kSplit, {}, true);
    for (const LocationAlloc& row : split)
        EXPECT_LE(row.qty, kMaxAllocationQty);
}

TEST(StockAllocationTest, DefaultLocationIsTheSettingThenTheWarehouseRoleThenTheOnlyOne)
{
    const QList<ShopifyLocation> two{{kShop, QStringLiteral("Shop")}, {kWarehouse, QStringLiteral("Warehouse")}};
    LocationRoleConfig roles;
    roles.roles = {{kWarehouse, LocationRole::warehouse}};
    EXPECT_EQ(defaultReceivingLocation({}, kWarehouse, roles), std::nullopt) << "no locations loaded";
    EXPECT_EQ(defaultReceivingLocation(two, kShop, roles), kShop);
    EXPECT_EQ(defaultReceivingLocation(two, QStringLiteral("gone"), roles), kWarehouse);
    EXPECT_EQ(defaultReceivingLocation(two, QString(), {}), std::nullopt);
    EXPECT_EQ(defaultReceivingLocation(two.mid(1), QString(), {}), kWarehouse);
}

TEST(StockAllocationTest, RowsBalanceWarnAndAddAtTheFirstFreeLocation)
{
    const QList<ShopifyLocation> locations{{kWarehouse, "Warehouse"}, {kShop, "Shop"}, {"B", "Back room"}};
    LineAllocation rows{{kWarehouse, 7}, {kShop, 5}};
    EXPECT_EQ(autoBalanceSplit(rows, 1, 20, 12), 0);
    EXPECT_EQ(rows[0].qty, 0);
    rows[1].qty = 20;
    EXPECT_EQ(allocationWarning(rows, 12), "8 btls over-allocated");
    rows[1].qty = 11;
    EXPECT_EQ(allocationWarning(rows, 12), "1 btl unallocated");

    LineAllocation one{{kWarehouse, 12}};
    ASSERT_TRUE(addAllocationRow(one, locations, 12));
    EXPECT_EQ(one.last(), (LocationAlloc{kShop, 0}));
    one[1].qty = 4;
    autoBalanceSplit(one, 1, 4, 12);
    EXPECT_EQ(one[0].qty, 8);
    ASSERT_TRUE(addAllocationRow(one, locations, 12));
    EXPECT_EQ(one.last(), (LocationAlloc{"B", 0}));
    EXPECT_FALSE(autoBalanceSplit(one, 0, 3, 12)) << "three rows: no other row follows";
    EXPECT_FALSE(addAllocationRow(one, locations, 12)) << "every location used";
    EXPECT_EQ(allocationChoices(one, 1, locations), (QList<ShopifyLocation>{locations[1]}));
    EXPECT_EQ(allocationLocationLabel("L9", locations), "L9");
    EXPECT_EQ(allocationLocationLabel(kShop, locations), "Shop");
}

TEST(StockAllocationTest, InvalidWhileATickedLineHasNoBottlePlaced)
{
    InvoiceLine line = casesOf(2, 6);
    line.receiveStock = true;
    EXPECT_TRUE(hasInvalidAllocations({line}, {}));
    EXPECT_TRUE(hasInvalidAllocations({line}, {{{kWarehouse, 0}, {kShop, 0}}}));
    EXPECT_FALSE(hasInvalidAllocations({line}, {{{kWarehouse, 0}, {kShop, 1}}})) << "a short sum is only a warning";
    line.receiveStock = false;
    EXPECT_FALSE(hasInvalidAllocations({line}, {{}}));
    InvoiceLine none = casesOf(0, 6);
    none.receiveStock = true;
    EXPECT_FALSE(hasInvalidAllocations({none}, {{}})) << "0 confirmed receives nothing";
}

TEST(StockAllocationTest, QuantityTextsOfTheReceiptCards)
{
    EXPECT_EQ(readConfirmedQty(" 2 "), 2);
    EXPECT_EQ(readConfirmedQty("0"), 0);
    EXPECT_EQ(readConfirmedQty("-1"), std::nullopt);
    EXPECT_EQ(readConfirmedQty("x"), std::nullopt);
    EXPECT_EQ(readConfirmedQty("1.5"), std::nullopt);

    InvoiceLine line = casesOf(1, 6);
    line.rawQty = 0.83;
    EXPECT_EQ(qtyReadText(line), "Read from invoice: 0.83 cases \u2014 this is not a whole quantity, so it was not "
                                 "received automatically.");
    line.rawQty = 48213;
    EXPECT_EQ(qtyReadText(line), "Read from invoice: 48213 cases \u2014 far more than the invoice's total allows, so it "
                                 "was not received automatically.");
    line.rawQty.reset();
    line.qtyIsSingles = true;
    EXPECT_TRUE(qtyReadText(line).startsWith("Read from invoice: (blank / unreadable) singles"));
    EXPECT_EQ(allocationSummary(casesOf(2, 6)), "2 cases (\u00d76 = 12 btls)");
    EXPECT_EQ(allocationSummary(InvoiceLine{.qtyIsSingles = true, .singlesQty = 1}), "1 single");
}
