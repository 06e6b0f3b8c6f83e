// A till killed (SIGKILL) at each call of a sale to the online store, before the store
// did it or after (a tab's payment also at moments drawn at random), and started again
// on the same disk: the sale it resumes is one order, one debit, one card issued, one
// settlement line and the right points, and leaves no open draft, nothing unfinished in
// the journal and an empty cart; a bottle transfer (and the bar product made for it)
// killed at its calls moves the bottles once and makes one product. The till runs as a second process of this
// test (the disabled test below) against the fake store this process serves.
#include "fakes/fake_shopify_store.h"
#include "models/pos/loyalty_account.h"
#include "models/pos/pos_settlement.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/auth_provider.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/loyalty_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/pos/sale_journal_store.h"
#include "repositories/firestore_membership_repository.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/desktop_stand_ins.h"
#include "support/manual_timers.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// runTill hands these two variables to the child process: the folder that serves as its disk, and
// the store's ids as JSON. The disabled test stops at its first check when the folder is missing,
// so turning disabled tests on by hand does not ring up a sale.
const char* const kHomeVariable = "RAVELIN_KILLED_TILL_HOME";
const char* const kIdsVariable = "RAVELIN_KILLED_TILL_IDS";
// What the till prints as it hands a payment to the sale road.
const QByteArray kPayingMarker = "paying now";
// The shop domain set in SetUp with its dots turned to underscores. The membership is saved under
// this id and collection() builds its paths from it, so the domain and the id have to change
// together.
const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
const QString kEmail = QStringLiteral("owner@kestrel.example");
const QString kPassword = QStringLiteral("correct horse");
// Both runs of the till use this as their clock, so a sale started before the kill and finished
// after it lands on one day, 2025-06-02. The settlement document is read back under that date;
// move the clock and the path must follow.
const QDateTime kNow(QDate(2025, 6, 2), QTime(10, 0));

QString collection(const QString& name) { return "stores/" + kStoreId + "/" + name; }

// The store's ids the till needs, handed to the second process.
struct Ids {
    QString baseUrl, domain, token, shopLocation, barLocation, gin, cardOf25, cardOf10, ann, tenderCard, barGin;
    QString ginProduct, ginItem, barGinProduct, barGinItem;
    QString mode; // "sale", "tab", "transfer" (bottles to the bar), "newProduct" (a bar product made first)

    // Each key written here is read by the same name in fromJson. A key missing on one side comes
    // out as an empty string there, with no error at the place of the mistake.
    QByteArray toJson() const
    {
        return QJsonDocument(QJsonObject{{"baseUrl", baseUrl}, {"domain", domain}, {"token", token},
                                 {"shopLocation", shopLocation}, {"barLocation", barLocation}, {"gin", gin},
                                 {"cardOf25", cardOf25}, {"cardOf10", cardOf10}, {"ann", ann}, {"tenderCard", tenderCard},
                                 {"barGin", barGin}, {"ginProduct", ginProduct}, {"ginItem", ginItem},
                                 {"barGinProduct", barGinProduct}, {"barGinItem", barGinItem}, {"mode", mode}})
            .toJson(QJsonDocument::Compact);
    }
    static Ids fromJson(const QByteArray& bytes)
    {
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        // Aggregate initialisation goes by position, so these values must stand in the order the
        // members are declared. All of them are QStrings: two swapped still compile, and the till
        // would, say, use a product id as a variant id.
        return {o["baseUrl"].toString(), o["domain"].toString(), o["token"].toString(), o["shopLocation"].toString(),
            o["barLocation"].toString(), o["gin"].toString(), o["cardOf25"].toString(), o["cardOf10"].toString(),
            o["ann"].toString(), o["tenderCard"].toString(), o["barGin"].toString(), o["ginProduct"].toString(),
            o["ginItem"].toString(), o["barGinProduct"].toString(), o["barGinItem"].toString(), o["mode"].toString()};
    }
};

