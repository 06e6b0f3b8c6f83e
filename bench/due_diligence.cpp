// Supplier due diligence over 2,000 stock suppliers and 60,000 recorded checks (30 per
// supplier over the three registers, spread over two years): the latest checks, the
// sorted compliance list and its count (as the thread pool works them out) beside one
// plain pass over the checks that hashes each supplier id and reads its kind and
// outcome, with no local time (goal: at most 3×); the register's counts and one filter
// beside one plain pass over the list reading each latest check's time (goal: at most
// 2×); both reference scanners over 10,000 invoice lines beside one pass of a compiled
// pattern (goal: at most 3×); the longest event-loop gap while the register's 2,000
// rows are laid out (a batch at a time, as the screen does) and scrolled through (goal:
// under 50 ms); and the longest event-loop gap while one check lands on a device of the
// embedded store holding them all, from another device or recorded there, beside the
// store delivering the same change to a listener that does nothing with it (goal: a
// frame, 16 ms). Medians of 9 rounds, each measured in turn with its floor so that a
// busy machine slows both alike, and of 7 landings. Figures are reported, never
// enforced. Local times are converted with the zone file loaded once, as the
// application runs.
#include "bench_figures.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/write_batch.h"
#include "platform/local_time_zone.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "screens/suppliers/due_diligence_rows.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_due_diligence.h"
#include "utils/suppliers/due_diligence_register.h"
#include "utils/suppliers/reference_scanners.h"
#include "utils/suppliers/supplier_compliance.h"

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kSuppliers = 2'000;
constexpr int kChecksPerSupplier = 30;
constexpr int kInvoiceLines = 10'000;
constexpr int kRounds = 9;
constexpr int kLandings = 7;
const QString kStoreId = QStringLiteral("bench_store");

QStringList invoiceLinesOf()
{
    QStringList lines;
    lines.reserve(kInvoiceLines);
    for (int i = 0; i < kInvoiceLines; ++i) {
        switch (i % 5) {
        case 0:
            lines << QStringLiteral("%1 x Highland Single Malt 70cl  @ 32.50  %2.00").arg(i % 12 + 1).arg(i % 400);
            break;
        case 1:
            lines << QStringLiteral("Customer account no. %1, bill to Kestrel Spirits").arg(500000 + i);
            break;
        case 2:
            lines << QStringLiteral("Delivery note %1 dated 01/03/2025, pallet %2").arg(i).arg(i % 17);
            break;
        case 3:
            lines << QStringLiteral("Carriage and packing, invoice ref INV-%1").arg(900000 + i);
            break;
        default:
            lines << QStringLiteral("Sub-total %1.45  VAT at 20%  %2.29").arg(i).arg(i / 5);
            break;
        }
    }
    // The references themselves, near the end of the document.
    lines << QStringLiteral("VAT Reg No: GB 220 4302 31") << QStringLiteral("AWRS URN: XK AW0000 0123456");
    return lines;
}

void report(const char* what, const std::vector<double>& work, const std::vector<double>& floor, double goal)
{
    const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
    std::printf("%-36s %8.2f ms, floor %7.2f ms (%.2f×, goal ≤ %.0f×)\n", what, bench::percentile(work, 0.5),
        bench::percentile(floor, 0.5), ratio, goal);
}

// The longest gap while the list is scrolled from top to bottom, a page at a time,
// each step painted before the next.
double scrollGapMs(const QList<SupplierCompliance>& list, const QDateTime& now)
{
    QListView view;
    suppliers::DueDiligenceRowModel model;
    suppliers::DueDiligenceRowDelegate delegate;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setLayoutMode(QListView::Batched);
    view.setBatchSize(100);
    view.resize(1100, 700);
    model.setRows(list, now);
    view.show();
    test::processUntil([&] { return view.isVisible(); });
    test::EventLoopGaps gaps;
    gaps.start();
    QScrollBar* bar = view.verticalScrollBar();
    test::processUntil([&] { return bar->maximum() > 0; });
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + view.viewport()->height());
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    gaps.stop();
    return gaps.longestMs();
}

