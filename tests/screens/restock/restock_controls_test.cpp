/*
 * Checks three restock controls on their own, with no fixture or online store: the pair of
 * location choices, the row with the since-date, and the sheet for adding products by hand. The
 * location choices work through the transfer notifier of a plain container, so their effect is
 * read in its state. The other two take their data as arguments and answer through signals, a
 * callback or a model. Neither is ever shown, so visibility is asked relative to the widget
 * itself.
 */
#include "providers/stock/transfer_provider.h"
#include "screens/restock/manual_add_sheet.h"
#include "screens/restock/restock_location_selector.h"
#include "screens/restock/since_date_row.h"
#include "state/provider_container.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

const ShopifyLocation kStorage{QStringLiteral("gid://shopify/Location/1"), QStringLiteral("Storage")};
const ShopifyLocation kShop{QStringLiteral("gid://shopify/Location/2"), QStringLiteral("Shop")};
const ShopifyLocation kBar{QStringLiteral("gid://shopify/Location/3"), QStringLiteral("Bar")};

// Lists the names in the order shown. The order matters to the tests, as an index means another
// location once one is left out.
QStringList choices(const LocationDropdown* dropdown)
{
    QStringList names;
    for (int i = 0; i < dropdown->combo()->count(); ++i)
        names.append(dropdown->combo()->itemText(i));
    return names;
}

} // namespace

TEST(RestockLocationSelectorTest, NeitherSideOffersTheOtherAndChoicesResetTheList)
{
    state::ProviderContainer container;
    TransferNotifier& transfer = container.notifier(transferProvider);
    int resets = 0;
    LocationSelector selector(container, {kStorage, kShop, kBar}, [&] { ++resets; });
    EXPECT_EQ(choices(selector.from()), QStringList({"Storage", "Shop", "Bar"}));
    EXPECT_EQ(selector.from()->combo()->currentIndex(), -1);

    selector.from()->combo()->setCurrentIndex(0);
    EXPECT_EQ(transfer.state().fromLocation, kStorage);
    EXPECT_EQ(choices(selector.to()), QStringList({"Shop", "Bar"}));
    // Index 0 is Shop here, because Storage is taken by the other side and left out.
    selector.to()->combo()->setCurrentIndex(0);
    EXPECT_EQ(transfer.state().toLocation, kShop);
    EXPECT_EQ(choices(selector.from()), QStringList({"Storage", "Bar"}));
    EXPECT_EQ(selector.from()->combo()->currentText(), "Storage");
    EXPECT_EQ(resets, 2);

    TransferItem line;
    line.quantity = 1;
    transfer.setItems({line});
    // With Storage left out, index 1 is Bar. A new destination keeps the lines.
    selector.to()->combo()->setCurrentIndex(1);
    EXPECT_EQ(transfer.state().toLocation, kBar);
    EXPECT_EQ(transfer.state().items.size(), 1);
    // With Bar taken, this side offers Storage and Shop, so index 1 is Shop. A new source empties
    // the lines, unlike a new destination.
    selector.from()->combo()->setCurrentIndex(1);
    EXPECT_EQ(transfer.state().fromLocation, kShop);
    EXPECT_TRUE(transfer.state().items.isEmpty());
    // Four choices were made and each called back once.
    EXPECT_EQ(resets, 4);

    // A location set elsewhere that this list does not hold shows as none.
    transfer.setFromLocation({QStringLiteral("gid://shopify/Location/9"), QStringLiteral("Gone")});
    EXPECT_EQ(selector.from()->combo()->currentIndex(), -1);
}

