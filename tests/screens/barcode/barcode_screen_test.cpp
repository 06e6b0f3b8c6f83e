/*
 * Exercises the barcode price lookup screen end to end against a fake prices service reached over
 * TLS. A test starts the provider container, builds the screen on it, awaits the screen's search
 * or offers coroutines, and then checks which page of the stacked widget is current and which
 * queries the fake received. Gates that hold back a reply let a test look at the screen mid-search
 * or make answers arrive in the wrong order. The API key lives in a provider shared by the test
 * and the screen, so saving or clearing it there changes what the open screen can do.
 */
#include "screens/barcode/barcode_screen.h"

#include "fakes/fake_prices_api.h"
#include "providers/lookup/prices_api_key_provider.h"
#include "providers/lookup/prices_service_provider.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/cloud/cloud_test_support.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using lookup::BarcodeScreen;

// The first product has no offers, so showing them takes a request by its id. The second brings
// four, of which just the first has an address fit to open: the others have no address, a
// javascript scheme, and an https address with an empty host.
const QByteArray kTwoProducts = R"json({"data": {"products": [
    {"id": "4711", "title": "Heinz Baked Beans 415g", "source": "Tesco", "price": 1.4, "currency": "GBP"},
    {"id": "88", "title": "Beans <b>bold</b>", "offers": [
        {"seller": "Ocado", "price": 1.5, "url": "https://ocado.example/beans"},
        {"seller": "NoLink", "price": 1.6},
        {"seller": "BadLink", "price": 1.7, "url": "javascript:alert(1)"},
        {"seller": "NoHost", "price": 1.8, "url": "https:///path"}]}]}})json";

// The price lookup against the stand-in service, with its key saved on this device.
class BarcodeScreenTest : public StockTakeScreenFixture {
protected:
    void open(bool withKey = true)
    {
        pki = TestPki::shared();
        if (!pki)
            GTEST_SKIP() << TestPki::skipReason().toStdString();
        api = std::make_unique<fakes::FakePricesApi>(pki->serverConfiguration());
        PricesTransport transport;
        transport.baseUrl = api->baseUrl();
        transport.network = &testNetwork();
        transport.tls = pki->clientConfiguration();
        // The transport carries the fake's base URL, so the fake has to be running before the
        // container starts with this override.
        startWith({}, {state::overrideWithValue(pricesTransportProvider, transport)});
        if (withKey)
            await(container->notifier(pricesApiKeyProvider).save(fakes::FakePricesApi::kKey));
        // The key is loaded asynchronously. Waiting here means the first search meets a settled
        // key, or a settled absence of one, and not a provider that is still loading.
        ASSERT_TRUE(processUntil([&] { return !container->read(pricesApiKeyProvider).isLoading(); }));
        screen = new BarcodeScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
    }
    // Returns once the search coroutine has finished, so checks can follow directly. Tests that
    // need to look while a search is still running start the coroutine themselves.
    void search(const QString& text)
    {
        screen->searchField()->setText(text);
        await(screen->search());
    }
    // The cast holds as long as the product list is itself a page of the stack. The empty text
    // sits one level deeper, inside its page, which is why the tests compare with its
    // parentWidget().
    QWidget* shownArea()
    {
        auto* area = screen->productList()->parentWidget();
        return static_cast<QStackedWidget*>(area)->currentWidget();
    }

    TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakePricesApi> api;
    BarcodeScreen* screen = nullptr;
};

