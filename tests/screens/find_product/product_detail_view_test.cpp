/*
 * Takes edits of price, stock and reorder levels from their dialogs to the fake online store and
 * back to the screen. A test opens the view on a seeded product, answers a dialog, and compares
 * three places: what the store holds, what the cached catalogue holds and what the view shows.
 * Price edits are also followed into the queue of shelf labels. Refusals, lost connections and
 * overlapping saves must leave these places unchanged. The last tests cover the card of waiting
 * customers and the figures of products that are only displayed.
 */
#include "screens/find_product/product_detail_view.h"

#include "providers/accounts/staff_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "screens/find_product/product_edit_dialogs.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_inventory_api.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using lookup::EditPriceDialog;
using lookup::ProductDetailView;
using lookup::ProductMatch;
using lookup::ReorderLevelsDialog;
using lookup::SetStockDialog;

// A gin of two variants on the fake online store: the 70cl (£30, compare-at £25, 3 at
// the shop and 5 at the bar) and the 5cl (£5, 4 at the shop), shown on its 70cl.
class ProductDetailViewTest : public StockTakeScreenFixture {
protected:
    // The order matters: the product must be complete in the store before onlineCatalogue() is
    // read for the cache, and the view needs the cached product. The match names the product and
    // the variant's index, 0 being the 70cl.
    void open(const QSet<QString>& permissions, std::vector<state::ProviderOverride> extra = {})
    {
        ginId = online.addProduct(QStringLiteral("Kestrel Gin"), {QStringLiteral("30.00"), QStringLiteral("5.00")});
        big = online.product(ginId).variantIds[0];
        small = online.product(ginId).variantIds[1];
        online.variant(big).title = QStringLiteral("70cl");
        online.variant(big).compareAtPrice = QStringLiteral("25.00");
        online.variant(small).title = QStringLiteral("5cl");
        online.stock(online.variant(big).itemId, shop, 3);
        online.stock(online.variant(big).itemId, bar, 5);
        online.stock(online.variant(small).itemId, shop, 4);
        // Added to whatever overrides the test passed, so a test can replace the store's services
        // and set permissions at once.
        extra.push_back(state::overrideWithValue(currentPermissionsProvider, permissions));
        startWith(onlineCatalogue(), std::move(extra));
        ASSERT_TRUE(processUntil([&] { return cached() != nullptr; }));
        view = new ProductDetailView(*container, ProductMatch{cached(), 0},
            {{shop, QStringLiteral("Shop Floor"), true}, {bar, QStringLiteral("Bar"), true}}, &window);
        view->resize(600, 800);
        view->show();
        ASSERT_TRUE(processUntil([&] { return container->read(productsProvider).valueOrNull() != nullptr; }));
    }
    // Gives the first cached product as it is now, or null while the catalogue is loading or
    // empty. Calling it again after an edit shows whether the cache was patched.
    ProductRecord cached()
    {
        const state::AsyncValue<Catalogue> all = container->read(allProductsUnfilteredProvider);
        return all.valueOrNull() && !all.valueOrNull()->isEmpty() ? all.valueOrNull()->first() : nullptr;
    }
    // An absent row reads as "(none)", so a comparison fails with a clear text instead of
    // dereferencing null.
    QString shownValue(const QString& row) { return view->rowValue(row) ? view->rowValue(row)->text() : QStringLiteral("(none)"); }
    // Runs an edit and answers its dialog: each field given its text, then Save.
    template <typename Dialog>
    void answer(QCoro::Task<> edit, const std::function<void(Dialog*)>& fill)
    {
        // The edit ends only after its dialog is closed, so it cannot be awaited before the dialog
        // is answered. A small wrapper sets this flag when it is through.
        bool done = false;
        // The coroutine reaches done through the lambda object, so the lambda is a named variable
        // that lives until the final wait, not a temporary.
        auto run = [&](QCoro::Task<> task) -> QCoro::Task<> {
            co_await std::move(task);
            done = true;
        };
        auto running = run(std::move(edit));
        // this-> is needed because the new variable hides the fixture's function of the same name.
        Dialog* dialog = this->dialog<Dialog>();
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        dialog->saveButton()->click();
        ASSERT_TRUE(processUntil([&] { return done; }));
    }
    // Both fields are overwritten, so an empty compareAt wipes the value the dialog started with.
    void editPrice(const QString& price, const QString& compareAt)
    {
        answer<EditPriceDialog>(view->editPrice(), [&](EditPriceDialog* d) {
            d->priceField()->setText(price);
            d->compareAtField()->setText(compareAt);
        });
    }
    // Also checks the starting figure: the dialog edits one variant, 3 for the 70cl at the shop,
    // although the row shows the sum of 7.
    void editStock(const QString& location, const QString& typed, qint64 startsAt)
    {
        answer<SetStockDialog>(view->editStock(location), [&](SetStockDialog* d) {
            EXPECT_EQ(d->field()->text(), QString::number(startsAt)) << "the variant's own quantity";
            d->field()->setText(typed);
        });
    }
    QList<PriceLabelChange> queuedLabels()
    {
        return await(container->read(priceLabelRepositoryProvider)->getAll()).records;
    }

