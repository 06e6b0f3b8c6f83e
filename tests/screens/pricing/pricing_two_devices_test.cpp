/*
 * Follows price changes between two devices of one shop, once over two embedded stores sharing a
 * file and once over a fake cloud database. Device A reprices variants on its pricing screen,
 * which writes to the fake online store and queues labels; device B sees the queue through its own
 * store and acknowledges some, and A then rejects one. At the end a supplier's price is set as a
 * cost and the margin on A follows. The devices share the online store's client and the registry
 * but have separate containers and stores, so what one learns of the other's changes comes by
 * polling, and each step waits for it.
 */
#include "fakes/fake_shopify_store.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/cloud/firestore_rest_store.h"
#include "platform/document_store/local_document_store.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/pricing/price_label_providers.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/pricing/pricing_logic.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/pricing/price_label_delegate.h"
#include "screens/pricing/price_label_list_model.h"
#include "screens/pricing/price_labels_screen.h"
#include "screens/pricing/pricing_screen.h"
#include "screens/pricing/pricing_table_model.h"
#include "screens/suppliers/supplier_price_sheet.h"
#include "screens/suppliers/suppliers_area.h"
#include "services/online_store/shopify_client.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::pricing::PriceLabelDelegate;
using ravelin::pricing::PriceLabelsScreen;
using ravelin::pricing::PricingScreen;
using ravelin::pricing::PricingTableModel;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Picks the kind of store that newStore() builds; the test body is the same for both.
enum class Backend { Local, Cloud };

constexpr int kGins = 33; // below 20 %: two pages of them
// The limit for steps that go through the online store or have to reach the other device, which
// take longer than a change on one screen.
constexpr int kLongWait = 15000;

QStringList twoDeviceMessages(const QWidget* anyInWindow)
{
    QStringList texts;
    for (const QLabel* label : anyInWindow->window()->findChildren<QLabel*>(QStringLiteral("transientMessage")))
        texts.append(label->text());
    return texts;
}

// Returns null when no visible box turns up in time, so the caller checks before pressing
// anything.
QMessageBox* openMessageBox()
{
    QMessageBox* box = nullptr;
    processUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(w); found && found->isVisible())
                box = found;
        return box != nullptr;
    });
    return box;
}

// Goes by the caption of the button. Nothing happens if none matches, and the wait that follows in
// the test then fails.
void press(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            button->click();
}

