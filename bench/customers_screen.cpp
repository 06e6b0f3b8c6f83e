// The customers screen over 50,000 customers (about one in twenty a likely fake
// sign-up), loaded from the fake online store with the standard plan's budget (2,000
// points, 100 a second) on a clock 500 times real time, then shown at 1280 × 800
// offscreen. Reported: the load (requests, throttled replies, real time until the list
// shows), the list's index (lowered keys, phones and the suspicious check, built once
// per list on the thread pool) beside the suspicious check alone, the index's filter
// alone, and each keystroke of
// several queries typed one character at a time: the screen's filter and redraw beside a
// plain scan in the same run (each pre-lowered name searched for the typed text), as p50
// and p99 with the ratio of the p99s (goal: at most 2x, each under 50 ms), and the
// longest event-loop gap while typing and while scrolling the list (goal: at most 50 ms).
#include "bench_figures.h"
#include "fakes/fake_shopify_store.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/customers_provider.h"
#include "screens/customers/customer_list_model.h"
#include "screens/customers/customers_screen.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/orders/fake_account_detector.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kCustomers = 50'000;
constexpr double kClockScale = 500;
const QStringList kQueries{"ann", "smith", "0770", "kestrel", "test"};
const QStringList kFirst{"Ann", "Bob", "Cara", "Dev", "Ewan", "Fiona", "Gus", "Hana", "Iain", "Jo"};
const QStringList kLast{"Smith", "Jones", "Brown", "Taylor", "Wilson", "Kestrel", "Evans", "Hughes", "Khan", "Lee"};

double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(p * double(samples.size())))];
}

void seed(fakes::FakeShopifyStore& store)
{
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < kCustomers; ++i) {
        fakes::FakeShopifyStore::Customer c;
        if (i % 20 == 3) {
            c.firstName = QStringLiteral("xkcdq%1rtz").arg(i);
            c.email = QStringLiteral("signup%1@mailinator.com").arg(i);
        } else {
            c.firstName = kFirst[i % kFirst.size()];
            c.lastName = kLast[(i / 10) % kLast.size()] + QString::number(i);
            c.email = QStringLiteral("%1.%2@example.com").arg(c.firstName.toLower()).arg(i);
            c.phone = QStringLiteral("+4477%1").arg(i, 8, 10, QLatin1Char('0'));
            c.numberOfOrders = i % 3;
            c.amountSpent = QString::number(i % 300) + QStringLiteral(".50");
        }
        c.createdAt = start.addSecs(3600LL * i).toString(Qt::ISODate);
        store.addCustomer(c);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakes::FakeShopifyStore store;
    store.setClockScale(kClockScale);
    store.setBudget(2000, 100);
    seed(store);
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    transport.sleep = [](std::chrono::milliseconds d) -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(double(d.count()) / kClockScale) + 1));
    };
    auto client = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    state::ProviderContainer container({state::overrideWithValue(shopifyClientProvider, client)});

    QWidget window;
    window.resize(1280, 800);
    auto* plain = new QLineEdit(&window);
    plain->setGeometry(0, 0, 10, 10);
    QElapsedTimer loading;
    loading.start();
    auto* screen = new customers::CustomersScreen(container, &window);
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!test::processUntil([&] { return screen->model()->rowCount() == kCustomers; }, 1'800'000)) {
        std::printf("the customer list did not load: %s\n", qPrintable(container.read(customersProvider).error()));
        return 1;
    }
    const double loadedSeconds = double(loading.elapsed()) / 1000.0;
    std::printf("customers screen, %d customers\n", kCustomers);
    std::printf("  load and first list: %lld requests, %d throttled, %.1f s (the store's clock x%.0f)\n",
        static_cast<long long>(store.operations().size()), store.throttledReplies(), loadedSeconds, kClockScale);

    const QList<ShopifyCustomer> customers = *container.read(customersProvider).valueOrNull();
    std::vector<double> indexBuilds;
    std::vector<double> checks;
    std::optional<CustomerListIndex> index;
    for (int r = 0; r < 3; ++r) {
        indexBuilds.push_back(bench::timedMs([&] { index.emplace(customers); }));
        qsizetype suspects = 0;
        checks.push_back(bench::timedMs([&] {
            for (const ShopifyCustomer& customer : customers)
                suspects += FakeAccountDetector::isSuspect(customer) ? 1 : 0;
        }));
        if (r == 0)
            std::printf("  suspicious: %lld of %d\n", static_cast<long long>(suspects), kCustomers);
    }
    std::printf("  index per list (thread pool): %.1f ms, of which the suspicious check %.1f ms\n",
        percentile(indexBuilds, 0.5), percentile(checks, 0.5));

    // The floor: each pre-lowered name searched for the typed text.
    std::vector<QString> lowered;
    lowered.reserve(size_t(customers.size()));
    for (const ShopifyCustomer& customer : customers)
        lowered.push_back(customer.displayName.toLower());

    const SortedCustomers sorted = index->sorted(CustomerSort::nameAZ);
    std::vector<double> scans;
    std::vector<double> filters;
    std::vector<double> keystrokes;
    double typingGap = 0;
    QLineEdit* field = screen->searchField();
    field->setFocus();
    // The list is shown and painted, with the field focused, before the first key, as a
    // user sees it before typing: the first keystroke does not pay the first paint.
    test::processFor(100);
    for (int round = 0; round < 4; ++round) {
        for (const QString& query : kQueries) {
            QString typed;
            for (const QChar ch : query) {
                typed.append(ch);
                qsizetype found = 0;
                scans.push_back(bench::timedMs([&] {
                    for (const QString& name : lowered)
                        found += name.contains(typed) ? 1 : 0;
                }));
                filters.push_back(bench::timedMs([&] { found += qsizetype(sorted.filtered({.search = typed}).size()); }));
                test::EventLoopGaps gaps;
                gaps.start();
                keystrokes.push_back(bench::timedMs([&] {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(field, &down);
                    QCoreApplication::processEvents();
                }));
                test::processFor(30);
                gaps.stop();
                typingGap = std::max(typingGap, gaps.longestMs());
            }
            field->clear();
            test::processFor(30);
        }
    }
    const double scanP99 = percentile(scans, 0.99);
    const double keyP99 = percentile(keystrokes, 0.99);
    std::printf("  the index's filter alone: p50 %.2f ms, p99 %.2f ms\n", percentile(filters, 0.5), percentile(filters, 0.99));
    std::printf("  keystroke: the screen p50 %.2f ms, p99 %.2f ms; the plain scan p50 %.2f ms, p99 %.2f ms; "
                "ratio of p99s %.2fx (goal at most 2x, each under 50 ms: %s)\n",
        percentile(keystrokes, 0.5), keyP99, percentile(scans, 0.5), scanP99, keyP99 / std::max(scanP99, 0.001),
        keyP99 <= 2 * scanP99 && keyP99 < 50 && scanP99 < 50 ? "met" : "missed");

    double scrollGap = 0;
    QScrollBar* bar = screen->list()->verticalScrollBar();
    for (int step = 0; step < 60; ++step) {
        test::EventLoopGaps gaps;
        gaps.start();
        bar->setValue(step % 2 == 0 ? bar->maximum() * step / 60 : bar->value() + 40 * bar->singleStep());
        test::processFor(20);
        gaps.stop();
        scrollGap = std::max(scrollGap, gaps.longestMs());
    }
    std::printf("  longest event-loop gap: typing %.1f ms, scrolling %.1f ms (goal at most 50 ms: %s)\n", typingGap,
        scrollGap, std::max(typingGap, scrollGap) <= 50 ? "met" : "missed");
    return 0;
}