    ProductDetailView* view = nullptr;
    // big and small are variant ids; stock is read through the variant's itemId.
    QString ginId, big, small;
    std::vector<state::ProviderOverride> extraOverrides;
};

struct PermissionCase {
    const char* name;
    QSet<QString> permissions;
};

// The fixture already is a gtest fixture, so only the parameter interface is added to it.
class DetailPermissions : public ProductDetailViewTest, public ::testing::WithParamInterface<PermissionCase> {};

// Runs once for each permission and once with none. Each edit must be offered with its own
// permission and absent with the others.
TEST_P(DetailPermissions, EachEditIsOfferedAndWrittenOnlyWithItsPermission)
{
    const QSet<QString>& given = GetParam().permissions;
    open(given);
    const bool pricing = given.contains("pricing");
    const bool inventory = given.contains("inventory");
    const bool restock = given.contains("maxRestock");
    EXPECT_EQ(view->rowEdit("Selling price") != nullptr, pricing);
    EXPECT_EQ(view->rowValue("Compare-at") != nullptr, pricing) << "a compare-at below the price shows only with pricing";
    // The compare-at of £25 is below the price of £30, so it is no former price to strike through.
    EXPECT_EQ(view->struckCompareAt(), nullptr);
    EXPECT_EQ(view->rowEdit("Shop Floor") != nullptr, inventory);
    EXPECT_EQ(view->sectionTitles().contains("Reorder levels"), restock);
    EXPECT_EQ(view->rowEdit("MinStock") != nullptr, restock);
    // 3 of the 70cl and 4 of the 5cl at the shop make 7; the 5 at the bar bring the total to 12.
    EXPECT_EQ(shownValue("Shop Floor"), "7") << "the row sums the variants";
    EXPECT_EQ(shownValue("Total (all locations)"), "12");

    if (pricing) {
        // "32.5" is stored with two decimals as 32.50, and a compare-at of blanks only removes the
        // old 25.00.
        editPrice("32.5", "  ");
        EXPECT_TRUE(messageShown("Price updated"));
        EXPECT_EQ(online.variant(big).price, "32.50");
        EXPECT_EQ(online.variant(big).compareAtPrice, std::nullopt);
        // The label in the view follows the patched catalogue, which arrives after the message,
        // hence the wait.
        ASSERT_TRUE(processUntil([&] { return view->priceLabel()->text() == "£32.50"; }));
        const QList<PriceLabelChange> labels = queuedLabels();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].shopifyVariantId, big);
        EXPECT_EQ(labels[0].oldPrice, 30.0);
        EXPECT_EQ(labels[0].newPrice, 32.5);
        EXPECT_EQ(labels[0].variantTitle, "70cl");
        EXPECT_EQ(labels[0].labelStatus, PriceLabelStatus::pending);
    }
    if (inventory) {
        // The typed 9 replaces the 70cl's level and leaves the 5cl at 4, so the row's sum becomes
        // 13.
        editStock(shop, "9", 3);
        EXPECT_TRUE(messageShown("Stock updated"));
        EXPECT_EQ(online.item(online.variant(big).itemId).levels.value(shop).available, 9);
        EXPECT_EQ(online.item(online.variant(small).itemId).levels.value(shop).available, 4);
        ASSERT_TRUE(processUntil([&] { return shownValue("Shop Floor") == "13"; }));
    }
    if (restock) {
        // Remembers the length of the log, so that only the requests of this edit are compared
        // below.
        const qsizetype before = online.operations().size();
        answer<ReorderLevelsDialog>(view->editReorderLevels(), [](ReorderLevelsDialog* d) {
            EXPECT_EQ(d->maxField()->text(), "2") << "the default for a 70cl gin";
            // With the minimum left blank, MinStock is written with the maximum, here 6.
            d->minField()->clear();
            d->maxField()->setText("6");
            d->decemberField()->setText("8");
        });
        EXPECT_TRUE(messageShown("Reorder levels updated"));
        const auto& fields = online.product(ginId).metafields;
        EXPECT_EQ(fields.value("custom.MinStock").value, "6");
        EXPECT_EQ(fields.value("custom.MaxStockShop").value, "6");
        EXPECT_EQ(fields.value("custom.MaxStockShopDecember").value, "8");
        // All three levels go in one request, and the new figures reach the view by patching the
        // cache.
        EXPECT_EQ(online.operations().mid(before), QStringList{"MetafieldsSet"}) << "no catalogue download";
        ASSERT_TRUE(processUntil([&] { return shownValue("MinStock") == "6"; }));
        EXPECT_EQ(cached()->maxStockShopDecember, 8);
    }
    if (given.isEmpty()) {
        EXPECT_EQ(queuedLabels().size(), 0);
    }
}