struct Row {
    const char* name;
    const char* operation; // empty: at a moment drawn at random
    bool afterTheStoreDidIt;
    const char* mode = "sale";
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The store lives in this process and the disk in a temporary folder, so both outlast a killed
// till. That is what lets the second run meet the state the first one left behind.
class SaleKilled : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        shop.data().shop.domain = QStringLiteral("kestrel.myshopify.com");
        ids.baseUrl = shop.baseUrl().toString();
        ids.domain = shop.domain();
        ids.token = shop.accessToken();
        ids.shopLocation = shop.addLocation("Shop");
        ids.barLocation = shop.addLocation("Brindle's Bar");
        ids.ginProduct = shop.addProduct("Kestrel Gin 70cl", {"30.00"});
        ids.gin = shop.product(ids.ginProduct).variantIds[0];
        ids.ginItem = shop.variant(ids.gin).itemId;
        shop.stock(ids.ginItem, ids.shopLocation, 10);
        const QString cards = shop.addProduct("Kestrel Gift Card", {"25.00", "10.00"});
        ids.cardOf25 = shop.product(cards).variantIds[0];
        ids.cardOf10 = shop.product(cards).variantIds[1];
        ids.ann = shop.addCustomer({.firstName = "Ann", .lastName = "Lee", .email = "ann@example.com"});
        fakes::FakeShopifyData::GiftCard card;
        card.code = QStringLiteral("kestrelcard00ab12");
        // £100 on the card the customer pays with. The sale takes £5 off it, so 9,500 pence must
        // be left; a second debit would show as 9,000.
        card.initialPence = 10'000;
        card.balancePence = 10'000;
        ids.tenderCard = shop.data().addGiftCard(card);
        ids.barGinProduct = shop.addProduct("Brindle's Bar Gin 25ml", {"4.50"});
        ids.barGin = shop.product(ids.barGinProduct).variantIds[0];
        ids.barGinItem = shop.variant(ids.barGin).itemId;
        shop.stock(ids.barGinItem, ids.barLocation, 10);
        ids.mode = QLatin1String(GetParam().mode);

        // This store and the sign-in service are locals on the same file the till will use. They
        // are gone when SetUp returns, before a till process starts, and the account, membership
        // and points they wrote stay on the disk.
        auto store = std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite"));
        platform::EmbeddedAuthService auth(home.filePath("store.sqlite"), "device-1");
        const QString uid = await(auth.registerAccount(kEmail, kPassword)).uid;
        await(FirestoreMembershipRepository(store).save(uid, {kStoreId, StoreMembership::kAdmin, kEmail}));
        await(store->set(collection("loyalty/" + LoyaltyAccount::safeId(ids.ann)),
            {{"customerId", ids.ann}, {"customerName", "Ann Lee"}, {"pointsBalance", qint64(500)}}));
    }

    // Runs the till until it ends, or kills it once the store has heard `killAt`, or,
    // with `afterRequests`, once the store has heard that many requests.
    QProcess::ExitStatus runTill(const QString& killAt = {}, qsizetype afterRequests = 0)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kHomeVariable), home.path());
        environment.insert(QString::fromLatin1(kIdsVariable), QString::fromUtf8(ids.toJson()));
        QProcess till;
        till.setProcessEnvironment(environment);
        till.setProcessChannelMode(QProcess::MergedChannels);
        // The till is this same executable run again. Its test is named DISABLED_ so that an
        // ordinary run passes it by, so both the flag that runs disabled tests and the filter that
        // picks this one are needed.
        till.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=KilledTill.DISABLED_PaysOrFinishesTheSale"});
        const qsizetype heard = shop.operations().count(killAt);
        qsizetype requests = -1; // counted from the payment's start, which the till says
        const bool ended = processUntil(
            [&] {
                output += till.readAll();
                // Requests made while signing in or opening the tab do not count. If the store had
                // heard 12 when the marker appeared and afterRequests is 2, the kill comes at 14.
                // output is kept from run to run, so the marker of an earlier run would match at
                // once: only the first run may pass afterRequests.
                if (requests < 0 && output.contains(kPayingMarker))
                    requests = shop.operations().size();
                const bool reached = (!killAt.isEmpty() && shop.operations().count(killAt) > heard)
                    || (afterRequests > 0 && requests >= 0 && shop.operations().size() >= requests + afterRequests);
                // On Unix kill() sends SIGKILL: no destructor runs and no buffer is flushed, so
                // the next run finds only what had already been written to disk. A till that ended
                // by itself just before is left alone and reports its own exit.
                if (reached && till.state() == QProcess::Running)
                    till.kill();
                return till.state() == QProcess::NotRunning;
            },
            // A second program as large as this one may be slow to start on a loaded machine.
            120000);
        output += till.readAll();
        if (!ended) {
            // A till killed for running out of time also reports CrashExit, just as one killed on
            // purpose does. The added failure tells them apart; it is not an ASSERT because those
            // cannot be used in a function that returns a value.
            till.kill();
            till.waitForFinished();
            ADD_FAILURE() << "the till did not end";
        }
        exitCode = till.exitCode();
        return till.exitStatus();
    }

    QTemporaryDir home;
    FakeShopifyStore shop;
    Ids ids;
    QByteArray output;
    int exitCode = -1;
};

