/*
 * Sets up a signed-in till against a fake online store and gives tests short ways to fill the
 * cart, change stored data and work the panel. The boxes are opened first, then the provider
 * container starts with the fixture's overrides, then the sign-in follows. Helpers that change
 * stored data wait in the event loop until the container shows the change, so a test can go
 * straight on. The panel and the shell refer to the container, so they are destroyed before it is
 * replaced or torn down. The shell fixture puts the whole program on top of the same container.
 */
#include "till_fixture.h"

#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "registry/application_areas.h"

#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "providers/accounting_config_provider.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/operation_journal.h"
#include "providers/pos/sale_journal_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "services/online_store/shopify_client.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QLabel>

namespace ravelin::test {

namespace {

// A free function taking its argument by value, so the coroutine's own frame holds the catalogue.
// A lambda written as a coroutine would keep it in the lambda object, which may be gone when the
// body runs.
QCoro::Task<CachedCatalogue> ready(CachedCatalogue cached) { co_return cached; }

} // namespace

namespace {
// The reads after a lost answer, shortened.
const LostAnswerPauses kTillPauses{{std::chrono::milliseconds(50), std::chrono::milliseconds(100), std::chrono::milliseconds(200)}};
} // namespace

void TillFixture::SetUp()
{
    SignedInStore::SetUp();
    // These boxes are opened before start() builds the container that works with them.
    await(boxes.open(PosCartNotifier::kBox));
    await(boxes.open(SaleJournalStore::kBox));
    await(boxes.open(OperationJournal::kBox));
    await(boxes.open(ParkedCartsNotifier::kBox));
    window.resize(900, 700);
    ShopifyTransport transport;
    // Sends the real client's requests to the fake store, so its queries and parsing are exercised
    // too.
    transport.baseUrl = shop.baseUrl();
    client = std::make_shared<ShopifyClient>(shop.domain(), shop.accessToken(), ShopifyClient::kApiVersion, transport);
    start({state::overrideWithValue(shopifyClientProvider, client),
        state::overrideWithValue(areaRegistryProvider, applicationAreas()),
        state::overrideWithValue(lostAnswerPausesProvider, kTillPauses)});
    signIn();
}

void TillFixture::TearDown()
{
    // The panel refers to the container, so it goes before the base class tears down. A test that
    // never showed a panel deletes null, which does nothing.
    delete panel;
    panel = nullptr;
    SignedInStore::TearDown();
}

// Looked up on each call because restart() replaces the container. A reference kept from before a
// restart dangles.
PosCartNotifier& TillFixture::cart() { return container->notifier(posCartProvider); }

ParkedCartsNotifier& TillFixture::parked() { return container->notifier(parkedCartsProvider); }

void TillFixture::addGin(double price) { cart().addItem("Gin", kShop, kGin, "70cl", price, std::nullopt); }

// The rate is in pounds, so 0.01 makes a point worth 1p. The configuration is invalidated to force
// a fresh read, and the wait ends once that read carries the new rate.
void TillFixture::setPointValue(double poundsPerPoint)
{
    await(store->set(collection("config/accounting"), {{"loyaltyRedemptionRate", poundsPerPoint}}));
    container->invalidate(accountingConfigProvider);
    ASSERT_TRUE(processUntil(
        [&] { return container->read(accountingConfigProvider).config.loyaltyRedemptionRate == poundsPerPoint; }));
}

void TillFixture::setAccount(const QString& customerId, qint64 points)
{
    // The id passes through safeId to become part of the path, while the stored field keeps the
    // customer's id unchanged.
    await(store->set(collection("loyalty/" + LoyaltyAccount::safeId(customerId)),
        {{"customerId", customerId}, {"customerName", "Someone"}, {"pointsBalance", points}}));
}

void TillFixture::attachWithAccount(const QString& customerId, const QString& name, qint64 points)
{
    // The account is written before the customer is attached, so it is there when the cart looks
    // for it.
    setAccount(customerId, points);
    cart().setCustomer(customerId, name, std::nullopt);
    ASSERT_TRUE(processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
}

// Restarts the container, so call it before showing a panel or keeping a reference to a notifier.
void TillFixture::setCatalogue(const QList<ShopifyProduct>& products)
{
    Catalogue catalogue;
    for (const ShopifyProduct& product : products)
        catalogue.append(makeProductRecord(product));
    Catalogue bar;
    for (const ProductRecord& product : catalogue) {
        // The bar's list is the part of the catalogue whose titles contain this name; the other
        // products appear only in the full list.
        if (product->title.contains("Brindle's Bar"))
            bar.append(product);
    }
    const CachedCatalogue cached = CachedCatalogue::of(catalogue);
    // The full list, the bar's list and the cached copy are replaced together so that they agree.
    // The lambda holds its own copy because it is called after this method has returned.
    restart({state::overrideWithValue(allProductsUnfilteredProvider, state::AsyncValue<Catalogue>::data(catalogue)),
        state::overrideWithValue(barProductsProvider, state::AsyncValue<Catalogue>::data(bar)),
        state::overrideProvider(cachedCatalogueProvider,
            std::function<QCoro::Task<CachedCatalogue>(state::Ref&)>([cached](state::Ref&) { return ready(cached); }))});
}

void TillFixture::restart(std::vector<state::ProviderOverride> overrides)
{
    // The panel holds a reference to the container, so it must go first. Dialogs opened from it go
    // with it.
    delete panel;
    panel = nullptr;
    container.reset();
    // A later override of one provider replaces an earlier one.
    std::vector<state::ProviderOverride> all{state::overrideWithValue(shopifyClientProvider, client),
        state::overrideWithValue(areaRegistryProvider, applicationAreas()),
        state::overrideWithValue(lostAnswerPausesProvider, kTillPauses)};
    // Appended last so the caller's overrides win, for example a null client in place of the
    // fixture's to play a till without a connection.
    std::move(overrides.begin(), overrides.end(), std::back_inserter(all));
    start(std::move(all));
    // There is no second signIn() here: the new container has to reach loggedIn from what the
    // earlier sign-in left behind.
    container->notifier(authNotifierProvider).refresh();
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedIn; }));
}