// The case names become the endings of the test names, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Permissions, DetailPermissions,
    ::testing::Values(PermissionCase{"none", {}}, PermissionCase{"pricing", {"pricing"}},
        PermissionCase{"inventory", {"inventory"}}, PermissionCase{"maxRestock", {"maxRestock"}}),
    [](const ::testing::TestParamInfo<PermissionCase>& info) { return std::string(info.param.name); });

const QSet<QString> kAllEdits{"pricing", "inventory", "maxRestock"};

TEST_F(ProductDetailViewTest, WithoutAConnectionNothingIsSent)
{
    // Both services are overridden with a null pointer, which the view has to take as having no
    // connection.
    open(kAllEdits, {state::overrideWithValue(shopifyCatalogueApiProvider, std::shared_ptr<ShopifyCatalogueApi>()),
                        state::overrideWithValue(shopifyInventoryApiProvider, std::shared_ptr<ShopifyInventoryApi>())});
    // Counted after open(), so requests made while loading do not matter.
    const qsizetype before = online.operations().size();
    editPrice("31", "");
    EXPECT_TRUE(messageShown("Save failed: Not connected to Shopify"));
    editStock(shop, "1", 3);
    EXPECT_TRUE(messageShown("Save failed: Not connected to Shopify"));
    // The edits fail before any request is made, so the log has not grown.
    EXPECT_EQ(online.operations().size(), before);
    EXPECT_EQ(online.variant(big).price, "30.00");
    EXPECT_TRUE(queuedLabels().isEmpty());
}

TEST_F(ProductDetailViewTest, ARefusalPatchesNothingAndAStockChangeNamesTheStoresFigure)
{
    open(kAllEdits);
    fakes::FakeShopifyStore::Fault fault;
    fault.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    fault.match = QStringLiteral("BulkUpdatePrices");
    fault.messages = {QStringLiteral("Price is too big")};
    online.inject(fault);
    editPrice("31", "");
    // The text is built in layers: the view's "Save failed", then the step that failed, then the
    // store's own reason.
    EXPECT_TRUE(messageShown("Save failed: Price update failed: Price is too big"));
    EXPECT_EQ(cached()->variants[0].price, "30.00");
    EXPECT_EQ(view->priceLabel()->text(), "£30.00");
    EXPECT_TRUE(queuedLabels().isEmpty());

    // A sale after the view was drawn: the absolute level is not written over it.
    online.stock(online.variant(big).itemId, shop, 2);
    // The dialog still starts at 3, the figure the view was drawn with, while the store now holds
    // 2. The save sends the 3 along for comparison and is refused because it no longer matches.
    editStock(shop, "9", 3);
    EXPECT_TRUE(messageShown("Save failed: Stock correction failed: The compare quantity no longer matches the "
                             "quantity in stock. The stock there changed since it was shown: the store now holds 2."));
    EXPECT_EQ(online.item(online.variant(big).itemId).levels.value(shop).available, 2);
    // The cache is not patched on a refusal, neither to the typed 9 nor to the store's 2.
    EXPECT_EQ(cached()->variants[0].availableAt(shop), 3);
}

