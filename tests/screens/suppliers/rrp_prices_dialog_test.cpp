/*
 * Runs the RRP price update from supplier rows through its dialog to a fake online store, and
 * checks the prices, queued labels and messages that result. A test first fills the store, then
 * calls start() to download the catalogue, then run() to launch the update and get its dialog.
 * Clicking a dialog button lets the suspended update go on, and its end is seen when outcome gets
 * a value. The outcome and the on/off calls are kept in the fixture, so a test that runs the
 * update more than once resets outcome in between.
 */
#include "screens/suppliers/rrp_prices_dialog.h"

#include "fakes/fake_shopify_store.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/detached_task.h"
#include "providers/auth_provider.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "supplier_dialog_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::RrpPricesDialog;
using suppliers::RrpRun;

namespace {

// The catalogue tab's RRP update over a window, the device's catalogue downloaded from
// the fake online store (or no connection at all).
class RrpPricesDialogTest : public SupplierDialogFixture {
protected:
    // Call this after the store has its products and variants, since the catalogue is downloaded
    // here. A null client is how the device is told it has no connection.
    void start(bool connected)
    {
        std::shared_ptr<ShopifyClient> client;
        if (connected) {
            ShopifyTransport transport;
            transport.baseUrl = store.baseUrl();
            client = std::make_shared<ShopifyClient>(
                store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
        }
        device.start({refusing, kStore, client, {auth()}});
        started = true;
        await(container().notifier(productsProvider).downloadAll());
        // Waits until the cached list is as long as the store's, so that an update is not started
        // against a partly filled catalogue.
        ASSERT_TRUE(processUntil([&] { return container().read(allProductsCachedProvider).valueOr({}).size() ==
                                              store.productIds().size(); }));
        router.setState({AuthStatus::loggedIn, false, true, false});
        window.resize(900, 700);
        window.show();
    }
    // A derived destructor runs before the members and the base are destroyed, so the store and
    // the device are still there while a running load finishes. Without start() there is no load
    // to wait for.
    ~RrpPricesDialogTest() override
    {
        if (started)
            processUntil([&] { return !container().read(productsProvider).isLoading(); });
    }

    state::ProviderOverride auth()
    {
        // The template argument names the interface pointer, so the override has the type of the
        // service and not of the embedded class made here.
        return state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-a"));
    }

    // A row is tied to the catalogue by its product and variant ids; an rrp of 0 stands for a row
    // without one.
    SupplierProduct row(const QString& name, const QString& productId, const QString& variantId, double rrp)
    {
        SupplierProduct made = catalogueRow("S1", std::nullopt, name);
        made.rrp = rrp;
        made.shopifyProductId = productId;
        made.shopifyVariantId = variantId;
        return made;
    }

    // Starts the update and gives the dialog it opens, none when it opens none.
    RrpPricesDialog* run(const QList<SupplierProduct>& rows)
    {
        // The fixture and the rows are passed as parameters, not captured. A coroutine's frame
        // keeps its parameters, while captures live in the lambda object, which is gone once this
        // statement ends and would dangle after the first suspension.
        platform::startDetached(
            [](RrpPricesDialogTest* self, QList<SupplierProduct> rows) -> QCoro::Task<> {
                self->outcome = co_await suppliers::setRrpPrices(self->container(), self->router, "S1", rows,
                    &self->window, [self](bool on) { self->updating.append(on); });
            }(this, rows),
            "test");
        // No events are processed before this lookup, so the dialog is found only if the update
        // opens it before first suspending.
        return window.findChild<RrpPricesDialog*>();
    }

    // Joins the texts of each row's labels, so one string holds both the name and the price
    // change.
    static QStringList lines(RrpPricesDialog* dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog->list()->count(); ++i) {
            QStringList parts;
            for (const QLabel* label : dialog->list()->itemWidget(dialog->list()->item(i))->findChildren<QLabel*>())
                parts.append(label->text());
            texts.append(parts.join(" | "));
        }
        return texts;
    }

    // Messages that stay until dismissed have another object name and are not gathered here.
    QStringList transientMessagesOf() const
    {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>("transientMessage"))
            texts.append(label->text());
        return texts;
    }

    fakes::FakeShopifyStore store;
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    // Empty while an update is running; the tests wait for it to be filled.
    std::optional<RrpRun> outcome;
    // The on and off calls in the order they came, so a missing "off" or a repeated "on" shows.
    QList<bool> updating;
    bool started = false;
};

} // namespace

