// The longest time the UI thread's event loop is held while a twelve-character query
// is typed into the till's search field, one key about every 80 ms, and while it is
// then erased with Backspace back to the empty search (the whole catalogue listed
// again), over the catalogue bench's generated catalogue (20,000 products, about
// 40,000 variants), with the till screen shown at 1280 × 800 offscreen. The floor is
// the same keys sent to a bare text field of the same window in the same run; the
// figures are the longest gap of each query, and the median of each key's longest gap
// (steadier on a busy machine), each beside the floor's as a ratio (goal: the till's
// longest gap at most 50 ms).
#include "models/accounts/app_permission.h"
#include "navigation/router.h"
#include "platform/box_store.h"
#include "platform/preferences.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_search_providers.h"
#include "registry/application_areas.h"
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

// Sends one key and lets the loop turn until the next; gives the longest gap seen.
double press(QLineEdit* field, Qt::Key key, const QString& text)
{
    test::EventLoopGaps gaps;
    gaps.start();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &up);
    test::processFor(kKeyEveryMs);
    gaps.stop();
    return gaps.longestMs();
}

// The longest gap of each key, typing and erasing.
struct Keys {
    void add(const Keys& more)
    {
        typing.insert(typing.end(), more.typing.begin(), more.typing.end());
        erasing.insert(erasing.end(), more.erasing.begin(), more.erasing.end());
    }

    std::vector<double> typing;
    std::vector<double> erasing;
};

double longestOf(const std::vector<double>& gaps) { return *std::max_element(gaps.begin(), gaps.end()); }

double medianOf(std::vector<double> gaps)
{
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

// Types the text a key at a time, then erases it with Backspace back to the empty
// search (the whole catalogue listed again).
void typeInto(QLineEdit* field, const QString& text, Keys& keys)
{
    field->setFocus();
    for (const QChar ch : text)
        keys.typing.push_back(press(field, Qt::Key_unknown, QString(ch)));
    for (qsizetype left = field->text().size(); left > 0; --left)
        keys.erasing.push_back(press(field, Qt::Key_Backspace, QString()));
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

    navigation::Router router(routeTableOf(applicationAreas()));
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
    Keys everyTill;
    Keys everyFloor;
    for (const QString& query : kQueries) {
        const QString typed = query.left(12);
        Keys floor;
        Keys till;
        plain->clear();
        typeInto(plain, typed, floor);
        test::processFor(50);
        typeInto(screen->browser()->searchField(), typed, till);
        std::printf("  \"%s\": typing %.1f ms (%.1fx the plain field's %.1f ms), erasing %.1f ms (%.1fx the "
                    "plain field's %.1f ms)\n",
            qPrintable(typed), longestOf(till.typing), ratio(longestOf(till.typing), longestOf(floor.typing)),
            longestOf(floor.typing), longestOf(till.erasing), ratio(longestOf(till.erasing), longestOf(floor.erasing)),
            longestOf(floor.erasing));
        if (screen->browser()->rows().size() != kProducts) {
            std::printf("the erased search does not list the whole catalogue\n");
            return 1;
        }
        everyTill.add(till);
        everyFloor.add(floor);
    }
    const double typingMedian = medianOf(everyTill.typing);
    const double erasingMedian = medianOf(everyTill.erasing);
    std::printf("a key's gap, median: typing %.1f ms (%.1fx the plain field's), erasing %.1f ms (%.1fx the plain "
                "field's)\n",
        typingMedian, ratio(typingMedian, medianOf(everyFloor.typing)), erasingMedian,
        ratio(erasingMedian, medianOf(everyFloor.erasing)));
    const double longest = std::max(longestOf(everyTill.typing), longestOf(everyTill.erasing));
    std::printf("longest: typing %.1f ms, erasing %.1f ms (goal at most 50 ms: %s)\n", longestOf(everyTill.typing),
        longestOf(everyTill.erasing), longest <= 50 ? "met" : "missed");
    return 0;
}
