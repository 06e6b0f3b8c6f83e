// The open-work list over the fake online store: an invoice commit killed at each of its
// online-store calls, and a rollback killed at each of its own, are listed on the
// device's next start, and "Finish" on the list ends each, with its stock received or
// taken off once. A bar tab's payment whose entry was damaged once its order existed is
// listed, saying it was found again, and Finish fulfils and records it once.
#include "fakes/fake_shopify_store.h"
#include "platform/ids.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "registry/application_areas.h"
#include "screens/shell/open_work_screen.h"
#include "support/core/bar_till.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr qint64 kOpenWorkBottles = 12;

// The list's rows as shown.
QList<QFrame*> openWorkRowsOf(OpenWorkScreen* screen)
{
    QList<QFrame*> shown;
    for (QFrame* card : screen->findChildren<QFrame*>(QStringLiteral("openWorkRow"))) {
        if (card->isVisibleTo(screen))
            shown.append(card);
    }
    return shown;
}
QString openWorkRowText(QFrame* card, const char* name)
{
    return card->findChild<QLabel*>(QString::fromLatin1(name))->text();
}
// Presses Finish on the one row shown, and waits until the list says it is empty.
void finishTheOnlyRow(OpenWorkScreen* screen)
{
    openWorkRowsOf(screen).value(0)->findChild<QPushButton*>(QStringLiteral("openWorkFinish"))->click();
    ASSERT_TRUE(processUntil(
        [&] {
            const QLabel* empty = screen->findChild<QLabel*>(QStringLiteral("openWorkEmpty"));
            return empty && empty->isVisibleTo(screen) && openWorkRowsOf(screen).isEmpty();
        },
        20'000));
}

class OpenWorkList : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("supplier_catalogue")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
            state::overrideWithValue(areaRegistryProvider, applicationLogic())};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        location = shop.addLocation(QStringLiteral("Shop"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"), {QStringLiteral("20.00")})).variantIds[0];
        shop.stock(shop.variant(gin).itemId, location, 0);
        row = SupplierProduct::create({.supplierId = QStringLiteral("s1"), .priceListId = QStringLiteral("pl1"),
            .supplierName = QStringLiteral("Hedgerow Gin"), .supplierCode = QStringLiteral("HG1"), .price = 60, .packSize = 6});
        row.shopifyVariantId = gin;
        await(devices->device(0).notifier(supplierCatalogueProvider).addProducts({row}));
        prepare();
    }
    void TearDown() override { delete screen; }

    // The device's catalogue of the shop and of the supplier, as a start loads them.
    void prepare()
    {
        state::ProviderContainer& device = devices->device(0);
        await(device.notifier(productsProvider).downloadAll());
        ASSERT_TRUE(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 1; }));
        await(device.notifier(supplierCatalogueProvider).refresh());
        ASSERT_TRUE(processUntil([&] { return !device.read(supplierCatalogueProvider).isEmpty(); }));
    }
    // Each invoice at costs and a selling price of its own, so that every one changes them.
    InvoiceCommitPlan planOf(int number)
    {
        InvoiceCommitAsk ask;
        ask.operationId = platform::uuidV4();
        ask.invoiceIdentity = QStringLiteral("number:inv-%1").arg(number);
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Speyside Traders");
        InvoiceLine line{.productName = QStringLiteral("Hedgerow Gin"), .casePrice = 66.0 + number, .caseQty = 2,
            .catalogueMatch = row, .referenceCaseCost = 60, .currentSellPrice = 20};
        line.updateCostPrice = true;
        line.updateSellPrice = true;
        line.overrideSellPrice = 22.5 + number;
        line.receiveStock = true;
        ask.lines = {line};
        ask.allocations = {{{location, kOpenWorkBottles}}};
        ask.now = devices->now();
        return planInvoiceCommit(ask, {row}, devices->device(0).read(allProductsUnfilteredProvider).valueOr({}),
            [] { return platform::uuidV4(); });
    }
    qint64 stock() { return devices->shop().item(devices->shop().variant(gin).itemId).levels[location].available; }
    // Runs the work on the device with a kill waiting at the call; then starts it again.
    void killedDuring(const char* call, bool afterTheStoreDidIt, QCoro::Task<> work)
    {
        devices->killDuring(QString::fromLatin1(call), afterTheStoreDidIt, std::move(work));
        prepare();
    }
    static QCoro::Task<> commitOn(state::ProviderContainer& device, InvoiceCommitPlan plan)
    {
        try {
            co_await InvoiceImportCommit(device).run(std::move(plan), {});
        } catch (const std::exception&) {
            // The kill stops it; the list finishes it.
        }
    }
    static QCoro::Task<> rollBackOn(state::ProviderContainer& device, InvoiceCommitPlan record)
    {
        try {
            co_await InvoiceImportRollback(device).run(std::move(record), {});
        } catch (const std::exception&) {
        }
    }
    // Opens the list on the device as started again, which shows the one operation
    // left; Finish ends it.
    void finishFromTheList(const QString& title)
    {
        delete screen;
        screen = new OpenWorkScreen(devices->device(0));
        screen->resize(800, 600);
        screen->show();
        const QList<QFrame*> shown = openWorkRowsOf(screen);
        ASSERT_EQ(shown.size(), 1);
        const QString shownTitle = openWorkRowText(shown[0], "openWorkRowTitle");
        EXPECT_TRUE(shownTitle.startsWith(title)) << shownTitle.toStdString();
        finishTheOnlyRow(screen);
    }

    std::unique_ptr<test::ShopDevices> devices;
    QString location, gin;
    SupplierProduct row;
    OpenWorkScreen* screen = nullptr;
};

} // namespace

