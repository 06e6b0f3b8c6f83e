// A till sale made a paid, fulfilled order on a fake online store that answers every
// request after 50 ms: the requests one cash sale takes and the time from pay to the
// fulfilled order, beside the floor of one request at the same answer time in the same
// run (medians of 5). Two sales: one the store puts where it is sold (goal: 3 requests,
// about 3 floors) and one whose stock the store takes from another location first, each
// with the store holding 5,000 and 20,000 other products. Then the same cash sale paid
// through the till's sale road, from pay to the receipt handed to the payment screen,
// with the day's settlement written to the embedded store on the way.
#include "fakes/fake_shopify_store.h"
#include "models/pos/paid_sale.h"
#include "models/pos/pos_payment.h"
#include "platform/document_store/local_document_store.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/operation_journal.h"
#include "providers/pos/sale_journal_store.h"
#include "services/bar/sale_completion.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/shopify_client.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kAnswerMs = 50;
constexpr int kRuns = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Store {
    fakes::FakeShopifyStore fake;
    QString warehouse = fake.addLocation("Warehouse");
    QString shop = fake.addLocation("Shop");
    QString gin = fake.product(fake.addProduct("Kestrel Gin", {"32.00"})).variantIds[0];
    std::shared_ptr<ShopifyClient> client;
    std::shared_ptr<ShopifyDraftOrdersApi> drafts;
    std::shared_ptr<SaleCompletion> completion = std::make_shared<SaleCompletion>(LostAnswerPauses{}, nullptr);
    int sales = 0;

    // With `elsewhere`, the warehouse also stocks the gin, so the store puts the order
    // there and the sale moves it to the shop.
    Store(bool elsewhere, int others)
    {
        for (int i = 0; i < others; ++i)
            fake.addProduct(QStringLiteral("Product %1").arg(i), {"19.99"});
        const QString item = fake.variant(gin).itemId;
        fake.stock(item, shop, 1'000'000);
        if (elsewhere)
            fake.stock(item, warehouse, 1'000'000);
        ShopifyTransport transport;
        transport.baseUrl = fake.baseUrl();
        client = std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport);
        drafts = std::make_shared<ShopifyDraftOrdersApi>(client);
    }

    void answerLate()
    {
        for (const char* operation : {"CreateBarTab", "CompleteDraftOrder", "GetFulfillmentOrders", "MoveFulfillmentOrder",
                 "FulfillOrder", "DraftOrderCompletion"})
            fake.answerLate(QString::fromLatin1(operation), kAnswerMs, 1'000);
    }

    // One cash sale of one gin: its requests and milliseconds.
    std::pair<qsizetype, double> sell()
    {
        ShopSale sale;
        sale.saleKey = QStringLiteral("bench-%1").arg(++sales);
        sale.lines = {DraftOrderLineItem{
            DraftOrderLineItem::kPendingId, QStringLiteral("Kestrel Gin"), 1, gin, 32, DraftOrderLineItem::kDefaultCurrency, shop}};
        fake.clearLog();
        QElapsedTimer timer;
        timer.start();
        test::await(completion->completeShopSale(drafts, sale, std::nullopt, shop), 60'000);
        return {fake.operations().size(), double(timer.nsecsElapsed()) / 1e6};
    }

    // The floor: one request answered after the same time.
    double oneRequest(const QString& draftOrderId)
    {
        QElapsedTimer timer;
        timer.start();
        test::await(drafts->draftOrderCompletion(draftOrderId), 60'000);
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

// The same sale paid at a till: the cart, the road and the embedded store of one device.
struct Till {
    Store& store;
    QTemporaryDir dir;
    test::SecondDevice device;
    state::ProviderContainer& container;
    QObject screen;

    explicit Till(Store& s)
        : store(s)
        , container(device.start({
              .store = std::make_shared<platform::LocalDocumentStore>(dir.filePath(QStringLiteral("store.sqlite"))),
              .storeId = QStringLiteral("bench_store"),
              .clock = [] { return QDateTime::currentDateTime(); },
              .client = store.client,
              .boxes = {PosCartNotifier::kBox, ParkedCartsNotifier::kBox, BarTabsNotifier::kBox, SaleJournalStore::kBox,
                  OperationJournal::kBox},
          }))
    {
        container.notifier(shopLocationIdProvider).set(store.shop);
    }

    // Pays one gin in cash and gives the milliseconds until the receipt.
    double sell()
    {
        PosCartNotifier& cart = container.notifier(posCartProvider);
        cart.clear();
        cart.addItem(QStringLiteral("Kestrel Gin"), store.shop, store.gin, QStringLiteral("70cl"), 32, std::nullopt);
        const PosPaymentArgs args = PosPaymentArgs::forTillSale(cart.state(), store.shop);
        PosSaleRoad& road = *container.read(posSaleRoadProvider);
        std::optional<double> receiptMs;
        QString failure;
        PosSaleRoadHooks hooks;
        hooks.screen = &screen;
        QElapsedTimer timer;
        hooks.completed = [&](const PaidSale&) { receiptMs = double(timer.nsecsElapsed()) / 1e6; };
        hooks.failed = [&](const QString& error) { failure = error; };
        timer.start();
        if (!road.pay(args, PosPaymentMethod::cash, 4000, hooks))
            return -1;
        test::processUntil([&] { return !road.isBusy(); }, 60'000);
        if (!failure.isEmpty())
            std::fprintf(stderr, "the sale failed: %s\n", qPrintable(failure));
        cart.waitForSaves();
        return receiptMs.value_or(-1);
    }
};

void run(const char* what, bool elsewhere, int others)
{
    Store store(elsewhere, others);
    store.sell(); // warms the connection
    const QString draft = store.fake.data().draftOrderOrder.last();
    store.answerLate();
    std::vector<double> sale;
    std::vector<double> floor;
    qsizetype requests = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto [count, ms] = store.sell();
        requests = count;
        sale.push_back(ms);
        floor.push_back(store.oneRequest(draft));
    }
    const double saleMs = median(sale);
    const double floorMs = median(floor);
    std::printf("  %-40s %6d products  %3lld requests  pay -> order %7.1f ms  one request %6.1f ms  ratio %.2f\n",
        what, others, static_cast<long long>(requests), saleMs, floorMs, saleMs / floorMs);

    Till till(store);
    till.sell(); // the device's first sale opens its lists
    std::vector<double> receipt;
    for (int i = 0; i < kRuns; ++i)
        receipt.push_back(till.sell());
    std::printf("  %-40s %6s           at the till: pay -> receipt %7.1f ms  ratio %.2f\n", "", "",
        median(receipt), median(receipt) / floorMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("A cash sale's order, each answer after %d ms (medians of %d):\n", kAnswerMs, kRuns);
    for (const int others : {5'000, 20'000}) {
        run("stock where it is sold (goal 3 requests)", false, others);
        run("stock taken from another location", true, others);
    }
    return 0;
}