// A device of the embedded store holding every supplier and check, and another device
// on the same file, for checks landing.
class Landings {
public:
    Landings(const QList<Supplier>& suppliers, const QList<DueDiligenceCheck>& checks, const QDateTime& now)
        : store_(std::make_shared<platform::LocalDocumentStore>(home_.filePath(QStringLiteral("store.sqlite")))),
          other_(std::make_shared<platform::LocalDocumentStore>(home_.filePath(QStringLiteral("store.sqlite")))),
          here_(store_, kStoreId), elsewhere_(other_, kStoreId), checks_(checks), now_(now)
    {
        QList<platform::WriteBatch> batches(1);
        auto put = [&](const QString& path, QVariantMap data) {
            if (batches.last().size() == platform::WriteBatch::kMaxWrites)
                batches.append(platform::WriteBatch());
            batches.last().set(path, std::move(data));
        };
        const QString root = QStringLiteral("stores/") + kStoreId + QLatin1Char('/');
        for (const Supplier& supplier : suppliers)
            put(root + QStringLiteral("suppliers/") + supplier.id, supplier.toMap());
        for (const DueDiligenceCheck& check : checks)
            put(root + FirestoreDueDiligenceRepository::kChecks + QLatin1Char('/') + check.id, check.toMap());
        for (platform::WriteBatch& batch : batches)
            test::await(store_->commit(std::move(batch)), 60'000);
        boxes_.init(home_.path());
    }

    // The longest gap while each new check reaches a listener of the repository's query
    // of the checks that does nothing with them: the store's own work. From another
    // device, or written here.
    double floorMs(bool fromHere)
    {
        qsizetype held = 0;
        const platform::ListenerRegistration bare = store_->listen(here_.queries().first().query,
            [&held](const platform::QuerySnapshot& snapshot) { held = snapshot.documents.size(); }, [](const QString&) {});
        test::processUntil([&] { return held > 0; }, 60'000);
        return medianMs([&](const DueDiligenceCheck& check) {
            const qsizetype before = held;
            test::await((fromHere ? here_ : elsewhere_).upsert(check));
            settle([&] { return held > before; });
        });
    }

    // The longest gap while each new check reaches the compliance list, the navigation
    // badge watched as the shell does: from another device, or recorded here.
    double landingMs(bool fromHere)
    {
        state::ProviderContainer container({
            state::overrideWithValue(preferencesProvider, std::make_shared<platform::Preferences>(home_.filePath("prefs.ini"))),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
                secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store_),
            state::overrideWithValue(boxStoreProvider, &boxes_),
            state::overrideWithValue(storeIdProvider, kStoreId),
            state::overrideWithValue(listenerStoreIdProvider, kStoreId),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                std::make_shared<platform::EmbeddedAuthService>(home_.filePath("auth.sqlite"), "bench-device")),
            state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()),
            state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data({})),
        });
        const state::Subscription badge = container.listen(complianceActionCountProvider, [](const auto&, const auto&) {});
        const auto holds = [&container](const DueDiligenceCheck& check) {
            const QList<SupplierCompliance> list = container.read(supplierComplianceProvider);
            const auto entry = std::ranges::find(list, check.supplierId, [](const SupplierCompliance& e) { return e.supplier.id; });
            return entry != list.cend() && entry->latestOf(check.type) && entry->latestOf(check.type)->id == check.id;
        };
        if (!settle([&] { return holds(last_); }))
            return -1;
        return medianMs([&](const DueDiligenceCheck& check) {
            if (fromHere)
                test::await(container.notifier(dueDiligenceProvider).record(check));
            else
                test::await(elsewhere_.upsert(check));
            settle([&] { return holds(check); });
        });
    }