TEST_F(OpenWorkList, ACommitAndARollbackKilledAtEachStepAreFinishedFromTheList)
{
    struct Kill {
        const char* call;
        bool after;
    };
    const Kill commitKills[] = {{"UpdateItemCosts", false}, {"BulkUpdateProductPrices", true}, {"GetInventoryLevels", false},
        {"MoveInventory", false}, {"MoveInventory", true}};
    QList<InvoiceCommitPlan> committed;
    for (const Kill& kill : commitKills) {
        SCOPED_TRACE(kill.call);
        const InvoiceCommitPlan plan = planOf(int(committed.size()) + 1);
        const qint64 before = stock();
        killedDuring(kill.call, kill.after, commitOn(devices->device(0), plan));
        finishFromTheList(QStringLiteral("Invoice commit: "));
        EXPECT_EQ(stock(), before + kOpenWorkBottles);
        committed.append(plan);
    }
    const Kill rollbackKills[] = {{"GetInventoryLevels", false}, {"MoveInventory", false}, {"MoveInventory", true},
        {"GetVariantPrices", false}, {"BulkUpdateProductPrices", true}};
    for (qsizetype i = 0; i < qsizetype(std::size(rollbackKills)); ++i) {
        SCOPED_TRACE(rollbackKills[i].call);
        const qint64 before = stock();
        killedDuring(rollbackKills[i].call, rollbackKills[i].after, rollBackOn(devices->device(0), committed[i]));
        finishFromTheList(QStringLiteral("Invoice rollback: "));
        EXPECT_EQ(stock(), before - kOpenWorkBottles);
    }
}

TEST(OpenWorkTabPayment, APaymentWhoseEntryWasDamagedAfterItsOrderIsFinishedFromTheList)
{
    test::BarTill bar({state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
        state::overrideWithValue(areaRegistryProvider, applicationLogic())});
    const DraftOrder tab = bar.openTab();
    bar.devices().killAt(QStringLiteral("FulfillOrder"), false);
    QObject paymentScreen;
    PosSaleRoadHooks hooks;
    hooks.screen = &paymentScreen;
    bar.pay(tab, PosPaymentMethod::externalCard, hooks);
    bar.loseEntry(tab, true);

    OpenWorkScreen screen(bar.till());
    screen.resize(800, 600);
    screen.show();
    const QList<QFrame*> shown = openWorkRowsOf(&screen);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(openWorkRowText(shown[0], "openWorkRowTitle"), "Bar tab payment: Tab Table 4");
    EXPECT_TRUE(openWorkRowText(shown[0], "openWorkRowProblem").contains("was lost"));
    finishTheOnlyRow(&screen);

    ASSERT_EQ(bar.data().orders.size(), 1);
    const auto& order = bar.data().orders.constBegin().value();
    EXPECT_EQ(order.fulfillments.size(), 1);
    const QList<PosTransaction> lines = bar.takings();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].shopifyOrderName, order.name);
    EXPECT_EQ(lines[0].salePence, 900);
}