QString TillFixture::addGiftCard(const QString& code, qint64 balancePence, bool enabled, const QString& note)
{
    fakes::FakeShopifyData::GiftCard card;
    card.code = code;
    // Initial value and balance are equal, as on a card that has not been spent from.
    card.initialPence = balancePence;
    card.balancePence = balancePence;
    card.enabled = enabled;
    card.note = note;
    return shop.data().addGiftCard(card);
}

CartPanel* TillFixture::showPanel(CartSection section, bool compact)
{
    // One panel exists at a time, so pointers to the previous one or its dialogs are invalid after
    // this call.
    delete panel;
    panel = new CartPanel(*container, section, compact, &window);
    panel->resize(window.size());
    window.show();
    panel->show();
    // The condition is never met; the call only gives the event loop time to show and lay out the
    // panel.
    processUntil([] { return false; }, 10);
    return panel;
}

void TillFixture::startOnStore(std::vector<state::ProviderOverride> overrides)
{
    for (const QStringView name : platform::kStartupBoxes)
        await(boxes.open(name.toString()));
    // Put at the front so that an override from the caller for the same provider still replaces
    // it.
    overrides.insert(overrides.begin(), state::overrideWithValue(networkAccessProvider, &network));
    restart(std::move(overrides));
    await(container->notifier(productsProvider).downloadAll());
    // A list still loading counts as empty, so the wait goes on until as many products are present
    // as the store holds.
    ASSERT_TRUE(processUntil(
        [&] { return container->read(allProductsUnfilteredProvider).valueOr({}).size() == shop.productIds().size(); }));
}

void TillFixture::press(QWidget* in, const QString& name)
{
    // Lets pending shows and hides take effect first, since only visible buttons count. If several
    // match, the last one found is pressed.
    processUntil([] { return false; }, 1);
    QAbstractButton* found = nullptr;
    for (QAbstractButton* button : in->findChildren<QAbstractButton*>(name)) {
        if (button->isVisible())
            found = button;
    }
    // A failed assertion leaves only this method, so the calling test carries on after it.
    ASSERT_NE(found, nullptr) << name.toStdString();
    found->click();
}

QString TillFixture::shownText(const QString& name) const
{
    // Takes the first visible label, without waiting. An empty result can mean an empty label as
    // well as none shown.
    for (const QLabel* label : panel->findChildren<QLabel*>(name)) {
        if (label->isVisible())
            return label->text();
    }
    return {};
}

bool TillFixture::shows(const QString& name) const
{
    for (const QWidget* widget : panel->findChildren<QWidget*>(name)) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// Defined here because the header only declares the two classes its unique_ptrs own, and
// destroying them needs the full types.
TillShellFixture::~TillShellFixture() = default;

void TillShellFixture::showShell()
{
    mainWindow = std::make_unique<app::MainWindow>();
    root = std::make_unique<app::RavelinApp>(*container, *mainWindow, app::RavelinApp::Options{60'000});
    mainWindow->resize(1280, 800);
    mainWindow->show();
    ASSERT_TRUE(reaches("/"));
}

void TillShellFixture::TearDown()
{
    // The program refers to both the window and the container, so it goes first, then the window,
    // and the container last in the base class.
    root.reset();
    mainWindow.reset();
    TillFixture::TearDown();
}

bool TillShellFixture::reaches(const QString& location)
{
    // Gives false when the wait runs out, leaving the caller to assert.
    return processUntil([&] { return root->router().location() == location; });
}

// Refers to the notifier's own state, so call it again after the tabs change rather than keeping
// the result.
const TabManagerState& TillShellFixture::tabs() { return container->notifier(tabManagerProvider).state(); }

QList<QWidget*> TillShellFixture::tabScreens()
{
    QList<QWidget*> out;
    for (const AppTab& tab : tabs().tabs)
        out.append(root->shell()->contentArea()->screen(tab.id));
    return out;
}

} // namespace ravelin::test