TEST_F(ProductDetailViewTest, ASecondSaveWhileOneRunsIsDropped)
{
    open(kAllEdits);
    // The late answer keeps the price save running long enough for the stock edit to start and end
    // within it.
    online.answerLate(QStringLiteral("BulkUpdatePrices"), 400);
    bool priced = false;
    // answer() cannot be used here because it waits until the edit is over, and the second save
    // has to come while this one is still running.
    auto priceBody = [&]() -> QCoro::Task<> {
        co_await view->editPrice();
        priced = true;
    };
    auto price = priceBody();
    EditPriceDialog* dialog = this->dialog<EditPriceDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->priceField()->setText("31");
    dialog->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return view->saving(); }));
    // The dialog opens and takes the 9, but its edit ends without writing because the price save
    // is still under way.
    editStock(shop, "9", 3);
    ASSERT_TRUE(processUntil([&] { return priced; }));
    EXPECT_EQ(online.variant(big).price, "31.00");
    EXPECT_EQ(online.item(online.variant(big).itemId).levels.value(shop).available, 3);
    EXPECT_FALSE(view->saving());
}

TEST_F(ProductDetailViewTest, AFreePriceIsConfirmedFirst)
{
    open(kAllEdits);
    // Written out instead of using answer(), because a question comes between Save and the end of
    // the edit.
    bool done = false;
    auto priceBody = [&]() -> QCoro::Task<> {
        co_await view->editPrice();
        done = true;
    };
    auto price = priceBody();
    EditPriceDialog* dialog = this->dialog<EditPriceDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->priceField()->setText("0");
    dialog->saveButton()->click();
    // Declining ends the edit, and the price in the store stays as it was.
    ASSERT_TRUE(press("Cancel"));
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_EQ(online.variant(big).price, "30.00");
}

TEST_F(ProductDetailViewTest, WaitingCustomersAreCountedAndTheUntoldStandOut)
{
    open({});
    // Writes a request straight to the document store. The view is already open, so the card has
    // to appear from the change alone.
    const auto request = [&](const QString& id, const QString& variant, const QString& name, RequestStatus status,
                             std::optional<QDateTime> told = std::nullopt) {
        CustomerRequest r;
        r.id = id;
        r.productText = QStringLiteral("Kestrel Gin");
        r.variantId = variant;
        r.customerName = name;
        r.status = status;
        r.contactedAt = told;
        r.createdAt = now;
        r.updatedAt = now;
        await(store->set(collection("customer_requests/") + id, r.toMap()));
    };
    // Of the five, Dan's is completed and Eve's is for the other variant, which leaves three. Bob
    // and Cat have both arrived, but only Cat has been told.
    request("r1", big, "Ann Lee", RequestStatus::noted);
    request("r2", big, "Bob Hay", RequestStatus::arrived);
    request("r3", big, "Cat Roe", RequestStatus::arrived, now);
    request("r4", big, "Dan Poe", RequestStatus::completed);
    request("r5", small, "Eve Tan", RequestStatus::ordered);
    // There is no card until somebody is waiting, so the pointer is checked before its lines are
    // counted.
    ASSERT_TRUE(processUntil([&] { return view->waitingCard() && view->waitingCard()->lines().size() == 3; }));
    EXPECT_EQ(view->waitingCard()->headline()->text(), "3 customers are waiting for this");
    QStringList lines;
    QList<bool> bold;
    for (QLabel* line : view->waitingCard()->lines()) {
        lines << line->text();
        bold << line->font().bold();
    }
    EXPECT_TRUE(lines.contains("Bob Hay  \u00b7  Arrived  \u00b7  NOT YET TOLD"));
    EXPECT_TRUE(lines.contains("Cat Roe  \u00b7  Arrived"));
    // Exactly one line is bold, and the next check shows that it is Bob's. The two lists are
    // filled in step, so an index in one fits the other.
    EXPECT_EQ(bold.count(true), 1);
    EXPECT_TRUE(bold[lines.indexOf("Bob Hay  \u00b7  Arrived  \u00b7  NOT YET TOLD")]);

    // A view on variant 1, the 5cl, counts only Eve and uses the singular.
    auto* other = new ProductDetailView(*container, ProductMatch{cached(), 1}, {}, &window);
    ASSERT_TRUE(processUntil([&] { return other->waitingCard() != nullptr; }));
    EXPECT_EQ(other->waitingCard()->headline()->text(), "1 customer is waiting for this");
}