TEST_F(BarcodeScreenTest, AnEmptyAnswerShowsTheRawBodyAndAFailureOnlyTheBanner)
{
    open();
    EXPECT_EQ(shownArea(), screen->promptText());
    search(QStringLiteral("   "));
    EXPECT_TRUE(api->received().isEmpty()) << "blanks change nothing";
    EXPECT_EQ(shownArea(), screen->promptText());

    // The spaces around the code are trimmed before it is sent. No answer was set for this query,
    // so the fake replies with its default, an empty product list.
    search(QStringLiteral("  5000157024595 "));
    EXPECT_EQ(api->queries(), QStringList{"5000157024595"});
    EXPECT_EQ(shownArea(), screen->emptyText()->parentWidget());
    EXPECT_TRUE(screen->rawBodyBox()->isVisibleTo(screen));
    EXPECT_EQ(screen->rawBodyBox()->text(), R"({"data":{"products":[]}})");
    // The body comes from the server and is shown verbatim, so markup in it must stay visible as
    // characters and not be rendered.
    EXPECT_EQ(screen->rawBodyBox()->textFormat(), Qt::PlainText);

    api->answer(QStringLiteral("down"), 500, "upstream <i>broke</i>");
    search(QStringLiteral("down"));
    EXPECT_TRUE(screen->errorBanner()->isVisibleTo(screen));
    EXPECT_EQ(screen->errorBanner()->text(), "HTTP 500: upstream <i>broke</i>");
    EXPECT_NE(shownArea(), screen->emptyText()->parentWidget());
    EXPECT_NE(shownArea(), screen->productList());

    // A bare array is valid JSON and comes without an error status, so this reaches the parser and
    // gets its message, not the HTTP one.
    api->answer(QStringLiteral("odd"), "[]");
    search(QStringLiteral("odd"));
    EXPECT_EQ(screen->errorBanner()->text(), "Search failed: The PricesAPI answer is not a JSON object");
}

TEST_F(BarcodeScreenTest, WhileASearchRunsOnlyTheBarShows)
{
    open();
    // Leaves a finished, empty result on the screen, so the checks below prove that a new search
    // hides the earlier page.
    search(QStringLiteral("first"));
    auto gate = std::make_shared<fakes::ReplyGate>();
    api->hold(QStringLiteral("beans"), gate);
    api->answer(QStringLiteral("beans"), kTwoProducts);
    screen->searchField()->setText(QStringLiteral("beans"));
    bool done = false;
    // The lambda is kept in a named variable because a coroutine lambda reads its captures from
    // the closure, which has to outlive the suspended coroutine. The task starts running as soon
    // as it is called.
    auto runningBody = [&]() -> QCoro::Task<> {
        co_await screen->search();
        done = true;
    };
    auto running = runningBody();
    ASSERT_TRUE(processUntil([&] { return api->received().size() == 2; }));
    EXPECT_TRUE(screen->searchProgress()->isVisibleTo(screen));
    EXPECT_FALSE(screen->errorBanner()->isVisibleTo(screen));
    EXPECT_NE(shownArea(), screen->emptyText()->parentWidget());
    EXPECT_NE(shownArea(), screen->promptText());
    EXPECT_NE(shownArea(), screen->productList());
    gate->open();
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_FALSE(screen->searchProgress()->isVisibleTo(screen));
    EXPECT_EQ(shownArea(), screen->productList());
    EXPECT_EQ(screen->productList()->count(), 2);
}

TEST_F(BarcodeScreenTest, OffersAttachedOpenWithoutARequestAndOnlyGoodAddressesOpen)
{
    open();
    api->answer(QStringLiteral("beans"), kTwoProducts);
    search(QStringLiteral("beans"));
    await(screen->loadOffers(1));
    EXPECT_EQ(api->received().size(), 1) << "offers came with the search";
    EXPECT_EQ(shownArea(), screen->offersPanel());
    EXPECT_FALSE(screen->offersLoading()->isVisibleTo(screen));
    EXPECT_EQ(screen->offersList()->count(), 4);
    // Row 0 is the one offer with a usable address; rows 1 to 3 must leave the launcher untouched.
    for (int row = 0; row < 4; ++row)
        screen->openOffer(row);
    EXPECT_EQ(launcher->urls, QList<QUrl>{QUrl("https://ocado.example/beans")});

    screen->backToResults();
    EXPECT_EQ(shownArea(), screen->productList());
    // This answer has "products" at the top level, without the "data" wrapper of the search
    // answer, and is read just as well.
    api->answer(QStringLiteral("4711"), R"({"products": [{"id": "4711", "offers": [{"seller": "Asda", "price": 1.2}]}]})");
    await(screen->loadOffers(0));
    EXPECT_EQ(api->queries().last(), "4711");
    ASSERT_TRUE(screen->offers());
    EXPECT_EQ(screen->offers()->first().seller, "Asda");
}

