// The longest time the UI thread's event loop is held while a twelve-character query
// is typed into the till's search field, one key about every 80 ms, over the catalogue
// bench's generated catalogue (20,000 products, about 40,000 variants), with the till
// screen shown at 1280 × 800 offscreen. The floor is the same typing into a bare text
// field of the same window in the same run; the figures are the longest gap of each
// query and the till's as a ratio to the floor (goal: the till's longest gap at most
// 50 ms).
#include "models/app_permission.h"
#include "navigation/router.h"
#include "platform/box_store.h"
#include "platform/preferences.h"
#include "providers/device_settings.h"
#include "providers/platform_providers.h"
#include "providers/pos_cart_provider.h"
#include "providers/pos_search_providers.h"
#include "providers/products_provider.h"
#include "providers/staff_providers.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/product_browser.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kKeyEveryMs = 80;
const QStringList kQueries{"kestrel gin n", "harbour rum  ", "old ben whisk", "glen ross no.", "chateau de la"};

// Types the text a key at a time, the loop turning between keys, and gives the
// longest gap seen.
double typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    test::EventLoopGaps gaps;
    gaps.start();
    for (const QChar ch : text.left(12)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
        test::processFor(kKeyEveryMs);
    }
    gaps.stop();
    return gaps.longestMs();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(PosCartNotifier::kBox));
    test::await(boxes.open(ParkedCartsNotifier::kBox));
    auto prefs = std::make_shared<platform::Preferences>(home.filePath("prefs.ini"));
    QNetworkAccessManager network;
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    const QStringList keys = AppPermission::allKeys();
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue(networkAccessProvider, &network),
        state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(catalogue)),
        state::overrideWithValue(currentPermissionsProvider, QSet<QString>(keys.begin(), keys.end())),
    });
    container.notifier(shopLocationIdProvider).set(bench::syntheticLocationId("Shop"));
    container.notifier(barLocationIdProvider).set(bench::syntheticLocationId("Brindle's Bar"));

    navigation::Router router;
    QWidget window;
    window.resize(1280, 800);
    auto* plain = new QLineEdit(&window);
    plain->setGeometry(0, 0, 10, 10);
    auto* till = new pos::PosNewScreen(container, router, &window);
    till->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!test::processUntil(
            [&] { return till->browser()->rows().size() == kProducts; }, 120'000)) {
        std::printf("the till's search index was not built\n");
        return 1;
    }
    test::processFor(200);

    std::printf("till typing, %d products: longest event-loop gap per 12-character query\n", kProducts);
    std::vector<double> ratios;
    double longest = 0;
    for (const QString& query : kQueries) {
        plain->clear();
        const double floor = typeInto(plain, query);
        container.notifier(posProductSearchProvider).set(QString());
        test::processFor(50);
        const double gap = typeInto(till->browser()->searchField(), query);
        longest = std::max(longest, gap);
        ratios.push_back(gap / std::max(floor, 0.001));
        std::printf("  \"%s\": till %.1f ms, plain field %.1f ms (%.1fx), %lld rows\n", qPrintable(query), gap, floor,
            ratios.back(), qlonglong(till->browser()->rows().size()));
    }
    std::printf("longest: %.1f ms (goal at most 50 ms: %s)\n", longest, longest <= 50 ? "met" : "missed");
    return 0;
}