TEST_P(SaleKilled, TheRestartedTillFinishesTheSaleOnceWithNothingDoneTwice)
{
    const Row& row = GetParam();
    const QString mode = QLatin1String(row.mode);
    if (*row.operation == 0) {
        // A moment drawn at random: after some of the requests a tab's payment makes.
        const unsigned seed = QRandomGenerator::system()->generate();
        // Gives 1, 2 or 3: a seed of 7 leaves 1 over, so the till is killed after 2 requests. The
        // trace prints the number and the seed, so a failing moment can be set by hand again.
        const qsizetype after = 1 + qsizetype(seed % 3);
        SCOPED_TRACE("killed after " + std::to_string(after) + " requests (seed " + std::to_string(seed) + ")");
        ASSERT_EQ(runTill({}, after), QProcess::CrashExit) << output.toStdString();
    } else {
        // Slow lets the store do the work and keeps the answer for ten minutes, longer than the
        // two minutes runTill waits, so the till cannot learn the outcome before it is killed.
        // Silent leaves the work undone. Either way the call counts as heard, which triggers the
        // kill.
        if (row.afterTheStoreDidIt)
            shop.inject({.kind = Fault::Kind::Slow, .match = row.operation, .delayMs = 600'000});
        else
            shop.inject({.kind = Fault::Kind::Silent, .match = row.operation});
        ASSERT_EQ(runTill(row.operation), QProcess::CrashExit) << output.toStdString();
        ASSERT_EQ(shop.operations().count(row.operation), 1) << output.toStdString();
    }
    shop.clearFaults();

    ASSERT_EQ(runTill(), QProcess::NormalExit);
    // The till's own checks, such as one receipt and no failures, run in the other process. Its
    // exit code is how they reach this test: GoogleTest returns non-zero when one fails, and the
    // collected output says which.
    ASSERT_EQ(exitCode, 0) << output.toStdString();

    fakes::FakeShopifyData& data = shop.data();
    // Opened only now that the till has ended, so these boxes show what it left on disk and no two
    // processes have them open at once.
    platform::BoxStore boxes;
    boxes.init(home.path());
    await(boxes.open(OperationJournal::kBox));
    await(boxes.open(PosCartNotifier::kBox));
    OperationJournal journal(boxes.box(OperationJournal::kBox), [] { return kNow; });
    for (const OperationEntry& entry : journal.entries())
        EXPECT_EQ(entry.state, OperationEntry::State::done) << entry.label.toStdString() << ": nothing left unfinished";
    if (mode == "transfer" || mode == "newProduct") {
        EXPECT_EQ(data.items[ids.ginItem].levels[ids.shopLocation].available, 8) << "two bottles moved, once";
        qsizetype barProducts = 0;
        QString barProduct = ids.barGinProduct;
        // Looks through the whole catalogue, so a product created a second time by the restarted
        // till is counted. When one is found the stock check moves to it; otherwise it stays on
        // the bar gin stocked in SetUp.
        for (const QString& id : shop.productIds()) {
            if (shop.product(id).title == "Brindle's Bar - Kestrel Gin 2.5cl") {
                ++barProducts;
                barProduct = id;
            }
        }
        EXPECT_EQ(barProducts, mode == "newProduct" ? 1 : 0) << "one bar product made";
        const QString barItem = shop.variant(shop.product(barProduct).variantIds[0]).itemId;
        // Two bottles bring 26 shots each. The existing bar gin had 10, so 62 are expected; a new
        // product starts from nothing and must have 52. Done twice, the transfer would add 104.
        EXPECT_EQ(data.items[barItem].levels[ids.barLocation].available, (mode == "newProduct" ? 0 : 10) + 52)
            << "52 shots at the bar, once";
        return;
    }
    EXPECT_EQ(data.orders.size(), 1) << "one order";
    if (data.orders.size() == 1) {
        EXPECT_EQ(data.fulfillmentStatus(*data.orders.cbegin()), "FULFILLED");
    }
    qsizetype openDrafts = 0;
    for (const auto& draft : data.draftOrders)
        openDrafts += draft.status == QStringLiteral("OPEN") ? 1 : 0;
    EXPECT_EQ(openDrafts, 0) << "no draft left open";
    platform::LocalDocumentStore store(home.filePath("store.sqlite"));
    const QVariantMap day = await(store.get(collection("posSettlements/2025-06-02"))).data;
    EXPECT_EQ(day.value(PosSettlement::kTransactionCount).toLongLong(), 1) << "one settlement line";
    const qint64 points
        = await(store.get(collection("loyalty/" + LoyaltyAccount::safeId(ids.ann)))).data.value("pointsBalance").toLongLong();
    if (mode == "tab") {
        // Two bar gins at £4.50. The tab is opened without a customer, so Ann's 500 points must
        // stay as they were.
        EXPECT_EQ(day.value(PosSettlement::kCardSalesPence).toLongLong(), 900);
        EXPECT_EQ(points, 500);
    } else {
        // £30 of gin and gift cards of £25 and £10 make £65; £2 of points and £5 from the gift
        // card leave £58 in cash. The £60 handed over is not what is recorded.
        EXPECT_EQ(day.value(PosSettlement::kCashSalesPence).toLongLong(), 5800);
        EXPECT_EQ(data.findGiftCard(ids.tenderCard)->balancePence, 9500) << "one debit of £5";
        // The card from SetUp and one new one, although the cart has two gift card lines.
        EXPECT_EQ(data.giftCards.size(), 2) << "one card issued";
        EXPECT_EQ(points, 500 - 200 + 63) << "200 redeemed and 63 earned, once each";
        EXPECT_FALSE(boxes.box(PosCartNotifier::kBox).contains("data")) << "the cart is empty";
    }
}

// The names become part of the test names, so GoogleTest needs them unique and made of letters and
// digits. A row that gives no mode is a till sale. An operation must be one the till calls in that
// mode, or the first run ends by itself and the CrashExit check fails.
INSTANTIATE_TEST_SUITE_P(EachStoreStep, SaleKilled,
    ::testing::Values(Row{"BeforeTheDraft", "CreateBarTab", false}, Row{"AfterTheDraft", "CreateBarTab", true},
        Row{"BeforeTheCompletion", "CompleteDraftOrder", false}, Row{"AfterTheCompletion", "CompleteDraftOrder", true},
        Row{"BeforeTheFulfilment", "FulfillOrder", false}, Row{"AfterTheFulfilment", "FulfillOrder", true},
        Row{"BeforeTheDebit", "DebitGiftCard", false}, Row{"AfterTheDebit", "DebitGiftCard", true},
        Row{"BeforeTheCardIsIssued", "IssueGiftCard", false}, Row{"AfterTheCardIsIssued", "IssueGiftCard", true},
        Row{"ATabBeforeItsCompletion", "CompleteDraftOrder", false, "tab"},
        Row{"ATabAfterItsCompletion", "CompleteDraftOrder", true, "tab"},
        Row{"ATabBeforeItsFulfilment", "FulfillOrder", false, "tab"},
        Row{"ATabAfterItsFulfilment", "FulfillOrder", true, "tab"},
        Row{"ATabAtARandomMoment", "", false, "tab"}, Row{"ATabAtAnotherRandomMoment", "", false, "tab"},
        Row{"ATransferBeforeItsMove", "MoveInventory", false, "transfer"},
        Row{"ATransferAfterItsMove", "MoveInventory", true, "transfer"},
        Row{"ATransferAfterItsCost", "UpdateItemCost", true, "transfer"},
        Row{"ANewBarProductBeforeItIsMade", "ProductCreate", false, "newProduct"},
        Row{"ANewBarProductAfterItIsMade", "ProductCreate", true, "newProduct"},
        Row{"ANewBarProductsTransferAfterItsMove", "MoveInventory", true, "newProduct"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The till of the test above: its own process on the test's disk. With a sale journaled
// it finishes that sale; otherwise it rings up the sale and pays for it. It ends when
// the receipt would be shown (or is killed before).
TEST(KilledTill, DISABLED_PaysOrFinishesTheSale)
{
    const QString homePath = qEnvironmentVariable(kHomeVariable);
    ASSERT_FALSE(homePath.isEmpty()) << "runs only as the second process of another test";
    const Ids ids = Ids::fromJson(qEnvironmentVariable(kIdsVariable).toUtf8());
    platform::CrashLog::init();
    auto store = std::make_shared<platform::LocalDocumentStore>(homePath + "/store.sqlite");
    auto prefs = std::make_shared<platform::Preferences>(homePath + "/prefs.ini");
    auto auth = std::make_shared<platform::EmbeddedAuthService>(homePath + "/store.sqlite", "device-1");
    auto secrets = std::make_shared<platform::MemorySecureStore>();
    platform::BoxStore boxes;
    boxes.init(homePath);
    for (const QString& box : {PosCartNotifier::kBox, ParkedCartsNotifier::kBox, BarTabsNotifier::kBox, SaleJournalStore::kBox,
             OperationJournal::kBox, QStringLiteral("products_cache")})
        await(boxes.open(box));
    prefs->setString("shopify_store_url", ids.domain);
    // The token store is in memory and starts empty in each process, so the token is written again
    // at every start; account, journal and cart come from the disk.
    await(secrets->write("shopify_access_token", ids.token));
    await(auth->signIn(kEmail, kPassword));

    ShopifyTransport transport;
    transport.baseUrl = QUrl(ids.baseUrl);
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto client = std::make_shared<ShopifyClient>(ids.domain, ids.token, ShopifyClient::kApiVersion, transport);
    QDateTime now = kNow;
    test::ManualTimers timers{now};
    state::ProviderContainer container({
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(
            desktopLauncherProvider, std::make_shared<test::RecordingLauncher>()),
        state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [&now] { return now; }),
        state::overrideWithValue(shopifyClientProvider, client),
        state::overrideWithValue(deviceIdProvider, QStringLiteral("till-1")),
        state::overrideWithValue(timerFactoryProvider, timers.factory()),
        state::overrideWithValue(lostAnswerPausesProvider,
            LostAnswerPauses{{std::chrono::milliseconds(100), std::chrono::milliseconds(200), std::chrono::milliseconds(400)}}),
    });
    container.notifier(authNotifierProvider).refresh();
    ASSERT_TRUE(processUntil([&] { return container.read(authNotifierProvider) == AuthStatus::loggedIn; }, 15000));
    container.notifier(shopLocationIdProvider).set(ids.shopLocation);
    container.notifier(barLocationIdProvider).set(ids.barLocation);
    const state::Subscription tabs = container.listen(barTabsProvider, [](const auto&, const auto&) {});

    QStringList failures;
    int receipts = 0;
    QObject screen;
    PosSaleRoadHooks hooks;
    hooks.screen = &screen;
    hooks.giftCardNotIssued = [&failures](const QString& title, const QString&) -> QCoro::Task<> {
        failures.append(title);
        co_return;
    };
    hooks.giftCardNotDebited = [&failures](const QString& message) { failures.append(message); };
    hooks.completed = [&receipts](const PaidSale&) { ++receipts; };
    hooks.failed = [&failures](const QString& error) { failures.append(error); };

    if (ids.mode == "transfer" || ids.mode == "newProduct") {
        // The same transfer asked for again: the journaled one, if any, is finished.
        BarTransferController& transfers = container.notifier(barTransferControllerProvider);
        ShopifyProduct bottle;
        bottle.id = ids.ginProduct;
        bottle.title = QStringLiteral("Kestrel Gin 70cl");
        ProductVariant bottleVariant;
        bottleVariant.id = ids.gin;
        bottleVariant.price = QStringLiteral("30.00");
        bottleVariant.inventoryItemId = ids.ginItem;
        bottle.variants = {bottleVariant};
        if (ids.mode == "newProduct") {
            await(transfers.createAndTransfer(bottle, bottleVariant, 2, true, std::nullopt, std::nullopt, 70));
        } else {
            ProductVariant barVariant;
            barVariant.id = ids.barGin;
            barVariant.inventoryItemId = ids.barGinItem;
            await(transfers.transfer(ids.barGinProduct, barVariant, bottleVariant, 2, 70));
        }
        const auto outcome = container.read(barTransferControllerProvider);
        EXPECT_FALSE(outcome.hasError()) << outcome.error().toStdString();
        ASSERT_TRUE(processUntil([&] { return !container.read(productsProvider).isLoading(); }, 20000));
        return;
    }
    PosSaleRoad& road = *container.read(posSaleRoadProvider);
    PosCartNotifier& cart = container.notifier(posCartProvider);
    // An unfinished sale in the journal is resumed and nothing is rung up again; ringing up here
    // as well would make a second order, the very thing the test looks for.
    if (road.finishingLabel()) {
        ASSERT_TRUE(road.resume(hooks));
    } else if (ids.mode == "tab") {
        BarTabsNotifier& bar = container.notifier(barTabsProvider);
        ASSERT_TRUE(processUntil([&] { return !container.read(barTabsProvider).isLoading(); }));
        const DraftOrder opened = await(bar.openTab(QStringLiteral("Table 4")));
        await(bar.addItem(opened.localId, ids.barGin, 2));
        std::optional<DraftOrder> tab;
        for (const DraftOrder& t : container.read(barTabsProvider).valueOr({})) {
            // The tab is looked up again by its local id, and only a copy that is no longer local
            // will do: openTab returned the tab as it was before the item was added.
            if (t.localId == opened.localId && !t.isLocal())
                tab = t;
        }
        ASSERT_TRUE(tab.has_value());
        // Sent before the payment so that runTill counts from here. Standard output to a pipe is
        // buffered in blocks, so without the flush the marker could arrive only when the process
        // ends, or not at all after a kill.
        std::printf("%s\n", kPayingMarker.constData());
        std::fflush(stdout);
        ASSERT_TRUE(road.pay(PosPaymentArgs::forBarTab(*tab), PosPaymentMethod::externalCard, 0, hooks));
    } else {
        cart.clear();
        // Item prices are in pounds, while the redemption and the tender further down are in
        // pence: 200 points for £2, and £5 from the card.
        cart.addItem("Kestrel Gin", ids.shopLocation, ids.gin, "70cl", 30, std::nullopt);
        cart.addItem("Kestrel Gift Card", std::nullopt, ids.cardOf25, "£25", 25, std::nullopt);
        cart.addItem("Kestrel Gift Card", std::nullopt, ids.cardOf10, "£10", 10, std::nullopt);
        cart.setCustomer(ids.ann, "Ann Lee", "ann@example.com");
        ASSERT_TRUE(processUntil([&] { return cart.state().loyaltyAccount.has_value(); }));
        cart.applyLoyaltyRedemption(200, 200);
        cart.applyGiftCardTender(ids.tenderCard, "ab12", 500);
        ASSERT_TRUE(road.pay(PosPaymentArgs::forTillSale(cart.state(), ids.shopLocation), PosPaymentMethod::cash, 6000, hooks));
    }
    // pay and resume return while the sale is still under way; the receipt or the failure comes
    // later through the hooks.
    ASSERT_TRUE(processUntil([&] { return !road.isBusy(); }, 40000));
    // The cart is saved in the background. Leaving before the saves are done could let the test
    // read a box that still holds the paid cart.
    cart.waitForSaves();
    EXPECT_EQ(receipts, 1);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

} // namespace