private:
    // Until the check is there and the work it started is done: the thread pool idle and
    // what it handed back taken (posted before its thread went idle). In an event loop of
    // its own, as the application runs, so that objects let go later are deleted too.
    static bool settle(const std::function<bool()>& landed)
    {
        QEventLoop loop;
        bool settled = false;
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (landed() && QThreadPool::globalInstance()->activeThreadCount() == 0) {
                settled = true;
                loop.quit();
            }
        });
        look.start(1);
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
        return settled;
    }

    // The median over kLandings new checks of the longest gap while each lands.
    double medianMs(const std::function<void(const DueDiligenceCheck&)>& land)
    {
        std::vector<double> longest;
        for (int landing = 0; landing < kLandings; ++landing) {
            DueDiligenceCheck check = checks_[(landed_ * 7) % checks_.size()];
            check.checkedAt = now_.addSecs(++landed_);
            check.outcome = CheckOutcome::approved;
            check = DueDiligenceCheck::create(check);
            test::EventLoopGaps gaps;
            gaps.start();
            land(check);
            gaps.stop();
            last_ = check;
            longest.push_back(gaps.longestMs());
        }
        return bench::percentile(longest, 0.5);
    }

    QTemporaryDir home_;
    std::shared_ptr<platform::LocalDocumentStore> store_;
    std::shared_ptr<platform::LocalDocumentStore> other_;
    FirestoreDueDiligenceRepository here_;
    FirestoreDueDiligenceRepository elsewhere_;
    platform::BoxStore boxes_;
    QList<DueDiligenceCheck> checks_;
    QDateTime now_;
    int landed_ = 0;
    DueDiligenceCheck last_ = checks_.first(); // the newest of its supplier and kind
};

void reportLanding(const char* what, double work, double floor)
{
    std::printf("%-36s %8.2f ms, floor %7.2f ms (%.2f×, goal ≤ 16 ms)\n", what, work, floor, work / std::max(floor, 1e-6));
}

} // namespace

int main(int argc, char** argv)
{
    // Local times are converted as in the application, which loads the zone file once.
    platform::keepLocalTimeZoneLoaded();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<Supplier> suppliers = bench::syntheticSuppliers(kSuppliers);
    const QList<DueDiligenceCheck> checks = bench::syntheticChecks(suppliers, kChecksPerSupplier, now);
    const QStringList lines = invoiceLinesOf();
    const QRegularExpression digits(QStringLiteral("\\b\\d{9}\\b"));

    std::vector<double> listMs, checksFloorMs, registerMs, listFloorMs, scanMs, scanFloorMs;
    std::optional<ComplianceOverview> overview;
    QList<SupplierCompliance> list;
    qint64 sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The last round's overview goes before the clock starts, as the thread pool lets
        // it go elsewhere.
        overview.reset();
        listMs.push_back(bench::timedMs([&] { overview.emplace(ComplianceOverview::of(suppliers, checks, {}, now)); }));
        list = overview->list;
        checksFloorMs.push_back(bench::timedMs([&] {
            std::size_t sum = 0;
            for (const DueDiligenceCheck& check : checks)
                sum += qHash(check.supplierId) + std::size_t(check.type) + std::size_t(check.outcome);
            bench::keep(sum);
        }));
        registerMs.push_back(bench::timedMs([&] {
            const RegisterTallies tallies = RegisterTallies::of(list, now, RegisterFilter::needsAction);
            sink += tallies.chips[1] + tallies.shown.size();
        }));
        listFloorMs.push_back(bench::timedMs([&] {
            for (const SupplierCompliance& entry : list) {
                for (CheckType type : kCheckTypes) {
                    if (const DueDiligenceCheck* check = entry.latestOf(type))
                        sink += check->checkedAt.toMSecsSinceEpoch() + int(check->outcome);
                }
            }
        }));
        scanMs.push_back(bench::timedMs([&] {
            sink += findVatNumber(lines, std::nullopt).has_value() + findAwrsUrn(lines).has_value();
        }));
        scanFloorMs.push_back(bench::timedMs([&] {
            for (const QString& line : lines)
                sink += digits.match(line).hasMatch();
        }));
    }
    std::printf("%d suppliers, %lld checks, %lld listed, %d invoice lines\n", kSuppliers, qint64(checks.size()),
        qint64(list.size()), kInvoiceLines);
    report("latest checks + sorted list", listMs, checksFloorMs, 3);
    report("register counts + filter", registerMs, listFloorMs, 2);
    report("both reference scanners", scanMs, scanFloorMs, 3);
    std::printf("%-36s %8.2f ms (goal < 50 ms)\n", "longest gap scrolling the register", scrollGapMs(list, now));
    Landings landings(suppliers, checks, now);
    const double elsewhereFloor = landings.floorMs(false);
    const double hereFloor = landings.floorMs(true);
    reportLanding("longest gap, a check from elsewhere", landings.landingMs(false), elsewhereFloor);
    reportLanding("longest gap, a check recorded here", landings.landingMs(true), hereFloor);
    return sink == 42 ? 1 : 0;
}
