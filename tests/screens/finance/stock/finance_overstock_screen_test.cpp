// The overstock screen over the fake online store: promotion prices applied and taken
// back with their records, one change at a time, and what the summary and the list say.
#include "platform/document_store/document_store.h"
#include "platform/value_releaser.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/overstock_providers.h"
#include "providers/store_id_provider.h"
#include "screens/finance/stock/finance_overstock_screen.h"
#include "screens/finance/stock/overstock_card_list.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::finance_stock;
using test::await;
using test::processUntil;

namespace {

// Fixture of one device over the fake shop and its document store. A test seeds products first and
// then calls open(), which downloads them and builds the screen.
class OverstockScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("overstock_sales"), QStringLiteral("supplier_catalogue")};
        // Gives the device the shop's own store id, so that providers keyed on it have one from
        // the start.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        location = devices->shop().addLocation(QStringLiteral("Shop"));
    }
    // Runs before the fixture's members are destroyed, so the screen never outlives the container
    // it was built on.
    void TearDown() override { delete screen; }

    // A product of one variant with that stock and, when given, that cost.
    QString seed(const QString& title, const QString& price, qint64 stock, std::optional<QString> cost)
    {
        fakes::FakeShopifyStore& shop = devices->shop();
        const QString variant = shop.product(shop.addProduct(title, {price})).variantIds[0];
        shop.stock(shop.variant(variant).itemId, location, stock);
        // The cost sits on the inventory item; nullopt leaves the line without one, which the
        // report counts as not priced.
        shop.item(shop.variant(variant).itemId).cost = std::move(cost);
        return variant;
    }
    // Downloads the catalogue itself, so all seeding has to be done before. It waits for the
    // report page with exactly that many cards, where 0 is allowed, and then empties the log so
    // that calls() starts from nothing.
    void open(qsizetype lines)
    {
        state::ProviderContainer& device = devices->device(0);
        await(device.notifier(productsProvider).downloadAll());
        screen = new FinanceOverstockScreen(device);
        screen->resize(1000, 700);
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->body()->currentIndex() == 2 && screen->cardModel()->rowCount() == lines; }, 20'000));
        devices->shop().clearLog();
    }
    // Runs a fresh query on every call, so it shows the records as they stand at that moment.
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    QString promotionText(int row)
    {
        return screen->cardModel()->data(screen->cardModel()->index(row), OverstockCardModel::PromotionTextRole).toString();
    }
    // Collects the small notes under the summary figures by their object name, searching nested
    // widgets as well.
    QStringList notes()
    {
        QStringList texts;
        for (const QLabel* label : screen->summary()->findChildren<QLabel*>(QStringLiteral("figureNote")))
            texts.append(label->text());
        return texts;
    }
    qsizetype calls(const char* operation) { return devices->shop().operations().count(QString::fromLatin1(operation)); }

    std::unique_ptr<test::ShopDevices> devices;
    QString location;
    FinanceOverstockScreen* screen = nullptr;
};

} // namespace