// Two devices of the shop, each with the pricing screen and the price labels screen, on
// two embedded stores over one file or on the fake cloud database, and one fake online
// store: 33 gins at 12.00 below 20 % (the first with a compare-at price) and three rums
// well above it.
class PricingTwoDevices : public ::testing::TestWithParam<Backend> {
protected:
    // Both devices use the same store id, so they read and write the same documents.
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        // The fake database has to run before the devices start, because newStore() takes its
        // address from it.
        if (GetParam() == Backend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
        shop.setAccessToken(QStringLiteral("shpat_test"));
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        // The sleep finishes at once, so pauses between requests cost no time.
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        client = std::make_shared<ShopifyClient>(shop.domain(), shop.accessToken(), ShopifyClient::kApiVersion, transport);
        for (int i = 0; i < kGins; ++i) {
            const QString id = shop.addProduct(QStringLiteral("Gin %1").arg(i, 2, 10, QLatin1Char('0')), {"12.00"});
            gins.append(shop.product(id).variantIds[0]);
            ginProducts.append(id);
            // Costs run from 10.00 to 10.32, so that each gin has a 30% price of its own and a
            // mix-up between rows would show. With VAT they are 12.00 to 12.384 against a price of
            // 12.00, which puts every gin at 0% or below.
            shop.item(shop.variant(gins.last()).itemId).cost = QStringLiteral("10.%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        shop.variant(gins[0]).compareAtPrice = QStringLiteral("14.00");
        for (int i = 0; i < 3; ++i) {
            const QString rum = shop.product(shop.addProduct(QStringLiteral("Rum %1").arg(i), {"30.00"})).variantIds[0];
            // 10.00 × 1.2 = 12.00 against 30.00 is a margin of 60%, so the low filter leaves the
            // rums out.
            shop.item(shop.variant(rum).itemId).cost = QStringLiteral("10.00");
        }
        registry = std::make_shared<AreaRegistry>();
        registerPricingLogic(*registry);
        registerSuppliersArea(*registry);
    }

    void TearDown() override
    {
        // Loads still running are given time to finish before their containers are stopped.
        for (state::ProviderContainer* container : started)
            processUntil([&] { return !container->read(productsProvider).isLoading(); });
        // The screens refer to the containers, so they go before the devices stop. Those a failed
        // test did not create are null, which delete accepts.
        delete pricingA;
        delete labelsA;
        delete labelsB;
        b.stop();
        a.stop();
    }

    // Each call makes a new store object. In the local case both open the same file, in the cloud
    // case both talk to the same fake, so the devices share data but no memory.
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        constexpr std::chrono::milliseconds poll(200);
        if (GetParam() == Backend::Local) {
            platform::LocalDocumentStoreOptions options;
            options.pollInterval = poll;
            // The file name must be the same for both devices; it is what joins them.
            return std::make_shared<platform::LocalDocumentStore>(dir.filePath(QStringLiteral("store.sqlite")), options);
        }
        platform::FirestoreRestOptions options = test::fastOptions(cloud->baseUrl());
        options.pollInterval = poll;
        // With the longest interval equal to the normal one, the polling has no room to slow down
        // while a test waits.
        options.longestPollInterval = poll;
        return std::make_shared<platform::FirestoreRestStore>(options, test::testNetwork(), test::signedOut());
    }

    // Starts a device in the given slot and remembers its container for TearDown(). The reference
    // stays usable as long as the slot is running.
    state::ProviderContainer& device(test::SecondDevice& slot, const char* name)
    {
        // The clock is a function that reads the now member, so both devices have the same fixed
        // time.
        started.append(&slot.start({newStore(), kStoreId, [this] { return now; }, client,
            {"products_cache", "supplier_catalogue", "device_info", "tab_prefs"},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, registry),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(
                        dir.filePath(QStringLiteral("auth.sqlite")), QString::fromLatin1(name)))}}));
        return *started.last();
    }

    // The window owns the screen as its parent, but TearDown() deletes it earlier, while the
    // container is still there.
    static PriceLabelsScreen* labelsScreen(state::ProviderContainer& container, QWidget& window)
    {
        window.resize(900, 700);
        window.show();
        auto* screen = new PriceLabelsScreen(container, &window);
        screen->resize(window.size());
        screen->show();
        return screen;
    }

    // Presses a control of a pending row, as the user clicks it.
    static void pressRow(PriceLabelsScreen* screen, const QString& id, PriceLabelDelegate::Action action)
    {
        QListView* list = screen->pendingList();
        // The row is looked up by id at the moment of the click, since entries may have moved as
        // the queue changed.
        const int row = screen->pendingModel()->rowOf(id);
        ASSERT_GE(row, 0);
        const QModelIndex index = screen->pendingModel()->index(row);
        // Scrolled into view first, because visualRect() has to lie inside the viewport for the
        // click to land on the row.
        list->scrollTo(index);
        // The delegate paints its controls and has no child widgets to click, so the position
        // comes from the function that lays them out, which needs to know whether the row is for a
        // new product.
        const QRect rect = PriceLabelDelegate::actionRect(
            list->visualRect(index), action, index.data(pricing::PriceLabelListModel::NewProductRole).toBool());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static QStringList pendingIds(PriceLabelsScreen* screen)
    {
        QStringList ids;
        for (const PriceLabelChange& change : screen->pendingModel()->entries())
            ids.append(change.id);
        return ids;
    }

    // The shown row of a variant; -1 when the page does not show it.
    int shownRow(const QString& variantId) const
    {
        // Looks at the rows of the current page, not at the whole filtered list, so the result can
        // be used directly as a model row.
        const QList<pricing::PricingRow>& rows = pricingA->model()->rows();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].variantId == variantId)
                return int(i);
        return -1;
    }

    void tick(int row)
    {
        pricingA->model()->setData(
            pricingA->model()->index(row, PricingTableModel::ProductColumn), Qt::Checked, Qt::CheckStateRole);
    }

    // Cost 10.xx × 1.2 ÷ 0.7 to the penny, as the online store holds it.
    static QString thirtyPercentPrice(int gin)
    {
        // Matches the costs given in SetUp(): gin 5 costs 10.05, or 1005 pence.
        const qint64 costPence = 1000 + gin;
        // 1.2 ÷ 0.7 is 24 ÷ 14, and adding 7, half the divisor, rounds to the nearest penny
        // without floating point. Gin 5: 1005 × 24 + 7 = 24127, and 24127 ÷ 14 gives 1723, so
        // 17.23.
        const qint64 pence = (costPence * 24 + 7) / 14;
        return QStringLiteral("%1.%2").arg(pence / 100).arg(pence % 100, 2, 10, QLatin1Char('0'));
    }

    // Declared first and so destroyed last, after the stores that keep their files in it.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    fakes::FakeShopifyStore shop;
    std::shared_ptr<ShopifyClient> client;
    std::shared_ptr<AreaRegistry> registry;
    // Fixed, because the archive groups entries by month and the test expects March 2026.
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
    QStringList gins;
    QStringList ginProducts;
    test::SecondDevice a;
    test::SecondDevice b;
    QList<state::ProviderContainer*> started;
    QWidget windowA;
    QWidget windowLabelsA;
    QWidget windowLabelsB;
    PricingScreen* pricingA = nullptr;
    PriceLabelsScreen* labelsA = nullptr;
    PriceLabelsScreen* labelsB = nullptr;
};

