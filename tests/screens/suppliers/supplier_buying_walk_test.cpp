/*
 * Walks through buying from a supplier on two devices that share one store file: a stock shortfall
 * goes into the cart, the cart becomes a draft order, and invoices are listed by supplier. It is
 * one long test whose steps build on each other, so the cart, orders and invoices made early are
 * still there later. The helpers open a supplier's screen, bring a named tab to the front and
 * click a row's cart button. Results are waited for, because loading and the passing of changes
 * between the devices are asynchronous.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/store_id_provider.h"
#include "screens/purchasing/cart_banner.h"
#include "screens/purchasing/order_summary_tile.h"
#include "screens/purchasing/reorder_cart_sheet.h"
#include "screens/purchasing/stock_list_model.h"
#include "screens/purchasing/stock_row_delegate.h"
#include "screens/purchasing/stock_tab.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "screens/purchasing/supplier_purchase_orders_tab.h"
#include "screens/suppliers/invoice_tab.h"
#include "screens/suppliers/section_card.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "screens/suppliers/supplier_invoice_row.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::SupplierDetailScreen;

namespace {

// Device A with the detail screen in a shell tab of its window; device B is the same
// shop on a second connection to the store's file.
struct SupplierBuyingWalk : SupplierBuyingFixture {
    // The base set-up may skip or fail, and that does not stop this function by itself. Going on
    // would use a container and client that may not be there.
    void SetUp() override
    {
        SupplierBuyingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::LocalDocumentStoreOptions options;
        // The second device learns of the first one's writes by polling the file, so a short
        // interval keeps the waits short.
        options.pollInterval = std::chrono::milliseconds(150);
        // Both devices open the same store.sqlite, but the second has its own store object,
        // sign-in file and device name, so whatever they share must pass through the file.
        onB = &other.start({std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"), options), kStoreId,
            [this] { return now; }, client, {QStringLiteral("supplier_catalogue"), QStringLiteral("tab_prefs")},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue(areaRegistryProvider, applicationAreas()),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth-b.sqlite"), "device-b"))}});
        // The second device must have its suppliers loaded before it is later asked to remove one.
        await(onB->notifier(suppliersProvider).listed());
    }

    // The shell tab is opened first so that activeTabId is the one belonging to this screen. The
    // window is the parent, but the test deletes each screen itself when done with it.
    SupplierDetailScreen* openSupplier(const QString& id)
    {
        TabManagerNotifier& shell = container->notifier(tabManagerProvider);
        shell.openOrFocus("/suppliers/" + id);
        auto* screen = new SupplierDetailScreen(
            *container, router, id, shell.state().activeTabId, suppliers::SupplierTab::contacts, &window);
        screen->resize(window.size());
        screen->show();
        return screen;
    }
    template <typename T>
    T* showTab(SupplierDetailScreen* screen, const QString& title)
    {
        // indexOf gives -1 for a title that is not there, and the null returned lets the caller's
        // assertion stop the test.
        const int at = screen->tabTitles().indexOf(title);
        if (at < 0)
            return nullptr;
        screen->tabs()->setCurrentIndex(at);
        QWidget* page = screen->tabs()->widget(at);
        // The page may be the wanted tab itself or a container around it, so both are tried.
        auto* tab = qobject_cast<T*>(page);
        return tab ? tab : page->findChild<T*>();
    }
    // The cart button is painted by the delegate and is no widget, so the click has to be aimed at
    // its rectangle. Scrolling comes first, because a row outside the viewport could not be hit.
    void pressCart(purchasing::StockTab* tab, const QString& variant)
    {
        const QModelIndex at = tab->model()->index(tab->model()->listRowOf(variant));
        tab->list()->scrollTo(at);
        QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {},
            purchasing::StockRowDelegate::cartButtonRect(tab->list()->visualRect(at)).center());
    }

    // Points to the container that the second device's start() returned by reference; it is not
    // owned here.
    state::ProviderContainer* onB = nullptr;
};

TEST_F(SupplierBuyingWalk, AStockShortfallBecomesADraftOrderThatBothDevicesListAndTheInvoicesFollowTheSupplier)
{
    // Stock: the rows in their tones, the case supplier's line and the cheaper offer.
    SupplierDetailScreen* screen = openSupplier("s1");
    auto* stock = showTab<purchasing::StockTab>(screen, "Stock");
    ASSERT_TRUE(stock);
    ASSERT_TRUE(processUntil([&] { return stock->showsRows(); }));
    QStringList tones;
    // Title and colour go into one string, so a single comparison checks the rows' order as well
    // as their tones.
    for (const StockRow& row : stock->model()->content().rows)
        tones << stockRowTitle(row) + " " + stockLineOf(row).colour.name();
    EXPECT_EQ(tones, (QStringList{"Dark Rum 70cl #ff9800", "Hedgerow Gin 70cl #4caf50", "Sloe Gin 70cl #f44336"}));
    pressCart(stock, rum);
    // The cheaper offer is a hint and does not block: the line is in the cart all the same.
    EXPECT_TRUE(messageShown("Added — but Highland Direct is cheaper at £18.50/btl."));
    ASSERT_EQ(container->read(reorderCartProvider).value("s1").size(), 1);
    EXPECT_EQ(container->read(reorderCartProvider).value("s1").front().casesOrdered, 2);

    // The banner, the sheet and "Create Draft Order": "View" only once the order is stored.
    ASSERT_TRUE(processUntil([&] { return stock->banner()->isVisible(); }));
    // Two cases for £228.00 make £114.00 a case.
    EXPECT_EQ(stock->banner()->summary()->text(), "Reorder cart: 1 product · 2 cases · £228.00");
    purchasing::ReorderCartSheet* sheet = stock->banner()->openSheet();
    ASSERT_TRUE(processUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->title()->text(), "Reorder cart — Speyside Traders");
    EXPECT_EQ(sheet->totalText()->text(), "Total: £228.00");
    // No such button may exist yet, so the one found after the click must come from this order.
    EXPECT_EQ(window.findChild<QPushButton*>("stayingMessageAction"), nullptr);
    sheet->createButton()->click();
    QPushButton* view = nullptr;
    ASSERT_TRUE(processUntil([&] { return (view = window.findChild<QPushButton*>("stayingMessageAction")); }));
    EXPECT_EQ(view->text(), "View");
    ASSERT_EQ(container->read(supplierOrdersProvider).size(), 1);
    const SupplierOrder order = container->read(supplierOrdersProvider).front();
    // Creating the order empties this supplier's cart, so the same lines cannot be ordered twice.
    EXPECT_FALSE(container->read(reorderCartProvider).contains("s1"));
    view->click();
    EXPECT_EQ(frontPath(), "/suppliers/orders/" + order.id);

    // The Stock tab's recent orders and the Purchase Orders tab on A; B's tab lists it live.
    ASSERT_TRUE(processUntil([&] { return stock->model()->recentOrders().size() == 1; }));
    auto* orders = showTab<purchasing::SupplierPurchaseOrdersTab>(screen, "Purchase Orders");
    ASSERT_TRUE(orders);
    ASSERT_EQ(orders->tiles().size(), 1);
    // The date is taken from the fixture's clock, not the system's, so the text does not change
    // with the day of the run.
    const QString today = "1 line  ·  " + now.date().toString("dd/MM/yyyy");
    EXPECT_EQ(orders->tiles()[0]->titleText()->text(), today);
    EXPECT_EQ(orders->tiles()[0]->pill()->text(), "Draft");
    // Runs on the second device's container but sits in the first one's window. As a local it is
    // destroyed before the window, and Qt then takes it off its parent, so it is not deleted
    // twice.
    purchasing::SupplierPurchaseOrdersTab onBTab(*onB, "s1", &window);
    onBTab.show();
    // Given a longer limit, since the order has to be written to the file and then picked up by
    // polling.
    EXPECT_TRUE(processUntil([&] { return onBTab.tiles().size() == 1; }, 10000)) << "B lists A's order live";
    EXPECT_EQ(onBTab.tiles()[0]->titleText()->text(), today);

    // The bottle supplier: the shortfall in bottles at the bottle price; each device
    // keeps its own cart.
    purchasing::StockTab bottleStock(*container, "s2", &window);
    // The size and the showing matter here: the click below needs a laid-out list.
    bottleStock.resize(window.size());
    bottleStock.show();
    ASSERT_TRUE(processUntil([&] { return bottleStock.showsRows(); }));
    pressCart(&bottleStock, rum);
    ASSERT_EQ(container->read(reorderCartProvider).value("s2").size(), 1);
    const SupplierOrderLine bottles = container->read(reorderCartProvider).value("s2").front();
    // With a pack size of 1 a "case" is one bottle, so casesOrdered counts bottles: 7 at £21 make
    // the £147.00 in the banner.
    EXPECT_EQ(bottles.casesOrdered, 7);
    EXPECT_EQ(bottles.unitPrice, 21);
    EXPECT_EQ(bottles.packSize, 1);
    EXPECT_EQ(bottleStock.banner()->summary()->text(), "Reorder cart: 1 product · 7 items · £147.00");
    EXPECT_TRUE(onB->read(reorderCartProvider).isEmpty());

    // Invoice: the invoices carrying this supplier's id, not those of a namesake.
    for (const auto& [id, number] : {std::pair{"s1", "SP-1"}, {"s1", "SP-2"}, {"other", "SP-3"}})
        await(container->notifier(invoicesProvider)
                  .create(Invoice::create({.invoiceDate = now, .supplierId = id, .supplierName = "Speyside Traders",
                      .amount = 96, .invoiceNumber = QString(number)})));
    auto* invoices = showTab<suppliers::InvoiceTab>(screen, "Invoice");
    ASSERT_TRUE(invoices);
    // All three invoices name Speyside Traders but two carry the id s1, so matching by name would
    // give three rows.
    ASSERT_TRUE(processUntil([&] { return invoices->rows().size() == 2; }));
    EXPECT_EQ(invoices->invoicesCard()->title(), "Invoices (2)");
    EXPECT_EQ(invoices->wayInCard()->title(), "Invoice Import");
    delete screen;

    // A service supplier: two tabs, the Invoice tab's "Add invoice".
    screen = openSupplier("svc");
    // A service supplier has nothing to stock or order, so those tabs are missing altogether.
    EXPECT_EQ(screen->tabTitles(), (QStringList{"Contacts", "Invoice"}));
    auto* service = showTab<suppliers::InvoiceTab>(screen, "Invoice");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->wayInCard()->title(), "Add invoice");
    // Invoices of a service supplier are added by hand, so there is no import button to return.
    EXPECT_EQ(service->importButton(), nullptr);
    delete screen;

    // Deleted on B while A's Invoice tab is given its id: the import card and its invoices.
    await(container->notifier(invoicesProvider)
              .create(Invoice::create({.invoiceDate = now, .supplierId = QString("s3"), .supplierName = "Coastal Wines",
                  .amount = 40, .invoiceNumber = QString("CW-9")})));
    onB->notifier(suppliersProvider).remove("s3");
    ASSERT_TRUE(processUntil([&] {
        // Kept in a local so that both iterators come from the same list; two separate reads could
        // give two different ones.
        const QList<Supplier> listed = container->read(suppliersProvider);
        return std::none_of(listed.cbegin(), listed.cend(), [](const Supplier& s) { return s.id == "s3"; });
    }, 10000));
    suppliers::InvoiceTab gone(*container, "s3", &window);
    gone.show();
    // With the supplier no longer listed its kind is unknown, and the tab shows the import card,
    // not the "Add invoice" of a service supplier.
    EXPECT_EQ(gone.wayInCard()->title(), "Invoice Import");
    // The invoice carries the supplier's id itself, so it is still found after the supplier has
    // gone.
    ASSERT_TRUE(processUntil([&] { return gone.rows().size() == 1; }));
    EXPECT_EQ(gone.rows()[0]->numberText()->text(), "Inv CW-9");
}

} // namespace