// Follows one price through a promotion and back, checking after each step the shop's price, the
// audit record and the queued shelf label.
TEST_F(OverstockScreen, AppliesAPromotionThenRevertsIt)
{
    const QString glen = seed("Glen Dorran 12", "45.00", 5, QString("20.00"));
    open(1);
    // With a cost and a price well above it, the line is open to promotion prices.
    EXPECT_EQ(screen->cardModel()->promotionAt(0), PromotionRow::candidates);

    // The new price is given in pence: 4000 is £40.00.
    await(screen->applyPromotion(screen->cardModel()->lineAt(0), 4000));
    EXPECT_EQ(screen->lastMessage(), "Glen Dorran 12 now £40.00 — shelf label queued");
    EXPECT_EQ(devices->shop().variant(glen).price, "40.00");
    // The former price moves to compare-at, which is where the shop keeps it for the time of the
    // promotion.
    EXPECT_EQ(devices->shop().variant(glen).compareAtPrice, std::optional<QString>("45.00"));
    // The write is finished here but the card catches up later. The revert below takes its line
    // from the model, so it must not run before the card shows 40.00.
    ASSERT_TRUE(processUntil([&] {
        return screen->cardModel()->rowCount() == 1 && screen->cardModel()->lineAt(0).price == 40.0;
    }));
    EXPECT_EQ(promotionText(0), "Promo applied — was £45.00. A shelf label is queued.");
    EXPECT_EQ(stored("price_audit").size(), 1);
    ASSERT_EQ(stored("price_label_changes").size(), 1);

    await(screen->revertPromotion(screen->cardModel()->lineAt(0)));
    EXPECT_EQ(screen->lastMessage(), "Glen Dorran 12 back to £45.00");
    EXPECT_EQ(devices->shop().variant(glen).price, "45.00");
    // The compare-at is removed on reverting, not left behind at 45.00.
    EXPECT_EQ(devices->shop().variant(glen).compareAtPrice, std::nullopt);
    // The revert is audited as a change of its own, beside the record of the promotion.
    EXPECT_EQ(stored("price_audit").size(), 2);
    QList<std::pair<double, double>> labels;
    for (const platform::DocumentSnapshot& label : stored("price_label_changes"))
        labels.append({label.data.value("oldPrice").toDouble(), label.data.value("newPrice").toDouble()});
    // The query sets no order, so the pairs are sorted before comparing. {40, 45} is the revert
    // and {45, 40} the promotion.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (QList<std::pair<double, double>>{{40.0, 45.0}, {45.0, 40.0}}));
    EXPECT_TRUE(screen->appliedPromotions().isEmpty());
}

TEST_F(OverstockScreen, ASecondPressWhileAChangeRunsDoesNothing)
{
    const QString glen = seed("Glen Dorran 12", "45.00", 5, QString("20.00"));
    open(1);
    // A copy, so both presses act on the same line whatever the list does in between.
    const OverstockItem line = screen->cardModel()->lineAt(0);
    // The task runs as soon as it is made and stops at its first wait, so busy() is already true
    // on the next line.
    QCoro::Task<> first = screen->applyPromotion(line, 4000);
    EXPECT_TRUE(screen->busy());
    // The second press returns without sending anything. Its different price, £36.00, would show
    // in the shop had it gone through.
    await(screen->applyPromotion(line, 3600));
    await(std::move(first));
    EXPECT_EQ(calls("BulkUpdatePrices"), 1);
    EXPECT_EQ(devices->shop().variant(glen).price, "40.00");
    // The flag must be released at the end, or no later change could start.
    EXPECT_FALSE(screen->busy());
}

TEST_F(OverstockScreen, ARefusedPriceIsReportedAndNothingRecorded)
{
    seed("Glen Dorran 12", "45.00", 5, QString("20.00"));
    open(1);
    // The shop answers the price request with this error.
    devices->refuse(QStringLiteral("BulkUpdatePrices"), QStringLiteral("Price is too low"));
    await(screen->applyPromotion(screen->cardModel()->lineAt(0), 4000));
    // Three layers add up in the message: the screen's own words, those of the price update, and
    // the shop's reason.
    EXPECT_EQ(screen->lastMessage(), "Price change failed: Price update failed: Price is too low");
    // The audit record and the label depend on the shop's consent, so a refusal leaves both
    // collections empty.
    EXPECT_TRUE(stored("price_audit").isEmpty());
    EXPECT_TRUE(stored("price_label_changes").isEmpty());
    EXPECT_TRUE(screen->appliedPromotions().isEmpty());
}

TEST_F(OverstockScreen, CountsTheLinesThatCouldNotBePriced)
{
    // Two lines have no cost and one has. The lower-case "beta" is there for the sort check
    // further down.
    seed("Alpha", "30.00", 3, std::nullopt);
    seed("beta", "30.00", 3, std::nullopt);
    const QString costed = seed("Gamma", "30.00", 3, QString("10.00"));
    open(3);
    EXPECT_EQ(notes(), (QStringList{"2 lines could not be priced", "the part that could be freed"}));
    // In the starting order the last row is one of the two without a cost.
    EXPECT_EQ(screen->cardModel()->promotionAt(2), PromotionRow::noCost);
    // Names sort without regard to case: Alpha, beta, Gamma. Sorting by character code would put
    // "beta" last and Gamma in row 1.
    screen->setSort(OverstockSort::nameAsc);
    EXPECT_EQ(screen->cardModel()->lineAt(1).product->title, "beta");

    // Row 0 is now Alpha. Giving it a cost leaves only beta unpriced, so the note drops from 2 to
    // 1 and changes to the singular.
    devices->device(0).notifier(productsProvider).patchVariantCosts({{screen->cardModel()->lineAt(0).variant().id, 5.0}});
    // value(0) gives an empty string when there are no notes, so the wait can look while the
    // summary is being rebuilt.
    ASSERT_TRUE(processUntil([&] { return notes().value(0) == "1 line could not be priced"; }));
    Q_UNUSED(costed);

    // None of the three lines falls in this band. The text differs from that of an empty report,
    // because the lines exist and are only filtered out.
    screen->setBandFilter(OverstockBand::aboveTarget);
    EXPECT_EQ(screen->emptyText()->text(), "No lines in that band.");
    EXPECT_FALSE(screen->exportButton()->isEnabled());
    EXPECT_EQ(screen->shownCount()->text(), "0 shown");
}

