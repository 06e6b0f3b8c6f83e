// A till sale made a paid, fulfilled order on a fake online store that answers every
// request after 50 ms: the requests one cash sale takes and the time from pay to the
// fulfilled order, beside the floor of one request at the same answer time in the same
// run (medians of 5). Two sales: one the store puts where it is sold (goal: 3 requests,
// about 3 floors) and one whose stock the store takes from another location first, each
// with the store holding 5,000 and 20,000 other products.
#include "fakes/fake_shopify_store.h"
#include "services/bar/sale_completion.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/shopify_client.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
    std::shared_ptr<ShopifyDraftOrdersApi> drafts;
    std::shared_ptr<SaleCompletion> completion = std::make_shared<SaleCompletion>();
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
        drafts = std::make_shared<ShopifyDraftOrdersApi>(
            std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport));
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
