// The longest time the UI thread's event loop is held while a twelve-character query
// is typed into the till's search field, one key about every 80 ms, and while it is
// then erased with Backspace back to the empty search (the whole catalogue listed
// again), over the catalogue bench's generated catalogue (20,000 products, about
// 40,000 variants), with the till screen shown at 1280 × 800 offscreen. The floor is
// the same keys sent to a bare text field of the same window in the same run; the
// figures are the longest gap of each query and the till's as a ratio to the floor
// (goal: the till's longest gap at most 50 ms).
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

void press(QLineEdit* field, Qt::Key key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &up);
    test::processFor(kKeyEveryMs);
}

struct Gaps {
    double typing = 0;
    double erasing = 0;
};

// Types the text a key at a time, the loop turning between keys, then erases it with
// Backspace back to the empty search (the whole catalogue listed again), and gives the
// longest gap seen in each.
Gaps typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    Gaps longest;
    test::EventLoopGaps gaps;
    gaps.start();
    for (const QChar ch : text.left(12))
        press(field, Qt::Key_unknown, QString(ch));
    gaps.stop();
    longest.typing = gaps.longestMs();
    gaps.start();
    for (qsizetype left = field->text().size(); left > 0; --left)
        press(field, Qt::Key_Backspace, QString());
    gaps.stop();
    longest.erasing = gaps.longestMs();
    return longest;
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
    auto* screen = new pos::PosNewScreen(container, router, &window);
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!test::processUntil(
            [&] { return screen->browser()->rows().size() == kProducts; }, 120'000)) {
        std::printf("the till's search index was not built\n");
        return 1;
    }
    test::processFor(200);

    std::printf("till typing, %d products: longest event-loop gap while a 12-character query is typed, and "
                "while it is erased\n",
        kProducts);
    const auto ratio = [](double gap, double floor) { return gap / std::max(floor, 0.001); };
    Gaps longest;
    for (const QString& query : kQueries) {
        const QString typed = query.left(12);
        plain->clear();
        const Gaps floor = typeInto(plain, typed);
        test::processFor(50);
        const Gaps till = typeInto(screen->browser()->searchField(), typed);
        longest.typing = std::max(longest.typing, till.typing);
        longest.erasing = std::max(longest.erasing, till.erasing);
        std::printf("  \"%s\": typing %.1f ms (%.1fx the plain field's %.1f ms), erasing %.1f ms (%.1fx the "
                    "plain field's %.1f ms)\n",
            qPrintable(typed), till.typing, ratio(till.typing, floor.typing), floor.typing, till.erasing,
            ratio(till.erasing, floor.erasing), floor.erasing);
        if (screen->browser()->rows().size() != kProducts) {
            std::printf("the erased search does not list the whole catalogue\n");
            return 1;
        }
    }
    std::printf("longest: typing %.1f ms, erasing %.1f ms (goal at most 50 ms: %s)\n", longest.typing,
        longest.erasing, std::max(longest.typing, longest.erasing) <= 50 ? "met" : "missed");
    return 0;
}