TEST_P(PricingTwoDevices, RepricedRowsReachTheOtherDevicesQueueWhichAcknowledgesRejectsAndSetsACost)
{
    state::ProviderContainer& onA = device(a, "device-a");
    state::ProviderContainer& onB = device(b, "device-b");
    // No count can be −1, so a failure message tells a badge that was never set from one that is
    // wrong. It is declared before the subscription that writes to it and therefore outlives it.
    int badgeB = -1;
    const state::Subscription badge
        = onB.listen(pendingPriceLabelCountProvider, [&](const auto&, const auto& count) { badgeB = count; }, true);
    // Only A downloads the catalogue; B works from the queue.
    await(onA.notifier(productsProvider).downloadAll(), kLongWait);
    windowA.resize(1400, 900);
    windowA.show();
    pricingA = new PricingScreen(onA, &windowA);
    pricingA->resize(windowA.size());
    pricingA->show();
    // The three rums are there until the low filter is switched on.
    ASSERT_TRUE(processUntil([&] { return pricingA->filtered().size() == kGins + 3; }, kLongWait));
    labelsA = labelsScreen(onA, windowLabelsA);
    labelsB = labelsScreen(onB, windowLabelsB);

    // A keeps the rows below 20 % and ticks four on the first page and three on the second.
    pricingA->marginChip(pricing::MarginFilter::low)->click();
    ASSERT_EQ(pricingA->filtered().size(), kGins);
    EXPECT_EQ(pricingA->pageLabel()->text(), "1 / 2");
    for (int row = 0; row < 4; ++row)
        tick(row);
    // Ticks on the first page have to survive the change of page; the label below counts 4 + 3.
    pricingA->nextPage()->click();
    ASSERT_EQ(pricingA->pageLabel()->text(), "2 / 2");
    for (int row = 0; row < 3; ++row)
        tick(row);
    EXPECT_EQ(pricingA->selectionLabel()->text(), "7 variants selected");
    // Places in gins: with 30 rows to a page, rows 0 to 2 of the second page are gins 30 to 32.
    const QList<int> ticked{0, 1, 2, 3, 30, 31, 32};

    pricingA->bulkPriceButton()->click();
    QMessageBox* confirm = openMessageBox();
    ASSERT_NE(confirm, nullptr);
    // The preview lists the first five ticked rows across both pages, so Gin 30 follows Gin 03.
    // The % in "30% margin" has no digit after it, so arg() leaves it alone.
    EXPECT_EQ(confirm->text(),
        QString("Set 7 variants to their 30% margin suggested price?\n\n• Gin 00 → £%1\n• Gin 01 → £%2\n• Gin 02 → £%3\n"
                "• Gin 03 → £%4\n• Gin 30 → £%5\n…and 2 more")
            .arg(thirtyPercentPrice(0), thirtyPercentPrice(1), thirtyPercentPrice(2), thirtyPercentPrice(3),
                thirtyPercentPrice(30)));
    press(confirm, "Update");
    ASSERT_TRUE(processUntil([&] { return twoDeviceMessages(pricingA).contains("7 prices updated"); }, kLongWait));
    // Goes over all the gins, so a price written to one that was not ticked would show as well.
    for (int gin = 0; gin < kGins; ++gin)
        EXPECT_EQ(shop.variant(gins[gin]).price, ticked.contains(gin) ? thirtyPercentPrice(gin) : "12.00") << gin;
    EXPECT_EQ(shop.variant(gins[0]).compareAtPrice, std::optional<QString>("14.00"));

    // B's badge counts them from its live list alone.
    EXPECT_TRUE(processUntil([&] { return badgeB == 7; }, kLongWait)) << badgeB;
    ASSERT_TRUE(processUntil([&] { return labelsB->pendingModel()->entries().size() == 7; }, kLongWait));
    // A's own queue must be complete too before B takes entries out of it, or the later count of 5
    // could be met on the way up to 7.
    ASSERT_TRUE(processUntil([&] { return labelsA->pendingModel()->entries().size() == 7; }, kLongWait));

    // B acknowledges two together: they leave A's Pending for its Archived, under March.
    const QStringList queued = pendingIds(labelsB);
    const QStringList acknowledged = queued.mid(0, 2);
    for (const QString& id : acknowledged)
        pressRow(labelsB, id, PriceLabelDelegate::Action::Tick);
    ASSERT_EQ(labelsB->selection().size(), 2);
    labelsB->bulkAcknowledgeButton()->click();
    ASSERT_TRUE(processUntil([&] { return labelsA->pendingModel()->entries().size() == 5; }, kLongWait));
    for (const QString& id : acknowledged)
        EXPECT_FALSE(pendingIds(labelsA).contains(id));
    const pricing::PriceLabelListModel* archived = labelsA->archivedModel();
    // Three rows for two entries: the month's heading takes the first.
    ASSERT_EQ(archived->rowCount(), 3);
    EXPECT_EQ(archived->index(0).data().toString(), "March 2026");
    QStringList archivedIds;
    for (const PriceLabelChange& change : archived->entries())
        archivedIds.append(change.id);
    // Compared as sets, since the order within the month is not under test.
    EXPECT_EQ(QSet<QString>(archivedIds.begin(), archivedIds.end()),
        QSet<QString>(acknowledged.begin(), acknowledged.end()));
    EXPECT_TRUE(processUntil([&] { return badgeB == 5; }, kLongWait)) << badgeB;

    // A rejects one: the online store has the old price back and both queues lose it.
    const QString rejected = pendingIds(labelsA).first();
    // A copy of the same entry, taken while it is still in the queue; its variant id is needed
    // after the entry has gone.
    const PriceLabelChange entry = labelsA->pendingModel()->entries().first();
    pressRow(labelsA, rejected, PriceLabelDelegate::Action::Reject);
    QMessageBox* reject = openMessageBox();
    ASSERT_NE(reject, nullptr);
    press(reject, "Reject");
    ASSERT_TRUE(processUntil([&] { return !pendingIds(labelsA).contains(rejected); }, kLongWait));
    // Each gin started at 12.00, so this holds whichever entry came first.
    EXPECT_EQ(shop.variant(entry.shopifyVariantId).price, "12.00");
    // Both conditions are waited for together: the entry is gone from B's list and its badge has
    // dropped from 5 to 4.
    EXPECT_TRUE(processUntil([&] { return !pendingIds(labelsB).contains(rejected) && badgeB == 4; }, kLongWait));
    EXPECT_EQ(labelsA->pendingModel()->entries().size(), 4);

    // "Set as cost" on an untouched gin: a supplier's bottle price with four decimals.
    SupplierProduct offer = SupplierProduct::create({.supplierId = "S1", .priceListId = "pl1",
        .supplierName = "Gin 05 70cl", .supplierCode = QString("G05"), .price = 59.259, .packSize = 6,
        .bottlePrice = 9.8765});
    SupplierCatalogueNotifier& catalogue = onA.notifier(supplierCatalogueProvider);
    // Two waits: the outer call needs the import's result first, and then the writes it hands back
    // as a separate task must finish before the row is mapped.
    await(std::move(await(catalogue.importForPriceList("pl1", {offer}), kLongWait).written), kLongWait);
    await(catalogue.saveMapping(offer.id, ginProducts[5], gins[5]), kLongWait);
    // The screen was last on page 2, where gin 05 is not shown. The repriced gins now have 30% and
    // leave the low filter, and the rest fit on a single page, which brings it into view.
    ASSERT_TRUE(processUntil([&] { return shownRow(gins[5]) >= 0; }, kLongWait));
    const int row = shownRow(gins[5]);
    // Finds the row anew on each call, because a changed catalogue replaces the rows. An empty
    // text while the variant is not shown keeps the wait going.
    const auto marginCell = [&] {
        const int at = shownRow(gins[5]);
        return at < 0 ? QString() : pricingA->model()->index(at, PricingTableModel::MarginPctColumn).data().toString();
    };
    EXPECT_EQ(marginCell(), "-0.5%"); // 12.00 − 10.05 × 1.2
    ASSERT_TRUE(processUntil([&] { return pricingA->model()->offerCount(row) == 1; }, kLongWait));
    QTableView* table = pricingA->table();
    const QModelIndex cell = pricingA->model()->index(row, PricingTableModel::SupplierColumn);
    // A row further down the page has to be scrolled to before its rectangle can be clicked.
    table->scrollTo(cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    suppliers::SupplierPriceSheet* sheet = nullptr;
    ASSERT_TRUE(processUntil([&] { return (sheet = pricingA->findChild<suppliers::SupplierPriceSheet*>()) != nullptr; }));
    // One button, as a single offer is mapped to this variant.
    ASSERT_EQ(sheet->setCostButtons().size(), 1);
    sheet->setCostButtons()[0]->click();
    // The cost reaches the online store with all four decimals.
    ASSERT_TRUE(processUntil([&] { return shop.item(shop.variant(gins[5]).itemId).cost == "9.8765"; }, kLongWait));
    // 12.00 − 9.8765 × 1.2 = 0.1482, 1.2 % of the price.
    EXPECT_TRUE(processUntil([&] { return marginCell() == "1.2%"; }, kLongWait)) << marginCell().toStdString();
    const int after = shownRow(gins[5]);
    ASSERT_GE(after, 0);
    // The margin cell cannot show whether the decimals were kept, as a cost of 9.88 would also
    // give 1.2%. The row's own value can: 9.8765 is 98765 ten-thousandths.
    EXPECT_EQ(pricingA->model()->rows()[after].costTenThousandths, std::optional<qint64>(98765));
    // Setting a cost leaves the selling price alone.
    EXPECT_EQ(shop.variant(gins[5]).price, "12.00");
}

// Named suffixes make a failing run say which store it used, instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, PricingTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud),
    [](const auto& info) { return info.param == Backend::Local ? "local" : "cloud"; });

} // namespace