// Uses startWith directly, because these two products are built by hand and are not in the fake
// online store.
TEST_F(ProductDetailViewTest, ShowsTheFiguresAsTheCatalogueHoldsThem)
{
    ShopifyProduct rum;
    rum.id = QStringLiteral("gid://shopify/Product/rum");
    rum.title = QStringLiteral("Harbour Rum");
    rum.status = QStringLiteral("DRAFT");
    // Only one of the reorder levels is set, so its row is shown and MinStock has none.
    rum.maxStockShop = 4;
    ProductVariant bottle;
    bottle.id = QStringLiteral("gid://shopify/ProductVariant/rum");
    bottle.price = QStringLiteral("20.00");
    bottle.compareAtPrice = QStringLiteral("24.00");
    bottle.unitCost = 12.5;
    rum.variants = {bottle};
    ShopifyProduct pair;
    pair.id = QStringLiteral("gid://shopify/Product/pair");
    pair.title = QStringLiteral("Free Sample");
    ProductVariant free;
    free.id = QStringLiteral("gid://shopify/ProductVariant/pair");
    free.price = QStringLiteral("0.00");
    free.unitCost = 1;
    // The variant is copied twice, so the second must be given an id of its own on the next line.
    pair.variants = {free, free};
    pair.variants[1].id = QStringLiteral("gid://shopify/ProductVariant/pair2");
    extraOverrides.push_back(state::overrideWithValue(currentPermissionsProvider, QSet<QString>()));
    startWith({makeProductRecord(rum), makeProductRecord(pair)}, extraOverrides);
    ASSERT_TRUE(processUntil([&] { return cached() != nullptr; }));
    const Catalogue all = *container->read(allProductsUnfilteredProvider).valueOrNull();

    view = new ProductDetailView(*container, ProductMatch{all[0], 0}, {}, &window);
    // (20.00 - 12.50) / 20.00 = 37.5%.
    EXPECT_EQ(shownValue("Margin"), "37.5%");
    // Here the compare-at of £24 is above the price of £20, so it is struck through and has its
    // row even without the pricing permission.
    ASSERT_NE(view->struckCompareAt(), nullptr);
    EXPECT_EQ(view->struckCompareAt()->text(), "£24.00");
    EXPECT_EQ(shownValue("Compare-at"), "£24.00");
    EXPECT_EQ(view->statusChip()->text(), "DRAFT");
    EXPECT_TRUE(view->sectionTitles().contains("Reorder levels"));
    EXPECT_EQ(shownValue("MaxStockShop"), "4");
    // The level can be read without permissions, but its edit button needs maxRestock.
    EXPECT_EQ(view->rowEdit("MaxStockShop"), nullptr);
    EXPECT_EQ(view->rowValue("MinStock"), nullptr);
    EXPECT_EQ(view->variantsNote(), nullptr);

    auto* second = new ProductDetailView(*container, ProductMatch{all[1], 0}, {}, &window);
    // A margin on a price of 0.00 would divide by zero, so a dash stands in its place.
    EXPECT_EQ(second->rowValue("Margin")->text(), "\u2014");
    // No status was set on this product, and it reads as active.
    EXPECT_EQ(second->statusChip()->text(), "Active");
    EXPECT_FALSE(second->sectionTitles().contains("Reorder levels"));
    ASSERT_NE(second->variantsNote(), nullptr);
    EXPECT_EQ(second->variantsNote()->text(), "This product has 2 variants; showing the scanned one.");
}

} // namespace
} // namespace ravelin::test