TEST_F(OverstockScreen, AnEmptyReportShowsTheThumbsUpAndNoExport)
{
    // Without stock there is nothing to be overstocked, so the report loads with no lines even
    // though the product has a price and a cost.
    seed("Empty shelf", "30.00", 0, QString("10.00"));
    open(0);
    EXPECT_EQ(screen->emptyText()->text(),
        "Nothing is overstocked on this window. Every line with stock is selling at a reasonable rate for what is held.");
    EXPECT_FALSE(screen->exportButton()->isEnabled());
}

// Tests the card model alone, with lines made by hand and no shop or screen.
TEST(OverstockCards, ShowEachLinesFactsAndPromotion)
{
    ShopifyProduct product;
    product.id = "p";
    product.title = "Glen";
    ProductVariant variant;
    variant.id = "v";
    variant.title = "70cl";
    product.variants.append(variant);
    // The unit cost is set but costRecorded is left alone, which is how a cost taken from a
    // supplier price is told from one recorded in the shop.
    OverstockItem supplierCosted;
    supplierCosted.product = makeProductRecord(product);
    supplierCosted.stock = 4;
    supplierCosted.windowDays = 180;
    supplierCosted.unitCost = 20.0;
    supplierCosted.price = 45.0;
    OverstockItem unpriced = supplierCosted;
    unpriced.unitCost.reset();
    OverstockItem atFloor = supplierCosted;
    atFloor.costRecorded = true;
    atFloor.price = 26.0;

    OverstockCardModel model{std::make_shared<ravelin::platform::ValueReleaser>()};
    model.setLines({supplierCosted, unpriced, atFloor}, {});
    // Each fact is one string with tab-separated parts, label first and value second. The
    // contains() checks below compare the whole entry, last part included.
    const auto facts = [&model](int row) { return model.data(model.index(row), OverstockCardModel::FactsRole).toStringList(); };
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "Glen — 70cl");
    EXPECT_TRUE(facts(0).contains("Cost\tfrom a supplier price\t1"));
    EXPECT_TRUE(facts(0).contains("Cover\tunknown\t1"));
    // Without a unit cost the figures that need it show a dash, not a zero that could pass for a
    // real amount.
    EXPECT_TRUE(facts(1).contains("Cash tied up\t—\t1"));
    EXPECT_TRUE(facts(1).contains("Margin\t—\t1"));
    EXPECT_FALSE(facts(2).join("|").contains("from a supplier price"));
    EXPECT_EQ(model.promotionAt(1), PromotionRow::noCost);
    // A price of 26.00 against a cost of 20.00 leaves no room for a lower promotion price.
    EXPECT_EQ(model.promotionAt(2), PromotionRow::atFloor);
    const QStringList buttons = model.data(model.index(0), OverstockCardModel::ButtonsRole).toStringList();
    // front() and back() must not be called on an empty list, so the test stops here if there are
    // no buttons.
    ASSERT_FALSE(buttons.isEmpty());
    // 10% off £45.00 is £40.50. The margin is not taken on that full price, which would give 20.50
    // / 40.50 = 51%; 41% matches 40.50 / 1.2 = 33.75 less the cost, 13.75 / 33.75.
    EXPECT_EQ(buttons.front(), "£40.50 (41% margin)");
    EXPECT_TRUE(buttons.back().endsWith("margin, floor)"));
}
