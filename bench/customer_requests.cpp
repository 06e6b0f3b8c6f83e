// Customer requests, 5,000 of them on the requests screen: (a) a keystroke in the search
// field to its shown list, beside a lowered-substring scan of the requests' texts (goal:
// at most 3 times the floor); (b) one request changed in the store to the screen
// repainted with it, beside reading all 5,000 documents (fromMap) and sorting them on one
// thread (goal: at most 1.5 times), and the longest gap of the event loop meanwhile
// (goal: 50 ms at most).
#include "bench_device.h"
#include "bench_figures.h"

#include "platform/document_store/document_store.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "screens/purchasing/customer_requests/customer_requests_screen.h"
#include "screens/purchasing/customer_requests/request_card_list.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>

#include <cstdio>

using namespace ravelin;

namespace {

// The wait after the import compares the provider's list with this count, so the generator has to
// make exactly this many requests with distinct ids.
constexpr int kRequests = 5'000;
// Part (a) collects 9 runs × 9 texts = 81 samples a side, part (b) one sample a side per run, so
// 9.
constexpr int kRuns = 9;
const QString kBenchStore = QStringLiteral("bench_store");

// Builds the list from a fixed seed, so each launch measures the same data. The fields share one
// generator: adding, removing or reordering a draw changes the values that follow it.
QList<CustomerRequest> benchRequests()
{
    QRandomGenerator random(83);
    const QStringList distilleries{"Caol Ila", "Lagavulin", "Talisker", "Glenfarclas", "Springbank", "Ardbeg", "Bowmore",
        "Macallan", "Highland Park", "Glendronach"};
    const QStringList names{"Ann Lee", "Bob Hart", "Cat Moss", "Dan Pike", "Eve Shaw", "Fay Wood", "Gus Reid", "Hal Ford"};
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    QList<CustomerRequest> requests;
    for (int i = 0; i < kRequests; ++i) {
        CustomerRequest r;
        r.id = QStringLiteral("req-%1").arg(i, 5, 10, QLatin1Char('0'));
        // The age runs from 8 to 27, so the "12 year" search matches only part of the list. The
        // index at the end makes each text unique.
        r.productText = QStringLiteral("%1 %2 Year Old cask %3")
                            .arg(distilleries.at(int(random.bounded(qsizetype(distilleries.size())))))
                            .arg(8 + random.bounded(20))
                            .arg(i);
        r.customerName = names.at(int(random.bounded(qsizetype(names.size())))) + QStringLiteral(" %1").arg(i);
        // The sum stays between 100000000 and 999999998, always nine digits, so each phone has
        // eleven characters and the int does not overflow.
        r.customerPhone = QStringLiteral("07%1").arg(100000000 + random.bounded(899999999));
        // About two requests in three get a supplier. The second number is drawn only for those.
        if (random.bounded(3) > 0)
            r.supplierName = QStringLiteral("Supplier %1").arg(random.bounded(40));
        r.status = RequestStatus(random.bounded(7));
        r.longTerm = random.bounded(10) == 0;
        r.notes = QStringLiteral("wants it before Christmas");
        r.actions = {RequestAction{start, QString("Ann"), QStringLiteral("rang"), RequestActionKind::note}};
        // 30,000,000 seconds is about 347 days, so the creation dates all fall within 2024.
        r.createdAt = start.addSecs(qint64(random.bounded(30'000'000)));
        r.updatedAt = r.createdAt;
        requests.append(r);
    }
    return requests;
}

// A scan of the requests' searched texts, each lowered as it is compared.
int loweredScan(const QList<CustomerRequest>& requests, const QString& search)
{
    // The typed text is trimmed and lowered once, outside the loop; only the requests' own texts
    // are lowered per comparison.
    const QString q = search.trimmed().toLower();
    int found = 0;
    for (const CustomerRequest& r : requests) {
        // The tests stop at the first match, so a request counts once however many of its fields
        // match. Optional fields are checked for a value before they are read.
        if (r.productText.toLower().contains(q) || (r.productTitle && r.productTitle->toLower().contains(q))
            || r.customerName.toLower().contains(q) || (r.customerPhone && r.customerPhone->contains(q))
            || (r.supplierName && r.supplierName->toLower().contains(q)))
            ++found;
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared before the stores and the container, so it is destroyed after them and its folder
    // outlives their use of it.
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    state::ProviderContainer container(bench::signedInDevice(home, boxes, kBenchStore));
    const QList<CustomerRequest> requests = benchRequests();
    container.read(customerRequestsProvider);
    test::await(container.notifier(customerRequestsProvider).importAll(requests), 120'000);
    test::processUntil([&] { return container.read(customerRequestsProvider).size() == kRequests; }, 60'000);

    purchasing::CustomerRequestsScreen screen(container);
    screen.resize(1000, 800);
    screen.show();
    test::processUntil([&] { return screen.list()->isVisible(); });
    // The generated requests have mixed statuses and about one in ten is long-term. Showing them
    // all lets part (b) find its changed request among the cards.
    screen.setFilter({.showLongTerm = true, .showFinished = true});

    // (a) keystrokes.
    const QStringList keystrokes{"c", "ca", "cao", "caol", "caol i", "0777", "ann", "supplier 1", "12 year"};
    std::vector<double> typed, scanFloor;
    for (int run = 0; run < kRuns; ++run) {
        for (const QString& text : keystrokes) {
            // The floor is timed just before the screen for the same text, so both sides see
            // similar machine conditions.
            scanFloor.push_back(bench::timedMs([&] { bench::keep(loweredScan(requests, text)); }));
            typed.push_back(bench::timedMs([&] {
                screen.searchField()->setText(text);
                bench::keep(screen.cards().rowCount());
            }));
            // Clearing is left out of the timing. Each text starts from an empty field, and part
            // (b) begins with no search applied.
            screen.searchField()->clear();
        }
    }
    bench::reportRatio("customer requests: a keystroke's shown list (5,000)", typed, scanFloor, 3.0);

    // (b) one change delivered by the store, to the screen repainted.
    const std::shared_ptr<platform::DocumentStore> documents = container.read(documentStoreProvider);
    // The maps are made beforehand, so the floor times only reading and sorting.
    QList<QVariantMap> maps;
    for (const CustomerRequest& r : requests)
        maps.append(r.toMap());
    const QString collection = QStringLiteral("stores/") + kBenchStore + QStringLiteral("/customer_requests/");
    std::vector<double> delivered, readFloor;
    double longestGap = 0;
    test::EventLoopGaps gaps;
    for (int run = 0; run < kRuns; ++run) {
        readFloor.push_back(bench::timedMs([&] {
            QList<CustomerRequest> read;
            read.reserve(maps.size());
            for (const QVariantMap& map : maps)
                read.append(CustomerRequest::fromMap(map));
            bench::keep(sortCustomerRequests(std::move(read)));
        }));
        // Indexes 0, 7, up to 56: a different request each run, so its new notes always differ
        // from those shown.
        CustomerRequest changed = requests.at(run * 7);
        changed.notes = QStringLiteral("changed %1").arg(run);
        const QString path = collection + changed.id;
        const QVariantMap data = changed.toMap();
        // Started after the floor, whose long blocking work would otherwise count as a gap.
        gaps.start();
        QElapsedTimer timer;
        timer.start();
        test::await(documents->set(path, data));
        // Looks the card up by id, since its row is not assumed, and is done once that card
        // carries this run's notes.
        test::processUntil([&] {
            const purchasing::RequestCardModel& cards = screen.cards();
            for (int row = 0; row < cards.rowCount(); ++row) {
                if (cards.requestAt(row).id == changed.id)
                    return cards.requestAt(row).notes == changed.notes;
            }
            return false;
        }, 30'000);
        // repaint() paints at once, where update() would only schedule it, so the painting falls
        // inside the measured time.
        screen.list()->viewport()->repaint();
        delivered.push_back(bench::msSince(timer));
        gaps.stop();
        longestGap = std::max(longestGap, gaps.longestMs());
    }
    bench::reportRatio("customer requests: one delivered change repainted beside reading and sorting 5,000", delivered,
        readFloor, 1.5);
    std::printf("customer requests: longest event-loop gap during deliveries: %.1f ms (goal 50 ms)\n", longestGap);
    // A missed goal is only printed; the exit code does not depend on the figures.
    return 0;
}