TEST_F(BarcodeScreenTest, ALateAnswerIsDropped)
{
    open();
    auto gate = std::make_shared<fakes::ReplyGate>();
    api->hold(QStringLiteral("old"), gate);
    api->answer(QStringLiteral("old"), kTwoProducts);
    screen->searchField()->setText(QStringLiteral("old"));
    bool oldDone = false;
    auto olderBody = [&]() -> QCoro::Task<> {
        co_await screen->search();
        oldDone = true;
    };
    auto older = olderBody();
    // The older request must have reached the fake before the newer search starts, or the two
    // would not overlap in the intended order.
    ASSERT_TRUE(processUntil([&] { return api->received().size() == 1; }));
    search(QStringLiteral("new"));
    EXPECT_TRUE(screen->products() && screen->products()->isEmpty());
    gate->open();
    ASSERT_TRUE(processUntil([&] { return oldDone; }));
    // Checked after the older coroutine has ended, so its answer with two products has been
    // handled by then and would show if it were kept.
    EXPECT_TRUE(screen->products()->isEmpty()) << "the older search's answer is not shown";
    EXPECT_EQ(screen->rawBody(), R"({"data":{"products":[]}})");

    // Offers of a product no longer chosen are dropped too.
    api->answer(QStringLiteral("two"), R"({"products": [{"id": "a"}, {"id": "b"}]})");
    search(QStringLiteral("two"));
    auto offersGate = std::make_shared<fakes::ReplyGate>();
    api->hold(QStringLiteral("a"), offersGate);
    api->answer(QStringLiteral("a"), R"({"products": [{"id": "a", "offers": [{"seller": "Late"}]}]})");
    api->answer(QStringLiteral("b"), R"({"products": [{"id": "b", "offers": [{"seller": "Now"}]}]})");
    bool aDone = false;
    auto firstBody = [&]() -> QCoro::Task<> {
        co_await screen->loadOffers(0);
        aDone = true;
    };
    auto first = firstBody();
    // Offers are asked for by product id, so the query "a" shows that the first request is waiting
    // at the gate before the second product is chosen.
    ASSERT_TRUE(processUntil([&] { return api->queries().contains("a"); }));
    screen->backToResults();
    await(screen->loadOffers(1));
    offersGate->open();
    ASSERT_TRUE(processUntil([&] { return aDone; }));
    EXPECT_EQ(screen->selected()->id, "b");
    EXPECT_EQ(screen->offers()->first().seller, "Now");
}

TEST_F(BarcodeScreenTest, WithoutAKeyNothingIsAskedAndAKeyRemovedLeavesTheResults)
{
    open(false);
    search(QStringLiteral("beans"));
    EXPECT_EQ(screen->errorBanner()->text(), "No PricesAPI key configured \u2014 add it in Settings.");
    EXPECT_TRUE(api->received().isEmpty());

    await(container->notifier(pricesApiKeyProvider).save(QStringLiteral("   ")));
    EXPECT_EQ(container->read(pricesServiceProvider), nullptr) << "a key of blanks is no key";
    await(container->notifier(pricesApiKeyProvider).save(fakes::FakePricesApi::kKey));
    api->answer(QStringLiteral("beans"), kTwoProducts);
    search(QStringLiteral("beans"));
    EXPECT_EQ(screen->productList()->count(), 2);
    // Saving an empty string removes the key. Product 4711 would need a request for its offers, so
    // loadOffers gives up before selecting it and the loaded list stays; the one request counted
    // is the search.
    await(container->notifier(pricesApiKeyProvider).save(QString()));
    await(screen->loadOffers(0));
    EXPECT_EQ(api->received().size(), 1) << "no offers request without a key";
    EXPECT_FALSE(screen->selected());
    EXPECT_EQ(shownArea(), screen->productList());
}

TEST_F(BarcodeScreenTest, WithoutAnAddressTheScreenSaysTheServiceIsNotSetUp)
{
    // A default transport has no base URL. The key is saved all the same, so the message can come
    // from the missing address and not from a missing key.
    startWith({}, {state::overrideWithValue(pricesTransportProvider, PricesTransport{})});
    await(container->notifier(pricesApiKeyProvider).save(QStringLiteral("some-key")));
    screen = new BarcodeScreen(*container, &window);
    screen->searchField()->setText(QStringLiteral("beans"));
    await(screen->search());
    EXPECT_EQ(screen->errorBanner()->text(), kPricesNotSetUpMessage);
}

} // namespace
} // namespace ravelin::test
