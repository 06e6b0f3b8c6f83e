#include "screens/purchasing/reorder_cart_sheet.h"

#include "models/online_store/shopify_product.h"
#include "models/stock/suggested_item.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/purchasing/cart_banner.h"
#include "screens/purchasing/cart_line_row.h"
#include "screens/purchasing/cases_control.h"
#include "screens/restock/reorder_button.h"
#include "screens/restock/supplier_restock_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::CartBanner;
using purchasing::ReorderCartSheet;

namespace {

using ReorderCartSheetTest = SupplierRestockFixture;

// The restock screen's line of the variant, as the restock suggestions make it.
restock::SuggestedItem restockLine(const Catalogue& products, const QString& variantId, qint64 quantity)
{
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            if (variant.id == variantId)
                return restock::SuggestedItem{.product = product, .variant = variant, .quantity = quantity};
        }
    }
    ADD_FAILURE() << "no variant " << variantId.toStdString();
    return {};
}

std::optional<SupplierProduct> rowOf(const QList<SupplierProduct>& rows, const char* supplier, const QString& variant)
{
    for (const SupplierProduct& row : rows)
        if (row.supplierId == QLatin1String(supplier) && row.shopifyVariantId == variant)
            return row;
    return std::nullopt;
}

TEST_F(ReorderCartSheetTest, ARestockLinesReorderButtonFillsTheCartThatBecomesAStoredDraftOrder)
{
    const Catalogue products = container->read(allProductsCachedProvider).valueOr({});
    const QList<SupplierProduct> rows = container->read(activeSupplierCatalogueProvider);
    restock::ReorderButtons buttons(*container, &window);
    buttons.add(restockLine(products, gin, 12), *rowOf(rows, "s1", gin));
    buttons.add(restockLine(products, sloe, 4), *rowOf(rows, "s2", sloe));

    CartBanner banner(*container, QStringLiteral("s1"), &window);
    EXPECT_TRUE(banner.isVisibleTo(&window));
    ReorderCartSheet* sheet = banner.openSheet();
    ASSERT_TRUE(processUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->title()->text(), "Reorder cart — Speyside Traders");
    ASSERT_EQ(sheet->rows().size(), 1);
    const SupplierOrderLine held = container->notifier(reorderCartProvider).state().value("s1").front();
    EXPECT_EQ(sheet->countText()->text(), "1 product");
    EXPECT_EQ(sheet->totalText()->text(), "Total: £" + QString::number(held.casesOrdered * 60) + ".00");

    // The quantity goes straight into the cart, the row staying; another supplier's cart
    // is not touched.
    purchasing::CartLineRow* row = sheet->rows().front();
    while (row->quantity()->quantity() < 3)
        row->quantity()->plusButton()->click();
    while (row->quantity()->quantity() > 3)
        row->quantity()->minusButton()->click();
    EXPECT_EQ(sheet->rows().front(), row);
    ASSERT_TRUE(processUntil([&] { return sheet->totalText()->text() == "Total: £180.00"; }));
    EXPECT_EQ(sheet->rows().front()->priceText()->text(), "£60.00/cs · 6 btl/cs · subtotal £180.00");

    // A refused save keeps the cart and says why; then the order is stored and the cart goes.
    refusing->refuse(QStringLiteral("supplier_orders"));
    await(sheet->createDraftOrder());
    EXPECT_EQ(sheet->failureText()->text(), "Could not create the draft order: " + RefusingStore::kRefused);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    EXPECT_TRUE(storedOrders().isEmpty());
    EXPECT_EQ(container->notifier(reorderCartProvider).state().value("s1").size(), 1);

    sheet->createButton()->click();
    ASSERT_TRUE(processUntil([&] { return !banner.sheet() || !banner.sheet()->isVisible(); }));
    const QList<SupplierOrder> orders = storedOrders();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].supplierId, "s1");
    EXPECT_EQ(orders[0].status, SupplierOrderStatus::draft);
    SupplierOrderLine expected = held;
    expected.casesOrdered = 3;
    EXPECT_EQ(orders[0].lines, QList<SupplierOrderLine>({expected}));
    EXPECT_FALSE(container->notifier(reorderCartProvider).state().contains("s1"));
    EXPECT_EQ(container->notifier(reorderCartProvider).state().value("s2").size(), 1);
    EXPECT_TRUE(messageShown("Draft order created"));
    EXPECT_FALSE(banner.isVisibleTo(&window));
}

TEST_F(ReorderCartSheetTest, AnEmptyCartAndAnUnknownSupplier)
{
    SupplierOrderLine bottle{std::nullopt, gin, "Hedgerow Gin", std::nullopt, std::nullopt, 4, 12.25, 1};
    SupplierOrderLine cases{std::nullopt, sloe, "Sloe Gin", QString("70cl"), std::nullopt, 3, 45.50, 6};
    ReorderCartSheet sheet(*container, QStringLiteral("gone"), &window);
    EXPECT_EQ(sheet.title()->text(), "Reorder cart — Supplier");
    EXPECT_TRUE(sheet.emptyText()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.countText()->text(), "0 products");
    EXPECT_EQ(sheet.totalText()->text(), "Total: £0.00");
    EXPECT_FALSE(sheet.clearAllButton()->isEnabled());
    EXPECT_FALSE(sheet.createButton()->isEnabled());

    ReorderCartNotifier& cart = container->notifier(reorderCartProvider);
    cart.addOrUpdate("gone", cases);
    cart.addOrUpdate("gone", bottle);
    ASSERT_EQ(sheet.rows().size(), 2);
    EXPECT_EQ(sheet.totalText()->text(), "Total: £185.50");
    EXPECT_EQ(sheet.rows()[1]->priceText()->text(), "£12.25/btl · subtotal £49.00");
    sheet.rows()[1]->removeButton()->click();
    EXPECT_EQ(sheet.countText()->text(), "1 product");
    sheet.clearAllButton()->click();
    EXPECT_TRUE(sheet.emptyText()->isVisibleTo(&sheet));
    EXPECT_FALSE(cart.state().contains("gone"));

    sheet.setHeightShare(0.1);
    EXPECT_EQ(sheet.height(), int(window.height() * ReorderCartSheet::kLeastShare));
    sheet.setHeightShare(1.5);
    EXPECT_EQ(sheet.height(), int(window.height() * ReorderCartSheet::kMostShare));
}

TEST(CasesControlTest, StepsWithinOneTo99AndLowersALargerSuggestion)
{
    struct Case {
        int quantity;
        bool down;
        bool up;
    };
    for (const Case c : {Case{1, false, true}, {2, true, true}, {98, true, true}, {99, true, false}, {150, true, false}}) {
        SCOPED_TRACE(c.quantity);
        QList<int> asked;
        purchasing::CasesControl control(c.quantity, [&](int quantity) { asked.append(quantity); });
        EXPECT_EQ(control.quantityText()->text(), QString::number(c.quantity));
        EXPECT_EQ(control.minusButton()->isEnabled(), c.down);
        EXPECT_EQ(control.plusButton()->isEnabled(), c.up);
        control.minusButton()->click();
        control.plusButton()->click();
        QList<int> expected;
        if (c.down)
            expected.append(c.quantity - 1);
        if (c.up)
            expected.append(c.quantity + 1);
        EXPECT_EQ(asked, expected);
        // The quantity shown is the cart's, not the press's.
        EXPECT_EQ(control.quantity(), c.quantity);
    }
}

} // namespace