// A chosen date wins over the last restock, and that wins over the default of 30 days. Only a
// chosen date can be cleared, so only then does the button show.
TEST(SinceDateRowTest, ShowsTheDateInForceWithItsOrigin)
{
    const QDateTime now(QDate(2025, 3, 20), QTime(10, 0));
    const QDateTime last(QDate(2025, 3, 5), QTime(9, 0));
    const QDateTime chosen(QDate(2025, 3, 1), QTime(0, 0));
    struct Case {
        std::optional<QDateTime> last, chosen;
        const char* date;
        const char* origin;
    };
    SinceDateRow row;
    for (const Case& c : {Case{{}, {}, "Last 30 days", "(default)"}, {last, {}, "05/03/2025", "(last restock)"},
             {last, chosen, "01/03/2025", "(overridden)"}}) {
        row.setDates(c.last, c.chosen, now);
        EXPECT_EQ(row.dateText(), c.date);
        EXPECT_EQ(row.originText(), c.origin);
        EXPECT_EQ(row.clearButton()->isVisibleTo(&row), c.chosen.has_value());
        EXPECT_TRUE(row.historyNote().isEmpty());
    }

    QSignalSpy tapped(&row, &SinceDateRow::tapped);
    QSignalSpy cleared(&row, &SinceDateRow::cleared);
    // Clearing must not also count as a tap on the row, which has a signal of its own.
    row.clearButton()->click();
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(tapped.size(), 0);
    // Near the corner, so that the click lands on the row and not on the button.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(tapped.size(), 1);

    // Beyond the store's 60 days of orders the row says so.
    row.setDates({}, QDateTime(QDate(2025, 1, 2), QTime(0, 0)), now);
    // 60 days back from 20 March 2025 is 19 January (20 days of March, 28 of February, 12 of
    // January), and the chosen 2 January lies before it.
    EXPECT_EQ(row.historyNote(),
        "The online store gives only its last 60 days of orders: sales before 19/01/2025 are not counted.");
}

TEST(ManualAddSheetTest, SearchesAddsAndTicks)
{
    // Every variant has 1 in the shop; only the storage level differs between them.
    const auto variant = [](int n, const QString& title, std::optional<QString> sku, qint64 storage) {
        ProductVariant v;
        v.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(n);
        v.title = title;
        v.sku = std::move(sku);
        v.inventoryLevels = {{kStorage.id, kStorage.name, storage, 0}, {kShop.id, kShop.name, 1, 0}};
        return v;
    };
    ShopifyProduct gin;
    gin.title = QStringLiteral("Kestrel Gin");
    gin.variants = {variant(1, ProductVariant::kDefaultTitle, QStringLiteral("KG"), 4)};
    ShopifyProduct rum;
    rum.title = QStringLiteral("Spiced Rum");
    rum.variants = {variant(2, QStringLiteral("70cl"), {}, 2), variant(3, QStringLiteral("35cl"), {}, 0)};
    QList<QString> added;
    ManualAddSheet sheet({makeProductRecord(gin), makeProductRecord(rum)}, kStorage.id, kShop.id,
        {gin.variants[0].id}, [&](const ProductRecord&, const ProductVariant& v) { added.append(v.id); });

    ManualAddModel* model = sheet.model();
    // Three variants go in and two rows come out: the 35cl has 0 in storage and is not offered.
    ASSERT_EQ(model->rowCount(), 2);
    // A default variant title is left out of the name, while a named one follows a dash. A missing
    // SKU reads N/A.
    EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(), "Kestrel Gin\nSKU: KG · Storage: 4 · Shop: 1");
    EXPECT_EQ(model->data(model->index(1), Qt::DisplayRole).toString(), "Spiced Rum — 70cl\nSKU: N/A · Storage: 2 · Shop: 1");
    EXPECT_TRUE(model->isListed(0));

    // The gin was passed in as already listed, so adding it reports nothing. The rum is reported
    // once for two adds, as the first one ticks it.
    sheet.add(0);
    EXPECT_TRUE(added.isEmpty());
    sheet.add(1);
    sheet.add(1);
    EXPECT_EQ(added, QList<QString>{rum.variants[0].id});
    EXPECT_TRUE(model->data(model->index(1), ManualAddModel::ListedRole).toBool());

    // Found through the SKU "KG" whatever the case; neither product title contains these letters.
    sheet.searchField()->setText(QStringLiteral("kg"));
    EXPECT_EQ(model->rowCount(), 1);
    // The search does not bring back a variant that storage has run out of.
    sheet.searchField()->setText(QStringLiteral("35cl"));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(sheet.emptyText()->text(), "No products found");
    EXPECT_TRUE(sheet.emptyText()->isVisibleTo(&sheet));
    sheet.searchField()->clear();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(sheet.emptyText()->isVisibleTo(&sheet));

    // With no products and nothing typed, the text invites a search and does not say that nothing
    // was found.
    ManualAddSheet emptySheet({}, std::nullopt, std::nullopt, {}, {});
    EXPECT_EQ(emptySheet.emptyText()->text(), "Start typing to search");
}