TEST_F(RrpPricesDialogTest, ListsTheVariantsAndUpdatesInTheChosenModeWithViewLabels)
{
    const QString gin = store.addProduct("Gin 70cl", {"24.50"});
    const QString rum = store.addProduct("Rum", {"30.00"});
    const QString ginVariant = store.product(gin).variantIds[0];
    const QString rumVariant = store.product(rum).variantIds[0];
    // Set before start() so that the download carries it. A variant title of its own is added to
    // the product's name, as in "Rum · 35cl", while the gin's line has no such suffix.
    store.variant(rumVariant).title = "35cl";
    // An existing compare-at price of 30.00 shows that the update replaces it with 27.50 rather
    // than filling only empty ones.
    store.variant(ginVariant).compareAtPrice = "30.00";
    start(true);

    // The third row has no RRP and must drop out, leaving two lines. The first line also shows
    // that the name comes from the catalogue, "Gin 70cl", not from the supplier's row, "Gin".
    RrpPricesDialog* dialog = run({row("Gin", gin, ginVariant, 27.5), row("Rum", rum, rumVariant, 32),
        row("Unpriced", gin, ginVariant, 0)});
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Set RRP Prices");
    EXPECT_EQ(dialog->width(), 480);
    EXPECT_EQ(lines(dialog), (QStringList{"Gin 70cl | £24.50 → £27.50", "Rum · 35cl | £30.00 → £32.00"}));
    EXPECT_EQ(dialog->sellAtButton()->text(), "Sell at RRP");
    EXPECT_TRUE(dialog->sellAtButton()->isChecked());
    EXPECT_EQ(dialog->explanation()->text(), "Sets Shopify price = RRP. Clears any compare-at price.");
    dialog->compareAtButton()->click();
    EXPECT_EQ(dialog->compareAtButton()->text(), "Mark as RRP (sell below)");
    EXPECT_FALSE(dialog->sellAtButton()->isChecked());
    EXPECT_EQ(dialog->explanation()->text(), "Sets compare-at price = RRP. Selling price stays the same.");
    dialog->updateButton()->click();

    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, RrpRun::updated);
    EXPECT_EQ(updating, (QList<bool>{true, false}));
    // In compare-at mode the RRP of 27.50 goes to the compare-at price and the selling price keeps
    // its 24.50.
    EXPECT_EQ(store.variant(ginVariant).price, "24.50");
    EXPECT_EQ(store.variant(ginVariant).compareAtPrice, "27.50");
    // One label is stored for each of the two updated variants.
    EXPECT_EQ(await(container().read(priceLabelRepositoryProvider)->getAll()).records.size(), 2);
    auto* message = window.findChild<QLabel*>("stayingMessageText");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "2 prices updated. 2 labels queued.");
    auto* viewLabels = window.findChild<QPushButton*>("stayingMessageAction");
    ASSERT_NE(viewLabels, nullptr);
    EXPECT_EQ(viewLabels->text(), "View Labels");
    viewLabels->click();
    EXPECT_EQ(router.location(), "/price-labels");
}

TEST_F(RrpPricesDialogTest, NothingToUpdateCancelAndNoConnectionChangeNothing)
{
    const QString gin = store.addProduct("Gin 70cl", {"24.50"});
    const QString ginVariant = store.product(gin).variantIds[0];
    start(true);

    // The variant id is real but the product id is not in the catalogue, so the row matches
    // nothing and no dialog opens.
    EXPECT_EQ(run({row("Unmapped", "gid://shopify/Product/404", ginVariant, 27.5)}), nullptr);
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, RrpRun::nothingToUpdate);

    outcome.reset();
    RrpPricesDialog* dialog = run({row("Gin", gin, ginVariant, 27.5)});
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton()->click();
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, RrpRun::cancelled);
    // Covers both runs so far: neither an empty update nor a cancelled one may switch the updating
    // state on.
    EXPECT_TRUE(updating.isEmpty());
    EXPECT_EQ(store.variant(ginVariant).price, "24.50");

    // The cached catalogue stays while the connection goes.
    device.start({refusing, kStore, nullptr, {auth()}});
    // The restarted device has to load its cached catalogue first; without it the row would match
    // nothing and no dialog would open.
    ASSERT_TRUE(processUntil([&] { return !container().read(allProductsCachedProvider).valueOr({}).isEmpty(); }));
    // Drops the earlier download from the log, so the later check for no operations speaks of the
    // failed update alone.
    store.clearLog();
    outcome.reset();
    dialog = run({row("Gin", gin, ginVariant, 27.5)});
    ASSERT_NE(dialog, nullptr);
    dialog->updateButton()->click();
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, RrpRun::failed);
    EXPECT_EQ(transientMessagesOf(), QStringList{"Error updating prices: Not connected to Shopify"});
    EXPECT_TRUE(store.operations().isEmpty());
    // Labels must not be queued for prices that were never changed.
    EXPECT_TRUE(await(container().read(priceLabelRepositoryProvider)->getAll()).records.isEmpty());
}
